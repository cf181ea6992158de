// AI movement in the hall: reaching goals, the direction search, the start
// operations' failures, walking a path, sliding, flying, wandering and the
// blocked test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/physics/actor/Physics_AI.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using aitest::AIWorld;

// Fixture for one AI in the hall. A derived fixture changes the map by overriding Brushes(), or
// replaces SetUp when it needs different navigation.
class AIMovement : public AIWorld {
protected:
    // The world has to be set up before the hall starts. Brushes() is called here and not in a
    // constructor, so the override of a derived fixture is the one that answers.
    void SetUp() override {
        AIWorld::SetUp();
        StartHall(Brushes());
    }

    virtual std::string Brushes() const { return ""; }

    // The AI standing on the floor after it settled.
    zkAI* Settled(const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        zkAI* ai = SpawnAI(at, yaw, extra);
        // The tests measure from Origin(), so the fall from the spawn height has to be over before
        // they start; otherwise floor heights and short distances would shift during the test.
        Frames(3);
        return ai;
    }

    static float Horizontal(const zkVec3& a, const zkVec3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    }
};

TEST_F(AIMovement, ReachedPosMeasuresTheBoxOfTheMoveTypeAndCommand) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    const zkVec3 o = ai->Origin();
    struct Case {
        int type;
        int command;
        zkVec3 offset;
        bool reached;
    };
    // The offsets lie on the edge of the box and 0.01 past it, which shows that the edge itself
    // counts as reached. For the sliding type 4 across and 64 up pass while 4.01 and 64.01 fail;
    // the animated type allows 16 across and 8 down. A slider keeps its small box for an entity
    // goal too, so 8 across fails there.
    const Case cases[] = {
        {MOVEMODE_SLIDE, MOVE_TO_POSITION, zkVec3(4, 0, 0), true},
        {MOVEMODE_SLIDE, MOVE_TO_POSITION, zkVec3(-4, 4, 64), true},
        {MOVEMODE_SLIDE, MOVE_TO_POSITION, zkVec3(4.01f, 0, 0), false},
        {MOVEMODE_SLIDE, MOVE_TO_POSITION, zkVec3(0, 0, 64.01f), false},
        {MOVEMODE_SLIDE, MOVE_TO_ENTITY, zkVec3(8, 0, 0), false},
        {MOVEMODE_ANIM, MOVE_TO_POSITION, zkVec3(16, -16, -8), true},
        {MOVEMODE_ANIM, MOVE_TO_POSITION, zkVec3(16.01f, 0, 0), false},
        {MOVEMODE_ANIM, MOVE_TO_POSITION, zkVec3(0, 0, -8.01f), false},
        {MOVEMODE_FLY, MOVE_WANDER, zkVec3(0, 16, 64), true},
    };
    for (const Case& c : cases) {
        ai->SetMoveType(c.type);
        EXPECT_EQ(ai->ReachedPos(o + c.offset, c.command), c.reached)
            << "type " << c.type << " command " << c.command << " offset " << c.offset.ToString();
    }
    // Entity and enemy goals use the body's absolute bounds grown by 8.
    ai->SetMoveType(MOVEMODE_ANIM);
    const zkBounds abs = ai->GetAIPhysics().GetAbsBounds();
    struct Corner {
        int command;
        zkVec3 point;
        bool reached;
    };
    // The first and last rows hold the same point. It is reached as an entity goal, whose box
    // follows the body, but not as a position goal, whose box ends 16 units from the origin.
    const Corner corners[] = {
        {MOVE_TO_ENTITY, zkVec3(abs.max.x + 8, o.y, o.z), true},
        {MOVE_TO_ENEMY, zkVec3(abs.min.x - 8, abs.min.y - 8, abs.max.z + 8), true},
        {MOVE_TO_ENEMY, zkVec3(abs.max.x + 8.01f, o.y, o.z), false},
        {MOVE_TO_ENTITY, zkVec3(o.x, o.y, abs.min.z - 8.01f), false},
        {MOVE_TO_POSITION, zkVec3(abs.max.x + 8, o.y, o.z), false},
    };
    for (const Corner& c : corners) {
        EXPECT_EQ(ai->ReachedPos(c.point, c.command), c.reached) << c.command << " " << c.point.ToString();
    }
}

