/*
 * Checks the geometry behind window and menu placement with plain numbers, so no window or display
 * is opened. The first group fits a wanted rectangle onto a display, picks that display and finds
 * the visible part of the drawable. The second group builds metrics from window, drawable and
 * viewport sizes and then maps points between window units and menu units. Window units and pixels
 * are separate scales throughout, and several cases use two pixels per unit to keep them apart.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "sys/sdl/GuiMetrics.h"
#include "sys/sdl/WindowPlacement.h"

namespace {

// Gives a plain bool, so the callers print the fitted rectangle themselves when a comparison
// fails.
bool Same(const zkWindowRect& a, const zkWindowRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(WindowPlacement, WindowsAreFittedOntoTheDisplay) {
    const zkWindowRect usable{0, 40, 1920, 1040};
    // Each axis is fitted on its own. Row two grows to the 320 x 240 minimum; its x of 3 fits and
    // stays, while y 22 lies above the usable area and is centred: 40 + (1040 - 240) / 2 = 440.
    // For x 5000 the recentring row gives (1920 - 1280) / 2 = 320, and the other row gives the
    // last fitting position, 1920 - 1280 = 640.
    const struct {
        zkWindowRect wanted;
        bool recentre;
        zkWindowRect fitted;
    } cases[] = {
        {{3, 22, 3000, 2000}, true, {0, 40, 1920, 1040}},
        {{3, 22, 200, 100}, true, {3, 440, 320, 240}},
        {{100, 100, 1280, 720}, true, {100, 100, 1280, 720}},
        {{5000, 100, 1280, 720}, true, {320, 100, 1280, 720}},
        {{5000, 100, 1280, 720}, false, {640, 100, 1280, 720}},
        {{-500, -500, 1280, 720}, false, {0, 40, 1280, 720}},
    };
    for (const auto& c : cases) {
        const zkWindowRect fitted = Sys_FitWindowRect(c.wanted, usable, c.recentre);
        EXPECT_TRUE(Same(fitted, c.fitted)) << fitted.x << "," << fitted.y << " " << fitted.width << "x"
                                            << fitted.height;
    }
    // A display narrower than the 320 minimum wins over it, so the width becomes 200.
    const zkWindowRect tiny = Sys_FitWindowRect({0, 0, 800, 600}, {0, 0, 200, 0}, true);
    EXPECT_EQ(tiny.width, 200);
    EXPECT_EQ(tiny.height, 240) << "a display without height gives the minimum";
}

TEST(WindowPlacement, OverlapNeedsSharedArea) {
    // The rectangles share the single unit at 9,9. In the next two checks the edges merely touch,
    // which is no overlap.
    EXPECT_TRUE(Sys_RectsOverlap({0, 0, 10, 10}, {9, 9, 10, 10}));
    EXPECT_FALSE(Sys_RectsOverlap({0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_FALSE(Sys_RectsOverlap({0, 0, 10, 10}, {0, -10, 10, 10}));
}

// The wanted position is an archived cvar, so a configuration can put it at
// the end of the int range; its far edge lies beyond that range.
TEST(WindowPlacement, OverlapOfAWindowAtTheEndOfTheIntRange) {
    // x + width exceeds the int range here, so the far edge must be computed in a wider type; a
    // wrapped negative edge would make the first two checks fail.
    const zkWindowRect farCorner{INT32_MAX - 5, INT32_MAX - 5, 640, 480};
    EXPECT_TRUE(Sys_RectsOverlap(farCorner, {INT32_MAX - 10, INT32_MAX - 10, 10, 10}));
    EXPECT_TRUE(Sys_RectsOverlap({INT32_MAX - 10, INT32_MAX - 10, 10, 10}, farCorner));
    EXPECT_FALSE(Sys_RectsOverlap(farCorner, {0, 0, 1920, 1080}));
    EXPECT_FALSE(Sys_RectsOverlap({0, 0, 1920, 1080}, farCorner));
    // Both axes lie off the display and are centred: (1920 - 640) / 2 = 640 and (1080 - 480) / 2 =
    // 300.
    const zkWindowRect fitted = Sys_FitWindowRect(farCorner, {0, 0, 1920, 1080}, true);
    EXPECT_TRUE(Same(fitted, {640, 300, 640, 480})) << fitted.x << "," << fitted.y;
}

TEST(WindowPlacement, AspectLockTakesTheNearestRatio) {
    // 1.70 is 0.08 away from 16:9 and 0.10 from 1.6, so 16:9 wins. Values beyond the widest ratio,
    // such as 4.0 below, take the widest.
    EXPECT_FLOAT_EQ(Sys_NearestAspectRatio(1.70f), 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(Sys_NearestAspectRatio(1.2f), 1.25f);
    EXPECT_FLOAT_EQ(Sys_NearestAspectRatio(4.0f), 32.0f / 9.0f);
    EXPECT_FLOAT_EQ(Sys_NearestAspectRatio(1.55f), 1.5f) << "a tie keeps the earlier ratio";
    EXPECT_FLOAT_EQ(Sys_NearestAspectRatio(2.3f), 7.0f / 3.0f);
}

TEST(WindowPlacement, DisplaysAreChosenByRScreen) {
    const uint32_t displays[] = {11, 22};
    bool outOfRange = false;
    auto choose = [&](uint32_t primary, uint32_t windowDisplay, int screen) {
        return Sys_ChooseDisplay({displays, 2, primary, windowDisplay, screen}, outOfRange);
    };
    // Screen 5 does not exist among two displays, so the call reports it and falls back to the
    // primary display, 22, at index 1.
    displaySelection s = choose(22, 0, 5);
    EXPECT_EQ(s.displayId, 22u);
    EXPECT_EQ(s.index, 1);
    EXPECT_TRUE(outOfRange);
    // The flag is still true from the call before, so this also shows that a valid screen clears
    // it.
    s = choose(22, 0, 0);
    EXPECT_EQ(s.displayId, 11u);
    EXPECT_FALSE(outOfRange);
    s = choose(0, 0, -1);
    EXPECT_EQ(s.displayId, 11u) << "without a primary display the first one";
    s = choose(22, 11, -1);
    EXPECT_EQ(s.displayId, 11u) << "automatic follows the window";
    s = choose(22, 33, -1);
    EXPECT_EQ(s.index, -1) << "a window display missing from the list has no index";
    // With an empty list the primary id is passed through, but there is no index to give.
    s = Sys_ChooseDisplay({nullptr, 0, 7, 0, 0}, outOfRange);
    EXPECT_EQ(s.displayId, 7u);
    EXPECT_EQ(s.index, -1);
}

TEST(WindowPlacement, TheViewportIsThePartOnThePrimaryDisplay) {
    zkViewportRect viewport{};
    // The drawable has 800 / 400 = 2 pixels per window unit. The 100 units left of the display
    // become x = 200, and the remaining 300 units become a width of 600.
    ASSERT_TRUE(Sys_ViewportOnDisplay({-100, 0, 400, 300}, 800, 600, {0, 0, 1920, 1080}, viewport));
    EXPECT_EQ(viewport.x, 200);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, 600);
    EXPECT_EQ(viewport.height, 600);
    EXPECT_FALSE(Sys_ViewportOnDisplay({2000, 0, 400, 300}, 800, 600, {0, 0, 1920, 1080}, viewport));
    EXPECT_FALSE(Sys_ViewportOnDisplay({0, 0, 400, 300}, 0, 600, {0, 0, 1920, 1080}, viewport));
}

TEST(GuiMetrics, WindowUnitsMapIntoMenuUnits) {
    guiViewMetrics metrics{};
    // A 640 x 360 window with a 1280 x 720 drawable has 2 pixels per window unit, and 0.5 units
    // per pixel the other way.
    ASSERT_TRUE(Sys_ComputeGuiMetricsFor(640, 360, 1280, 720, {0, 0, 1280, 720}, false, metrics));
    EXPECT_FLOAT_EQ(metrics.pixelsPerUnitX, 2.0f);
    EXPECT_FLOAT_EQ(metrics.unitsPerPixelY, 0.5f);
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    Sys_MapWindowToGui(metrics, 100.0f, 100.0f, ax, ay);
    Sys_MapWindowToGui(metrics, 103.0f, 100.0f, bx, by);
    EXPECT_FLOAT_EQ(bx - ax, 3.0f) << "3 window units x 2 pixels x 640 / 1280";
    float wx = 0.0f, wy = 0.0f;
    // Mapping back must return the starting point, so the two directions have to stay exact
    // inverses inside the window.
    Sys_MapGuiToWindow(metrics, ax, ay, wx, wy);
    EXPECT_FLOAT_EQ(wx, 100.0f);
    EXPECT_FLOAT_EQ(wy, 100.0f);
    // Points outside the window are held at its edge first: 5000 counts as the right edge and -50
    // as the top.
    Sys_MapWindowToGui(metrics, 5000.0f, -50.0f, ax, ay);
    EXPECT_FLOAT_EQ(ax, 640.0f);
    EXPECT_FLOAT_EQ(ay, 0.0f);
}

TEST(GuiMetrics, AspectCorrectionLetterboxesTheCanvas) {
    guiViewMetrics metrics{};
    // A 4:3 canvas on a 1280 x 480 view covers half its width, hence the scale of 0.5. The rest is
    // split evenly: (640 - 320) / 2 = 160 units on each side, which puts the view's left edge at
    // (0 - 160) / 0.5 = -320.
    ASSERT_TRUE(Sys_ComputeGuiMetricsFor(1280, 480, 0, 0, {0, 0, 0, 0}, true, metrics));
    EXPECT_FLOAT_EQ(metrics.viewWidth, 1280.0f) << "no viewport means the whole drawable";
    EXPECT_FLOAT_EQ(metrics.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(metrics.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(metrics.offsetX, 160.0f);
    float gx = 0.0f, gy = 0.0f;
    Sys_MapWindowToGui(metrics, 0.0f, 0.0f, gx, gy);
    EXPECT_FLOAT_EQ(gx, -320.0f) << "the left border shows menu units left of the canvas";
    // The viewport asks for 400 pixels from x = 700, but the drawable ends at 800, which leaves
    // 100.
    ASSERT_TRUE(Sys_ComputeGuiMetricsFor(800, 600, 800, 600, {700, 500, 400, 400}, false, metrics));
    EXPECT_FLOAT_EQ(metrics.viewWidth, 100.0f) << "the viewport is cut at the drawable's edge";
    EXPECT_FALSE(Sys_ComputeGuiMetricsFor(0, 600, 800, 600, {0, 0, 0, 0}, false, metrics));
}

}  // namespace
