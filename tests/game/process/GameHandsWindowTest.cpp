// The hall's hands panel as a user meets it: standing before the panel and
// looking at it brings up the GUI hand (the hand list names it), and pressing
// attack presses the panel's button, whose command prints its line. Looking
// away puts the hand down again. Lines are waited for, never timed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr unsigned long KEYSYM_J = 0x6a;
constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int LIT_SUM = 60;
// Long enough for a few game frames to see the press.
constexpr auto PRESS_TIME = std::chrono::milliseconds(300);

// The text between the two markers, empty when either is missing.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = text.find(to, start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

class GameProcessHandsWindow : public DataSetWindowTest {};

TEST_F(GameProcessHandsWindow, LookingAtThePanelRaisesTheGuiHandAndAttackPressesItsButton) {
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}),
        [&](unsigned long window) {
            if (!ShowsMap(WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); }), LIT_SUM)) {
                return;
            }
            // Eyes 32 units in front of the panel's face, looking straight at its middle.
            ConsoleCommand(window, "setviewpos 40 160 64 180");
            ConsoleCommand(window, "bind j _attack");
            ConsoleCommand(window, "echo facing-panel");
            ConsoleCommand(window, "printHandInfo");
            ConsoleCommand(window, "echo press-now");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            std::this_thread::sleep_for(PRESS_TIME);
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "echo pressed");
            // Turned round, the panel leaves the view and its focus lapses.
            ConsoleCommand(window, "setviewpos 40 160 64 0");
            ConsoleCommand(window, "echo looking-away");
            ConsoleCommand(window, "printHandInfo");
            ConsoleCommand(window, "echo listed-away");
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    const std::string facing = Between(run.output, "facing-panel", "press-now");
    const std::string pressed = Between(run.output, "press-now", "pressed");
    const std::string away = Between(run.output, "looking-away", "listed-away");
    ASSERT_FALSE(facing.empty()) << run.output.substr(0, 20000);
    EXPECT_NE(facing.find("Class: wqGuiHand"), std::string::npos) << "no GUI hand came up\n" << facing;
    EXPECT_NE(pressed.find("hands_panel_pressed"), std::string::npos) << "the button was not pressed\n" << pressed;
    EXPECT_EQ(away.find("hands_panel_pressed"), std::string::npos) << away;
}

}  // namespace
