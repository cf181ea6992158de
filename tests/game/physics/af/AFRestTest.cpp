// Coming to rest and waking up, the debug drawing and the shared timing
// statistics.

#include <gtest/gtest.h>

#include "game/physics/af/AF_Statistics.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Drives one articulated figure through fixed 16 ms steps and checks when it goes to rest, what
// waking it does, and what it draws and prints. Most tests start from a frictionless drifting box
// and either count the steps until the figure rests or take a few single steps and inspect the
// body state. The messages collected by Output() tell which rule put the figure to rest, which the
// resting state alone cannot show. Tests that must keep a figure simulated clear comeToRest first.
class AFRest : public AFTest {
protected:
    // A box drifting at `speed` along x in empty space, without friction.
    zkAFBody* Drifter(float speed) {
        // Gravity, friction and collisions are all switched off, so the given speed is the only
        // thing that moves the body and distances can be worked out by hand.
        zkAFBody* body = AddBox("drifter", zkVec3(0, 0, 0));
        Figure().SetGravity(vec3Zero);
        body->linearFriction = body->angularFriction = 0.0f;
        body->clipMask = 0;
        body->current->spatialVelocity = zkVec6(speed, 0, 0, 0, 0, 0);
        return body;
    }
    // Returns the 1-based number of the step that brought the figure to rest, or -1 when the limit
    // runs out. The -1 falls outside every range the callers accept, so a figure that never rests
    // fails the test.
    int StepsUntilRest(int limit) {
        for (int step = 1; step <= limit; step++) {
            Step();
            if (Figure().IsAtRest()) {
                return step;
            }
        }
        return -1;
    }
};

// The first half holds a motionless figure awake, the second stops one that is still spinning.
TEST_F(AFRest, MoveTimeLimitsOverrideTheMotion) {
    Drifter(0.0f);
    Figure().SetMoveTimeLimits(2.0f, -1.0f);
    const int resting = StepsUntilRest(500);
    EXPECT_GE(resting, 125) << "not before 2 s of activity: 125 steps of 16 ms";
    EXPECT_LE(resting, 126);
    // The first half left the figure at rest, and a resting figure is not simulated, so it has to
    // be woken before the second count.
    Figure().Activate();
    // Spinning in place far above the speed limits.
    Figure().GetBody(0)->current->spatialVelocity = zkVec6(0, 0, 0, 0, 0, 20);
    Figure().SetMoveTimeLimits(-1.0f, 5.0f);
    const int spinning = StepsUntilRest(500);
    // 5 s / 16 ms is 312.5 steps, so the limit is passed during step 313; the range leaves one
    // step either way for rounding in the timer.
    EXPECT_GE(spinning, 312) << "past 5 s of activity whatever the speed";
    EXPECT_LE(spinning, 314);
}

TEST_F(AFRest, AFigureThatHardlyMovedOverThePeriodRestsEvenAboveTheSpeedLimits) {
    debugAFs.Set("1");
    Drifter(5.0f);
    Figure().SetRestSpeedLimits(1.0f, 1.0f, 20.0f, 20.0f);
    const int steps = StepsUntilRest(200);
    // The period starts at step 1 and is over once the timer passes 1 s.
    EXPECT_EQ(steps, 64);
    EXPECT_NE(Output().find("1 Going because Linear Vel 5.00 > 1.00"), std::string::npos);
    EXPECT_NE(Output().find("7 Rested due to little movement (Trans: "), std::string::npos);
    EXPECT_NE(Output().find("after 1.00 secs (0.00)"), std::string::npos);
}

TEST_F(AFRest, AFigureThatLeavesTheWorldBoundsWarnsAndIsPutToRestWhereItIs) {
    zkAFBody* body = Drifter(500.0f);
    body->current->worldOrigin = zkVec3(0, 0, -20000);
    Step();
    EXPECT_TRUE(Figure().IsAtRest());
    EXPECT_EQ(Figure().GetRestStartTime(), gameLocal.time);
    EXPECT_EQ(body->current->spatialVelocity, zkVec6(0, 0, 0, 0, 0, 0));
    // The step moves the body before the bounds stop it: 500 * 0.016 = 8 units along x.
    EXPECT_EQ(body->current->worldOrigin, zkVec3(8, 0, -20000)) << "it stays, 16 ms on";
    EXPECT_NE(Output().find("articulated figure moved outside world bounds for entity '"), std::string::npos);
    EXPECT_NE(Output().find("at (8 0 -20000)"), std::string::npos) << Output();
    Step(3);
    EXPECT_EQ(body->current->worldOrigin, zkVec3(8, 0, -20000)) << "a resting figure is not simulated";
}

