// The hall's hands panel as a user meets it: standing before the panel and
// looking at it brings up the GUI hand (the hand list names it), and pressing
// attack presses the panel's button, whose command prints its line. Looking
// away puts the hand down again. Lines are waited for, never timed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/game/process/GameWindowTest.h"

namespace {

constexpr unsigned long KEYSYM_J = 0x6a;
constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int LIT_SUM = 60;
constexpr int LIST_ATTEMPTS = 20;
constexpr int PRESS_WAIT_SECONDS = 20;
constexpr auto LIST_POLL = std::chrono::milliseconds(50);
constexpr auto LIST_WAIT = std::chrono::seconds(20);
const char* const GUI_HAND_LINE = "Class: hand_gui_demo";

class GameProcessHandsWindow : public GameWindowTest {
protected:
    // Lists the hands until the list shows (or no longer shows) the GUI hand; the hand comes and
    // goes over a few frames. The echo after each list marks it complete.
    void ListHandsUntil(unsigned long window, bool guiHandShown) {
        for (int attempt = 0; attempt < LIST_ATTEMPTS; attempt++) {
            const size_t before = engine.CurrentOutput().size();
            ConsoleCommand(window, "printHandInfo");
            ConsoleCommand(window, "echo hands-listed");
            std::string list;
            const auto deadline = std::chrono::steady_clock::now() + LIST_WAIT;
            while (!ended && std::chrono::steady_clock::now() < deadline) {
                const std::string output = engine.CurrentOutput();
                const size_t done = output.find("\nhands - listed", before);
                if (done != std::string::npos) {
                    list = output.substr(before, done - before);
                    break;
                }
                std::this_thread::sleep_for(LIST_POLL);
            }
            if ((list.find(GUI_HAND_LINE) != std::string::npos) == guiHandShown) {
                return;
            }
        }
    }
};

TEST_F(GameProcessHandsWindow, LookingAtThePanelRaisesTheGuiHandAndAttackPressesItsButton) {
    const EngineRun run = RunOnDemoMap(
        {}, LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            // Eyes 32 units in front of the panel's face, looking straight at its middle.
            ConsoleCommand(window, "setviewpos 40 160 68 180");
            ConsoleCommand(window, "bind j _attack");
            ConsoleCommand(window, "echo facing-panel");
            ListHandsUntil(window, true);
            ConsoleCommand(window, "echo press-now");
            // Held until the panel answers: a slow frame may take the press late.
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            WaitForLine("hands_panel_pressed", PRESS_WAIT_SECONDS);
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "echo pressed");
            // Turned round, the panel leaves the view and its focus lapses.
            ConsoleCommand(window, "setviewpos 40 160 68 0");
            ConsoleCommand(window, "echo looking-away");
            ListHandsUntil(window, false);
            ConsoleCommand(window, "echo listed-away");
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    const std::string facing = Between(run.output, "facing - panel", "press - now");
    const std::string pressed = Between(run.output, "press - now", "]echo pressed");
    const std::string away = Between(run.output, "looking - away", "listed - away");
    ASSERT_FALSE(facing.empty()) << run.output.substr(0, 20000);
    EXPECT_NE(facing.find(GUI_HAND_LINE), std::string::npos) << "no GUI hand came up\n" << facing;
    EXPECT_NE(pressed.find("hands_panel_pressed"), std::string::npos) << "the button was not pressed\n" << pressed;
    ASSERT_FALSE(away.empty()) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    // The last list after turning away names no GUI hand.
    EXPECT_EQ(away.find(GUI_HAND_LINE, away.rfind("]printhandinfo")), std::string::npos) << away;
    EXPECT_EQ(away.find("hands_panel_pressed"), std::string::npos) << away;
}

}  // namespace
