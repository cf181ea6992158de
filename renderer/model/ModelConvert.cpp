// The shared conversion steps and the ASE branch.

#include "renderer/model/ModelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderCVars.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelAse.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/ModelWeld.h"
#include "renderer/model/RenderModel.h"

namespace {

// The sort value of materials drawn through a subview (mirrors, portals).
constexpr uint8_t OPAQUE_WHITE[4] = {255, 255, 255, 255};

// True when triangles of several objects must not be pooled under this material. The material is
// dereferenced, so it must not be null.
bool KeepsOwnSurface(const zkMaterial* material) {
    return material->entityGui != 0 || material->gui != nullptr || material->deform != 0 ||
           material->sort == zkMaterial::SORT_SUBVIEW || (material->GetSurfaceFlags() & SURF_DISCRETE) != 0;
}

// What a converter reads of an ASE object's material; the identity mapping
// when the model has no materials.
struct aseMapping_t {
    // Has no default, unlike the numbers below, so MappingOf sets it on both of its returning
    // paths.
    const zkMaterial* material;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float uTiling = 1.0f;
    float vTiling = 1.0f;
    float angle = 0.0f;
};

// Never passes on a null from the lookup: the default model material stands in, as long as that
// one exists.
const zkMaterial* FindModelMaterial(const char* name) {
    const zkMaterial* material = declManager->FindMaterial(name, true);
    return material != nullptr ? material : R_DefaultModelMaterial();
}

aseMapping_t MappingOf(const aseModel_t* ase, const aseObject_t* object, const char* modelName) {
    aseMapping_t mapping;
    if (ase->materials.Num() == 0) {
        mapping.material = R_DefaultModelMaterial();
        return mapping;
    }
    // The index comes from the file. The error has to leave this function, since the next
    // statement uses the index; no geometry has been built at this stage.
    if (object->materialRef < 0 || object->materialRef >= ase->materials.Num()) {
        common->Error("ConvertASEToModelSurfaces: bad material reference %d in ASE file %s", object->materialRef,
                      modelName);
    }
    const aseMaterial_t* source = ase->materials[object->materialRef];
    mapping.material = FindModelMaterial(source->name);
    mapping.uOffset = source->uOffset;
    mapping.vOffset = source->vOffset;
    mapping.uTiling = source->uTiling;
    mapping.vTiling = source->vTiling;
    mapping.angle = source->angle;
    return mapping;
}

// Texture corners are stored per face, so they count only when the file gave as many texture faces
// as faces. The index check and the converter both ask here, and must keep agreeing on the answer.
bool UsesTexCoords(const aseMesh_t& mesh) {
    return mesh.numFaces == mesh.numTVFaces && mesh.numTVertexes != 0;
}

// Every index is checked before anything is allocated, so an error leaves
// nothing behind.
void CheckAseIndexes(const aseMesh_t& mesh, const char* modelName) {
    const bool texCoords = UsesTexCoords(mesh);
    for (int f = 0; f < mesh.numFaces; f++) {
        for (int j = 0; j < 3; j++) {
            const int v = mesh.faces[f].vertexNum[j];
            if (v < 0 || v >= mesh.numVertexes) {
                common->Error("ConvertASEToModelSurfaces: bad vertex index in ASE file %s", modelName);
            }
            // Texture indexes are tested only when they will be used; otherwise whatever the faces
            // hold there is ignored.
            const int t = mesh.faces[f].tVertexNum[j];
            if (texCoords && (t < 0 || t >= mesh.numTVertexes)) {
                common->Error("ConvertASEToModelSurfaces: bad tex coord index in ASE file %s", modelName);
            }
        }
    }
}

// Scales, shifts, then rotates about the origin by an angle in radians. The stored v is already 1
// - v, which is why its offset is added while u's is subtracted. With u tiling 2, u offset 0.5 and
// no angle, u 0.25 becomes 0; with a quarter turn, (1, 0) becomes (0, -1).
zkVec2 MapTexCoord(const zkVec2& uv, const aseMapping_t& mapping) {
    const float a = mapping.uTiling * uv.x - mapping.uOffset;
    const float b = mapping.vTiling * uv.y + mapping.vOffset;
    const float sine = std::sin(mapping.angle);
    const float cosine = std::cos(mapping.angle);
    return zkVec2(b * sine + a * cosine, b * cosine - a * sine);
}

// Turns one object into one triangle surface: checks indexes, welds positions and texture
// coordinates, reduces the corners to distinct vertices, then writes those out. The remapped
// values are used to index the mesh's original arrays, so welding must return indexes into them,
// not into a compacted list.
void ConvertAseObject(zkRenderModelStatic* model, zkModelSurfaceParts& parts, const aseObject_t* object,
                      const aseMapping_t& mapping, int surfaceIndex) {
    const aseMesh_t& mesh = object->mesh;
    const char* modelName = model->Name();
    CheckAseIndexes(mesh, modelName);
    const bool texCoords = UsesTexCoords(mesh);
    // Normals from the file are used only if they were parsed and the material has an empty
    // renderBump; otherwise the surface is marked as still needing them.
    const bool useNormals = mesh.normalsParsed && mapping.material->renderBump.Length() == 0;
    const std::vector<int> positionRemap =
        R_WeldPositions(mesh.vertexes, mesh.numVertexes, r_slopVertex.GetFloat(), model->fastLoad);
    const std::vector<int> texCoordRemap = texCoords ? R_WeldTexCoords(mesh.tvertexes, mesh.numTVertexes,
                                                                       r_slopTexCoord.GetFloat(), model->fastLoad)
                                                     : std::vector<int>();
    // Upper limit for both indexes and vertices: 12 faces give 36 corners, and sharing can only
    // lower the vertex count. Indexes are allocated now, vertices only once the distinct number is
    // known.
    const int maxCorners = mesh.numFaces * 3;
    zkVertexKeyBuilder builder(mesh.numVertexes, maxCorners, useNormals, R_ModelNormalThreshold());
    triSurface_t* tri = R_AllocStaticTriSurf();
    tri->needsNormals = !useNormals;
    R_AllocStaticTriSurfIndexes(tri, maxCorners);
    for (int f = 0; f < mesh.numFaces; f++) {
        const aseFace_t& face = mesh.faces[f];
        for (int j = 0; j < 3; j++) {
            const int position = positionRemap[static_cast<size_t>(face.vertexNum[j])];
            // Without texture coordinates every corner gets 0, so they cannot split a vertex.
            const int texCoord = texCoords ? texCoordRemap[static_cast<size_t>(face.tVertexNum[j])] : 0;
            const uint8_t* color = mesh.colorsParsed ? face.vertexColors[j] : OPAQUE_WHITE;
            tri->indexes[tri->numIndexes++] = builder.AddCorner(position, texCoord, color, face.vertexNormals[j]);
        }
    }
    const std::vector<vertexKey_t>& keys = builder.Keys();
    // If this trips, the loop has already written past the index allocation, so the error is fatal
    // rather than recoverable.
    if (tri->numIndexes > maxCorners) {
        common->FatalError("ConvertASEToModelSurfaces: index miscount in ASE file %s", modelName);
    }
    if (static_cast<int>(keys.size()) > maxCorners) {
        common->FatalError("ConvertASEToModelSurfaces: vertex miscount in ASE file %s", modelName);
    }
    tri->numVerts = static_cast<int>(keys.size());
    R_AllocStaticTriSurfVerts(tri, tri->numVerts);
    for (int i = 0; i < tri->numVerts; i++) {
        const vertexKey_t& key = keys[static_cast<size_t>(i)];
        zkDrawVert& v = tri->verts[i];
        // Clears the fields not set below, including the texture coordinates of a mesh that has
        // none.
        std::memset(static_cast<void*>(&v), 0, sizeof(v));
        v.xyz = mesh.vertexes[key.positionIndex];
        v.normal = key.normal;
        std::memcpy(v.color, key.color, 4);
        if (texCoords) {
            v.st = MapTexCoord(mesh.tvertexes[key.texCoordIndex], mapping);
        }
    }
    // Ownership passes here. Add may free the surface at once, so it must not be touched
    // afterwards.
    parts.Add(surfaceIndex, tri);
}

}  // namespace

