// The game's player physics riding a lift: carried up and down with the
// lift, handed its push velocity (upward only), pinned against the
// ceiling, which stops the lift and puts the rider back, and carried round
// by the lift turning.

#include <gtest/gtest.h>

#include "game/physics/Physics_Parametric.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/actor/PlayerFixture.h"

namespace {

class PlayerRide : public PlayerCourse {
protected:
    // The lift's top surface: 128 square, its origin at the top.
    static zkBounds LiftBox() { return zkBounds(zkVec3(-64, -64, -16), zkVec3(64, 64, 0)); }
    static zkVec3 OpenFloor() { return LaneStart(LANE_STEP16, -800.0f); }

    void SetUp() override {
        PlayerCourse::SetUp();
        liftEnt = SpawnNamed("lift");
        lift.SetSelf(liftEnt);
        lift.SetClipModel(BoxModel(LiftBox()), 1.0f);
        lift.SetContents(CONTENTS_SOLID);
        lift.SetPusher(0);
        liftEnt->SetPhysics(&lift);
    }

    // The lift's shape leaves the clip world before the map goes.
    void TearDown() override {
        physics.reset();
        liftEnt->SetPhysics(nullptr);
        lift.SetSelf(nullptr);
        lift.SetClipModel(nullptr, 1.0f);
        delete liftEnt;
        PlayerCourse::TearDown();
    }

    // The lift with its top at the height and a player standing on it.
    wqPhysics_Player& RiderOnLiftAt(float top) {
        liftTop = OpenFloor() + zkVec3(0, 0, top);
        lift.SetOrigin(liftTop);
        wqPhysics_Player& player = MakePlayer(liftTop + zkVec3(0, 0, 0.1f));
        Settle();
        return player;
    }

    // One frame: the lift's team first, then the player's, without input.
    void Frame() {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += TIC;
        RunTeamStep(liftEnt, TIC);
        pushedBeforeMove = physics->GetPushedLinearVelocity();
        physics->SetPlayerInput(Command(0), zkAngles(0, 0, 0));
        RunTeamStep(owner, TIC);
    }

    zkEntity* liftEnt = nullptr;
    zkPhysics_Parametric lift;
    zkVec3 liftTop = vec3Zero;
    zkVec3 pushedBeforeMove = vec3Zero;
};

TEST_F(PlayerRide, ALiftCarriesItsRiderBothWaysAndHandsItOnlyTheUpwardPush) {
    for (const float rise : {100.0f, -100.0f}) {
        wqPhysics_Player& player = RiderOnLiftAt(300.0f);
        ASSERT_TRUE(player.IsGroundEntity(liftEnt->entityNumber));
        const float gap = Origin().z - lift.GetOrigin().z;
        lift.SetLinearInterpolation(gameLocal.time, 0, 0, 1000, liftTop, liftTop + zkVec3(0, 0, rise));
        for (int frame = 0; frame < 30; frame++) {
            Frame();
            ASSERT_EQ(lift.GetBlockingEntity(), nullptr) << rise << " frame " << frame;
            EXPECT_NEAR(Origin().z - lift.GetOrigin().z, gap, 1e-3f) << rise << " frame " << frame;
            EXPECT_TRUE(player.IsWalking()) << rise << " frame " << frame;
            EXPECT_NEAR(pushedBeforeMove.z, rise > 0.0f ? rise : 0.0f, 1e-2f) << rise << " frame " << frame;
        }
        EXPECT_NEAR(lift.GetOrigin().z, liftTop.z + rise * 30.0f * TIC / 1000.0f, 1e-2f) << rise;
        physics.reset();
    }
}

TEST_F(PlayerRide, ARiderPinnedUnderTheCeilingStopsTheLiftAndIsPutBack) {
    // The hall's ceiling is at 512: a standing rider on a lift at 420 has 18 units left.
    RiderOnLiftAt(420.0f);
    lift.SetLinearInterpolation(gameLocal.time, 0, 0, 1000, liftTop, liftTop + zkVec3(0, 0, 100));
    int frame = 0;
    while (frame < 40 && lift.GetBlockingEntity() == nullptr) {
        Frame();
        frame++;
    }
    ASSERT_EQ(lift.GetBlockingEntity(), owner) << "the rider blocks the lift";
    const float stoppedAt = lift.GetOrigin().z;
    EXPECT_LT(stoppedAt, 512.0f - 74.0f);
    EXPECT_GT(stoppedAt, 512.0f - 74.0f - 2.0f) << "stopped when the rider met the ceiling";
    EXPECT_LE(Origin().z + 74.0f, 512.0f) << "not pushed into the ceiling";
    for (int i = 0; i < 10; i++) {
        Frame();
        EXPECT_EQ(lift.GetBlockingEntity(), owner);
        EXPECT_EQ(lift.GetOrigin().z, stoppedAt) << "the lift stays while the rider is in the way";
    }
    EXPECT_LE(Origin().z + 74.0f, 512.0f);
}

TEST_F(PlayerRide, ARotatingPlatformCarriesItsRiderRoundAndTurnsItsBoxAlong) {
    RiderOnLiftAt(100.0f);
    physics->SetOrigin(Origin() + zkVec3(32, 0, 0));
    Settle();
    const zkVec3 centre = lift.GetOrigin();
    lift.SetAngularVelocity(zkVec3(0, 0, 1.5707964f));
    for (int frame = 0; frame < 62; frame++) {
        Frame();
        ASSERT_EQ(lift.GetBlockingEntity(), nullptr) << frame;
        ASSERT_TRUE(physics->IsWalking()) << frame;
    }
    zkVec3 offset = Origin() - centre;
    offset.z = 0.0f;
    EXPECT_NEAR(offset.Length(), 32.0f, 0.5f) << "kept its place on the platform";
    EXPECT_NEAR(offset * lift.GetAxis()[0], 32.0f, 0.5f) << "and went round with it";
    EXPECT_LT(lift.GetAxis()[0].x, 0.2f) << "the platform turned by about a right angle";
    EXPECT_NEAR(physics->GetAxis()[0] * lift.GetAxis()[0], 1.0f, 1e-3f) << "the box turned as far";
    EXPECT_EQ(physics->GetClipModel()->GetAxis(), physics->GetAxis());
}

}  // namespace
