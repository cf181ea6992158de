// The plain player physics on the player course: friction, the command
// scale, jumping, crouching, stairs and ledges, slopes, ladders, slick
// floors, water, noclip, spectators, the dead and frozen types, timers, binding,
// snapshots and the save record.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_RigidBody.h"
#include "tests/game/physics/actor/PlayerFixture.h"

namespace {

// One tic in seconds. It must agree with TIC, which is in milliseconds (16 ms is 0.016), because
// the expected speeds below are worked out from it while the physics steps by TIC.
constexpr float FRAME = 0.016f;

// Adds a settled plain player and a crate experiment to the course. Tests that loop over cases
// call physics.reset() at the end of a pass, so that the next case starts with a new player on the
// same owner entity.
class PlayerMoves : public PlayerCourse {
protected:
    // Open floor at the west end of the first lane.
    static zkVec3 OpenFloor() { return LaneStart(LANE_STEP16, -800.0f); }

    // Makes the plain player and runs ten tics without input, so that ground contact is
    // established before a test sets a velocity or a timer. The returned reference points into the
    // fixture's physics pointer and dies with the next MakePlayer or physics.reset().
    zkPhysics_Player& StandingPlayer(const zkVec3& origin) {
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(origin);
        Settle();
        return player;
    }

    static float Horizontal(const zkVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

    // The forward speed after one walking step at the walk speed from open
    // floor into a moveable crate of the mass lying a unit ahead (none for 0),
    // too tall to step onto.
    float SpeedAfterWalkingInto(float mass) {
        // The speed is set after settling, since the settling tics would otherwise eat it by
        // friction.
        StandingPlayer(OpenFloor()).SetLinearVelocity(zkVec3(WALK_SPEED, 0, 0));
        zkPhysics_RigidBody crate;
        zkEntity* crateEnt = nullptr;
        if (mass > 0.0f) {
            crateEnt = SpawnMoveable();
            // The entity and the rigid body are tied together in both directions: SetSelf here,
            // SetPhysics on the entity below.
            crate.SetSelf(crateEnt);
            crate.SetClipModel(BoxModel(zkBounds(zkVec3(-8, -8, -16), zkVec3(8, 8, 16))), 1.0f);
            crate.SetMass(mass);
            // 0x100 is the contents value MakePlayer gives the player, so the crate also collides
            // with the player.
            crate.SetClipMask(CONTENTS_SOLID | 0x100);
            // Half the player's width, a gap of one and half the crate's width put the centre 25
            // ahead and the near face at 17. A tic at 140 covers about 2.2 units, so the player
            // reaches the crate within the single step. The crate's top is at 32, well over the
            // step height of 18.
            crate.SetOrigin(OpenFloor() + zkVec3(16 + 1 + 8, 0, 16));
            crateEnt->SetPhysics(&crate);
        }
        Step(Command(127));
        const float speed = Velocity().x;
        // The player goes first, while the crate it touched still exists. The crate's body is a
        // local of this function, so the entity must let go of it before the entity is deleted and
        // the body leaves scope.
        physics.reset();
        if (crateEnt != nullptr) {
            crateEnt->SetPhysics(nullptr);
            crate.SetSelf(nullptr);
            delete crateEnt;
        }
        return speed;
    }

    // The spawnclass key asks for a moveable although the classname is that of a light. The caller
    // owns the entity and must delete it.
    static zkEntity* SpawnMoveable() {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", "zkMoveable");
        SetTestMoveableKeys(args);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
};

// Friction takes speed x 6 x frame time in a move: 300 x 6 x 0.016 = 28.8, which leaves 271.2.
TEST_F(PlayerMoves, OneWalkMoveWithoutInputSlowsThreeHundredByGroundFriction) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    ASSERT_TRUE(player.IsWalking());
    player.SetLinearVelocity(zkVec3(300, 0, 0));
    Step(Command(0));
    EXPECT_NEAR(Velocity().x, 271.2f, 1e-3f);
    EXPECT_EQ(Velocity().y, 0.0f);
    EXPECT_EQ(Velocity().z, 0.0f);
}

// Under a speed of 100 the drop no longer shrinks with the speed. Each move takes 9.6, so nine
// moves bring 90 down to 3.6, and the tenth would overshoot and ends at exactly zero instead of
// reversing.
TEST_F(PlayerMoves, BelowTheStopSpeedFrictionDropsTheStopSpeedAndComesToRest) {
    StandingPlayer(OpenFloor()).SetLinearVelocity(zkVec3(90, 0, 0));
    Steps(9, Command(0));
    EXPECT_NEAR(Velocity().x, 90.0f - 9.0f * 600.0f * FRAME, 1e-3f) << "100 x 6 x frame time per move";
    Step(Command(0));
    EXPECT_EQ(Velocity().x, 0.0f);
}

// A pair of movement bytes and the horizontal speed the player should settle at.
struct wishCase_t {
    int forward;
    int right;
    float speed;
};

// The diagonal case guards against adding the two axes up: 127 and 127 must still give 140, not
// about 198. Half input scales in proportion, 140 x 64 / 127 being about 70.6.
TEST_F(PlayerMoves, FullInputInAnyDirectionAsksForThePlayerSpeed) {
    const wishCase_t cases[] = {
        {127, 0, WALK_SPEED},
        {127, 127, WALK_SPEED},
        {0, -127, WALK_SPEED},
        {64, 0, WALK_SPEED * 64.0f / 127.0f},
    };
    for (const wishCase_t& c : cases) {
        StandingPlayer(OpenFloor());
        // Sixty tics, nearly a second, let acceleration and friction reach their balance before
        // the speed is read.
        Steps(60, Command(c.forward, c.right));
        EXPECT_NEAR(Horizontal(Velocity()), c.speed, 0.05f) << c.forward << " " << c.right;
        physics.reset();
    }
}

// The take-off speed is the one that gravity brings to zero at the jump height, sqrt(2 x height x
// gravity).
TEST_F(PlayerMoves, AJumpLeavesAtTheSpeedOfTheJumpHeightAndIsNotRepeatedWhileHeld) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    zkVec3 jump;
    player.GetJumpVelocity(jump);
    EXPECT_NEAR(jump.z, 319.9f, 0.01f) << "sqrt(2 x 48 x 1066)";
    EXPECT_NEAR(jump.z, std::sqrt(2.0f * 48.0f * 1066.0f), 1e-3f);

