// The demo's shipped key bindings as a new player meets them: with nothing
// bound over them by the test and the mouse on, holding the left mouse
// button fires the bolt gun, which uses up its bolts; held on, it empties
// the clips and the reloads, then the pull on the empty gun plays its dry
// click once and the player takes up the rifle, which has rounds of its own.
// A click made at once after the console closes fires too. The mouse wheel
// steps through the weapons held, down to the next and up to the one before.
// Shots, sounds and answers are waited for, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

using processoutput::Tail;

// Frames waited for an answer before the test gives up; every frame runs ten game tics (CatchUpTics).
constexpr int ANSWER_FRAMES = 300;
// Frames the held button is given to empty both clips and their reloads: two minutes of play.
constexpr int EMPTY_FRAMES = 720;
constexpr int RUN_SECONDS = 300;
// A key the shipped bindings leave free: the test's own command runs from it, as a console line typed
// within one frame would also reach the letter and number keys' bindings (the reload on "r").
constexpr boundKey_t REPORT_KEY = KEY_F10;
// What the report bound to it prints before the held weapon's ammunition.
const std::string AMMO_LEFT = "bolts left: ";
const std::string FIRE_STATE = "weapon state : Fire";
const std::string EMPTY_STATE = "weapon state : Empty";
const std::string RAISE_STATE = "weapon state : Raise";
const std::string EMPTY_CLICK = "demo_gun_empty";
// A second free key, bound to the listing of the player's state, which names the weapon he holds.
constexpr boundKey_t WEAPON_KEY = KEY_F9;
const std::string PLAYER_STATE = "player1: ";
const std::string HELD_WEAPON = " weapon ";
constexpr int NO_REPORT = -2;
// Reports, each a frame of ten tics at least, waited for a weapon change: ten seconds of play.
constexpr int SWITCH_REPORTS = 60;
// The demo player's bolt gun and rifle, and the autocannon the test gives him.
const std::string AUTOCANNON_PICKUP = "weapon_autocannon";
constexpr int BOLT_GUN = 1;
constexpr int RIFLE = 2;
constexpr int AUTOCANNON = 4;
// Notches of the wheel from the autocannon, and the weapon each takes: down the next, up the one before, each
// going round past the last.
struct notch_t {
    bool down;
    int weapon;
};
constexpr notch_t NOTCHES[] = {{true, BOLT_GUN}, {true, RIFLE},     {true, AUTOCANNON},
                               {false, RIFLE},   {false, BOLT_GUN}, {false, AUTOCANNON}};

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

class GameProcessBindingsWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec(std::string("bind ") + REPORT_KEY.name + " \"call none vesk_report_bolts\"\n");
        AddToAutoexec(std::string("bind ") + WEAPON_KEY.name + " \"entityState player1\"\n");
    }

    // With the mouse on, as a player has it: without it the window takes no button at all.
    // Every frame runs the most tics a frame may: the frames are small, and the gun's shots and reloads take
    // game time.
    static std::vector<std::string> PlayerSettings(const std::vector<std::string>& more) {
        std::vector<std::string> settings = CatchUpTics();
        settings.insert(settings.end(), {"+set", "in_mouse", "1", "+set", "g_debugWeapon", "1"});
        settings.insert(settings.end(), more.begin(), more.end());
        return settings;
    }

    // Presses the key that reports the held weapon's ammunition and returns the output once the report is
    // printed, "" when it never is.
    std::string ReportAmmo(unsigned long window) {
        const size_t before = engine.OutputSize();
        screen.TapKey(window, REPORT_KEY.keysym, CENTRE_X, CENTRE_Y);
        return WaitForLineWithinFrames(window, AMMO_LEFT, ANSWER_FRAMES, before).empty() ? ""
                                                                                          : engine.CurrentOutput();
    }

    // The number of the weapon the player holds, as the listing bound to its key prints it; NO_REPORT when the
    // listing never comes.
    int HeldWeapon(unsigned long window) {
        const size_t before = engine.OutputSize();
        screen.TapKey(window, WEAPON_KEY.keysym, CENTRE_X, CENTRE_Y);
        const std::string line = WaitForLineWithinFrames(window, PLAYER_STATE, ANSWER_FRAMES, before);
        const size_t at = line.find(HELD_WEAPON);
        return at == std::string::npos ? NO_REPORT : std::atoi(line.c_str() + at + HELD_WEAPON.size());
    }

    // Lists the player's state until he holds the weapon; the weapon he holds at the last listing.
    int WaitForWeapon(unsigned long window, int weapon) {
        int held = NO_REPORT;
        for (int report = 0; report < SWITCH_REPORTS && held != weapon; report++) {
            held = HeldWeapon(window);
        }
        return held;
    }

    // Turns the wheel a notch and waits for the player to hold the weapon; the weapon he holds at the last listing.
    int TurnWheelTo(unsigned long window, bool down, int weapon) {
        screen.TurnWheel(window, down, CENTRE_X, CENTRE_Y);
        return WaitForWeapon(window, weapon);
    }
};

