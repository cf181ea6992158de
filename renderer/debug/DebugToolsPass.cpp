// The debug pass: queued lines and texts in two batches each (shown
// through walls first, then depth tested), then queued polygons, always
// depth tested and pulled slightly toward the viewer.

#include "renderer/debug/DebugToolsPass.h"

#include <GL/glew.h>

#include <algorithm>

#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugViews.h"
#include "renderer/debug/DebugVisualisations.h"
#include "renderer/image/Image.h"
#include "renderer/subview/TraceDebug.h"

namespace {

// Draws the debug output of one 3D view on top of what is already rendered. The entry point sets a
// known GL state, runs the visualisations chosen by cvars, then draws the queued lines, texts and
// polygons and finally the trace debug output. The setup functions share activeEntity and
// activeScissor in backEndContext, which record the matrix and scissor last given to GL. Queued
// items are in world space, so their drawing begins with RB_DebugWorldSetup.
constexpr int MAX_DEBUG_LINE_WIDTH = 10;

// The scissor is relative to the view's viewport; a tiled screenshot moves
// every view by the tile offset.
void SetScissor(const zkPixelRect& scissor) {
    const zkPixelRect& viewport = backEndContext.view->viewport;
    const int* offset = renderSystemLocal.tileOffset;
    // Rectangles include both end pixels, hence the added one: x1 10 and x2 19 give a width of 10.
    glApi.Scissor(viewport.x1 + scissor.x1 + offset[0], viewport.y1 + scissor.y1 + offset[1],
                  scissor.x2 + 1 - scissor.x1, scissor.y2 + 1 - scissor.y1);
}

bool SameRect(const zkPixelRect& a, const zkPixelRect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

void SetViewScissor() {
    // activeScissor has to mirror what GL holds, because RB_DebugSurfaceSetup skips the GL call
    // when a surface's rectangle equals it.
    backEndContext.activeScissor = backEndContext.view->scissor;
    SetScissor(backEndContext.activeScissor);
}

// Shared by lines and texts: world space, no texture, the chosen width,
// wireframe state, and the depth test off for the first batch unless every
// line is to be depth tested.
void BeginLineDrawing() {
    // A visualisation may have left an entity's matrix loaded, which would misplace world-space
    // points.
    RB_DebugWorldSetup();
    zkImage::BindNull();
    // A cvar value of 0 draws at width 1 and 25 at width 10.
    glApi.LineWidth(static_cast<float>(std::clamp(r_debugLineWidth.GetInteger(), 1, MAX_DEBUG_LINE_WIDTH)));
    GL_State(RSB_WIREFRAME);
    if (!r_debugLineDepthTest.GetBool()) {
        glApi.Disable(GL_DEPTH_TEST);
    }
}

void SwitchToDepthTestedLines() {
    // Checks the same cvar as BeginLineDrawing, so the test is turned on again only where that
    // call turned it off.
    if (!r_debugLineDepthTest.GetBool()) {
        glApi.Enable(GL_DEPTH_TEST);
    }
}

void EndLineDrawing() {
    // Width and wireframe state would otherwise carry over into later drawing; the depth test was
    // already dealt with between the batches.
    glApi.LineWidth(1.0f);
    GL_State(RSB_DEPTH_ALWAYS);
}

void DrawLineBatch(bool depthTest) {
    glApi.Begin(GL_LINES);
    for (int i = 0; i < rb_debugLines.count; i++) {
        const queuedLine_t& line = rb_debugLines.entries[i];
        if (line.depthTest != depthTest) {
            continue;
        }
        if (depthTest) {
            glApi.Color4fv(line.rgba);
        } else {
            // Color3f sets alpha to 1, so a line shown through walls ignores its queued alpha.
            glApi.Color3f(line.rgba[0], line.rgba[1], line.rgba[2]);
        }
        glApi.Vertex3fv(&line.start.x);
        glApi.Vertex3fv(&line.end.x);
    }
    glApi.End();
}

void RenderDebugLines() {
    // An empty queue returns before matrix, scissor or line state is touched.
    if (rb_debugLines.count == 0) {
        return;
    }
    BeginLineDrawing();
    DrawLineBatch(false);
    SwitchToDepthTestedLines();
    DrawLineBatch(true);
    EndLineDrawing();
}

void DrawTextBatch(bool depthTest) {
    for (int i = 0; i < rb_debugText.count; i++) {
        const queuedText_t& text = rb_debugText.entries[i];
        // Each text that is not empty opens its own Begin and End pair, whereas the lines of a
        // batch share one.
        if (text.depthTest == depthTest) {
            RB_DrawStrokeText(text.text.c_str(), text.origin, text.scale, text.rgba, text.viewAxis, text.align);
        }
    }
}

void RenderDebugText() {
    if (rb_debugText.count == 0) {
        return;
    }
    BeginLineDrawing();
    DrawTextBatch(false);
    SwitchToDepthTestedLines();
    DrawTextBatch(true);
    EndLineDrawing();
}

void RenderDebugPolygons() {
    if (rb_debugPolygons.count == 0) {
        return;
    }
    RB_DebugWorldSetup();
    zkImage::BindNull();
    glApi.Disable(GL_TEXTURE_2D);
    glApi.Disable(GL_STENCIL_TEST);
    glApi.Enable(GL_DEPTH_TEST);
    // GL has separate offset switches for outlined and filled polygons. The one enabled must match
    // the raster mode, and it is remembered so that the same one is disabled afterwards.
    GLenum offsetMode = GL_POLYGON_OFFSET_LINE;
    if (r_debugPolygonFilled.GetBool()) {
        GL_State(RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA | RSB_NO_DEPTH_WRITE);
        offsetMode = GL_POLYGON_OFFSET_FILL;
    } else {
        GL_State(RSB_WIREFRAME);
    }
    glApi.Enable(offsetMode);
    // Negative values bring a polygon nearer in depth, so one lying on a wall does not flicker
    // against it.
    glApi.PolygonOffset(-1.0f, -2.0f);
    for (int i = 0; i < rb_debugPolygons.count; i++) {
        const queuedPolygon_t& poly = rb_debugPolygons.entries[i];
        glApi.Color4fv(poly.rgba);
        glApi.Begin(GL_POLYGON);
        for (int k = 0; k < poly.winding.numPoints; k++) {
            glApi.Vertex3fv(&poly.winding.p[k].x);
        }
        glApi.End();
    }
    GL_State(RSB_DEPTH_ALWAYS);
    // Left enabled, the offset would also shift polygons drawn later in the same mode.
    glApi.Disable(offsetMode);
    glApi.DepthRange(0.0, 1.0);
}

// The visualisations the show and test cvars select, in their fixed order.
void RenderVisualisations(viewSurface_t** surfaces, int count) {
    const frameView_t* view = backEndContext.view;
    if (r_showLightCount.GetInteger() != 0) {
        RB_DebugLightCount();
    }
    if (r_showShadowCount.GetInteger() != 0) {
        RB_DebugShadowCount();
    }
    if (r_showTexturePolarity.GetBool()) {
        RB_DebugTexturePolarity(surfaces, count);
    }
    if (r_showTangentSpace.GetInteger() != 0) {
        RB_DebugTangentSpace(surfaces, count);
    }
    if (r_showVertexColor.GetBool()) {
        RB_DebugVertexColor(surfaces, count);
    }
    if (r_showTris.GetInteger() != 0) {
        RB_DebugTriangleOutlines(surfaces, count);
    }
    if (r_showUnsmoothedTangents.GetBool()) {
        RB_DebugUnsmoothedTangents(surfaces, count);
    }
    if (r_showSurfaceInfo.GetBool()) {
        RB_DebugSurfaceInfoView();
    }
    if (r_showEdges.GetBool()) {
        RB_DebugOpenEdges(surfaces, count);
    }
    if (r_showNormals.GetFloat() != 0.0f) {
        RB_DebugNormals(surfaces, count);
    }
    if (r_showViewEntitys.GetInteger() != 0) {
        RB_DebugViewEntities(view->visibleEntities);
    }
    if (r_showLights.GetInteger() != 0) {
        RB_DebugLightVolumes();
    }
    if (r_showTextureVectors.GetFloat() != 0.0f) {
        RB_DebugTextureVectors(surfaces, count);
    }
    if (r_showDominantTri.GetBool()) {
        RB_DebugDominantTriangles(surfaces, count);
    }
    // Unlike the checks against zero above, a negative value leaves this off.
    if (r_testGamma.GetFloat() > 0.0f) {
        RB_DrawGammaTestImage();
    }
    if (r_testGammaBias.GetFloat() > 0.0f) {
        RB_DrawGammaBiasImage();
    }
    // Called on every pass, with no cvar check at this level.
    RB_DrawTestImage();
    if (r_showPortals.GetBool()) {
        RB_DebugPortals();
    }
    if (r_showSilhouette.GetBool()) {
        RB_DebugSilhouettes(surfaces, count);
    }
    if (r_showDepth.GetBool()) {
        RB_DebugDepthBuffer();
    }
    if (r_showIntensity.GetBool()) {
        RB_DebugIntensity();
    }
}

}  // namespace

void RB_DebugSurfaceSetup(const viewSurface_t* surf) {
    // The matrix is loaded only when the entity changes, so surfaces grouped by entity share one
    // load. This relies on activeEntity describing what GL holds; code that loads another matrix
    // must update it too.
    if (surf->entity != backEndContext.activeEntity) {
        backEndContext.activeEntity = surf->entity;
        glApi.LoadMatrixf(surf->entity->modelViewMatrix);
    }
    if (r_useScissor.GetBool() && !SameRect(surf->scissor, backEndContext.activeScissor)) {
        backEndContext.activeScissor = surf->scissor;
        SetScissor(surf->scissor);
    }
}

void RB_DebugWorldSetup() {
    const frameView_t* view = backEndContext.view;
    // Loads without comparing, which gives a known state whatever was drawn before, and records it
    // so that later surface setup compares correctly.
    backEndContext.activeEntity = &view->worldEntity;
    glApi.LoadMatrixf(view->worldEntity.modelViewMatrix);
    SetViewScissor();
}

void RB_RenderDebugTools(viewSurface_t** surfaces, int numSurfaces) {
    const frameView_t* view = backEndContext.view;
    // A view without visible entities gets no debug drawing at all, queued items included.
    if (view->visibleEntities == nullptr) {
        return;
    }
    RB_GLLogComment("---------- RB_RenderDebugTools ----------\n");
    GL_State(RSB_DEPTH_ALWAYS);
    SetViewScissor();
    RenderVisualisations(surfaces, numSurfaces);
    // Queued items follow the visualisations, which therefore cannot paint over them.
    RenderDebugLines();
    RenderDebugText();
    RenderDebugPolygons();
    RB_DrawTraceDebug(surfaces, numSurfaces);
}
