// Finishing Maya ASCII meshes once their node has been read (vertices from
// edges, corner normals, winding, vertex offsets), resolving their
// materials, applying their transform chains, and freeing models.

#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "baselib/memory/Heap.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/model/MayaAsciiParse.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// The edge flag that lets a corner share the normal of an earlier face.
constexpr float SHARED_NORMAL_EDGE_FLAG = 1.0f;

int EdgeIndex(int edgeNum) {
    // -k-1 names edge k walked backwards; written so that no value overflows.
    return edgeNum >= 0 ? edgeNum : -(edgeNum + 1);
}

// True when the edge's float truncates to the vertex index (vertex >= 0).
bool EdgeEndIs(float value, int vertex) {
    return value >= static_cast<float>(vertex) && value < static_cast<float>(vertex) + 1.0f;
}

void VerticesFromEdges(const char* fileName, maMesh_t* mesh) {
    for (int i = 0; i < mesh->numFaces; i++) {
        maFace_t& face = mesh->faces[i];
        for (int n = 0; n < 3; n++) {
            const int edge = EdgeIndex(face.edgeNum[n]);
            if (edge >= mesh->numEdges) {
                MayaLoaderError(fileName, "Invalid edge index.");
            }
            const float end = face.edgeNum[n] >= 0 ? mesh->edges[edge].x : mesh->edges[edge].y;
            // Checked as a float: a value with no int form must not reach the conversion.
            if (!(end >= 0.0f && end < static_cast<float>(mesh->numVertexes))) {
                MayaLoaderError(fileName, "Invalid vertex index.");
            }
            face.vertexNum[n] = static_cast<int>(end);
        }
    }
}

// Whether the corner's vertex lies on one of the face's flagged edges.
bool OnFlaggedEdge(const maMesh_t* mesh, const maFace_t& face, int vertex) {
    for (int edgeNum : face.edgeNum) {
        const zkVec3& edge = mesh->edges[EdgeIndex(edgeNum)];
        if (edge.z == SHARED_NORMAL_EDGE_FLAG && (EdgeEndIs(edge.x, vertex) || EdgeEndIs(edge.y, vertex))) {
            return true;
        }
    }
    return false;
}

// Corners on a flagged edge copy the normal of the latest earlier face that
// holds their vertex; every other corner takes the next normal of the list.
// The latest face per vertex is kept as faces go by, so this is linear.
void CornerNormals(const char* fileName, maMesh_t* mesh) {
    struct latestCorner_t {
        int face;
        int corner;
    };
    latestCorner_t* latest =
        static_cast<latestCorner_t*>(MayaClearedArray(fileName, mesh->numVertexes, sizeof(latestCorner_t)));
    for (int v = 0; v < mesh->numVertexes; v++) {
        latest[v].face = -1;
    }
    for (int i = 0; i < mesh->numFaces; i++) {
        maFace_t& face = mesh->faces[i];
        for (int n = 0; n < 3; n++) {
            const int vertex = face.vertexNum[n];
            if (latest[vertex].face >= 0 && OnFlaggedEdge(mesh, face, vertex)) {
                face.vertexNormals[n] = mesh->faces[latest[vertex].face].vertexNormals[latest[vertex].corner];
                continue;
            }
            if (mesh->nextNormal >= mesh->numNormals) {
                Mem_Free(latest);
                MayaLoaderError(fileName, "Invalid Normals Index.");
            }
            face.vertexNormals[n] = mesh->normals[mesh->nextNormal++];
        }
        for (int n = 2; n >= 0; n--) {
            latest[face.vertexNum[n]] = {i, n};  // lowest corner written last
        }
    }
    Mem_Free(latest);
}

template <class T>
void SwapCorners(T* values) {
    const T second = values[1];
    values[1] = values[2];
    values[2] = second;
}

void ApplyVertexOffsets(const char* fileName, maMesh_t* mesh) {
    for (int i = 0; i < mesh->vertexOffsetsRead; i++) {
        const maVertexOffset_t& offset = mesh->vertexOffsets[i];
        if (offset.vertexIndex < 0 || offset.vertexIndex >= mesh->numVertexes) {
            MayaLoaderError(fileName, "Invalid vertex offset index.");
        }
        zkVec3& vertex = mesh->vertexes[offset.vertexIndex];
        vertex = zkVec3(vertex.x + offset.offset[0], vertex.y + offset.offset[1], vertex.z + offset.offset[2]);
    }
}

