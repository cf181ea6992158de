// The demo's shipped key bindings as a new player meets them: with nothing
// bound over them by the test and the mouse on, holding the left mouse
// button fires the bolt gun, which uses up its bolts. Shots and answers are
// waited for, never timed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int FIRE_WAIT_SECONDS = 60;
// Frames waited for a bound key's answer before the test gives up.
constexpr int ANSWER_FRAMES = 300;
// A key the shipped bindings leave free: the test's own command runs from it, as a console line typed
// within one frame would also reach the letter and number keys' bindings (the reload on "r").
constexpr unsigned long KEYSYM_F10 = 0xffc7;
const std::string BOLTS_LEFT = "bolts left: ";

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        count++;
    }
    return count;
}

// The number after the last "bolts left: " in the text, -1 without one.
int BoltsLeft(const std::string& text) {
    const size_t at = text.rfind(BOLTS_LEFT);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + BOLTS_LEFT.size());
}

class GameProcessBindingsWindow : public DataSetWindowTest {
protected:
    void SetUp() override {
        DataSetWindowTest::SetUp();
        const std::string autoexec = "save/baseve/autoexec.cfg";
        engine.WriteFile(autoexec, engine.ReadFile(autoexec) + "bind F10 \"call none vesk_report_bolts\"\n");
    }

    // Presses the key that reports the bolts and returns the output once the report is printed, "" when
    // it never is.
    std::string ReportBolts(unsigned long window) {
        const int before = Count(engine.CurrentOutput(), BOLTS_LEFT);
        screen.TapKey(window, KEYSYM_F10, CENTRE_X, CENTRE_Y);
        for (int frame = 0; frame < ANSWER_FRAMES && WaitForNewFrames(window); frame++) {
            const std::string output = engine.CurrentOutput();
            if (Count(output, BOLTS_LEFT) > before) {
                return output;
            }
        }
        return "";
    }
};

TEST_F(GameProcessBindingsWindow, HoldingTheLeftMouseButtonFiresTheGun) {
    std::string before, fired, after;
    // With the mouse on, as a player has it: without it the window takes no button at all.
    const EngineRun run = RunOnDemoMap({"+set", "in_mouse", "1", "+set", "g_debugWeapon", "1"}, MAP_LIT_SUM,
                                       [&](unsigned long window) {
                                           before = ReportBolts(window);
                                           screen.PressButton(window, CENTRE_X, CENTRE_Y);
                                           fired = WaitForLine("weapon state : Fire", FIRE_WAIT_SECONDS);
                                           screen.ReleaseButton();
                                           after = ReportBolts(window);
                                           ConsoleCommand(window, "quit");
                                       });
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    ASSERT_NE(fired, "") << "the left mouse button did not fire the gun\n" << run.output.substr(0, 20000);
    const int boltsBefore = BoltsLeft(before);
    EXPECT_GT(boltsBefore, 0) << before;
    EXPECT_LT(BoltsLeft(after), boltsBefore) << "the click used no bolts\n" << after;
}

}  // namespace