    Step(Command(0, 0, 127));
    EXPECT_TRUE(player.HasJumped());
    // A whole tic of gravity is already gone after the first move: 319.9 - 17.06 is about 302.8.
    EXPECT_NEAR(Velocity().z, jump.z - GRAVITY * FRAME, 1e-3f) << "half a tic of gravity before, half after";

    int jumps = 0;
    // The flight lasts about 2 x 319.9 / 1066 = 0.6 seconds, or 38 tics. 120 tics therefore leave
    // plenty of time on the ground with the key held, where a repeated jump would be counted.
    for (int i = 0; i < 120; i++) {
        Step(Command(0, 0, 127));
        jumps += player.HasJumped() ? 1 : 0;
    }
    ASSERT_TRUE(player.IsWalking()) << "landed";
    EXPECT_EQ(jumps, 0) << "held jump";
    // One tic with no up move is enough to arm the jump again.
    Step(Command(0));
    Step(Command(0, 0, 127));
    EXPECT_TRUE(player.HasJumped()) << "released once, pressed again";
}

// The ceiling's underside is at 60, between the crouched height of 38 and the standing height of
// 74. The player starts at x 60, clear of the ceiling at x 128, and crouches before it gets there.
TEST_F(PlayerMoves, UnderALowCeilingACrouchedPlayerStaysCrouchedWalksSlowAndCannotJump) {
    zkPhysics_Player& player = StandingPlayer(LaneStart(LANE_CEILING60, 60.0f));
    Steps(80, Command(127, 0, -127));
    ASSERT_TRUE(player.IsCrouching());
    // Past x 148 the whole box, 16 to each side of the origin, is under the ceiling, so no part of
    // it has room to rise.
    ASSERT_GT(Origin().x, FEATURE_X + 20.0f) << "under the ceiling";
    EXPECT_EQ(physics->GetBounds().max.z, 38.0f);

    // The up move now asks for a jump instead of a crouch. The player covers at most some 40 units
    // in these tics, so it is still under the ceiling, which runs to x 512.
    Steps(30, Command(127, 0, 127));
    EXPECT_TRUE(player.IsCrouching()) << "no room to stand";
    EXPECT_FALSE(player.HasJumped());
    EXPECT_NEAR(Horizontal(Velocity()), CROUCH_SPEED, 0.05f);
}

// The counterpart to the low ceiling: with room overhead a single tic without the crouch input
// restores the full height.
TEST_F(PlayerMoves, OnOpenFloorReleasingCrouchStandsUp) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    Steps(5, Command(0, 0, -127));
    ASSERT_TRUE(player.IsCrouching());
    Step(Command(0));
    EXPECT_FALSE(player.IsCrouching());
    EXPECT_EQ(physics->GetBounds().max.z, 74.0f);
}

struct landingCase_t {
    float speed;
    bool hard;
};

