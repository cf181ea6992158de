// Characters on a rotating platform: a rider's view turns with the
// platform, an actor that asks to stay upright is straightened every
// frame, and the remembered view turn comes back when the push is undone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/Push.h"
#include "game/actors/Actor.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/actor/ActorFixture.h"

namespace {

// An actor that may ask to be kept upright.
class Rider : public zkActor {
    ZK_CLASS_PROTOTYPE(Rider)

public:
    // The flag is read at each call, so a test can set it after the spawn; it starts false.
    bool ActorQuery157() const override { return keepUpright; }
    bool keepUpright = false;
};

ZK_CLASS_DECLARATION(zkActor, Rider)
ZK_END_CLASS

class ActorPush : public ActorWorld {
protected:
    // The platform's box reaches 8 above its origin, so its top lies at -118 + 8 = -110 and the
    // rider, placed at -109.75, starts a quarter unit above it. The rider stands 44 - 20 = 24 from
    // the axis of the turn, well inside the 40 the box reaches.
    void SetUp() override {
        ActorWorld::SetUp();
        platformEnt = SpawnNamed("platform");
        platform.SetSelf(platformEnt);
        platform.SetClipModel(BoxModel(zkBounds(zkVec3(-40, -40, -8), zkVec3(40, 40, 8))), 1.0f);
        platform.SetOrigin(zkVec3(20, -60, -118));
        platform.SetContents(CONTENTS_SOLID);
        platform.SetPusher(0);
        platformEnt->SetPhysics(&platform);

        rider = static_cast<Rider*>(SpawnClass("rider", "Rider"));
        Install(walker, rider, StandingBox(8, 40), zkVec3(44, -60, -109.75f));
        walker.SetClipMask(CONTENTS_SOLID | CONTENTS_BODY);
        walker.SetContents(CONTENTS_BODY);
        walker.SetOrigin(zkVec3(44, -60, -109.75f));
    }
    // Both entities were given plain pointers to their physics, so they let go of them before the
    // holders free the objects. The references platform and walker dangle after the resets.
    void TearDown() override {
        rider->SetPhysics(nullptr);
        platformEnt->SetPhysics(nullptr);
        walkerHolder.reset();
        platformHolder.reset();
        ActorWorld::TearDown();
    }

    // A frame: the platform's team, then the rider's.
    void Frame() {
        Tick();
        TeamStep(platformEnt);
        TeamStep(rider);
    }
    void Settle() {
        for (int frame = 0; frame < 10; frame++) {
            Frame();
        }
    }
    // fmod keeps the sign of its argument, hence the 360 added before the second call: -270
    // becomes -270 + 360 = 90, and 450 becomes 90 + 360 = 450 and then 90.
    static float Yaw360(float yaw) { return std::fmod(std::fmod(yaw, 360.0f) + 360.0f, 360.0f); }

    zkEntity* platformEnt = nullptr;
    std::unique_ptr<zkPhysics_Parametric> platformHolder = std::make_unique<zkPhysics_Parametric>();
    zkPhysics_Parametric& platform = *platformHolder;
    Rider* rider = nullptr;
    std::unique_ptr<zkPhysics_Monster> walkerHolder = std::make_unique<zkPhysics_Monster>();
    zkPhysics_Monster& walker = *walkerHolder;
};

TEST_F(ActorPush, ARiderTurnsItsViewWithThePlatformAndStaysTurned) {
    Settle();
    ASSERT_TRUE(walker.IsGroundEntity(platformEnt->entityNumber)) << "standing on the platform";
    platform.SetAngularVelocity(zkVec3(0, 0, 1.5707964f));
    for (int frame = 0; frame < 62; frame++) {
        Frame();
        ASSERT_EQ(platform.GetBlockingEntity(), nullptr) << frame;
    }
    zkAngles turn;
    platform.GetAngles(turn);
    const float platformYaw = Yaw360(turn.yaw);
    EXPECT_GT(platformYaw, 60.0f);
    EXPECT_NEAR(Yaw360(rider->GetDeltaViewAngles().yaw), platformYaw, 0.5f) << "the view turned as far";
    // The product of the two forward axes is the cosine of the angle between them, so 1e-3 lets
    // them differ by about 2.6 degrees.
    EXPECT_NEAR(walker.GetAxis()[0] * platform.GetAxis()[0], 1.0f, 1e-3f) << "the shape turned too";
    EXPECT_EQ(rider->GetDeltaViewAngles().pitch, 0.0f);
    EXPECT_EQ(rider->GetModelOffset(), vec3Zero) << "the turn goes to the view, never to the model's offset";
}

TEST_F(ActorPush, AnActorThatAsksToStayUprightIsStraightenedEveryFrame) {
    rider->keepUpright = true;
    Settle();
    platform.SetAngularVelocity(zkVec3(0, 0, 1.5707964f));
    for (int frame = 0; frame < 30; frame++) {
        Frame();
        ASSERT_EQ(platform.GetBlockingEntity(), nullptr) << frame;
        EXPECT_EQ(walker.GetAxis(), mat3Identity) << "straightened at " << frame;
    }
    zkVec3 offset = walker.GetOrigin() - platform.GetOrigin();
    // The rider stands 8.25 above the platform's origin. With that height left in, the length
    // would be about 25.4 and miss 24 by more than the tolerance of 1.
    offset.z = 0.0f;
    EXPECT_NEAR(offset.Length(), 24.0f, 1.0f) << "still carried round";
    EXPECT_GT(std::fabs(rider->GetDeltaViewAngles().yaw), 20.0f) << "and its view still turns";
}

TEST_F(ActorPush, UndoingAPushGivesTheRememberedViewTurnBack) {
    rider->SetDeltaViewAngles(zkAngles(1, 2, 3));
    zkPush& push = gameLocal.push;
    // The push object is shared through gameLocal, so its list is emptied first. The rider must be
    // remembered before the view and the place change, since the restore brings back what held at
    // that moment.
    push.ResetRemembered();
    push.RememberEntity(rider);
    rider->SetDeltaViewAngles(zkAngles(0, 45, 0));
    walker.Translate(zkVec3(4, 0, 0));
    push.RestoreRemembered();
    EXPECT_EQ(rider->GetDeltaViewAngles().yaw, 2.0f);
    EXPECT_EQ(rider->GetDeltaViewAngles().roll, 3.0f);
    EXPECT_EQ(walker.GetOrigin(), zkVec3(44, -60, -109.75f));
}

}  // namespace
