// The demo map's shuttle and shuttle dock as a user flies them: the map
// script seats the player in the plaster room's shuttle (a console call),
// holding the forward key (bound through the console) thrusts it north into
// the dock's zone, and the dock takes it and fires its relay, whose map
// script call prints the docking. Lines are waited for, never timed.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr unsigned long KEYSYM_J = 0x6a;
constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int LIT_SUM = 60;
constexpr int BOARD_WAIT_SECONDS = 30;
constexpr int DOCK_WAIT_SECONDS = 60;
const char* const BOARDED = "demo: player1 boards plaster_shuttle";
const char* const DOCKED = "demo: plaster_shuttle docked at plaster_shuttle_dock";

class GameProcessShuttles : public DataSetWindowTest {};

TEST_F(GameProcessShuttles, ThePlayerBoardsTheDemoShuttleThrustsItIntoTheDockAndItDocks) {
    std::string boarded;
    std::string docked;
    bool dockedBeforeThrust = true;
    const EngineRun run = RunWithUser(
        // A developer map lets the map script's lines through to the output.
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+devmap", "demo"}),
        [&](unsigned long window) {
            if (!WaitForMap(window, LIT_SUM)) {
                ConsoleCommand(window, "quit");
                return;
            }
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

}  // namespace
