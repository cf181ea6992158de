// The weapon-and-hand archive: what archiving takes off the player and
// hands out, what restoring brings back, the missing-player warnings, and
// the save and snapshot round trips.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/WeaponHandState.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

class WeaponHandArchive : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
        player->spawnArgs.Set("def_weapon2", "weapon_rifle_test");
        player->spawnArgs.Set("def_weapon5", "weapon_bow_test");
        decls.AddDefinitions(R"(
entityDef weapon_rifle_test { "spawnclass" "zkEntity" }
entityDef weapon_bow_test { "spawnclass" "zkEntity" }
)");
    }

    // A stand-in weapon entity carried as the current weapon of the number.
    zkEntity* Carry(int weaponNum) {
        zkEntity* held = SpawnClass<zkEntity>({{"name", "held"}});
        player->weapon = gameLocal.HandleOf(held);
        player->currentWeapon = weaponNum;
        return held;
    }

    zkEntity* GiveHand(const char* name) {
        zkEntity* hand = SpawnClass<zkEntity>({{"name", name}});
        player->hand = gameLocal.HandleOf(hand);
        return hand;
    }

    std::string WarningsSince(size_t mark) const { return TestHost().common.Output().substr(mark); }
};

TEST_F(WeaponHandArchive, AnEmptyWeaponNameLeavesNoWeaponUntilTheRestore) {
    zkEntity* held = Carry(2);
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr);
    EXPECT_TRUE(held->IsHidden());
    EXPECT_EQ(archive.GetStoredWeapon(), 2);
    Settle();
    EXPECT_EQ(gameLocal.FindEntity("held"), nullptr) << "the old weapon is removed";
    player->idealWeapon = 9;
    archive.RestoreFromArchive();
    EXPECT_EQ(player->idealWeapon, 2) << "the stored weapon is forced back";
    EXPECT_EQ(player->weaponScriptState, zkStr("RaiseWeapon"));
}

TEST_F(WeaponHandArchive, ANewWeaponNameForcesThatWeapon) {
    Carry(2);
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("weapon_bow_test", true, "", false);
    EXPECT_EQ(player->idealWeapon, 5);
    EXPECT_EQ(player->weaponScriptState, zkStr("RaiseWeapon"));
}

TEST_F(WeaponHandArchive, WithoutACurrentWeaponThePreviousIsStoredAndZeroRestoresToNone) {
    player->currentWeapon = -1;
    player->previousWeapon = 5;
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    EXPECT_EQ(archive.GetStoredWeapon(), 5);

    player->currentWeapon = 0;
    wqWeaponHandState none(player, true, false, false, false);
    none.Archive("", false, "", false);
    ASSERT_EQ(none.GetStoredWeapon(), 0);
    player->idealWeapon = 5;
    none.RestoreFromArchive();
    EXPECT_EQ(player->currentWeapon, -1) << "weapon 0 stored means no weapon";
    EXPECT_EQ(player->idealWeapon, 0) << "and none to take up";
}

TEST_F(WeaponHandArchive, NeitherACurrentNorAPreviousWeaponRestoresToNoWeapon) {
    player->currentWeapon = -1;
    player->previousWeapon = -1;
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    ASSERT_EQ(archive.GetStoredWeapon(), -1);
    archive.RestoreFromArchive();
    EXPECT_EQ(player->currentWeapon, -1);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr);
}

TEST_F(WeaponHandArchive, TheHandIsStoredHiddenAndReplacedUnlessPossessed) {
    zkEntity* oldHand = GiveHand("old_hand");
    wqWeaponHandState archive(player, false, false, true, false);
    archive.Archive("", false, "guihand_normal", false);
    EXPECT_EQ(archive.GetStoredHand(), gameLocal.HandleOf(oldHand));
    EXPECT_TRUE(oldHand->IsHidden());
    zkEntity* newHand = gameLocal.EntityForHandle(player->hand);
    ASSERT_NE(newHand, nullptr) << "a new hand of the declaration";
    EXPECT_NE(newHand, oldHand);
    const int newHandHandle = player->hand;

    archive.RestoreFromArchive();
    EXPECT_EQ(player->hand, gameLocal.HandleOf(oldHand));
    EXPECT_FALSE(oldHand->IsHidden());
    Settle();
    EXPECT_EQ(gameLocal.EntityForHandle(newHandHandle), nullptr) << "the temporary hand goes";

    player->possessed = true;
    wqWeaponHandState possessedArchive(player, false, false, true, false);
    possessedArchive.Archive("", false, "guihand_normal", false);
    EXPECT_EQ(player->hand, 0) << "no new hand while possessed";
    EXPECT_EQ(possessedArchive.GetStoredHand(), gameLocal.HandleOf(oldHand));
    EXPECT_TRUE(oldHand->IsHidden());
}

