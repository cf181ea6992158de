#ifndef RENDERER_DEBUG_DEBUGVISUALISATIONS_H
#define RENDERER_DEBUG_DEBUGVISUALISATIONS_H

// The parts of the debug visualisations that work on pixels and queues
// rather than on GL state: the intensity and stencil-level colourings, the
// gamma test pictures, the stencil average and the surface under the
// crosshair.

#include <cstddef>
#include <cstdint>

#include "baselib/geometry/Bounds.h"

constexpr int NUM_STENCIL_LEVEL_COLORS = 6;
// Colours of stencil values 0..5; higher values stay white.
extern const float stencilLevelColors[NUM_STENCIL_LEVEL_COLORS][3];

// Recolours RGBA pixels by their brightest channel: dark pixels run from red
// to green, bright ones from green to blue.
void R_IntensityPixels(uint8_t* rgba, size_t numPixels);

constexpr int GAMMA_IMAGE_SIZE = 512;
// 512 x 512 RGBA pictures, rows counted from the bottom.
void R_BuildGammaTestImage(uint8_t* image);
void R_BuildGammaBiasImage(uint8_t* image);

// Prints the mean stencil value of the window ("overdraw: %5.1f").
void RB_PrintStencilAverage();
// Queues the model and material names of what lies up to 1000 units ahead
// of the main view.
void RB_DebugSurfaceInfo();
// Outline of an axis-aligned box in the current space; nothing for cleared bounds.
void RB_DrawBoxLines(const zkBounds& bounds);

#endif
