#ifndef TESTS_GAME_PROCESS_GAMEWINDOWTEST_H
#define TESTS_GAME_PROCESS_GAMEWINDOWTEST_H

// The fixture of the game's cases in the engine's window: the real program
// and game module on the data set, without the view's screen-space effects
// (what these cases check is what the game puts in the view; the engine's
// own cases on the data set keep the shipped look).

#include <functional>
#include <string>
#include <vector>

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

    // The map played in the window, `ticsPerFrame` game tics a frame, with these settings beside the standard
    // ones: `play` gets the window once the lit map shows (when it never does, the test fails and the program
    // quits), and the program quits once `play` returns.
    EngineRun PlayTheMap(const std::string& mapName, int ticsPerFrame, const std::vector<std::string>& settings,
                         const std::function<void(unsigned long window)>& play) {
        std::vector<std::string> words = {"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0", "+set",
                                          "in_mouse", "0", "+set", "com_fixedTic", std::to_string(ticsPerFrame)};
        words.insert(words.end(), settings.begin(), settings.end());
        words.insert(words.end(), {"+devmap", mapName});
        return RunWithUser(
            Arguments(words),
            [&](unsigned long window) {
                if (WaitForMap(window, GAME_LIT_SUM)) {
                    play(window);
                } else {
                    ADD_FAILURE() << "the " << mapName << " map never showed";
                }
                ConsoleCommand(window, "quit");
            },
            MAP_RUN_SECONDS);
    }
    EngineRun PlayTheWorldMap(int ticsPerFrame, const std::vector<std::string>& settings,
                              const std::function<void(unsigned long window)>& play) {
        return PlayTheMap("world", ticsPerFrame, settings, play);
    }

    // The lit map's picture once it stops changing: the frame that took the last command may still be on its way.
    xPicture_t StillMapPicture(unsigned long window) {
        WaitForNewFrames(window, 2);
        return WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
    }

private:
    static constexpr int MAP_RUN_SECONDS = 300;
};

#endif