// The file node upstream of each material node: the first node along the
// child links with a file node, or none. Each walk stops at a node already
// resolved and hands its result to every node it passed, so shading groups
// that share one long chain cost one walk in all. Links that loop end it
// with none.
class zkMayaMaterialFiles {
public:
    const maFileNode_t* FileOf(const maMaterialNode_t* start) {
        std::vector<const maMaterialNode_t*> path;
        std::unordered_set<const maMaterialNode_t*> onPath;
        const maFileNode_t* file = nullptr;
        for (const maMaterialNode_t* node = start; node != nullptr; node = node->child) {
            const auto known = resolved.find(node);
            if (known != resolved.end()) {
                file = known->second;
                break;
            }
            if (node->file != nullptr) {
                file = node->file;
                break;
            }
            if (!onPath.insert(node).second) {
                break;
            }
            path.push_back(node);
        }
        for (const maMaterialNode_t* node : path) {
            resolved[node] = file;
        }
        return file;
    }

private:
    std::unordered_map<const maMaterialNode_t*, const maFileNode_t*> resolved;
};

// The material of a shading group: a new record named after the path of
// its upstream file node, or -1.
int FindMayaMaterial(maModel_t* model, zkMayaMaterialFiles& files, const char* materialName) {
    maMaterialNode_t** found = nullptr;
    if (!model->materialTable.Get(materialName, &found)) {
        return -1;
    }
    const maFileNode_t* file = files.FileOf(*found);
    if (file == nullptr) {
        return -1;
    }
    maMaterial_t* material = static_cast<maMaterial_t*>(Mem_ClearedAlloc(sizeof(maMaterial_t)));
    const char* relative = fileSystem->OSPathToRelativePath(file->path);
    zkStr::Copynz(material->name, relative != nullptr ? relative : "", MA_NAME_LENGTH);
    return model->materials.Append(material);
}

template <class T>
void Rotate(T& a, T& b, float degrees) {
    if (degrees == 0.0f) {
        return;
    }
    const float radians = degrees * DEGREES_TO_RADIANS;
    const T c = std::cos(radians);
    const T s = std::sin(radians);
    const T newA = a * c - b * s;
    const T newB = a * s + b * c;
    a = newA;
    b = newB;
}

// v -> axes * v + origin, in double so that a long chain of them composes
// without losing what each one adds.
struct mayaAffine_t {
    double axes[3][3];  // [row][column]
    double origin[3];

    static mayaAffine_t Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}; }

    // One transform: scale, about x, about z, about y, then the translation.
    static mayaAffine_t Of(const maTransform_t* transform) {
        mayaAffine_t local = {};
        for (int column = 0; column < 3; column++) {
            double v[3] = {0, 0, 0};
            v[column] = 1.0;
            v[0] *= transform->scale.x;
            v[1] *= transform->scale.y;
            v[2] *= transform->scale.z;
            Rotate(v[1], v[2], transform->rotate.x);
            Rotate(v[0], v[1], transform->rotate.z);
            Rotate(v[0], v[2], transform->rotate.y);
            for (int row = 0; row < 3; row++) {
                local.axes[row][column] = v[row];
            }
        }
        local.origin[0] = transform->translate.x;
        local.origin[1] = transform->translate.y;
        local.origin[2] = transform->translate.z;
        return local;
    }

    // This map applied after inner.
    mayaAffine_t After(const mayaAffine_t& inner) const {
        mayaAffine_t result = {};
        for (int row = 0; row < 3; row++) {
            for (int column = 0; column < 3; column++) {
                for (int k = 0; k < 3; k++) {
                    result.axes[row][column] += axes[row][k] * inner.axes[k][column];
                }
            }
            result.origin[row] = origin[row];
            for (int k = 0; k < 3; k++) {
                result.origin[row] += axes[row][k] * inner.origin[k];
            }
        }
        return result;
    }

    zkVec3 Apply(const zkVec3& v) const {
        float out[3];
        for (int row = 0; row < 3; row++) {
            out[row] = static_cast<float>(axes[row][0] * v.x + axes[row][1] * v.y + axes[row][2] * v.z + origin[row]);
        }
        return zkVec3(out[0], out[1], out[2]);
    }
};

