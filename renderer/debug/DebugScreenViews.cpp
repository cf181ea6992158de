// Debug views that work on the whole screen: stencil levels as colours, the
// gamma test pictures, the test image or video, the depth buffer and the
// intensity picture, and the overdraw set-up that runs before a view's
// passes.

#include "renderer/debug/DebugViews.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/DeclManager.h"
#include "renderer/BackEnd.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/debug/DebugVisualisations.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialExpression.h"
#include "sound/SoundSystem.h"

namespace {

// A fraction of the screen, not pixels: the gamma pictures start one percent in from the left and
// bottom edges.
constexpr float GAMMA_IMAGE_RASTER = 0.01f;
constexpr float STENCIL_QUAD_SIZE = 20.0f;
constexpr float STENCIL_QUAD_DEPTH = -10.0f;
constexpr float TEST_IMAGE_SCALE = 0.25f;
constexpr float TEST_VIDEO_HALF_WIDTH = 0.25f;
constexpr float TEST_VIDEO_HEIGHT = 0.5f;

// A (0..1) screen projection; the model-view matrix becomes the identity,
// so the next surface set-up reloads its own.
void BeginScreenProjection() {
    // Only the projection is pushed, so each call needs its EndScreenProjection. The previous
    // model-view matrix is overwritten; a caller that still needs it has to push it first.
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PushMatrix();
    glApi.LoadIdentity();
    glApi.Ortho(0, 1, 0, 1, -1, 1);
    glApi.MatrixMode(GL_MODELVIEW);
    glApi.LoadIdentity();
    backEndContext.activeEntity = nullptr;
}

// Back to the view's projection, so the debug drawing after the screen
// views still lands in the view.
void EndScreenProjection() {
    // The pop acts on the stack of the current matrix mode, so the projection has to be selected
    // first. Model-view is selected again last because the surrounding code loads and pushes
    // matrices without naming a mode.
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PopMatrix();
    glApi.MatrixMode(GL_MODELVIEW);
}

// Draws a width x height RGBA picture at (x, y) of the screen, untextured
// and in white.
void DrawScreenPixels(float x, float y, int width, int height, GLenum type, const void* pixels) {
    BeginScreenProjection();
    // The raster position goes through the current matrices, so it is set after the projection.
    // DrawPixels fills upwards and to the right from it, which puts the first row of pixels at the
    // bottom.
    glApi.RasterPos2f(x, y);
    GL_State(RSB_DEPTH_ALWAYS);
    glApi.Color3f(1, 1, 1);
    zkImage::BindNull();
    // Fragments from DrawPixels are textured like others while texturing is enabled, which would
    // change the picture's colours.
    glApi.Disable(GL_TEXTURE_2D);
    glApi.DrawPixels(width, height, GL_RGBA, type, pixels);
    EndScreenProjection();
}

// The build function must stay within GAMMA_IMAGE_SIZE squared times four bytes, which start out
// zero. DrawPixels has read the client memory by the time it returns, so the vector may go out of
// scope straight afterwards.
void DrawGammaPicture(void (*build)(uint8_t* image)) {
    std::vector<uint8_t> image(static_cast<size_t>(GAMMA_IMAGE_SIZE) * GAMMA_IMAGE_SIZE * 4);
    build(image.data());
    DrawScreenPixels(GAMMA_IMAGE_RASTER, GAMMA_IMAGE_RASTER, GAMMA_IMAGE_SIZE, GAMMA_IMAGE_SIZE, GL_UNSIGNED_BYTE,
                     image.data());
}

// A negative window side counts as zero, so the callers see an empty window and leave before
// allocating. The product is formed in size_t: 1920 x 1080 gives 2073600 pixels, for which the
// callers allocate four bytes each.
size_t WindowPixels() {
    return static_cast<size_t>(std::max(glCaps.windowWidth, 0)) * static_cast<size_t>(std::max(glCaps.windowHeight, 0));
}

// The next frame of the test video uploaded into the test image; false when
// the video has no frame for this time (the test image is then dropped).
bool UploadTestVideoFrame(zkImage* image) {
    // The video's clock starts at testVideoStart: opened at 12.0 and viewed at 12.5 seconds, it is
    // asked for its picture at 500 ms.
    const float seconds = backEndContext.view->timeSeconds - renderSystemLocal.testVideoStart;
    const cinematicFrame_t frame = renderSystemLocal.testVideo->ImageForTime(static_cast<int>(seconds * 1000.0f));
    if (frame.image == nullptr) {
        renderSystemLocal.testImageShown = nullptr;
        return false;
    }
    image->UploadScratch(frame.image, frame.imageWidth, frame.imageHeight);
    return true;
}

// The overdraw material's registers for this view. The surfaces it is put
// on carry registers evaluated for their own materials, which may hold
// fewer than the overdraw material's stages read.
const float* OverdrawRegisters(const zkMaterial* overdraw, const frameView_t* view) {
    if (const float* constant = overdraw->ConstantRegisters()) {
        return constant;
    }
    // The surfaces keep this pointer until they are drawn, so the registers live in frame memory
    // and are not freed here. At least one is allocated, even for a material that counts none.
    auto* registers = static_cast<float*>(R_FrameAllocZeroed(std::max(overdraw->numRegisters, 1) *
                                                             static_cast<int>(sizeof(float))));
    materialViewParms_t parms{};
    parms.time = view->renderView.viewTimeMs;
    std::copy(view->renderView.materialParms, view->renderView.materialParms + MAX_GLOBAL_SHADER_PARMS,
              parms.globalParms);
    // The first four entity parameters are 1 and the remaining ones zero, whichever entity a
    // surface belongs to, so a single evaluation serves all surfaces of the view.
    const float entityParms[MAX_ENTITY_SHADER_PARMS] = {1, 1, 1, 1};
    overdraw->EvaluateRegisters(registers, entityParms, &parms, nullptr);
    return registers;
}

void UseOverdrawMaterial(viewSurface_t* surf, const zkMaterial* overdraw, const float* registers) {
    surf->material = overdraw;
    surf->registers = registers;
}

}  // namespace

