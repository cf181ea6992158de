// The maps' healers in the engine with the real game module. The world map's
// health spore: a hurt player set down on it is healed by the spore's health
// once; hurt again and set down on it again, the spent spore gives nothing
// more (it comes back only in multiplayer). The consoles map's health basin:
// a hurt player stepping in front of it makes it puke, which heals him from
// its pool until the pool runs dry.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

constexpr int WOUND = 30;

using processoutput::HealthAfter;

TEST(GameProcessHealing, TheWorldMapsSporeHealsAHurtPlayerOnceInSinglePlayer) {
    std::istringstream origin(datasetvalues::MapValue("world", "func_health_spore", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the world map has no health spore";
    const std::string onSpore = processoutput::StandAt(x, y, 0);
    // Beside the spore, clear of the rail shuttle south of it.
    const std::string offSpore = processoutput::StandAt(x + 150.0f, y, 0);
    const std::string wound = "damage player1 " + std::to_string(WOUND) + "\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/spore.cfg", "wait 60\n" + offSpore + wound + "wait 10\necho hurt\nentityState player1\n" +
                                                onSpore + "wait 30\necho healed\nentityState player1\n" + offSpore +
                                                wound + "wait 10\necho hurt_again\nentityState player1\n" + onSpore +
                                                "wait 30\necho spent\nentityState player1\nquit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "world", "+exec", "spore.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const int heal = datasetvalues::DefInt("world_game.def", "func_health_spore", "health");
    ASSERT_GT(heal, 0);
    const int hurt = HealthAfter(run.output, "hurt");
    ASSERT_GT(hurt, 0) << processoutput::Tail(run.output);
    EXPECT_EQ(HealthAfter(run.output, "healed"), hurt + heal) << "the spore did not heal the hurt player";
    const int hurtAgain = HealthAfter(run.output, "hurt_again");
    EXPECT_EQ(hurtAgain, hurt + heal - WOUND);
    EXPECT_EQ(HealthAfter(run.output, "spent"), hurtAgain) << "the spent spore healed again";
}

// The consoles map's basin stands at this point facing east; its trigger reaches 80 units in front of it.
std::string BeforeTheBasin() {
    std::istringstream origin(datasetvalues::MapValue("consoles", "func_health_basin", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    origin >> x >> y;
    return processoutput::StandAt(x + 40.0f, y, 180);
}

// The pool of 100 heals the first wound of 30 whole and 70 of the second wound of 75; the third wound stays.
TEST(GameProcessHealing, TheConsolesMapsBasinHealsFromItsPoolUntilItRunsDry) {
    ASSERT_EQ(datasetvalues::DefInt("props_game.def", "func_health_basin", "maxHealth"), 100);
    const std::string away = "setviewpos 900 300 70 0\n";
    // Long enough for the puke, its turn back to idle and the trigger's next touch.
    const std::string visit = BeforeTheBasin() + "wait 300\n" + away;
    std::string commands = "wait 60\n";
    int visitNumber = 0;
    for (int wound : {30, 75, 10}) {
        const std::string label = "visit" + std::to_string(++visitNumber);
        commands += away + "damage player1 " + std::to_string(wound) + "\nwait 10\necho " + label +
                    "_hurt\nentityState player1\n" + visit + "wait 10\necho " + label + "_left\nentityState player1\n";
    }
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/basin.cfg", commands + "quit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "basin.cfg"},
                                          180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(HealthAfter(run.output, "visit1_hurt"), 70) << processoutput::Tail(run.output);
    EXPECT_EQ(HealthAfter(run.output, "visit1_left"), 100) << "the basin did not heal the whole first wound";
    ASSERT_EQ(HealthAfter(run.output, "visit2_hurt"), 25);
    EXPECT_EQ(HealthAfter(run.output, "visit2_left"), 95) << "the pool's last 70";
    ASSERT_EQ(HealthAfter(run.output, "visit3_hurt"), 85);
    EXPECT_EQ(HealthAfter(run.output, "visit3_left"), 85) << "the dry basin healed";
}

}  // namespace