TEST_F(AIMovement, TheFirstGuessIsTheDiagonalOfTheGoalsQuadrant) {
    struct Case {
        zkVec3 goal;
        float yaw;
    };
    // The yaw points 45 degrees into the quadrant the goal lies in: (-100, -100) gives 180 + 45 =
    // 225. The (11, 11) row shows that a goal this close is still given a diagonal.
    const Case cases[] = {
        {zkVec3(-100, -100, 0), 225}, {zkVec3(100, 100, 0), 45}, {zkVec3(-100, 100, 0), 135},
        {zkVec3(100, -100, 0), 315},  {zkVec3(11, 11, 0), 45},
    };
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    for (const Case& c : cases) {
        ASSERT_TRUE(ai->PickMoveDirection(ai->Origin() + c.goal));
        EXPECT_FLOAT_EQ(ai->move.wanderYaw, c.yaw) << c.goal.ToString();
        EXPECT_NEAR(ai->move.direction.ToYaw(), c.yaw, 1e-3f);
    }
}

TEST_F(AIMovement, TheDirectionSearchWaitsBetweenHalfASecondAndASecondBeforeSearchingAgain) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    for (unsigned int seed : {1u, 77u, 4242u}) {
        // Seeding twice replays the generator: the first draw is read here, then the seed is put
        // back so the search draws the same fraction. A fraction of 0.5 would put the next search
        // at time + 500 + 250.
        gameLocal.random = seed;
        const float r = gameLocal.RandomFraction();
        gameLocal.random = seed;
        ASSERT_TRUE(ai->PickMoveDirection(ai->Origin() + zkVec3(100, 0, 0)));
        EXPECT_EQ(ai->move.nextWanderTime, static_cast<int>(static_cast<float>(gameLocal.time + 500) + 500.0f * r));
    }
}

TEST_F(AIMovement, InMultiplayerTheDirectionSearchStillWaitsHalfASecondToASecond) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ai->PickMoveDirection(ai->Origin() + zkVec3(100, 0, 0)));
        EXPECT_GE(ai->move.nextWanderTime, gameLocal.time + 500);
        EXPECT_LE(ai->move.nextWanderTime, gameLocal.time + 1000);
    }
}

// A pocket around the origin closed to +x and -y; the +y side is closed only where the brushes say.
class AIPocket : public AIMovement {
protected:
    // The walls stand at x 24 to 40 and y -40 to -24. With the third one at y 24 to 40 a corridor
    // 48 units wide remains, open only toward -x.
    std::string Brushes() const override {
        std::string walls = BoxBrush(24, -80, 0, 40, 80, 128) + BoxBrush(-200, -40, 0, 40, -24, 128);
        if (closedAbove) {
            walls += BoxBrush(-200, 24, 0, 40, 40, 128);
        }
        return walls;
    }
    bool closedAbove = true;
};

class AIPocketOpenAbove : public AIPocket {
protected:
    void SetUp() override {
        // Must come before the base SetUp, because that call asks Brushes() for the walls and
        // starts the map with them.
        closedAbove = false;
        AIPocket::SetUp();
    }
};

TEST_F(AIPocket, TheWayBackIsTakenWhenItIsTheOnlyWay) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    for (unsigned int seed : {3u, 8u}) {
        gameLocal.random = seed;
        ASSERT_TRUE(ai->PickMoveDirection(ai->Origin() + zkVec3(300, 0, 0)));
        EXPECT_FLOAT_EQ(ai->move.wanderYaw, 180.0f);
    }
}

TEST_F(AIPocketOpenAbove, TheWayBackComesAfterEveryOtherOpenWay) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    for (unsigned int seed : {3u, 8u, 21u, 1000u}) {
        gameLocal.random = seed;
        // The wall ahead stops 0 and 45, and the one below stops 225 to 315. That leaves 90 and
        // 135 besides the way back at 180; either may come first, so both are accepted.
        ASSERT_TRUE(ai->PickMoveDirection(ai->Origin() + zkVec3(-300, 0, 0))) << "the goal lies straight behind";
        EXPECT_TRUE(ai->move.wanderYaw == 90.0f || ai->move.wanderYaw == 135.0f) << ai->move.wanderYaw;
    }
}

TEST_F(AIPocket, ADirectionSearchWithNoWayOutStopsUnreachable) {
    zkAI* ai = Settled(zkVec3(0, 0, 1), 180.0f);
    // Facing the open side makes it the way back: with the other ways closed it is still tried last.
    ai->currentYaw = 0.0f;
    ai->SetMoveType(MOVEMODE_ANIM);
    ai->move.command = MOVE_TO_POSITION;
    // Close the way back with a body of the AI's own kind.
    SpawnTarget(zkVec3(-40, 0, 1));
    Frames(3);
    // The failed search ends the move by itself: the status and the command are already reset when
    // it returns false, with no StopMove from the caller.
    EXPECT_FALSE(ai->PickMoveDirection(ai->Origin() + zkVec3(300, 0, 0)));
    EXPECT_EQ(ai->move.status, MOVERESULT_UNREACHABLE);
    EXPECT_EQ(ai->move.command, MOVE_NONE);
}