TEST_F(GameProcessBindingsWindow, HoldingTheLeftMouseButtonFiresTheGun) {
    std::string before, fired, after;
    const EngineRun run = RunOnDemoMap(PlayerSettings({}), MAP_LIT_SUM, [&](unsigned long window) {
        DrawSmallFrames(window);
        before = ReportAmmo(window);
        screen.PressButton(window, CENTRE_X, CENTRE_Y);
        fired = WaitForLineWithinFrames(window, FIRE_STATE, ANSWER_FRAMES);
        screen.ReleaseButton();
        after = ReportAmmo(window);
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    ASSERT_NE(fired, "") << "the left mouse button did not fire the gun\n" << run.output.substr(0, 20000);
    const int boltsBefore = AmmoLeft(before);
    EXPECT_GT(boltsBefore, 0) << before;
    EXPECT_LT(AmmoLeft(after), boltsBefore) << "the click used no bolts\n" << after;
}

// The frame that closes the console only asks for the mouse back; the capture is taken after the next frame's
// events, and a click the player makes at once lies among them. The report's command and the console's closing
// are typed into one frame, and the program is held from its report on until the button is down: the press
// lands in the frame after the close (the frame's own drawing outlasts the wait for the report).
TEST_F(GameProcessBindingsWindow, AClickRightAfterTheConsoleClosesFiresTheGun) {
    std::string fired;
    const EngineRun run = RunOnDemoMap(PlayerSettings({}), MAP_LIT_SUM, [&](unsigned long window) {
        WaitForNewFrames(window);
        const size_t before = engine.OutputSize();
        ConsoleCommand(window, "call none vesk_report_bolts", true);
        const bool held = engine.CurrentOutput().find(AMMO_LEFT, before) != std::string::npos && engine.Hold(true);
        screen.PressButton(window, CENTRE_X, CENTRE_Y);
        if (held) {
            engine.Hold(false);
        }
        fired = WaitForLineWithinFrames(window, FIRE_STATE, ANSWER_FRAMES, before);
        screen.ReleaseButton();
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string typed = run.output.substr(std::min(run.output.size(), run.output.find("]call none")));
    ASSERT_NE(typed.find(AMMO_LEFT), std::string::npos) << "the typed report never ran\n"
                                                        << processoutput::Tail(run.output);
    EXPECT_NE(fired, "") << "the click right after the console closed was lost\n" << typed.substr(0, 20000);
}

TEST_F(GameProcessBindingsWindow, AnEmptyGunClicksAndGivesWayToTheRifle) {
    std::string before, clicked, after;
    bool raised = false;
    const EngineRun run = RunOnDemoMap(
        PlayerSettings({"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"}), MAP_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            before = ReportAmmo(window);
            screen.PressButton(window, CENTRE_X, CENTRE_Y);
            clicked = WaitForLineWithinFrames(window, EMPTY_CLICK, EMPTY_FRAMES);
            screen.ReleaseButton();
            // The rifle's raise comes after the bolt gun's last state.
            const size_t empty = engine.CurrentOutput().find(EMPTY_STATE);
            raised = empty != std::string::npos &&
                     !WaitForLineWithinFrames(window, RAISE_STATE, ANSWER_FRAMES, empty).empty();
            after = ReportAmmo(window);
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    EXPECT_GT(AmmoLeft(before), 0) << before;
    const size_t empty = run.output.find(EMPTY_STATE);
    ASSERT_NE(empty, std::string::npos) << "the gun never ran empty\n" << processoutput::Tail(run.output);
    const std::string emptied = run.output.substr(empty);
    EXPECT_NE(clicked, "") << "the empty gun made no sound\n" << emptied.substr(0, 20000);
    EXPECT_EQ(Count(emptied, EMPTY_CLICK), 1) << "one click for one pull\n" << emptied.substr(0, 20000);
    EXPECT_TRUE(raised) << "no other weapon was taken up\n" << emptied.substr(0, 20000);
    // The rifle's rounds are its own: the weapon now held has ammunition again.
    EXPECT_GT(AmmoLeft(after), 0) << emptied.substr(0, 20000);
}

// The autocannon given beside the bolt gun and the rifle is taken up with its number key; from it the wheel
// steps through the three both ways.
TEST_F(GameProcessBindingsWindow, TheMouseWheelStepsThroughTheWeaponsBothWays) {
    int given = NO_REPORT;
    std::vector<int> taken;
    const EngineRun run = RunOnDemoMap(PlayerSettings({}), MAP_LIT_SUM, [&](unsigned long window) {
        DrawSmallFrames(window);
        ConsoleCommand(window, "give " + AUTOCANNON_PICKUP);
        screen.TapKey(window, KEYSYM_4, CENTRE_X, CENTRE_Y);
        given = WaitForWeapon(window, AUTOCANNON);
        for (const notch_t& notch : NOTCHES) {
            taken.push_back(given == AUTOCANNON ? TurnWheelTo(window, notch.down, notch.weapon) : NO_REPORT);
        }
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(given, AUTOCANNON) << "its number key did not take up the given autocannon\n" << Tail(run.output);
    std::vector<int> expected;
    for (const notch_t& notch : NOTCHES) {
        expected.push_back(notch.weapon);
    }
    EXPECT_EQ(taken, expected) << "three notches down, then three up, from the autocannon\n" << Tail(run.output);
}

}  // namespace
