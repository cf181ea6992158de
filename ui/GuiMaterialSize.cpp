#include "ui/GuiMaterialSize.h"

bool GuiMaterialImageSize(const zkMaterial*, float& width, float& height) {
    width = height = 0.0f;
    return false;
}
