// The demo map's hall game trigger in the engine with the real game module:
// a player set down inside it has the map script print the trigger's and
// the player's names and count the entry into the trigger's spawn keys;
// set down outside again, the untrigger phase prints that it was left. The
// map binds its calls without a warning.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessTrigger, ThePlayerSteppingIntoTheHallGameTriggerRunsItsScriptCalls) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+setviewpos",
                                      "156", "332", "69", "0", "+wait", "30", "+setviewpos", "288", "200", "69", "0",
                                      "+wait", "60", "+listSpawnArgs", "hall_game_trigger", "+quit"},
                                     120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t entered = run.output.find("demo: player1 entered hall_game_trigger");
    const size_t left = run.output.find("demo: the hall game trigger was left");
    const size_t count = run.output.find("\"demo_entries\"  \"1\"");
    ASSERT_NE(entered, std::string::npos) << run.output;
    ASSERT_NE(left, std::string::npos) << run.output;
    EXPECT_LT(entered, left) << run.output;
    EXPECT_NE(count, std::string::npos) << "the count function keeps its count in the trigger's key\n" << run.output;
    EXPECT_EQ(run.output.find("wqFuncParmAccessor:"), std::string::npos) << "the map's script calls bind cleanly\n"
                                                                         << run.output;
    EXPECT_EQ(run.output.find("demo: player1 entered", entered + 1), std::string::npos) << "entered once";
}

}  // namespace
