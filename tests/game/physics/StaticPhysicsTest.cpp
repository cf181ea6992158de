// The one-model static physics in the room map: binding once, the axis of a
// bound object that does not turn with its master, the bounds without a
// model, the gravity fixed at its first reading, the snapshot's delta fields
// and checked floats, and the ownership of the clip model.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "baselib/math/Angles.h"
#include "game/GameCVars.h"
#include "game/physics/Physics_Static.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

class StaticPhysics : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
        master = SpawnNamed("master");
        master->GetPhysics()->SetOrigin(zkVec3(10, 0, 0));
        master->GetPhysics()->SetAxis(zkAngles(0, 90, 0).ToMat3());
        rider = SpawnNamed("rider");
        physics.SetSelf(rider);
    }
    void TearDown() override {
        physics.SetClipModel(nullptr, 1.0f);
        // The rider goes with the map; the physics object outlives it.
        physics.SetSelf(nullptr);
        CollisionWorldTest::TearDown();
    }

    zkEntity* master = nullptr;
    zkEntity* rider = nullptr;
    zkPhysics_Static physics;
};

TEST_F(StaticPhysics, ASecondBindingKeepsTheFirstOrientatedFlag) {
    physics.SetOrigin(zkVec3(20, 0, 0));
    rider->Bind(master, false);
    physics.SetMaster(master, false);
    physics.SetMaster(master, true);
    const zkMat3 turn = zkAngles(0, 30, 0).ToMat3();
    physics.SetAxis(turn);
    EXPECT_EQ(physics.GetAxis(), turn) << "still not orientated: the master's turn is not applied";
    master->GetPhysics()->SetAxis(zkAngles(0, 180, 0).ToMat3());
    EXPECT_TRUE(physics.Evaluate(16, 16));
    EXPECT_EQ(physics.GetAxis(), turn) << "the master turned; the rider's axis did not";
    EXPECT_NEAR(physics.GetOrigin().x, 10.0f, 1e-4f) << "the origin rides the master's turn";
    EXPECT_NEAR(physics.GetOrigin().y, 10.0f, 1e-4f);

    physics.SetMaster(nullptr);
    physics.SetMaster(master, true);
    physics.SetAxis(turn);
    EXPECT_LT((physics.GetAxis()[0] - (turn * master->GetPhysics()->GetAxis())[0]).Length(), 1e-5f)
        << "bound afresh, orientated";
}

TEST_F(StaticPhysics, WithoutAClipModelTheAbsoluteBoundsAreThePointOfTheOrigin) {
    physics.SetOrigin(zkVec3(3, 4, 5));
    EXPECT_EQ(physics.GetNumClipModels(), 0);
    EXPECT_EQ(physics.GetAbsBounds().min, zkVec3(3, 4, 5));
    EXPECT_EQ(physics.GetAbsBounds().max, zkVec3(3, 4, 5));
    EXPECT_EQ(physics.GetBounds().min, vec3Zero);
    EXPECT_EQ(physics.GetBounds().max, vec3Zero);
    EXPECT_EQ(physics.GetClipModel(), gameLocal.clip.DefaultClipModel());
    EXPECT_EQ(physics.GetContents(), 0);
}

TEST_F(StaticPhysics, TheGravityIsTheOneOfItsFirstReading) {
    const zkVec3 first = physics.GetGravity();
    EXPECT_EQ(first.x, 0.0f);
    EXPECT_LT(first.z, 0.0f);
    ScopedCVarValue heavier(g_gravity, 5000);
    EXPECT_EQ(physics.GetGravity(), first);
    EXPECT_EQ(zkPhysics_Static().GetGravity(), first) << "one value for every static object";
    EXPECT_EQ(physics.GetGravityNormal(), zkVec3(0, 0, -1));
}

