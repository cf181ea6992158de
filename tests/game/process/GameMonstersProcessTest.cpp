// The demo map's row of vault monsters in the engine with the real game
// module: the boss creature, droid, hunter and keeper each wake, do their
// one thing and say so, and the monster list shows all four; with monsters
// switched off the map plays without them. On the monsters map, a player put
// into the monsters' wall-walk zone keeps the world's gravity, an inspector
// shown the reaction volume's reaction walks up to it and plays the
// reaction's animation there, a possessed player's
// health drains slowly enough to live on for a while, the healer droid
// rises at full health from each death but its last (a load in the moment
// after a rise keeps its lives left), the passageway's
// mouth plays its anim when it is activated, and the harvester waiting by
// the passage in the north-east corner, woken by its trigger, climbs into
// the entrance and comes out at the exit six seconds later.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Tail;

// Runs the commands, written into the file of that name, on the monsters map with the monsters on and the world
// held still.
EngineRun RunOnTheMonstersMap(const std::string& file, const std::string& commands) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/" + file, commands);
    return demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap", "monsters", "+exec", file}, 300);
}

// Plays the demo map for 30 frames with the monster switch given, then lists the monsters.
EngineRun PlayDemo(const char* monsters) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    return engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", monsters, "+devmap", "demo", "+wait", "30",
                       "+echo", "monsters-listed", "+listMonsters", "+quit"},
                      180);
}

TEST(GameProcessMonsters, TheVaultMonstersWakeActAndAreListed) {
    const EngineRun run = PlayDemo("1");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << run.output.substr(0, 20000);
    for (const char* line : {"the boss creature has no enemy for its lasers", "the droid ran a path and bobs again",
                             "the hunter found no cover without an enemy", "the keeper raised its shield"}) {
        EXPECT_NE(played.find(line), std::string::npos) << line << "\n" << Tail(played);
    }
    const std::string listed = After(played, "monsters-listed");
    for (const char* name : {"vault_boss_creature", "vault_droid", "vault_hunter", "vault_keeper"}) {
        EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << Tail(played);
    }
}

TEST(GameProcessMonsters, WithMonstersOffTheVaultPlaysEmpty) {
    const EngineRun run = PlayDemo("0");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string listed = After(run.output, "monsters-listed");
    ASSERT_FALSE(listed.empty()) << Tail(run.output);
    EXPECT_NE(listed.find("...0 monsters"), std::string::npos) << Tail(listed);
    EXPECT_EQ(run.output.find("the droid ran a path"), std::string::npos) << Tail(run.output);
}

// Where the monsters map's wall-walk zone for monsters stands ("ai_wallwalk_zone", x and y), and the place the
// player is put in it by "setviewpos" as the monsters tour's hunt puts him: his eye a standing player's height over
// the floor.
const char* const INTO_THE_WALLWALK_ZONE = "setviewpos 992 192 70 0";

