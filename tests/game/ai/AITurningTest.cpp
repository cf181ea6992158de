// How an AI turns toward its ideal yaw and how a flyer's speed and tilt settle.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/ai/AIFixture.h"

namespace {

using aitest::AIWorld;

class AITurning : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        StartHall();
        ai = SpawnAI(zkVec3(0, 0, 1));
    }

    zkAI* ai = nullptr;
};

// The range is above -180 up to and including 180, so -180 and 540 both come out as 180, while 190
// wraps to -170.
TEST(AIYaw, AnglesNormaliseIntoTheHalfOpenHalfCircle) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {{0, 0},       {180, 180},   {-180, 180}, {540, 180},  {190, -170},
                          {-190, 170},  {360, 0},     {-360, 0},   {725, 5},    {179.5f, 179.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NormalizeYaw180(c.in), c.out) << c.in;
    }
}

TEST_F(AITurning, FromRestTheFirstFrameTurnsByTheAcceleration) {
    ai->TurnTowardYaw(90.0f);
    ai->Turn();
    // With 90 degrees to go the speed becomes 90 × 60 × 0.016 = 86.4, and one frame of 0.016
    // seconds at that speed turns 1.3824 degrees.
    EXPECT_NEAR(ai->currentYaw, 1.3824f, 1e-4f);
    EXPECT_NEAR(ai->turnVelocity, 86.4f, 1e-3f);
    float last = ai->currentYaw;
    float fastest = 0.0f;
    // The exact comparison can end the loop because the last step sets the yaw to the ideal itself
    // instead of creeping up to it. The 200 frames are a bound for a turn that does not arrive.
    for (int frame = 0; frame < 200 && ai->currentYaw != 90.0f; frame++) {
        ai->Turn();
        EXPECT_GE(ai->currentYaw, last) << "it never turns back";
        EXPECT_LE(ai->currentYaw, 90.0f) << "it never overshoots";
        fastest = std::max(fastest, std::fabs(ai->turnVelocity));
        last = ai->currentYaw;
    }
    EXPECT_EQ(ai->currentYaw, 90.0f);
    EXPECT_LE(fastest, 360.0f);
    EXPECT_TRUE(ai->FacingIdeal());
}

TEST_F(AITurning, EachFrameAddsTheRemainingTurnToTheSpeedUntilTheRateCaps) {
    struct Frame {
        float yaw;
        float velocity;
    };
    // Worked from rest: speed += left × 60 × 0.016, capped at the rate; yaw += speed × 0.016.
    const Frame right[] = {{1.3824f, 86.4f},     {4.1260f, 171.473f}, {8.1886f, 253.912f},
                           {13.5078f, 332.451f}, {19.2678f, 360.0f},  {25.0278f, 360.0f}};
    ai->TurnTowardYaw(90.0f);
    for (const Frame& expected : right) {
        ai->Turn();
        EXPECT_NEAR(ai->currentYaw, expected.yaw, 1e-3f) << expected.velocity;
        EXPECT_NEAR(ai->turnVelocity, expected.velocity, 1e-2f) << expected.yaw;
    }

    const Frame left[] = {{-0.6912f, -43.2f}, {-2.0630f, -85.736f}, {-4.0943f, -126.956f}};
    // Yaw and speed go back to rest by hand, since the speed left over from the right turn would
    // carry into the first step. Half the angle then gives half the first speed, with the sign
    // turned round: -45 × 0.96 = -43.2.
    ai->currentYaw = 0.0f;
    ai->turnVelocity = 0.0f;
    ai->TurnTowardYaw(-45.0f);
    for (const Frame& expected : left) {
        ai->Turn();
        EXPECT_NEAR(ai->currentYaw, expected.yaw, 1e-3f) << expected.velocity;
        EXPECT_NEAR(ai->turnVelocity, expected.velocity, 1e-2f) << expected.yaw;
    }
}

