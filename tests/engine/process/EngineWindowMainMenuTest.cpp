// The main menu's words in the running program: a menu whose timer sends
// "startGame" begins the map change, one that sends "quit" ends the program
// with success.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "engine/session/SessionGuiNames.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// A main menu that sends the words once, a moment after it opens.
std::string MenuSending(const std::string& words) {
    return "windowDef Desktop { rect 0,0,640,480 menugui 1\n"
           "  onTime 300 { if (\"gui::sent\" == 0) { set \"gui::sent\" \"1\" ; set \"cmd\" \"" +
           words + "\" ; } }\n}\n";
}

class EngineWindowMainMenu : public testing::Test {
protected:
    void SetUp() override {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    }
    const std::vector<std::string> windowed = {"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0"};
    EngineProcess engine;
};

TEST_F(EngineWindowMainMenu, QuitEndsTheProgramWithSuccess) {
    engine.WriteFile(std::string("base/") + sessionGui::MAIN_MENU, MenuSending("play menu_click ; quit"));
    const EngineRun run = engine.Run(windowed);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("session initialized"), std::string::npos) << run.output;
}

TEST_F(EngineWindowMainMenu, StartGameBeginsTheNamedMap) {
    engine.WriteFile(std::string("base/") + sessionGui::MAIN_MENU, MenuSending("startGame testmap"));
    const EngineRun run = engine.RunAndSignal(windowed, "\nMap: testmap\n", SIGTERM);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_TRUE(HasLine(run.output, "--------- Map Initialization ---------")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Map: testmap")) << run.output;
}

}  // namespace
