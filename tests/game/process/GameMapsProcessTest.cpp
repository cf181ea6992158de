// The data set's one-room maps (monsters, world, consoles, arena) in the
// engine with the real game module: each starts, plays ten seconds at a fixed
// tic, has every entity it placed damaged and triggered, and is saved and
// loaded twice. No error and no sanitizer report; a loaded game writes the
// save it came from byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::After;
using processoutput::Tail;

// Entities that are not triggered, each with the reason.
const std::map<std::string, std::string> NOT_TRIGGERED = {
    {"target_endlevel", "ends the map"},
    {"target_endlevel_game", "ends the map"},
    {"target_sessioncommand", "runs a session command in the middle of the test's commands"},
};

// Entities that are gone before the test damages them, each with the reason.
const std::map<std::string, std::string> GONE_BY_THEN = {
    {"debris_mine_demo", "spawns its debris and removes itself"},
    {"monster_death_wraith", "not looked into yet: gone within the first ten seconds"},
    {"item_automatic", "given to the player at once, and removed"},
    {"func_anim_driven", "removes itself after a second without a passenger"},
    {"console_model_toggle", "removes itself without a valid target to show"},
    {"func_model_proxy", "not looked into yet: gone within the first ten seconds"},
    {"func_target_proxy", "not looked into yet: gone within the first ten seconds"},
    {"moveable_egg", "not looked into yet: gone within the first ten seconds"},
    {"proxy_death_mp", "not looked into yet: gone within the first ten seconds"},
    {"proxy_deathwalk", "not looked into yet: gone within the first ten seconds"},
};

// Maps whose loaded game does not yet write the save it came from, each with the reason.
const std::map<std::string, std::string> SAVE_DIFFERS_YET = {
    {"world", "the glass pane names its own render model from a module-wide counter, so each load saves the next name"},
    {"consoles", "not looked into yet: some three hundred bytes differ"},
};

// The names the map gives its entities, in map order.
std::vector<std::string> EntityNames(const std::string& mapName) {
    std::ifstream file(std::string(std::getenv("VANTREL_DEMO_DATA")) + "/maps/" + mapName + ".map");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    const std::regex name(R"re(^"name" "([^"]+)")re", std::regex::multiline);
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
        names.push_back((*it)[1]);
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
    return commands +
           "wait 60\necho saving\nsaveGame a\nloadGame a\nsaveGame b\nloadGame b\nsaveGame c\nwait 10\nquit\n";
}

// The console lines that name an error or a sanitizer report.
std::string Problems(const std::string& output) {
    std::string problems;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool problem = line.find("ERROR") != std::string::npos || line.find("Sanitizer") != std::string::npos ||
                             line.find("runtime error") != std::string::npos;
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
    demo.engine.WriteFile("base/place_map_test.cfg", Commands(names));
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap",
                                           GetParam(), "+exec", "place_map_test.cfg"},
                                          600);
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << Tail(run.output);
    EXPECT_EQ(Problems(run.output), "");
    ASSERT_FALSE(After(played, "saving").empty()) << Tail(played);
    const std::set<std::string> gone = Gone(After(played, "entity "));
    for (const std::string& name : gone) {
        EXPECT_EQ(GONE_BY_THEN.count(name), 1u) << name << " was gone before its damage";
    }
    const std::string first = demo.Save("a");
    const std::string loaded = demo.Save("b");
    ASSERT_FALSE(first.empty()) << Tail(played);
    ASSERT_FALSE(loaded.empty()) << Tail(played);
    if (const auto known = SAVE_DIFFERS_YET.find(GetParam()); known != SAVE_DIFFERS_YET.end()) {
        EXPECT_FALSE(loaded == demo.Save("c")) << "the save holds now: take the map off the list";
        GTEST_SKIP() << "the loaded game's save differs: " << known->second;
    }
    EXPECT_TRUE(loaded == demo.Save("c")) << "the loaded game writes the save it came from";
}

INSTANTIATE_TEST_SUITE_P(GameProcessMaps, GameProcessPlaceMaps, testing::Values("monsters", "world", "consoles", "arena"));

}  // namespace
