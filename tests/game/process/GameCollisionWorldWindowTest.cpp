// The collision world drawn over the demo map as a level designer asks for
// it: with the solid contents picked ("cm_drawMask solid") and the drawing
// colour set to pure green, "g_showCollisionWorld 1" draws the solid
// polygons' edges near the view in that green, which the map itself never
// shows. Pictures are waited for, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/process/GameWindowTest.h"

namespace {

// Above the HUD.
const DataSetWindowTest::region_t VIEW{0, 0, 640, 420};
// Green well above the other two channels.
constexpr int GREEN_MARGIN = 100;
// The map without the drawing shows almost none; the drawing's lines many.
constexpr int STRAY_PIXELS = 50;
constexpr int DRAWN_PIXELS = 300;

class GameProcessCollisionWorldWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec("set cm_drawMask solid\nset cm_drawColor \"0 1 0 1\"\n");
    }

    static int GreenPixels(const xPicture_t& picture) {
        if (picture.Empty()) {
            return -1;
        }
        int count = 0;
        for (int y = VIEW.y0; y < VIEW.y1; y++) {
            for (int x = VIEW.x0; x < VIEW.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.g - std::max(p.r, p.b) > GREEN_MARGIN;
            }
        }
        return count;
    }
};

TEST_F(GameProcessCollisionWorldWindow, ShowCollisionWorldDrawsTheSolidPolygonsNearTheView) {
    xPicture_t plain, drawn;
    const EngineRun run = RunOnDemoMap({}, MAP_LIT_SUM, [&](unsigned long window) {
        plain = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p); }, VIEW, 200);
        ConsoleCommand(window, "g_showCollisionWorld 1");
        drawn = WaitForPicture(window, [](const xPicture_t& p) { return GreenPixels(p) > DRAWN_PIXELS; });
        ConsoleCommand(window, "quit");
    });
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_TRUE(ShowsMap(plain)) << Keep(plain, "collision-plain");
    EXPECT_LT(GreenPixels(plain), STRAY_PIXELS) << Keep(plain, "collision-plain");
    EXPECT_GT(GreenPixels(drawn), DRAWN_PIXELS) << "no collision polygons drawn: " << Keep(drawn, "collision-drawn");
}

}  // namespace
