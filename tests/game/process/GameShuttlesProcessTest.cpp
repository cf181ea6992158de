// The demo map's shuttle and shuttle dock as a user flies them: the map
// script seats the player in the plaster room's shuttle (a console call),
// holding the forward key (bound through the console) thrusts it north into
// the dock's zone, and the dock takes it and fires its relay, whose map
// script call prints the docking. Lines are waited for, never timed. A game
// saved with the player at the shuttle's controls loads and saves again byte
// for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"

namespace {

constexpr unsigned long KEYSYM_J = 0x6a;
constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int LIT_SUM = 60;
constexpr int BOARD_WAIT_SECONDS = 30;
constexpr int DOCK_WAIT_SECONDS = 60;
const char* const BOARDED = "demo: player1 boards plaster_shuttle";
const char* const DOCKED = "demo: plaster_shuttle docked at plaster_shuttle_dock";

class GameProcessShuttlesWindow : public GameWindowTest {};

TEST_F(GameProcessShuttlesWindow, ThePlayerBoardsTheDemoShuttleThrustsItIntoTheDockAndItDocks) {
    std::string boarded;
    std::string docked;
    bool dockedBeforeThrust = true;
    const EngineRun run = RunOnDemoMap(
        {}, LIT_SUM,
        [&](unsigned long window) {
            // Facing north, the way the shuttle faces and the dock lies: the pilot's view steers the shuttle.
            ConsoleCommand(window, "setviewpos 680 80 69 90");
            ConsoleCommand(window, "call none demo_shuttle_board");
            boarded = WaitForLine(BOARDED, BOARD_WAIT_SECONDS);
            dockedBeforeThrust = engine.CurrentOutput().find(DOCKED) != std::string::npos;
            ConsoleCommand(window, "bind j _forward");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            docked = WaitForLine(DOCKED, DOCK_WAIT_SECONDS);
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_FALSE(boarded.empty()) << "the player never boarded the shuttle\n" << run.output.substr(0, 20000);
    EXPECT_FALSE(dockedBeforeThrust) << "the shuttle must not dock before it is flown";
    EXPECT_FALSE(docked.empty()) << "the shuttle never docked\n" << run.output.substr(0, 20000);
    EXPECT_EQ(run.output.find("Can't find function"), std::string::npos) << run.output.substr(0, 20000);
}

// As with any saved demo game, the first load may renumber the render-world
// handles; from then on the game loads and saves again byte for byte.
TEST(GameProcessShuttleSave, AGameSavedWithThePlayerPilotingTheShuttleLoadsAndSavesAgainByteForByte) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run =
        engine.Run({"+devmap", "demo", "+wait", "10", "+setviewpos", "680", "80", "69", "90", "+call", "none",
                    "demo_shuttle_board", "+wait", "10", "+saveGame", "x", "+loadGame", "x", "+saveGame", "y",
                    "+loadGame", "y", "+saveGame", "z", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, BOARDED)) << run.output;
    const auto save = [&engine](const std::string& name) {
        const std::string path = engine.FindSaveFile(name + ".save");
        return path.empty() ? std::string() : engine.ReadFile(path);
    };
    const std::string first = save("x");
    const std::string loaded = save("y");
    ASSERT_FALSE(first.empty()) << run.output;
    EXPECT_EQ(first.size(), loaded.size());
    EXPECT_TRUE(loaded == save("z")) << "the loaded game writes the save it came from";
}

}  // namespace