// The whole chain from each transform up to the top, found once per
// transform: meshes under one deep chain share what is above them.
class zkMayaChainMaps {
public:
    const mayaAffine_t& ChainOf(const maTransform_t* transform) {
        std::vector<const maTransform_t*> path;
        const mayaAffine_t* above = &identity;
        for (const maTransform_t* t = transform; t != nullptr; t = t->parent) {
            const auto known = chains.find(t);
            if (known != chains.end()) {
                above = &known->second;
                break;
            }
            path.push_back(t);
        }
        // Parents are always read before their children, so the links hold no loop.
        for (size_t i = path.size(); i-- > 0;) {
            above = &chains.emplace(path[i], above->After(mayaAffine_t::Of(path[i]))).first->second;
        }
        return *above;
    }

private:
    const mayaAffine_t identity = mayaAffine_t::Identity();
    std::unordered_map<const maTransform_t*, mayaAffine_t> chains;
};

}  // namespace

void* MayaClearedArray(const char* fileName, long long count, long long elementSize) {
    if (count < 0 || count > INT_MAX / elementSize) {
        MayaLoaderError(fileName, "Invalid count.");
    }
    return count == 0 ? nullptr : Mem_ClearedAlloc(static_cast<int>(count * elementSize));
}

void FinishMayaMesh(const char* fileName, maMesh_t* mesh, const char* parentName, bool verbose) {
    VerticesFromEdges(fileName, mesh);
    if (mesh->normalsParsed) {
        CornerNormals(fileName, mesh);
    }
    for (int i = 0; i < mesh->numFaces; i++) {
        maFace_t& face = mesh->faces[i];
        SwapCorners(face.vertexNum);
        SwapCorners(face.tVertexNum);
        SwapCorners(face.colorNum);
        SwapCorners(face.vertexNormals);
    }
    ApplyVertexOffsets(fileName, mesh);
    if (verbose) {
        common->Printf("MESH %s - parent %s\n", mesh->name, parentName);
        common->Printf("\tverts:%d\n", mesh->numVertexes);
        common->Printf("\tfaces:%d\n", mesh->numFaces);
    }
}

void ResolveMayaMaterials(maModel_t* model) {
    zkMayaMaterialFiles files;
    for (int i = 0; i < model->objects.Num(); i++) {
        model->objects[i]->materialId = FindMayaMaterial(model, files, model->objects[i]->materialName);
    }
}

void ApplyMayaTransforms(maModel_t* model) {
    zkMayaChainMaps chains;
    for (int i = 0; i < model->objects.Num(); i++) {
        maMesh_t* mesh = model->objects[i];
        if (mesh->transform == nullptr) {
            continue;
        }
        const mayaAffine_t& chain = chains.ChainOf(mesh->transform);
        for (int v = 0; v < mesh->numVertexes; v++) {
            mesh->vertexes[v] = chain.Apply(mesh->vertexes[v]);
        }
    }
}

void FreeMayaAsciiModel(maModel_t* model) {
    if (model == nullptr) {
        return;
    }
    for (int i = 0; i < model->objects.Num(); i++) {
        maMesh_t* mesh = model->objects[i];
        Mem_Free(mesh->vertexes);
        Mem_Free(mesh->vertexOffsets);
        Mem_Free(mesh->tvertexes);
        Mem_Free(mesh->edges);
        Mem_Free(mesh->colors);
        Mem_Free(mesh->faces);
        Mem_Free(mesh->normals);
        Mem_Free(mesh);
    }
    for (int i = 0; i < model->materials.Num(); i++) {
        Mem_Free(model->materials[i]);
    }
    for (int i = 0; i < model->nodeRecords.Num(); i++) {
        Mem_Free(model->nodeRecords[i]);
    }
    delete model;
}
