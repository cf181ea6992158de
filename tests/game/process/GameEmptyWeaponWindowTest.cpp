// The demo player's bolt gun fired until it is empty, as a user does it: the
// left mouse button held down (the shipped bindings, the mouse on) empties
// the clips and the reloads, then the pull on an empty gun plays its dry
// click and the player takes up the rifle, which still has its own rounds.
// Shots, sounds and answers are waited for, never timed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int CENTRE_X = 320;
constexpr int CENTRE_Y = 240;
constexpr int EMPTY_WAIT_SECONDS = 180;
constexpr int RAISE_WAIT_SECONDS = 60;
// Frames waited for a bound key's answer before the test gives up.
constexpr int ANSWER_FRAMES = 300;
// A key the shipped bindings leave free, bound to the report of the held weapon's ammunition.
constexpr unsigned long KEYSYM_F10 = 0xffc7;
const std::string AMMO_LEFT = "bolts left: ";
const std::string EMPTY_CLICK = "demo_gun_empty";
const std::string EMPTY_STATE = "weapon state : Empty";
const std::string RAISE_STATE = "weapon state : Raise";

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        count++;
    }
    return count;
}

// The number after the last "bolts left: " in the text, -1 without one.
int AmmoLeft(const std::string& text) {
    const size_t at = text.rfind(AMMO_LEFT);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + AMMO_LEFT.size());
}

class GameProcessEmptyWeaponWindow : public DataSetWindowTest {
protected:
    void SetUp() override {
        DataSetWindowTest::SetUp();
        const std::string autoexec = "save/baseve/autoexec.cfg";
        engine.WriteFile(autoexec, engine.ReadFile(autoexec) + "bind F10 \"call none vesk_report_bolts\"\n");
    }

    // Presses the key that reports the held weapon's ammunition and returns the output once the report is
    // printed, "" when it never is.
    std::string ReportAmmo(unsigned long window) {
        const int before = Count(engine.CurrentOutput(), AMMO_LEFT);
        screen.TapKey(window, KEYSYM_F10, CENTRE_X, CENTRE_Y);
        for (int frame = 0; frame < ANSWER_FRAMES && WaitForNewFrames(window); frame++) {
            const std::string output = engine.CurrentOutput();
            if (Count(output, AMMO_LEFT) > before) {
                return output;
            }
        }
        return "";
    }
};

TEST_F(GameProcessEmptyWeaponWindow, AnEmptyGunClicksAndGivesWayToTheRifle) {
    std::string before, clicked, raised, after;
    const std::vector<std::string> settings = {"+set", "in_mouse",   "1", "+set", "g_debugWeapon",    "1",
                                               "+set", "s_noSound", "0", "+set", "s_showStartSound", "1"};
    const EngineRun run = RunOnDemoMap(
        settings, MAP_LIT_SUM,
        [&](unsigned long window) {
            before = ReportAmmo(window);
            screen.PressButton(window, CENTRE_X, CENTRE_Y);
            clicked = WaitForLine(EMPTY_CLICK, EMPTY_WAIT_SECONDS);
            screen.ReleaseButton();
            const std::string output = engine.CurrentOutput();
            const size_t empty = output.find(EMPTY_STATE);
            // The rifle's raise comes after the bolt gun's last state.
            for (int frame = 0; frame < ANSWER_FRAMES && empty != std::string::npos && WaitForNewFrames(window);
                 frame++) {
                if (engine.CurrentOutput().find(RAISE_STATE, empty) != std::string::npos) {
                    raised = RAISE_STATE;
                    break;
                }
            }
            after = ReportAmmo(window);
            ConsoleCommand(window, "quit");
        },
        EMPTY_WAIT_SECONDS + RAISE_WAIT_SECONDS + 60);
    ASSERT_FALSE(run.timedOut) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    EXPECT_GT(AmmoLeft(before), 0) << before;
    const size_t empty = run.output.find(EMPTY_STATE);
    ASSERT_NE(empty, std::string::npos) << "the gun never ran empty\n"
                                        << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    const std::string emptied = run.output.substr(empty);
    EXPECT_NE(clicked, "") << "the empty gun made no sound\n" << emptied.substr(0, 20000);
    EXPECT_EQ(Count(emptied, EMPTY_CLICK), 1) << "one click for one pull\n" << emptied.substr(0, 20000);
    EXPECT_NE(raised, "") << "no other weapon was taken up\n" << emptied.substr(0, 20000);
    // The rifle's rounds are its own: the weapon now held has ammunition again.
    EXPECT_GT(AmmoLeft(after), 0) << emptied.substr(0, 20000);
}

}  // namespace
