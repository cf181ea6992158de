// The demo map played as a new player plays it, in the engine with the real
// game module and no window: the vault's monsters notice a player who walks
// in among them and strike until the player's health drops, and "give all"
// hands out only items the data set defines. Runs count game frames
// (com_fixedTic), never the clock. "quit" typed at the terminal while the
// map loads ends the run once the map is loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::After;
using processoutput::Tail;
using processoutput::TrackedHealth;

// Exports of the tracked health, 300 frames apart: 45 seconds of game time.
constexpr int EXPORTS = 9;

TEST(GameProcessDemoPlay, TheVaultMonstersNoticeAPlayerAmongThemAndHurtIt) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    // Into the vault between its monsters, nowhere near the hall trigger that wakes the grunt. The health is
    // sampled once a second of game time while difficulty tracking is on, and exported every 300 frames: a
    // player the monsters killed exports nothing more, so the samples are read from every export there is.
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+set", "g_trackDDA", "1", "+devmap", "demo",
                                          "+wait", "10", "+setviewpos", "760", "200", "68", "0"};
    for (int i = 0; i < EXPORTS; i++) {
        arguments.insert(arguments.end(), {"+wait", "300", "+exportDDA", "vault_" + std::to_string(i)});
    }
    arguments.insert(arguments.end(), {"+echo", "vault-done", "+quit"});
    const EngineRun run = demo.engine.Run(arguments, 300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(After(run.output, "vault-done"), "") << Tail(run.output);
    std::vector<int> health;
    std::string files;
    for (int i = 0; i < EXPORTS; i++) {
        const std::string path = demo.engine.FindSaveFile("vault_" + std::to_string(i) + "__HEALTH.csv");
        if (!path.empty()) {
            const std::vector<int> samples = TrackedHealth(demo.engine.ReadFile(path));
            health.insert(health.end(), samples.begin(), samples.end());
            files += demo.engine.ReadFile(path);
        }
    }
    ASSERT_FALSE(health.empty()) << Tail(run.output);
    EXPECT_LT(*std::min_element(health.begin(), health.end()), 100) << "no vault monster hurt the player\n" << files;
}

TEST(GameProcessDemoPlay, GiveAllHandsOutOnlyDefinedItems) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+echo",
                                           "giving-all", "+give", "all", "+wait", "10", "+echo", "given-all",
                                           "+quit"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string given = After(run.output, "giving-all");
    ASSERT_NE(After(given, "given-all"), "") << Tail(run.output);
    const std::string giving = given.substr(0, given.find("given-all"));
    EXPECT_EQ(giving.find("Unknown classname"), std::string::npos) << giving;
}

// The line typed while the map loads is kept for when the load is done; it is not dropped with the keys
// pressed meanwhile.
TEST(GameProcessDemoPlay, QuitTypedWhileTheMapLoadsEndsTheRunOnceItIsLoaded) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.RunScripted({"+set", "com_fixedTic", "1", "+devmap", "demo"},
                                                  "Map Initialization", [] { return std::string("quit\n"); }, 120);
    ASSERT_FALSE(run.timedOut) << "the typed quit was dropped\n" << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_NE(run.log.find("Game Shutdown"), std::string::npos) << Tail(run.log);
}

// Each of the demo's three rooms is an area of its own under its own location name, as the HUD shows a developer
// walking through them: no room's name spreads into the next through the door or the arch.
TEST(GameProcessDemoPlay, EachRoomCarriesItsOwnLocationName) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "developer", "1", "+set",
                                           "g_printlocations", "1", "+devmap", "demo", "+wait", "10", "+echo",
                                           "rooms-named", "+quit"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(After(run.output, "rooms-named"), "") << Tail(run.output);
    EXPECT_EQ(run.output.find("overlaps"), std::string::npos) << Tail(run.output);
    EXPECT_EQ(run.output.find("didn't contact a portal"), std::string::npos) << Tail(run.output);
    const std::string path = demo.engine.FindSaveFile("demo_areas.txt");
    ASSERT_FALSE(path.empty()) << Tail(run.output);
    std::istringstream areas(demo.engine.ReadFile(path));
    std::vector<std::string> names;
    for (std::string line; std::getline(areas, line);) {
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        std::string name = line.substr(colon + 2);
        name.erase(name.find_last_not_of("\r") + 1);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hall", "Plaster_room", "Vault"}));
}

// As the README says: a listen server run as a developer keeps the asked-for count of artificial players
// in the match beside its own player.
TEST(GameProcessDemoPlay, AListenServerFillsItsMatchWithTheArtificialPlayersAskedFor) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    // The listen server takes any port the system gives it: no client joins.
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "developer", "1", "+set",
                                           "net_allowCheats", "1", "+set", "net_port", "-1", "+set",
                                           "g_artificialPlayerCount", "2", "+spawnServer", "demo", "+wait", "300",
                                           "+echo", "listing-players", "+listEntities", "+echo", "players-listed",
                                           "+quit"},
                                          180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // The developer's start-up list names the markers too: the echoes are the last of them.
    const size_t from = run.output.rfind("listing-players");
    const size_t to = run.output.rfind("players-listed");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << Tail(run.output);
    const std::string list = run.output.substr(from, to - from);
    size_t bots = 0;
    for (size_t at = list.find("player_artificial_mp"); at != std::string::npos;
         at = list.find("player_artificial_mp", at + 1)) {
        bots++;
    }
    EXPECT_EQ(bots, 2u) << list;
}

}  // namespace
