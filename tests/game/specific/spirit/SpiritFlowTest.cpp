// The whole sequence on the out-of-body map: a player leaves its body,
// stands on the spirit bridge, is hurt through the body left behind and is
// back in it; then dies in the safe volume, walks the death world, gathers
// power and comes back at the volume's target.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

class SpiritFlow : public spirittest::SpiritWorld {};

TEST_F(SpiritFlow, LeaveCrossHurtReturnDieWalkAndRise) {
    ASSERT_NE(StartSpiritMap(), nullptr);
    RunFor(400);
    player->health = 100;
    const zkVec3 start = player->physicsObj.GetOrigin();

    player->PerformImpulse(54);
    ASSERT_TRUE(player->IsSpiritWalking());
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);

    player->Teleport(zkVec3(300, 0, 120), zkAngles(0, 0, 0), nullptr);
    RunFor(1000);
    EXPECT_NEAR(player->physicsObj.GetOrigin().z, 96.0f, 1.0f) << "on the bridge";
    EXPECT_TRUE(body->GetPhysics()->GetOrigin().Compare(start, 1.0f)) << "the body stayed behind";

    body->Damage(nullptr, nullptr, zkVec3(0, 1, 0), "damage_spirit", 1.0f, -1);
    RunFor(100);
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(start, 1.0f)) << "back where the body stood";
    EXPECT_EQ(player->health, 90);

    // The kill handling hands the death walk the resurrection placement of the volume the player died in.
    wqPlayer::placement_t here;
    here.origin = player->physicsObj.GetOrigin();
    here.axis = player->physicsObj.GetAxis();
    here.viewAxis = player->viewAngles.ToMat3();
    here.viewAngles = player->viewAngles;
    player->DeathWalk(player->FindResurrectionPoint(here));
    RunFor(1500 + 20 * 32 + 300);
    EXPECT_TRUE(player->IsDeathWalking());
    EXPECT_FALSE(player->enteringDeathWalk);
    EXPECT_EQ(player->health, 50);

    RunFor(2500);
    EXPECT_TRUE(player->deathWalkSucceeded) << "two power ticks of 500 after the first wraith";
    EXPECT_EQ(Activations("dw_deathWalkSuccess"), 1);

    player->ProcessEvent(&EV_Player_PrepareToResurrect);
    RunFor(25 * 32 + 100);
    EXPECT_FALSE(player->IsSpiritOrDeathWalking());
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(spirittest::SafeSpot(), 1.0f))
        << player->physicsObj.GetOrigin().ToString();
    EXPECT_EQ(Activations("dw_DeathWalkExited"), 1);
    RunFor(1000);
    EXPECT_EQ(CountOf(wqDeathWalkProxy::Type), 0) << "the floating body went with the walk";
}

}  // namespace
