// The session in the running program: with a window and nothing asked for
// on the command line, the engine opens into the data set's main menu.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "engine/session/SessionGuiNames.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"

namespace {

TEST(EngineWindowSession, TheEngineOpensIntoTheMainMenu) {
    EngineProcess engine;
    engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    engine.WriteFile(std::string("base/") + sessionGui::MAIN_MENU,
                     "windowDef Desktop { rect 0,0,640,480 menugui 1\n"
                     "  onNamedEvent playIntro { consolecmd \"echo fixture menu: intro\" ; }\n"
                     "  onNamedEvent noIntro { consolecmd \"echo fixture menu: no intro\" ; }\n"
                     "}\n");
    const EngineRun run = engine.RunAndSignal({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0"},
                                              "fixture menu: intro", SIGTERM);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("session initialized"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("fixture menu: no intro"), std::string::npos) << run.output;
}

}  // namespace
