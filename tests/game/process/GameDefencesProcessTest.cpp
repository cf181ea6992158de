// The demo map's defences in the engine with the real game module: the
// plaster room's eye base spawns its eye and the eye its tripwire, the cone
// gun spawns beside them, and the developer command that removes entities
// by class finds each of them once.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessDefences, TheDemoMapsSecurityEyeAndConeGunSpawnFromTheirDefinitions) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run =
        engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+remove", "wqSecurityEye",
                    "+remove", "wqSecurityEyeBase", "+remove", "wqGun", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSecurityEye entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSecurityEyeBase entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqGun entities removed")) << run.output;
    EXPECT_EQ(run.output.find("security_eye_demo"), std::string::npos) << "no complaint names the eye\n"
                                                                       << run.output;
}

}  // namespace
