// The safe volumes: a resurrection volume's contents follow enable and
// disable from its spawn on; a death volume kills a player walking in,
// ends only the walk of a spirit, and lets death walkers and pilots pass.

#include <gtest/gtest.h>

#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/DataSetText.h"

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
    zkEntity* late = SpawnWithKeys({{"classname", "volume_resurrection"}, {"name", "late"}, {"enabled", "0"},
                                    {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    ASSERT_NE(late, nullptr);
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


// The world map's death volume is a box of its own "mins" and "maxs", no brush: spawned from the data set's
// definition with the map's keys (in the hall, away from the test's own volumes), it kills a player who walks in
// and only ends the walk of a spirit.
TEST_F(SafeVolumes, TheWorldMapsBrushlessDeathVolumeKillsAWalkerAndEndsASpiritsWalk) {
    const std::string block = DeclBlock(DataSetFile("def/world_game.def"), "entityDef", "info_safe_death");
    ASSERT_FALSE(block.empty());
    decls.AddDefinitions("entityDef info_safe_death " + block + "\n");
    const std::string world = DataSetFile("maps/world.map");
    zkDict args;
    args.Set("classname", "info_safe_death");
    args.Set("name", "world_death");
    args.Set("origin", "0 -300 1");
    for (const char* key : {"mins", "maxs"}) {
        const std::string value = MapEntityValue(world, "info_safe_death", key);
        ASSERT_FALSE(value.empty()) << key;
        args.Set(key, value.c_str());
    }
    zkEntity* volume = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &volume));
    ASSERT_TRUE(volume != nullptr && volume->IsType(wqSafeDeathVolume::Type));
    Settle();
    EXPECT_EQ(volume->GetPhysics()->GetContents(), 0x401000);

    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    player->Teleport(zkVec3(0, -300, 1), zkAngles(0, 0, 0), nullptr);
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_FALSE(player->IsSpiritWalking()) << "the spirit loses its walk";
    EXPECT_EQ(player->health, 100);

    player->Teleport(zkVec3(0, -300, 1), zkAngles(0, 0, 0), nullptr);
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_LE(player->health, 0) << "the player back in his body dies";
}

}  // namespace
