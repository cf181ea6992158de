/*
 * Chooses the fallback material for models and sums the reported surface area per material in one
 * shared table.
 */
#include "renderer/model/ModelMaterials.h"

#include <unordered_map>

#include "framework/DeclManager.h"
#include "renderer/RenderSystemLocal.h"

namespace {

std::unordered_map<const zkMaterial*, float>& SurfaceAreas() {
    // Built on first use, so it exists however early a caller runs.
    static std::unordered_map<const zkMaterial*, float> areas;
    return areas;
}

}  // namespace

const zkMaterial* R_DefaultModelMaterial() {
    if (renderSystemLocal.fallbackMaterial != nullptr) {
        return renderSystemLocal.fallbackMaterial;
    }
    return declManager->FindMaterial("_default", true);
}

void R_AddMaterialSurfaceArea(const zkMaterial* material, float area) {
    // A material not seen before is inserted with 0 first.
    SurfaceAreas()[material] += area;
}

float R_MaterialSurfaceArea(const zkMaterial* material) {
    // Uses find because indexing would add an entry for each material asked about.
    const auto found = SurfaceAreas().find(material);
    return found != SurfaceAreas().end() ? found->second : 0.0f;
}

void R_ClearMaterialSurfaceAreas() {
    SurfaceAreas().clear();
}