// The start 0.1 above the floor is close enough for the first move to find the ground. The 190
// case also pins down which speed counts: with a full tic of gravity, about 17, it would come to
// 207 and pass the limit.
TEST_F(PlayerMoves, LandingFasterThanTwoHundredStartsTheLandingTimer) {
    for (const landingCase_t c : {landingCase_t{210.0f, true}, landingCase_t{190.0f, false}}) {
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(OpenFloor() + zkVec3(0, 0, 0.1f));
        player.SetLinearVelocity(zkVec3(0, 0, -c.speed));
        Step(Command(0));
        EXPECT_EQ((player.GetMovementFlags() & PMF_TIME_LAND) != 0, c.hard) << c.speed;
        // The timer starts at 250 and loses a tic within the same move, so 234 is left. A soft
        // landing leaves it at zero.
        EXPECT_EQ(player.GetMovementTime(), c.hard ? 250 - TIC : 0) << c.speed;
        physics.reset();
    }
}

// The two times sit on either side of one tic: 16 runs down to 0 and takes the flags with it, 17
// leaves 1 and keeps them.
TEST_F(PlayerMoves, TheMovementTimerClearsEveryTimerFlagWhenItRunsOut) {
    for (const int time : {16, 17}) {
        zkPhysics_Player& player = StandingPlayer(OpenFloor());
        player.SetKnockBack(time);
        ASSERT_NE(player.GetMovementFlags() & PMF_TIME_KNOCKBACK, 0);
        Step(Command(0));
        EXPECT_EQ(player.GetMovementTime(), time - TIC);
        EXPECT_EQ((player.GetMovementFlags() & PMF_ALL_TIMES) != 0, time > TIC) << time;
        physics.reset();
    }
}

// The second, longer knockback is dropped rather than extending or replacing the first.
TEST_F(PlayerMoves, KnockbackWaitsForARunningTimer) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    player.SetKnockBack(100);
    player.SetKnockBack(500);
    EXPECT_EQ(player.GetMovementTime(), 100);
}

// The velocity and timer are kept rather than cleared, so they are still there when the type
// changes back. The clip model must stay linked, or other objects would pass through the frozen
// player.
TEST_F(PlayerMoves, AFrozenPlayerKeepsPositionVelocityAndTimer) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    const zkVec3 start = Origin();
    player.SetLinearVelocity(zkVec3(50, 0, 0));
    player.SetKnockBack(100);
    player.SetMovementType(PM_FREEZE);
    Steps(3, Command(127));
    EXPECT_EQ(Origin(), start);
    EXPECT_EQ(Velocity(), zkVec3(50, 0, 0));
    EXPECT_EQ(player.GetMovementTime(), 100);
    EXPECT_TRUE(physics->GetClipModel()->IsLinked());
}

// One climb: the lane, the player's step limit and the expected result. A topZ of 0 also selects
// the check that the player was stopped at the feature's face.
struct stairCase_t {
    int lane;
    float stepHeight;
    float topZ;       // the height reached, 0 when blocked
    const char* what;
};

// The first two rows use the same step and change only the limit, so the limit alone decides. The
// stairs rise 32 in total, more than the limit, and are climbed because each single step is only
// 8.
TEST_F(PlayerMoves, StepsUpToTheMaximumStepHeightAreClimbed) {
    const stairCase_t cases[] = {
        {LANE_STEP16, 18.0f, 16.0f, "16 with 18"},
        {LANE_STEP16, 14.0f, 0.0f, "16 with 14"},
        {LANE_STEP24, 18.0f, 0.0f, "24 with 18"},
        {LANE_STAIRS8, 18.0f, 32.0f, "stairs of 8"},
    };
    for (const stairCase_t& c : cases) {
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(LaneStart(c.lane), c.stepHeight);
        Settle();
        bool steppedUp = false;
        // 100 tics at 140 carry a free player to about x 220, still on top of the feature. The
        // flag is gathered on the way because by then the last move is a level one.
        for (int i = 0; i < 100; i++) {
            Step(Command(127));
            steppedUp = steppedUp || (player.GetMovementFlags() & PMF_STEPPED_UP) != 0;
        }
        // Sweeps stop a quarter unit short of what they hit.
        EXPECT_NEAR(Origin().z, c.topZ, 0.3f) << c.what;
        EXPECT_EQ(steppedUp, c.topZ > 0.0f) << c.what;
        if (c.topZ == 0.0f) {
            // The origin is in the middle of the box, so a blocked player rests 16 before the
            // face, at about x 112.
            EXPECT_NEAR(Origin().x, FEATURE_X - 16.0f, 0.3f) << c.what << ": stopped at the step";
        } else {
            EXPECT_GT(Origin().x, FEATURE_X + 16.0f) << c.what;
        }
        physics.reset();
    }
}

