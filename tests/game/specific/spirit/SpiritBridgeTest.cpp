// Spirit bridges and secrets: their contents when on, their start-off
// state, the toggle of "activate", that only a spirit stands on a bridge,
// and the shimmer phase each takes from the game's shared random draw.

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

// The phase is one draw of the shared generator brought into -1..1, in multiplayer as
// alone: the per-tic seed that multiplayer's spread draws use is left as it is.
TEST_F(SpiritBridges, EachTakesItsShimmerPhaseFromOneSharedDrawInAnyGame) {
    const bool wasMultiplayer = gameLocal.isMultiplayer;
    const int ticSeed = gameLocal.multiplayerRandomSeed;
    for (const bool multiplayer : {false, true}) {
        for (const char* classname : {"spirit_bridge", "spirit_secret"}) {
            SCOPED_TRACE(std::string(classname) + (multiplayer ? " in multiplayer" : " alone"));
            gameLocal.isMultiplayer = multiplayer;
            gameLocal.multiplayerRandomSeed = ticSeed;
            const unsigned int seed = gameLocal.random;
            const unsigned int next = seed * 69069u + 1u;
            const float expected = (static_cast<float>(next & 0x7fffu) / 32768.0f - 0.5f) * 2.0f;
            zkDict args;
            args.Set("classname", classname);
            zkEntity* piece = nullptr;
            const bool spawned = gameLocal.SpawnEntityDef(args, &piece);
            gameLocal.isMultiplayer = wasMultiplayer;
            ASSERT_TRUE(spawned);
            EXPECT_FLOAT_EQ(piece->GetRenderEntity()->materialParms[7], expected);
            EXPECT_EQ(gameLocal.random, next) << "one draw of the shared seed";
            EXPECT_EQ(gameLocal.multiplayerRandomSeed, ticSeed);
            piece->PostEventMS(&EV_Remove, 0);
        }
    }
}

}  // namespace
