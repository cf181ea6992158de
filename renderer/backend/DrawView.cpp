// Drawing one view: projection, viewport and stencil set-up, then every pass
// in its fixed order.

#include "renderer/backend/DrawView.h"

#include <algorithm>

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ARB2Interactions.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShaderPasses.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/debug/DebugToolsPass.h"
#include "renderer/debug/DebugViews.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/postprocess/PostProcess.h"
#include "sys/sdl/GLimp.h"

namespace {

// Draws one view from start to finish. RB_DrawFrameView stores the view in backEndContext, where
// the passes read it, then runs either the full order of passes or the glow view's depth fill and
// shader passes. The full order matters: depth comes first, lights and the light scale build on
// it, and fog falls between ordinary surfaces and post-process ones. A view with an entity list
// counts as 3D, which decides the depth and stencil clear and the skip switches.
bool Is3DView(const frameView_t* view) {
    return view->visibleEntities != nullptr;
}

}  // namespace

void RB_BeginViewDrawing() {
    const frameView_t* view = backEndContext.view;
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadMatrixf(view->projectionMatrix);
    glApi.MatrixMode(GL_MODELVIEW);
    const int* offset = renderSystemLocal.tileOffset;
    const zkPixelRect& viewport = view->viewport;
    glApi.Viewport(viewport.x1 + offset[0], viewport.y1 + offset[1], viewport.x2 + 1 - viewport.x1,
                   viewport.y2 + 1 - viewport.y1);
    // The view's scissor is relative to its viewport, while GL wants window coordinates, so both
    // origins are added. Rectangles include their last pixel: x1 = 0 and x2 = 639 give a width of
    // 640.
    glApi.Scissor(viewport.x1 + view->scissor.x1 + offset[0], viewport.y1 + view->scissor.y1 + offset[1],
                  view->scissor.x2 + 1 - view->scissor.x1, view->scissor.y2 + 1 - view->scissor.y1);
    backEndContext.activeScissor = view->scissor;
    // Clears obey the write masks, so this state, which leaves depth writes on, and the full
    // stencil mask are set before the clear.
    GL_State(RSB_DEPTH_ALWAYS);
    if (Is3DView(view)) {
        glApi.StencilMask(255);
        glApi.ClearStencil(RB_StencilClearValue());
        glApi.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glApi.Enable(GL_DEPTH_TEST);
    } else {
        glApi.Disable(GL_DEPTH_TEST);
        glApi.Disable(GL_STENCIL_TEST);
    }
    // Forgets the cached cull mode, so that the next call reaches GL even if the cache already
    // says front-sided.
    backEndContext.glStateCache.faceCulling = -1;
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

void RB_STD_DrawView() {
    RB_GLLogComment("---------- RB_STD_DrawView ----------\n");
    backEndContext.depthFuncBits = RSB_DEPTH_EQUAL;
    if (backEndContext.currentRenderTexture != nullptr) {
        backEndContext.currentRenderTexture->MakeCurrent();
    }
    RB_BeginViewDrawing();
    RB_ComputeLightScale();
    const frameView_t* view = backEndContext.view;
    RB_STD_FillDepthBuffer(view->surfaces, view->numSurfaces);
    RB_DrawLightInteractions();
    // Shadows leave their counts in the stencil buffer; from here on the test passes whatever they
    // are.
    glApi.StencilFunc(GL_ALWAYS, STENCIL_UNSHADOWED, 255);
    if (backEndContext.overBrightFactor != 1.0f && !r_skipLightScale.GetBool()) {
        RB_STD_LightScale();
    }
    // The first call stops at a post-process surface if no screen copy has been taken yet. With 50
    // surfaces and the first such one at index 40 it returns 40, fog is drawn, and the second call
    // takes the copy and handles the last 10.
    const int handled = RB_STD_DrawShaderPasses(view->surfaces, view->numSurfaces);
    if (!r_skipFogLights.GetBool() && r_showOverDraw.GetInteger() == 0 && !view->isXray) {
        RB_STD_FogAllLights();
    }
    RB_STD_ViewPostProcess();
    if (handled < view->numSurfaces) {
        RB_STD_DrawShaderPasses(view->surfaces + handled, view->numSurfaces - handled);
    }
    RB_RenderDebugTools(view->surfaces, view->numSurfaces);
    RB_DrawGlowOverlay();
    GL_State(RSB_DEFAULT);
}

void RB_STD_DrawGlowView() {
    const frameView_t* view = backEndContext.view;
    if (view->numSurfaces == 0) {
        return;
    }
    RB_GLLogComment("---------- RB_STD_DrawGlowView ----------\n");
    backEndContext.depthFuncBits = RSB_DEPTH_EQUAL;
    RB_BeginViewDrawing();
    glApi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glApi.Clear(GL_COLOR_BUFFER_BIT);
    RB_STD_FillDepthBuffer(view->surfaces, view->numSurfaces);
    glApi.StencilFunc(GL_ALWAYS, STENCIL_UNSHADOWED, 255);
    RB_STD_DrawShaderPasses(view->surfaces, view->numSurfaces);
}

void RB_DrawFrameView(const frameView_t* view) {
    backEndContext.view = view;
    // A copy taken for an earlier view shows the wrong picture, so each view starts without one.
    backEndContext.screenCopyValid = false;
    if (view->numSurfaces == 0) {
        return;
    }
    if (r_skipRender.GetBool() && Is3DView(view)) {
        return;
    }
    // Without a context the view's GL calls do nothing: what is left is the
    // cost of issuing them.
    const bool withoutContext = r_skipRenderContext.GetBool() && Is3DView(view);
    if (withoutContext) {
        GLimp_ReleaseContext();
    }
    backEndContext.stats.counters[BC_DRAW_SURFACES] += view->numSurfaces;
    if (r_showOverDraw.GetInteger() != 0) {
        RB_SetupOverdrawDisplay();
    }
    if (view->glowView) {
        RB_STD_DrawGlowView();
    } else {
        RB_STD_DrawView();
    }
    if (withoutContext) {
        GLimp_MakeContextCurrent();
        // The passes' calls went nowhere: the state cache no longer matches GL.
        R_SetDefaultGLState();
    }
}
