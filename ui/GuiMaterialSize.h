#ifndef UI_GUIMATERIALSIZE_H
#define UI_GUIMATERIALSIZE_H

// The size of the image a GUI material shows: its first stage's image.
// Materials do not read their stages yet, so no size is known and callers
// take their fallbacks; this is the one place that will ask the image.

class zkMaterial;

// False when the size is not known.
bool GuiMaterialImageSize(const zkMaterial* material, float& width, float& height);

#endif