TEST_F(AITurning, AStepThatWouldPassTheIdealLandsOnItAndATinyRestSnaps) {
    ai->currentYaw = 0.0f;
    ai->idealYaw = 1.0f;
    // At this speed a frame would turn 5.76 degrees, past the ideal at 1. The yaw stops at 1 and
    // the speed is rewritten to what the frame really turned, 1 / 0.016 = 62.5.
    ai->turnVelocity = 360.0f;
    ai->Turn();
    EXPECT_EQ(ai->currentYaw, 1.0f);
    EXPECT_FLOAT_EQ(ai->turnVelocity, 1.0f / 0.016f);

    ai->currentYaw = 0.0f;
    ai->idealYaw = 0.05f;
    ai->turnVelocity = 0.0f;
    ai->Turn();
    EXPECT_EQ(ai->currentYaw, 0.05f) << "less than a tenth of a degree left snaps";

    ai->currentYaw = 170.0f;
    ai->turnVelocity = 0.0f;
    // From 170 to -170 is 20 degrees through 180 but 340 the other way, so the first step must
    // raise the yaw.
    ai->TurnTowardYaw(-170.0f);
    ai->Turn();
    EXPECT_GT(ai->currentYaw, 170.0f) << "the short way round crosses 180";
}

TEST_F(AITurning, ARateOfZeroNeverTurnsAndAlwaysFacesIdeal) {
    ai->turn_rate = 0.0f;
    ai->currentYaw = 10.0f;
    // The call reports that the AI faces its ideal although that is 90 degrees away. Code that
    // waits for the turn to finish would otherwise wait forever on an AI that cannot turn.
    EXPECT_TRUE(ai->TurnTowardYaw(100.0f));
    for (int i = 0; i < 5; i++) {
        ai->Turn();
    }
    EXPECT_EQ(ai->currentYaw, 10.0f);
}

TEST_F(AITurning, ANearPointIsTurnedToOnlyWithoutAnEnemy) {
    Frames(2);
    const zkVec3 o = ai->Origin();
    ai->idealYaw = 0.0f;
    // The offset along +y would give a yaw of 90, so an ideal still at 0 shows that the point was
    // ignored.
    ai->TurnTowardPoint(o + zkVec3(0, 0.05f, 0));
    EXPECT_EQ(ai->idealYaw, 0.0f) << "within a tenth of a unit never";
    ai->TurnTowardPoint(o + zkVec3(0, 1.5f, 0));
    EXPECT_FLOAT_EQ(ai->idealYaw, 90.0f);
    ai->SetEnemy(SpawnTarget(zkVec3(300, 300, 1), {{"team", "0"}}));
    // This point lies at yaw 180, so the 90 left from the step before shows that it was skipped.
    // The same direction from 3 units away is accepted below.
    ai->TurnTowardPoint(o + zkVec3(-1.5f, 0, 0));
    EXPECT_FLOAT_EQ(ai->idealYaw, 90.0f) << "with an enemy a point within 2 units is not turned to";
    ai->TurnTowardPoint(o + zkVec3(-3.0f, 0, 0));
    EXPECT_FLOAT_EQ(ai->idealYaw, 180.0f);
}

TEST_F(AITurning, AnAnimationThatForbidsTurningFreezesTheYaw) {
    zkAnimState& legs = ai->ChannelState(ANIMCHANNEL_LEGS);
    legs.Enable(0);
    legs.CycleAnim(ai->animator.GetAnim("hold"));
    ai->TurnTowardYaw(90.0f);
    for (int i = 0; i < 10; i++) {
        ai->Turn();
    }
    EXPECT_EQ(ai->currentYaw, 0.0f);
    // The ideal of 90 is kept while the yaw is frozen, so the turn goes on as soon as the legs
    // play an animation that allows it, without another TurnTowardYaw.
    legs.CycleAnim(ai->animator.GetAnim("idle"));
    ai->Turn();
    EXPECT_GT(ai->currentYaw, 0.0f);
}