TEST_F(AIMovement, ASlideOfNoTimeEndsOnTheNextFrame) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    ASSERT_TRUE(ai->SlideTo(zkVec3(100, 0, 0), 0.0f));
    EXPECT_EQ(ai->move.command, MOVE_SLIDE_TO_POSITION);
    // SlideTo only sets the move up. Even with no duration the status is still moving on return,
    // and the next frame is what finishes it.
    EXPECT_EQ(ai->move.status, MOVERESULT_MOVING);
    Frame();
    EXPECT_EQ(ai->move.command, MOVE_NONE);
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_TRUE(ai->AI_MOVE_DONE.Get());
}

TEST_F(AIMovement, AWalkerSlidesToThePointIgnoringItsHeight) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    const float floorZ = ai->Origin().z;
    ASSERT_TRUE(ai->SlideTo(zkVec3(120, 50, 200), 0.5f));
    // 500 ms are 31.25 frames of 16 ms, so 32 frames are taken: 32 * 16 = 512.
    EXPECT_EQ(ai->move.duration, 512) << "rounded up to whole 16 ms frames";
    EXPECT_EQ(ai->move.direction.z, 0.0f);
    // The length comes from the fast inverse square root: within two thousandths.
    const float exact = std::sqrt(120.0f * 120.0f + 50.0f * 50.0f) / 0.512f;
    // The way is 130 units long, since 120 and 50 are the short sides, so the speed is about 130 /
    // 0.512 = 253.9 units per second. It follows from the rounded duration, not from the 0.5 s
    // asked for.
    EXPECT_NEAR(ai->move.speed, exact, exact * 0.002f);
    const int frames = FramesUntilStopped(ai, 60);
    EXPECT_LE(frames, 33);
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_NEAR(ai->Origin().x, 120.0f, 0.5f);
    EXPECT_NEAR(ai->Origin().y, 50.0f, 0.5f);
    EXPECT_NEAR(ai->Origin().z, floorZ, 0.5f);
}

TEST_F(AIMovement, AnAIAlreadyThereIsDoneWithoutAskingForAPath) {
    // A navigation file with one area in a far corner: no path can start where the AI stands.
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    // Taking the navigation away rules out a planned path. The goal is 10 units off on both axes,
    // inside the 16 unit box, so the move is over before it starts.
    ai->aas = nullptr;
    EXPECT_TRUE(ai->MoveToPosition(ai->Origin() + zkVec3(10, -10, 0), false));
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_EQ(ai->move.command, MOVE_NONE);
}

class AICornerNavigation : public AIMovement {
protected:
    void SetUp() override {
        // This calls AIWorld::SetUp and not AIMovement::SetUp, which would already start the hall
        // without the corner navigation.
        AIWorld::SetUp();
        zkAASWriter corner;
        corner.AddArea(zkVec3(300, 300, 0), zkVec3(500, 500, 256), 0xC0);
        StartHall("", corner);
    }
};

TEST_F(AICornerNavigation, OutsideTheNavigationOnlyAGoalInReachSucceeds) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    ASSERT_NE(ai->GetAAS(), nullptr);
    // The reach test does not depend on an area, so a goal in the box succeeds even though the AI
    // stands outside the navigation.
    EXPECT_TRUE(ai->MoveToPosition(ai->Origin() + zkVec3(10, -10, 0), false));
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_FALSE(ai->MoveToPosition(ai->Origin() + zkVec3(100, 0, 0), false));
    EXPECT_EQ(ai->move.status, MOVERESULT_UNREACHABLE);
    EXPECT_TRUE(ai->AI_DEST_UNREACHABLE.Get());
    // -1 means no route, which a caller must tell apart from a distance. The goal lies inside the
    // area, so it is the start that fails.
    EXPECT_FLOAT_EQ(ai->TravelDistance(ai->Origin(), zkVec3(400, 400, 1)), -1.0f) << "the start has no area";
}