TEST_F(WeaponHandArchive, AHandThatCannotBeMadeIsAWarningAfterTheWeaponPart) {
    Carry(2);
    wqWeaponHandState archive(player, true, false, true, false);
    const size_t mark = TestHost().common.Output().size();
    archive.Archive("weapon_bow_test", false, "no_such_hand", false);
    EXPECT_NE(WarningsSince(mark).find("Error creating new hand for state change"), std::string::npos);
    EXPECT_EQ(player->idealWeapon, 5) << "the weapon part ran first";
    EXPECT_EQ(player->hand, 0);
}

TEST_F(WeaponHandArchive, AMissingPlayerIsAWarningWithNoEffect) {
    zkEntity* held = Carry(2);
    wqWeaponHandState archive;
    const size_t mark = TestHost().common.Output().size();
    archive.Archive("weapon_bow_test", false, "guihand_normal", false);
    archive.RestoreFromArchive();
    EXPECT_NE(WarningsSince(mark).find("Error in wqWeaponHandState::Archive, no player set"), std::string::npos);
    EXPECT_NE(WarningsSince(mark).find("Error in wqWeaponHandState::RestoreFromArchive, no player set"),
              std::string::npos);
    EXPECT_EQ(player->GetWeaponEntity(), held);
    EXPECT_FALSE(held->IsHidden());
    EXPECT_EQ(archive.GetStoredWeapon(), 0);
}

TEST_F(WeaponHandArchive, SaveAndSnapshotCarryEveryField) {
    zkEntity* hand = GiveHand("kept_hand");
    Carry(5);
    wqWeaponHandState archive(player, true, true, true, true);
    archive.Archive("", false, "", false);

    zkFile_Memory file("archive");
    {
        zkSaveGame save(&file);
        archive.Save(&save);
    }
    zkFile_Memory in("archive", file.GetDataPtr(), file.Length());
    zkRestoreGame restore(&in);
    wqWeaponHandState restored;
    restored.Restore(&restore);
    EXPECT_EQ(restored.GetPlayerHandle(), gameLocal.HandleOf(player));
    EXPECT_EQ(restored.GetStoredHand(), gameLocal.HandleOf(hand));
    EXPECT_EQ(restored.GetStoredWeapon(), 5);

    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    archive.WriteToSnapshot(msg);
    EXPECT_EQ(msg.GetNumBitsWritten(), 5 * 32 + 2);
    msg.RestartReading();
    wqWeaponHandState received;
    received.ReadFromSnapshot(msg);
    EXPECT_EQ(received.GetPlayerHandle(), gameLocal.HandleOf(player));
    EXPECT_EQ(received.GetStoredHand(), gameLocal.HandleOf(hand));
    EXPECT_EQ(received.GetStoredWeapon(), 5);

    // A restored archive works on the live player.
    player->idealWeapon = 0;
    restored.RestoreFromArchive();
    EXPECT_EQ(player->idealWeapon, 5);
    EXPECT_EQ(player->hand, gameLocal.HandleOf(hand));
}

TEST_F(WeaponHandArchive, ASnapshotHandleToNoLiveEntityIsNotTaken) {
    wqWeaponHandState archive(player, true, false, true, false);
    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    const int stale = (7 << ENTITY_HANDLE_NUMBER_BITS) | 900;
    for (int value : {stale, stale, 3, 0, 0}) {
        msg.WriteBits(value, 32);
    }
    msg.WriteBits(1, 1);
    msg.WriteBits(0, 1);
    msg.RestartReading();
    archive.ReadFromSnapshot(msg);
    EXPECT_EQ(archive.GetPlayerHandle(), gameLocal.HandleOf(player)) << "a stale player handle is refused";
    EXPECT_EQ(archive.GetStoredHand(), 0);
    EXPECT_EQ(archive.GetStoredWeapon(), 3);
}

}  // namespace
