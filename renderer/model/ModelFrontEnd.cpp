/*
 * Passes draw surfaces to whichever sink is installed and picks the material an entity's surface
 * is drawn with. The choice runs in a fixed order: undrawn materials are left alone, then an
 * explicit replacement wins, then the skin's mapping list decides.
 */
#include "renderer/model/ModelFrontEnd.h"

#include "framework/decl/types/DeclSkin.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/material/Material.h"

zkModelOutputSink* modelOutputSink = R_FrontEndModelSink();

viewSurface_t* R_AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                const renderEntity_t* renderEntity, const zkMaterial* material,
                                const zkPixelRect& scissor) {
    return modelOutputSink->AddViewSurface(geometry, viewEntity, renderEntity, material, scissor);
}

const zkMaterial* zkDeclSkin::RemapMaterial(const zkMaterial* material) const {
    // Surfaces that are never drawn (collision hulls and the like) keep theirs.
    if (material == nullptr || !material->IsDrawn()) {
        return material;
    }
    // The first matching entry wins and a null from matches every drawn material. With the entries
    // A to B, then null to C, material A gives B and the others give C.
    for (int i = 0; i < mappings.Num(); i++) {
        if (mappings[i].from == nullptr || mappings[i].from == material) {
            return mappings[i].to;
        }
    }
    return material;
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
