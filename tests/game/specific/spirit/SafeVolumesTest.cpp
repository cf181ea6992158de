// The safe volumes: a resurrection volume's contents follow enable and
// disable from its spawn on; a death volume kills a player walking in,
// ends only the walk of a spirit, and lets death walkers and pilots pass.

#include <gtest/gtest.h>

#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

class SafeVolumes : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
        player->health = 100;
    }

    // Walks the player into the death volume and lets the touches run.
    void EnterDeathVolume() {
        player->Teleport(zkVec3(150, 0, 1), zkAngles(0, 0, 0), nullptr);
        for (int i = 0; i < 3; i++) {
            Frame();
        }
    }
};

TEST_F(SafeVolumes, AResurrectionVolumeIsSolidForItsBitOnlyWhileEnabled) {
    auto* safe = Trigger<wqSafeResurrectionVolume>("safezone");
    EXPECT_EQ(safe->GetPhysics()->GetContents(), 0x400000);
    safe->ProcessEvent(&EV_Disable);
    EXPECT_EQ(safe->GetPhysics()->GetContents(), 0);
    safe->ProcessEvent(&EV_Enable);
    EXPECT_EQ(safe->GetPhysics()->GetContents(), 0x400000);
}

TEST_F(SafeVolumes, AVolumeSpawnedDisabledStaysNonSolidUntilEnabled) {
    zkDict args;
    args.Set("classname", "volume_resurrection");
    args.Set("name", "late");
    args.Set("enabled", "0");
    args.Set("mins", "-8 -8 -8");
    args.Set("maxs", "8 8 8");
    zkEntity* late = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &late));
    Settle();
    EXPECT_EQ(late->GetPhysics()->GetContents(), 0);
    late->ProcessEvent(&EV_Enable);
    EXPECT_EQ(late->GetPhysics()->GetContents(), 0x400000);
}

TEST_F(SafeVolumes, ADeathVolumeCarriesTheTriggerBitAndKillsABodiedPlayer) {
    auto* deadly = Trigger<wqSafeDeathVolume>("deathzone");
    EXPECT_EQ(deadly->GetPhysics()->GetContents(), 0x401000);
    EnterDeathVolume();
    EXPECT_LE(player->health, 0);
}

TEST_F(SafeVolumes, ASpiritEnteringOnlyLosesTheWalk) {
    player->StartSpiritWalk(false, false);
    EnterDeathVolume();
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(player->health, 100);
}

TEST_F(SafeVolumes, DeathWalkersAndPilotsAreNoVictims) {
    auto* deadly = Trigger<wqSafeDeathVolume>("deathzone");
    EXPECT_FALSE(deadly->IsValidVictim(nullptr));
    EXPECT_TRUE(deadly->IsValidVictim(player));
    player->deathWalking = true;
    EXPECT_FALSE(deadly->IsValidVictim(player));
    player->deathWalking = false;

    zkDict args;
    args.Set("classname", "vehicle_buggy");
    args.Set("origin", "300 -300 1");
    zkEntity* buggy = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &buggy));
    player->EnterVehicle(buggy);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_FALSE(deadly->IsValidVictim(player));
    deadly->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), static_cast<traceResult_t*>(nullptr));
    EXPECT_EQ(player->health, 100) << "a pilot passes unharmed";
}

}  // namespace
