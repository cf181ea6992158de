// The player's spirit walk heard on OpenAL's null device: a key bound to the
// spirit-walk impulse starts the walk, and its three-part sound plays its
// generated lead-in and then its looping hum through the real sound system.
// Lines are waited for, never timed.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/player/Player.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Frames, each of at least one game tic, for the walk's lead-in to play out and its loop to start.
constexpr int SOUND_FRAMES = 600;

// Where the sound system reported starting the shader, npos when it never did.
size_t StartOf(const std::string& output, const std::string& shader) { return output.find("): " + shader + ":"); }

class GameProcessConsolesWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        engine.PlayOnTheNullSoundDevice();
    }
};

TEST_F(GameProcessConsolesWindow, TheSpiritWalkPlaysItsLeadInAndThenItsLoopOnTheNullDevice) {
    std::string loopLine;
    const EngineRun run = RunOnDemoMap(
        {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"}, MAP_LIT_SUM, [&](unsigned long window) {
            DrawSmallFrames(window);
            ConsoleCommand(window, "bind k _impulse" + std::to_string(wqPlayer::IMPULSE_SPIRIT_WALK));
            screen.PressKey(window, KEYSYM_K, CENTRE_X, CENTRE_Y);
            screen.ReleaseKey(KEYSYM_K);
            loopLine = WaitForLineWithinFrames(window, "): demo_spirit_loop:", SOUND_FRAMES);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "OpenAL active device: No Output")) << run.output.substr(0, 20000);
    EXPECT_FALSE(loopLine.empty()) << "the loop did not start within " << SOUND_FRAMES << " frames\n"
                                   << run.output.substr(0, 20000);
    const size_t leadIn = StartOf(run.output, "demo_spirit_leadin");
    ASSERT_NE(leadIn, std::string::npos) << "the lead-in started\n" << run.output.substr(0, 20000);
    EXPECT_GT(StartOf(run.output, "demo_spirit_loop"), leadIn) << "the loop follows the lead-in\n"
                                                               << run.output.substr(0, 20000);
}

}  // namespace