// The step limit is 18, so a drop of 16 is followed down within the move and a drop of 30 becomes
// a fall.
TEST_F(PlayerMoves, WalkingOffALedgeBelowTheStepHeightKeepsThePlayerOnTheGround) {
    for (const bool low : {true, false}) {
        const float top = low ? 16.0f : 30.0f;
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(LaneStart(low ? LANE_LEDGE16 : LANE_LEDGE30, 60.0f, top));
        Settle();
        bool steppedDown = false;
        bool leftTheGround = false;
        // The ledge ends at x 128, and the box clears it at x 144, after roughly 38 tics. The fall
        // of 30 takes about 15 more, so both players are on the floor by the end.
        for (int i = 0; i < 60; i++) {
            Step(Command(127));
            steppedDown = steppedDown || (player.GetMovementFlags() & PMF_STEPPED_DOWN) != 0;
            leftTheGround = leftTheGround || !player.IsWalking();
        }
        EXPECT_NEAR(Origin().z, 0.0f, 0.3f);
        EXPECT_EQ(steppedDown, low) << top;
        EXPECT_EQ(leftTheGround, !low) << top;
        physics.reset();
    }
}

// The height of a lane's ramp surface at x.
float RampHeight(float x, float upDot) {
    // The rise per unit of x follows from the normal: side over up. For 0.71 that is 0.704 / 0.71,
    // about 0.99, so 100 units in the ramp is about 99 high.
    return (x - FEATURE_X) * std::sqrt(1.0f - upDot * upDot) / upDot;
}

// The two ramps bracket the walkable limit. CheckGround is called without a move, so neither
// gravity nor sliding changes the velocity or place set here.
TEST_F(PlayerMoves, ASlopeSteeperThanTheWalkableLimitIsGroundButNotWalkable) {
    for (const bool steep : {true, false}) {
        const float upDot = steep ? 0.69f : 0.71f;
        const float x = FEATURE_X + 100.0f;
        // On a ramp rising along +x the box touches first with its lower front edge, 16 ahead of
        // the origin. The height is therefore taken at x + 16, with 0.1 to spare so that the box
        // does not start inside the ramp.
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(
            LaneStart(steep ? LANE_SLOPE069 : LANE_SLOPE071, x, RampHeight(x + 16.0f, upDot) + 0.1f));
        player.SetLinearVelocity(zkVec3(0, 0, -400));
        player.CheckGround();
        EXPECT_TRUE(player.HasGroundPlane()) << upDot;
        EXPECT_EQ(player.IsWalking(), !steep) << upDot;
        EXPECT_NEAR(player.GetGroundTrace().c.normal.z, upDot, 1e-4f);
        EXPECT_EQ(Velocity().z, steep ? -150.0f : -400.0f) << "the fall along a steep slope is capped";
        physics.reset();
    }
}

// The limit itself still counts as standing: 10.0 keeps the ground and 10.5 loses it.
TEST_F(PlayerMoves, MovingAwayFromTheGroundFasterThanTenKicksOff) {
    for (const float speed : {10.5f, 10.0f}) {
        zkPhysics_Player& player = StandingPlayer(OpenFloor());
        player.SetLinearVelocity(zkVec3(0, 0, speed));
        player.CheckGround();
        EXPECT_EQ(player.HasGroundPlane(), speed == 10.0f) << speed;
        EXPECT_EQ(player.IsWalking(), speed == 10.0f) << speed;
        physics.reset();
    }
}

// The climb follows the view, and a negative pitch looks up. At 100 a second the 120 tics give at
// most 192 units, so the player cannot reach the top of the 384 high ladder.
TEST_F(PlayerMoves, LookingUpAndPressingForwardOnALadderClimbsAtUpToOneHundred) {
    zkPhysics_Player& player = StandingPlayer(LaneStart(LANE_LADDER, FEATURE_X - 40.0f));
    const zkAngles lookUp(-80, 0, 0);
    bool climbed = false;
    for (int i = 0; i < 120; i++) {
        Step(Command(127), lookUp);
        climbed = climbed || player.OnLadder();
        EXPECT_LE(Velocity().z, 100.0f + 1e-3f) << i;
    }
    ASSERT_TRUE(climbed);
    EXPECT_GT(Origin().z, 60.0f);
    // The ladder's face looks back toward the approaching player, along -x.
    EXPECT_NEAR(player.GetLadderNormal().x, -1.0f, 1e-4f);

    // Without input the player must hang still: the speed goes to exactly zero and gravity does
    // not pull it down.
    Steps(30, Command(0), lookUp);
    EXPECT_TRUE(player.OnLadder());
    EXPECT_EQ(Velocity().z, 0.0f) << "the climb comes to rest";
    Steps(3, Command(0, 0, -127), lookUp);
    EXPECT_FALSE(player.IsCrouching()) << "crouch is ignored on a ladder";
}

