// The consoles map's item cabinet in the engine with the real game module: a
// player stepping in front of it opens it; it stocks its shelf with a bolt
// cell for the bolt gun he carries, which he can take only once the opening
// is over.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

// The player's bolts on the first state line after the marker's echo, -1 when none shows.
int BoltsAfter(const std::string& output, const std::string& marker) {
    textpattern::groups_t bolts;
    const std::string after = processoutput::After(output, "\n" + marker);
    return textpattern::Search(after, R"re(player1: wqPlayer [^\n]* ammo_bolts=(\d+))re", bolts) ? std::stoi(bolts[1])
                                                                                                 : -1;
}

// Half a second in, the opening (the figure's two-second animation) still holds the cell; three seconds in it is
// the player's.
TEST(GameProcessCabinet, ThePlayerBeforeTheConsolesMapsCabinetOpensItAndTakesTheBoltCellItOffers) {
    std::istringstream origin(datasetvalues::MapValue("consoles", "func_item_cabinet", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the consoles map has no item cabinet";
    ASSERT_EQ(datasetvalues::MapValue("consoles", "item_cabinet_trigger", "target"), "func_item_cabinet");
    const int cellBolts = datasetvalues::DefInt("props_game.def", "item_bolts_game", "inv_ammo_bolts");
    ASSERT_GT(cellBolts, 0);
    // In the trigger, at arm's length from the shelves.
    const std::string before = "setviewpos " + std::to_string(x + 28.0f) + " " + std::to_string(y) + " 70 180\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/cabinet.cfg", "wait 60\necho closed\nentityState player1\n" + before +
                                                  "wait 30\necho opening\nentityState player1\n"
                                                  "wait 160\necho opened\nentityState player1\nquit\n");
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "cabinet.cfg"}, 120);
    ASSERT_FALSE(run.timedOut) << processoutput::Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << processoutput::Tail(run.output);
    const int bolts = BoltsAfter(run.output, "closed");
    ASSERT_GE(bolts, 0) << processoutput::Tail(run.output);
    EXPECT_EQ(BoltsAfter(run.output, "opening"), bolts) << "the cell was taken before the cabinet had opened";
    EXPECT_EQ(BoltsAfter(run.output, "opened"), bolts + cellBolts) << "the cabinet offered no bolt cell";
}

}  // namespace
