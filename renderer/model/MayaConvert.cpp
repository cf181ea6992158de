// Maya ASCII meshes to model surfaces: one part per mesh, welded per mesh,
// colours carried from corner to corner where a face gives none.

#include "renderer/model/MayaConvert.h"

#include <cstring>
#include <vector>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderCVars.h"
#include "renderer/material/Material.h"
#include "renderer/model/LwoMayaParts.h"
#include "renderer/model/MayaAscii.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/ModelWeld.h"
#include "renderer/model/RenderModel.h"

namespace {

constexpr uint8_t OPAQUE_WHITE[4] = {255, 255, 255, 255};

// A material id of -1, left on a mesh whose shading group led to no file texture, gives the
// default material, and so does a lookup that returns null. ConvertMesh reads renderBump through
// the result without a null test of its own.
const zkMaterial* MeshMaterial(const maModel_t* ma, const maMesh_t* mesh) {
    if (mesh->materialId < 0 || mesh->materialId >= ma->materials.Num()) {
        return R_DefaultModelMaterial();
    }
    const zkMaterial* material = declManager->FindMaterial(ma->materials[mesh->materialId]->name, true);
    return material != nullptr ? material : R_DefaultModelMaterial();
}

// Every index is checked before anything is built, so an error leaves
// nothing behind.
void CheckIndexes(const maMesh_t* mesh, const char* modelName) {
    for (int f = 0; f < mesh->numFaces; f++) {
        for (int j = 0; j < 3; j++) {
            const int v = mesh->faces[f].vertexNum[j];
            if (v < 0 || v >= mesh->numVertexes) {
                common->Error("ConvertMAToModelSurfaces: bad vertex index in MA file %s", modelName);
            }
            const int t = mesh->faces[f].tVertexNum[j];
            // Texture indexes are tested only when the mesh has texture coordinates; without them
            // ConvertMesh does not read tVertexNum, so the values there do not matter.
            if (mesh->numTVertexes != 0 && (t < 0 || t >= mesh->numTVertexes)) {
                common->Error("ConvertMAToModelSurfaces: bad tex coord index in MA file %s", modelName);
            }
        }
    }
}

void ConvertMesh(zkRenderModelStatic* model, zkModelSurfaceParts& parts, const maMesh_t* mesh,
                 const zkMaterial* material, int surfaceIndex) {
    // The check has to come first, because the remap lookups below use these indexes without
    // testing them again.
    CheckIndexes(mesh, model->Name());
    const bool texCoords = mesh->numTVertexes != 0;
    // The remap is indexed by the file's vertex number and gives the welded one, which is what the
    // corners carry from here on.
    const std::vector<int> positionRemap =
        R_WeldPositions(mesh->vertexes, mesh->numVertexes, r_slopVertex.GetFloat(), model->fastLoad);
    const std::vector<int> texCoordRemap =
        texCoords ? R_WeldTexCoords(mesh->tvertexes, mesh->numTVertexes, r_slopTexCoord.GetFloat(), model->fastLoad)
                  : std::vector<int>();
    // The file's normals count only when the mesh gave some and its material has no renderBump
    // text. The corners below are given their normals either way; this flag tells the part builder
    // whether to use them.
    const bool useNormals = mesh->normalsParsed && material->renderBump.Length() == 0;
    std::vector<modelCorner_t> corners;
    corners.reserve(static_cast<size_t>(mesh->numFaces) * 3);
    uint8_t color[4];
    // The colour lives outside the face loop so that it carries from one face to the next. Corners
    // with colour indexes -1, 2, -1 come out white, colour 2, colour 2; the next mesh starts from
    // white again.
    std::memcpy(color, OPAQUE_WHITE, 4);
    for (int f = 0; f < mesh->numFaces; f++) {
        const maFace_t& face = mesh->faces[f];
        for (int j = 0; j < 3; j++) {
            modelCorner_t corner;
            corner.position = positionRemap[static_cast<size_t>(face.vertexNum[j])];
            corner.texCoord = texCoords ? texCoordRemap[static_cast<size_t>(face.tVertexNum[j])] : 0;
            const int colorIndex = face.colorNum[j];
            // A corner without a colour (-1, the older -999, or an index the
            // mesh has no colour for) keeps the one before it.
            if (colorIndex >= 0 && colorIndex < mesh->numColors) {
                // Colours are packed four bytes each, so colour 3 starts at byte 12.
                std::memcpy(color, mesh->colors + static_cast<size_t>(colorIndex) * 4, 4);
            }
            std::memcpy(corner.color, color, 4);
            corner.normal = face.vertexNormals[j];
            corners.push_back(corner);
        }
    }
    const modelPartSource_t source = {mesh->vertexes, mesh->numVertexes, texCoords ? mesh->tvertexes : nullptr,
                                      useNormals, R_ModelNormalThreshold(), "ConvertMAToModelSurfaces", "MA"};
    R_AddModelPart(model, parts, surfaceIndex, corners, source);
}

}  // namespace

bool ConvertMAToModelSurfaces(zkRenderModelStatic* model, const maModel_t* ma) {
    if (ma == nullptr || ma->objects.Num() == 0) {
        return false;
    }
    model->timestamp = ma->timeStamp;
    // Every mesh's surface is chosen before any geometry is built.
    std::vector<const zkMaterial*> materials;
    std::vector<int> targets;
    int sharedSurface = -1;
    for (int i = 0; i < ma->objects.Num(); i++) {
        materials.push_back(MeshMaterial(ma, ma->objects[i]));
        // When the whole model has no material, the meshes share a single default surface, made
        // when the first of them is reached. In both cases materials and targets gain one entry
        // per mesh, so index i means the same mesh in both lists.
        if (ma->materials.Num() != 0) {
            targets.push_back(R_ModelSurfaceForMaterial(model, materials.back()));
            continue;
        }
        if (sharedSurface < 0) {
            renderModelSurface_t surface;
            surface.surfaceId = 0;
            surface.material = R_DefaultModelMaterial();
            surface.geometry = nullptr;
            model->AddSurface(surface);
            sharedSurface = model->surfaces.Num() - 1;
        }
        targets.push_back(sharedSurface);
    }
    zkModelSurfaceParts parts(model);
    for (int i = 0; i < ma->objects.Num(); i++) {
        ConvertMesh(model, parts, ma->objects[i], materials[static_cast<size_t>(i)], targets[static_cast<size_t>(i)]);
    }
    // Several meshes can have the same target surface, so joining waits until the last mesh has
    // added its part.
    parts.Join();
    return true;
}

bool R_LoadMayaAsciiModel(zkRenderModelStatic* model) {
    maModel_t* result = LoadMayaAsciiModel(model->Name());
    if (result == nullptr) {
        return false;
    }
    try {
        // The return value is dropped on purpose of the contract: a scene without meshes leaves
        // the render model untouched and still counts as loaded.
        ConvertMAToModelSurfaces(model, result);
    } catch (...) {
        FreeMayaAsciiModel(result);
        throw;
    }
    FreeMayaAsciiModel(result);
    return true;
}
