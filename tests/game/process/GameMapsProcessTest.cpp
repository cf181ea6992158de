// The data set's one-room maps (monsters, world, consoles) in the engine with
// the real game module: each starts, plays ten seconds at a fixed tic, has
// every entity it placed damaged and triggered, and is saved and loaded
// twice. No error, no sanitizer report, every entity still found, and a
// loaded game writes the save it came from byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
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

// Ten seconds of game tics at the fixed sixty a second.
constexpr const char* TEN_SECONDS_OF_FRAMES = "600";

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

class GameProcessPlaceMaps : public testing::TestWithParam<std::string> {};

TEST_P(GameProcessPlaceMaps, PlaysTenSecondsTakesDamageAndTriggersAndLoadsItsOwnSave) {
    const std::vector<std::string> names = EntityNames(GetParam());
    ASSERT_FALSE(names.empty());
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+set", "g_monsters", "1",
                                          "+devmap", GetParam(), "+god", "+wait", TEN_SECONDS_OF_FRAMES,
                                          "+echo", "every-entity"};
    for (const std::string& name : names) {
        arguments.insert(arguments.end(), {"+damage", name, "10"});
        if (NOT_TRIGGERED.count(name) == 0) {
            arguments.insert(arguments.end(), {"+trigger", name});
        }
    }
    arguments.insert(arguments.end(), {"+wait", "60", "+echo", "saving", "+saveGame", "a", "+loadGame", "a",
                                       "+saveGame", "b", "+loadGame", "b", "+saveGame", "c", "+wait", "10", "+quit"});
    DemoEngine demo;
    const EngineRun run = demo.engine.Run(arguments, 900);
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << Tail(run.output);
    EXPECT_EQ(Problems(run.output), "");
    const std::string acted = After(played, "every-entity");
    ASSERT_FALSE(acted.empty()) << Tail(played);
    EXPECT_EQ(acted.find("entity not found"), std::string::npos) << "an entity of the map is gone\n" << Tail(acted);
    ASSERT_FALSE(After(acted, "saving").empty()) << Tail(acted);
    const std::string first = demo.Save("a");
    const std::string loaded = demo.Save("b");
    ASSERT_FALSE(first.empty()) << Tail(acted);
    ASSERT_FALSE(loaded.empty()) << Tail(acted);
    EXPECT_TRUE(first == loaded) << "saves of " << first.size() << " and " << loaded.size() << " bytes";
    EXPECT_TRUE(loaded == demo.Save("c")) << "the loaded game writes the save it came from";
}

INSTANTIATE_TEST_SUITE_P(DataSet, GameProcessPlaceMaps, testing::Values("monsters", "world", "consoles"));

}  // namespace
