// The rolling barrel and ball sliding down the ramp: the drawn roll they add
// to the body's own motion, no roll standing on end or jumping, the ball's
// sideways kick, its light and its immunity, and their saved fields.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "game/Light.h"
#include "game/specific/props/RollingProps.h"
#include "tests/game/specific/props/PropsFixture.h"

extern const zkEventDef EV_Touch;

namespace {

using propstest::PropsWorld;

// A barrel lying across the slope: its long axis (row 2) along y.
constexpr const char* ACROSS_THE_SLOPE = "1 0 0 0 0 1 0 -1 0";
constexpr float RADIUS = 8.0f;
constexpr float DEG_PER_RAD = 180.0f / zkMath::PI;

class RollingProps : public PropsWorld {
protected:
    static void Frame(zkEntity* ent) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += zkPhysics::PHYSICS_FRAME_MSEC;
        ent->Think();
    }

    static bool Near(const zkMat3& a, const zkMat3& b, float epsilon) {
        return a[0].Compare(b[0], epsilon) && a[1].Compare(b[1], epsilon) && a[2].Compare(b[2], epsilon);
    }

    static bool Orthonormal(const zkMat3& m) {
        for (int i = 0; i < 3; i++) {
            if (std::fabs(m[i].Length() - 1.0f) > 1e-3f || std::fabs(m[i] * m[(i + 1) % 3]) > 1e-3f) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(RollingProps, ABarrelLyingAcrossTheRampRollsItsModelByTheGroundDistance) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"rotation", ACROSS_THE_SLOPE}, {"friction", "0"}},
                                       "barrel");
    EXPECT_FLOAT_EQ(barrel->GetRadius(), RADIUS);
    // The box slides without turning, so all of the ground distance becomes drawn roll.
    float groundDistance = 0.0f;
    for (int frame = 0; frame < 40; frame++) {
        const zkVec3 before = barrel->GetPhysics()->GetOrigin();
        const bool wasAtRest = barrel->IsAtRest();
        Frame(barrel);
        if (!wasAtRest && barrel->GetPhysics()->HasGroundContacts()) {
            zkVec3 move = barrel->GetPhysics()->GetOrigin() - before;
            move.z = 0.0f;
            groundDistance += move.Length();
        }
        EXPECT_EQ(barrel->GetLastOrigin(), barrel->GetPhysics()->GetOrigin());
    }
    ASSERT_GT(groundDistance, 5.0f) << "the barrel slid down the ramp";
    EXPECT_GT(barrel->GetPhysics()->GetOrigin().x, 5.0f);
    // Down +x with the axis along -y: the roll angle grows.
    EXPECT_NEAR(barrel->GetAdditionalRotation(), groundDistance * DEG_PER_RAD / RADIUS, 0.03f * groundDistance * DEG_PER_RAD / RADIUS);

    zkVec3 origin(1, 1, 1);
    zkMat3 axis;
    ASSERT_TRUE(barrel->GetVisualOffset(origin, axis));
    EXPECT_EQ(origin, vec3Zero);
    const zkMat3 expected = zkRotation(vec3Zero, zkVec3(0, 0, 1), barrel->GetAdditionalRotation()).ToMat3();
    EXPECT_TRUE(Near(axis, expected, 1e-5f));
}

TEST_F(RollingProps, ABarrelStandingOnItsEndSlidesWithoutRolling) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"friction", "0"}}, "upright");
    for (int frame = 0; frame < 40; frame++) {
        Frame(barrel);
    }
    EXPECT_GT(barrel->GetPhysics()->GetOrigin().x, 5.0f) << "it slid";
    EXPECT_EQ(barrel->GetAdditionalRotation(), 0.0f);
    EXPECT_TRUE(Near(barrel->GetAdditionalAxis(), mat3Identity, 0.0f));
}

