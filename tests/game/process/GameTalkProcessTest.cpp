// Characters that talk, met by a player whose input is a command demo and
// heard through the sound system's report of each sound it starts (on
// OpenAL's null device): the consoles room's guide, talked to by a player
// who looks at him from close by and presses attack, and the monsters map's
// two hunters, who call to each other where the player is as they fight him.
// Counted in game tics, never by the clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"
#include "tests/support/TextPatterns.h"

namespace {

using gametours::PrintedBetween;
using gametours::Schedule;

// The sound system reports every sound it starts.
std::vector<std::string> HeardSettings() {
    std::vector<std::string> settings = tour::ScriptedSettings();
    settings.insert(settings.end(), {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    return settings;
}

// How often the text holds the words.
int LinesWith(const std::string& text, const std::string& words) {
    int lines = 0;
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) {
        lines++;
    }
    return lines;
}

// How often the text shows a start of the shader (a pattern) on that channel of an emitter. The game runs ahead of
// the sound system's clock, so a start may override a sound still playing on the channel.
int StartsOnChannel(const std::string& text, int channel, const std::string& shaderPattern) {
    const std::string line = "ms: StartSound\\(\\d+:" + std::to_string(channel) + "\\): " + shaderPattern + ":";
    return static_cast<int>(textpattern::FindAll(text, line, textpattern::lines_t::EACH_LINE).size());
}

// How often the text shows a start of the shader on any channel.
int Starts(const std::string& text, const std::string& shaderPattern) {
    return static_cast<int>(
        textpattern::FindAll(text, "ms: StartSound\\(\\d+:\\d+\\): " + shaderPattern + ":",
                             textpattern::lines_t::EACH_LINE)
            .size());
}

// ---- the guide ------------------------------------------------------------------------------------------------

const char* const GUIDE = "consoles_guide";
// How far west of the guide the player stands, facing east: beyond the 80 units a talk reaches, then within it.
constexpr float OUT_OF_REACH = 120.0f;
constexpr float IN_REACH = 56.0f;
// Looking down this far, the level view over the guide's shoulders meets his chest.
constexpr float DOWN_TO_THE_CHEST = 12.0f;
// Tics the guide has to turn, say his line (a second at least) and be ready again.
constexpr int ANSWER_TICS = 150;

// A press of attack: one tic held.
void Press(tour::Input& input) { input.Attack(true).Hold(1).Attack(false); }

// The player presses attack looking at the guide from beyond a talk's reach (his bolt gun fires), then from close by
// (he talks to the guide), again while the guide answers, and again once the guide is ready.
struct GuideVisit {
    Schedule schedule;
    tour::Input input;

    GuideVisit() {
        const datasetvalues::mapPoint_t guide = datasetvalues::MapOrigin("consoles", GUIDE);
        const auto standAt = [&](float west) {
            return processoutput::StandAt(guide.x - west, guide.y, 0);
        };
        schedule.At(2, standAt(OUT_OF_REACH));
        input.Hold(10).Look(true).Turn(0.0f, DOWN_TO_THE_CHEST, 5).Hold(10);
        PressAfter("far");
        input.Hold(2);
        Checkpoint("fired");
        input.Hold(40);
        schedule.At(input.Tics(), standAt(IN_REACH));
        input.Hold(10);
        PressAfter("near");
        input.Hold(2);
        Checkpoint("talking");
        Press(input);
        input.Hold(2);
        Checkpoint("pressed_while_busy");
        input.Hold(ANSWER_TICS);
        PressAfter("ready");
        input.Hold(ANSWER_TICS);
        Checkpoint("again");
    }
    // A checkpoint, and a press two tics later, so that it sees the game before the press.
    void PressAfter(const std::string& label) {
        Checkpoint(label);
        input.Hold(2);
        Press(input);
    }
    void Checkpoint(const std::string& label) { schedule.Checkpoint(input.Tics(), label); }
};

// How many of the player's bolts fly at the checkpoint.
int BoltsFlying(const tour::Checkpoints& c, const std::string& label) {
    int bolts = 0;
    for (const auto& [name, state] : c.at(label).entities) {
        bolts += name.find("projectile_demo_bolt") != std::string::npos ? 1 : 0;
    }
    return bolts;
}

// Out of reach the press fires; in reach it talks to the guide and fires nothing: he says his welcome (on his voice
// channel, its words on the screen) and is busy, so a press while he answers is heard by no one; once he has said it
// he is ready, and the next press has him say his other line.
TEST(GameProcessTalk, ThePlayerTalksToTheConsolesRoomsGuideWhoSaysHisLinesInTurn) {
    const std::string welcome = datasetvalues::DefValue("walker.def", "character_demo_guide", "snd_welcome");
    const std::string letGo = datasetvalues::DefValue("walker.def", "character_demo_guide", "snd_letgo");
    ASSERT_FALSE(welcome.empty());
    ASSERT_FALSE(letGo.empty());
    const GuideVisit visit;
    const tour::Result played = tour::Play("consoles", HeardSettings(), visit.input, visit.schedule.Commands(), 300);
    ASSERT_TRUE(processoutput::EndedCleanly(played.run));
    EXPECT_EQ(tour::Problems(played.run.output, {"func_anim_driven existed for a second w/out a passenger"}), "");
    const tour::Checkpoints& c = played.checkpoints;
    ASSERT_EQ(c.count("again"), 1u) << played.played;

    ASSERT_EQ(BoltsFlying(c, "far"), 0);
    EXPECT_EQ(BoltsFlying(c, "fired"), 1) << "the press out of the guide's reach fired no bolt";
    const std::string outOfReach = PrintedBetween(played.played, "far", "near");
    EXPECT_EQ(LinesWith(outOfReach, "the guide "), 0) << "the guide was talked to from out of reach\n" << outOfReach;

    ASSERT_EQ(BoltsFlying(c, "near"), 0);
    for (const char* label : {"talking", "pressed_while_busy", "again"}) {
        EXPECT_EQ(BoltsFlying(c, label), 0) << "a press that talked to the guide fired the bolt gun: " << label;
    }
    const std::string answer = PrintedBetween(played.played, "near", "ready");
    EXPECT_EQ(LinesWith(answer, "the guide welcomes player1"), 1) << answer;
    EXPECT_EQ(StartsOnChannel(answer, 1, welcome), 1) << "the welcome was not heard in the guide's voice\n" << answer;
    EXPECT_EQ(Starts(answer, letGo), 0) << "the press while he was busy was answered";
    EXPECT_EQ(LinesWith(answer, "the guide is ready to talk again"), 1) << answer;
    EXPECT_EQ(LinesWith(PrintedBetween(played.played, "pressed_while_busy", "ready"), "the guide is ready"), 1)
        << "he was not busy when pressed again";
    EXPECT_EQ(LinesWith(PrintedBetween(played.played, "ready", "again"), "the guide is ready"), 1)
        << "the press while he was busy had him answer again";

    const std::string second = PrintedBetween(played.played, "ready", "again");
    EXPECT_EQ(LinesWith(second, "the guide tells player1 how to let go of a game"), 1) << second;
    EXPECT_EQ(StartsOnChannel(second, 1, letGo), 1) << "his second line was not heard\n" << second;
    EXPECT_EQ(Starts(second, welcome), 0) << "he said his welcome again";
}

// ---- the hunters ----------------------------------------------------------------------------------------------

const char* const HUNTER = "monster_demo_hunter";
const char* const PARTNER = "monster_demo_hunter_partner";
// The player stands this far east of the pair, facing them, unhurtable, and stands still while they fight him.
constexpr float EAST_OF_THE_PAIR = 460.0f;
constexpr int FIGHT_TICS = 1200;

// The hunters' callouts: where the enemy is, told to the partner.
const char* const CALLOUT_KEYS[] = {"snd_over_here", "snd_over_there", "snd_down_here", "snd_behind_cover"};

struct Pairing {
    const char* what;
    bool partnerStays;
};

void PrintTo(const Pairing& pairing, std::ostream* os) { *os << pairing.what; }

// The monsters map with every monster gone but the hunter and, when it stays, its partner, and the bodies lying in the
// room that the player could be put onto.
std::string ClearedForTheFight(bool partnerStays) {
    std::string commands = "remove ai_spawn_case\nremove mine_demo\nremove debris_mine_demo\n";
    for (const auto& [name, place] : datasetvalues::MapPlaces("monsters", datasetvalues::MONSTER_CLASSES)) {
        if (name != HUNTER && (name != PARTNER || !partnerStays)) {
            commands += "remove " + name + "\n";
        }
    }
    return commands;
}

class GameProcessTalkHunters : public testing::TestWithParam<Pairing> {};

// The hunter shouts as it goes for the player, and its partner, told of it, never does; then the hunter with a
// partner calls to it where he is (a line either says once, and once one has said it the other never does), and a
// hunter alone calls to no one. Every line is said on the hunter's second voice channel.
TEST_P(GameProcessTalkHunters, TheMonstersMapsHuntersCallToEachOtherWhereThePlayerIsAsTheyFightHim) {
    const Pairing& pairing = GetParam();
    const datasetvalues::mapPoint_t hunter = datasetvalues::MapOrigin("monsters", HUNTER);
    ASSERT_EQ(datasetvalues::MapValue("monsters", HUNTER, "ally"), PARTNER);
    ASSERT_EQ(datasetvalues::MapValue("monsters", PARTNER, "ally"), HUNTER);
    Schedule schedule;
    schedule.Checkpoint(1, "start").At(1, ClearedForTheFight(pairing.partnerStays));
    schedule.At(5, processoutput::StandAt(hunter.x + EAST_OF_THE_PAIR, hunter.y, 180) + "god\n");
    schedule.Checkpoint(FIGHT_TICS, "fought");
    tour::Input input;
    input.Hold(FIGHT_TICS + 10);
    std::vector<std::string> settings = HeardSettings();
    settings.insert(settings.end(), {"+set", "g_monsters", "1"});
    const tour::Result played = tour::Play("monsters", settings, input, schedule.Commands(), 600);
    ASSERT_TRUE(processoutput::EndedCleanly(played.run));
    const tour::Checkpoints& c = played.checkpoints;
    ASSERT_EQ(c.count("fought"), 1u) << played.played;
    EXPECT_EQ(c.at("fought").entities.at(HUNTER).enemy, "player1") << "the hunter did not fight the player";

    const auto shader = [](const char* key) {
        return datasetvalues::DefValue("monsters_demo.def", "monster_demo_hunter", key);
    };
    const std::string fight = PrintedBetween(played.played, "start", "fought");
    EXPECT_EQ(Starts(fight, shader("snd_spotted")), 1) << "the shout was not heard once\n" << fight;
    int callouts = 0;
    for (const char* key : CALLOUT_KEYS) {
        const int starts = Starts(fight, shader(key));
        EXPECT_LE(starts, 1) << key << " was said again";
        callouts += starts;
    }
    EXPECT_EQ(StartsOnChannel(fight, 2, "demo_hunter_\\w+"), 1 + callouts) << "a line off the voice channel";
    if (pairing.partnerStays) {
        EXPECT_GE(callouts, 1) << "the pair never called to each other where the player was\n" << fight;
    } else {
        EXPECT_EQ(callouts, 0) << "a hunter alone called out to a partner";
    }
}

INSTANTIATE_TEST_SUITE_P(GameProcessTalk, GameProcessTalkHunters,
                         testing::Values(Pairing{"WithItsPartner", true}, Pairing{"Alone", false}),
                         [](const testing::TestParamInfo<Pairing>& info) { return std::string(info.param.what); });

}  // namespace
