// Dormancy on the demo map, in the engine with the real game module: what no
// player can reach stops thinking, and "g_showDormant" prints the moment an
// awake entity leaves every player's areas. The player starts in the hall,
// visits the vault for a second, comes back and saves and loads the game.
// Runs count game frames (com_fixedTic), never the clock.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Between;
using processoutput::Tail;

constexpr const char* WENT_DORMANT = "Just went dormant!";

// The names of the demo map's entities that the map keeps awake ("neverDormant" "1"), in map order.
std::vector<std::string> NeverDormantNames() {
    std::ifstream file(testenvironment::Required("VANTREL_DEMO_DATA") + "/maps/demo.map");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    for (const textpattern::groups_t& entity : textpattern::FindAll(
             text, R"re(^"name" "([^"]+)"\n(?:"[^"]+" "[^"]*"\n)*?"neverDormant" "1")re",
             textpattern::lines_t::EACH_LINE)) {
        names.push_back(entity[1]);
    }
    return names;
}

// The line g_showDormant prints for the entity of that name and class.
std::string DormantLine(const std::string& name, const std::string& classname) {
    return " " + name + " (" + classname + ")  " + WENT_DORMANT;
}

TEST(GameProcessDormancy, WhatThePlayerLeftBehindSleepsWhatTheMapKeepsAwakeNeverDoesAndALoadKeepsTheClocks) {
    const std::vector<std::string> neverDormant = NeverDormantNames();
    ASSERT_GE(neverDormant.size(), 5u) << "the demo map keeps its movers and props awake";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_showDormant", "1", "+devmap", "demo", "+god", "+wait", "120",
         "+echo", "into-vault", "+setviewpos", "1000", "200", "68", "0", "+wait", "60", "+echo", "back-to-hall",
         "+setviewpos", "64", "288", "40", "0", "+wait", "120", "+echo", "saving", "+saveGame", "dormancy",
         "+loadGame", "dormancy", "+wait", "20", "+echo", "played-after-load", "+quit"},
        300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(After(run.output, "played-after-load"), "") << Tail(run.output);

    // The rooms the player never saw sleep from their spawn on without counting down from the start: an entity
    // spawned out of reach is not announced.
    const std::string inHall = Between(run.output, "Map Initialization", "into-vault");
    EXPECT_EQ(inHall.find(WENT_DORMANT), std::string::npos) << inHall;
    // Standing in the vault, the hall's items are out of reach; the vault's walker, woken there, is not.
    const std::string inVault = Between(run.output, "into-vault", "back-to-hall");
    EXPECT_NE(inVault.find(DormantLine("energy_cell_1", "zkItem")), std::string::npos) << inVault;
    EXPECT_EQ(inVault.find(DormantLine("vault_walker", "zkActor")), std::string::npos) << inVault;
    // Back in the hall, the walker the visit woke goes to sleep again.
    const std::string backInHall = Between(run.output, "back-to-hall", "saving");
    EXPECT_NE(backInHall.find(DormantLine("vault_walker", "zkActor")), std::string::npos) << backInHall;
    // What the map keeps awake is never announced, wherever the player is.
    const std::string played = After(run.output, "Map Initialization");
    for (const std::string& name : neverDormant) {
        EXPECT_EQ(played.find(" " + name + " ("), std::string::npos) << name << " went dormant";
    }
    // The loaded game holds every entity's dormancy clock: what sleeps behind the shut hall door does not start
    // counting again. (The door opens later in the run, which wakes the rooms behind it.)
    const std::string afterLoad = Between(run.output, "saving", "played-after-load");
    EXPECT_EQ(afterLoad.find(WENT_DORMANT), std::string::npos) << afterLoad;
}

}  // namespace
