// The demo map's floating mine in the engine with the real game module: it
// spawns from its entity definition, and triggered from the console it
// bursts, leaving its debris spawner with the shards it threw, while the
// mine itself stays (hidden) to float back later. The plaster room's tremor,
// set off with the player in the room, tosses the crate on the room's shelf.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DemoEngine.h"

namespace {

TEST(GameProcessScenery, TheDemoMapsMineBurstsIntoShardsWhenTriggered) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+trigger",
                                      "plaster_mine", "+wait", "5", "+remove", "wqDebrisSpawner", "+remove", "wqMine",
                                      "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Triggered 1 entities")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqDebrisSpawner entities removed")) << "the burst is under way\n" << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqMine entities removed")) << "the mine waits to come back\n" << run.output;
    EXPECT_EQ(run.output.find("mine_demo"), std::string::npos) << "no complaint names the mine\n" << run.output;
}

// The tremor's rumble shakes as loud as the sound system plays it: the shelf's crate flies up. The sound system
// mixes on its own clock, so how soon the rumble is heard in game frames varies with the machine's load; the crate
// is watched for the tremor's whole two seconds.
TEST(GameProcessScenery, ThePlasterRoomsTremorTossesTheCrateOnItsShelf) {
    constexpr int LOOKS = 30;
    DemoEngine demo;
    std::string commands = "setviewpos 640 192 0 0\nwait 10\necho look_still\nentityState shelf_crate_1\n"
                           "trigger plaster_tremor\n";
    for (int look = 0; look < LOOKS; look++) {
        commands += "wait 4\necho look_" + std::to_string(look) + "\nentityState shelf_crate_1\n";
    }
    demo.engine.WriteFile("base/tremor.cfg", commands + "echo tremor_done\nquit\n");
    demo.engine.LeaveOutLoadingPauses();
    // Sound on, and not muted for want of a focused window (the run has none).
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "s_noSound", "0", "+set",
                                           "s_muteUnfocused", "0", "+devmap", "demo", "+wait", "10", "+exec",
                                           "tremor.cfg"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_NE(run.output.rfind("tremor_done"), std::string::npos) << run.output;
    processoutput::Place still;
    ASSERT_TRUE(processoutput::OriginAfter(run.output, "\nlook_still", "shelf_crate_1: ", still)) << run.output;
    float highest = still.z;
    for (int look = 0; look < LOOKS; look++) {
        processoutput::Place seen;
        const std::string marker = "\nlook_" + std::to_string(look);
        ASSERT_TRUE(processoutput::OriginAfter(run.output, marker, "shelf_crate_1: ", seen)) << marker;
        highest = std::max(highest, seen.z);
    }
    EXPECT_GT(highest, still.z + 16.0f) << "the tremor tossed the crate up\n" << processoutput::Tail(run.output);
}

}  // namespace
