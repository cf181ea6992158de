// The hall's press panel as a user meets it: standing close and looking at
// it focuses its GUI and raises the player's GUI hand, a click (the attack
// key, bound through the console) reaches the panel, whose button prints a
// line, and looking away lets the focus lapse and takes the hand down. The
// hand listing the console prints shows the hand before and its absence
// after. The program is waited for, never timed, so a slow machine only
// takes longer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr unsigned long KEYSYM_X = 0x78;
constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int LIT_SUM = 60;
// Longer than the hover focus holds (300 ms) and the hand's raise and put-away.
constexpr auto SETTLE = std::chrono::milliseconds(1500);
constexpr auto CLICK_HOLD = std::chrono::milliseconds(300);

class GameProcessHandsWindow : public DataSetWindowTest {};

TEST_F(GameProcessHandsWindow, LookingAtThePanelRaisesTheGuiHandAClickReachesItAndLookingAwayLowersIt) {
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+devmap", "demo"}),
        [&](unsigned long window) {
            const auto shown = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); });
            if (!ShowsMap(shown, LIT_SUM)) {
                return;
            }
            ConsoleCommand(window, "bind x _attack");
            ConsoleCommand(window, "setviewpos 40 160 64 180");
            std::this_thread::sleep_for(SETTLE);
            ConsoleCommand(window, "echo facing_panel");
            ConsoleCommand(window, "printHandInfo");
            screen.PressKey(window, KEYSYM_X, CENTRE_X, CENTRE_Y);
            std::this_thread::sleep_for(CLICK_HOLD);
            screen.ReleaseKey(KEYSYM_X);
            std::this_thread::sleep_for(CLICK_HOLD);
            ConsoleCommand(window, "setviewpos 40 160 64 0");
            std::this_thread::sleep_for(SETTLE);
            ConsoleCommand(window, "echo turned_away");
            ConsoleCommand(window, "printHandInfo");
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    const size_t facing = run.output.find("facing_panel");
    const size_t away = run.output.find("turned_away");
    ASSERT_NE(facing, std::string::npos) << run.output.substr(0, 20000);
    ASSERT_NE(away, std::string::npos) << run.output.substr(0, 20000);
    const std::string whileFacing = run.output.substr(facing, away - facing);
    const std::string afterwards = run.output.substr(away);
    EXPECT_NE(whileFacing.find("Hand 1: "), std::string::npos) << "the GUI hand is up\n" << whileFacing;
    EXPECT_NE(whileFacing.find("Class: hand_gui_demo"), std::string::npos) << whileFacing;
    EXPECT_NE(whileFacing.find("hands_panel_pressed"), std::string::npos) << "the click reached the panel\n"
                                                                          << whileFacing;
    EXPECT_EQ(afterwards.find("Hand 1: "), std::string::npos) << "the hand went down\n" << afterwards;
    EXPECT_NE(afterwards.find("Weapon: "), std::string::npos) << afterwards;
}

}  // namespace
