// The aiming cross as a player sees it in the window: a white cross in the
// middle of the view while the bolt gun is held and aimed at a wall, a red
// one while it is aimed at something a shot can hurt (the hall's floor lamp,
// which one hit breaks). Pictures are waited for, never timed.

#include <gtest/gtest.h>

#include "tests/game/process/GameWindowTest.h"

namespace {

// The cross: 12 by 2 and 2 by 12 pixels at the centre of the 640 x 480 view, the red one a little larger.
const DataSetWindowTest::region_t CROSS{312, 232, 328, 248};
constexpr int CROSS_PIXELS = 30;
// Facing the hall's west wall from its middle; facing the hall's floor lamp from 144 units away.
constexpr const char* AT_THE_WALL = "setviewpos 200 192 68 180";
constexpr const char* AT_THE_LAMP = "setviewpos 200 344 69 0";

class GameProcessCrosshairWindow : public GameWindowTest {
protected:
    static int WhitePixels(const xPicture_t& picture) {
        int count = 0;
        for (int y = CROSS.y0; y < CROSS.y1; y++) {
            for (int x = CROSS.x0; x < CROSS.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > 220 && p.g > 220 && p.b > 220;
            }
        }
        return count;
    }
    static int RedPixels(const xPicture_t& picture) {
        int count = 0;
        for (int y = CROSS.y0; y < CROSS.y1; y++) {
            for (int x = CROSS.x0; x < CROSS.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > 200 && p.g < 110 && p.b < 90;
            }
        }
        return count;
    }
};

TEST_F(GameProcessCrosshairWindow, AWhiteCrossAimsTheHeldWeaponAndTurnsRedOnWhatAShotCanHurt) {
    xPicture_t wall, lamp;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_crosshair", "1"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, AT_THE_WALL);
            wall = WaitForStillPicture(window, [](const xPicture_t& p) { return WhitePixels(p) >= CROSS_PIXELS; },
                                       CROSS);
            ConsoleCommand(window, AT_THE_LAMP);
            lamp = WaitForStillPicture(window, [](const xPicture_t& p) { return RedPixels(p) >= CROSS_PIXELS; },
                                        CROSS);
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    EXPECT_GE(WhitePixels(wall), CROSS_PIXELS) << "the white cross over the wall" << Keep(wall, "cross-wall");
    EXPECT_LT(RedPixels(wall), CROSS_PIXELS / 3) << Keep(wall, "cross-wall");
    EXPECT_GE(RedPixels(lamp), CROSS_PIXELS) << "the red cross over the lamp" << Keep(lamp, "cross-lamp");
}

}  // namespace
