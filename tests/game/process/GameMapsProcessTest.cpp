// The data set's one-room maps (monsters, world, consoles, arena) in the
// engine with the real game module: each starts, plays ten seconds at a fixed
// tic, has every entity it placed damaged and triggered, and is saved and
// loaded twice. No error, no warning outside the map's list and no sanitizer
// report; a loaded game writes the save it came from byte for byte, but for
// the names a load gives anew by design, and plays the next frame as a game
// loaded from its own save does.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/SavedBytes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Tail;
using savedbytes::Comparable;

// Entities that are not triggered, each with the reason.
const std::map<std::string, std::string> NOT_TRIGGERED = {
    {"target_endlevel", "ends the map"},
    {"target_endlevel_game", "ends the map"},
    {"target_sessioncommand", "runs a session command in the middle of the test's commands"},
};

// Entities that are gone before the test damages them, each with the reason.
const std::map<std::string, std::string> GONE_BY_THEN = {
    {"debris_mine_demo", "spawns its debris and removes itself"},
    {"monster_death_wraith", "a death walk's wraith: it removes itself while its player does not death walk"},
    {"item_automatic", "becomes its pickup as the player looks its way from the start, and removes itself"},
    {"func_anim_driven", "removes itself after a second without a passenger"},
    {"func_model_proxy", "a model proxy without a live owner and source removes itself"},
    {"func_target_proxy", "a model proxy without a live owner and source removes itself"},
    {"moveable_egg", "hatches after its seven seconds, bursts and removes itself"},
    {"proxy_death_mp", "a multiplayer corpse: it hides after the ragdoll's life and is removed a second later"},
    {"proxy_deathwalk", "a death walk's body: it removes itself while no player death walks"},
};

// Warnings each map's run may print, each with the reason it is no fault. Any other warning is a fault of the map's
// data or of the game.
const std::map<std::string, std::vector<std::string>> ALLOWED_WARNINGS = {
    // The centurion's waking script tries a second roar on purpose, to show that it only warns.
    {"monsters", {"centurionRoar() called more than once!"}},
    // The anim-driven mover warns as it removes itself after a second without a passenger.
    {"consoles", {"func_anim_driven existed for a second w/out a passenger"}},
};

// What a map's first save holds once its entities work, each with the reason: a string as the save writes one,
// its length first.
const std::map<std::string, std::pair<std::string, std::string>> SAVED_STRINGS = {
    {"consoles", {"models/demo/walker.md5mesh", "the model viewer shows its first definition's model on its target"}},
};

std::string SavedString(const std::string& text) {
    const auto length = static_cast<uint32_t>(text.size());
    std::string saved;
    for (int byte = 0; byte < 4; byte++) {
        saved += static_cast<char>((length >> (8 * byte)) & 0xffu);  // little-endian, as saves are written
    }
    return saved + text;
}

// The names the map gives its entities, in map order.
std::vector<std::string> EntityNames(const std::string& mapName) {
    std::ifstream file(testenvironment::Required("VANTREL_DEMO_DATA") + "/maps/" + mapName + ".map");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    for (const textpattern::groups_t& name :
         textpattern::FindAll(text, R"re(^"name" "([^"]+)")re", textpattern::lines_t::EACH_LINE)) {
        names.push_back(name[1]);
    }
    return names;
}

// The console commands of the run, written into a configuration file: the engine takes few commands from its
// command line. Ten seconds of tics at the fixed sixty a second, then each entity damaged and triggered after a
// line naming it, then the saves and loads.
std::string Commands(const std::vector<std::string>& names) {
    std::string commands = "god\nwait 600\n";
    for (const std::string& name : names) {
        commands += "echo entity " + name + "\ndamage " + name + " 10\n";
        if (NOT_TRIGGERED.count(name) == 0) {
            commands += "trigger " + name + "\n";
        }
    }
    // The first load renumbers the render world's handles and drops the test model tool: the frames played on
    // start from a loaded game.
    return commands + "wait 60\necho saving\nsaveGame a\nloadGame a\nsaveGame b\nloadGame b\nsaveGame c\n" +
           savedbytes::OneFrameOn("d") + "wait 10\nquit\n";
}

// The console lines that name an error, a warning not on the list, or a sanitizer report.
std::string Problems(const std::string& output, const std::vector<std::string>& allowedWarnings) {
    std::string problems;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        bool problem = line.find("ERROR") != std::string::npos || line.find("Sanitizer") != std::string::npos ||
                       line.find("runtime error") != std::string::npos;
        if (line.find("WARNING") != std::string::npos) {
            bool allowed = false;
            for (const std::string& part : allowedWarnings) {
                allowed = allowed || line.find(part) != std::string::npos;
            }
            problem = problem || !allowed;
        }
        if (problem) {
            problems += line + "\n";
        }
    }
    return problems;
}

// The entities the damage command no longer found, by the line naming each before it.
std::set<std::string> Gone(const std::string& output) {
    std::set<std::string> gone;
    std::istringstream lines(output);
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("entity not found") != std::string::npos) {
            gone.insert(current);
        } else if (line.rfind("entity ", 0) == 0) {
            current = line.substr(7, line.find_last_not_of(' ') - 6);
        }
    }
    return gone;
}