TEST_F(RollingProps, TheBallRollsAboutTheLevelAxisAcrossItsPathAndNotOverJumps) {
    auto* ball = SpawnProp<wqSphere>({{"origin", "-40 0 -30"}, {"friction", "0"}}, "ball");
    EXPECT_FALSE(ball->entityFlags.takedamage) << "the ball cannot be damaged";
    EXPECT_EQ(ball->GetLight(), nullptr);
    float path = 0.0f;
    for (int frame = 0; frame < 30; frame++) {
        const zkVec3 before = ball->GetPhysics()->GetOrigin();
        const bool wasAtRest = ball->IsAtRest();
        Frame(ball);
        const float step = (ball->GetPhysics()->GetOrigin() - before).LengthSqr();
        if (!wasAtRest && step > 0.0f && step < wqSphere::MAX_ROLL_STEP_SQR) {
            const zkVec3 delta = ball->GetPhysics()->GetOrigin() - before;
            if (delta.x != 0.0f || delta.y != 0.0f) {
                path += std::sqrt(step);
            }
        }
    }
    ASSERT_GT(path, 5.0f);
    ASSERT_LT(path / RADIUS, zkMath::PI) << "the fixture keeps the roll under half a turn";
    const zkMat3& roll = ball->GetRollAxis();
    EXPECT_TRUE(Orthonormal(roll)) << "the drawn ball keeps its shape on the slope";
    // Rolling down +x turns the ball about -y by the path over the radius.
    const zkMat3 expected = zkRotation(vec3Zero, zkVec3(0, -1, 0), path * DEG_PER_RAD / RADIUS).ToMat3();
    EXPECT_TRUE(Near(roll, expected, 0.02f)) << roll.ToString(3) << " vs " << expected.ToString(3);

    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(ball->GetVisualOffset(origin, axis));
    EXPECT_TRUE(Near(axis * ball->GetPhysics()->GetAxis(), roll, 1e-4f)) << "drawn with the roll, whatever the body";

    // A jump of five units in a frame does not spin the ball.
    const zkMat3 before = ball->GetRollAxis();
    ball->GetPhysics()->SetOrigin(ball->GetPhysics()->GetOrigin() + zkVec3(0, 5, 0));
    ball->GetPhysics()->SetLinearVelocity(vec3Zero);
    Frame(ball);
    const zkMat3 after = ball->GetRollAxis();
    Frame(ball);
    EXPECT_TRUE(Near(after, before, 1e-6f)) << "the jump frame adds no roll";
}

TEST_F(RollingProps, TheBallIsKickedLevelAndItsLightFollowsTheKey) {
    auto* ball = SpawnProp<wqSphere>({{"origin", "-100 100 -110"}, {"walkthrough", "1"}}, "kicked");
    auto* walker = SpawnProp<wqMoveable>({{"origin", "-100 60 -110"}}, "walker");
    walker->GetRigidBody().SetLinearVelocity(zkVec3(200, 0, 0));
    ball->GetRigidBody().SetLinearVelocity(zkVec3(0, 0, -30));
    traceResult_t trace{};
    ball->ProcessEvent(&EV_Touch, walker, &trace);
    const zkVec3 kick = ball->GetPhysics()->GetLinearVelocity();
    EXPECT_NEAR(kick.Length(), 300.0f, 1.0f) << "moving or not, the ball is kicked";
    EXPECT_EQ(kick.z, 0.0f);
    EXPECT_GT(kick.x, std::fabs(kick.y)) << "mostly forward: the side weighs one against the forward three";

    auto* lit = SpawnProp<wqSphere>({{"origin", "60 -60 -100"},
                                     {"haslight", "1"},
                                     {"light_color", "1 0.5 0"},
                                     {"light_frustum", "10 20 30"},
                                     {"offset_light", "0 0 4"},
                                     {"offset_lighttarget", "2 0 0"}},
                                    "lit");
    zkEntity* light = lit->GetLight();
    ASSERT_TRUE(light != nullptr && light->IsType(zkLight::Type));
    EXPECT_EQ(light->GetBindMaster(), lit);
    EXPECT_EQ(light->spawnArgs.FindKey("texture"), nullptr) << "no material, no texture key";
    EXPECT_STREQ(light->spawnArgs.GetString("light_target"), "10.00 0.00 0.00");
    EXPECT_STREQ(light->spawnArgs.GetString("_color"), "1.00 0.50 0.00");
    zkVec3 lightOrigin;
    light->spawnArgs.GetVector("origin", "0 0 0", lightOrigin);
    EXPECT_NEAR((lightOrigin - (lit->GetPhysics()->GetOrigin() + zkVec3(0, 0, 4))).Length(), 0.0f, 0.01f);
}

TEST_F(RollingProps, SavedRollStateComesBack) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"rotation", ACROSS_THE_SLOPE}, {"friction", "0"}},
                                       "barrel");
    for (int frame = 0; frame < 30; frame++) {
        Frame(barrel);
    }
    auto* copy = SpawnProp<wqBarrel>({{"origin", "-100 100 -100"}}, "copy");
    EXPECT_EQ(SaveInto(barrel, copy), 0);
    EXPECT_FLOAT_EQ(copy->GetAdditionalRotation(), barrel->GetAdditionalRotation());
    EXPECT_TRUE(Near(copy->GetAdditionalAxis(), barrel->GetAdditionalAxis(), 0.0f));
    EXPECT_EQ(copy->GetLastOrigin(), barrel->GetLastOrigin());
    EXPECT_TRUE(Near(copy->GetLastAxis(), barrel->GetLastAxis(), 0.0f));

    auto* ball = SpawnProp<wqSphere>({{"origin", "-40 0 -30"}, {"friction", "0"}}, "ball");
    for (int frame = 0; frame < 20; frame++) {
        Frame(ball);
    }
    auto* other = SpawnProp<wqSphere>({{"origin", "100 100 -100"}}, "other");
    EXPECT_EQ(SaveInto(ball, other), 0);
    EXPECT_TRUE(Near(other->GetRollAxis(), ball->GetRollAxis(), 0.0f));
    EXPECT_FLOAT_EQ(other->GetRadius(), RADIUS);
}

}  // namespace
