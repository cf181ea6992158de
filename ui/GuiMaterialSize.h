#ifndef UI_GUIMATERIALSIZE_H
#define UI_GUIMATERIALSIZE_H

// The size of the image a GUI material shows: its first stage's image. A
// material without stages or without a loaded image has no size, and callers
// take their fallbacks.

class zkMaterial;

// False when the size is not known.
bool GuiMaterialImageSize(const zkMaterial* material, float& width, float& height);

// A background's videos: restarted at a GUI time, and the first stage's one
// advanced on a redraw. Nothing happens without a material or a video.
void GuiMaterialRestartVideos(const zkMaterial* material, int guiTime);
void GuiMaterialAdvanceVideo(const zkMaterial* material, int guiTime);

#endif
