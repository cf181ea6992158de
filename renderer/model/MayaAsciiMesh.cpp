// Finishing Maya ASCII meshes once their node has been read (vertices from
// edges, corner normals, winding, vertex offsets), resolving their
// materials, applying their transform chains, and freeing models.

#include <climits>
#include <cmath>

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

// The material of a shading group: the first node along the child links
// with a file node. The walk is bounded, so connections that loop end it.
int FindMayaMaterial(maModel_t* model, const char* materialName) {
    maMaterialNode_t** found = nullptr;
    if (!model->materialTable.Get(materialName, &found)) {
        return -1;
    }
    const maMaterialNode_t* node = *found;
    for (int steps = 0; node != nullptr && node->file == nullptr && steps < model->nodeRecords.Num(); steps++) {
        node = node->child;
    }
    if (node == nullptr || node->file == nullptr) {
        return -1;
    }
    maMaterial_t* material = static_cast<maMaterial_t*>(Mem_ClearedAlloc(sizeof(maMaterial_t)));
    const char* relative = fileSystem->OSPathToRelativePath(node->file->path);
    zkStr::Copynz(material->name, relative != nullptr ? relative : "", MA_NAME_LENGTH);
    return model->materials.Append(material);
}

void Rotate(float& a, float& b, float degrees) {
    if (degrees == 0.0f) {
        return;
    }
    const float radians = degrees * DEGREES_TO_RADIANS;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float newA = a * c - b * s;
    const float newB = a * s + b * c;
    a = newA;
    b = newB;
}

void ApplyTransform(const maTransform_t* transform, zkVec3& v) {
    v = zkVec3(v.x * transform->scale.x, v.y * transform->scale.y, v.z * transform->scale.z);
    Rotate(v.y, v.z, transform->rotate.x);
    Rotate(v.x, v.y, transform->rotate.z);
    Rotate(v.x, v.z, transform->rotate.y);
    v = zkVec3(v.x + transform->translate.x, v.y + transform->translate.y, v.z + transform->translate.z);
}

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
    for (int i = 0; i < model->objects.Num(); i++) {
        model->objects[i]->materialId = FindMayaMaterial(model, model->objects[i]->materialName);
    }
}

void ApplyMayaTransforms(maModel_t* model) {
    for (int i = 0; i < model->objects.Num(); i++) {
        maMesh_t* mesh = model->objects[i];
        for (const maTransform_t* transform = mesh->transform; transform != nullptr; transform = transform->parent) {
            for (int v = 0; v < mesh->numVertexes; v++) {
                ApplyTransform(transform, mesh->vertexes[v]);
            }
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
