// Execution of the frame's render command list.

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/ViewRecords.h"
#include "baselib/core/Lib.h"
#include "sys/Sys.h"
#include "sys/sdl/GLimp.h"

namespace {

// Runs the frame's linked list of render commands in order and turns them into GL calls. The
// default GL state and framebuffer are set first; then commandId picks the handler and the struct
// the header is cast to. The handlers share backEndContext, which holds the current render
// texture, the state cache, the timing and a pending pixel read-back that the swap answers.
// Console variables decide whether a newly set draw buffer is cleared, and to what colour.
constexpr float PURPLE_CLEAR[3] = {0.4f, 0.0f, 0.25f};
constexpr int DEFAULT_STENCIL_BITS = 8;
constexpr int MAX_STENCIL_SHIFT = 30;

struct commandCounts_t {
    int views3D;
    int views2D;
    int setBuffers;
    int swaps;
    int copyRenders;
};

// r_clear "0" (one character, value 0) with no debug view that needs a clear
// is the only way to skip it.
bool SkipsClear() {
    const char* text = r_clear.GetString();
    // The length test matters: "0.0" is also zero but three characters long, so it still clears.
    return r_clear.GetFloat() == 0.0f && std::strlen(text) == 1 && !r_lockSurfaces.GetBool() &&
           !r_singleArea.GetBool() && r_showOverDraw.GetInteger() == 0;
}

void ClearColourForFrame(float colour[3]) {
    // Three numbers in r_clear are the colour itself. A shorter string may already have written
    // colour[0], so each branch below sets all three channels.
    if (std::sscanf(r_clear.GetString(), "%f %f %f", &colour[0], &colour[1], &colour[2]) == 3) {
        return;
    }
    if (r_clear.GetInteger() == 2) {
        colour[0] = colour[1] = colour[2] = 0.0f;
    } else if (r_showOverDraw.GetInteger() != 0) {
        colour[0] = colour[1] = colour[2] = 1.0f;
    } else {
        std::memcpy(colour, PURPLE_CLEAR, sizeof(PURPLE_CLEAR));
    }
}

void RB_SetBuffer(const setBufferCmd_t* command) {
    backEndContext.frameSerial = command->frameSerial;
    glApi.DrawBuffer(static_cast<GLenum>(command->buffer));
    // The draw buffer stays selected even when the clear is skipped. Depth and stencil are left to
    // RB_ClearBuffers.
    if (SkipsClear()) {
        return;
    }
    float colour[3];
    ClearColourForFrame(colour);
    glApi.ClearColor(colour[0], colour[1], colour[2], 1.0f);
    glApi.Clear(GL_COLOR_BUFFER_BIT);
}

void RB_CopyRender(const copyRenderCmd_t* command) {
    if (r_skipCopyTexture.GetBool()) {
        return;
    }
    RB_GLLogComment("***************** RB_CopyRender *****************\n");
    if (command->image != nullptr) {
        R_CopyFramebufferToImage(command->image, command->x, command->y, command->width, command->height);
    }
}

void RB_SetRenderTexture(const setRenderTextureCmd_t* command) {
    // Only a null texture binds a framebuffer here; any other is just recorded.
    backEndContext.currentRenderTexture = command->texture;
    if (command->texture == nullptr) {
        R_BindDefaultFramebuffer();
    }
}

void RB_ClearBuffers(const clearBuffersCmd_t* command) {
    if (command->clearDepthStencil) {
        // A stencil clear obeys the write mask, so a narrower mask left set would keep old bits.
        glApi.StencilMask(255);
        glApi.ClearStencil(RB_StencilClearValue());
        glApi.ClearDepth(command->depth);
        glApi.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    if (command->clearColor) {
        glApi.ClearColor(command->r, command->g, command->b, command->a);
        glApi.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Puts GL's default clear depth back, so command->depth does not carry over into a later
    // clear.
    glApi.ClearDepth(1.0);
}

void RB_SwapBuffers() {
    if (r_finish.GetBool()) {
        glApi.Finish();
    }
    RB_GLLogComment("***************** RB_SwapBuffers *****************\n\n\n");
    // Front-buffer drawing needs no swap, so pending pixels come from GL_FRONT.
    if (r_frontBuffer.GetBool()) {
        RB_ReadPendingPixels(GL_FRONT);
        return;
    }
    // The order counts: the read-back includes the CRT pass and comes before the swap, after which
    // the back buffer's contents are undefined.
    RB_ApplyCRTToBackBuffer();
    RB_ReadPendingPixels(GL_BACK);
    GLimp_SwapBuffers();
}

void RB_BlitRenderTexture(const blitRenderTextureCmd_t* command) {
    // A copy with a missing end has nothing to copy from or to.
    if (command->src == nullptr || command->dst == nullptr) {
        return;
    }
    R_BlitRenderTexture(command->src, command->dst, command->copyDepth);
}

}  // namespace

// With 8 bits the shift is 7 and the value 128, equal to STENCIL_UNSHADOWED; a reported 0 gives
// the same. The shift stops at 29, which keeps the result a positive int.
int RB_StencilClearValue() {
    int bits = glCaps.stencilBitCount;
    if (bits <= 0) {
        bits = DEFAULT_STENCIL_BITS;
    }
    const int shift = std::min(std::max(bits - 1, 0), MAX_STENCIL_SHIFT - 1);
    return 1 << shift;
}

void RB_ReadPendingPixels(unsigned int buffer) {
    pendingReadback_t& readback = backEndContext.readback;
    if (readback.pixels == nullptr) {
        return;
    }
    glApi.ReadBuffer(static_cast<GLenum>(buffer));
    glApi.ReadPixels(0, 0, readback.width, readback.height, GL_RGB, GL_UNSIGNED_BYTE, readback.pixels);
    // Resetting the request makes sure it is answered once. The pixel memory is not freed here.
    readback = pendingReadback_t{};
}

void RB_ExecuteBackEndCommands(const renderCommandHeader_t* list) {
    // A lone no-op returns before any GL call, so stats.msec keeps its earlier value.
    if (list->commandId == RCMD_NOP && list->next == nullptr) {
        return;
    }
    const int start = zkLib::sys->GetMilliseconds();
    R_SetDefaultGLState();
    // The record and the bound framebuffer are reset together, so they agree before the first
    // command runs.
    backEndContext.currentRenderTexture = nullptr;
    R_BindDefaultFramebuffer();

    commandCounts_t counts{};
    for (const renderCommandHeader_t* command = list; command != nullptr; command = command->next) {
        switch (command->commandId) {
            case RCMD_NOP: break;
            case RCMD_DRAW_VIEW: {
                const frameView_t* view = reinterpret_cast<const drawViewCmd_t*>(command)->view;
                RB_DrawFrameView(view);
                if (view->visibleEntities != nullptr) {
                    counts.views3D++;
                } else {
                    counts.views2D++;
                }
                break;
            }
            case RCMD_SET_BUFFER:
                RB_SetBuffer(reinterpret_cast<const setBufferCmd_t*>(command));
                counts.setBuffers++;
                break;
            case RCMD_COPY_RENDER:
                RB_CopyRender(reinterpret_cast<const copyRenderCmd_t*>(command));
                // Counts the commands met, including those that r_skipCopyTexture turned into
                // nothing.
                counts.copyRenders++;
                break;
            case RCMD_SET_RENDER_TEXTURE:
                RB_SetRenderTexture(reinterpret_cast<const setRenderTextureCmd_t*>(command));
                break;
            case RCMD_BLIT_RENDER_TEXTURE:
                RB_BlitRenderTexture(reinterpret_cast<const blitRenderTextureCmd_t*>(command));
                break;
            case RCMD_CLEAR_BUFFERS: RB_ClearBuffers(reinterpret_cast<const clearBuffersCmd_t*>(command)); break;
            case RCMD_SWAP_BUFFERS:
                RB_SwapBuffers();
                counts.swaps++;
                break;
            default: common->Error("RB_ExecuteBackEndCommands: bad commandId");
        }
    }
    // This bind goes past the state cache, so the cached name is set to -1, unknown. A stale name
    // could make a later bind look already in effect.
    glApi.BindTexture(GL_TEXTURE_2D, 0);
    backEndContext.glStateCache.units[0].current2DMap = -1;
    backEndContext.stats.msec = zkLib::sys->GetMilliseconds() - start;
    if (r_debugRenderToTexture.GetInteger() == 1) {
        common->Printf("3d: %i, 2d: %i, SetBuf: %i, SwpBuf: %i, CpyRenders: %i, CpyFrameBuf: %i\n", counts.views3D,
                       counts.views2D, counts.setBuffers, counts.swaps, counts.copyRenders,
                       backEndContext.copyFrameBufferCount);
        // Unlike counts, this total runs on from call to call until it has been printed.
        backEndContext.copyFrameBufferCount = 0;
    }
}
