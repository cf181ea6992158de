// Spirit bridges and secrets: their contents when on, their start-off
// state, the toggle of "activate", and that only a spirit stands on a bridge.

#include <gtest/gtest.h>

#include "game/commands/SpawnCommands.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

class SpiritBridges : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // Drops the player onto the bridge slab's middle and lets it settle.
    float HeightAfterDroppingOnTheBridge() {
        player->Teleport(zkVec3(350, 0, 120), zkAngles(0, 0, 0), nullptr);
        RunFor(1000);
        return player->physicsObj.GetOrigin().z;
    }
};

TEST_F(SpiritBridges, EachStartsWithItsContentsOrOff) {
    zkEntity* bridge = Trigger<zkEntity>("bridge");
    zkEntity* secret = Trigger<zkEntity>("secret");
    EXPECT_EQ(bridge->GetPhysics()->GetContents(), 0x20000);
    EXPECT_FALSE(bridge->IsHidden());
    EXPECT_FALSE(bridge->entityFlags.takedamage);
    EXPECT_EQ(secret->GetPhysics()->GetContents(), 0) << "start_off";
    EXPECT_TRUE(secret->IsHidden());
}

TEST_F(SpiritBridges, ActivateTogglesAndTwiceLeavesItAsItWas) {
    const struct {
        const char* name;
        int onContents;
    } pieces[] = {{"bridge", 0x20000}, {"secret", 0x210000}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        zkEntity* ent = Trigger<zkEntity>(piece.name);
        const bool wasHidden = ent->IsHidden();
        const int wasContents = ent->GetPhysics()->GetContents();
        ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        EXPECT_NE(ent->IsHidden(), wasHidden);
        EXPECT_EQ(ent->GetPhysics()->GetContents(), wasHidden ? piece.onContents : 0);
        ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        EXPECT_EQ(ent->IsHidden(), wasHidden);
        EXPECT_EQ(ent->GetPhysics()->GetContents(), wasContents);
    }
}

TEST_F(SpiritBridges, OnlyASpiritStandsOnABridge) {
    player->StartSpiritWalk(false, false);
    EXPECT_NEAR(HeightAfterDroppingOnTheBridge(), 96.0f, 1.0f) << "the spirit stands on the slab";
    player->StopSpiritWalk();
    EXPECT_LT(HeightAfterDroppingOnTheBridge(), 2.0f) << "a body falls through to the floor";
    Trigger<zkEntity>("bridge")->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    gameLocal.time += 1000;
    player->StartSpiritWalk(false, false);
    EXPECT_LT(HeightAfterDroppingOnTheBridge(), 2.0f) << "a bridge switched off carries nobody";
}

}  // namespace