TEST(GameProcessMonsters, APlayerPutIntoTheMonstersWallwalkZoneKeepsTheWorldGravity) {
    const EngineRun run = RunOnTheMonstersMap("wallwalk_zone_test.cfg",
                                              std::string("god\nwait 30\n") + INTO_THE_WALLWALK_ZONE +
                                                  "\nwait 30\necho put there\nentityState player1\n"
                                                  "setviewpos 64 64 70 0\nwait 5\nteleport ai_wallwalk_zone\n"
                                                  "wait 30\necho teleported there\nentityState player1\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string player =
        R"re(^player1: \S+ origin \((\S+) (\S+) (\S+)\) health -?\d+ gravity \((\S+) (\S+) (\S+)\))re";
    for (const char* way : {"put there", "teleported there"}) {
        const std::string after = After(run.output, way);
        const std::vector<textpattern::groups_t> lines =
            textpattern::FindAll(after, player, textpattern::lines_t::EACH_LINE);
        ASSERT_FALSE(lines.empty()) << way << "\n" << Tail(run.output);
        const textpattern::groups_t& m = lines.front();
        EXPECT_NEAR(std::stof(m[1]), 992.0f, 1.0f) << way << ": " << m[0];
        EXPECT_NEAR(std::stof(m[2]), 192.0f, 1.0f) << way << ": " << m[0];
        EXPECT_LT(std::stof(m[3]), 1.5f) << way << ": he stands on the floor, not afloat: " << m[0];
        EXPECT_EQ(m[4] + " " + m[5], "0 0") << way << ": " << m[0];
        EXPECT_EQ(std::stof(m[6]), -STANDARD_GRAVITY) << way << ": " << m[0];
    }
}

// On the monsters map a player asks for an inspector to be shown the reaction its reaction volume offers: the
// inspector comes 180 units ahead of him, and a second later walks to where the reaction puts it by the volume,
// sees the reaction through and is idle again, where an entity without reactions would stop the game.
TEST(GameProcessMonsters, AnInspectorShownTheMonstersMapsReactionVolumeWalksUpToItAndIsIdleAgain) {
    float volume[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::MapValue("monsters", "ai_reaction_volume", "origin").c_str(), "%f %f %f",
                          &volume[0], &volume[1], &volume[2]),
              3);
    const std::string reaction = datasetvalues::MapValue("monsters", "ai_reaction_volume", "def_reaction");
    ASSERT_FALSE(reaction.empty()) << "the monsters map's reaction volume offers a reaction";
    float offset[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::DefValue("ai_world.def", reaction, "touchoffset_all").c_str(), "%f %f %f",
                          &offset[0], &offset[1], &offset[2]),
              3);
    // The player south-west of the volume, facing east: the inspector stands south-east of it.
    const EngineRun run = RunOnTheMonstersMap(
        "inspector_test.cfg",
        "god\nnotarget\nwait 30\nsetviewpos 700 100 70 0\nwait 5\n"
        "ai_reactioncheck monster_inspector ai_reaction_volume\nwait 10\necho inspector spawned\n"
        "entityState wqAIInspector_*\nwait 300\necho inspector done\nentityState wqAIInspector_*\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("unable to properly use requested reaction"), std::string::npos) << Tail(run.output);
    const std::string inspector =
        R"re(^wqAIInspector_\S+: wqAIInspector origin \((\S+) (\S+) \S+\) health \d+ enemy \S+ state (\S+))re";
    struct Expected {
        const char* when;
        float x, y;
    };
    const Expected places[] = {{"inspector spawned", 700.0f + 180.0f, 100.0f},
                               {"inspector done", volume[0] + offset[0], volume[1] + offset[1]}};
    for (const Expected& place : places) {
        const std::vector<textpattern::groups_t> lines =
            textpattern::FindAll(After(run.output, place.when), inspector, textpattern::lines_t::EACH_LINE);
        ASSERT_FALSE(lines.empty()) << place.when << "\n" << Tail(run.output);
        const textpattern::groups_t& m = lines.front();
        EXPECT_NEAR(std::stof(m[1]), place.x, 4.0f) << place.when << ": " << m[0];
        EXPECT_NEAR(std::stof(m[2]), place.y, 4.0f) << place.when << ": " << m[0];
        EXPECT_EQ(m[3], "vesk_inspector::state_InspectorIdle") << place.when << ": " << m[0];
    }
}

