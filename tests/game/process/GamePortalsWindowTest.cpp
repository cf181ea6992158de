// The demo map's vault portal as a player sees it: standing east of it and
// looking west through its frame, the closed portal shows nothing but the
// vault behind it; "trigger" opens the linked pair and the window shows, lit,
// what lies in front of the plaster room portal; triggered again, the pair
// closes and the vault behind shows once more. The vault's steam drifts
// behind the portal, so the view closed again is told from the open one,
// not matched exactly with the first closed one.
// Pictures are waited for, their limits counted in frames, so a slow machine
// only takes longer.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// 63 units east of the vault portal's window, outside the trigger that opens it, looking west at it.
const char* const PORTAL_VIEW = "setviewpos 975 336 69 180";
// Well inside the part of the picture the window takes.
constexpr int WINDOW_X0 = 200;
constexpr int WINDOW_X1 = 440;
constexpr int WINDOW_Y0 = 130;
constexpr int WINDOW_Y1 = 400;
constexpr DataSetWindowTest::region_t PORTAL_WINDOW = {WINDOW_X0, WINDOW_Y0, WINDOW_X1, WINDOW_Y1};
constexpr int WINDOW_PIXELS = (WINDOW_X1 - WINDOW_X0) * (WINDOW_Y1 - WINDOW_Y0);
// The opened window differs from the closed view in most of its pixels; steam accounts for far fewer.
constexpr int OPENED_PIXELS = WINDOW_PIXELS / 3;
// The wall above the portal's window, which nothing in the view moves across: the view has settled once it
// holds still there. Through the window the vault's steam changes a sixth of the pixels from frame to frame.
constexpr DataSetWindowTest::region_t ABOVE_THE_WINDOW = {0, 0, 640, WINDOW_Y0};
// Frames, each of at least one game tic, for the pair to open or close: ten seconds of play.
constexpr int PORTAL_FRAMES = 600;

class GameProcessPortalsWindow : public GameWindowTest {
protected:
    static int WindowChanges(const xPicture_t& a, const xPicture_t& b) {
        return ChangedPixels(a, b, WINDOW_X0, WINDOW_Y0, WINDOW_X1, WINDOW_Y1);
    }
    // Pixels of the window bright enough to be a lit room rather than an empty view.
    static int WindowLit(const xPicture_t& p) {
        return LitPixels(p, PORTAL_WINDOW, GAME_LIT_SUM);
    }
};

TEST_F(GameProcessPortalsWindow, OpeningTheVaultPortalShowsThePlasterRoomThroughItsWindow) {
    xPicture_t closed, opened, closedAgain;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t start =
                WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
            ConsoleCommand(window, PORTAL_VIEW);
            // The closed portal's view: moved from the start and settled around the window.
            closed = WaitForStillPicture(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, GAME_LIT_SUM) && WindowChanges(p, start) > OPENED_PIXELS;
                },
                ABOVE_THE_WINDOW);
            ConsoleCommand(window, "trigger vault_portal");
            opened = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return WindowChanges(p, closed) > OPENED_PIXELS && WindowLit(p) > OPENED_PIXELS;
                },
                PORTAL_FRAMES);
            ConsoleCommand(window, "trigger vault_portal");
            closedAgain = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return WindowChanges(p, opened) > OPENED_PIXELS && WindowChanges(p, closed) < OPENED_PIXELS;
                },
                PORTAL_FRAMES);
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(WindowChanges(opened, closed), OPENED_PIXELS) << Keep(closed, "portal-closed") << " "
                                                            << Keep(opened, "portal-opened");
    EXPECT_GT(WindowLit(opened), OPENED_PIXELS) << "a lit room shows through the window "
                                                << Keep(opened, "portal-opened");
    EXPECT_GT(WindowChanges(closedAgain, opened), OPENED_PIXELS) << Keep(closedAgain, "portal-closed-again");
    EXPECT_GE(WindowChanges(closedAgain, closed), 0);
    EXPECT_LT(WindowChanges(closedAgain, closed), OPENED_PIXELS) << "the vault shows behind the closed portal again";
}

}  // namespace
