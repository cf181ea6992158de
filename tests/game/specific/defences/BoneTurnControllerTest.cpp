// The bone turn controller on the turret's skeleton: its fixed step per
// update at the game's time scale, the limits, the progress it reports, a
// joint the model lacks, and its saved fields.

#include <gtest/gtest.h>

#include "baselib/file/File_Memory.h"
#include "game/anim/Animator.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/defences/BoneTurnController.h"
#include "game/specific/defences/MountedGun.h"
#include "tests/game/specific/defences/DefencesFixture.h"

namespace {

using defencetest::DefenceWorld;

// Drives a bone turn controller by hand on a turret spawned in the hall. A test gives it limits,
// rates and scales in Init, sets a target, calls Update a counted number of times and reads back
// the angles, the progress and the done flags. No game frame runs between updates, so the step
// comes from the rate and the time scale, not from time that passes. The time scale belongs to the
// shared test host and is therefore put back after each test.
class BoneTurnControllers : public DefenceWorld {
protected:
    void SetUp() override {
        DefenceWorld::SetUp();
        StartHall();
        owner = SpawnAs<wqMountedGun>("defence_turret", "turret", zkVec3(110, 0, 40));
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        TestHost().cvarSystem.Set("timescale", "1");
        DefenceWorld::TearDown();
    }

    // A controller on the hub that turns yaw at the rate within +-limit.
    wqBoneTurnController YawController(float rate, float limit, const char* joint = "hub") {
        // Pitch and roll have a rate of 0 and stay where they are, so only yaw, axis 1, can have a
        // turn to make.
        wqBoneTurnController controller;
        controller.Init(owner, joint, zkAngles(-limit, -limit, -limit), zkAngles(limit, limit, limit),
                        zkAngles(0.0f, rate, 0.0f), zkAngles(1.0f, 1.0f, 1.0f));
        return controller;
    }

    wqMountedGun* owner = nullptr;
};

// At time scale 1 an update turns 90 * 0.016 = 1.44 degrees; 45 / 1.44 = 31.25, so 32 updates are
// needed and the last is cut short to land on 45 exactly. At 0.5, 45 / 0.72 = 62.5 gives 63; at 2,
// 45 / 2.88 = 15.6 gives 16.
TEST_F(BoneTurnControllers, TurnAFixedStepPerUpdateScaledByTheTimeScale) {
    const struct {
        const char* timescale;
        float step;
        int updatesFor45;
    } cases[] = {{"1", 1.44f, 32}, {"0.5", 0.72f, 63}, {"2", 2.88f, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timescale);
        TestHost().cvarSystem.Set("timescale", c.timescale);
        wqBoneTurnController controller = YawController(90.0f, 180.0f);
        EXPECT_TRUE(controller.SetTarget(zkAngles(0.0f, 45.0f, 0.0f)));
        controller.Update();
        EXPECT_NEAR(controller.GetCurrent().yaw, c.step, 1e-4f);
        EXPECT_TRUE(controller.IsAxisDone(0)) << "pitch has nowhere to go";
        // Starts at 2, as one update is already done, and stops one short of the count: at scale 1
        // that makes 31 updates, or 44.64 degrees.
        for (int update = 2; update < c.updatesFor45; update++) {
            controller.Update();
        }
        EXPECT_FALSE(controller.IsAxisDone(1)) << "one update short";
        EXPECT_LT(controller.GetProgress(1), 1.0f);
        controller.Update();
        EXPECT_TRUE(controller.IsAxisDone(1));
        EXPECT_FLOAT_EQ(controller.GetCurrent().yaw, 45.0f);
        EXPECT_FLOAT_EQ(controller.GetProgress(1), 1.0f);
    }
}

TEST_F(BoneTurnControllers, SetTheJointsAxisFromTheScaledAngles) {
    wqBoneTurnController controller;
    // 900 degrees a second is 14.4 an update, so a single update reaches the 10 degrees. Yaw has
    // the same rate and target, but its scale of 0 keeps it off the joint.
    controller.Init(owner, "hub", zkAngles(-90, -90, -90), zkAngles(90, 90, 90), zkAngles(900, 900, 0),
                    zkAngles(1.0f, 0.0f, 1.0f));
    controller.SetTarget(zkAngles(10.0f, 10.0f, 0.0f));
    controller.Update();
    zkVec3 origin;
    zkMat3 axis;
    const int hub = owner->GetAnimator()->GetJointHandle("hub");
    ASSERT_EQ(controller.GetJoint(), hub);
    // Forces the joints to be built again; otherwise the transform read below could still be that
    // of a frame made before the update.
    owner->GetAnimator()->CreateFrame(gameLocal.time, true);
    ASSERT_TRUE(owner->GetJointWorldTransform(hub, origin, axis));
    const zkMat3 expected = zkAngles(10.0f, 0.0f, 0.0f).ToMat3();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(axis[row].Compare(expected[row], 1e-4f))
            << "row " << row << ": " << axis[row].ToString(4) << " against " << expected[row].ToString(4)
            << "; the yaw's scale is 0";
    }
}

