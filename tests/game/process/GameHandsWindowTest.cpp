// The hall's hands panel as a user meets it: standing before the panel and
// looking at it brings up the GUI hand (the hand list names it attached), and
// pressing attack presses the panel's button, whose command prints its line.
// Looking away puts the hand down again. Lists and lines are waited for,
// their limits counted in frames.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Frames for the hand to come up (after the weapon has gone aside) or to go down again: a few game
// seconds at one tic a frame.
constexpr int HAND_FRAMES = 300;
// Frames for a list's closing echo, and for the button's command once attack is down.
constexpr int ANSWER_FRAMES = 120;
const char* const GUI_HAND_LINE = "Class: hand_gui_demo";
// The echo after a list, as the console prints "hands-listed".
const std::string LISTED = "hands - listed";

// Whether a line of the list names the GUI hand as the player's own: "Hand N: ..." lines walk the
// player's hands; a hand still waiting to attach is listed as "Orphaned Hand N: ...", and until it is
// attached the game takes no attack edge for the GUI.
bool GuiHandAttached(const std::string& list) {
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Hand ", 0) == 0 && line.find(GUI_HAND_LINE) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool GuiHandListed(const std::string& list) { return list.find(GUI_HAND_LINE) != std::string::npos; }

class GameProcessHandsWindow : public GameWindowTest {
protected:
    // The player's hands as "printHandInfo" lists them now; the echo after the list marks it complete.
    // "" when the echo never came.
    std::string ListHands(unsigned long window) {
        const size_t before = engine.OutputSize();
        ConsoleCommand(window, "printHandInfo");
        ConsoleCommand(window, "echo hands-listed");
        if (WaitForLineWithinFrames(window, LISTED, ANSWER_FRAMES, before).empty()) {
            return "";
        }
        const std::string output = engine.CurrentOutput();
        return output.substr(before, output.find(LISTED, before) - before);
    }

    // Lists the hands every frame until a complete list passes the test; false when none has within the
    // frames.
    bool ListHandsUntil(unsigned long window, bool (*passes)(const std::string&), bool wanted) {
        return WaitFramesFor(window, HAND_FRAMES, [&] {
            const std::string list = ListHands(window);
            return !list.empty() && passes(list) == wanted;
        });
    }
};

TEST_F(GameProcessHandsWindow, LookingAtThePanelRaisesTheGuiHandAndAttackPressesItsButton) {
    bool attached = false;
    bool pressed = false;
    bool putDown = false;
    const EngineRun run = RunOnDemoMap(
        {}, MAP_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            // Eyes 32 units in front of the panel's face, looking straight at its middle.
            ConsoleCommand(window, "setviewpos 40 160 68 180");
            ConsoleCommand(window, "bind j _attack");
            ConsoleCommand(window, "echo facing-panel");
            attached = ListHandsUntil(window, GuiHandAttached, true);
            ConsoleCommand(window, "echo press-now");
            // Held until the panel answers: the frame that takes the press sees attack go down.
            const size_t before = engine.OutputSize();
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            pressed = !WaitForLineWithinFrames(window, "hands_panel_pressed", ANSWER_FRAMES, before).empty();
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "echo pressed");
            // Turned round, the panel leaves the view and its focus lapses.
            ConsoleCommand(window, "setviewpos 40 160 68 0");
            ConsoleCommand(window, "echo looking-away");
            putDown = ListHandsUntil(window, GuiHandListed, false);
            ConsoleCommand(window, "echo listed-away");
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string facing = processoutput::Between(run.output, "facing - panel", "press - now");
    const std::string pressedPart = processoutput::Between(run.output, "press - now", "]echo pressed");
    const std::string away = processoutput::Between(run.output, "looking - away", "listed - away");
    ASSERT_FALSE(facing.empty()) << run.output.substr(0, 20000);
    EXPECT_TRUE(attached) << "no GUI hand came up: no list within " << HAND_FRAMES
                          << " frames named it attached\n" << facing;
    EXPECT_TRUE(pressed) << "the button was not pressed within " << ANSWER_FRAMES << " frames\n" << pressedPart;
    ASSERT_FALSE(away.empty()) << processoutput::Tail(run.output);
    EXPECT_TRUE(putDown) << "every list for " << HAND_FRAMES << " frames after turning away named the GUI hand\n"
                         << away;
    EXPECT_EQ(away.find("hands_panel_pressed"), std::string::npos) << away;
}

}  // namespace
