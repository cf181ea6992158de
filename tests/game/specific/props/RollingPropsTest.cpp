// The rolling barrel and ball sliding down the ramp: the drawn roll they add
// to the body's own motion, no roll standing on end or jumping, the ball's
// sideways kick, its light and its immunity, and their saved fields.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "game/world/Light.h"
#include "game/specific/props/RollingProps.h"
#include "tests/game/specific/props/PropsFixture.h"

extern const zkEventDef EV_Touch;

namespace {

using propstest::PropsWorld;

// Boxes laid flat on the slope, which falls along (2, 0, -1): a barrel
// lying across it (its long axis, row 2, along -y) and one standing on its
// end (row 2 along the slope's normal).
constexpr const char* ACROSS_THE_SLOPE = "0.894427 0 -0.447214 0.447214 0 0.894427 0 -1 0";
constexpr const char* ON_ITS_END = "0.894427 0 -0.447214 0 1 0 0.447214 0 0.894427";
constexpr float RADIUS = 8.0f;
constexpr float SLIDE_SPEED = 150.0f;

class RollingProps : public PropsWorld {
protected:
    static void Frame(zkEntity* ent) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += zkPhysics::PHYSICS_FRAME_MSEC;
        ent->Think();
    }

    // Sent down the slope, so that it slides rather than settles where it lands.
    static void Push(wqMoveable* prop) {
        prop->GetPhysics()->Activate();
        prop->BecomeActive(THINK_PHYSICS);
        prop->GetPhysics()->SetLinearVelocity(zkVec3(2, 0, -1) * (SLIDE_SPEED / std::sqrt(5.0f)));
    }

    static bool Near(const zkMat3& a, const zkMat3& b, float epsilon) {
        return a[0].Compare(b[0], epsilon) && a[1].Compare(b[1], epsilon) && a[2].Compare(b[2], epsilon);
    }