class GameProcessPlaceMaps : public testing::TestWithParam<std::string> {};

TEST_P(GameProcessPlaceMaps, PlaysTenSecondsTakesDamageAndTriggersAndLoadsItsOwnSave) {
    const std::vector<std::string> names = EntityNames(GetParam());
    ASSERT_FALSE(names.empty());
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/place_map_test.cfg", Commands(names));
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap",
                                           GetParam(), "+exec", "place_map_test.cfg"},
                                          600);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << Tail(run.output);
    const auto allowed = ALLOWED_WARNINGS.find(GetParam());
    EXPECT_EQ(Problems(run.output, allowed != ALLOWED_WARNINGS.end() ? allowed->second : std::vector<std::string>{}),
              "");
    ASSERT_FALSE(After(played, "saving").empty()) << Tail(played);
    const std::set<std::string> gone = Gone(After(played, "entity "));
    for (const std::string& name : gone) {
        EXPECT_EQ(GONE_BY_THEN.count(name), 1u) << name << " was gone before its damage";
    }
    const std::string first = demo.Save("a");
    const std::string loaded = demo.Save("b");
    ASSERT_FALSE(first.empty()) << Tail(played);
    ASSERT_FALSE(loaded.empty()) << Tail(played);
    if (const auto saved = SAVED_STRINGS.find(GetParam()); saved != SAVED_STRINGS.end()) {
        EXPECT_NE(first.find(SavedString(saved->second.first)), std::string::npos) << saved->second.second;
    }
    const std::string again = Comparable(demo.Save("c"));
    EXPECT_EQ(savedbytes::FirstDifference(again, Comparable(loaded)), -1)
        << "the loaded game writes the save it came from; -1 is no difference";
    const std::string onFromPlayed = Comparable(demo.Save("d_on"));
    ASSERT_FALSE(onFromPlayed.empty()) << Tail(played);
    EXPECT_EQ(savedbytes::FirstDifference(onFromPlayed, Comparable(demo.Save("d_loaded_on"))), -1)
        << "a loaded game plays the next frame as the game it was saved from; -1 is no difference";
}

// The output from the map's start on of a listen server on the arena running the commands and quitting; the run's
// failures (a time-out, an exit code, a problem printed but the allowed warnings) fail the test. The settings come
// before the map starts.
std::string PlayOnTheArena(const std::string& commands, const std::vector<std::string>& settings = {},
                           const std::vector<std::string>& allowedWarnings = {}) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/arena_test.cfg", commands + "quit\n");
    // The listen server takes any port the system gives it: no client joins.
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+set", "developer", "1",
                                          "+set", "net_allowCheats", "1", "+set", "net_port", "-1"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), {"+spawnServer", "arena", "+exec", "arena_test.cfg"});
    const EngineRun run = demo.engine.Run(arguments, 300);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    EXPECT_EQ(Problems(played, allowedWarnings), "");
    return played;
}

// A player on the arena who leaves his body in spirit walk leaves it in the multiplayer model every body wears
// there: the data set declares it on the player's own mesh, so the engine never stands in its default box for it.
TEST(GameProcessArena, ABodyLeftInSpiritWalkWearsThePlayersMeshNotTheDefaultModel) {
    const std::string played = PlayOnTheArena("wait 30\nspawn player_spiritproxy_demo\nwait 30\nentityState *proxy*\n"
                                              "echo listing models\nlistModels\necho models listed\n");
    EXPECT_NE(played.find(": wqSpiritProxy origin"), std::string::npos) << Tail(played);
    const std::string models = After(played, "listing models");
    const size_t end = models.find("models listed");
    ASSERT_NE(end, std::string::npos) << Tail(played);
    const std::string listing = models.substr(0, end);
    EXPECT_EQ(listing.find("model_multiplayer_vider"), std::string::npos) << listing;
    EXPECT_NE(listing.find("models/demo/player.md5mesh"), std::string::npos) << listing;
}

