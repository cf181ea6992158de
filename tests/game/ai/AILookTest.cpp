// The AI's head and eyes: looking straight ahead without a target, the
// eyes' quick clamped turn and the head's slow follow, the short way round
// with whole-circle limits, the re-aim straight ahead, and a dead AI leaving
// its joints alone.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/actors/AFEntity.h"
#include "tests/game/ai/AICombatFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using aitest::AICombatWorld;

// Writes the AI's look fields directly, then steps its head and eyes by calling
// UpdateJointControllers. Apart from the eye joint test, the test bodies run no frames, so
// gameLocal.time stands still between those calls and the times set by LookAt keep their distance
// from it.
class AILook : public AICombatWorld {
protected:
    // A target actor at the yaw seen from the AI's origin, 300 units away.
    zkActor* TargetAtYaw(const zkAI* ai, float yaw) {
        // The yaw is a world yaw, not one relative to the AI's facing, so the two agree just for
        // an AI that faces yaw 0. The height of the result is dropped: yaw 60 from the origin puts
        // the target at about (150, 259.8, 1).
        const zkVec3 at = ai->Origin() + zkAngles(0, yaw, 0).ToForward() * 300.0f;
        return SpawnTarget(zkVec3(at.x, at.y, 1));
    }

    // Sets a look that cannot run out during a test: it lasts 100000 ms from now. The head's next
    // re-aim is due at once and the forced window is open for 1000 ms, so the first update
    // afterwards already aims at the target.
    static void LookAt(zkAI* ai, zkEntity* target) {
        ai->lookTargetEntity = gameLocal.HandleOf(target);
        ai->lookUntilTime = gameLocal.time + 100000;
        ai->nextHeadAlignTime = gameLocal.time;
        ai->headAlignForcedUntil = gameLocal.time + 1000;
    }

    // A fighter at the origin set looking at a target at the yaw, its joints updated once.
    std::pair<AIProbe*, zkActor*> FighterLookingAtYaw(float yaw) {
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
        zkActor* target = TargetAtYaw(ai, yaw);
        LookAt(ai, target);
        // This spends the first update, so the head has made one step when the pair is returned
        // and a caller's own call is the second.
        ai->UpdateJointControllers();
        return {ai, target};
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
        // Starting from zero makes the expected value simple, and keeps the second case from
        // starting where the first one ended.
        ai->lookTargetPos = vec3Zero;
        ai->UpdateJointControllers();
        const zkVec3 ahead = ai->GetEyePosition() + zkVec3(0, 512, 0);
        // One update covers half the gap from the old look point. From zero that is half of the
        // point ahead: with the eye at (0, 0, 60) the point ahead is (0, 512, 60) and the look
        // point lands on (0, 256, 30).
        EXPECT_NEAR((ai->lookTargetPos - ahead * 0.5f).Length(), 0.0f, 1e-2f) << ai->lookTargetPos.ToString();
    }
}