// Returns the surface that triangles of this material go to. With merging on, objects using A, B,
// A get surfaces 0, 1, 0 in an empty model; if A keeps its own surface they get 0, 1, 2. A new
// surface has null geometry, which Add treats as empty.
int R_ModelSurfaceForMaterial(zkRenderModelStatic* model, const zkMaterial* material) {
    if (r_mergeModelSurfaces.GetBool() && !KeepsOwnSurface(material)) {
        for (int i = 0; i < model->surfaces.Num(); i++) {
            if (model->surfaces[i].material == material) {
                return i;
            }
        }
    }
    renderModelSurface_t surface;
    surface.surfaceId = model->surfaces.Num();
    surface.material = material;
    surface.geometry = nullptr;
    model->AddSurface(surface);
    return model->surfaces.Num() - 1;
}

// A larger slop lowers the threshold: 0.02 gives 0.98.
float R_ModelNormalThreshold() {
    return 1.0f - r_slopNormal.GetFloat();
}

namespace {

// One geometry holding the fragments' vertices and triangles in order.
triSurface_t* JoinFragments(const std::vector<triSurface_t*>& fragments) {
    // Totals are taken first so the arrays are allocated once. The fragments are only read; Join
    // frees them.
    int numVerts = 0;
    int numIndexes = 0;
    for (const triSurface_t* fragment : fragments) {
        numVerts += fragment->numVerts;
        numIndexes += fragment->numIndexes;
    }
    triSurface_t* joined = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(joined, numVerts);
    R_AllocStaticTriSurfIndexes(joined, numIndexes);
    for (const triSurface_t* fragment : fragments) {
        std::copy(fragment->verts, fragment->verts + fragment->numVerts, joined->verts + joined->numVerts);
        for (int i = 0; i < fragment->numIndexes; i++) {
            // Indexes shift by the vertices already copied: after a fragment of 4 vertices, index
            // 2 becomes 6. The running counts may therefore be raised only after this loop.
            joined->indexes[joined->numIndexes + i] = fragment->indexes[i] + joined->numVerts;
        }
        joined->numVerts += fragment->numVerts;
        joined->numIndexes += fragment->numIndexes;
    }
    return joined;
}

}  // namespace

