// The debug views on Mesa's software GL: the intensity colours of known
// screen colours, the stencil-level colours, the overdraw view of a floor
// seen from above, and the surface-info view with nothing under the
// crosshair.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/GLTable.h"
#include "renderer/RenderCommands.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugToolsPass.h"
#include "renderer/debug/DebugViews.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/ShippedData.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

using rgb_t = std::vector<int>;

// Room 0's floor flat at z = 0, facing up.
std::string FlatFloor() {
    // Writes one vertex row: position with z fixed at 0, texture coordinates s and t, then the
    // normal 0 0 1.
    auto vert = [](float x, float y, float s, float t) {
        return "( " + std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(s) + " " +
               std::to_string(t) + " 0 0 1 ) ";
    };
    // The numbers 4 and 6 must match the four rows and six indices that follow. The triangles 0 3
    // 1 and 1 3 2 run clockwise seen from above, and share the edge between corners 1 and 3.
    return "model { \"_area0\" 1\n  { \"textures/floor\" 4 6\n    " + vert(0, 0, 0, 0) + vert(ROOM_SIZE, 0, 1, 0) +
           vert(ROOM_SIZE, ROOM_SIZE, 1, 1) + vert(0, ROOM_SIZE, 0, 1) + "\n    0 3 1 1 3 2\n  }\n}\n";
}

