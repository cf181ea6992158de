/*
 * Fetches a render model's surfaces by name as plain vertex and index copies, going through a
 * replaceable source pointer that starts out at the engine's model manager.
 */
#include "mapcompiler/DmapModels.h"

#include "framework/Common.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModel.h"

namespace {

// The engine's render models through the model manager.
class zkDmapRenderModelSource : public zkDmapModelSource {
public:
    bool GetSurfaces(const char* modelName, std::vector<dmapModelSurface_t>& surfaces) override {
        zkRenderModel* model = renderModelManager != nullptr ? renderModelManager->FindModel(modelName) : nullptr;
        if (model == nullptr) {
            return false;
        }
        for (int i = 0; i < model->NumSurfaces(); i++) {
            const renderModelSurface_t* surface = model->Surface(i);
            const triSurface_t* geometry = surface->geometry;
            dmapModelSurface_t copy;
            copy.material = surface->material;
            // A surface without geometry still gets an entry with empty lists, so positions in the
            // result match the model's surface numbers.
            if (geometry != nullptr) {
                copy.verts.assign(geometry->verts, geometry->verts + geometry->numVerts);
                copy.indexes.assign(geometry->indexes, geometry->indexes + geometry->numIndexes);
            }
            surfaces.push_back(std::move(copy));
        }
        return true;
    }
};

zkDmapRenderModelSource renderModelSource;

}  // namespace

zkDmapModelSource* dmapModelSource = &renderModelSource;

std::vector<dmapModelSurface_t> DmapModelSurfaces(const char* modelName) {
    std::vector<dmapModelSurface_t> surfaces;
    if (dmapModelSource == nullptr || !dmapModelSource->GetSurfaces(modelName, surfaces)) {
        common->Printf("no render model '%s' to take surfaces from\n", modelName);
        // A source appends as it goes and may have added surfaces before returning false, so they
        // are dropped to keep the promise of an empty list on failure.
        surfaces.clear();
    }
    return surfaces;
}
