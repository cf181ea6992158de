// The demo map's energy node in the engine with the real game module: it
// spawns from its entity definition, lights up with its energy's effect
// once the map runs and keeps it while lit, and the developer command that removes entities by
// class finds the node and, beside the hall glow, the effect it lit.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessEnergyNode, TheDemoMapsEnergyNodeLightsUpWithItsEnergysEffectAndKeepsItLit) {
    // Soon after the start, and long after the hall glow's own three-second run has ended.
    for (const char* frames : {"10", "400"}) {
        DemoEngine demo;
        demo.engine.LeaveOutLoadingPauses();
        const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", frames, "+remove",
                                               "wqEntityFx", "+remove", "wqEnergyNode", "+quit"});
        ASSERT_TRUE(processoutput::EndedCleanly(run)) << frames;
        EXPECT_TRUE(HasLine(run.output, "2 wqEntityFx entities removed"))
            << "the hall glow and the node's glow after " << frames << " frames\n"
            << run.output;
        EXPECT_TRUE(HasLine(run.output, "1 wqEnergyNode entities removed")) << run.output;
        EXPECT_EQ(run.output.find("energy_demo_glow"), std::string::npos) << "no complaint names the energy\n"
                                                                          << run.output;
    }
}

}  // namespace
