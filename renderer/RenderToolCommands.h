#ifndef RENDERER_RENDERTOOLCOMMANDS_H
#define RENDERER_RENDERTOOLCOMMANDS_H

// The renderer's tool commands: the test image and video shown over the
// view, the material surface-area report, reloading the surface under the
// crosshair and the fill-rate benchmark.

#include <vector>

class zkMaterial;
struct renderViewParms_t;

// Frames per second of the main world rendering view, measured over a
// little more than one second.
float R_MeasureFps(const renderViewParms_t* view);
// The materials "reportSurfaceAreas" lists, in its order: sorted by their
// referenced surface area (0 for materials never referenced), ties by name
// ignoring case, without the leading ones that have no area.
std::vector<const zkMaterial*> R_MaterialsBySurfaceArea();
// Drops the test video and the test image.
void R_ClearTestImage();
void R_AddRenderToolCommands();
void R_RemoveRenderToolCommands();

#endif