// While "animTurn" holds an angle and the legs play an "anim_turn" animation,
// the yaw is the animation's own rotation from where the turn began (the
// still animation has none) and the first synced weight gives way to the
// turn; angle 0 hands the yaw back to the rate turn with the weights reset.
TEST_F(AITurning, AnAnimationTurnTakesTheYawFromTheAnimationUntilItIsSwitchedOff) {
    zkAnimState& legs = ai->ChannelState(ANIMCHANNEL_LEGS);
    legs.Enable(0);
    legs.CycleAnim(ai->animator.GetAnim("turn"));
    ai->currentYaw = 30.0f;
    ai->TurnTowardYaw(120.0f);
    const zkEventDef* animTurn = zkEventDef::FindEvent("animTurn");
    // A speed other than zero, so that the check below can see the event clear it.
    ai->turnVelocity = 50.0f;
    ai->ProcessEvent(animTurn, 45.0f);
    EXPECT_FLOAT_EQ(ai->animTurnAngles, 45.0f);
    EXPECT_FLOAT_EQ(ai->animTurnYaw, 30.0f);
    EXPECT_FLOAT_EQ(ai->animTurnAmount, 45.0f) << "the smaller of the angle and the 90 degrees to go";
    EXPECT_FLOAT_EQ(ai->turnVelocity, 0.0f);
    for (int i = 0; i < 10; i++) {
        ai->Turn();
    }
    EXPECT_FLOAT_EQ(ai->currentYaw, 30.0f) << "the still animation turns nothing";
    EXPECT_FLOAT_EQ(ai->animator.CurrentAnim(ANIMCHANNEL_LEGS)->animWeights[0], 0.0f) << "1 - 45 / 45";
    EXPECT_TRUE(ai->GetViewAxis()[0].Compare(zkAngles(0, 30, 0).ToForward(), 1e-5f));

    // The yaw is still 30, so 20 degrees are left and the smaller of 20 and 60 is taken. The first
    // weight then becomes 1 - 20 / 60, about 0.667.
    ai->TurnTowardYaw(50.0f);
    ai->ProcessEvent(animTurn, 60.0f);
    EXPECT_FLOAT_EQ(ai->animTurnAmount, 20.0f) << "only the 20 degrees to go";
    ai->Turn();
    EXPECT_NEAR(ai->animator.CurrentAnim(ANIMCHANNEL_LEGS)->animWeights[0], 1.0f - 20.0f / 60.0f, 1e-6f);

    ai->ProcessEvent(animTurn, 0.0f);
    EXPECT_FLOAT_EQ(ai->animTurnAmount, 0.0f);
    EXPECT_FLOAT_EQ(ai->animator.CurrentAnim(ANIMCHANNEL_LEGS)->animWeights[0], 1.0f);
    // The ideal of 50 set earlier still stands, so the rate turn has 20 degrees to cover from 30.
    ai->Turn();
    EXPECT_GT(ai->currentYaw, 30.0f) << "the rate turn again";

    // The angle alone is not enough: with "idle" on the legs the yaw follows the rate turn even
    // though "animTurn" holds 45.
    ai->ProcessEvent(animTurn, 45.0f);
    legs.CycleAnim(ai->animator.GetAnim("idle"));
    const float before = ai->currentYaw;
    ai->Turn();
    EXPECT_GT(ai->currentYaw, before) << "an animation without the flag turns by the rate";
}

TEST_F(AITurning, AFlyersSpeedEasesTowardTheMoveSpeedAndNeverGoesBelowZero) {
    ai->move.speed = 0.0f;
    // The length starts at 50 and the ratio of x to y is 0.75. Slowing must scale both parts
    // alike, so the ratio has to survive all 300 frames.
    zkVec3 vel(30, 40, 0);
    float last = vel.Length();
    for (int i = 0; i < 300; i++) {
        ai->AdjustFlySpeed(vel);
        const float speed = vel.Length();
        EXPECT_LE(speed, last);
        EXPECT_GE(speed, 0.0f);
        last = speed;
    }
    EXPECT_NEAR(vel.x / vel.y, 0.75f, 1e-3f) << "the direction stays";
    ai->move.speed = 100.0f;
    vel = zkVec3(300, 0, 0);
    // A single call brings 300 down to the move speed of 100, so the upper limit is applied at
    // once and not eased toward.
    ai->AdjustFlySpeed(vel);
    EXPECT_FLOAT_EQ(vel.x, 100.0f) << "never above the move speed";
    // A vector of length zero has no direction to scale and must come back unchanged.
    vel = vec3Zero;
    ai->AdjustFlySpeed(vel);
    EXPECT_EQ(vel, vec3Zero);
}

TEST_F(AITurning, ASlowFlyerLevelsOutByFivePercentEachFrame) {
    ai->SetMoveType(MOVEMODE_FLY);
    ai->flyRoll = 20.0f;
    ai->flyPitch = -10.0f;
    ai->GetAIPhysics().SetLinearVelocity(zkVec3(2, 2, 0));
    // A horizontal speed of about 2.8 counts as slow, so both angles keep 95 percent: 20 becomes
    // 19 and -10 becomes -9.5.
    ai->UpdateFlyTilt();
    EXPECT_FLOAT_EQ(ai->flyRoll, 19.0f);
    EXPECT_FLOAT_EQ(ai->flyPitch, -9.5f);
    // At yaw 0 the +y direction is the flyer's left, and flying that way rolls it toward -60. The
    // 200 frames give the roll time to settle within the tolerance.
    ai->GetAIPhysics().SetLinearVelocity(zkVec3(0, 1000, 0));
    for (int i = 0; i < 200; i++) {
        ai->UpdateFlyTilt();
    }
    EXPECT_NEAR(ai->flyRoll, -60.0f, 1e-2f) << "a fast sideways flyer rolls to the limit";
    EXPECT_NEAR(ai->GetViewAxis().ToAngles().roll, ai->flyRoll, 1e-2f) << "without a tilt joint the view rolls";
}