// The reaction the monsters map's reaction volume offers plays an animation: the inspector shown it walks up to where
// it puts it, and there (and only there) its torso plays the reaction's animation through, for about the animation's
// length, before it is idle again.
TEST(GameProcessMonsters, AnInspectorShownTheMonstersMapsReactionVolumePlaysTheReactionsAnimationThere) {
    const std::string reaction = datasetvalues::MapValue("monsters", "ai_reaction_volume", "def_reaction");
    ASSERT_EQ(datasetvalues::DefValue("ai_world.def", reaction, "cause"), "PlayAnim");
    const std::string anim = datasetvalues::DefValue("ai_world.def", reaction, "req_anim");
    ASSERT_FALSE(anim.empty()) << "the reaction names no animation";
    float volume[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::MapValue("monsters", "ai_reaction_volume", "origin").c_str(), "%f %f %f",
                          &volume[0], &volume[1], &volume[2]),
              3);
    float offset[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::DefValue("ai_world.def", reaction, "touchoffset_all").c_str(), "%f %f %f",
                          &offset[0], &offset[1], &offset[2]),
              3);
    // The grunt body's animation is read at its 24 frames a second.
    const std::string frames = datasetvalues::DataFile("models/demo/grunt_" + anim + ".md5anim");
    textpattern::groups_t numFrames;
    ASSERT_TRUE(textpattern::Search(frames, R"(numFrames (\d+))", numFrames)) << "no grunt_" << anim << ".md5anim";
    const int animMs = (std::stoi(numFrames[1]) - 1) * 1000 / 24;
    constexpr int LOOKS = 80;
    constexpr int LOOK_MS = 5 * 16;
    std::string commands = "god\nnotarget\nwait 30\nsetviewpos 700 100 70 0\nwait 5\n"
                           "ai_reactioncheck monster_inspector ai_reaction_volume\n";
    for (int i = 0; i < LOOKS; i++) {
        commands += "wait 5\nentityState wqAIInspector_*\n";
    }
    const EngineRun run = RunOnTheMonstersMap("inspector_anim_test.cfg", commands + "quit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::vector<textpattern::groups_t> looks = textpattern::FindAll(
        run.output,
        R"re(^wqAIInspector_\S+: wqAIInspector origin \((\S+) (\S+) \S+\) health \d+ enemy \S+ state (\S+))re"
        R"re((?: torso (\S+))?\n)re"
        R"re(\.\.\.1 entities at game time (\d+))re",
        textpattern::lines_t::EACH_LINE);
    ASSERT_EQ(looks.size(), static_cast<size_t>(LOOKS)) << Tail(run.output);
    std::vector<int> playing;
    for (const textpattern::groups_t& look : looks) {
        if (look[4] != anim) {
            continue;
        }
        playing.push_back(std::stoi(look[5]));
        // Arrived within 16 units of the point along each axis, it glides onto it while the animation starts.
        EXPECT_NEAR(std::stof(look[1]), volume[0] + offset[0], 17.0f) << "played away from the reaction: " << look[0];
        EXPECT_NEAR(std::stof(look[2]), volume[1] + offset[1], 17.0f) << "played away from the reaction: " << look[0];
        EXPECT_EQ(look[3], "vesk_inspector::state_InspectorReactions") << look[0];
    }
    ASSERT_FALSE(playing.empty()) << "the inspector never played " << anim << "\n" << Tail(run.output);
    const int seen = playing.back() - playing.front();
    EXPECT_LE(seen, animMs) << "played longer than the animation lasts";
    EXPECT_GE(seen, animMs - 2 * LOOK_MS) << "played shorter than the animation lasts";
    EXPECT_EQ(static_cast<int>(playing.size()) - 1, seen / LOOK_MS) << "the animation was played more than once";
    EXPECT_EQ(looks.back()[3], "vesk_inspector::state_InspectorIdle") << "the inspector did not end the reaction";
    EXPECT_EQ(run.output.find("unable to properly use requested reaction"), std::string::npos) << Tail(run.output);
}