TEST_F(AIMovement, TravelDistanceIsHorizontalWithinAnAreaAndARouteTimeBetweenAreas) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    // The hall's cells are 256 wide: (10, 10) and (200, 100) share the cell 0..256.
    const float within = std::sqrt(190.0f * 190 + 90 * 90);
    EXPECT_NEAR(ai->TravelDistance(zkVec3(10, 10, 1), zkVec3(200, 100, 90)), within, within * 0.002f);
    // -300 lies beyond the cell border at -256, so the points are in different areas and the
    // result is the route's travel time. It is not a length and does not compare with one from
    // within a cell.
    const float routed = ai->TravelDistance(zkVec3(10, 10, 1), zkVec3(-300, 10, 1));
    EXPECT_GT(routed, 0.0f);
    int travelTime = 0;
    const aasReachLink_t* reach = nullptr;
    const int from = ai->PointReachableAreaNum(zkVec3(10, 10, 1), 2.0f);
    ASSERT_TRUE(ai->GetAAS()->RouteToGoalArea(from, zkVec3(10, 10, 1), ai->PointReachableAreaNum(zkVec3(-300, 10, 1), 2.0f),
                                              AAS_TRAVEL_WALKER, travelTime, &reach));
    EXPECT_EQ(routed, static_cast<float>(travelTime));
    // With no navigation at all the distance is again the straight horizontal one, unlike the -1
    // given when navigation exists but the start has no area.
    ai->aas = nullptr;
    EXPECT_NEAR(ai->TravelDistance(zkVec3(0, 0, 0), zkVec3(30, 40, 500)), 50.0f, 50.0f * 0.002f);
    // Exact equality pins the formula: the squared length, 900 + 1600 = 2500, times its fast
    // inverse root. The height of 500 is left out.
    EXPECT_EQ(ai->TravelDistance(zkVec3(0, 0, 0), zkVec3(30, 40, 500)), 2500.0f * zkMath::RSqrt(2500.0f))
        << "the per-frame lengths take the one-step inverse square root, not the exact one";
}

TEST_F(AIMovement, MovingToTheEnemysHeightIsForFlyersWithAnEnemy) {
    zkAI* ai = Settled(zkVec3(0, 0, 1), 0.0f, {{"fly_offset", "12"}});
    zkActor* foe = SpawnTarget(zkVec3(200, 0, 1), {{"team", "0"}});
    ai->SetEnemy(foe);
    EXPECT_FALSE(ai->MoveToEnemyHeight()) << "a walker has no height to go to";
    EXPECT_EQ(ai->move.status, MOVERESULT_NO_DESTINATION);
    ai->SetMoveType(MOVEMODE_FLY);
    const zkVec3 before = ai->move.destination;
    ASSERT_TRUE(ai->MoveToEnemyHeight());
    EXPECT_EQ(ai->move.command, MOVE_TO_ENEMYHEIGHT);
    EXPECT_EQ(ai->move.destination.x, before.x);
    // The height is built from the last seen enemy position, the enemy's eye height and the AI's
    // fly_offset of 12, not from the enemy's current origin.
    EXPECT_FLOAT_EQ(ai->move.destination.z, ai->visibleEnemyPos.z + foe->GetEyeOffset().z + 12.0f);
    EXPECT_EQ(ai->move.speed, 0.0f);
}

TEST_F(AIMovement, AGoneGoalEntityEndsTheMoveDone) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    zkActor* mark = SpawnTarget(zkVec3(-300, 0, 1));
    ASSERT_TRUE(ai->MoveToEntity(mark));
    EXPECT_EQ(ai->move.command, MOVE_TO_ENTITY);
    // The goal is held as a handle and not as a pointer, which is what lets the AI notice that the
    // entity is gone.
    EXPECT_EQ(ai->move.goalEntity, gameLocal.HandleOf(mark));
    delete mark;
    zkVec3 goal;
    // Asking for the move position is what ends the move here. The output is still written, with
    // the AI's own origin, so a caller that ignores the result does not steer at an unset point.
    EXPECT_FALSE(ai->GetMovePos(goal));
    EXPECT_EQ(ai->move.command, MOVE_NONE);
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_EQ(goal, ai->Origin());
}