// Turns the counts in the stencil buffer into colours, one full-screen polygon per level. The
// caller must have the stencil test enabled. Pixels counted at NUM_STENCIL_LEVEL_COLORS or higher
// match no level and keep the white of the clear.
void RB_PaintStencilLevels() {
    glApi.ClearColor(1, 1, 1, 1);
    // A clear is limited by the scissor rectangle, so the scissor goes off first to whiten the
    // whole buffer.
    glApi.Disable(GL_SCISSOR_TEST);
    glApi.Clear(GL_COLOR_BUFFER_BIT);
    // Painting must leave the counts alone: later levels still compare against them, and the light
    // and shadow views may print an average afterwards.
    glApi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (int level = 0; level < NUM_STENCIL_LEVEL_COLORS; level++) {
        const float* colour = stencilLevelColors[level];
        glApi.Color3f(colour[0], colour[1], colour[2]);
        glApi.StencilFunc(GL_EQUAL, level, 255);
        // Pushed so that the cached GL state stays true.
        glApi.PushMatrix();
        glApi.PushAttrib(GL_ALL_ATTRIB_BITS);
        glApi.LoadIdentity();
        glApi.Disable(GL_TEXTURE_2D);
        glApi.Disable(GL_DEPTH_TEST);
        glApi.Disable(GL_CULL_FACE);
        glApi.Disable(GL_SCISSOR_TEST);
        // With the identity model-view matrix the polygon lies 10 units ahead and reaches 20 to
        // each side. That fills a perspective view up to about 126 degrees wide, as the tangent of
        // the half angle is 20 / 10 = 2.
        const float corners[4][3] = {{-STENCIL_QUAD_SIZE, -STENCIL_QUAD_SIZE, STENCIL_QUAD_DEPTH},
                                     {STENCIL_QUAD_SIZE, -STENCIL_QUAD_SIZE, STENCIL_QUAD_DEPTH},
                                     {STENCIL_QUAD_SIZE, STENCIL_QUAD_SIZE, STENCIL_QUAD_DEPTH},
                                     {-STENCIL_QUAD_SIZE, STENCIL_QUAD_SIZE, STENCIL_QUAD_DEPTH}};
        glApi.Begin(GL_POLYGON);
        for (const auto& corner : corners) {
            glApi.Vertex3fv(corner);
        }
        glApi.End();
        glApi.PopAttrib();
        glApi.PopMatrix();
    }
    glApi.StencilFunc(GL_ALWAYS, 0, 255);
}