// The eyes reach their angle in one update but stop at 30 degrees either way, while the head's
// goal keeps the full yaw. For yaw 60 the eyes stand at 30, the goal at 60 and the head at 6.
TEST_F(AILook, TheEyesJumpToTheirLimitAndTheHeadClosesATenthOfTheGapEachUpdate) {
    const struct {
        float yaw;
        float eyes;
    } cases[] = {{60.0f, 30.0f}, {-60.0f, -30.0f}, {20.0f, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        auto [ai, target] = FighterLookingAtYaw(c.yaw);
        EXPECT_NEAR(ai->eyeAngles.yaw, c.eyes, 0.05f);
        EXPECT_NEAR(ai->headGoalAngles.yaw, c.yaw, 0.05f);
        EXPECT_NEAR(ai->headAngles.yaw, c.yaw * 0.1f, 0.05f);
        ai->UpdateJointControllers();
        // The second step takes a tenth of what is left, not of the whole turn: for yaw 60 the
        // head goes from 6 to 6 + 54 * 0.1 = 11.4, for yaw 20 from 2 to 3.8.
        EXPECT_NEAR(ai->headAngles.yaw, c.yaw * 0.1f + (c.yaw - c.yaw * 0.1f) * 0.1f, 0.05f);
        // The next case spawns its fighter at the same point, so this pair has to be gone first.
        delete target;
        delete ai;
    }
}

// Between its timed re-aims the head keeps its goal, unless the target lies straight ahead in yaw.
TEST_F(AILook, AHeadGoalStraightAheadIsReAimedEveryUpdate) {
    const struct {
        float yaw;
        bool reAimed;
    } cases[] = {{0.0f, true}, {10.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        auto [ai, target] = FighterLookingAtYaw(c.yaw);
        // Closes the forced window and puts the timed re-aim far away, which leaves the
        // straight-ahead rule as the cause of a new goal.
        ai->headAlignForcedUntil = 0;
        ai->nextHeadAlignTime = gameLocal.time + 100000;
        ai->UpdateJointControllers();
        // A copy, since the goal may be rewritten by the update below.
        const zkAngles goal = ai->headGoalAngles;
        // Raising the target changes the pitch toward it but not its yaw, so a case at yaw 0 stays
        // straight ahead and a new pitch shows that the goal was computed again. 20 units at a
        // distance of 300 are nearly 4 degrees.
        target->SetOrigin(target->GetPhysics()->GetOrigin() + zkVec3(0, 0, 20));
        ai->UpdateJointControllers();
        // The exact comparison is intended: a goal that is kept is not recomputed, so its pitch
        // stays the same to the last bit.
        EXPECT_EQ(ai->headGoalAngles.pitch != goal.pitch, c.reAimed)
            << goal.pitch << " then " << ai->headGoalAngles.pitch;
        delete target;
        delete ai;
    }
}

TEST_F(AILook, InMultiplayerTheHeadReAimsBetweenHalfAndAllOfItsAlignInterval) {
    auto [ai, target] = FighterLookingAtYaw(20.0f);
    const ScopedMultiplayerSeed multiplayer;
    const int interval = ai->headAlignInterval;
    // With an interval of 0 both bounds below would fall on the current time, and a time that was
    // never touched would pass.
    ASSERT_GT(interval, 0);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Makes the re-aim due again. Otherwise the time chosen in the previous round could still
        // lie within the bounds and this round would show nothing.
        ai->nextHeadAlignTime = gameLocal.time;
        ai->UpdateJointControllers();
        EXPECT_GE(ai->nextHeadAlignTime, gameLocal.time + interval / 2);
        EXPECT_LE(ai->nextHeadAlignTime, gameLocal.time + interval);
    }
    delete target;
    delete ai;
}

TEST_F(AILook, WholeCircleLimitsTakeTheShortWayRound) {
    const struct {
        const char* what;
        float headYaw;
        float targetYaw;
        // A tenth of the turn the head should choose. From -95 to 95 the plain difference is 190,
        // which wraps to -170, so the first step is -17 and the head stands at -112. From -85 to
        // 85 the difference of 170 is already the shorter way and the step is 17, to -68.
        float firstStep;
    } cases[] = {
        {"190 to the left goes right", -95.0f, 95.0f, -17.0f},
        {"190 to the right goes left", 95.0f, -95.0f, 17.0f},
        {"170 stays", -85.0f, 85.0f, 17.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Yaw limits of -180 and 180 leave no blocked sector, so the head is free to pass through
        // the point behind the body.
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"look_min", "-180 -180 0"}, {"look_max", "180 180 0"}});
        zkActor* target = TargetAtYaw(ai, c.targetYaw);
        LookAt(ai, target);
        // Has to come before the single update, which then shows the direction of the first step
        // from this yaw.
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
    // Set after the look is in place, so there is a turn to refuse: a living AI with a target at
    // yaw 60 would have its eyes at 30 and its head at 6 after this update.
    ai->AI_DEAD.Set(true);
    ai->UpdateJointControllers();
    EXPECT_EQ(ai->headAngles, zkAngles(0, 0, 0));
    EXPECT_EQ(ai->eyeAngles, zkAngles(0, 0, 0));
}

// A look joint without a turn is left out, on the body and on a separate head alike; a head joint the head
// lacks is reported by name.
TEST_F(AILook, LookJointsWithoutATurnAreLeftOutOnTheBodyAndOnTheHead) {
    // Both lists get a joint with no turn beside one that turns, so the expected length of 1 shows
    // the entry was left out and not stored with zero angles.
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"model_head", "ai_gunner"},
                                {"head_joint", "head"},
                                {"look_joint waist", "0 0 0"},
                                {"look_joint hip1", "15 25 0"},
                                {"headlook_joint eye", "0 0 0"},
                                {"headlook_joint head", "10 20 0"},
                                {"headlook_joint nosuch", "5 5 0"}});
    zkAFAttachment* head = ai->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(ai->lookJoints.Num(), 1);
    EXPECT_EQ(ai->lookJoints[0], ai->animator.GetJointHandle("hip1"));
    EXPECT_EQ(ai->lookJointAngles[0], zkAngles(15, 25, 0));
    ASSERT_EQ(ai->headLookJoints.Num(), 1);
    // Joint handles belong to one skeleton, so a headlook joint is looked up in the head's
    // animator and a look joint in the body's.
    EXPECT_EQ(ai->headLookJoints[0], head->animator.GetJointHandle("head"));
    EXPECT_EQ(ai->headLookJointAngles[0], zkAngles(10, 20, 0));
    EXPECT_TRUE(Warned("Unknown headlook_joint 'nosuch' on entity"));
}

