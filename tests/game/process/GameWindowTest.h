#ifndef TESTS_GAME_PROCESS_GAMEWINDOWTEST_H
#define TESTS_GAME_PROCESS_GAMEWINDOWTEST_H

// The fixture of the game's cases in the engine's window: the real program
// and game module on the data set, without the view's screen-space effects
// (what these cases check is what the game puts in the view; the engine's
// own cases on the data set keep the shipped look).

#include <string>

#include "tests/engine/process/DataSetWindow.h"

// A pixel lit in the game's cases: a higher bar than MAP_LIT_SUM, so lit rooms and beams stand out from shade.
inline constexpr int GAME_LIT_SUM = 90;

// The console command that holds the view at the pitch (degrees, positive looking down): no command sets a pitch,
// so both of the view's pitch limits are set to it; the lowest pitch of the game, looking up, first, so the highest
// may pass it.
inline std::string HoldPitch(float pitch) {
    return "set pm_minviewpitch -89; set pm_maxviewpitch " + std::to_string(pitch) + "; set pm_minviewpitch " +
           std::to_string(pitch);
}

class GameWindowTest : public DataSetWindowTest {
protected:
    void SetUp() override {
        DataSetWindowTest::SetUp();
        LeaveOutScreenEffects();
        // No case here reads the fade-out or the loading screen; each would draw frames through both.
        engine.LeaveOutLoadingPauses();
    }

    // While a case waits for the game's lines or states and reads no picture, the program draws its frames
    // into a corner of the window a sixteenth of its size: a software-GL frame costs about its pixels, and a
    // wait for game time or for a number of frames pays for every frame drawn meanwhile. The game itself
    // plays as before (what it draws in the view, GUI screens included, only comes out smaller).
    void DrawSmallFrames(unsigned long window) { ConsoleCommand(window, "r_screenFraction 25"); }
    // Back to whole frames before a picture is read: the frame after the command's own frame is a whole one.
    void DrawWholeFrames(unsigned long window) {
        ConsoleCommand(window, "r_screenFraction 100");
        WaitForNewFrames(window);
    }
};

#endif
