// The arena as a player walks into it: the rifle's laser sight that the map
// places beside the rifle, with no rifle to aim it, draws no red line across
// the floor until something switches it on, and then the line shows where
// this test looks for it.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// South of the room's middle, facing north along the floor the line would cross.
constexpr const char* FLOOR_VIEW = "setviewpos 600 100 69 90";
// The floor before the player, below the far wall and above the HUD's status blocks.
constexpr DataSetWindowTest::region_t FLOOR_BAND = {0, 262, 360, 372};
// The laser's deep red on the dark floor: red well above the floor's grey and at least twice the other channels.
constexpr int LASER_RED = 50;
constexpr int LASER_SHOWN_PIXELS = 100;
constexpr int LASER_ABSENT_PIXELS = 20;
constexpr int LASER_FRAMES = 120;

class GameProcessArenaWindow : public GameWindowTest {
protected:
    static int LaserPixels(const xPicture_t& picture) {
        int count = 0;
        for (int y = FLOOR_BAND.y0; y < FLOOR_BAND.y1; y++) {
            for (int x = FLOOR_BAND.x0; x < FLOOR_BAND.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r >= LASER_RED && p.r >= 2 * p.g && p.r >= 2 * p.b ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(GameProcessArenaWindow, ThePlacedLaserSightDrawsNoLineUntilItIsSwitchedOn) {
    xPicture_t off;
    xPicture_t on;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0", "+set", "in_mouse", "0", "+set",
                   "com_fixedTic", "1", "+devmap", "arena"}),
        [&](unsigned long window) {
            if (!WaitForMap(window, GAME_LIT_SUM)) {
                ADD_FAILURE() << "the arena never showed";
                ConsoleCommand(window, "quit");
                return;
            }
            ConsoleCommand(window, FLOOR_VIEW);
            off = StillMapPicture(window);
            ConsoleCommand(window, "trigger beam_demo_laser");
            on = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return LaserPixels(p) >= LASER_SHOWN_PIXELS; }, LASER_FRAMES);
            ConsoleCommand(window, "quit");
        },
        240);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(off.Empty()) << run.output.substr(0, 20000);
    EXPECT_LT(LaserPixels(off), LASER_ABSENT_PIXELS) << "a red line crosses the floor: " << Keep(off, "laser_off");
    EXPECT_GE(LaserPixels(on), LASER_SHOWN_PIXELS)
        << "the switched-on laser shows no line where the test looks: " << Keep(on, "laser_on");
}

}  // namespace