// A player killed on the arena leaves his body: it falls where he stood as a ragdoll of his own mesh, and is gone
// once its life is over.
TEST(GameProcessArena, AKilledPlayerLeavesHisBodyFallingAsARagdollThatGoesAfterItsLife) {
    const std::string played = PlayOnTheArena("wait 30\nkill 0\nwait 2\necho corpse_fresh\nentityState *deathproxy*\n"
                                              "wait 40\necho corpse_fallen\nentityState *deathproxy*\n"
                                              "wait 200\necho corpse_gone\nentityState *deathproxy*\n"
                                              "echo corpse_done\n");
    processoutput::Place fresh;
    processoutput::Place fallen;
    ASSERT_TRUE(processoutput::OriginAfter(played, "\ncorpse_fresh", "wqMPDeathProxy_", fresh)) << Tail(played);
    ASSERT_TRUE(processoutput::OriginAfter(played, "\ncorpse_fallen", "wqMPDeathProxy_", fallen)) << Tail(played);
    // The body lies on the floor (the arena's floor is at 0), fallen from where it stood.
    EXPECT_LE(fallen.z, fresh.z) << Tail(played);
    EXPECT_GE(fallen.z, -2.0f) << "the body fell into the floor\n" << Tail(played);
    EXPECT_NEAR(fallen.x, fresh.x, 48.0f);
    EXPECT_NEAR(fallen.y, fresh.y, 48.0f);
    const std::string gone = After(played, "\ncorpse_gone");
    EXPECT_EQ(gone.substr(0, gone.find("corpse_done")).find("wqMPDeathProxy_"), std::string::npos) << gone;
}

// The number of every multiplayer corpse that "entityState" listed with its height, in order. A corpse's origin is
// its body's centre.
std::vector<std::pair<std::string, float>> CorpseHeights(const std::string& output) {
    const std::string name = R"re(^wqMPDeathProxy_player_deathproxy_mp_(\d+): )re";
    const std::string pattern = name + R"re(wqMPDeathProxy origin \(\S+ \S+ (\S+)\))re";
    std::vector<std::pair<std::string, float>> heights;
    for (const textpattern::groups_t& place : textpattern::FindAll(output, pattern, textpattern::lines_t::EACH_LINE)) {
        heights.emplace_back(place[1], std::stof(place[2]));
    }
    return heights;
}

// The numbers of the entities a text names by pattern, the number the pattern's first group.
std::set<std::string> NumbersNamed(const std::string& output, const std::string& pattern) {
    std::set<std::string> numbers;
    for (const textpattern::groups_t& named : textpattern::FindAll(output, pattern)) {
        numbers.insert(named[1]);
    }
    return numbers;
}

// Artificial players fight a match on the arena: each one killed leaves his body on the floor where he fell. A bot
// aiming down at its enemy once looked straight up instead, and its body, posed with that look, started lying
// half into the floor: pushed out with a warning, it popped up. A body that starts in another one lying there is
// pushed out of it, as bodies are out of anything solid.
TEST(GameProcessArena, TheBodiesOfPlayersKilledInABotMatchStartOnTheFloor) {
    constexpr int LOOKS = 40;
    std::string looks;
    for (int look = 0; look < LOOKS; look++) {
        looks += "wait 25\necho corpse_look\nentityState *deathproxy*\n";
    }
    const std::string played =
        PlayOnTheArena(looks, {"+set", "g_artificialPlayerCount", "3"}, {": body 'body' stuck in "});
    ASSERT_NE(played.find(" was killed by "), std::string::npos) << "nobody was killed\n" << Tail(played);
    const std::set<std::string> corpses = NumbersNamed(played, R"re(wqMPDeathProxy_player_deathproxy_mp_(\d+))re");
    const std::string stuckIn = R"re(: body 'body' stuck in (\d+) )re";
    for (const std::string& number : NumbersNamed(played, stuckIn)) {
        EXPECT_EQ(corpses.count(number), 1u) << "a body started in entity " << number << ", not in another body\n"
                                             << Tail(played);
    }
    // A body pushed out of another one goes along the other's face nearest to it: down, the floor stops it, but up
    // it may be seen in the air over the other at a look: those bodies are left out here.
    const std::set<std::string> pushed =
        NumbersNamed(played, R"re(wqMPDeathProxy_player_deathproxy_mp_(\d+)(?=: body 'body' stuck in ))re");
    const std::vector<std::pair<std::string, float>> heights = CorpseHeights(played);
    ASSERT_FALSE(heights.empty()) << Tail(played);
    // A body lying on its side has its centre 11 over the floor; standing, it is posed 30 over his feet, lifted a
    // little as it starts.
    for (const auto& [number, z] : heights) {
        if (pushed.count(number) == 0) {
            EXPECT_GE(z, 10.0f) << "body " << number << " lay in the floor";
            EXPECT_LE(z, 40.0f) << "body " << number << " floated over the floor";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GameProcessMaps, GameProcessPlaceMaps, testing::Values("monsters", "world", "consoles", "arena"));

}  // namespace
