// The demo map's hall glow in the engine with the real game module: the map
// spawns it through its entity definition as the game's effect entity, its
// effect declaration is read from the data set, and the developer command
// that removes entities by class finds exactly it and the glow the hall's
// energy node lit beside it.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessFx, TheDemoMapSpawnsTheHallGlowAsTheGamesEffectEntity) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run(
        {"+devmap", "demo", "+wait", "2", "+remove", "wqEntityFx", "+remove", "wqEntityFx", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "2 wqEntityFx entities removed")) << run.output;
    EXPECT_EQ(run.output.find("demo_glow"), std::string::npos) << "no complaint names the declaration\n" << run.output;
}

}  // namespace