TEST_F(BoneTurnControllers, ClampTargetsToTheLimitsAndSayWhen) {
    wqBoneTurnController controller = YawController(90.0f, 30.0f);
    EXPECT_FALSE(controller.SetTarget(zkAngles(0.0f, 45.0f, 0.0f)));
    EXPECT_FLOAT_EQ(controller.GetTarget().yaw, 30.0f);
    for (int update = 0; update < 40; update++) {
        controller.Update();
    }
    EXPECT_FLOAT_EQ(controller.GetCurrent().yaw, 30.0f) << "stops at the limit";
    EXPECT_FALSE(controller.SetTarget(zkAngles(-100.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(controller.GetTarget().pitch, -30.0f);
    EXPECT_TRUE(controller.SetTarget(zkAngles(0.0f, -30.0f, 0.0f))) << "the limit itself is inside";

    wqBoneTurnController crossed;
    crossed.Init(owner, "hub", zkAngles(10, 10, 10), zkAngles(-10, -10, -10), zkAngles(90, 90, 90),
                 zkAngles(1, 1, 1));
    // 0 lies below the minimum of 10 and above the maximum of -10. The target becomes 10, and the
    // result is false because the request was changed.
    EXPECT_FALSE(crossed.SetTarget(zkAngles(0.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(crossed.GetTarget().yaw, 10.0f) << "the minimum wins when the limits cross";
}

TEST_F(BoneTurnControllers, ReportFullProgressForATurnTooSmallToMeasure) {
    wqBoneTurnController controller = YawController(90.0f, 180.0f);
    controller.SetTarget(zkAngles(0.0f, 0.0005f, 0.0f));
    // A turn of 0.0005 degrees counts as complete instead of being measured against its tiny
    // length. The next target starts a new measure: 1.44 of 14.4 degrees is 0.1.
    controller.Update();
    EXPECT_FLOAT_EQ(controller.GetProgress(1), 1.0f);
    controller.SetTarget(zkAngles(0.0f, 14.4f, 0.0f));
    controller.Update();
    EXPECT_NEAR(controller.GetProgress(1), 0.1f, 1e-4f);
}

TEST_F(BoneTurnControllers, DoNothingForAJointTheModelLacksOrWithoutAnOwner) {
    wqBoneTurnController missing = YawController(90.0f, 180.0f, "no_such_joint");
    EXPECT_EQ(missing.GetJoint(), -1);
    // With no joint an update moves nothing, and progress stays at 0 rather than reporting a
    // finished turn.
    missing.SetTarget(zkAngles(0.0f, 45.0f, 0.0f));
    missing.Update();
    EXPECT_FLOAT_EQ(missing.GetCurrent().yaw, 0.0f);
    EXPECT_FLOAT_EQ(missing.GetProgress(1), 0.0f);

    wqBoneTurnController ownerless;
    ownerless.Init(nullptr, "hub", zkAngles(-90, -90, -90), zkAngles(90, 90, 90), zkAngles(90, 90, 90),
                   zkAngles(1, 1, 1));
    EXPECT_EQ(ownerless.GetJoint(), -1);
    ownerless.SetTarget(zkAngles(0.0f, 45.0f, 0.0f));
    ownerless.Update();
    EXPECT_FLOAT_EQ(ownerless.GetCurrent().yaw, 0.0f);
}

TEST_F(BoneTurnControllers, SaveTheirFieldsInOrderAndRestoreThemAll) {
    wqBoneTurnController controller;
    controller.Init(nullptr, "hub", zkAngles(-40, -30, -20), zkAngles(40, 30, 20), zkAngles(90, 45, 10),
                    zkAngles(1, 2, 3));
    controller.SetTarget(zkAngles(5.0f, 20.0f, 50.0f));
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        controller.Save(&savefile);
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    // progress, total, joint, target, current, minimum, maximum, scale, rate, owner
    zkAngles angles;
    restoring.ReadAngles(angles);
    EXPECT_FLOAT_EQ(angles.yaw, 0.0f);
    restoring.ReadAngles(angles);
    EXPECT_FLOAT_EQ(angles.yaw, 20.0f);
    EXPECT_FLOAT_EQ(angles.roll, 20.0f) << "the clamped target's distance";
    int joint = 0;
    restoring.ReadInt(joint);
    EXPECT_EQ(joint, -1);
    // Scale comes before rate here, the reverse of Init's arguments. The reads have to follow the
    // order of the writes exactly, as the values are told apart by position alone.
    const zkAngles expected[] = {zkAngles(5, 20, 20), zkAngles(0, 0, 0),  zkAngles(-40, -30, -20),
                                 zkAngles(40, 30, 20), zkAngles(1, 2, 3), zkAngles(90, 45, 10)};
    for (const zkAngles& value : expected) {
        restoring.ReadAngles(angles);
        EXPECT_TRUE(angles == value) << angles.pitch << " " << angles.yaw << " " << angles.roll;
    }
    int owner = -1;
    restoring.ReadInt(owner);
    EXPECT_EQ(owner, 0) << "no owner";
}

}  // namespace
