// The demo map's defences in the engine with the real game module: the
// plaster room's eye base spawns its eye and the eye its tripwire, the cone
// gun spawns beside them, and the developer command that removes entities
// by class finds each of them once. The consoles map's mounted gun, switched
// on, turns to a player on either side of it and shoots him.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

TEST(GameProcessDefences, TheDemoMapsSecurityEyeAndConeGunSpawnFromTheirDefinitions) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run =
        engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+remove", "wqSecurityEye",
                    "+remove", "wqSecurityEyeBase", "+remove", "wqGun", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "1 wqSecurityEye entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSecurityEyeBase entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqGun entities removed")) << run.output;
    EXPECT_EQ(run.output.find("security_eye_demo"), std::string::npos) << "no complaint names the eye\n"
                                                                       << run.output;
}

// The player 150 units from the consoles map's mounted gun at each bearing, facing it, before and after the gun is
// switched on: the gun opens on him, turns to him and hits him within its first bursts. Among the bearings the
// eighth of a turn just clockwise of east, which the gun once never turned to.
TEST(GameProcessDefences, TheConsolesMapsMountedGunSwitchedOnShootsAPlayerOnEitherSideOfIt) {
    float gun[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::MapValue("consoles", "func_mounted_gun", "origin").c_str(), "%f %f %f",
                          &gun[0], &gun[1], &gun[2]),
              3);
    constexpr float DISTANCE = 150.0f;
    constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;
    for (const float bearing : {-30.0f, 30.0f}) {
        SCOPED_TRACE("bearing " + std::to_string(bearing));
        const float x = gun[0] + DISTANCE * std::cos(bearing * DEGREES_TO_RADIANS);
        const float y = gun[1] + DISTANCE * std::sin(bearing * DEGREES_TO_RADIANS);
        DemoEngine demo;
        demo.engine.LeaveOutLoadingPauses();
        demo.engine.WriteFile("base/turret_test.cfg",
                              "wait 30\nsetviewpos " + std::to_string(x) + " " + std::to_string(y) + " 70 " +
                                  std::to_string(bearing + 180.0f) +
                                  "\nwait 5\necho gun off\nentityState player1\ntrigger func_mounted_gun\nwait 200\n"
                                  "echo gun on\nentityState player1\nquit\n");
        const EngineRun run =
            demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "turret_test.cfg"}, 300);
        ASSERT_TRUE(processoutput::EndedCleanly(run));
        int health[2] = {};
        const char* const looks[] = {"gun off", "gun on"};
        for (int i = 0; i < 2; i++) {
            textpattern::groups_t m;
            ASSERT_TRUE(textpattern::Search(processoutput::After(run.output, looks[i]),
                                            R"re(\nplayer1: \S+ origin \([^)]*\) health (-?\d+))re", m))
                << looks[i] << "\n" << processoutput::Tail(run.output);
            health[i] = std::stoi(m[1]);
        }
        EXPECT_EQ(health[0], 100) << "unhurt before the gun is on";
        EXPECT_LT(health[1], health[0]) << "the gun never hit the player\n" << processoutput::Tail(run.output);
    }
}

}  // namespace
