// The program with its window: every main-loop frame the session's screen
// update brackets a render frame, which sets the draw buffer, clears it,
// draws the console as one 2D view and swaps (the back end reports each
// executed list with r_debugRenderToTexture).

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// The engine opens into the main menu: one 2D list (the menu over black) per frame.
constexpr const char* MENU_FRAME_LINE = "3d: 0, 2d: 1, SetBuf: 1, SwpBuf: 1, CpyRenders: 0, CpyFrameBuf: 0";

int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
        count++;
    }
    return count;
}

TEST(EngineWindowFrames, EveryFrameClearsAndSwapsTheWindow) {
    EngineProcess engine;
    engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.RunAndSignal({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+set",
                                               "r_debugRenderToTexture", "1"},
                                              MENU_FRAME_LINE, SIGTERM);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("renderSystem initialized.\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("...using GL_ARB_texture_env_dot3\n"), std::string::npos) << run.output;
    EXPECT_GE(CountLines(run.output, MENU_FRAME_LINE), 1) << run.output;
    EXPECT_NE(run.output.find("zkRenderSystem::Shutdown()\n"), std::string::npos) << run.output;
}

}  // namespace
