// The demo map's row of vault monsters in the engine with the real game
// module: the boss creature, droid, hunter and keeper each wake, do their
// one thing and say so, and the monster list shows all four; with monsters
// switched off the map plays without them.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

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

}  // namespace