TEST_F(AIMovement, AnAIWalksItsPathToThePoint) {
    zkAI* ai = Settled(zkVec3(-300, -100, 1), 90.0f);
    // The stride comes from the walk; without this call the AI keeps its command but stays in
    // place.
    Walk(ai);
    const zkVec3 goal(100, -300, 1);
    ASSERT_TRUE(ai->MoveToPosition(goal, false));
    EXPECT_EQ(ai->move.status, MOVERESULT_MOVING);
    EXPECT_NE(ai->move.goalAreaNum, 0);
    EXPECT_FALSE(ai->AI_MOVE_DONE.Get());
    EXPECT_TRUE(ai->AI_FORWARD.Get());
    const int frames = FramesUntilStopped(ai, 400);
    ASSERT_LE(frames, 400) << ai->Origin().ToString();
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    // The goal box reaches 16 units on each axis, so in a corner of it the distance can be 16 *
    // 1.414, about 22.6.
    EXPECT_LE(Horizontal(ai->Origin(), goal), 16.0f * std::sqrt(2.0f)) << ai->Origin().ToString();
    EXPECT_TRUE(ai->AI_ONGROUND.Get());
}

TEST_F(AIMovement, AnAIFacesItsEnemy) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(0, 300, 1), {{"team", "0"}});
    ai->SetEnemy(foe);
    // FaceEnemy only sets the yaw to turn to: the move counts as done at once, while the body
    // turns over the following frames.
    ASSERT_TRUE(ai->FaceEnemy());
    EXPECT_EQ(ai->move.status, MOVERESULT_WAITING);
    EXPECT_TRUE(ai->AI_MOVE_DONE.Get());
    EXPECT_FLOAT_EQ(ai->idealYaw, 90.0f);
    Frames(40);
    EXPECT_FLOAT_EQ(ai->currentYaw, 90.0f);
    EXPECT_TRUE(ai->FacingIdeal());
    EXPECT_NEAR(ai->GetViewAxis()[0].y, 1.0f, 1e-4f);
}

TEST_F(AIMovement, AModelModifierBetweenZeroAndTwoScalesTheStride) {
    // The same walk toward a far goal for the same frames, under four modifier values.
    const float modifiers[] = {0.0f, 0.5f, 2.0f, 1.5f};
    // Index 0 is the plain walk that the others are compared with. Its modifier 0 lies at the
    // excluded lower end of the range, as 2 does at the upper end.
    float walked[4] = {};
    for (int i = 0; i < 4; i++) {
        zkAI* ai = Settled(zkVec3(-300.0f, -300.0f + 150.0f * static_cast<float>(i), 1), 0.0f);
        ai->renderEntity.materialParms[10] = modifiers[i];
        Walk(ai);
        const zkVec3 start = ai->Origin();
        ASSERT_TRUE(ai->MoveToPosition(start + zkVec3(500, 0, 0), false));
        Frames(30);
        walked[i] = Horizontal(ai->Origin(), start);
        ai->StopMove(MOVERESULT_DONE);
    }
    ASSERT_GT(walked[0], 50.0f) << "the plain walk gets somewhere";
    EXPECT_NEAR(walked[1], walked[0] * 0.5f, walked[0] * 0.05f) << "half the stride";
    EXPECT_NEAR(walked[2], walked[0], walked[0] * 0.05f) << "2 is out of the range: unscaled";
    EXPECT_NEAR(walked[3], walked[0] * 1.5f, walked[0] * 0.05f);
}

TEST_F(AIMovement, AFlyerFliesUpToItsGoal) {
    zkAI* ai = Settled(zkVec3(-200, 0, 1), 0.0f, {{"fly_bob_strength", "0"}});
    ai->SetMoveType(MOVEMODE_FLY);
    // The type also sets the travel flags, so it has to be changed before the move is asked for;
    // otherwise the route would be planned for a walker.
    EXPECT_EQ(ai->travelFlags, AAS_TRAVEL_FLIER);
    const zkVec3 goal(-50, 50, 120);
    ASSERT_TRUE(ai->MoveToPosition(goal, false));
    const int frames = FramesUntilStopped(ai, 600);
    ASSERT_LE(frames, 600) << ai->Origin().ToString();
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_TRUE(ai->ReachedPos(goal, MOVE_TO_POSITION));
    // The goal counts as reached from up to 64 units below it, so the AI may stop at 120 - 64 =
    // 56, just above the 50 checked here.
    EXPECT_GT(ai->Origin().z, 50.0f) << "it left the floor";
}