// Six plain 32-bit fields, then six fields coded against them: one bit each
// when the local placement is the world placement.
TEST_F(StaticPhysics, ASnapshotOfAnUnboundObjectSendsOnlyFlagsForItsLocalPlacement) {
    physics.SetOrigin(zkVec3(1, 2, 3));
    physics.SetAxis(zkAngles(0, 45, 0).ToMat3());
    SnapshotBuffer unbound;
    physics.WriteToSnapshot(unbound.Writing());
    EXPECT_EQ(unbound.msg.GetNumBitsWritten(), 6 * 32 + 6);

    rider->Bind(master, true);
    physics.SetMaster(master, true);
    SnapshotBuffer bound;
    physics.WriteToSnapshot(bound.Writing());
    EXPECT_GT(bound.msg.GetNumBitsWritten(), 6 * 32 + 6);

    zkPhysics_Static receiver;
    receiver.ReadFromSnapshot(bound.Reading());
    EXPECT_EQ(receiver.GetOrigin(), physics.GetOrigin());
    EXPECT_EQ(receiver.GetState().localOrigin, physics.GetState().localOrigin);
    EXPECT_NE(receiver.GetState().localOrigin, receiver.GetOrigin()) << "the local placement came as values";
    EXPECT_EQ(bound.msg.GetNumBitsRead(), bound.msg.GetNumBitsWritten());
}

// A placement a server sends is taken and the object plays a frame from it,
// even far past the world's bound; a place that is no number, infinite or
// absurdly far, or an axis that is no rotation, fails the read with the game
// error of a bad snapshot.
TEST_F(StaticPhysics, ASnapshotPlacementThatIsNoUsableNumberFailsTheReadAndASoundOneIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const zkMat3 skewed = AxisThatIsNoRotation();
    const struct {
        const char* name;
        std::function<void(staticState_t&)> set;
        bool refused;
    } cases[] = {
        {"a place in the room, turned", [](staticState_t& s) { s.axis = zkAngles(0, 60, 0).ToMat3(); }, false},
        {"a place far past the world's bound", [](staticState_t& s) { s.origin = zkVec3(2e5f, -3e5f, 5e5f); }, false},
        {"a place that is no number", [&](staticState_t& s) { s.origin.y = nan; }, true},
        {"an infinite local place", [&](staticState_t& s) { s.localOrigin.z = -inf; }, true},
        {"an absurdly far place", [](staticState_t& s) { s.origin.x = 1e30f; }, true},
        {"an axis that is no rotation", [&](staticState_t& s) { s.axis = skewed; }, true},
        {"a local axis that is no rotation", [&](staticState_t& s) { s.localAxis = skewed; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        staticState_t sent;
        sent.origin = sent.localOrigin = zkVec3(20, -40, 8);
        c.set(sent);
        SnapshotBuffer buffer;
        WriteStaticState(buffer.Writing(), sent);
        physics.SetOrigin(vec3Zero);
        const std::string error = SnapshotReadError([&] { physics.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(physics.GetOrigin(), sent.origin);
        EXPECT_LT((physics.GetAxis()[0] - sent.axis[0]).Length(), 1e-5f);
        physics.Evaluate(16, 16);
        EXPECT_EQ(physics.GetAbsBounds().min, sent.origin) << "the object plays on where it was sent";
    }
}

TEST_F(StaticPhysics, SettingTheSameClipModelOrKeepingTheOldOneDeletesNothing) {
    auto* first = new zkClipModel(Box(2.0f));
    physics.SetClipModel(first, 1.0f);
    physics.SetClipModel(first, 1.0f);
    EXPECT_EQ(physics.GetClipModel(), first);
    EXPECT_TRUE(first->IsLinked()) << "still alive and linked";
    auto* second = new zkClipModel(Box(3.0f));
    physics.SetClipModel(second, 1.0f, 0, false);
    EXPECT_EQ(physics.GetClipModel(), second);
    EXPECT_EQ(first->GetBounds().max, zkVec3(2, 2, 2)) << "the old model is the caller's again";
    delete first;
}

}  // namespace
