// A 600-tic scripted run over the player course (stairs with a jump, the
// ladder, a swim and water jump, the wall-walk ramp, a strafing walk up a
// step): every tic's origin, velocity and movement flags in hex floats,
// compared with tests/data/game/physics/player_run.txt. The text is the same
// in the sanitizer and the release build.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/game/physics/actor/PlayerFixture.h"

namespace {

struct segment_t {
    int lane;
    zkVec3 start;          // relative to the lane start
    int tics;
    // The command and view of tic i of the segment.
    userCommand_t (*command)(int tic);
    zkAngles (*view)(int tic);
};

userCommand_t StairsWithAJump(int tic) { return Command(127, 0, tic >= 60 && tic < 65 ? 127 : 0); }
userCommand_t ClimbThenRest(int tic) { return Command(tic < 120 ? 127 : 0); }
userCommand_t SwimForward(int tic) { return Command(tic < 10 ? 0 : 127); }
userCommand_t WallWalkUp(int tic) { return Command(127, tic >= 100 ? 40 : 0, tic == 130 ? 127 : 0); }
userCommand_t StrafeAndJump(int tic) { return Command(127, tic < 40 ? -64 : 0, tic >= 80 && tic < 84 ? 127 : 0); }

zkAngles Level(int) { return zkAngles(0, 0, 0); }
zkAngles LookUp(int) { return zkAngles(-80, 0, 0); }
zkAngles TurnSlowly(int tic) { return zkAngles(0, static_cast<float>(tic % 40) * 0.25f, 0); }

class PlayerRun : public PlayerCourse {};

TEST_F(PlayerRun, TheScriptedRunOverTheCourseMatchesItsGolden) {
    const segment_t segments[] = {
        {LANE_STAIRS8, zkVec3(0, 0, 0), 90, StairsWithAJump, Level},
        {LANE_LADDER, zkVec3(FEATURE_X - 40, 0, 0), 140, ClimbThenRest, LookUp},
        {LANE_WATER, zkVec3(420, 0, 0), 100, SwimForward, TurnSlowly},
        {LANE_WALLWALK, zkVec3(40, 0, 2), 150, WallWalkUp, Level},
        {LANE_STEP16, zkVec3(-100, 0, 0), 120, StrafeAndJump, Level},
    };
    std::string text;
    int total = 0;
    int flagsSeen = 0;
    for (const segment_t& segment : segments) {
        zkPhysics_Player& player = MakePlayer(LaneStart(segment.lane) + segment.start);
        for (int tic = 0; tic < segment.tics; tic++) {
            Step(segment.command(tic), segment.view(tic));
            const playerPState_t& state = player.GetCurrentState();
            char flags[16];
            std::snprintf(flags, sizeof(flags), " %02x\n", state.movementFlags);
            text += Hex(state.origin.ToFloatPtr(), 3) + " " + Hex(state.velocity.ToFloatPtr(), 3) + flags;
            flagsSeen |= state.movementFlags;
            total++;
        }
        physics.reset();
    }
    ASSERT_EQ(total, 600);
    // The run jumps, steps up and down and water-jumps; the golden pins every number of it.
    EXPECT_EQ(flagsSeen & (PMF_JUMPED | PMF_STEPPED_UP | PMF_TIME_WATERJUMP),
              PMF_JUMPED | PMF_STEPPED_UP | PMF_TIME_WATERJUMP);
    ExpectGolden("player_run", text);
}

}  // namespace
