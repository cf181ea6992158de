// The maps' healers in the engine with the real game module. The world map's
// health spore: a hurt player set down on it is healed by the spore's health
// once; hurt again and set down on it again, the spent spore gives nothing
// more (it comes back only in multiplayer).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int WOUND = 30;

// The player's health on the first state line after the marker's echo, -1 when none shows.
int HealthAfter(const std::string& output, const std::string& marker) {
    textpattern::groups_t health;
    const std::string after = processoutput::After(output, "\n" + marker);
    return textpattern::Search(after, R"re(player1: wqPlayer origin \([^)]*\) health (-?\d+))re", health)
               ? std::stoi(health[1])
               : -1;
}

TEST(GameProcessHealing, TheWorldMapsSporeHealsAHurtPlayerOnceInSinglePlayer) {
    std::istringstream origin(datasetvalues::MapValue("world", "func_health_spore", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the world map has no health spore";
    const std::string onSpore = "setviewpos " + std::to_string(x) + " " + std::to_string(y) + " 70 0\n";
    // Beside the spore, clear of the rail shuttle south of it.
    const std::string offSpore = "setviewpos " + std::to_string(x + 150.0f) + " " + std::to_string(y) + " 70 0\n";
    const std::string wound = "damage player1 " + std::to_string(WOUND) + "\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/spore.cfg", "wait 60\n" + offSpore + wound + "wait 10\necho hurt\nentityState player1\n" +
                                                onSpore + "wait 30\necho healed\nentityState player1\n" + offSpore +
                                                wound + "wait 10\necho hurt_again\nentityState player1\n" + onSpore +
                                                "wait 30\necho spent\nentityState player1\nquit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "world", "+exec", "spore.cfg"}, 120);
    ASSERT_FALSE(run.timedOut) << processoutput::Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << processoutput::Tail(run.output);
    const int heal = datasetvalues::DefInt("world_game.def", "func_health_spore", "health");
    ASSERT_GT(heal, 0);
    const int hurt = HealthAfter(run.output, "hurt");
    ASSERT_GT(hurt, 0) << processoutput::Tail(run.output);
    EXPECT_EQ(HealthAfter(run.output, "healed"), hurt + heal) << "the spore did not heal the hurt player";
    const int hurtAgain = HealthAfter(run.output, "hurt_again");
    EXPECT_EQ(hurtAgain, hurt + heal - WOUND);
    EXPECT_EQ(HealthAfter(run.output, "spent"), hurtAgain) << "the spent spore healed again";
}

}  // namespace
