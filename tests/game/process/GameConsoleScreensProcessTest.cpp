// The consoles map's countdown, jukebox, alarm and plain console, each on the
// console model with a screen facing south, and the demo hall's countdown and
// jukebox on it by the west wall, facing east, used by a player whose input is a
// command demo: he walks up to each, looks at its buttons and presses attack,
// and what the screen shows (its GUI's state) changes as the console answers.
// Counted in game tics, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/ConsoleScreens.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::At;
using gametours::Checkpoints;
using gametours::GuiInt;
using gametours::GuiValue;
using gametours::PressGuiPoint;
using gametours::Schedule;
using gametours::StartsBetween;
using gametours::TIC_MS;
using tour::EntityState;

using guiPoint_t = std::pair<int, int>;

// The GUI's point the player looks at once he has walked into a console, facing it: his eyes 68 units over the
// floor, level.
constexpr float EYE_Z = 68.0f;
const guiPoint_t AHEAD = {consolescreens::GUI_WIDTH / 2,
                          static_cast<int>((consolescreens::SCREEN_TOP - EYE_Z) / consolescreens::SCREEN_HEIGHT *
                                           consolescreens::GUI_HEIGHT)};
// The middles of the buttons of the screens: three along the bottom (the countdown's, the alarm's and the menu's),
// or the jukebox's four.
const guiPoint_t LEFT_BUTTON = {120, 370};
const guiPoint_t MIDDLE_BUTTON = {320, 370};
const guiPoint_t RIGHT_BUTTON = {520, 370};
const guiPoint_t JUKEBOX_PREV = {90, 370};
const guiPoint_t JUKEBOX_PLAY = {250, 370};
const guiPoint_t JUKEBOX_NEXT = {410, 370};
const guiPoint_t JUKEBOX_STOP = {550, 370};
// Where the player stands once he has walked into a console: against its case (8 units deep), his box 16 units to a
// side of his origin, in front of its screen.
constexpr float STAND_OFF = 8.0f + 16.0f;
// Where he starts his walk up to it, straight in front of its screen.
constexpr float WALK_FROM = 110.0f;

// The consoles map places the animation-driven carrier with no passenger: it removes itself, as it says.
const char* const ANIM_DRIVEN_REMOVED = "func_anim_driven existed for a second w/out a passenger";

// A visit to one console of a map: the player's input and the commands beside it.
struct Visit {
    std::string map;
    Schedule schedule;
    tour::Input input;
    guiPoint_t lookedAt = AHEAD;
    float standX = 0.0f;
    float standY = 0.0f;

    // Puts the player 110 units in front of the console's screen (which faces the console's "angle"), facing it, and
    // walks him into it.
    Visit(const std::string& mapName, const std::string& console) : map(mapName) {
        const datasetvalues::mapPoint_t origin = datasetvalues::MapOrigin(map, console);
        const std::string angle = datasetvalues::MapValue(map, console, "angle");
        const float facing = angle.empty() ? 0.0f : std::stof(angle);
        const float radians = facing * 3.14159265f / 180.0f;
        const float dx = std::cos(radians);
        const float dy = std::sin(radians);
        schedule.At(2, processoutput::StandAt(origin.x + dx * WALK_FROM, origin.y + dy * WALK_FROM, facing + 180.0f));
        input.Look(true).Hold(5).Move(USERCMD_MOVE_MAX).Hold(60).Stop().Hold(10);
        standX = origin.x + dx * STAND_OFF;
        standY = origin.y + dy * STAND_OFF;
        Checkpoint("at_console");
    }
    explicit Visit(const std::string& console) : Visit("consoles", console) {}

    // Turns the view to the GUI's point, presses attack there and lets go.
    Visit& Press(guiPoint_t point) {
        PressGuiPoint(input, lookedAt, point);
        lookedAt = point;
        return *this;
    }
    Visit& Wait(int tics) {
        input.Hold(tics);
        return *this;
    }
    Visit& Checkpoint(const std::string& label) {
        schedule.Checkpoint(input.Tics(), label);
        return *this;
    }

    tour::Result Play(const std::vector<std::string>& settings = {}) const {
        std::vector<std::string> words = tour::ScriptedSettings();
        words.insert(words.end(), settings.begin(), settings.end());
        return tour::Play(map, words, input, schedule.Commands(), 300);
    }
};