// Frees parts that were added but never joined. Fragment 0 is skipped because it is also the model
// surface's geometry and belongs to the model.
zkModelSurfaceParts::~zkModelSurfaceParts() {
    for (auto& [surfaceIndex, surface] : pending) {
        for (size_t i = 1; i < surface.fragments.size(); i++) {
            R_FreeStaticTriSurf(surface.fragments[i]);
        }
    }
}

// Takes ownership of the part and queues it for its surface. The first part with triangles becomes
// the surface's geometry and also fragment 0; later ones wait for Join. Copying once at the end
// avoids recopying earlier vertices with each new part.
void zkModelSurfaceParts::Add(int surfaceIndex, triSurface_t* part) {
    renderModelSurface_t& surface = model->surfaces[surfaceIndex];
    pendingSurface_t& joining = pending[surfaceIndex];
    if (joining.fragments.empty()) {
        // Until the surface holds triangles, a part is merged at once.
        if (surface.geometry != nullptr && part->numIndexes == 0) {
            R_FreeStaticTriSurf(part);
            return;
        }
        if (surface.geometry == nullptr || surface.geometry->numIndexes == 0) {
            if (surface.geometry != nullptr) {
                // The empty geometry being replaced still passes on its request for derived
                // normals.
                part->needsNormals = part->needsNormals || surface.geometry->needsNormals;
                R_FreeStaticTriSurf(surface.geometry);
            }
            surface.geometry = part;
            // A part without triangles can serve as the geometry but is not queued, so the next
            // part replaces it.
            if (part->numIndexes != 0) {
                joining.fragments.push_back(part);
                joining.needsNormals = part->needsNormals;
            }
            return;
        }
        // The surface already had triangles before this object saw it, so they go first in the
        // join.
        joining.fragments.push_back(surface.geometry);
        joining.needsNormals = surface.geometry->needsNormals;
    }
    // A part without triangles adds nothing (and a join would copy from its missing arrays).
    if (part->numIndexes == 0) {
        R_FreeStaticTriSurf(part);
        return;
    }
    joining.fragments.push_back(part);
    joining.needsNormals = joining.needsNormals || part->needsNormals;
}

void zkModelSurfaceParts::Join() {
    for (auto& [surfaceIndex, joining] : pending) {
        // A single fragment is already the surface's geometry and needs no copy.
        if (joining.fragments.size() > 1) {
            triSurface_t* joined = JoinFragments(joining.fragments);
            // Parts without usable normals keep deriving them once joined.
            joined->needsNormals = joining.needsNormals;
            // This also frees the surface's current geometry, which is fragment 0, so the pointer
            // must be replaced right after.
            for (triSurface_t* fragment : joining.fragments) {
                R_FreeStaticTriSurf(fragment);
            }
            model->surfaces[surfaceIndex].geometry = joined;
        }
    }
    // Without this the destructor would free the joined fragments a second time.
    pending.clear();
}

// Returns false, leaving the model untouched, when there is nothing to convert. The first pass
// fills mappings and targets with one entry per object, and the second builds geometry using the
// same object order.
bool ConvertASEToModelSurfaces(zkRenderModelStatic* model, const aseModel_t* ase) {
    if (ase == nullptr || ase->objects.Num() == 0) {
        return false;
    }
    model->timestamp = ase->timeStamp;
    // Every object's surface is chosen before any geometry is built.
    std::vector<aseMapping_t> mappings;
    std::vector<int> targets;
    // Stays -1 until the first object of a model without materials creates the one surface they
    // all share, whatever the merge setting.
    int sharedSurface = -1;
    for (int i = 0; i < ase->objects.Num(); i++) {
        const aseObject_t* object = ase->objects[i];
        mappings.push_back(MappingOf(ase, object, model->Name()));
        if (ase->materials.Num() == 0) {
            if (sharedSurface < 0) {
                renderModelSurface_t surface;
                surface.surfaceId = 0;
                surface.material = mappings.back().material;
                surface.geometry = nullptr;
                model->AddSurface(surface);
                sharedSurface = model->surfaces.Num() - 1;
            }
            targets.push_back(sharedSurface);
        } else {
            targets.push_back(R_ModelSurfaceForMaterial(model, mappings.back().material));
        }
    }
    zkModelSurfaceParts parts(model);
    for (int i = 0; i < ase->objects.Num(); i++) {
        ConvertAseObject(model, parts, ase->objects[i], mappings[static_cast<size_t>(i)],
                         targets[static_cast<size_t>(i)]);
    }
    // Skipping this would leave each surface with only its first part, and the destructor would
    // discard the rest.
    parts.Join();
    return true;
}