// Ordinary ground would take 28.8 from this speed in one move. The check allows a gain of less
// than 1 but no loss.
TEST_F(PlayerMoves, OnASlickFloorAWalkerKeepsItsSpeedWithoutInput) {
    StandingPlayer(LaneStart(LANE_SLICK, -200.0f, 2.0f)).SetLinearVelocity(zkVec3(300, 0, 0));
    Step(Command(0));
    EXPECT_GE(Velocity().x, 300.0f);
    EXPECT_LT(Velocity().x, 301.0f);
    EXPECT_NEAR(Velocity().z, 0.0f, 0.1f);
}

TEST_F(PlayerMoves, AtWaistDepthASwimmerWithoutInputSinks) {
    zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(LaneStart(LANE_WATER, 256.0f, 10.0f));
    Step(Command(0));
    EXPECT_EQ(player.GetWaterLevel(), WATERLEVEL_WAIST);
    EXPECT_NE(player.GetWaterType() & CONTENTS_WATER, 0);
    EXPECT_NEAR(Velocity().z, -4.0f * FRAME * 60.0f, 1e-4f) << "60 along gravity, accelerated by 4";
    EXPECT_EQ(Velocity().x, 0.0f);
}

// The box's front starts 10 short of the ledge at x 512, whose top is 12 above the pit floor.
TEST_F(PlayerMoves, SwimmingAtALowLedgeJumpsOutOfTheWater) {
    zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(LaneStart(LANE_WATER, 512.0f - 16.0f - 10.0f));
    // Facing away from the ledge there is nothing to jump onto.
    Steps(10, Command(0), zkAngles(0, 180, 0));
    ASSERT_EQ(player.GetWaterLevel(), WATERLEVEL_WAIST);
    ASSERT_EQ(player.GetMovementFlags() & PMF_TIME_WATERJUMP, 0);
    // The default angles face +x, toward the ledge, so this one move starts the jump.
    Step(Command(127));
    EXPECT_NE(player.GetMovementFlags() & PMF_TIME_WATERJUMP, 0);
    EXPECT_EQ(player.GetMovementTime(), 2000);
    EXPECT_NEAR(Velocity().x, 200.0f, 1e-3f);
    // 350 less a tic of gravity (17.056) and a further 0.016 gives 332.928.
    EXPECT_NEAR(Velocity().z, 350.0f - GRAVITY * FRAME - FRAME, 1e-3f);
    // Sixty tics are 960 ms, less than half the 2000 ms timer, so a cleared flag can only come
    // from the landing and not from the timer running out.
    Steps(60, Command(127));
    EXPECT_NEAR(Origin().z, 12.0f, 0.3f) << "on the ledge";
    EXPECT_GT(Origin().x, 512.0f);
    EXPECT_EQ(player.GetMovementFlags() & PMF_TIME_WATERJUMP, 0) << "landing ends the water jump";
}

// The drop is twice that of walking: 300 x 12 x 0.016 = 57.6, leaving 242.4.
TEST_F(PlayerMoves, NoclipPassesThroughWallsAndDecaysItsSpeed) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    player.SetMovementType(PM_NOCLIP);
    player.SetLinearVelocity(zkVec3(300, 0, 0));
    Step(Command(0));
    EXPECT_NEAR(Velocity().x, 300.0f * (1.0f - 12.0f * FRAME), 1e-3f);
    // From x 980 the player needs to pass the whole wall, x 1024 to 1040. Sixty tics at 140 cover
    // about 134 units.
    player.SetOrigin(zkVec3(980, Origin().y, 32));
    Steps(60, Command(127));
    EXPECT_GT(Origin().x, 1040.0f) << "through the east wall";
}

// Ground friction would take only 9.6 from a speed of 100, so 80 shows the separate rule for the
// dead. The full forward and jump input must have no effect.
TEST_F(PlayerMoves, ADeadPlayerLiesLowAndSlowsByTwentyAMove) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    player.SetMovementType(PM_DEAD);
    player.SetLinearVelocity(zkVec3(100, 0, 0));
    Step(Command(127, 0, 127));
    EXPECT_EQ(physics->GetBounds().max.z, 20.0f);
    EXPECT_NEAR(Velocity().x, 80.0f, 1e-3f) << "no input, and 20 less";
}

// The first 20 of mass are free and the rest counts up to 1000, divided by 1150. A mass of 520
// leaves 1 - 500/1150, about 0.57 of the free speed, and 1020 and 3000 both leave about 0.13.
TEST_F(PlayerMoves, PushingAMoveableSlowsTheWalkByItsMassBeyondTwentyUpToAThousand) {
    const float free = SpeedAfterWalkingInto(0.0f);
    // The shares are checked against this speed, so a value near zero would let every case pass
    // without testing anything.
    ASSERT_GT(free, 100.0f);
    const struct {
        float mass;
        float share;
    } cases[] = {
        {10.0f, 1.0f},
        {520.0f, 1.0f - 500.0f / 1150.0f},
        {1020.0f, 1.0f - 1000.0f / 1150.0f},
        {3000.0f, 1.0f - 1000.0f / 1150.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SpeedAfterWalkingInto(c.mass), free * c.share, 1e-3f) << c.mass;
    }
}