// The run went through and the player stood against the console's case when he used it.
void ExpectPlayed(const tour::Result& played, const Visit& visit) {
    ASSERT_TRUE(processoutput::EndedCleanly(played.run));
    const std::vector<std::string> harmless =
        visit.map == "demo" ? gametours::DEMO_ALLOWED_WARNINGS : std::vector<std::string>{ANIM_DRIVEN_REMOVED};
    EXPECT_EQ(tour::Problems(played.run.output, harmless), "");
    const EntityState& player = At(played.checkpoints, "at_console", "player1");
    EXPECT_NEAR(player.x, visit.standX, 1.0f) << "the player did not walk up to the console";
    EXPECT_NEAR(player.y, visit.standY, 1.0f) << "the player did not walk up to the console";
}

// The countdown's number, written in octal digits.
int Octal(const std::string& text) { return text.empty() ? -1 : std::stoi(text, nullptr, 8); }

// A console on the generated model with a screen, on a map: the entity's name and the GUI its screen shows.
struct screenConsole_t {
    const char* map;
    const char* console;
    const char* gui;
};

void PrintTo(const screenConsole_t& console, std::ostream* os) { *os << console.map << " " << console.console; }

std::string MapName(const testing::TestParamInfo<screenConsole_t>& info) { return info.param.map; }

class GameProcessConsoleScreenCountdown : public testing::TestWithParam<screenConsole_t> {};
class GameProcessConsoleScreenJukebox : public testing::TestWithParam<screenConsole_t> {};

// The countdown shows its full count and "STOPPED" until "START" is pressed; then it counts, its number and its bar
// going down, and at the end of its ten seconds it shows 0 and has stopped.
TEST_P(GameProcessConsoleScreenCountdown, ShowsItsCountGoingDownOnceStartedOnItsScreen) {
    const screenConsole_t& console = GetParam();
    const int countStart = datasetvalues::DefInt("consoles.def", "console_countdown", "countStart");
    ASSERT_GT(countStart, 0);
    Visit visit(console.map, console.console);
    visit.Press(MIDDLE_BUTTON).Wait(2).Checkpoint("started").Wait(160).Checkpoint("running");
    visit.Wait(countStart * 1000 / TIC_MS).Checkpoint("ended");
    const tour::Result played = visit.Play();
    ExpectPlayed(played, visit);
    const Checkpoints& c = played.checkpoints;
    const auto shown = [&](const std::string& label, const std::string& key) {
        return GuiValue(c, label, console.console, key);
    };
    EXPECT_EQ(shown("at_console", "name"), console.gui);
    EXPECT_EQ(Octal(shown("at_console", "countdown")), countStart);
    EXPECT_NE(shown("at_console", "counting"), "1") << "the countdown counted before START";
    EXPECT_EQ(shown("started", "counting"), "1") << "START did not start the count";
    const int running = Octal(shown("running", "countdown"));
    EXPECT_LT(running, countStart) << "the count did not go down";
    EXPECT_GT(running, 0);
    EXPECT_EQ(shown("running", "counting"), "1");
    EXPECT_LT(std::stof(shown("running", "fraction")), std::stof(shown("started", "fraction")))
        << "the bar did not shrink";
    EXPECT_EQ(shown("ended", "countdown"), "0");
    EXPECT_EQ(shown("ended", "counting"), "0") << "the countdown did not stop at its end";
}

INSTANTIATE_TEST_SUITE_P(GameProcessConsoleScreens, GameProcessConsoleScreenCountdown,
                         testing::Values(screenConsole_t{"consoles", "console_countdown", "guis/consoles/countdown.gui"},
                                         screenConsole_t{"demo", "hall_countdown", "guis/demo_countdown.gui"}),
                         MapName);

