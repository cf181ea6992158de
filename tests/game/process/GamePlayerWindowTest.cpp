// The demo map's player as a user drives it: holding the forward key walks
// the player through the hall, and the view it renders is a different
// picture from the one it stood at. Standing still, the picture
// barely changes; the walk changes a large part of it. Holding the crouch key
// lowers the view, and the lighter (impulse 16, bound to a key through the
// console) brightens what the player sees. Pictures are waited for, their
// limits counted in frames, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/specific/player/Player.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Standing still, the view is read again this many frames on.
constexpr int STANDING_FRAMES = 30;
// A walk of a second moves the eye over a hundred units: far more than this share of the picture changes.
constexpr int WALKED_PIXELS = 640 * 480 / 10;
// Frames, each of at least one game tic, for the walk or the lighter to show: ten seconds of play.
constexpr int SHOW_FRAMES = 600;

class GameProcessPlayerWindow : public GameWindowTest {
protected:
    struct Risen {
        xPicture_t standing, crouched, risen;
    };

    // Runs on the demo map with the lighter's key bound before the program starts.
    EngineRun RunWithLighter(const std::function<void(unsigned long window)>& user) {
        AddToAutoexec("bind f _impulse" + std::to_string(wqPlayer::IMPULSE_LIGHTER) + "\n");
        return RunWithUser(Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}), user);
    }
    // A twentieth brighter than the unlit view.
    static bool Brighter(const xPicture_t& picture, int64_t unlitBrightness) {
        return Brightness(picture, WHOLE_WINDOW) > unlitBrightness + unlitBrightness / 20;
    }
    // Taps the lighter's key and waits for the view to grow brighter.
    xPicture_t TapTheLighter(unsigned long window, int64_t unlitBrightness) {
        screen.PressKey(window, KEYSYM_F, CENTRE_X, CENTRE_Y);
        screen.ReleaseKey(KEYSYM_F);
        return WaitForPictureWithinFrames(
            window, [&](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM) && Brighter(p, unlitBrightness); },
            SHOW_FRAMES);
    }

    static int ChangedAnywhere(const xPicture_t& a, const xPicture_t& b) { return ChangedPixels(a, b, 0, 0, 640, 480); }

    // Waits for the map, holds the crouch key until the view has gone down and holds still, then lets go
    // until it has risen and holds still again. Each picture counts once the view holds still, so that on a
    // slow machine no picture is caught halfway down or up. Empty pictures when the map never showed.
    Risen CrouchAndRise(unsigned long window) {
        Risen pictures;
        // The loading screen's title card is lit in many colours too: the standing view is the map's,
        // once it holds still.
        if (!WaitForMap(window, MAP_LIT_SUM)) {
            return pictures;
        }
        pictures.standing = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); },
                                                WHOLE_WINDOW, WALKED_PIXELS / 2);
        screen.PressKey(window, KEYSYM_C, CENTRE_X, CENTRE_Y);
        pictures.crouched = WaitForStillPicture(
            window,
            [&](const xPicture_t& p) {
                return ShowsMap(p, MAP_LIT_SUM) && ChangedAnywhere(p, pictures.standing) > WALKED_PIXELS;
            },
            WHOLE_WINDOW, WALKED_PIXELS / 2);
        screen.ReleaseKey(KEYSYM_C);
        pictures.risen = WaitForStillPicture(
            window,
            [&](const xPicture_t& p) {
                return ShowsMap(p, MAP_LIT_SUM) && ChangedAnywhere(p, pictures.crouched) > WALKED_PIXELS;
            },
            WHOLE_WINDOW, WALKED_PIXELS / 2);
        return pictures;
    }
};

