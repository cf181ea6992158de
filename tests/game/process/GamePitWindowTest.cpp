// The world map's pit as a player sees it from its bottom: the light
// halfway down reaches its west end too, where the ladder climbs the wall
// from the fixed floor; its rails and rungs do not stand in the dark.
// Pictures are waited for, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// On the fixed floor at the ladder's foot (256 below the room's floor), at eye height, facing west, 50 units from
// the ladder.
const char* const AT_THE_LADDERS_FOOT = "setviewpos 770 696 -187 180";
// The ladder's rails and rungs, filling the view's left half, clear of the HUD and of the held gun.
constexpr DataSetWindowTest::region_t LADDER = {64, 96, 300, 300};
// A pixel the pit's light shows; out of its reach the west end is black.
constexpr int PIT_LIT_SUM = 40;

class GameProcessPitWindow : public GameWindowTest {};

TEST_F(GameProcessPitWindow, TheLadderAtThePitsWestEndIsLit) {
    xPicture_t view;
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, AT_THE_LADDERS_FOOT);
        ConsoleCommand(window, HoldPitch(0.0f));
        view = StillMapPicture(window);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(view.Empty()) << processoutput::Tail(run.output);
    EXPECT_GT(LitPixels(view, LADDER, PIT_LIT_SUM), (LADDER.x1 - LADDER.x0) * (LADDER.y1 - LADDER.y0) / 4)
        << "the ladder stands in the dark\n" << Keep(view, "pit_ladder");
}

}  // namespace
