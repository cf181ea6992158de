// The demo map's hall door as a player sees it: standing in the hall and
// looking east at the doorway, "trigger" on the door slides both halves
// into the walls and the lit plaster room shows through the doorway; after
// its wait the door shuts and the view is the closed door again. Pictures
// are waited for, their limits counted in frames, so a slow machine only
// takes longer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Just east of the pillar, looking east: the doorway, 144 units ahead, in the middle of the view, and
// the player outside the door's trigger volume (120 units out from the door), so only "trigger" opens it.
const char* const DOOR_VIEW = "setviewpos 240 192 69 0";
// The part of the picture the doorway takes.
constexpr int DOORWAY_X0 = 260;
constexpr int DOORWAY_X1 = 380;
constexpr int DOORWAY_Y0 = 250;
constexpr int DOORWAY_Y1 = 330;
constexpr DataSetWindowTest::region_t DOORWAY = {DOORWAY_X0, DOORWAY_Y0, DOORWAY_X1, DOORWAY_Y1};
constexpr int OPENED_PIXELS = 1500;
constexpr int CLOSED_PIXELS = 300;
// Most of the doorway: the plaster room seen through it is lit (and so is the shut door).
constexpr int OPENED_LIT_PIXELS = (DOORWAY_X1 - DOORWAY_X0) * (DOORWAY_Y1 - DOORWAY_Y0) / 2;
// Frames, each of at least one game tic, for the door to open, and for it to wait and shut again: half a
// minute of play.
constexpr int DOOR_FRAMES = 1800;

class GameProcessDoorWindow : public GameWindowTest {
protected:
    // Lit pixels of the doorway.
    static int DoorwayLit(const xPicture_t& p) {
        return LitPixels(p, DOORWAY, GAME_LIT_SUM);
    }
    // Pixels of the doorway that differ clearly between the two pictures.
    static int DoorwayChanges(const xPicture_t& a, const xPicture_t& b) {
        return ChangedPixels(a, b, DOORWAY_X0, DOORWAY_Y0, DOORWAY_X1, DOORWAY_Y1);
    }
};

TEST_F(GameProcessDoorWindow, TriggeringTheHallDoorShowsThePlasterRoomAndItShutsAfterItsWait) {
    xPicture_t closed, opened, shutAgain;
    // Every key press first moves the pointer onto the window: with the mouse off, that move can never
    // turn the view away from what the commands set up.
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start =
                WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
            ConsoleCommand(window, DOOR_VIEW);
            // The view of the closed door: moved from the start, and holding still.
            closed = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, GAME_LIT_SUM) && DoorwayChanges(p, start) > OPENED_PIXELS;
                },
                DOORWAY);
            ConsoleCommand(window, "trigger hall_door_south");
            opened = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return DoorwayChanges(p, closed) > OPENED_PIXELS && DoorwayLit(p) > OPENED_LIT_PIXELS;
                },
                DOOR_FRAMES);
            shutAgain = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return DoorwayChanges(p, closed) >= 0 && DoorwayChanges(p, closed) < CLOSED_PIXELS;
                },
                DOOR_FRAMES);
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(DoorwayChanges(opened, closed), OPENED_PIXELS) << Keep(closed, "door-closed") << " "
                                                              << Keep(opened, "door-opened");
    EXPECT_GT(DoorwayLit(opened), OPENED_LIT_PIXELS) << "the lit plaster room shows through";
    EXPECT_LT(DoorwayChanges(shutAgain, closed), CLOSED_PIXELS) << Keep(shutAgain, "door-shut-again");
    EXPECT_GE(DoorwayChanges(shutAgain, closed), 0);
}

}  // namespace
