/*
 * Runs the GUI canvas against a recording renderer and checks the geometry it emits. Each test
 * picks a screen size with InitOn, draws in virtual units, and reads back render.quads, whose
 * coordinates lie in a fixed 640 x 480 render space whatever the pixel size. A virtual x becomes x
 * * scaleX + offsetX, and y likewise, so most expected numbers follow from those four values. The
 * clip stack, the transform and the aspect setting are canvas state that lasts from one draw to
 * the next, so the order of calls within a test matters.
 */
#include <cmath>
#include <string>

#include "sys/sdl/GuiMetrics.h"
#include "tests/ui/GuiCanvasFixture.h"

namespace {

// The scale shrinks one axis until 4:3 content keeps its shape, and the offset centres it. On 1920
// x 1080 the factor is (4/3) / (16/9) = 0.75, so 640 units take 480 and leave 80 on each side.
// 1280 x 1024 is narrower than 4:3, so y shrinks to 0.9375 and leaves 15 above and below. A 0 x 0
// screen falls back to the plain mapping instead of dividing by zero.
TEST_F(GuiCanvasTest, InitMapsTheVirtualScreenToTheRenderSize) {
    const struct {
        int width, height;
        float scaleX, scaleY, offsetX, offsetY;
    } cases[] = {
        {1920, 1080, 0.75f, 1.0f, 80.0f, 0.0f},
        {1280, 1024, 1.0f, 0.9375f, 0.0f, 15.0f},
        {640, 480, 1.0f, 1.0f, 0.0f, 0.0f},
        {0, 0, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        InitOn(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas.GetScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(canvas.GetScaleY(), c.scaleY);
        EXPECT_NEAR(canvas.GetOffsetX(), c.offsetX, 1e-4f);
        EXPECT_NEAR(canvas.GetOffsetY(), c.offsetY, 1e-4f);
        canvas.Shutdown();
    }
}

TEST_F(GuiCanvasTest, InitLooksUpItsMaterialsAndTheLanguagesFont) {
    cvars->SetString("sys_lang", "french");
    InitOn(640, 480);
    EXPECT_EQ(canvas.GetFontCount(), 1);
    EXPECT_EQ(canvas.GetCurrentFont(), 0);
    // One request is made, and it is for the english path although sys_lang is french.
    ASSERT_EQ(render.fontRequests.size(), 1u);
    EXPECT_EQ(render.fontRequests[0], "fonts/english");
    const auto& asked = TestHost().declManager.materialsAsked;
    ASSERT_EQ(asked.size(), 11u);
    EXPECT_EQ(asked[0].name, "gfx/guis/white");
    EXPECT_EQ(asked[1].name, "guis/assets/guicursor_arrow.tga");
    EXPECT_EQ(asked[10].name, "gfx/guis/scrollbar_down");
    for (const auto& lookup : asked) {
        EXPECT_TRUE(lookup.makeDefault) << lookup.name;
    }
    EXPECT_TRUE(canvas.clippingEnabled);
    EXPECT_TRUE(canvas.overtypeMode);
}

TEST_F(GuiCanvasTest, AFontThatCannotRegisterIsReportedAndNotListed) {
    InitOn(640, 480);
    // The language directory is inserted into the requested name, which is why the message shows
    // both forms. A failed load must not take up a slot, or later font indexes would shift.
    EXPECT_EQ(canvas.LoadFont("fonts/missing"), -1);
    EXPECT_TRUE(Printed("Could not register font fonts/missing [fonts/english/missing]"));
    EXPECT_EQ(canvas.GetFontCount(), 1);
    EXPECT_EQ(canvas.LoadFont("FONTS"), 0) << "a known name answers its index";
}

// Without its default font the device context measures and draws no text.
TEST_F(GuiCanvasTest, WithoutAFontTextDrawsNothing) {
    render.fonts.clear();
    InitOn(640, 480);
    EXPECT_EQ(canvas.GetFontCount(), 0);
    EXPECT_EQ(canvas.GetCurrentFont(), -1);
    EXPECT_EQ(canvas.MeasureText("abc", 1.0f, 0), 0);
    EXPECT_EQ(canvas.DrawTextLine(0, 20, 1.0f, WHITE, "abc", 0.0f, 0, 0, 3), 0);
    // The result is no count of drawn glyphs: it is 100 here although nothing reaches the
    // renderer.
    EXPECT_EQ(canvas.DrawTextBlock("abc", 1.0f, 0, WHITE, zkRectangle(0, 0, 100, 100), true), 100);
    canvas.DrawCaret(0, 20, 1.0f);
    EXPECT_TRUE(render.quads.empty());
}

TEST_F(GuiCanvasTest, SeveralVirtualSizesOnAWideScreen) {
    InitOn(1920, 1080);
    // The scale is now 0.6: 800 units take 480 of the 640, so the bars stay 80 wide as they were
    // for 640 x 480.
    canvas.SetVirtualSize(800, 600);
    // Equal empty bars: render x of the left and right edges.
    const float left = canvas.GetOffsetX();
    const float right = canvas.GetScaleX() * 800.0f + canvas.GetOffsetX();
    EXPECT_NEAR(left, 640.0f - right, 1e-3f);
    EXPECT_NEAR(left, 80.0f, 1e-3f);
    EXPECT_NEAR(canvas.GetOffsetY(), 0.0f, 1e-3f);

    // A zero width gives scale 0, not a division by zero. The quad is still emitted, with no
    // width.
    canvas.SetVirtualSize(0, 480);
    EXPECT_EQ(canvas.GetVirtualWidth(), 640.0f);
    EXPECT_EQ(canvas.GetScaleX(), 0.0f);
    canvas.FillRect(10, 10, 100, 100, WHITE);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_EQ(render.quads[0].Width(), 0.0f);

    // Without correction each axis is stretched on its own: 640 / 800 = 0.8, with no bars.
    canvas.SetAspectCorrection(false);
    canvas.SetVirtualSize(800, 600);
    EXPECT_FLOAT_EQ(canvas.GetScaleX(), 0.8f);
    EXPECT_EQ(canvas.GetOffsetX(), 0.0f);
}

// A margin is how far a rectangle must grow on each side to reach the screen's shape. For 640 x
// 480 on 16:9 that is ((16/9) / (4/3) - 1) * 320 = 106.67 across. 1920 x 800 is wider than the
// screen, so it grows by 0.35 * 400 = 140 up and down instead.
TEST_F(GuiCanvasTest, AspectMarginsWidenToTheScreen) {
    InitOn(1920, 1080);
    float mx = 0.0f, my = 0.0f;
    canvas.GetAspectMargins(640, 480, &mx, &my);
    EXPECT_NEAR(mx, 106.6667f, 1e-3f);
    EXPECT_EQ(my, 0.0f);
    canvas.GetAspectMargins(1920, 800, &mx, &my);
    EXPECT_EQ(mx, 0.0f);
    EXPECT_NEAR(my, (2.4f / (16.0f / 9.0f) - 1.0f) * 400.0f, 1e-2f);
    canvas.SetAspectCorrection(false);
    canvas.GetAspectMargins(640, 480, &mx, &my);
    EXPECT_EQ(mx, 0.0f);
}

// The device context and the window layer's pointer mapping must agree, or
// the pointer drawn is not where the clicks land.
TEST_F(GuiCanvasTest, TheMappingEqualsTheWindowLayersGuiMapping) {
    // Covers a screen wider than 4:3, two shapes narrower than it, and 4:3 itself, so that bars at
    // the sides, bars above and below, and no bars are all compared.
    const int sizes[][2] = {{1920, 1080}, {1280, 1024}, {800, 600}, {1000, 1000}};
    for (const auto& size : sizes) {
        InitOn(size[0], size[1]);
        canvas.SetVirtualSize(640, 480);
        guiViewMetrics metrics{};
        ASSERT_TRUE(Sys_ComputeGuiMetricsFor(size[0], size[1], 0, 0, {0, 0, 0, 0}, true, metrics));
        EXPECT_NEAR(canvas.GetScaleX(), metrics.scaleX, 1e-5f);
        EXPECT_NEAR(canvas.GetScaleY(), metrics.scaleY, 1e-5f);
        EXPECT_NEAR(canvas.GetOffsetX(), metrics.offsetX, 1e-3f);
        EXPECT_NEAR(canvas.GetOffsetY(), metrics.offsetY, 1e-3f);
        // The point lies beyond the right edge and above the top, so both axes have to be clamped.
        // Both calls change their coordinates in place, hence the separate copies.
        float x = 2000.0f, y = -300.0f;
        float gx = x, gy = y;
        Sys_ClampToVisibleGui(metrics, gx, gy);
        canvas.DrawPointer(&x, &y, 15.0f);
        EXPECT_NEAR(x, gx, 1e-3f);
        EXPECT_NEAR(y, gy, 1e-3f);
        canvas.Shutdown();
    }
}

TEST_F(GuiCanvasTest, ThePointerIsClampedWrittenBackAndNotClipped) {
    InitOn(1920, 1080);
    canvas.PushClip(zkRectangle(0, 0, 640, 480));
    // A second entry is needed for the clip to have any effect, because the bottom one is skipped.
    // The pointer lands far outside these 10 x 10 units and must still be drawn.
    canvas.PushClip(zkRectangle(0, 0, 10, 10));
    // An unknown shape number falls back to shape 0.
    canvas.SetPointerShape(7);
    EXPECT_EQ(canvas.GetPointerShape(), 0);
    float x = 1000.0f, y = -5.0f;
    canvas.DrawPointer(&x, &y, 15.0f);
    // The pointer may enter the side bars: render x 640 is virtual (640 - 80) / 0.75 = 746.67, not
    // 640.
    EXPECT_NEAR(x, 560.0f / 0.75f, 1e-3f);
    EXPECT_EQ(y, 0.0f);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_NEAR(render.quads[0].X(0), 640.0f, 1e-3f);
    EXPECT_NEAR(render.quads[0].Width(), 15.0f * 0.75f, 1e-4f);
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(GuiCanvasTest, QuadsAreIndexedCornersInRenderSpace) {
    InitOn(1920, 1080);
    canvas.DrawImageRegion(100, 50, 40, 20, FakeMaterial(3), WHITE, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(render.quads.size(), 1u);
    const recordedQuad_t& quad = render.quads[0];
    // Two triangles share the diagonal between corners 0 and 2. Corners run from the top left by
    // way of the top right, so x 100 gives 100 * 0.75 + 80 = 155 for corners 0 and 3, and 140
    // gives 185 for corners 1 and 2.
    EXPECT_EQ(quad.indexes, (std::vector<int>{3, 0, 2, 2, 0, 1}));
    EXPECT_EQ(quad.material, FakeMaterial(3));
    EXPECT_FALSE(quad.clip);
    const float expected[4][4] = {{155, 50, 0.25f, 0.5f}, {185, 50, 0.75f, 0.5f}, {185, 70, 0.75f, 1}, {155, 70, 0.25f, 1}};
    for (int v = 0; v < 4; v++) {
        EXPECT_FLOAT_EQ(quad.X(v), expected[v][0]) << v;
        EXPECT_FLOAT_EQ(quad.Y(v), expected[v][1]) << v;
        EXPECT_FLOAT_EQ(quad.S(v), expected[v][2]) << v;
        EXPECT_FLOAT_EQ(quad.T(v), expected[v][3]) << v;
    }
}

TEST_F(GuiCanvasTest, ClippingSkipsTheBottomEntryAndCutsTexture) {
    InitOn(640, 480);
    canvas.PushClip(zkRectangle(0, 0, 10, 10));
    canvas.DrawImage(0, 0, 100, 100, FakeMaterial(1), WHITE);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_EQ(render.quads[0].Width(), 100.0f) << "a single entry clips nothing";

    // The quad is cut to 50 and not to 10, so the bottom entry stays without effect even when
    // others lie above it.
    canvas.PushClip(zkRectangle(0, 0, 50, 480));
    canvas.DrawImage(0, 0, 100, 100, FakeMaterial(1), WHITE);
    ASSERT_EQ(render.quads.size(), 2u);
    const recordedQuad_t& half = render.quads[1];
    EXPECT_EQ(half.Width(), 50.0f);
    EXPECT_FLOAT_EQ(half.S(1) - half.S(0), 0.5f) << "the texture is cut, not squeezed";

    canvas.DrawImage(60, 0, 10, 10, FakeMaterial(1), WHITE);
    canvas.FillRect(0, 490, 10, 10, WHITE);
    EXPECT_EQ(render.quads.size(), 2u) << "quads right of or below the clip are dropped";

    canvas.clippingEnabled = false;
    canvas.DrawImage(60, 0, 10, 10, FakeMaterial(1), WHITE);
    EXPECT_EQ(render.quads.size(), 3u);
    canvas.PopClip();
    canvas.PopClip();
    // Two entries were pushed, so this pop meets an empty stack and must leave the depth at 0.
    canvas.PopClip();
    EXPECT_EQ(canvas.GetClipDepth(), 0);
}

TEST_F(GuiCanvasTest, NegativeSizesMirrorAndRotatedQuadsAreNotClipped) {
    InitOn(640, 480);
    // A negative width keeps x as the left edge and runs the texture backwards, here from 2 down
    // to 0.
    canvas.DrawImage(10, 10, -100, 50, FakeMaterial(2), WHITE, 2.0f, 1.0f);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_EQ(render.quads[0].X(0), 10.0f);
    EXPECT_EQ(render.quads[0].Width(), 100.0f);
    EXPECT_EQ(render.quads[0].S(0), 2.0f);
    EXPECT_EQ(render.quads[0].S(1), 0.0f);

    canvas.PushClip(zkRectangle(0, 0, 640, 480));
    canvas.PushClip(zkRectangle(0, 0, 5, 5));
    // The quad lies wholly outside the 5 x 5 clip, so its being recorded shows that the canvas did
    // not cut it. Its clip flag is set instead, unlike that of a plain quad.
    canvas.DrawImageRotated(100, 100, 20, 20, FakeMaterial(2), WHITE, 1.0f, 1.0f, static_cast<float>(M_PI / 2));
    ASSERT_EQ(render.quads.size(), 2u);
    const recordedQuad_t& turned = render.quads[1];
    EXPECT_TRUE(turned.clip);
    // A quarter turn anticlockwise on screen: the top-left corner goes to the bottom-left.
    EXPECT_NEAR(turned.X(0), 100.0f, 1e-4f);
    EXPECT_NEAR(turned.Y(0), 120.0f, 1e-4f);
    canvas.DrawImageRotated(100, 100, 20, 20, FakeMaterial(2), WHITE, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(render.quads.size(), 2u) << "without an angle the quad is clipped";
}

TEST_F(GuiCanvasTest, TheTransformMovesVerticesInVirtualUnits) {
    InitOn(1920, 1080);
    zkMat3 mirror;
    mirror.Identity();
    mirror.mat[0].x = -1.0f;
    canvas.SetTransform(zkVec3(320, 0, 0), mirror);
    // Corner 0 keeps its index through the mirroring, so it ends up on the right edge of the drawn
    // rectangle.
    canvas.FillRect(100, 0, 10, 10, WHITE);
    ASSERT_EQ(render.quads.size(), 1u);
    EXPECT_TRUE(render.quads[0].clip);
    // Virtual 100 mirrored about 320 is 540: render 0.75 x 540 + 80.
    EXPECT_NEAR(render.quads[0].X(0), 485.0f, 1e-3f);
    zkVec3 origin;
    zkMat3 matrix;
    canvas.GetTransform(origin, matrix);
    EXPECT_EQ(origin.x, 320.0f);
    EXPECT_EQ(matrix.mat[0].x, -1.0f);
}

TEST_F(GuiCanvasTest, OutlinesKeepTheirThicknessUnscaled) {
    // 1280 x 960 is 4:3, so the scale is 1 and the expected values are plain virtual units.
    InitOn(1280, 960);
    canvas.OutlineRect(0, 0, 100, 50, 1.0f, zkVec4(1, 0, 0, 1));
    ASSERT_EQ(render.quads.size(), 4u);
    EXPECT_EQ(render.quads[0].Width(), 1.0f);
    // The right side lies inside the rectangle: 100 - 1 = 99.
    EXPECT_EQ(render.quads[1].X(0), 99.0f);
    EXPECT_EQ(render.quads[3].Height(), 1.0f);
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{1, 0, 0, 1}));
    canvas.OutlineRect(0, 0, 100, 50, 1.0f, zkVec4(1, 0, 0, 0));
    canvas.FillRect(0, 0, 100, 50, zkVec4(1, 0, 0, 0));
    EXPECT_EQ(render.quads.size(), 4u) << "alpha 0 draws nothing";
}

}  // namespace
