// The GUI manager's console commands in the running program.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own EngineProcess,
// already holding the game module and the GUI script that the console commands name.
class EngineProcessGuiTest : public testing::Test {
protected:
    EngineProcessGuiTest() {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
        engine.WriteFile("base/guis/hud.gui", "windowDef Desktop { rect 0,0,640,480 text \"hud\" }\n");
    }
    EngineProcess engine;
};

// The session's five menus and message box are loaded beside the touched GUI.
TEST_F(EngineProcessGuiTest, TouchListAndReloadGuisFromTheConsole) {
    // The second touchGui has no name after it, because the next word starts another command, so
    // it prints its usage line instead of loading anything.
    const EngineRun run = engine.Run({"+touchGui", "guis/hud.gui", "+touchGui", "+listGuis", "+reloadGuis", "all",
                                      "+reloadGuis", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.log.find("touchGui guis/hud.gui\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("USAGE: touchGui <guiName>\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("(copy) guis/hud.gui ( 0 transitions )\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("  6 total Guis ( 6 copies, 0 unique )"), std::string::npos) << run.log;
    // The position of this heading is the starting point of the next search, so a reload line
    // printed before it would not count.
    const size_t reloadAll = run.log.find("Reloading all gui files...\n");
    ASSERT_NE(reloadAll, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("reloading guis/hud.gui.\n", reloadAll), std::string::npos) << run.log;
    // This heading belongs to the second reloadGuis, the one without "all".
    EXPECT_NE(run.log.find("Checking for changed gui files...\n"), std::string::npos) << run.log;
}

}  // namespace
