/*
 * Null-tolerant helpers over a material: one reads its image size, the other two pass a GUI time
 * on to its cinematics.
 */
#include "ui/GuiMaterialSize.h"

#include "renderer/image/Image.h"
#include "renderer/material/Material.h"

bool GuiMaterialImageSize(const zkMaterial* material, float& width, float& height) {
    // Both outputs are zeroed first, so a false return overwrites whatever the caller had stored
    // there.
    width = height = 0.0f;
    // The stage count is tested before GetStage(0), so an empty material is never indexed.
    if (material == nullptr || material->GetNumStages() == 0 || material->GetStage(0)->texture.image == nullptr) {
        return false;
    }
    // An image not loaded yet (inside a level load) has no size either.
    if (material->GetImageWidth() <= 0 || material->GetImageHeight() <= 0) {
        return false;
    }
    width = static_cast<float>(material->GetImageWidth());
    height = static_cast<float>(material->GetImageHeight());
    return true;
}

void GuiMaterialRestartVideos(const zkMaterial* material, int guiTime) {
    if (material != nullptr) {
        material->ResetCinematicTime(guiTime);
    }
}

void GuiMaterialAdvanceVideo(const zkMaterial* material, int guiTime) {
    if (material != nullptr && material->CinematicLength() != 0) {
        material->UpdateCinematic(guiTime);
    }
}