// "fly_speed" 0 ("setFlySpeed 0") gave 0/0 for a flyer moving straight ahead: a NaN roll for good, saved
// and fed into the view axis.
TEST_F(AITurning, AFlyerWithoutAFlySpeedLevelsOutInsteadOfTiltingByNothing) {
    ai->SetMoveType(MOVEMODE_FLY);
    ai->fly_speed = 0.0f;
    ai->flyRoll = 20.0f;
    // Straight ahead there is no sideways speed, and at 1000 units the flyer is far from the slow
    // case of the test above, so the levelling here has to come from the zero fly speed.
    ai->GetAIPhysics().SetLinearVelocity(zkVec3(1000, 0, 0));
    for (int i = 0; i < 10; i++) {
        ai->UpdateFlyTilt();
    }
    EXPECT_TRUE(std::isfinite(ai->flyRoll));
    EXPECT_TRUE(std::isfinite(ai->flyPitch));
    EXPECT_LT(std::fabs(ai->flyRoll), 20.0f) << "it levels out";
    EXPECT_TRUE(std::isfinite(ai->GetViewAxis().ToAngles().roll));
}

TEST_F(AITurning, TheFlySeekPullsTowardTheGoalLookingAheadAThirdOfASecond) {
    Frames(2);
    zkVec3 vel(10, 0, 0);
    const zkVec3 goal = ai->Origin() + zkVec3(100, 0, 0);
    ai->ApplyFlySeek(vel, goal);
    // Looking 0.3 seconds ahead at speed 10 moves the start by 3 units, leaving 97 to the goal.
    // The pull adds 97 × 0.016 × 4 = 6.208, so the speed ends at 16.208.
    EXPECT_NEAR(vel.x, 10.0f + (100.0f - 3.0f) * 0.016f * 4.0f, 1e-3f);
    EXPECT_NEAR(vel.y, 0.0f, 1e-4f);
}

TEST_F(AITurning, AFlyerClimbsTowardItsEnemysEyesAndTheFlyOffsetButNotThroughTheCeiling) {
    zkActor* foe = SpawnTarget(zkVec3(300, 0, 1), {{"team", "0"}});
    Frames(2);
    ai->SetMoveType(MOVEMODE_FLY);
    ai->SetEnemy(foe);
    const zkVec3 origin = ai->Origin();
    // A goal at its own height: no descent is probed, only the height is sought.
    ai->fly_offset = 40;
    zkVec3 vel = vec3Zero;
    ai->AdjustFlyHeight(vel, origin);
    // The height sought is the enemy's last seen place plus its eye offset plus the fly offset.
    // One call adds the difference times the frame time of 0.016 to the vertical speed.
    const float wanted = ai->visibleEnemyPos.z + ai->enemyEyeOffset.z + 40.0f;
    EXPECT_NEAR(vel.z, (wanted - origin.z) * 0.016f, 1e-3f);
    EXPECT_NEAR(vel.x, 0.0f, 1e-4f);

    ai->fly_offset = 1000;
    vel = vec3Zero;
    ai->AdjustFlyHeight(vel, origin);
    // The climb ends where the top of the flyer's box meets the ceiling, so the box's upper bound
    // is taken off the hall height. The tolerance of 0.05 in speed allows about 3 units of height.
    const float top = ai->GetPhysics()->GetBounds().max.z;
    EXPECT_NEAR(vel.z, (aitest::HALL_HEIGHT - top - origin.z) * 0.016f, 0.05f) << "the ceiling stops the climb";

    ai->ClearEnemy();
    ai->fly_offset = 0;
    vel = vec3Zero;
    ai->AdjustFlyHeight(vel, origin);
    // The goal is the flyer's own origin here, so the whole 68 is left to climb and the speed
    // gained is 1.088.
    EXPECT_NEAR(vel.z, 68.0f * 0.016f, 1e-3f) << "without an enemy 68 above the goal";
}