// At 300 along each axis a tic covers 4.8 units, enough to hit every surface one unit away. With
// 100 above the head the ceiling is out of reach, and the player slides up the edge between the
// two walls.
TEST_F(PlayerMoves, FlyingIntoTheCornerOfTwoWallsAndTheCeilingStopsDead) {
    // The hall's north-east corner: walls at x 1024 and y 1536, the ceiling at 512.
    for (const float belowCeiling : {1.0f, 100.0f}) {
        MakePlayer<zkPhysics_Player>(zkVec3(1024 - 16 - 1, 1536 - 16 - 1, 512 - 74 - belowCeiling));
        physics->SetLinearVelocity(zkVec3(300, 300, 300));
        Step(Command(0));
        if (belowCeiling == 1.0f) {
            EXPECT_EQ(Velocity(), vec3Zero) << "squeezed by three planes";
        } else {
            EXPECT_LT(std::fabs(Velocity().x), 1.0f) << "two walls leave the upward part";
            EXPECT_LT(std::fabs(Velocity().y), 1.0f);
            EXPECT_GT(Velocity().z, 250.0f);
        }
        physics.reset();
    }
}

// The flag is on the owner entity, not on the physics object, so the move has to read it from
// there. Without the beam the first tic gives a downward speed of about 17.
TEST_F(PlayerMoves, WhileATractorBeamHoldsTheOwnerGravityDoesNotPullThePlayer) {
    for (const bool held : {true, false}) {
        MakePlayer<zkPhysics_Player>(OpenFloor() + zkVec3(0, 0, 200));
        owner->entityFlags.tractorHeld = held;
        Step(Command(0));
        EXPECT_FALSE(physics->HasGroundContacts());
        EXPECT_NEAR(Velocity().z, held ? 0.0f : -GRAVITY * FRAME, 1e-3f) << held;
        EXPECT_EQ(Origin().z < 200.0f, !held) << held;
        physics.reset();
    }
    owner->entityFlags.tractorHeld = false;
}

// A bound player's velocity is not simulated but derived from how far its master carried it.
// Evaluate is called directly so that the step length can be chosen, including zero.
TEST_F(PlayerMoves, ABoundPlayerFollowsItsMasterAndAStepOfNoTimeGivesNoVelocity) {
    zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(OpenFloor() + zkVec3(0, 0, 100));
    zkEntity* lift = SpawnNamed("lift");
    lift->GetPhysics()->SetOrigin(OpenFloor());
    owner->Bind(lift, true);
    player.SetMaster(lift);
    // The player was 100 above the lift when bound, and that offset is what is kept from then on.
    EXPECT_EQ(player.GetCurrentState().localOrigin, zkVec3(0, 0, 100));
    player.Evaluate(0, gameLocal.time);
    EXPECT_EQ(Velocity(), vec3Zero) << "no division by a zero step";
    lift->GetPhysics()->SetOrigin(OpenFloor() + zkVec3(16, 0, 0));
    player.Evaluate(TIC, gameLocal.time);
    // 16 units in 16 ms are 1000 units a second.
    EXPECT_NEAR(Velocity().x, 1000.0f, 1e-2f);
    EXPECT_EQ(Origin(), OpenFloor() + zkVec3(16, 0, 100));
}

// The jump, the knockback and the push give the state nonzero values to carry. Otherwise a field
// that was left out could still compare equal.
TEST_F(PlayerMoves, ASnapshotRestoresPlacesExactlyAndVelocitiesToSixteenBits) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    Steps(10, Command(127, 0, 127));
    player.SetKnockBack(300);
    player.SaveState();
    player.Translate(zkVec3(2, -1, 0));
    player.SetPushed(TIC);
    // A shift of 2 in 16 ms is 125 units a second. SaveState comes before the shift because the
    // push is measured from the saved place.
    ASSERT_NEAR(player.GetPushedLinearVelocity().x, 125.0f, 1e-2f);
    SnapshotBuffer buffer;
    player.WriteToSnapshot(buffer.Writing());

    zkPhysics_Player copy;
    // The copy needs its clip model before reading, since the snapshot also links it at the new
    // origin.
    copy.SetClipModel(BoxModel(PlayerBox()), 1.0f);
    copy.ReadFromSnapshot(buffer.Reading());
    const playerPState_t& a = player.GetCurrentState();
    const playerPState_t& b = copy.GetCurrentState();
    EXPECT_EQ(b.origin, a.origin);
    EXPECT_EQ(b.localOrigin, a.localOrigin);
    for (int i = 0; i < 3; i++) {
        // The velocities lose precision in proportion to their size, so the tolerance is relative.
        // The small constant covers components that are zero.
        EXPECT_NEAR(b.velocity[i], a.velocity[i], std::fabs(a.velocity[i]) / 1024.0f + 1e-4f);
        EXPECT_NEAR(b.pushVelocity[i], a.pushVelocity[i], std::fabs(a.pushVelocity[i]) / 1024.0f + 1e-4f);
    }
    EXPECT_EQ(b.stepUp, a.stepUp);
    EXPECT_EQ(b.movementType, a.movementType);
    EXPECT_EQ(b.movementFlags, a.movementFlags);
    EXPECT_EQ(b.movementTime, a.movementTime);
    EXPECT_EQ(copy.GetClipModel()->GetOrigin(), a.origin) << "linked where the snapshot put it";
    // Fewer than 8 bits left means that at most the padding of the last byte was not read.
    EXPECT_EQ(buffer.msg.GetRemainingReadBits() < 8, true) << "read what was written";
}


