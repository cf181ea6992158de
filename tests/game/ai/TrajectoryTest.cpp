// Launch solutions, trajectory aiming and path prediction in the closed
// test room (inside -128..128, a low wall at y 64..72 up to z -64).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/ai/AI.h"
#include "game/ai/Ballistics.h"
#include "game/ai/PathPrediction.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

constexpr float GRAVITY = -1066.0f;
constexpr int SOLID = 1;

class Trajectory : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
    }
};

// Where a shot at the solution's pitch is after its flight time.
zkVec3 Landing(const zkVec3& start, const zkVec3& end, float speed, const launchSolution_t& s) {
    const float pitch = s.angle * zkMath::DEG2RAD;
    zkVec3 flat = end - start;
    flat.z = 0;
    flat.Normalize();
    const zkVec3 position = start + flat * (speed * std::cos(pitch) * s.time);
    return zkVec3(position.x, position.y,
                  start.z + speed * std::sin(pitch) * s.time + 0.5f * GRAVITY * s.time * s.time);
}

TEST(Ballistics, SolutionsLandOnTheTargetAndUnreachableTargetsHaveNone) {
    struct Case {
        zkVec3 end;
        float speed;
        int count;
    };
    const Case cases[] = {
        {zkVec3(500, 0, 0), 1000, 2},
        {zkVec3(300, 400, 100), 900, 2},
        {zkVec3(0, 0, 1000), 100, 0},
        {zkVec3(5000, 0, 0), 100, 0},
    };
    const zkVec3 start(0, 0, 0);
    for (const Case& c : cases) {
        launchSolution_t solutions[2];
        ASSERT_EQ(SolveBallistics(start, c.end, c.speed, GRAVITY, solutions), c.count) << c.end.ToString();
        for (int i = 0; i < c.count; i++) {
            const zkVec3 landing = Landing(start, c.end, c.speed, solutions[i]);
            EXPECT_NEAR((landing - c.end).Length(), 0.0f, 0.5f) << i;
            EXPECT_GT(solutions[i].angle, -180.0f);
            EXPECT_LE(solutions[i].angle, 180.0f);
        }
        if (c.count == 2) {
            EXPECT_NE(solutions[0].angle, solutions[1].angle);
        }
    }
}

TEST_F(Trajectory, TheFlatShotIsTriedFirstAndABlockedOneFallsBackToTheLob) {
    const zkVec3 fire(0, 30, -120);
    const zkVec3 gravity(0, 0, GRAVITY);
    launchSolution_t solutions[2];
    auto flat = [&] { return std::min(solutions[0].angle, solutions[1].angle); };
    auto lob = [&] { return std::max(solutions[0].angle, solutions[1].angle); };
    zkVec3 aim;
    // Beside the low wall: the flat shot is clear.
    const zkVec3 open(100, 30, -120);
    ASSERT_EQ(SolveBallistics(fire, open, 500, GRAVITY, solutions), 2);
    ASSERT_TRUE(AimTrajectory(fire, open, 500, gravity, nullptr, SOLID, 200, nullptr, nullptr, 0, aim));
    EXPECT_NEAR(std::asin(aim.z) * zkMath::RAD2DEG, flat(), 0.01f);
    // Across the wall: the flat shot hits it, the lob passes over.
    const zkVec3 behind(0, 110, -120);
    ASSERT_EQ(SolveBallistics(fire, behind, 500, GRAVITY, solutions), 2);
    ASSERT_TRUE(AimTrajectory(fire, behind, 500, gravity, nullptr, SOLID, 200, nullptr, nullptr, 0, aim));
    EXPECT_NEAR(std::asin(aim.z) * zkMath::RAD2DEG, lob(), 0.01f);
    // A ceiling too low for the lob: no shot, aimed flat.
    EXPECT_FALSE(AimTrajectory(fire, behind, 500, gravity, nullptr, SOLID, 20, nullptr, nullptr, 0, aim));
    EXPECT_NEAR(std::asin(aim.z) * zkMath::RAD2DEG, flat(), 0.01f);
    // Out of reach: straight at the target, no shot.
    EXPECT_FALSE(AimTrajectory(fire, behind, 10, gravity, nullptr, SOLID, 200, nullptr, nullptr, 0, aim));
    EXPECT_NEAR((aim - zkVec3(0, 1, 0)).Length(), 0.0f, 0.001f);
    // Without gravity the shot is a straight trace.
    EXPECT_FALSE(AimTrajectory(fire, behind, 500, zkVec3(0, 0, 0), nullptr, SOLID, 200, nullptr, nullptr, 0, aim));
    EXPECT_TRUE(AimTrajectory(fire, open, 500, zkVec3(0, 0, 0), nullptr, SOLID, 200, nullptr, nullptr, 0, aim));
}

TEST_F(Trajectory, AShortLastFrameStillAddsAWholeFrameOfGravity) {
    pathPrediction_t path;
    const zkVec3 start(0, -100, 100);
    EXPECT_FALSE(zkAI::PredictPath(nullptr, nullptr, start, zkVec3(0, 0, 0), 100, 16, 0, path));
    // Seven frames (six of 16 ms and one of 4 ms), each adding 16 ms of gravity.
    EXPECT_NEAR(path.endVelocity.z, GRAVITY * 0.016f * 7, 0.01f);
    EXPECT_EQ(path.endTime, 100);
    EXPECT_EQ(path.endEvent, 0);
    float z = start.z;
    float v = 0.0f;
    for (int frame = 0; frame < 7; frame++) {
        z += v * (frame == 6 ? 0.004f : 0.016f);
        v += GRAVITY * 0.016f;
    }
    EXPECT_NEAR(path.endPos.z, z, 0.01f);
}

TEST_F(Trajectory, ABodyRunningIntoAWallStopsThereWhenAskedTo) {
    pathPrediction_t path;
    const zkVec3 start(60, -100, -127);
    EXPECT_TRUE(zkAI::PredictPath(nullptr, nullptr, start, zkVec3(1000, 0, 0), 500, 16, SE_BLOCKED, path));
    EXPECT_EQ(path.endEvent, SE_BLOCKED);
    EXPECT_NEAR(path.endPos.x, 128.0f, 1.0f);
    EXPECT_LT(path.endTime, 500);
    // Without the stop event it slides along and runs the whole time.
    EXPECT_FALSE(zkAI::PredictPath(nullptr, nullptr, start, zkVec3(1000, 300, 0), 200, 16, 0, path));
    EXPECT_EQ(path.endEvent, 0);
    EXPECT_LE(path.endPos.x, 128.0f);
    EXPECT_GT(path.endPos.y, -100.0f);
}

}  // namespace
