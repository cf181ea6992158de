// The demo map's logic as a player sees it: with "g_showTriggers 1" the
// hall trigger's box is drawn in orange, and the vault platform that the
// map script walks along its path shows in a different place in a later
// picture than in the first one of the vault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// The trigger box's debug colour as drawn.
const rgb_t ORANGE = {255, 128, 0};
constexpr int ORANGE_TOLERANCE = 40;
constexpr int BOX_PIXELS = 150;
// Rows below the console (which drops over the top half) and the notify lines.
constexpr int LOWER_HALF = 260;
constexpr int MOVED_PIXELS = 100;
// Frames, each of at least one game tic, the platform is given to move: ten seconds of play.
constexpr int MOVE_FRAMES = 600;
// Both views look east, as the player starts: the hall from its west wall,
// the trigger's far face ahead; the vault from its west wall, the
// platform's path ahead.
const char* const HALL_VIEW = "setviewpos 20 288 69";
const char* const VAULT_VIEW = "setviewpos 824 128 69";

class EngineDataSetMapLogic : public DataSetWindowTest {
protected:
    // Orange pixels of the lower half.
    static int OrangePixels(const xPicture_t& p) {
        return p.Empty() ? 0 : CountNear(p, 0, LOWER_HALF, p.width, p.height, ORANGE, ORANGE_TOLERANCE);
    }
    // A new place: most of the lower half changes with it.
    static int ViewChange(const xPicture_t& p) { return p.width * (p.height - LOWER_HALF) / 4; }
    // Pixels of the lower half that differ clearly between the two pictures.
    static int LowerHalfChanges(const xPicture_t& a, const xPicture_t& b) {
        return ChangedPixels(a, b, 0, LOWER_HALF, a.width, a.height);
    }
};

TEST_F(EngineDataSetMapLogic, TheTriggerBoxShowsInOrangeAndTheVaultPlatformMoves) {
    xPicture_t start, hall, hallWithBox, vaultFirst, vaultLater;
    // Every key press first moves the pointer onto the window: with the mouse off, that move can never
    // turn the view away from what the commands set up.
    const EngineRun run = RunOnDemoMap(
        {}, MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p); });
            // The hall view lies on the start's line of sight, a few steps behind it, and changes little of
            // the lower half: its picture is the first one shown once the frame that ran the command is.
            ConsoleCommand(window, HALL_VIEW);
            if (WaitForNewFrames(window)) {
                hall = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p); });
            }
            ConsoleCommand(window, "g_showTriggers 1");
            hallWithBox = WaitForPicture(window, [&](const xPicture_t& p) {
                return OrangePixels(p) > OrangePixels(hall) + BOX_PIXELS;
            });
            ConsoleCommand(window, VAULT_VIEW);
            vaultFirst = WaitForPicture(window, [&](const xPicture_t& p) {
                return LowerHalfChanges(p, hallWithBox) > ViewChange(p);
            });
            vaultLater = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return LowerHalfChanges(p, vaultFirst) > MOVED_PIXELS; },
                MOVE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(start)) << Keep(start, "map-start") << run.output.substr(0, 20000);
    EXPECT_GT(OrangePixels(hallWithBox), OrangePixels(hall) + BOX_PIXELS)
        << Keep(hall, "hall") << " " << Keep(hallWithBox, "hall-with-box");
    EXPECT_GT(LowerHalfChanges(vaultLater, vaultFirst), MOVED_PIXELS)
        << Keep(vaultFirst, "vault-first") << " " << Keep(vaultLater, "vault-later");
}

}  // namespace