TEST_F(AFRest, ASlowFigureRestsAtOnceAndAFastOneAfterItsPeriod) {
    debugAFs.Set("1");
    zkAFBody* body = Drifter(0.0f);
    EXPECT_EQ(StepsUntilRest(10), 1);
    EXPECT_NE(Output().find("5 Came to rest due to min specs met"), std::string::npos);
    EXPECT_EQ(body->current->spatialVelocity, zkVec6(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Figure().GetRestStartTime(), gameLocal.time);
    const zkVec3 before = body->current->worldOrigin;
    // Evaluate is called directly here because its return value is part of the check.
    EXPECT_FALSE(Figure().Evaluate(16, gameLocal.time + 16)) << "a resting figure does not simulate";
    EXPECT_EQ(body->current->worldOrigin, before);
}

TEST_F(AFRest, WakingAddsGravityOnceAndTheFirstStepFalls) {
    zkAFBody* body = AddBox("box", zkVec3(0, 0, 0));
    body->clipMask = 0;
    Figure().PutToRest();
    EXPECT_TRUE(Figure().IsAtRest());
    Figure().Activate();
    Figure().Activate();
    EXPECT_FLOAT_EQ(body->current->externalForce[2], -GRAVITY * body->mass) << "once, not twice";
    EXPECT_EQ(Figure().GetRestStartTime(), -1);
    // Keeps the slow first step from ending in rest, which would zero the velocity checked below.
    Figure().comeToRest = false;
    Step();
    // One step's worth of gravity, reduced by the body's own linear friction, which this test
    // leaves at its default.
    EXPECT_NEAR(body->current->spatialVelocity[2], -GRAVITY * 0.016f * (1.0f - body->linearFriction), 1e-3f);
}

TEST_F(AFRest, DebugTextNeedsALocalPlayerAndTheOtherDrawingDoesNot) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    AddBall("ab", a, b, zkVec3(5, 0, 0));
    AFCVarRecord names(af_showBodyNames, "1");
    AFCVarRecord trees(af_showTrees, "1");
    AFCVarRecord constraints(af_showConstraints, "1");
    // The filtering and highlighting variables are pinned too, so the counts below do not depend
    // on values set elsewhere.
    AFCVarRecord primaryOnly(af_showPrimaryOnly, "0");
    AFCVarRecord active(af_showActive, "0");
    AFCVarRecord highlightBody(af_highlightBody, "");
    AFCVarRecord highlightConstraint(af_highlightConstraint, "");
    renderWorld.drawn.clear();
    Figure().comeToRest = false;
    Step();
    const auto count = [this](const char* prefix) {
        int n = 0;
        for (const std::string& line : renderWorld.drawn) {
            // rfind with position 0 can only match at the start, so this is a prefix test.
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(count("text "), 0) << "no local player";
    EXPECT_EQ(count("arrow "), 1) << "one tree arrow from b to a";
    EXPECT_EQ(count("line "), 3) << "the ball joint's three lines";
    gameLocal.SpawnPlayer(0);
    ASSERT_NE(gameLocal.GetLocalPlayer(), nullptr);
    // The record keeps growing, so the first step's drawing must go before the second is counted.
    renderWorld.drawn.clear();
    Step();
    // One name for each of the two bodies.
    EXPECT_EQ(count("text "), 2);
}

TEST_F(AFRest, TheSecondTimingFormCountsTheFiguresOfAFrame) {
    auto* second = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    auto* third = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    zkPhysics_AF* figures[] = {&Figure(), &second->af, &third->af};
    for (zkPhysics_AF* figure : figures) {
        AddBox("box", zkVec3(0, 0, 0), 4.0f, figure)->clipMask = 0;
        figure->comeToRest = false;
    }
    // The statistics are shared by all figures, so counts from earlier evaluations must not leak
    // in.
    AFStatistics().Reset();
    showTimings.Set("2");
    for (int frame = 0; frame < 2; frame++) {
        // The clock advances once per frame, not per figure, so all three evaluations share one
        // time.
        gameLocal.time += 16;
        for (zkPhysics_AF* figure : figures) {
            figure->Evaluate(16, gameLocal.time);
        }
    }
    EXPECT_NE(Output().find("af 1: t "), std::string::npos) << "the first figure ever evaluated";
    EXPECT_NE(Output().find("af 3: t "), std::string::npos) << "the next frame counts the three of the last";
    // Of the six evaluations, the first reports 1 and the fourth, which opens the second frame,
    // reports 3; a partial count must not appear.
    EXPECT_EQ(Output().find("af 2: "), std::string::npos);
}

}  // namespace