// The jukebox shows track 1 and "STOPPED"; "NEXT" selects track 2, and again stays on the last; "PREV" goes back to
// 1; "PLAY" plays the selected track's song and shows "PLAYING"; "STOP" shows "STOPPED" again.
TEST_P(GameProcessConsoleScreenJukebox, ShowsTheTrackItStepsToAndWhetherItPlaysOnItsScreen) {
    const screenConsole_t& console = GetParam();
    ASSERT_EQ(datasetvalues::MapValue(console.map, console.console, "numtracks"), "2");
    const std::string song1 = datasetvalues::MapValue(console.map, console.console, "snd_song1");
    ASSERT_FALSE(song1.empty());
    Visit visit(console.map, console.console);
    visit.Press(JUKEBOX_NEXT).Checkpoint("next").Press(JUKEBOX_NEXT).Checkpoint("next_again");
    visit.Press(JUKEBOX_PREV).Checkpoint("prev").Press(JUKEBOX_PLAY).Wait(10).Checkpoint("playing");
    visit.Press(JUKEBOX_STOP).Checkpoint("stopped");
    const tour::Result played = visit.Play({"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    ExpectPlayed(played, visit);
    const Checkpoints& c = played.checkpoints;
    const auto shown = [&](const std::string& label, const std::string& key) {
        return GuiValue(c, label, console.console, key);
    };
    EXPECT_EQ(shown("at_console", "name"), console.gui);
    EXPECT_EQ(GuiInt(c, "at_console", console.console, "track"), 1);
    EXPECT_NE(shown("at_console", "playing"), "1");
    EXPECT_EQ(GuiInt(c, "next", console.console, "track"), 2) << "NEXT did not step to track 2";
    EXPECT_EQ(GuiInt(c, "next_again", console.console, "track"), 2) << "NEXT went past the last track";
    EXPECT_EQ(GuiInt(c, "prev", console.console, "track"), 1) << "PREV did not step back to track 1";
    EXPECT_EQ(StartsBetween(played.played, "at_console", "prev", song1), 0) << "a song played before PLAY";
    EXPECT_EQ(StartsBetween(played.played, "prev", "playing", song1), 1) << "PLAY did not play track 1's song";
    EXPECT_EQ(shown("playing", "playing"), "1");
    EXPECT_EQ(shown("stopped", "playing"), "0") << "STOP still shows the jukebox playing";
    EXPECT_EQ(GuiInt(c, "stopped", console.console, "track"), 1);
}

INSTANTIATE_TEST_SUITE_P(GameProcessConsoleScreens, GameProcessConsoleScreenJukebox,
                         testing::Values(screenConsole_t{"consoles", "console_jukebox", "guis/consoles/jukebox.gui"},
                                         screenConsole_t{"demo", "hall_jukebox", "guis/consoles/jukebox.gui"}),
                         MapName);

// The alarm shows "ALARM OFF" until its switch is pressed, then "ALARM ON", and pressed again "ALARM OFF".
TEST(GameProcessConsoleScreens, TheConsolesMapsAlarmShowsWhichWayItsSwitchSetItOnItsScreen) {
    Visit visit("console_alarm");
    visit.Press(MIDDLE_BUTTON).Checkpoint("set_off").Press(LEFT_BUTTON).Checkpoint("beside");
    visit.Press(MIDDLE_BUTTON).Checkpoint("switched_off");
    const tour::Result played = visit.Play();
    ExpectPlayed(played, visit);
    const Checkpoints& c = played.checkpoints;
    const auto shown = [&](const std::string& label) { return GuiInt(c, label, "console_alarm", "alarmon"); };
    EXPECT_EQ(GuiValue(c, "at_console", "console_alarm", "name"), "guis/consoles/alarm.gui");
    EXPECT_NE(shown("at_console"), 1) << "the alarm shows on before its switch was pressed";
    EXPECT_EQ(shown("set_off"), 1) << "the switch did not set the alarm off";
    EXPECT_EQ(shown("beside"), 1) << "a press beside the switch turned the alarm";
    EXPECT_EQ(shown("switched_off"), 0) << "the switch did not turn the alarm off again";
}

// The plain console's menu shows its welcome page first; "HELP" turns to the help page, with the console's click,
// and "WELCOME" back.
TEST(GameProcessConsoleScreens, TheConsolesMapsPlainConsoleTurnsTheMenuPagesItsButtonsNameOnItsScreen) {
    const std::string welcome = datasetvalues::MapValue("consoles", "console_game", "gui_parm1");
    const std::string help = datasetvalues::MapValue("consoles", "console_game", "gui_parm2");
    ASSERT_FALSE(welcome.empty());
    ASSERT_FALSE(help.empty());
    Visit visit("console_game");
    visit.Press(RIGHT_BUTTON).Checkpoint("help").Press(LEFT_BUTTON).Checkpoint("welcome");
    const tour::Result played = visit.Play({"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    ExpectPlayed(played, visit);
    const Checkpoints& c = played.checkpoints;
    const auto shown = [&](const std::string& label, const std::string& key) {
        return GuiValue(c, label, "console_game", key);
    };
    EXPECT_EQ(shown("at_console", "name"), "guis/consoles/menu.gui");
    EXPECT_EQ(shown("at_console", "gui_parm1"), welcome);
    EXPECT_EQ(shown("at_console", "gui_parm2"), help);
    EXPECT_NE(shown("at_console", "page"), "1") << "the menu did not open on its welcome";
    EXPECT_EQ(shown("help", "page"), "1") << "HELP did not turn to the help page";
    EXPECT_EQ(StartsBetween(played.played, "at_console", "help", "menu_click"), 1);
    EXPECT_EQ(shown("welcome", "page"), "0") << "WELCOME did not turn back to the welcome";
}

}  // namespace
