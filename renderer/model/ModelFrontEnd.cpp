#include "renderer/model/ModelFrontEnd.h"

#include "framework/decl/types/DeclSkin.h"
#include "renderer/material/Material.h"

namespace {

class zkDroppingModelSink final : public zkModelOutputSink {
public:
    viewSurface_t* AddViewSurface(const triSurface_t*, const visibleEntity_t*, const renderEntity_t*,
                                  const zkMaterial*, const zkPixelRect&) override {
        return nullptr;
    }
    void DebugLine(const zkVec4&, const zkVec3&, const zkVec3&) override {}
    void DebugBox(const zkVec4&, const zkVec3&, const zkVec3&, const zkMat3&) override {}
    void DebugText(const char*, const zkVec3&, float, const zkVec4&, const zkMat3&, int) override {}
};

zkDroppingModelSink droppingModelSink;

}  // namespace

zkModelOutputSink* modelOutputSink = &droppingModelSink;

viewSurface_t* R_AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                const renderEntity_t* renderEntity, const zkMaterial* material,
                                const zkPixelRect& scissor) {
    return modelOutputSink->AddViewSurface(geometry, viewEntity, renderEntity, material, scissor);
}

const zkMaterial* R_RemapMaterialBySkin(const zkMaterial* material, const zkDeclSkin* skin,
                                        const zkMaterial* replacement) {
    if (material == nullptr || !material->IsDrawn()) {
        return material;
    }
    if (replacement != nullptr) {
        return replacement;
    }
    if (skin != nullptr) {
        return skin->RemapMaterial(material);
    }
    return material;
}
