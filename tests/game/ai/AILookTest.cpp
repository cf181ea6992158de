// The AI's head and eyes: looking straight ahead without a target, the
// eyes' quick clamped turn and the head's slow follow, the short way round
// with whole-circle limits, and a dead AI leaving its joints alone.

#include <cmath>

#include "tests/game/ai/AICombatFixture.h"

namespace {

using aitest::AICombatWorld;

class AILook : public AICombatWorld {
protected:
    // A target actor at the yaw seen from the AI's origin, 300 units away.
    zkActor* TargetAtYaw(const zkAI* ai, float yaw) {
        const zkVec3 at = ai->Origin() + zkAngles(0, yaw, 0).ToForward() * 300.0f;
        return SpawnTarget(zkVec3(at.x, at.y, 1));
    }

    static void LookAt(zkAI* ai, zkEntity* target) {
        ai->lookTargetEntity = gameLocal.HandleOf(target);
        ai->lookUntilTime = gameLocal.time + 100000;
        ai->nextHeadAlignTime = gameLocal.time;
        ai->headAlignForcedUntil = gameLocal.time + 1000;
    }
};

TEST_F(AILook, WithoutATargetTheLookPointClosesOnAPointStraightAhead) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 90.0f);
    const struct {
        const char* what;
        int lookUntil;
    } cases[] = {{"no target", 0}, {"the look time passed", -16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ai->lookTargetEntity = 0;
        ai->lookUntilTime = gameLocal.time + c.lookUntil;
        ai->lookTargetPos = vec3Zero;
        ai->UpdateJointControllers();
        const zkVec3 ahead = ai->GetEyePosition() + zkVec3(0, 512, 0);
        EXPECT_NEAR((ai->lookTargetPos - ahead * 0.5f).Length(), 0.0f, 1e-2f) << ai->lookTargetPos.ToString();
    }
}

TEST_F(AILook, TheEyesJumpToTheirLimitAndTheHeadClosesATenthOfTheGapEachUpdate) {
    const struct {
        float yaw;
        float eyes;
    } cases[] = {{60.0f, 30.0f}, {-60.0f, -30.0f}, {20.0f, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
        zkActor* target = TargetAtYaw(ai, c.yaw);
        LookAt(ai, target);
        ai->UpdateJointControllers();
        EXPECT_NEAR(ai->eyeAngles.yaw, c.eyes, 0.05f);
        EXPECT_NEAR(ai->headGoalAngles.yaw, c.yaw, 0.05f);
        EXPECT_NEAR(ai->headAngles.yaw, c.yaw * 0.1f, 0.05f);
        ai->UpdateJointControllers();
        EXPECT_NEAR(ai->headAngles.yaw, c.yaw * 0.1f + (c.yaw - c.yaw * 0.1f) * 0.1f, 0.05f);
        delete target;
        delete ai;
    }
}

TEST_F(AILook, WholeCircleLimitsTakeTheShortWayRound) {
    const struct {
        const char* what;
        float headYaw;
        float targetYaw;
        float firstStep;
    } cases[] = {
        {"190 to the left goes right", -95.0f, 95.0f, -17.0f},
        {"190 to the right goes left", 95.0f, -95.0f, 17.0f},
        {"170 stays", -85.0f, 85.0f, 17.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"look_min", "-180 -180 0"}, {"look_max", "180 180 0"}});
        zkActor* target = TargetAtYaw(ai, c.targetYaw);
        LookAt(ai, target);
        ai->headAngles = zkAngles(0, c.headYaw, 0);
        ai->UpdateJointControllers();
        EXPECT_NEAR(ai->headAngles.yaw, zkAngles(0, c.headYaw + c.firstStep, 0).Normalize180().yaw, 0.1f);
        delete target;
        delete ai;
    }
}

TEST_F(AILook, ADeadAILeavesItsHeadWhereItWas) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* target = TargetAtYaw(ai, 60.0f);
    LookAt(ai, target);
    ai->AI_DEAD.Set(true);
    ai->UpdateJointControllers();
    EXPECT_EQ(ai->headAngles, zkAngles(0, 0, 0));
    EXPECT_EQ(ai->eyeAngles, zkAngles(0, 0, 0));
}

}  // namespace