// Brings up real GL on top of the front-end fixture, so that a scene can be drawn and its pixels
// read back. The order in SetUp matters: the window comes before GL, GL before the images and the
// vertex cache, and those before the world is loaded.
class DebugViewDisplay : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        R_InitCommands();
        // FlatFloor names textures/floor, so that material is declared here next to the shipped
        // debug materials.
        Materials(ReadShippedData("materials/debug.mtr") + "\ntextures/floor { { map _white } }\n");
        // The image manager is taken down before GL starts and brought up again only once
        // glRunning is confirmed, so its Init runs with a context.
        imageManager->Shutdown();
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
        vertexCache.Init();
        ProcBuilder proc = ProcBuilder::TwoRooms();
        // Has to happen before Load, which takes the builder as it is at that moment.
        proc.models[0] = FlatFloor();
        ASSERT_TRUE(Load(proc));
        RB_ExpireDebugText(0);
        // Exact colours: no post-process over the view.
        r_bloom.SetBool(false);
        r_ssao.SetBool(false);
    }
    void TearDown() override {
        // Puts back the cvars that SetUp and the tests change, so that the next test does not
        // inherit a debug view.
        cvars->SetString("r_clear", "2");
        r_bloom.SetBool(true);
        r_ssao.SetBool(true);
        for (zkCVar* cvar : {&r_showIntensity, &r_showOverDraw, &r_showSurfaceInfo}) {
            cvar->SetInteger(0);
        }
        RB_ExpireDebugText(0);
        // The view may point at screenView, a member of this fixture that is destroyed with it, so
        // the pointer must not outlive the test.
        backEndContext.view = nullptr;
        // The loop ends only because FreeRenderWorld takes the freed world out of the list. It
        // runs while the window and its context still exist.
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        vertexCache.ReleaseAll();
        CloseTestWindow();
        FrontEndTest::TearDown();
    }
    // Reads one back-buffer pixel and drops its alpha. GL counts y from the bottom row, and queued
    // commands must have been executed before the call.
    static rgb_t PixelAt(int x, int y) {
        uint8_t pixel[4] = {};
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }
    // The whole window after drawing the room from above at the given height.
    std::vector<uint8_t> DrawFromAbove(float height) {
        renderViewParms_t parms = View(zkVec3(64, 64, height));
        // The first axis points to -z, straight down, and the other two complete a right-handed
        // basis.
        parms.viewAxis = zkMat3(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        world->RenderScene(&parms);
        R_ExecuteRenderCommands();
        // 160 * 120 * 4 = 76800 bytes, bottom row first.
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The pixels are read before this call because a buffer swap leaves the back buffer's
        // contents undefined.
        renderSystemLocal.EndFrame(nullptr, nullptr);
        return pixels;
    }
    static rgb_t Centre(const std::vector<uint8_t>& pixels) {
        // Row 60, column 80: (60 * 160 + 80) * 4 = 38720 is the offset of the red byte.
        const size_t at = (static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // A 3D view over the whole window, for calling the debug pass directly.
    void UseWindowView() {
        // Starts from a zeroed view each time, so nothing carries over from the previous case of a
        // loop. visibleEntities points into the same struct, so a copy of screenView would still
        // refer to this one.
        screenView = frameView_t{};
        // The rectangle holds inclusive edges, 0 to 159 and 0 to 119, whereas glViewport below
        // takes a width and a height.
        screenView.viewport = {0, 0, WIDTH - 1, HEIGHT - 1, 0.0f, 1.0f};
        screenView.scissor = screenView.viewport;
        screenView.visibleEntities = &screenView.worldEntity;
        // Elements 0, 5, 10 and 15 are the diagonal; setting them to 1 makes the matrix an
        // identity.
        screenView.worldEntity.modelViewMatrix[0] = screenView.worldEntity.modelViewMatrix[5] = 1.0f;
        screenView.worldEntity.modelViewMatrix[10] = screenView.worldEntity.modelViewMatrix[15] = 1.0f;
        backEndContext.view = &screenView;
        glViewport(0, 0, WIDTH, HEIGHT);
    }

    frameView_t screenView{};
};

TEST_F(DebugViewDisplay, IntensityShowsBlackLevel64AndWhite) {
    struct intensityCase_t {
        float level;
        rgb_t expected;
    };
    // Black's red wraps from 256 to 0; white's blue is 2 * 127.
    const intensityCase_t cases[] = {{0.0f, {0, 0, 0}}, {64.0f, {128, 128, 0}}, {255.0f, {0, 0, 254}}};
    r_showIntensity.SetBool(true);
    for (const intensityCase_t& c : cases) {
        SCOPED_TRACE(c.level);
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        // Dividing by 255 makes the clear land on the exact byte: 64 / 255 is about 0.251, which
        // is stored as 64 again.
        const float value = c.level / 255.0f;
        renderSystemLocal.ClearBuffers(true, true, 1.0f, value, value, value);
        R_ExecuteRenderCommands();
        // Checks the input of the debug pass first. If the clear missed its level, the colour
        // expected below would prove nothing.
        ASSERT_EQ(PixelAt(WIDTH / 2, HEIGHT / 2), rgb_t({static_cast<int>(c.level), static_cast<int>(c.level),
                                                         static_cast<int>(c.level)}));
        UseWindowView();
        // Keeps the stencil contents from rejecting fragments of the pass.
        glDisable(GL_STENCIL_TEST);
        RB_RenderDebugTools(nullptr, 0);
        EXPECT_EQ(PixelAt(WIDTH / 2, HEIGHT / 2), c.expected);
        // Pixel (3, 117) lies near the top left corner, far from the centre sample.
        EXPECT_EQ(PixelAt(3, HEIGHT - 3), c.expected) << "the whole window";
        renderSystemLocal.EndFrame(nullptr, nullptr);
    }
}

TEST_F(DebugViewDisplay, StencilLevelsUpToFiveAreColouredAndHigherOnesWhite) {
    // Indexed by stencil level: black for 0, then red, green, blue, cyan and magenta for 1 to 5,
    // and white for 6 and 7.
    const rgb_t expected[] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                              {0, 255, 255},   {255, 0, 255},   {255, 255, 255}, {255, 255, 255}};
    for (int level = 0; level < 8; level++) {
        SCOPED_TRACE(level);
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        R_ExecuteRenderCommands();
        UseWindowView();
        // glClear obeys the stencil write mask, so each bit must be writable for the level to be
        // stored whole.
        glStencilMask(255);
        glClearStencil(level);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        // Any perspective projection puts the painted square over the view.
        glMatrixMode(GL_PROJECTION);
        // glFrustum multiplies into the current matrix, so it needs an identity to start from.
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        RB_PaintStencilLevels();
        EXPECT_EQ(PixelAt(WIDTH / 2, HEIGHT / 2), expected[level]);
        glDisable(GL_STENCIL_TEST);
        renderSystemLocal.EndFrame(nullptr, nullptr);
    }
}

TEST_F(DebugViewDisplay, InteractionOverdrawWithoutLitSurfacesShowsAnEmptyView) {
    // r_clear's default "2" clears black even for the overdraw view; "0" lets it clear white.
    cvars->SetString("r_clear", "0");
    r_showOverDraw.SetInteger(1);
    // One layer of the overdraw material over white: 255 * 0.75.
    for (const int channel : Centre(DrawFromAbove(100.0f))) {
        EXPECT_NEAR(channel, 191, 1);
    }

    r_showOverDraw.SetInteger(2);
    const std::vector<uint8_t> pixels = DrawFromAbove(100.0f);
    // ASSERT stops at the first wrong pixel instead of reporting up to 19200 of them.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(rgb_t({pixels[i], pixels[i + 1], pixels[i + 2]}), rgb_t({255, 255, 255})) << "pixel " << i / 4;
    }
}

TEST_F(DebugViewDisplay, SurfaceInfoShowsNothingWithNothingWithin1000Units) {
    // From 1500 units up, the floor at z = 0 is 500 units beyond the 1000-unit reach. This first
    // image is the reference for the same view with the cvar on, compared byte for byte.
    const std::vector<uint8_t> plain = DrawFromAbove(1500.0f);
    r_showSurfaceInfo.SetBool(true);
    EXPECT_EQ(DrawFromAbove(1500.0f), plain);
    EXPECT_EQ(rb_debugText.count, 0);

    // The same view from 100 units does find the floor, which shows that the empty result above
    // came from the distance.
    DrawFromAbove(100.0f);
    EXPECT_GT(rb_debugText.count, 0) << "the floor under the crosshair is named";
}

}  // namespace