// Without navigation a flyer steps toward its goal by the direction search, which keeps to its height in the open: a
// goal up to 64 units above it counts as reached once it is within 16 units across. The flyer starts on the open
// floor, or inside another body with its own clip off (as a helper sent out of its master does), whose way out the
// search finds by climbing.
TEST_F(AIMovement, AFlyerWithoutNavigationStepsAcrossToAGoalAboveIt) {
    for (const bool insideABody : {false, true}) {
        SCOPED_TRACE(insideABody ? "inside a body" : "on the open floor");
        zkAI* ai = Settled(zkVec3(-200, insideABody ? 200.0f : -200.0f, 1), 0.0f, {{"fly_bob_strength", "0"}});
        ai->aas = nullptr;
        ai->SetMoveType(MOVEMODE_FLY);
        if (insideABody) {
            SpawnTarget(ai->Origin());
            ai->GetPhysics()->DisableClip();
            ai->GetPhysics()->SetClipMask(0);
        }
        const zkVec3 start = ai->Origin();
        const zkVec3 goal = start + zkVec3(0, 80, 60);
        ASSERT_TRUE(ai->MoveToPosition(goal, false));
        EXPECT_EQ(ai->move.command, MOVE_TO_POSITION);
        EXPECT_EQ(ai->move.status, MOVERESULT_MOVING);
        EXPECT_EQ(ai->move.goalAreaNum, 0);
        EXPECT_FLOAT_EQ(ai->move.wanderYaw, 90.0f) << "straight across to the goal";
        const int frames = FramesUntilStopped(ai, 120);
        ASSERT_LE(frames, 120) << ai->Origin().ToString();
        EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
        EXPECT_TRUE(ai->ReachedPos(goal, MOVE_TO_POSITION));
        // The frame that ends the move still carries it on.
        EXPECT_NEAR(ai->Origin().y, goal.y - 16.0f, 2.0f * ai->fly_speed * 0.016f)
            << "it stops as the goal comes in reach";
        EXPECT_NEAR(ai->Origin().x, start.x, 1.0f);
        if (!insideABody) {
            EXPECT_NEAR(ai->Origin().z, start.z, 1.0f) << "the search steers level";
        }
    }
}

TEST_F(AIMovement, ASlidingAIGlidesToItsGoal) {
    zkAI* ai = Settled(zkVec3(0, 200, 1), 0.0f, {{"fly_speed", "150"}});
    ai->SetMoveType(MOVEMODE_SLIDE);
    const zkVec3 goal(200, 300, 1);
    ASSERT_TRUE(ai->MoveToPosition(goal, false));
    const int frames = FramesUntilStopped(ai, 600);
    ASSERT_LE(frames, 600) << ai->Origin().ToString();
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_LE(Horizontal(ai->Origin(), goal), 4.0f * std::sqrt(2.0f));
    EXPECT_LE(ai->GetAIPhysics().GetLinearVelocity().Length(), 150.5f) << "the slide keeps to the fly speed";
}

TEST_F(AIMovement, AWanderingAIKeepsWalkingWhereItsSeededSearchLeadsIt) {
    std::vector<zkVec3> ends;
    for (int run = 0; run < 2; run++) {
        zkAI* ai = Settled(zkVec3(-100.0f, -300.0f + 400.0f * static_cast<float>(run), 1), 30.0f);
        Walk(ai);
        // The seed is set after settling, so both runs start their searches from the same point in
        // the sequence.
        gameLocal.random = 99;
        ASSERT_TRUE(ai->Wander());
        EXPECT_EQ(ai->move.command, MOVE_WANDER);
        EXPECT_TRUE(ai->AI_FORWARD.Get());
        const zkVec3 start = ai->Origin();
        Frames(60);
        EXPECT_EQ(ai->move.command, MOVE_WANDER);
        EXPECT_GT(Horizontal(ai->Origin(), start), 60.0f) << "it keeps going";
        ends.push_back(ai->Origin() - start);
        // The generator is shared by the whole game. A first AI that kept wandering could draw
        // from it during the second run and change the path.
        ai->StopMove(MOVERESULT_DONE);
    }
    EXPECT_TRUE(ends[0].Compare(ends[1], 0.5f)) << "the same seed leads the same way: " << ends[0].ToString() << " "
                                                << ends[1].ToString();
}