    // The object's own save, its first field (the radius) replaced, read back into it:
    // the load's error, "" when it loads.
    template <class T>
    static std::string RestoreWithRadius(T* prop, float radius) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            prop->Save(&savefile);
            savefile.Close();
        }
        std::string bytes(file.GetDataPtr(), file.Length());
        const float saved = prop->GetRadius();
        const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) {
            return "no such float in the save";
        }
        bytes.replace(at, sizeof radius, reinterpret_cast<const char*>(&radius), sizeof radius);
        zkFile_Memory reading("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&reading);
        try {
            prop->Restore(&restoring);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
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
    auto* barrel = SpawnProp<wqBarrel>(
        {{"origin", "0 0 -30"}, {"rotation", ACROSS_THE_SLOPE}, {"friction", "0"}, {"nodrop", "1"}}, "barrel");
    EXPECT_FLOAT_EQ(barrel->GetRadius(), RADIUS);
    Push(barrel);
    // Each frame on the ground adds the distance rolled beyond what the body turned itself.
    const zkVec3 down(0, 0, -1);
    float groundDistance = 0.0f;
    float expected = 0.0f;
    for (int frame = 0; frame < 90; frame++) {
        const zkVec3 before = barrel->GetPhysics()->GetOrigin();
        const zkMat3 beforeAxis = barrel->GetPhysics()->GetAxis();
        const bool wasAtRest = barrel->IsAtRest();
        Frame(barrel);
        EXPECT_EQ(barrel->GetLastOrigin(), barrel->GetPhysics()->GetOrigin());
        const zkMat3& axis = barrel->GetPhysics()->GetAxis();
        zkVec3 move = barrel->GetPhysics()->GetOrigin() - before;
        move.z = 0.0f;
        if (wasAtRest || !barrel->GetPhysics()->HasGroundContacts() || move.LengthSqr() <= 0.0f ||
            std::fabs(axis[2] * down) >= wqBarrel::STANDING_DOT) {
            continue;
        }
        const float distance = move.Length();
        groundDistance += distance;
        const zkVec3 dir = move / distance;
        const float rolled = (1.0f - std::fabs(axis[2] * dir)) * distance;
        const float turned = std::acos(std::fmin(1.0f, std::fmax(-1.0f, axis[0] * beforeAxis[0])));
        if (rolled > RADIUS * turned) {
            const float extra = (rolled - RADIUS * turned) * zkMath::RAD2DEG_FLOAT_PI / RADIUS;
            expected += down.Cross(axis[2]) * dir >= 0.0f ? -extra : extra;
        }
    }
    ASSERT_GT(groundDistance, 1.0f) << "the barrel slid down the ramp";
    EXPECT_GT(barrel->GetPhysics()->GetOrigin().x, 1.0f);
    EXPECT_NEAR(barrel->GetAdditionalRotation(), expected, 0.05f);
    // Down +x with the long axis along -y the roll grows, never past the whole distance.
    EXPECT_GT(barrel->GetAdditionalRotation(), 0.0f);
    EXPECT_LE(barrel->GetAdditionalRotation(), groundDistance * zkMath::RAD2DEG_FLOAT_PI / RADIUS + 0.01f);

    zkVec3 origin(1, 1, 1);
    zkMat3 axis;
    ASSERT_TRUE(barrel->GetVisualOffset(origin, axis));
    EXPECT_EQ(origin, vec3Zero);
    const zkMat3 rolledAxis = zkRotation(vec3Zero, zkVec3(0, 0, 1), barrel->GetAdditionalRotation()).ToMat3();
    EXPECT_TRUE(Near(axis, rolledAxis, 1e-5f));
}

// A body on the ground that moves by a fixed step each frame and turns its
// axis by a fixed rotation each frame: a barrel driven along a known path.
class RollingPath : public zkPhysics_Static {
public:
    bool Evaluate(int, int) override {
        zkPhysics_Static::SetOrigin(GetOrigin() + step, -1);
        zkPhysics_Static::SetAxis(GetAxis() * turn, -1);
        return true;
    }
    bool IsAtRest() const override { return false; }
    bool HasGroundContacts() const override { return true; }

    zkVec3 step = vec3Zero;
    zkMat3 turn = mat3Identity;
};

// Driven lying across its path, the barrel must look rolled by the distance
// over its radius, less what the body turned about its long axis itself; a
// body that turns faster than that adds nothing, and one moving along its
// long axis rolls nothing. Worked out from the path alone: n frames of a
// 2-unit step with a turn of t radians a frame give n (2 - 8 t) / 8 radians.
TEST_F(RollingProps, ABarrelDrivenAlongAKnownPathRollsItsDistanceLessItsOwnTurn) {
    const struct {
        const char* what;
        zkVec3 step;
        float turnDegrees;
        float expectedDegrees;
    } cases[] = {
        {"across +x, no turn", zkVec3(2, 0, 0), 0.0f, 30 * 2.0f / RADIUS * 180.0f / zkMath::PI},
        {"across +x, turning 5 degrees", zkVec3(2, 0, 0), 5.0f,
         30 * (2.0f - RADIUS * 5.0f * zkMath::PI / 180.0f) / RADIUS * 180.0f / zkMath::PI},
        {"across -x rolls the other way", zkVec3(-2, 0, 0), 0.0f, -30 * 2.0f / RADIUS * 180.0f / zkMath::PI},
        {"turning faster than it rolls", zkVec3(2, 0, 0), 20.0f, 0.0f},
        {"along its long axis", zkVec3(0, 2, 0), 0.0f, 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lying with its long axis (row 2) along -y on the flat floor.
        const std::string name = "driven" + std::to_string(n++);
        auto* barrel = SpawnProp<wqBarrel>({{"origin", "-60 0 100"}, {"rotation", "1 0 0 0 0 1 0 -1 0"}, {"nodrop", "1"}},
                                           name.c_str());
        RollingPath path;
        path.SetSelf(barrel);
        path.SetOrigin(zkVec3(-60, 0, 100));
        path.SetAxis(barrel->GetPhysics()->GetAxis());
        path.step = c.step;
        path.turn = zkRotation(vec3Zero, zkVec3(0, -1, 0), c.turnDegrees).ToMat3();
        zkPhysics* own = barrel->GetPhysics();
        barrel->SetPhysics(&path);
        barrel->BecomeActive(THINK_PHYSICS);
        for (int frame = 0; frame < 30; frame++) {
            Frame(barrel);
        }
        EXPECT_NEAR(barrel->GetAdditionalRotation(), c.expectedDegrees, 0.05f);
        barrel->SetPhysics(own);
    }
}

TEST_F(RollingProps, ABarrelStandingOnItsEndSlidesWithoutRolling) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"rotation", ON_ITS_END}, {"friction", "0"}, {"nodrop", "1"}}, "upright");
    Push(barrel);
    for (int frame = 0; frame < 40; frame++) {
        Frame(barrel);
    }
    EXPECT_GT(barrel->GetPhysics()->GetOrigin().x, 5.0f) << "it slid";
    EXPECT_EQ(barrel->GetAdditionalRotation(), 0.0f);
    EXPECT_TRUE(Near(barrel->GetAdditionalAxis(), mat3Identity, 0.0f));
}

