// The demo's shipped key bindings as a new player meets them: with nothing
// bound by the test, holding the left mouse button over the window fires the
// player's bolt gun, which uses up its bolts. The shot is waited for, never
// timed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int FIRE_WAIT_SECONDS = 60;

class GameProcessBindingsWindow : public DataSetWindowTest {};

// The number after the first "bolts left: " in the text, -1 without one.
int BoltsLeft(const std::string& text) {
    const std::string marker = "bolts left: ";
    const size_t at = text.find(marker);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + marker.size());
}

TEST_F(GameProcessBindingsWindow, HoldingTheLeftMouseButtonFiresTheGun) {
    std::string fired;
    const EngineRun run = RunOnDemoMap({"+set", "g_debugWeapon", "1"}, MAP_LIT_SUM, [&](unsigned long window) {
        ConsoleCommand(window, "echo counted-before");
        ConsoleCommand(window, "call none vesk_report_bolts");
        ConsoleCommand(window, "echo click-now");
        screen.PressButton(window, CENTRE_X, CENTRE_Y);
        fired = WaitForLine("weapon state : Fire", FIRE_WAIT_SECONDS);
        screen.ReleaseButton();
        ConsoleCommand(window, "call none vesk_report_bolts");
        ConsoleCommand(window, "echo counted-after");
        ConsoleCommand(window, "quit");
    });
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    const std::string before = Between(run.output, "counted-before", "click-now");
    const std::string after = Between(run.output, "click-now", "counted-after");
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    ASSERT_NE(fired, "") << "the left mouse button did not fire the gun\n" << after;
    const int boltsBefore = BoltsLeft(before);
    EXPECT_GT(boltsBefore, 0) << before;
    EXPECT_LT(BoltsLeft(after), boltsBefore) << "the click used no bolts\n" << after;
}

}  // namespace