TEST_F(AIMovement, BlockedIsReportedOnceThenTheTimerStartsAgain) {
    struct Case {
        const char* blockedRadius;
        bool withEnemy;
        bool attacking;
        int expectedReports;
    };
    // Only a grounded AI with an enemy that has not attacked lately counts as blocked.
    const Case cases[] = {
        {"16", true, false, 2},
        {"-1", true, false, 0},
        {"16", false, false, 0},
        {"16", true, true, 0},
    };
    // The first row is the normal case and each of the others changes one thing: a negative
    // radius, no enemy, or an attack kept fresh.
    for (const Case& c : cases) {
        zkAI* ai = Settled(zkVec3(-300, -300, 1), 0.0f, {{"blockedRadius", c.blockedRadius}});
        zkActor* foe = SpawnTarget(zkVec3(300, 300, 1), {{"team", "0"}});
        if (c.withEnemy) {
            ai->SetEnemy(foe);
        }
        // Without a walk the AI stays where it is.
        ASSERT_TRUE(ai->MoveToPosition(zkVec3(300, -300, 1), false));
        std::vector<int> reports;
        const int start = gameLocal.time;
        // 110 frames are 1760 ms: room for two waits of little more than 750 ms, but not for a
        // third.
        for (int i = 0; i < 110; i++) {
            if (c.attacking) {
                ai->lastAttackTime = gameLocal.time;
            }
            Frame();
            // A flag that stayed up over several frames would be counted in each, so two entries
            // also prove that a report lasts one frame.
            if (ai->AI_BLOCKED.Get()) {
                reports.push_back(gameLocal.time - start);
            }
        }
        ASSERT_EQ(static_cast<int>(reports.size()), c.expectedReports)
            << c.blockedRadius << " enemy " << c.withEnemy << " attacking " << c.attacking;
        if (c.expectedReports == 2) {
            // The times are multiples of 16 ms from the start, and 768 is the one that lies
            // between 750 and 782.
            EXPECT_GT(reports[0], 750);
            EXPECT_LE(reports[0], 750 + 2 * 16);
            EXPECT_GT(reports[1] - reports[0], 750);
            EXPECT_LE(reports[1] - reports[0], 750 + 2 * 16);
        }
        delete ai;
        delete foe;
    }
}

TEST_F(AIMovement, SaveMoveAndRestoreMoveReissueTheCommand) {
    zkAI* ai = Settled(zkVec3(0, 0, 1));
    zkActor* mark = SpawnTarget(zkVec3(-300, 0, 1));
    ASSERT_TRUE(ai->MoveToEntity(mark));
    // SaveMove puts the running move aside. RestoreMove issues the saved command anew rather than
    // copying the state back, so it can fail like a fresh request.
    ai->SaveMove();
    ai->StopMove(MOVERESULT_DONE);
    ai->RestoreMove();
    EXPECT_EQ(ai->move.command, MOVE_TO_ENTITY);
    EXPECT_EQ(ai->move.goalEntity, gameLocal.HandleOf(mark));
    // Now the goal is gone. Restoring asks for a move to no entity, which ends with no destination
    // instead of following a stale handle.
    delete mark;
    ai->SaveMove();
    EXPECT_EQ(ai->savedMove.goalEntity, 0) << "a gone entity is kept as none";
    ai->RestoreMove();
    EXPECT_EQ(ai->move.command, MOVE_NONE);
    EXPECT_EQ(ai->move.status, MOVERESULT_NO_DESTINATION);
}

TEST_F(AIMovement, AvoidanceSteersAroundAnotherActorButNotAroundTheEnemy) {
    zkAI* ai = Settled(zkVec3(-200, 0, 1));
    zkActor* blocker = SpawnTarget(zkVec3(-120, 0, 1), {{"team", "1"}});
    Frames(2);
    const zkVec3 goal(200, 0, ai->Origin().z);
    zkVec3 steer;
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_GT(std::fabs(steer.y), 16.0f) << "the steering point leads around the mate: " << steer.ToString();
    EXPECT_EQ(ai->move.obstacle, 0);

    ai->SetEnemy(blocker);
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_EQ(steer, goal) << "the enemy is no obstacle unless the move avoids it";
    ai->move.avoidEnemy = true;
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_GT(std::fabs(steer.y), 16.0f);

    // Set while avoidEnemy is still on, which shows that ignoring obstacles wins over it.
    ai->ignore_obstacles = true;
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_EQ(steer, goal);
}

}  // namespace

namespace {

const char* const KICKED_CRATE_DEF = R"(
entityDef kicked_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box16" "nodrop" "1" }
)";