TEST_F(RollingProps, TheBallRollsAboutTheLevelAxisAcrossItsPathAndNotOverJumps) {
    auto* ball = SpawnProp<wqSphere>({{"origin", "-40 0 -30"}, {"rotation", ON_ITS_END}, {"friction", "0"}, {"nodrop", "1"}}, "ball");
    Push(ball);
    EXPECT_FALSE(ball->entityFlags.takedamage) << "the ball cannot be damaged";
    EXPECT_EQ(ball->GetLight(), nullptr);
    float path = 0.0f;
    for (int frame = 0; frame < 8; frame++) {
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
    const zkMat3 expected = zkRotation(vec3Zero, zkVec3(0, -1, 0), path * zkMath::RAD2DEG_FLOAT_PI / RADIUS).ToMat3();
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
    EXPECT_STREQ(light->spawnArgs.GetString("light_target"), "10 0 0");
    EXPECT_STREQ(light->spawnArgs.GetString("_color"), "1 0.5 0");
    zkVec3 lightOrigin;
    light->spawnArgs.GetVector("origin", "0 0 0", lightOrigin);
    EXPECT_NEAR((lightOrigin - (lit->GetPhysics()->GetOrigin() + zkVec3(0, 0, 4))).Length(), 0.0f, 0.01f);

    auto* tinted = SpawnProp<wqSphere>({{"origin", "60 60 -100"}, {"haslight", "1"}, {"light_color", "0.125 0.375 1"}},
                                       "tinted");
    ASSERT_NE(tinted->GetLight(), nullptr);
    EXPECT_STREQ(tinted->GetLight()->spawnArgs.GetString("_color"), "0.125 0.375 1") << "the colour is not rounded";
}

TEST_F(RollingProps, SavedRollStateComesBack) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"rotation", ACROSS_THE_SLOPE}, {"friction", "0"}, {"nodrop", "1"}},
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

    auto* ball = SpawnProp<wqSphere>({{"origin", "-40 0 -30"}, {"friction", "0"}, {"nodrop", "1"}}, "ball");
    for (int frame = 0; frame < 20; frame++) {
        Frame(ball);
    }
    auto* other = SpawnProp<wqSphere>({{"origin", "100 100 -100"}}, "other");
    EXPECT_EQ(SaveInto(ball, other), 0);
    EXPECT_TRUE(Near(other->GetRollAxis(), ball->GetRollAxis(), 0.0f));
    EXPECT_FLOAT_EQ(other->GetRadius(), RADIUS);
}

// A saved radius the roll cannot divide by (none, negative, not a number) is
// refused at the load, for the barrel and the ball alike.
TEST_F(RollingProps, ASavedRadiusNotAboveZeroFailsTheLoad) {
    auto* barrel = SpawnProp<wqBarrel>({{"origin", "0 0 -30"}, {"rotation", ACROSS_THE_SLOPE}}, "barrel");
    auto* ball = SpawnProp<wqSphere>({{"origin", "-40 0 -30"}}, "ball");
    for (const float bad : {0.0f, -RADIUS, std::nanf("")}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(RestoreWithRadius(barrel, bad).find("radius"), std::string::npos);
        EXPECT_NE(RestoreWithRadius(ball, bad).find("radius"), std::string::npos);
    }
    EXPECT_EQ(RestoreWithRadius(barrel, RADIUS), "");
    EXPECT_EQ(RestoreWithRadius(ball, RADIUS), "");
}

}  // namespace