// On the monsters map a possessed player watches his health drain while his body walks about without him: ten
// seconds on he lives, down by one point per drain interval of the data set's body (between its two drain keys).
TEST(GameProcessMonsters, APossessedPlayerLivesOnTenSecondsLaterDrainedByTheDataSetsPossessedBody) {
    const float shortest = std::stof(datasetvalues::DefValue("monsters_game.def", "monster_possessed_vider",
                                                             "dda_drain_min"));
    const float longest = std::stof(datasetvalues::DefValue("monsters_game.def", "monster_possessed_vider",
                                                            "dda_drain_max"));
    constexpr int FRAMES = 600;
    constexpr float FRAME_MS = 16.0f;
    const EngineRun run = RunOnTheMonstersMap("possession_test.cfg",
                                              "wait 30\necho possessed\nentityState player1\npossessPlayer\nwait " +
                                                  std::to_string(FRAMES) +
                                                  "\necho drained\nentityState player1\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    int health[2] = {};
    const char* const looks[] = {"possessed", "drained"};
    for (int i = 0; i < 2; i++) {
        textpattern::groups_t m;
        ASSERT_TRUE(textpattern::Search(After(run.output, looks[i]),
                                        R"re(\nplayer1: \S+ origin \([^)]*\) health (-?\d+))re", m))
            << looks[i] << "\n" << Tail(run.output);
        health[i] = std::stoi(m[1]);
    }
    ASSERT_GT(health[1], 0) << "drained to death within " << FRAMES << " frames";
    const float lost = static_cast<float>(health[0] - health[1]);
    EXPECT_GE(lost, FRAMES * FRAME_MS / longest - 1.0f);
    EXPECT_LE(lost, FRAMES * FRAME_MS / shortest + 1.0f);
}

// The monsters map's healer droid killed once for each of its lives, a second apart (past its default 0.8 s of
// no damage after each rise), with the commands given run right after its first rise: each death but the last
// brings it back at the full health of its definition, a hit in the moment after a rise does nothing, and the
// last death is for good.
void ExpectTheHealerDroidRisesUntilItsLastLife(const std::string& afterFirstRise) {
    const std::string droid = "monster_demo_droid";
    const int lives = std::stoi(datasetvalues::DefValue("monsters_demo.def", droid, "lives"));
    const int health = std::stoi(datasetvalues::DefValue("monsters_demo.def", droid, "health"));
    ASSERT_EQ(datasetvalues::DefValue("monsters_demo.def", droid, "healer"), "1");
    ASSERT_GT(lives, 1);
    const std::string look = "wait 5\nentityState " + droid + "\n";
    std::string commands = "god\nwait 30\n";
    for (int kill = 1; kill <= lives; kill++) {
        commands += "damage " + droid + " 1000\necho kill " + std::to_string(kill) + "\n" + look;
        if (kill == 1) {
            commands += afterFirstRise + "damage " + droid + " 1000\necho just risen\n" + look;
        }
        commands += "wait 60\n";
    }
    const EngineRun run = RunOnTheMonstersMap("healer_droid_test.cfg", commands + "quit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string state = "\n" + droid + R"re(: \S+ origin \([^)]*\) health (-?\d+)[^\n]* state (\S+))re";
    const auto seen = [&](const std::string& when) {
        textpattern::groups_t m;
        EXPECT_TRUE(textpattern::Search(After(run.output, when), state, m)) << when << "\n" << Tail(run.output);
        return m.size() > 2 ? std::pair{std::stoi(m[1]), m[2]} : std::pair{0, std::string()};
    };
    for (int kill = 1; kill <= lives; kill++) {
        const std::string when = "kill " + std::to_string(kill);
        const auto [left, stateName] = seen(when);
        if (kill < lives) {
            EXPECT_EQ(left, health) << when;
            EXPECT_NE(stateName, "vesk_droid::state_Killed") << when;
        } else {
            EXPECT_LE(left, 0) << when;
            EXPECT_EQ(stateName, "vesk_droid::state_Killed") << when;
        }
    }
    EXPECT_EQ(seen("just risen").first, health) << "a hit in the moment after a rise does nothing";
}

TEST(GameProcessMonsters, TheMonstersMapsHealerDroidRisesAtFullHealthUntilItsLastLife) {
    ExpectTheHealerDroidRisesUntilItsLastLife("");
}

// Saved and loaded in the moment after its first rise, it is still out of harm's way, and has only the lives it
// had left.
TEST(GameProcessMonsters, TheMonstersMapsHealerDroidLoadedJustAfterARiseKeepsItsLivesLeft) {
    ExpectTheHealerDroidRisesUntilItsLastLife("saveGame healer\nloadGame healer\n");
}

// The monsters map's passageway, at rest, a few frames after it is activated (its anim runs) and once that anim
// (the demo figure's first, two seconds) has had time to end.
TEST(GameProcessMonsters, TheMonstersMapsPassagewayPlaysItsAnimWhenActivated) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    // The line printed is the passageway's name followed by the flag.
    const char* const report = "sys.println($ai_passageway.getName() + $ai_passageway.isAnimDone(0));";
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+devmap", "monsters", "+wait", "10", "+echo", "passagewayAtRest", "+script",
         report, "+script", "$ai_passageway.activate($player1);", "+wait", "3", "+echo", "passagewayActivated",
         "+script", report, "+wait", "200", "+echo", "passagewayDone", "+script", report, "+quit"},
        300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    textpattern::groups_t rest;
    ASSERT_TRUE(textpattern::Search(After(run.output, "passagewayAtRest"), R"(\nai_passageway(\S+))", rest))
        << Tail(run.output);
    EXPECT_EQ(std::stof(rest[1]), 1.0f) << "at rest, no anim runs";
    textpattern::groups_t activated;
    ASSERT_TRUE(textpattern::Search(After(run.output, "passagewayActivated"), R"(\nai_passageway(\S+))",
                                    activated))
        << Tail(run.output);
    EXPECT_EQ(std::stof(activated[1]), 0.0f) << "activated, its anim runs\n" << Tail(run.output);
    textpattern::groups_t done;
    ASSERT_TRUE(textpattern::Search(After(run.output, "passagewayDone"), R"(\nai_passageway(\S+))", done))
        << Tail(run.output);
    EXPECT_EQ(std::stof(done[1]), 1.0f) << "its anim ended: the passageway has the model that plays it\n"
                                        << Tail(run.output);
}