void RB_DrawGammaTestImage() {
    DrawGammaPicture(R_BuildGammaTestImage);
}

void RB_DrawGammaBiasImage() {
    DrawGammaPicture(R_BuildGammaBiasImage);
}

// Draws the image or video centred at the bottom of the screen. A video takes a fixed half of the
// screen's width and height; a still image keeps its own proportions.
void RB_DrawTestImage() {
    zkImage* image = renderSystemLocal.testImageShown;
    if (image == nullptr) {
        return;
    }
    float halfWidth = TEST_VIDEO_HALF_WIDTH;
    float height = TEST_VIDEO_HEIGHT;
    if (renderSystemLocal.testVideo != nullptr) {
        // A missing frame has already cleared testImageShown, so later calls return at the first
        // check.
        if (!UploadTestVideoFrame(image)) {
            return;
        }
    } else {
        const float w = static_cast<float>(image->opts.width);
        const float h = static_cast<float>(image->opts.height);
        const float largest = std::max(w, h);
        // Both values are divisors below, so an image without a size or a window without a width
        // draws nothing.
        if (largest <= 0.0f || glCaps.windowWidth <= 0) {
            return;
        }
        // The longer side is scaled to a fixed length and the width corrected for the window's
        // shape. A 512 x 256 image in a 1600 x 1200 window gets halfWidth 0.25 * 0.75 = 0.1875 and
        // height 0.25, that is 600 x 300 pixels.
        halfWidth = (w * TEST_IMAGE_SCALE / largest) *
                    (static_cast<float>(glCaps.windowHeight) / static_cast<float>(glCaps.windowWidth));
        height = 2.0f * h * TEST_IMAGE_SCALE / largest;
    }
    GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);
    glApi.Color3f(1, 1, 1);
    BeginScreenProjection();
    image->Bind();
    glApi.Begin(GL_QUADS);
    // The t coordinate is 1 at the bottom and 0 at the top, so the image's first row appears
    // uppermost.
    glApi.TexCoord2f(0, 1);
    glApi.Vertex2f(0.5f - halfWidth, 0);
    glApi.TexCoord2f(0, 0);
    glApi.Vertex2f(0.5f - halfWidth, height);
    glApi.TexCoord2f(1, 0);
    glApi.Vertex2f(0.5f + halfWidth, height);
    glApi.TexCoord2f(1, 1);
    glApi.Vertex2f(0.5f + halfWidth, 0);
    glApi.End();
    EndScreenProjection();
}

