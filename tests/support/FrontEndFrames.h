#ifndef TESTS_SUPPORT_FRONTENDFRAMES_H
#define TESTS_SUPPORT_FRONTENDFRAMES_H

// The front end's per-frame state made ready for views drawn without a
// window: frame memory, the vertex cache, an empty command list, the first
// frame and view serials and a 640 x 480 crop, where views map one virtual
// pixel to one pixel.

#include "renderer/FrameMemory.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/VertexCache.h"

inline void StartFrontEndFrames() {
    R_InitFrameData();
    vertexCache.Init();
    R_ResetRenderCommands();
    renderSystemLocal.frameSerial = 1;
    renderSystemLocal.viewSerial = 1;
    renderSystemLocal.cropStack[0] = {0, 0, 640, 480};
    renderSystemLocal.currentRenderCrop = 0;
}

#endif