// A point of the map (x and y) read from a "x y z" value.
struct MapPoint {
    float x = 0.0f, y = 0.0f;
};

MapPoint PointOf(const std::string& value) {
    MapPoint point;
    float z = 0.0f;
    EXPECT_EQ(std::sscanf(value.c_str(), "%f %f %f", &point.x, &point.y, &z), 3) << value;
    return point;
}

// Where the passageway of that name on the monsters map puts a monster that leaves by it, and where the reaction it
// offers puts the monster that comes to climb in: its origin with its exit offset, or the reaction's offset, turned
// by its angle.
MapPoint Beside(const std::string& passageway, const std::string& offsetValue) {
    const MapPoint origin = PointOf(datasetvalues::MapValue("monsters", passageway, "origin"));
    const MapPoint offset = PointOf(offsetValue);
    const std::string angleValue = datasetvalues::MapValue("monsters", passageway, "angle");
    const float yaw = (angleValue.empty() ? 0.0f : std::stof(angleValue)) * static_cast<float>(M_PI) / 180.0f;
    return {origin.x + offset.x * std::cos(yaw) - offset.y * std::sin(yaw),
            origin.y + offset.x * std::sin(yaw) + offset.y * std::cos(yaw)};
}

// How long a harvester travels inside a passageway: six seconds, and the moment the exit's mouth takes to let it out.
constexpr int TRAVEL_INSIDE_MS = 6000 + 32;

// One look at the passage harvester: where it was, whether it was hidden, and the game time of the look.
struct HarvesterLook {
    float x = 0.0f, y = 0.0f;
    bool hidden = false;
    int timeMs = 0;
};

// The looks at the passage harvester in the program's output.
std::vector<HarvesterLook> HarvesterLooks(const std::string& output) {
    std::vector<HarvesterLook> looks;
    for (const textpattern::groups_t& m : textpattern::FindAll(
             output,
             R"re(^monster_passage_harvester: \S+ origin \((\S+) (\S+) \S+\) health \d+( hidden)?[^\n]*\n)re"
             // The trigger's name matches too, until it has fired and gone.
             R"re((?:monster_passage_harvester_trigger: [^\n]*\n)?\.\.\.\d+ entities at game time (\d+))re",
             textpattern::lines_t::EACH_LINE)) {
        looks.push_back({std::stof(m[1]), std::stof(m[2]), !m[3].empty(), std::stoi(m[4])});
    }
    return looks;
}

// Looks at the harvester every five frames after a player walks into its trigger.
constexpr int PASSAGE_LOOKS = 250;
constexpr int NO_SAVE = -1;