void RB_DebugDepthBuffer() {
    const size_t count = WindowPixels();
    if (count == 0) {
        return;
    }
    // One buffer serves both steps because a float depth and an RGBA pixel both take four bytes.
    // The picture therefore shows the raw bytes of each depth: on a little-endian machine 1.0 is
    // 00 00 80 3F, a blue of 128.
    auto* depth = static_cast<uint8_t*>(R_StaticAlloc(static_cast<int>(count * 4)));
    std::memset(depth, 0, count * 4);
    glApi.ReadPixels(0, 0, glCaps.windowWidth, glCaps.windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    // DrawScreenPixels replaces the model-view matrix, so this pair brings the caller's back.
    glApi.PushMatrix();
    DrawScreenPixels(0, 0, glCaps.windowWidth, glCaps.windowHeight, GL_UNSIGNED_BYTE, depth);
    glApi.PopMatrix();
    R_StaticFree(depth);
}

void RB_DebugIntensity() {
    const size_t count = WindowPixels();
    if (count == 0) {
        return;
    }
    auto* colours = static_cast<uint8_t*>(R_StaticAlloc(static_cast<int>(count * 4)));
    // ReadPixels writes nothing when it fails, so the clear keeps the buffer's contents defined.
    std::memset(colours, 0, count * 4);
    glApi.ReadPixels(0, 0, glCaps.windowWidth, glCaps.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, colours);
    R_IntensityPixels(colours, count);
    DrawScreenPixels(0, 0, glCaps.windowWidth, glCaps.windowHeight, GL_UNSIGNED_BYTE, colours);
    R_StaticFree(colours);
}

// Rewrites the view's surface lists before its passes run, so that ambient surfaces, light
// interactions or both are drawn with the overdraw material. Without that material the view stays
// unchanged.
void RB_SetupOverdrawDisplay() {
    const zkMaterial* overdraw = declManager->FindMaterial("textures/common/overdrawtest", false);
    if (overdraw == nullptr) {
        return;
    }
    // The view lives in this frame's memory; the overdraw display takes it over.
    auto* view = const_cast<frameView_t*>(backEndContext.view);
    // The interactions are counted first because the new array is allocated once, at its full
    // size, and filled afterwards.
    int numInteractions = 0;
    for (const visibleLight_t* vLight = view->visibleLights; vLight != nullptr; vLight = vLight->next) {
        for (const viewSurface_t* chain : {vLight->localLitSurfaces, vLight->globalLitSurfaces}) {
            for (const viewSurface_t* surf = chain; surf != nullptr; surf = surf->nextLightSurface) {
                numInteractions++;
            }
        }
    }
    const float* registers = OverdrawRegisters(overdraw, view);
    const int total = view->numSurfaces + numInteractions;
    auto** surfaces = static_cast<viewSurface_t**>(R_FrameAlloc(std::max(total, 1) * static_cast<int>(sizeof(viewSurface_t*))));
    for (int i = 0; i < view->numSurfaces; i++) {
        surfaces[i] = view->surfaces[i];
        // A surface without a material keeps none, but it still takes its slot, so the
        // interactions begin exactly at index numSurfaces.
        if (surfaces[i]->material != nullptr) {
            UseOverdrawMaterial(surfaces[i], overdraw, registers);
        }
    }
    int next = view->numSurfaces;
    for (visibleLight_t* vLight = view->visibleLights; vLight != nullptr; vLight = vLight->next) {
        for (viewSurface_t** chain : {&vLight->localLitSurfaces, &vLight->globalLitSurfaces}) {
            for (viewSurface_t* surf = *chain; surf != nullptr; surf = surf->nextLightSurface) {
                UseOverdrawMaterial(surf, overdraw, registers);
                surfaces[next++] = surf;
            }
            *chain = nullptr;
        }
    }
    switch (r_showOverDraw.GetInteger()) {
        case 1:
            // Mode 1 shows the ambient surfaces alone. The count is unchanged, so the interactions
            // behind them in the array are not reached.
            view->surfaces = surfaces;
            break;
        case 2:
            // The start is computed from the old numSurfaces, so this line must precede the new
            // count. With 100 ambient surfaces and 40 interactions the view gets entries 100 to
            // 139.
            view->surfaces = surfaces + view->numSurfaces;
            view->numSurfaces = numInteractions;
            break;
        default:
            view->surfaces = surfaces;
            view->numSurfaces = total;
            break;
    }
}
