// The demo map's vault grunt in the engine with the real game module: a
// player stepping into the trigger before the hall door gives it the player
// as its enemy; the grunt comes from the vault through the arch, the plaster
// room and the hall door (which opens for it) to the player, who has gone
// back into the hall's west side. The monster list shows it hunting while it
// is on its way; the health the player's difficulty tracking samples each
// second falls once its shots land; and a console "damage" that gibs it
// leaves the demo figure's two halves where it stood.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::After;
using processoutput::Tail;
using processoutput::TrackedHealth;

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        count++;
    }
    return count;
}

TEST(GameProcessGrunt, TheVaultGruntComesThroughTheHallDoorHurtsThePlayerAndGibs) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    // Into the trigger before the door, then back to the hall's west side: the grunt has the whole way to come.
    // The player's health is sampled once a second while difficulty tracking is on, and exported at the end. The
    // grunt, once there, may well kill him: his death is kept from ending the game, which would close the map.
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+set", "g_trackDDA", "1", "+set", "g_testDeath",
                                      "1", "+devmap", "demo",
                                      "+wait", "10", "+setviewpos", "352", "192", "69", "0", "+wait", "2",
                                      "+setviewpos", "64", "192", "69", "0", "+wait", "120", "+echo",
                                      "grunt-on-its-way", "+listMonsters", "+wait", "3000", "+echo", "grunt-done",
                                      "+exportDDA", "grunt_fight", "+damage", "vault_grunt", "200", "+wait", "5",
                                      "+echo", "grunt-gibbed", "+listEntities", "+quit"},
                                     240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << run.output.substr(0, 20000);
    const std::string hunting = After(played, "the grunt has its enemy");
    ASSERT_FALSE(hunting.empty()) << Tail(played);
    const std::string listed = After(hunting, "grunt-on-its-way");
    ASSERT_FALSE(listed.empty()) << Tail(played);
    const std::string listLine = listed.substr(0, listed.find("monsters"));
    EXPECT_NE(listLine.find("monster_demo_grunt"), std::string::npos) << listLine;
    EXPECT_NE(listLine.find("vault_grunt"), std::string::npos) << listLine;
    EXPECT_NE(listLine.find("state_hunt"), std::string::npos) << listLine;

    // Within 160 units of the player, who stands 300 units inside the hall: it came through the door.
    EXPECT_NE(After(hunting, "the grunt reached its enemy"), "")
        << "the grunt never came through the door to the player\n" << Tail(played);
    EXPECT_NE(After(played, "grunt-done"), "") << Tail(played);

    // Its shots reach the player: full health at first, less later. It shoots as it comes, before it is in reach
    // to strike: the first loss the samples show is one of its shots.
    const std::string healthFile = engine.FindSaveFile("grunt_fight__HEALTH.csv");
    ASSERT_NE(healthFile, "") << Tail(played);
    const std::vector<int> health = TrackedHealth(engine.ReadFile(healthFile));
    ASSERT_GE(health.size(), 10u) << engine.ReadFile(healthFile);
    EXPECT_EQ(health.front(), 100);
    EXPECT_LT(health.back(), 100) << "the grunt's shots never hurt the player\n" << engine.ReadFile(healthFile);
    const auto firstLoss = std::find_if(health.begin(), health.end(), [](int sampled) { return sampled < 100; });
    ASSERT_TRUE(firstLoss != health.end()) << engine.ReadFile(healthFile);
    EXPECT_EQ(100 - *firstLoss, datasetvalues::DefInt("grunt.def", "damage_demo_grunt_shot", "damage"))
        << "the player's first loss of health was not one of the grunt's shots\n" << engine.ReadFile(healthFile);

    // Killed by damage that gibs, far below its gib health: it bursts into the two halves and dies once.
    const std::string gibbed = After(played, "grunt-gibbed");
    ASSERT_NE(gibbed, "") << Tail(played);
    EXPECT_EQ(Occurrences(After(played, "grunt-done"), "the grunt died"), 1u) << Tail(played);
    EXPECT_EQ(Occurrences(gibbed, ": ragdoll_demo_figure_gib_upper "), 1u) << gibbed;
    EXPECT_EQ(Occurrences(gibbed, ": ragdoll_demo_figure_gib_lower "), 1u) << gibbed;
}

}  // namespace