// Facing +x, the view's left row is +y and its up row +z: the "vert" rate sways the flyer sideways and the
// "horz" rate bobs it up and down, each flyer at its own phase.
TEST_F(AITurning, TheFlyBobSwaysSidewaysAtTheVerticalRateAndBobsAtTheHorizontalOne) {
    Frames(3);
    // The entity number shifts the clock by 497 milliseconds for each step, which keeps flyers
    // with different numbers out of phase at the same game time.
    const float t = static_cast<float>(ai->entityNumber * 497 + gameLocal.time) * 0.001f;
    const float sway = std::sin(t * 2.0f) * 50.0f * 0.016f;
    const float bob = std::sin(t * 2.7f) * 50.0f * 0.016f;
    // If both values were nearly equal at this moment, swapping the two rates would go unnoticed
    // by the checks below.
    ASSERT_GT(std::fabs(sway - bob), 0.01f) << "the two rates must tell apart here";
    zkVec3 vel(10, 0, 0);
    ai->AddFlyBob(vel);
    EXPECT_NEAR(vel.x, 10.0f, 1e-4f);
    EXPECT_NEAR(vel.y, sway, 1e-4f);
    EXPECT_NEAR(vel.z, bob, 1e-4f);
    ai->fly_bob_strength = 0.0f;
    vel = zkVec3(10, 0, 0);
    ai->AddFlyBob(vel);
    EXPECT_EQ(vel, zkVec3(10, 0, 0)) << "no strength, no bob";
}

// Above its goal a flyer probes a climb of 128 units from the goal, away from itself: where that ends below
// it, it sinks toward that end and seeks no height; where it ends above, it seeks its height as usual.
TEST_F(AITurning, AFlyerAboveItsGoalSinksTowardWhereAClimbFromTheGoalEnds) {
    Frames(2);
    ai->SetMoveType(MOVEMODE_FLY);
    // From a goal at height 1 the climb ends at 129. A flyer at 200 is above that and sinks toward
    // it, at (129 - 200) × 0.016 = -1.136. One at 100 is below it and seeks 68 above the goal,
    // which is 69, at -0.496. Both speeds are negative, so the size tells the two cases apart.
    const struct {
        float height;
        float wantedZ;
    } cases[] = {{200.0f, 1.0f + 128.0f}, {100.0f, 1.0f + 68.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        ai->GetAIPhysics().SetOrigin(zkVec3(0, 0, c.height));
        zkVec3 vel = vec3Zero;
        ai->AdjustFlyHeight(vel, zkVec3(100, 0, 1));
        EXPECT_NEAR(vel.z, (c.wantedZ - c.height) * 0.016f, 0.01f);
        EXPECT_NEAR(vel.x, 0.0f, 1e-4f);
    }
}

TEST_F(AITurning, AFlyerFacesWhatItsCommandFacesElseTheWayItFlies) {
    Frames(2);
    ai->SetMoveType(MOVEMODE_FLY);
    ai->turn_rate = 0.0f;  // only the ideal yaw is looked at
    const struct {
        const char* what;
        int command;
        float speed;
        zkVec3 velocity;
        float idealYaw;
    } cases[] = {
        {"facing the enemy's last seen place", MOVE_FACE_ENEMY, 100.0f, zkVec3(0, 50, 0), 180.0f},
        {"flying with a speed", MOVE_TO_POSITION, 100.0f, zkVec3(0, 50, 0), 90.0f},
        {"drifting without a speed", MOVE_TO_POSITION, 0.0f, zkVec3(0, 50, 0), 0.0f},
        {"barely moving sideways", MOVE_TO_POSITION, 100.0f, zkVec3(0, 0.3f, 5), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so that an expected 0 means FlyTurn left the ideal alone. The
        // enemy's place lies along -x, at yaw 180, and the sideways velocity points to yaw 90, so
        // the result shows which of them was followed. In the last case the vertical speed of 5
        // does not make up for a horizontal speed of just 0.3.
        ai->idealYaw = 0.0f;
        ai->visibleEnemyPos = ai->Origin() + zkVec3(-200, 0, 0);
        ai->move.command = c.command;
        ai->move.speed = c.speed;
        ai->GetAIPhysics().SetLinearVelocity(c.velocity);
        ai->FlyTurn();
        EXPECT_FLOAT_EQ(ai->idealYaw, c.idealYaw);
    }
}

}  // namespace
