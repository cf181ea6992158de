// The demo player's bolt gun as a user fires it: the player starts holding
// it, and holding the attack key (bound through the console) fires bolts
// that the entity list shows in flight or lingering where they hit, where
// none was listed before. Pictures and lists are waited for, never timed.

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
// Long enough for the raised gun to take the held key; the bolts linger two seconds after a hit.
constexpr auto HOLD_TIME = std::chrono::milliseconds(600);

// The text between the two markers, empty when either is missing.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = text.find(to, start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        count++;
    }
    return count;
}

class GameProcessWeaponWindow : public DataSetWindowTest {};

TEST_F(GameProcessWeaponWindow, HoldingAttackFiresBoltsFromTheHeldGun) {
    bool shown = false;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}), [&](unsigned long window) {
            shown = ShowsMap(WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); }), LIT_SUM);
            if (!shown) {
                return;
            }
            ConsoleCommand(window, "bind j _attack");
            ConsoleCommand(window, "echo listed-before");
            ConsoleCommand(window, "listEntities");
            ConsoleCommand(window, "echo fire-now");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            std::this_thread::sleep_for(HOLD_TIME);
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "listEntities");
            ConsoleCommand(window, "echo listed-after");
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_TRUE(shown) << run.output.substr(0, 20000);
    const std::string before = Between(run.output, "listed-before", "fire-now");
    const std::string after = Between(run.output, "fire-now", "listed-after");
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    ASSERT_FALSE(after.empty()) << run.output.substr(0, 20000);
    EXPECT_NE(before.find("weaponobj_boltgun"), std::string::npos) << "the player holds no bolt gun\n" << before;
    EXPECT_EQ(Count(before, "projectile_demo_bolt"), 0) << before;
    EXPECT_GE(Count(after, "projectile_demo_bolt"), 1) << "no bolt was fired\n" << after;
}

}  // namespace