// Look joints the body lacks: counted in one developer warning when another look joint turns,
// else each named in a warning of its own.
TEST_F(AILook, UnknownLookJointsAreCountedBesideAValidOneAndNamedWithoutOne) {
    const ScopedCVarValue developing(developer, 1);
    TestHost().common.developer = true;
    const struct {
        const char* turned;
        const char* turn;
        // Kept in sorted order, to match the sorting below. Beside the turning hip1 the two
        // unknown joints give one count; the waist entry has no turn and does not count as valid,
        // so each unknown joint is named.
        std::vector<std::string> warnings;
    } cases[] = {
        {"hip1", "15 25 0", {"Ignoring 2 unknown look_joint entries on entity looker0"}},
        {"waist", "0 0 0",
         {"Unknown look_joint 'gone' on entity looker1", "Unknown look_joint 'nosuch' on entity looker1"}},
    };
    // Numbers the entities looker0 and looker1, the names the expected warnings contain.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turned);
        const std::string name = "looker" + std::to_string(n++);
        const std::string known = std::string("look_joint ") + c.turned;
        TestHost().common.Clear();
        // Set again after the Clear, so the case does not depend on what Clear does to the flag.
        TestHost().common.developer = true;
        SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                     {{"name", name.c_str()}, {known.c_str(), c.turn}, {"look_joint nosuch", "5 5 0"},
                      {"look_joint gone", "1 0 0"}});
        std::vector<std::string> lookWarnings;
        for (const std::string& warning : TestHost().common.warnings) {
            // Warnings about other things are ignored, but an extra one about look joints still
            // fails the comparison of the whole list.
            if (warning.find("look_joint") != std::string::npos) {
                lookWarnings.push_back(warning);
            }
        }
        std::sort(lookWarnings.begin(), lookWarnings.end());
        EXPECT_EQ(lookWarnings, c.warnings);
    }
    TestHost().common.developer = false;
}

// The joint modifier of the joint among the animator's, null when it has none.
const jointMod_t* ModOf(const zkAnimator& animator, int joint) {
    // Returns the first match. The modifier stays the animator's, so the pointer is for reading at
    // once and must not be deleted.
    for (int i = 0; i < animator.JointMods().Num(); i++) {
        if (animator.JointMods()[i]->jointnum == joint) {
            return animator.JointMods()[i];
        }
    }
    return nullptr;
}

// With a separate head the eyes are the head's joints: each is placed, in the
// head's frame, 64 units ahead of the eye and "eye_horizontal_offset" to its
// side; the body's skeleton gets no eye modifier.
TEST_F(AILook, WithAHeadTheEyeJointsOfTheHeadAreSetAheadOfTheEyeInTheHeadsFrame) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 90.0f,
                               {{"model_head", "ai_gunner"},
                                {"head_joint", "head"},
                                {"bone_leftEye", "eye"},
                                {"bone_rightEye", "foot1"},
                                {"eye_horizontal_offset", "-8"}});
    zkAFAttachment* head = ai->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    ASSERT_NE(ai->LeftEyeJoint(), -1);
    ASSERT_TRUE(ai->AllowEyeFocus());
    // Runs before the look and the angles are reset, so whatever this frame does to the head and
    // eyes is overwritten.
    Frame();
    ai->lookTargetEntity = 0;
    ai->lookUntilTime = 0;
    ai->headAngles = zkAngles(0, 0, 0);
    ai->eyeAngles = zkAngles(0, 0, 0);
    ai->UpdateJointControllers();
    // The positions below assume a head that points along the body's yaw, so a turned head ends
    // the test here.
    ASSERT_NEAR(ai->headAngles.yaw, 0.0f, 1e-3f) << "straight ahead";
    ASSERT_NEAR(ai->headAngles.pitch, 0.0f, 1e-3f);

    const zkVec3 eye = ai->GetEyePosition();
    // At yaw 90 forward is +y and left is -x.
    const zkVec3 forward(0, 1, 0);
    const zkVec3 left(-1, 0, 0);
    const struct {
        const char* joint;
        // The negative offset crosses the sides: left * -8 is +8 in x, so the left eye's joint is
        // expected at the eye plus (8, 64, 0) and the right eye's at the eye plus (-8, 64, 0).
        zkVec3 expected;
    } eyes[] = {{"eye", eye + forward * 64.0f + left * -8.0f}, {"foot1", eye + forward * 64.0f - left * -8.0f}};
    for (const auto& e : eyes) {
        SCOPED_TRACE(e.joint);
        const int joint = head->animator.GetJointHandle(e.joint);
        const jointMod_t* mod = ModOf(head->animator, joint);
        ASSERT_NE(mod, nullptr) << "on the head's skeleton";
        EXPECT_EQ(mod->transform_pos, JMOD_WORLD_OVERRIDE);
        // The modifier's position is in the head's own frame, so it is rotated by the head's axis
        // and moved by its origin before it is compared with a world point.
        const zkVec3 world = head->GetPhysics()->GetOrigin() + mod->pos * head->GetPhysics()->GetAxis();
        EXPECT_TRUE(world.Compare(e.expected, 0.05f)) << world.ToString(2) << " for " << e.expected.ToString(2);
        const jointMod_t* bodyMod = ModOf(ai->animator, ai->animator.GetJointHandle(e.joint));
        // The body may carry a joint of the same name, even with another kind of modifier; what it
        // must not have is the position override.
        EXPECT_TRUE(bodyMod == nullptr || bodyMod->transform_pos != JMOD_WORLD_OVERRIDE) << "not on the body's";
    }
}

}  // namespace

