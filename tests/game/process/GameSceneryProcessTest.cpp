// The demo map's floating mine in the engine with the real game module: it
// spawns from its entity definition, and triggered from the console it
// bursts, leaving its debris spawner with the shards it threw, while the
// mine itself stays (hidden) to float back later.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessScenery, TheDemoMapsMineBurstsIntoShardsWhenTriggered) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+trigger",
                                      "plaster_mine", "+wait", "5", "+remove", "wqDebrisSpawner", "+remove", "wqMine",
                                      "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Triggered 1 entities")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqDebrisSpawner entities removed")) << "the burst is under way\n" << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqMine entities removed")) << "the mine waits to come back\n" << run.output;
    EXPECT_EQ(run.output.find("mine_demo"), std::string::npos) << "no complaint names the mine\n" << run.output;
}

}  // namespace