// A walker that runs into a loose crate kicks it out of its way: away from itself and up into the air, with
// the kick force per unit of the crate's mass.
TEST_F(AIMovement, AWalkerKicksALooseCrateInItsWayOutOfIt) {
    decls.AddDefinitions(KICKED_CRATE_DEF);
    // With ignore_obstacles the walker does not steer around the crate and so runs into it.
    zkAI* ai = Settled(zkVec3(-300, 0, 1), 0.0f, {{"kick_force", "300"}, {"ignore_obstacles", "1"}});
    zkEntity* crate = SpawnOfDef("kicked_crate", zkVec3(-240, 0, 9));
    Frames(60);
    const zkVec3 rest = crate->GetPhysics()->GetOrigin();
    Walk(ai);
    ASSERT_TRUE(ai->MoveToPosition(zkVec3(300, 0, 1), false));
    float highest = rest.z;
    for (int i = 0; i < 60; i++) {
        Frame();
        // The crate falls back after the kick, so the peak is kept and not the height at the end.
        highest = std::max(highest, crate->GetPhysics()->GetOrigin().z);
    }
    EXPECT_GT(highest, rest.z + 16.0f) << "the kick throws the crate up";
    EXPECT_GT(crate->GetPhysics()->GetOrigin().x, ai->Origin().x + 40.0f) << "and away ahead of the walker";

    zkAI* weak = Settled(zkVec3(-300, 300, 1), 0.0f, {{"kick_force", "0"}, {"ignore_obstacles", "1"}});
    zkEntity* heavy = SpawnOfDef("kicked_crate", zkVec3(-240, 300, 9));
    Frames(60);
    const zkVec3 heavyRest = heavy->GetPhysics()->GetOrigin();
    Walk(weak);
    ASSERT_TRUE(weak->MoveToPosition(zkVec3(300, 300, 1), false));
    Frames(60);
    EXPECT_LT(heavy->GetPhysics()->GetOrigin().z, heavyRest.z + 1.0f) << "without a kick force it stays down";
}

// Boxed in by the bodies around it, the AI finds no way out and names the one in its way by its kind when it
// touches it: the enemy (when the move avoids it), another actor or a thing; the move then steers at it. One
// that does not touch it is only flagged in the path. The move goes on either way.
TEST_F(AIMovement, BoxedInTheAINamesTheBodyInItsWayByItsKind) {
    decls.AddDefinitions(
        R"(entityDef boxing_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box16" "nodrop" "1" })");
    struct Case {
        const char* ahead;
        float distance;
        int status;
        bool named;
    };
    // The bodies touch at 34 units and no longer at 37; those three units decide between a named
    // blocker with its own status and a move that is still running.
    const Case cases[] = {
        {"enemy", 34.0f, MOVERESULT_BLOCKED_ENEMY, true},
        {"mate", 34.0f, MOVERESULT_BLOCKED_MONSTER, true},
        {"crate", 34.0f, MOVERESULT_BLOCKED_OBJECT, true},
        {"mate", 37.0f, MOVERESULT_MOVING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ahead) + " at " + std::to_string(c.distance));
        // A fresh map for each case clears away the ring of bodies left by the one before.
        StartMap("maps/hall");
        const zkVec3 at(-128, -128, 1);
        zkAI* ai = Settled(at);
        const std::string ahead = c.ahead;
        const zkVec3 place = at + zkVec3(c.distance, 0, 0);
        zkEntity* blocker = ahead == "crate" ? SpawnOfDef("boxing_crate", place + zkVec3(0, 0, 16))
                                             : SpawnTarget(place, {{"team", ahead == "enemy" ? "0" : "1"}});
        // The blocker ahead and these seven fill the eight places around the AI, 34 units apart,
        // so no gap is left.
        for (const zkVec3& side : {zkVec3(-34, 0, 0), zkVec3(0, 34, 0), zkVec3(0, -34, 0), zkVec3(34, 34, 0),
                                   zkVec3(34, -34, 0), zkVec3(-34, 34, 0), zkVec3(-34, -34, 0)}) {
            SpawnTarget(at + side, {{"team", "1"}});
        }
        Frames(3);
        if (ahead == "enemy") {
            ai->SetEnemy(static_cast<zkActor*>(blocker));
        }
        const zkVec3 goal(300, -128, 1);
        // The second argument tells the move to avoid the enemy; without it the enemy would not
        // count as an obstacle.
        ASSERT_TRUE(ai->MoveToPosition(goal, ahead == "enemy"));
        zkVec3 steer;
        ai->CheckObstacleAvoidance(zkVec3(goal.x, goal.y, ai->Origin().z), steer);
        EXPECT_TRUE(ai->AI_OBSTACLE_IN_PATH.Get());
        EXPECT_EQ(ai->move.status, c.status);
        EXPECT_EQ(ai->move.obstacle, c.named ? gameLocal.HandleOf(blocker) : 0);
        if (c.named) {
            EXPECT_EQ(steer, blocker->GetPhysics()->GetOrigin()) << "the move steers at the body in its way";
        }
        EXPECT_EQ(ai->move.command, MOVE_TO_POSITION);
    }
}

}  // namespace