TEST_F(GameProcessPlayerWindow, HoldingForwardChangesTheView) {
    xPicture_t standing, standingLater, walked;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}), [&](unsigned long window) {
            if (!WaitForMap(window, MAP_LIT_SUM)) {
                return;
            }
            standing = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); });
            if (!WaitForNewFrames(window, STANDING_FRAMES)) {
                ConsoleCommand(window, "quit");
                return;
            }
            standingLater = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); });
            // Held until the walk shows: a slow machine runs fewer frames while the key is down.
            screen.PressKey(window, KEYSYM_W, CENTRE_X, CENTRE_Y);
            walked = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, MAP_LIT_SUM) && ChangedAnywhere(p, standingLater) > WALKED_PIXELS;
                },
                SHOW_FRAMES);
            screen.ReleaseKey(KEYSYM_W);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(standing, MAP_LIT_SUM)) << Keep(standing, "standing") << "\n" << run.output.substr(0, 20000);
    ASSERT_TRUE(ShowsMap(walked, MAP_LIT_SUM)) << Keep(walked, "walked");
    const int still = ChangedAnywhere(standing, standingLater);
    const int moved = ChangedAnywhere(standingLater, walked);
    EXPECT_LT(still, WALKED_PIXELS) << "standing still the view changed: " << Keep(standingLater, "standing-later");
    EXPECT_GT(moved, WALKED_PIXELS) << "the walk left the view: " << Keep(walked, "walked");
}

TEST_F(GameProcessPlayerWindow, CrouchingLowersTheViewAndStandingUpRaisesItAgain) {
    xPicture_t standing, crouched, risen;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}), [&](unsigned long window) {
            const Risen pictures = CrouchAndRise(window);
            standing = pictures.standing;
            crouched = pictures.crouched;
            risen = pictures.risen;
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(standing, MAP_LIT_SUM)) << Keep(standing, "standing") << "\n" << run.output.substr(0, 20000);
    EXPECT_GT(ChangedAnywhere(standing, crouched), WALKED_PIXELS) << "crouching left the view: " << Keep(crouched, "crouched");
    // The demo's animated pieces keep changing the picture, so the risen view is compared with the
    // crouched one rather than with the first standing view.
    EXPECT_GT(ChangedAnywhere(crouched, risen), WALKED_PIXELS) << "standing up again left the view: " << Keep(risen, "risen");
}

TEST_F(GameProcessPlayerWindow, TheLighterBrightensTheView) {
    xPicture_t risen, lit;
    const EngineRun run = RunWithLighter([&](unsigned long window) {
        risen = CrouchAndRise(window).risen;
        lit = TapTheLighter(window, Brightness(risen, WHOLE_WINDOW));
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(risen, MAP_LIT_SUM)) << Keep(risen, "risen") << "\n" << run.output.substr(0, 20000);
    EXPECT_TRUE(Brighter(lit, Brightness(risen, WHOLE_WINDOW)))
        << "the lighter did not brighten the view: " << Brightness(lit, WHOLE_WINDOW) << " against "
        << Brightness(risen, WHOLE_WINDOW) << " " << Keep(lit, "lit");
}

// The console's opening, the typing, Enter and the closing all in one frame, as on a slow machine: the typed
// "f" goes to the console alone, so the lighter is still out afterwards and the key lights it. Had the
// letter reached the binding too, the lighter would burn in the picture before the key and the key would
// put it out.
TEST_F(GameProcessPlayerWindow, ABoundLetterTypedAtTheConsoleInOneFrameLightsNothing) {
    xPicture_t unlit, lit;
    const EngineRun run = RunWithLighter([&](unsigned long window) {
        if (!WaitForMap(window, MAP_LIT_SUM)) {
            ConsoleCommand(window, "quit");
            return;
        }
        ConsoleCommand(window, "echo f", true);
        unlit = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); }, WHOLE_WINDOW,
                                    WALKED_PIXELS / 2);
        lit = TapTheLighter(window, Brightness(unlit, WHOLE_WINDOW));
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(unlit, MAP_LIT_SUM)) << Keep(unlit, "unlit") << "\n" << run.output.substr(0, 20000);
    EXPECT_NE(run.output.find("]echo f"), std::string::npos) << "the typed command never ran";
    EXPECT_TRUE(Brighter(lit, Brightness(unlit, WHOLE_WINDOW)))
        << "the key put out a lighter the typed letter had lit: " << Brightness(lit, WHOLE_WINDOW) << " against "
        << Brightness(unlit, WHOLE_WINDOW) << " " << Keep(lit, "lit") << " " << Keep(unlit, "unlit");
}

}  // namespace
