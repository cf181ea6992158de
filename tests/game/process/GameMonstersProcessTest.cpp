// The demo map's row of vault monsters in the engine with the real game
// module: the boss creature, droid, hunter and keeper each wake, do their
// one thing and say so, and the monster list shows all four; with monsters
// switched off the map plays without them. On the monsters map, a player put
// into the monsters' wall-walk zone keeps the world's gravity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Tail;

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
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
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
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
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
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/wallwalk_zone_test.cfg",
                          std::string("god\nwait 30\n") + INTO_THE_WALLWALK_ZONE +
                              "\nwait 30\necho put there\nentityState player1\n"
                              "setviewpos 64 64 70 0\nwait 5\nteleport ai_wallwalk_zone\nwait 30\n"
                              "echo teleported there\nentityState player1\nquit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap",
                                           "monsters", "+exec", "wallwalk_zone_test.cfg"},
                                          300);
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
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
        EXPECT_EQ(m[4] + " " + m[5] + " " + m[6], "0 0 -1066") << way << ": " << m[0];
    }
}

}  // namespace