// Spectators lose 300 x 3 x 0.016 = 14.4 in the first move, half of what walking friction takes.
TEST_F(PlayerMoves, ASpectatorFliesWithoutGravitySlowsByThreeTimesTheFrameAndStopsAtWalls) {
    zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(OpenFloor() + zkVec3(0, 0, 100));
    player.SetMovementType(PM_SPECTATOR);
    player.SetLinearVelocity(zkVec3(300, 0, 0));
    Step(Command(0));
    EXPECT_NEAR(Velocity().x, 300.0f * (1.0f - 3.0f * FRAME), 1e-3f);
    EXPECT_EQ(Velocity().z, 0.0f) << "no gravity";
    EXPECT_EQ(Origin().z, OpenFloor().z + 100.0f);

    Steps(120, Command(127));
    EXPECT_NEAR(Velocity().x, WALK_SPEED, 0.05f) << "accelerated to the player speed";
    // The hall's east wall has its face at x 1024.
    player.SetOrigin(zkVec3(980, Origin().y, 100));
    // The same start and input as in the noclip test. Here the box must end against the wall's
    // face, with the origin between x 1007 and 1008.
    Steps(60, Command(127));
    EXPECT_LE(Origin().x, 1024.0f - 16.0f) << "clipped by the wall, unlike noclip";
    EXPECT_GT(Origin().x, 1024.0f - 17.0f);
}

// Inside solid there is no real surface to report, so the ground trace is filled in: a plane
// facing up through the player's own origin, with a distance of -20 here. That keeps a stuck
// player walking rather than falling.
TEST_F(PlayerMoves, AStuckPlayerStandsOnAFlatWorldSurface) {
    for (const bool debug : {false, true}) {
        // Sunk 20 units into the floor.
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(OpenFloor() + zkVec3(0, 0, -20));
        player.SetDebugLevel(debug);
        TestHost().common.Clear();
        // Called without a move, so the count in the message is still the 0 that SetUp gave it.
        player.CheckGround();
        const traceResult_t& ground = player.GetGroundTrace();
        EXPECT_EQ(ground.fraction, 0.0f);
        EXPECT_EQ(ground.c.normal, zkVec3(0, 0, 1));
        EXPECT_EQ(ground.c.point, Origin());
        EXPECT_EQ(ground.c.dist, Origin().z);
        EXPECT_EQ(ground.c.entityNum, WORLD_ENTITY_NUMBER);
        EXPECT_NE(ground.c.contents & CONTENTS_SOLID, 0);
        EXPECT_TRUE(player.IsWalking());
        const bool printed = TestHost().common.Output().find("0:allsolid\n") != std::string::npos;
        EXPECT_EQ(printed, debug) << "the move count, at the debug level only";
        physics.reset();
    }
}

// The push is the shift over the tic: 16 / 0.016 = 1000. Only the downward part, along gravity, is
// dropped, so a sinking lift does not push the player into the floor.
TEST_F(PlayerMoves, APushKeepsItsPartAgainstGravityDropsThePartAlongItAndLastsOneMove) {
    const struct {
        zkVec3 moved;
        zkVec3 push;
    } cases[] = {
        {zkVec3(16, 0, 16), zkVec3(1000, 0, 1000)},
        {zkVec3(16, 0, -16), zkVec3(1000, 0, 0)},
        {zkVec3(0, -8, 0), zkVec3(0, -500, 0)},
    };
    for (const auto& c : cases) {
        zkPhysics_Player& player = StandingPlayer(OpenFloor());
        player.SaveState();
        player.Translate(c.moved);
        player.SetPushed(TIC);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(player.GetPushedLinearVelocity()[i], c.push[i], 1e-2f) << c.moved.ToString();
        }
        // The shift since SaveState is unchanged, so a second call measures the same push again
        // and adds it.
        player.SetPushed(TIC);
        EXPECT_NEAR(player.GetPushedLinearVelocity().x, 2.0f * c.push.x, 2e-2f) << "pushes add up";
        Step(Command(0));
        EXPECT_EQ(player.GetPushedLinearVelocity(), vec3Zero) << "handed over by the move";
        physics.reset();
    }
}

