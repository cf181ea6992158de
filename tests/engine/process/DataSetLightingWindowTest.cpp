// The demo map's lighting as a user sees it in the real program: the shut
// hall door is lit like the brick wall around it (it drew pure black while
// it belonged to the plaster room alone), and the plaster room under its
// light and the security camera's sweeping spot shows its walls instead of
// burning them out to white (the pale plaster at its picture's full level
// and the camera's flat white light box did). Pictures are waited for,
// never timed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int LIT_SUM = 60;
// In the hall, looking east at the shut door in the middle of the brick wall.
const char* const DOOR_VIEW = "setviewpos 240 192 69 0";
// The door's upper part (the raised gun covers its lower right), and the bricks to its left.
constexpr DataSetWindowTest::region_t DOOR = {265, 120, 370, 300};
constexpr DataSetWindowTest::region_t BRICKS = {40, 120, 230, 300};
// In the plaster room, looking south across it at the wall the camera's spot sweeps.
const char* const PLASTER_VIEW = "setviewpos 592 300 69 270";
// Pictures read while the camera sweeps its spot over the walls.
constexpr int SWEEP_PICTURES = 8;
constexpr int FRAMES_BETWEEN_PICTURES = 4;
// Burnt out: every channel at its top.
constexpr int BURNT_LEVEL = 250;
constexpr int MOST_BURNT_PIXELS = 640 * 480 * 3 / 100;

class EngineDataSetLighting : public DataSetWindowTest {
protected:
    static int64_t MeanBrightness(const xPicture_t& picture, region_t r) {
        return Brightness(picture, r) / ((r.x1 - r.x0) * (r.y1 - r.y0));
    }
    static int BurntPixels(const xPicture_t& picture) {
        return CountNear(picture, 0, 0, picture.width, picture.height, {255, 255, 255}, 255 - BURNT_LEVEL);
    }
};

TEST_F(EngineDataSetLighting, TheShutHallDoorIsLitLikeTheBrickWallAroundIt) {
    xPicture_t door;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); });
            ConsoleCommand(window, DOOR_VIEW);
            // Moved from the start (the bricks left of the door are new), and holding still.
            door = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, LIT_SUM) &&
                           ChangedPixels(p, start, BRICKS.x0, BRICKS.y0, BRICKS.x1, BRICKS.y1) > 2000;
                },
                DOOR);
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    const int64_t bricks = MeanBrightness(door, BRICKS);
    ASSERT_GT(bricks, LIT_SUM) << "the bricks beside the door are not lit: " << Keep(door, "door");
    EXPECT_GT(MeanBrightness(door, DOOR), bricks / 2) << "the shut door is dark beside lit bricks: "
                                                      << Keep(door, "door");
    EXPECT_GT(LitColours(door), 50u) << Keep(door, "door");
}

TEST_F(EngineDataSetLighting, ThePlasterRoomUnderItsLightsIsNotBurntOutToWhite) {
    std::vector<xPicture_t> sweep;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); });
            ConsoleCommand(window, PLASTER_VIEW);
            // The camera's spot moves: most of the view, not all of it, holds still.
            xPicture_t room = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, LIT_SUM) && ChangedPixels(p, start, 0, 0, 640, 480) > 640 * 480 / 4;
                },
                WHOLE_WINDOW, 640 * 480 / 5);
            sweep.push_back(room);
            for (int i = 1; i < SWEEP_PICTURES && WaitForNewFrames(window, FRAMES_BETWEEN_PICTURES); i++) {
                sweep.push_back(screen.Capture(window));
            }
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_EQ(sweep.size(), static_cast<size_t>(SWEEP_PICTURES));
    for (size_t i = 0; i < sweep.size(); i++) {
        const std::string name = "plaster-" + std::to_string(i);
        ASSERT_TRUE(ShowsMap(sweep[i], LIT_SUM)) << Keep(sweep[i], name);
        EXPECT_LT(BurntPixels(sweep[i]), MOST_BURNT_PIXELS) << Keep(sweep[i], name);
    }
}

}  // namespace
