// Pixel work and the crosshair surface report of the debug visualisations.

#include <gtest/gtest.h>

#include <vector>

#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugVisualisations.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// The level of a pixel is its largest channel. Below 128 red is 2 * (128 - level) and green 2 *
// level, so 64 gives 128, 128, 0. From 128 on green is 2 * (255 - level) and blue 2 * (level -
// 128), so 200 gives 0, 110, 144. For black the red value would be 256, which wraps to 0 in a
// byte. The alpha of 9 must come through unchanged.
TEST(DebugIntensity, DarkRunsRedToGreenBrightGreenToBlue) {
    // black, level 64, white, a pure 200 red, and the 127/128 boundary
    std::vector<uint8_t> pixels = {0,   0,   0,   9, 64,  64,  64,  9, 255, 255, 255, 9,
                                   200, 0,   0,   9, 127, 0,   127, 9, 0,   128, 0,   9};
    R_IntensityPixels(pixels.data(), 6);
    const std::vector<uint8_t> expected = {0,   0,   0,   9, 128, 128, 0,   9, 0, 0,   254, 9,
                                           0,   110, 144, 9, 2,   254, 0,   9, 0, 254, 0,   9};
    EXPECT_EQ(pixels, expected);
}

TEST(DebugStencilLevels, SixColoursFromBlack) {
    EXPECT_EQ(stencilLevelColors[0][0] + stencilLevelColors[0][1] + stencilLevelColors[0][2], 0.0f);
    EXPECT_EQ(stencilLevelColors[1][0], 1.0f);
    // With channels of at most 1, a sum of 2 means that both are full.
    EXPECT_EQ(stencilLevelColors[4][1] + stencilLevelColors[4][2], 2.0f);
    EXPECT_EQ(stencilLevelColors[5][0] + stencilLevelColors[5][2], 2.0f);
}

TEST(DebugGammaImages, BandsColumnsAndGreySquares) {
    // Filled with a value that none of the checks expects, so a byte the builder fails to write
    // shows up.
    std::vector<uint8_t> image(GAMMA_IMAGE_SIZE * GAMMA_IMAGE_SIZE * 4, 0xAB);
    R_BuildGammaTestImage(image.data());
    // Rows follow one another, four bytes a pixel. A band is 64 rows high, so band 7 starts at row
    // 7 * 64.
    auto at = [&](int x, int y) { return &image[(static_cast<size_t>(y) * GAMMA_IMAGE_SIZE + x) * 4]; };
    // Band 0 is grey squares of 64, 96, 144, 216.
    EXPECT_EQ(at(0, 0)[0], 64);
    EXPECT_EQ(at(200, 10)[1], 96);
    EXPECT_EQ(at(300, 63)[2], 144);
    EXPECT_EQ(at(511, 0)[0], 216);
    // Band 1 (red only): solid L - 31 below, checkerboard above.
    EXPECT_EQ(at(0, 64)[0], 32);
    EXPECT_EQ(at(0, 64)[1], 0);
    EXPECT_EQ(at(130, 96)[0], 127);    // row 96 even, column 130 even: L
    EXPECT_EQ(at(131, 96)[0], 64);     // parities differ: L - 63
    // Band 7 writes all three channels; alpha stays 0.
    EXPECT_EQ(at(400, 7 * 64)[2], 224);
    EXPECT_EQ(at(400, 7 * 64)[3], 0);

    // Written over the first image in the same buffer. The bias is -40 in band 0 and rises by 10 a
    // band, so band 6 adds 20 and turns 216 into 236.
    R_BuildGammaBiasImage(image.data());
    EXPECT_EQ(at(0, 0)[0], 24);       // 64 - 40
    EXPECT_EQ(at(0, 7 * 64)[0], 94);  // 64 + 30
    EXPECT_EQ(at(400, 7 * 64)[0], 246);    // int(216 + 30)
    EXPECT_EQ(at(400, 6 * 64)[1], 236);
}