// With a mass of 100 the impulse (300, 0, 200) becomes a velocity of (3, 0, 2). The plain player
// ignores it in noclip, the game's player does not.
TEST_F(PlayerMoves, AnImpulseChangesTheVelocityByTheInverseMassButTheGamesPlayerAlsoInNoclip) {
    const struct {
        bool game;
        int type;
        bool moves;
    } cases[] = {
        {false, PM_NORMAL, true},
        {false, PM_NOCLIP, false},
        {true, PM_NORMAL, true},
        {true, PM_NOCLIP, true},
    };
    for (const auto& c : cases) {
        zkPhysics_Player& player = c.game ? static_cast<zkPhysics_Player&>(MakePlayer(OpenFloor()))
                                          : MakePlayer<zkPhysics_Player>(OpenFloor());
        player.SetMovementType(c.type);
        player.ApplyImpulse(0, Origin(), zkVec3(300, 0, 200));
        EXPECT_EQ(Velocity(), c.moves ? zkVec3(3, 0, 2) : vec3Zero) << c.game << " " << c.type;
        impactInfo_t info;
        player.GetImpactInfo(0, Origin(), &info);
        EXPECT_EQ(info.invMass, 0.01f);
        EXPECT_EQ(info.velocity, Velocity());
        physics.reset();
    }
}

// Four tics of knockback cover only three free moves. The fourth move first runs the timer down to
// zero and then applies the usual friction, a loss of 9.6 percent.
TEST_F(PlayerMoves, KnockbackTakesTheGroundFrictionAwayUntilItsTimerRunsOut) {
    zkPhysics_Player& player = StandingPlayer(OpenFloor());
    player.SetLinearVelocity(zkVec3(300, 0, 0));
    player.SetKnockBack(4 * TIC);
    Steps(3, Command(0));
    EXPECT_GE(Velocity().x, 300.0f) << "no friction while the timer runs";
    EXPECT_LT(Velocity().x, 302.0f);
    const float before = Velocity().x;
    Step(Command(0));
    EXPECT_EQ(player.GetMovementFlags() & PMF_TIME_KNOCKBACK, 0);
    EXPECT_NEAR(Velocity().x, before * (1.0f - 6.0f * FRAME), 0.05f) << "the timer ran out before the move";
}

// MakePlayer hands over a box whatever the setting is, so the shape can only change once crouching
// alters the height. A box has 8 corners, an eight-sided cylinder 8 at each end.
TEST_F(PlayerMoves, TheCylinderSettingRebuildsTheBoxAsAnEightSidedCylinderWhenItsHeightChanges) {
    for (const bool cylinder : {false, true}) {
        ScopedCVarValue useCylinder{pm_usecylinder, cylinder ? 1 : 0};
        StandingPlayer(OpenFloor());
        Step(Command(0, 0, -127));
        EXPECT_EQ(physics->GetBounds().max.z, 38.0f);
        EXPECT_EQ(physics->GetClipModel()->GetTraceModel()->numVerts, cylinder ? 16 : 8) << cylinder;
        Step(Command(0));
        EXPECT_EQ(physics->GetBounds().max.z, 74.0f);
        EXPECT_EQ(physics->GetClipModel()->GetTraceModel()->numVerts, cylinder ? 16 : 8) << cylinder;
        physics.reset();
    }
}

// Noclip keeps collision and gravity out of it, so only the place differs between the two cases.
// The warnings are cleared first, so the count belongs to this single move.
TEST_F(PlayerMoves, AMoveThatEndsOutsideTheWorldIsReportedAndGoesOn) {
    for (const bool outside : {false, true}) {
        zkPhysics_Player& player = MakePlayer<zkPhysics_Player>(outside ? zkVec3(100000, 0, 0) : zkVec3(0, 0, 100));
        player.SetMovementType(PM_NOCLIP);
        TestHost().common.warnings.clear();
        Step(Command(0));
        ASSERT_EQ(TestHost().common.warnings.size(), outside ? 1u : 0u);
        if (outside) {
            EXPECT_NE(TestHost().common.warnings[0].find(
                          "clip model outside world bounds for entity 'walker' at (100000 0 0)"),
                      std::string::npos)
                << TestHost().common.warnings[0];
            Step(Command(127));
            EXPECT_GT(Origin().x, 100000.0f) << "the player keeps moving";
        }
        physics.reset();
    }
}

}  // namespace
