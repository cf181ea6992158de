// The maps' pickup dispensers in the engine with the real game module. The
// consoles map's item cabinet: a player stepping in front of it opens it; it
// stocks its shelf with a bolt cell for the bolt gun he carries, which he can
// take only once the opening is over. The world map's item spawner: it
// becomes a bolt cell as the player looks its way, and one spawned behind
// him waits until he turns round. The consoles map's soul: it glows where it
// waits, and its glows go with it when the player takes it.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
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

// The line after the marker's echo line, "" when there is none.
std::string StateLineAfter(const std::string& output, const std::string& marker) {
    const std::string after = processoutput::After(output, "\n" + marker);
    const size_t start = after.find('\n', 1);
    return start == std::string::npos ? "" : after.substr(start + 1, after.find('\n', start + 1) - start - 1);
}

// Half a second in, the opening (the figure's two-second animation) still holds the cell; three seconds in it is
// the player's.
TEST(GameProcessSupplies, ThePlayerBeforeTheConsolesMapsCabinetOpensItAndTakesTheBoltCellItOffers) {
    std::istringstream origin(datasetvalues::MapValue("consoles", "func_item_cabinet", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the consoles map has no item cabinet";
    ASSERT_EQ(datasetvalues::MapValue("consoles", "item_cabinet_trigger", "target"), "func_item_cabinet");
    const int cellBolts = datasetvalues::DefInt("props_game.def", "item_bolts_game", "inv_ammo_bolts");
    ASSERT_GT(cellBolts, 0);
    // In the trigger, at arm's length from the shelves.
    const std::string before = processoutput::StandAt(x + 28.0f, y, 180);
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/cabinet.cfg", "wait 60\necho closed\nentityState player1\n" + before +
                                                  "wait 30\necho opening\nentityState player1\n"
                                                  "wait 160\necho opened\nentityState player1\nquit\n");
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "cabinet.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const int bolts = BoltsAfter(run.output, "closed");
    ASSERT_GE(bolts, 0) << processoutput::Tail(run.output);
    EXPECT_EQ(BoltsAfter(run.output, "opening"), bolts) << "the cell was taken before the cabinet had opened";
    EXPECT_EQ(BoltsAfter(run.output, "opened"), bolts + cellBolts) << "the cabinet offered no bolt cell";
}

TEST(GameProcessSupplies, AnItemSpawnerBecomesABoltCellOnlyOnceThePlayerLooksItsWay) {
    std::istringstream origin(datasetvalues::MapValue("world", "item_automatic", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the world map has no item spawner";
    const int cellBolts = datasetvalues::DefInt("props_game.def", "item_bolts_game", "inv_ammo_bolts");
    ASSERT_GT(cellBolts, 0);
    // The map's spawner lies within the field of view of the player's start; the second one is spawned east of a
    // player facing west, then he turns east, and last he walks onto each cell.
    const std::string commands =
        "wait 30\necho started\nentityState item_automatic\nentityState player1\n"
        "setviewpos 400 400 70 180\nspawn item_automatic name behind origin \"600 400 1\"\nwait 30\n"
        "echo facing_away\nentityState behind\nsetviewpos 400 400 70 0\nwait 30\necho turned\nentityState behind\n"
        "setviewpos 600 400 70 0\nwait 30\necho first_cell\nentityState player1\nsetviewpos " +
        std::to_string(x) + " " + std::to_string(y) + " 70 0\nwait 30\necho second_cell\nentityState player1\nquit\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/spawner.cfg", commands);
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "world", "+exec", "spawner.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // The spawner's state line follows the echo while it exists; once it has gone the command finds nothing.
    const auto stillThere = [&run](const std::string& marker, const std::string& name) {
        return StateLineAfter(run.output, marker).rfind(name + ": wqItemAutomatic ", 0) == 0;
    };
    EXPECT_FALSE(stillThere("started", "item_automatic")) << "the map's spawner did not become its pickup at the start";
    EXPECT_TRUE(stillThere("facing_away", "behind")) << "the spawner behind the player did not wait";
    EXPECT_FALSE(stillThere("turned", "behind")) << "the spawner did not become its pickup when looked at";
    const int bolts = BoltsAfter(run.output, "started");
    ASSERT_GE(bolts, 0) << processoutput::Tail(run.output);
    EXPECT_EQ(BoltsAfter(run.output, "first_cell"), bolts + cellBolts) << "the turned-to spawner offered no bolt cell";
    EXPECT_EQ(BoltsAfter(run.output, "second_cell"), bolts + 2 * cellBolts) << "the map's spawner offered no bolt cell";
}

// The effects the state lines between the two markers list within a unit of the point, by name.
std::vector<std::string> EffectsNear(const std::string& output, const std::string& from, const std::string& to,
                                     float x, float y) {
    std::vector<std::string> found;
    std::istringstream lines(processoutput::Between(output, "\n" + from, "\n" + to));
    const std::regex effect(R"re(^(\S+): wqEntityFx origin \((\S+) (\S+) \S+\))re");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, effect) && std::fabs(std::stof(match[2]) - x) <= 1.0f &&
            std::fabs(std::stof(match[3]) - y) <= 1.0f) {
            found.push_back(match[1]);
        }
    }
    return found;
}

// Its two glows, the one every eye sees and the one seen in spirit walk, stand where it waits; the player walking
// onto it takes it, and the soul and both glows are gone after its acquire sound.
TEST(GameProcessSupplies, TheConsolesMapsSoulGlowsWhereItWaitsAndItsGlowsGoWithItWhenTaken) {
    std::istringstream origin(datasetvalues::MapValue("consoles", "item_soul", "origin"));
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(origin >> x >> y) << "the consoles map has no soul";
    const std::string onto = processoutput::StandAt(x, y, 0);
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/soul.cfg", "wait 30\necho waiting\nentityState wqEntityFx*\nentityState item_soul\n"
                                           "echo listed\n" + onto +
                                           "wait 180\necho gone\nentityState wqEntityFx*\nentityState item_soul\n"
                                           "echo done\nquit\n");
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "soul.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string waiting = processoutput::Between(run.output, "\nwaiting", "\nlisted");
    ASSERT_NE(waiting.find("item_soul: wqItemSoul "), std::string::npos) << processoutput::Tail(run.output);
    EXPECT_EQ(EffectsNear(run.output, "waiting", "listed", x, y).size(), 2u) << waiting;

    const std::string gone = processoutput::Between(run.output, "\ngone", "\ndone");
    EXPECT_EQ(gone.find("item_soul: "), std::string::npos) << "the player walking onto the soul did not take it\n"
                                                           << gone;
    EXPECT_EQ(EffectsNear(run.output, "gone", "done", x, y).size(), 0u) << gone;
}

}  // namespace