// Takes the place of glReadPixels: every second pixel is 6 and the others are 0, an average of 3.
// It writes one byte a pixel and checks that stencil values were asked for.
void StencilOf3(GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum, void* pixels) {
    ASSERT_EQ(format, static_cast<GLenum>(GL_STENCIL_INDEX));
    auto* out = static_cast<uint8_t*>(pixels);
    for (int i = 0; i < width * height; i++) {
        out[i] = static_cast<uint8_t>(i % 2 == 0 ? 6 : 0);
    }
}

// A world whose traces hit at a fixed point, remembering the radius asked for.
class HitWorld : public zkRenderWorldLocal {
public:
    bool Trace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end, float radius, bool,
               bool) const override {
        traces++;
        lastRadius = radius;
        lastStart = start;
        lastEnd = end;
        // Starting from an empty result leaves out a material, so a hit names neither surface nor
        // model unless entity is set.
        trace = modelTraceResult_t{};
        trace.fraction = hit ? 0.5f : 1.0f;
        trace.point = (start + end) * 0.5f;
        trace.entity = entity;
        return hit;
    }
    bool hit = false;
    const renderEntity_t* entity = nullptr;
    // Trace is const, so the fields that record its arguments have to be mutable.
    mutable int traces = 0;
    mutable float lastRadius = -1.0f;
    mutable zkVec3 lastStart, lastEnd;
};

class DebugSurfaceInfo : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        RB_ExpireDebugText(0);
        // The eye is at x = 10 and looks along +x, which makes the trace ends in the tests easy to
        // work out: 10 + 16 = 26 and 26 + 1000 = 1026.
        view.renderView.viewOrigin.Set(10, 0, 0);
        view.renderView.viewAxis.Identity();
        renderSystemLocal.mainWorld = &world;
        renderSystemLocal.mainView = &view;
    }
    void TearDown() override {
        RB_ExpireDebugText(0);
        RB_ExpireDebugLines(0);
        RendererTest::TearDown();
    }
    HitWorld world;
    frameView_t view{};
};

TEST_F(DebugSurfaceInfo, NothingAheadQueuesNothing) {
    RB_DebugSurfaceInfo();
    EXPECT_EQ(world.traces, 1);
    EXPECT_EQ(rb_debugText.count, 0);
    // A point trace from 16 units ahead over 1000 units.
    EXPECT_EQ(world.lastRadius, 0.0f);
    EXPECT_EQ(world.lastStart, zkVec3(26, 0, 0));
    EXPECT_EQ(world.lastEnd, zkVec3(1026, 0, 0));
}

TEST_F(DebugSurfaceInfo, AHitWithoutModelOrMaterialQueuesNoNames) {
    // entity stays null, so this is a hit with nothing to name.
    world.hit = true;
    RB_DebugSurfaceInfo();
    EXPECT_EQ(rb_debugText.count, 0);
}

TEST_F(DebugSurfaceInfo, StencilAverageOverTheWindow) {
    GLRecorder gl;
    glApi.ReadPixels = StencilOf3;
    glCaps.windowWidth = 4;
    glCaps.windowHeight = 2;
    TestHost().common.Clear();
    RB_PrintStencilAverage();
    // Eight pixels, four of them 6: 24 / 8 = 3.0.
    EXPECT_NE(TestHost().common.Output().find("overdraw:   3.0\n"), std::string::npos) << TestHost().common.Output();
}

TEST(DebugBoxLines, TwoLoopsAndFourUprights) {
    GLRecorder gl;
    RB_DrawBoxLines(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 2, 3)));
    EXPECT_EQ(gl.Count("glBegin"), 3);
    // Two loops of four corners plus four uprights of two ends: 8 + 8 = 16.
    EXPECT_EQ(gl.Count("glVertex3fv"), 16);
    gl.Clear();
    zkBounds cleared;
    cleared.Clear();
    RB_DrawBoxLines(cleared);
    // Cleared bounds enclose nothing, and not even an empty glBegin may be sent for them.
    EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