// The harvester by the monsters map's passage is woken by its trigger as a player walks in: it walks up to the
// entrance's mouth, where the reaction the entrance offers puts it, and climbs in out of sight; six seconds of game
// time later it comes out where the exit's offset puts a monster leaving by it, and stays out. The game time each
// look prints bounds how long it was inside. The game may be saved and loaded again before the player wakes it, or
// before a look given;
// with looks given to stand on the exit, the player stands where the harvester would come out from the first of them
// to the second, which keeps it inside, looking again every three seconds, until he is gone.
struct PassagePlay {
    bool saveBeforeWaking = false;
    int saveBeforeLook = NO_SAVE;
    int standOnTheExitFrom = NO_SAVE;
    int standOnTheExitTo = NO_SAVE;
};

// How much longer a harvester stays inside each time it finds the exit blocked.
constexpr int BLOCKED_EXIT_RETRY_MS = 3000;

void ExpectTheHarvesterThroughThePassage(const std::string& file, const PassagePlay& play) {
    const std::string reaction = datasetvalues::MapValue("monsters", "passage_entrance", "def_reaction");
    ASSERT_FALSE(reaction.empty()) << "the passage's entrance offers a reaction";
    EXPECT_EQ(datasetvalues::DefValue("ai_world.def", reaction, "effect"), "Passageway");
    EXPECT_EQ(datasetvalues::MapValue("monsters", "passage_entrance", "target"), "passage_exit");
    const MapPoint mouth = Beside("passage_entrance", datasetvalues::DefValue("ai_world.def", reaction,
                                                                              "touchoffset_all"));
    const MapPoint exit = Beside("passage_exit", datasetvalues::MapValue("monsters", "passage_exit", "exit_offset"));
    const MapPoint backOut =
        Beside("passage_entrance", datasetvalues::MapValue("monsters", "passage_entrance", "exit_offset"));
    const MapPoint start =
        PointOf(datasetvalues::MapValue("monsters", "monster_passage_harvester", "origin"));
    const MapPoint trigger =
        PointOf(datasetvalues::MapValue("monsters", "monster_passage_harvester_trigger", "origin"));
    std::string commands = "god\nnotarget\nwait 30\nentityState monster_passage_harvester\n";
    // Into the trigger south-east of the harvester, facing north.
    const std::string inTheTrigger = processoutput::StandAt(trigger.x + 64.0f, trigger.y - 64.0f, 90);
    if (play.saveBeforeWaking) {
        commands += "saveGame passage\nloadGame passage\nwait 5\n";
    }
    commands += inTheTrigger;
    for (int i = 0; i < PASSAGE_LOOKS; i++) {
        commands += "wait 5\n";
        if (i == play.saveBeforeLook) {
            commands += "saveGame passage\nloadGame passage\n";
        }
        if (i == play.standOnTheExitFrom) {
            commands += processoutput::StandAt(exit.x, exit.y, 180);
        }
        if (i == play.standOnTheExitTo) {
            commands += inTheTrigger;
        }
        commands += "entityState monster_passage_harvester\n";
    }
    commands += "quit\n";
    const EngineRun run = RunOnTheMonstersMap(file, commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::vector<HarvesterLook> looks = HarvesterLooks(run.output);
    ASSERT_EQ(looks.size(), static_cast<size_t>(PASSAGE_LOOKS + 1)) << Tail(run.output);
    ASSERT_FALSE(looks.front().hidden) << "it starts in the passage";
    EXPECT_NEAR(looks.front().x, start.x, 1.0f);
    EXPECT_NEAR(looks.front().y, start.y, 1.0f);
    size_t in = 0;
    while (in < looks.size() && !looks[in].hidden) {
        in++;
    }
    ASSERT_LT(in, looks.size()) << "the harvester never climbed into the passage\n" << Tail(run.output);
    size_t out = in;
    while (out < looks.size() && looks[out].hidden) {
        out++;
    }
    ASSERT_LT(out, looks.size()) << "the harvester never came out of the passage\n" << Tail(run.output);
    // The first look is the one before the player walks in.
    const auto whileInside = [&](int look) {
        return look == NO_SAVE || (in < static_cast<size_t>(look) + 1 && static_cast<size_t>(look) + 1 < out);
    };
    ASSERT_TRUE(whileInside(play.saveBeforeLook) && whileInside(play.standOnTheExitFrom))
        << "the game was not saved, or the player not put on the exit, with the harvester inside: it went in at look "
        << in << " and came out at look " << out;
    // A walk to a point ends within 16 units of it along each axis.
    EXPECT_NEAR(looks[in].x, mouth.x, 17.0f) << "it climbed in where the entrance's reaction puts it";
    EXPECT_NEAR(looks[in].y, mouth.y, 17.0f) << "it climbed in where the entrance's reaction puts it";
    // Seen at most a look after it came out: at a walk, a few units on. Inside for seven seconds, it may take the
    // entrance too.
    const auto cameOutBy = [&](const MapPoint& place) {
        return std::hypot(looks[out].x - place.x, looks[out].y - place.y) < 8.0f;
    };
    const bool mayTakeTheEntrance = play.standOnTheExitFrom != NO_SAVE;
    EXPECT_TRUE(cameOutBy(exit) || (mayTakeTheEntrance && cameOutBy(backOut)))
        << "it came out at (" << looks[out].x << " " << looks[out].y << "), not where the exit puts a monster leaving "
        << "by it, (" << exit.x << " " << exit.y << ")" << (mayTakeTheEntrance ? ", nor the entrance" : "");
    for (size_t i = out; i < looks.size(); i++) {
        EXPECT_FALSE(looks[i].hidden) << "it went in again " << looks[i].timeMs - looks[out].timeMs << " ms later";
    }
    const int blocked = static_cast<int>(
        textpattern::FindAll(run.output, "Passageway exit blocked", textpattern::lines_t::EACH_LINE).size());
    if (play.standOnTheExitFrom == NO_SAVE) {
        EXPECT_EQ(blocked, 0) << Tail(run.output);
    } else {
        EXPECT_GT(blocked, 0) << "the player on the exit did not keep the harvester inside\n" << Tail(run.output);
    }
    // Inside from after the last look that saw it out to before the first that saw it out again.
    const int shortest = looks[out - 1].timeMs - looks[in].timeMs;
    const int longest = looks[out].timeMs - looks[in - 1].timeMs;
    const int inside = TRAVEL_INSIDE_MS + blocked * BLOCKED_EXIT_RETRY_MS;
    EXPECT_LE(shortest, inside) << "seen inside for " << shortest << " ms, blocked " << blocked << " times";
    EXPECT_GE(longest, inside) << "inside for at most " << longest << " ms, blocked " << blocked << " times";
    EXPECT_NE(run.output.find("the harvester climbed into passage_entrance"), std::string::npos) << Tail(run.output);
    EXPECT_EQ(run.output.find("useThisPassageway could not"), std::string::npos);
}

TEST(GameProcessMonsters, TheHarvesterWokenByThePassageClimbsInAndComesOutAtTheExitSixSecondsLater) {
    ExpectTheHarvesterThroughThePassage("passage_test.cfg", {});
}

// Saved and loaded again while it is inside (a little over four seconds after the player walks in, some way into its
// six seconds there), it still comes out at the exit when its six seconds are up.
TEST(GameProcessMonsters, TheHarvesterSavedInsideThePassageComesOutAtTheExitOnTimeAfterTheLoad) {
    ExpectTheHarvesterThroughThePassage("passage_save_test.cfg", {false, 52});
}

// Saved and loaded again before a player wakes it, it still finds the passage the entrance offers (the loaded game
// knows again which entities offer which reactions) and goes through it.
TEST(GameProcessMonsters, TheHarvesterWokenAfterALoadStillFindsThePassageAndGoesThrough) {
    ExpectTheHarvesterThroughThePassage("passage_load_test.cfg", {true});
}

// A player standing where the exit lets it out keeps it inside: it looks again every three seconds and comes out once
// he has stepped off (here some eight seconds after he walked into its trigger, two after it was first due out), by
// the exit or, inside for over seven seconds by then, by the entrance.
TEST(GameProcessMonsters, APlayerOnThePassagesExitKeepsTheHarvesterInsideUntilHeStepsOff) {
    ExpectTheHarvesterThroughThePassage("passage_blocked_test.cfg", {false, NO_SAVE, 60, 130});
}

}  // namespace
