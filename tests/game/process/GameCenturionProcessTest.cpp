// The demo map's vault centurion in the engine with the real game module:
// when the map starts it roars once (its second roar only warns) and finds
// the vault's grunt as the nearest monster; the monster list shows it.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::After;
using processoutput::Tail;

TEST(GameProcessCenturion, TheVaultCenturionRoarsOnceAndFindsTheGrunt) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "30", "+echo",
                                      "centurion-listed", "+listMonsters", "+quit"},
                                     180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << run.output.substr(0, 20000);
    EXPECT_NE(played.find("the centurion roared"), std::string::npos) << Tail(played);
    EXPECT_NE(played.find("centurionRoar() called more than once!"), std::string::npos) << Tail(played);
    EXPECT_NE(played.find("the centurion found vault_grunt nearby"), std::string::npos) << Tail(played);
    const std::string listed = After(played, "centurion-listed");
    EXPECT_NE(listed.find("vault_centurion"), std::string::npos) << Tail(played);
}

}  // namespace
