// The weapon-and-hand archive over the real hand chain and real weapons:
// what archiving puts away, takes off the player and hands out, what
// restoring brings back (raised or readied, a refused hand giving way to the
// one below it), the weapon's script on the way out and in, the
// missing-player warnings, and the save and snapshot round trips.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "game/GameCVars.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/hands/GuiHand.h"
#include "game/specific/player/WeaponHandState.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"

namespace {

using namespace handstest;

// The four switches after the player in the archive's constructor are: store the weapon, raise it
// on return, store the hand, put the hand away. Archive then takes the new weapon's definition,
// whether to raise it at once, the new hand's definition and whether to raise that; an empty name
// hands out nothing. RestoreFromArchive brings back what was stored.
class WeaponHandArchive : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        // The definitions go in before Begin, and the player is used only after it. Both weapons
        // run the hands' script, whose flags and counters the tests read.
        animDecls.AddDefinitions(R"(
entityDef weapon_archive_rifle { "spawnclass" "wqWeapon" "scriptobject" "hands_weapon" }
entityDef weapon_archive_bow { "spawnclass" "wqWeapon" "scriptobject" "hands_weapon" }
)");
        Begin();
        player->spawnArgs.Set("def_weapon2", "weapon_archive_rifle");
        // A weapon archived in by its definition name gets its number from these keys, so handing
        // out the bow makes the ideal weapon 5.
        player->spawnArgs.Set("def_weapon5", "weapon_archive_bow");
    }

    // The player carries a weapon of the hands' script as weapon 2.
    wqWeapon* CarryRifle() {
        player->ForceWeapon(2, gameLocal.FindEntityDefDict("weapon_archive_rifle", false));
        // The events already due are run without moving the clock, so the weapon is set up before
        // a test looks at it.
        zkEvent::ServiceEvents();
        return player->GetWeapon();
    }

    // The posted removals run.
    void Settle() {
        // Removal is posted as an event and not done at once. One frame's step makes it due, after
        // which a pointer to the removed entity must not be used; the tests keep a handle for that
        // check.
        gameLocal.time += 16;
        zkEvent::ServiceEvents();
    }

    static float Raises(const wqWeapon* held) {
        // The result -1 means that the script has no such variable, which keeps it apart from a
        // real count of 0. The value is copied byte by byte because script memory is handed out as
        // plain bytes.
        float value = -1.0f;
        if (const uint8_t* data = held->scriptObject.GetVariable("raises", KIND_FLOAT); data != nullptr) {
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }

    // The console output grows over the whole test, so a message from an earlier case would
    // satisfy a later check. Callers note the length first and search only what follows.
    std::string OutputSince(size_t mark) const { return TestHost().common.Output().substr(mark); }

    // The weapon script's destructor prints on the developer console.
    ScopedCVarValue developing{::developer, 1};
};

// Put-away set: the up hand goes down and comes back raising; without it, it
// is only hidden and comes back ready. The new hand is a real, attached hand.
TEST_F(WeaponHandArchive, TheUpHandIsSetAsideAndANewHandAttachesThenTheStoredOneReturns) {
    // Each row gives the state of the old hand once archived, of the new hand at once, and of the
    // old hand once returned. The two put-away and raise settings change together.
    const struct {
        bool putAway;
        bool raiseNewHand;
        int archivedState;
        int newHandState;
        int restoredState;
    } cases[] = {
        {true, true, wqHand::STATE_PUTTING_AWAY, wqHand::STATE_RAISING, wqHand::STATE_RAISING},
        {false, false, wqHand::STATE_READY, wqHand::STATE_READY, wqHand::STATE_READY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.putAway ? "put away" : "kept up");
        wqHand* up = Add("hand_low", true);
        ASSERT_NE(up, nullptr);
        // The extra 32 ms are two frames beyond the raise time, so that the hand has certainly
        // become ready before it is archived.
        RunFor(RAISE_MS + 32);
        ASSERT_EQ(up->GetState(), wqHand::STATE_READY);
        wqWeaponHandState archive(player, false, false, true, c.putAway);
        archive.Archive("", false, "hand_mid", c.raiseNewHand);

        EXPECT_EQ(archive.GetStoredHand(), Handle(up));
        EXPECT_EQ(up->GetState(), c.archivedState);
        EXPECT_TRUE(up->IsHidden());
        wqHand* given = Top();
        ASSERT_NE(given, nullptr) << "a new hand of the declaration";
        EXPECT_NE(given, up);
        EXPECT_TRUE(given->IsAttached());
        EXPECT_EQ(given->GetOwner(), player);
        EXPECT_EQ(given->GetBindMaster(), player);
        EXPECT_EQ(given->PreviousHand(), nullptr) << "the set-aside hand is not under it";
        EXPECT_EQ(given->GetState(), c.newHandState);
        EXPECT_FALSE(given->IsHidden());
        // Waiting past the put-away time shows that the stored hand does not come back by itself:
        // an event still pending from its put-away would show it again here.
        RunFor(PUTAWAY_MS + 32);
        EXPECT_TRUE(up->IsHidden()) << "its pending ready was cancelled";
        // The temporary hand is about to be removed, so its handle is kept in place of the
        // pointer. It leaves the list of live hands during the restore, but the entity itself goes
        // only in the next frame.
        const int givenHandle = Handle(given);

        archive.RestoreFromArchive();
        EXPECT_EQ(Top(), up);
        EXPECT_EQ(up->GetState(), c.restoredState);
        EXPECT_FALSE(up->IsHidden());
        EXPECT_TRUE(up->IsAttached());
        EXPECT_EQ(up->GetOwner(), player);
        EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_LOWERWEAPON")) << "the returned hand lowers the weapon";
        EXPECT_EQ(wqHand::LiveHands().FindIndex(givenHandle), -1) << "the temporary hand left the live list";
        Frame();
        EXPECT_FALSE(Exists(givenHandle)) << "and is removed";
        RunFor(RAISE_MS + 32);
        EXPECT_EQ(up->GetState(), wqHand::STATE_READY);

        // The hand is taken down fully before the next case, which needs to begin with no hand on
        // the player.
        up->RemoveHand();
        RunFor(PUTAWAY_MS + 64);
        ASSERT_EQ(Top(), nullptr);
    }
}

// The GUI hand asks the player, who has no hand up while possessed: the
// refused stored hand goes and the one below it comes back. (No frame runs
// while the GUI hand is up: the player's focus takes down a GUI hand that
// points at no GUI.)
TEST_F(WeaponHandArchive, ARefusedStoredHandGivesWayToTheHandBelowIt) {
    wqHand* below = Add("hand_low", true);
    RunFor(RAISE_MS + 32);
    wqHand* gui = Add("hand_gui", true);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->IsType(wqGuiHand::Type));
    ASSERT_EQ(Top(), gui);
    ASSERT_EQ(gui->PreviousHand(), below);
    const int guiHandle = Handle(gui);

    // Possession makes the player refuse the new hand, so archiving leaves player->hand at 0. It
    // ends before the restore, and the GUI hand on top is refused all the same.
    player->possessed = true;
    wqWeaponHandState archive(player, false, false, true, false);
    archive.Archive("", false, "hand_low_other", false);
    EXPECT_EQ(player->hand, 0) << "no new hand while possessed";
    EXPECT_EQ(archive.GetStoredHand(), guiHandle);
    EXPECT_TRUE(gui->IsHidden());
    player->possessed = false;

    archive.RestoreFromArchive();
    EXPECT_EQ(Top(), below);
    // The archive's own handle moves down to the hand that was accepted, so it no longer points to
    // the GUI hand that is being removed.
    EXPECT_EQ(archive.GetStoredHand(), Handle(below));
    EXPECT_TRUE(below->IsAttached());
    EXPECT_FALSE(below->IsHidden());
    EXPECT_EQ(below->GetState(), wqHand::STATE_READY);
    EXPECT_EQ(wqHand::LiveHands().FindIndex(guiHandle), -1);
    Frame();
    EXPECT_FALSE(Exists(guiHandle)) << "the refused hand is removed";
}

// Without a stored hand the held weapon is sent to its idle state, unless the
// restore just gave the weapon back.
TEST_F(WeaponHandArchive, NoStoredHandSendsTheHeldWeaponToIdle) {
    wqWeapon* held = CarryRifle();
    ASSERT_NE(held, nullptr);
    // Only the hand part is switched on, and the player has no hand up, so the archive stores none
    // and leaves the rifle in place. Restoring then has no hand to return and sends the rifle to
    // idle.
    wqWeaponHandState handOnly(player, false, false, true, false);
    handOnly.Archive("", false, "", false);
    handOnly.RestoreFromArchive();
    EXPECT_EQ(player->hand, 0);
    EXPECT_EQ(held->GetIdealState(), zkStr("Idle"));
}

TEST_F(WeaponHandArchive, TheWeaponLeavesThroughItsScriptAndANewOneIsRaisedOrIdle) {
    // The raise flag is set in both cases. What differs is the ideal state: raising at once leaves
    // it empty, otherwise the new weapon is sent to idle.
    const struct {
        bool raiseNow;
        const char* idealState;
        bool raiseFlag;
    } cases[] = {{false, "Idle", true}, {true, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raiseNow ? "raise now" : "idle");
        wqWeapon* held = CarryRifle();
        ASSERT_NE(held, nullptr);
        // The rifle is only hidden when Archive returns, so it can still be read through its
        // pointer. After Settle it is gone, and the handle is what shows that.
        const int heldHandle = Handle(held);
        wqWeaponHandState archive(player, true, false, false, false);
        const size_t mark = TestHost().common.Output().size();
        archive.Archive("weapon_archive_bow", c.raiseNow, "", false);
        // The script's last message must appear during Archive itself, before the entity is
        // removed a frame later. That proves the script was ended on the way out and not left to
        // the removal.
        EXPECT_NE(OutputSince(mark).find("hands weapon script ended"), std::string::npos) << OutputSince(mark);
        EXPECT_TRUE(held->IsHidden());
        EXPECT_EQ(archive.GetStoredWeapon(), 2);
        wqWeapon* given = player->GetWeapon();
        ASSERT_NE(given, nullptr);
        EXPECT_NE(given, held);
        EXPECT_EQ(player->idealWeapon, 5);
        EXPECT_EQ(player->weaponScriptState, zkStr("RaiseWeapon"));
        EXPECT_EQ(WeaponFlag(given, "WEAPON_RAISEWEAPON"), c.raiseFlag);
        EXPECT_EQ(given->GetIdealState(), zkStr(c.idealState));
        Settle();
        EXPECT_FALSE(Exists(heldHandle)) << "the old weapon is removed";
    }
}

// The stored weapon comes back idle; raise-weapon set and no health left, it
// runs its raise at once.
TEST_F(WeaponHandArchive, TheStoredWeaponComesBackIdleOrRaisedAfterDeath) {
    // The four rows cover both settings with and without health. Only the last, with raise-weapon
    // set and health 0, ends in the "Raise" state with one raise counted; either condition alone
    // gives an idle weapon.
    const struct {
        bool raiseWeapon;
        int health;
        const char* idealState;
        const char* state;
        float raises;
    } cases[] = {
        {false, 100, "Idle", "", 0.0f},
        {true, 100, "Idle", "", 0.0f},
        {false, 0, "Idle", "", 0.0f},
        {true, 0, "", "Raise", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.raiseWeapon) + " health " + std::to_string(c.health));
        CarryRifle();
        wqWeaponHandState archive(player, true, c.raiseWeapon, false, false);
        archive.Archive("weapon_archive_bow", false, "", false);
        wqWeapon* spirit = player->GetWeapon();
        ASSERT_NE(spirit, nullptr);
        // The health is changed after archiving, so the restore must look at it when it runs and
        // not at a value stored earlier.
        player->health = c.health;
        // The mark is taken after Archive, whose own output includes the end of the rifle's
        // script. The message found below therefore belongs to the temporary weapon.
        const size_t mark = TestHost().common.Output().size();
        archive.RestoreFromArchive();
        EXPECT_NE(OutputSince(mark).find("hands weapon script ended"), std::string::npos);
        wqWeapon* back = player->GetWeapon();
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back, spirit);
        EXPECT_EQ(player->currentWeapon, 2);
        EXPECT_EQ(player->weaponScriptState, zkStr("RaiseWeapon"));
        EXPECT_EQ(back->GetIdealState(), zkStr(c.idealState));
        EXPECT_EQ(back->GetState(), zkStr(c.state));
        EXPECT_FLOAT_EQ(Raises(back), c.raises);
        player->health = 100;
        Settle();
    }
}

TEST_F(WeaponHandArchive, AnEmptyWeaponNameLeavesNoWeaponUntilTheRestore) {
    CarryRifle();
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr);
    EXPECT_EQ(archive.GetStoredWeapon(), 2);
    // A number that is neither stored nor defined here is put in first, so that finding 2
    // afterwards shows that the restore sets the ideal weapon itself.
    player->idealWeapon = 9;
    archive.RestoreFromArchive();
    EXPECT_EQ(player->idealWeapon, 2) << "the stored weapon is forced back";
    EXPECT_NE(player->GetWeapon(), nullptr);
}

TEST_F(WeaponHandArchive, WithoutACurrentWeaponThePreviousIsStoredAndZeroRestoresToNone) {
    // A current number of -1 means no weapon in hand, so the archive falls back on the previous
    // one and stores 5.
    player->currentWeapon = -1;
    player->previousWeapon = 5;
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    EXPECT_EQ(archive.GetStoredWeapon(), 5);

    // A current number of 0 is stored as it is. On restore it counts as no weapon, which gives the
    // same pair as forcing -1: current -1 and ideal 0. The ideal weapon is set to 5 first to show
    // that it is cleared.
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
    // With both numbers at -1 the fallback finds nothing either, and -1 itself is stored. The
    // restore must accept that value and create no weapon.
    player->currentWeapon = -1;
    player->previousWeapon = -1;
    wqWeaponHandState archive(player, true, false, false, false);
    archive.Archive("", false, "", false);
    ASSERT_EQ(archive.GetStoredWeapon(), -1);
    archive.RestoreFromArchive();
    EXPECT_EQ(player->currentWeapon, -1);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr);
}

TEST_F(WeaponHandArchive, AHandThatCannotBeMadeIsAWarningAfterTheWeaponPart) {
    const struct {
        const char* handDef;
    } cases[] = {{"no_such_hand"}, {"not_a_hand"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handDef);
        CarryRifle();
        // Weapon and hand parts are both on, so the order shows: the bow is already in place when
        // making the hand fails, and the failure does not undo it.
        wqWeaponHandState archive(player, true, false, true, false);
        const size_t mark = TestHost().common.Output().size();
        archive.Archive("weapon_archive_bow", false, c.handDef, false);
        EXPECT_NE(OutputSince(mark).find("Error creating new hand for state change"), std::string::npos);
        EXPECT_EQ(player->idealWeapon, 5) << "the weapon part ran first";
        EXPECT_EQ(player->hand, 0);
        Settle();
    }
}

TEST_F(WeaponHandArchive, AMissingPlayerIsAWarningWithNoEffect) {
    wqWeapon* held = CarryRifle();
    // An archive made without arguments has no player. Both calls must then stop at their warning,
    // before they touch the stored values or the player who exists in the world.
    wqWeaponHandState archive;
    const size_t mark = TestHost().common.Output().size();
    archive.Archive("weapon_archive_bow", false, "hand_gui", false);
    archive.RestoreFromArchive();
    EXPECT_NE(OutputSince(mark).find("Error in wqWeaponHandState::Archive, no player set"), std::string::npos);
    EXPECT_NE(OutputSince(mark).find("Error in wqWeaponHandState::RestoreFromArchive, no player set"),
              std::string::npos);
    EXPECT_EQ(player->GetWeapon(), held);
    EXPECT_FALSE(held->IsHidden());
    EXPECT_EQ(player->hand, 0);
    EXPECT_EQ(archive.GetStoredWeapon(), 0);
}

TEST_F(WeaponHandArchive, SaveAndSnapshotCarryEveryField) {
    wqHand* hand = Add("hand_low", true);
    ASSERT_NE(hand, nullptr);
    player->currentWeapon = 5;
    // All four switches are on and both a hand and a weapon number are stored, so no field is left
    // at a value that a newly made archive might have anyway.
    wqWeaponHandState archive(player, true, true, true, true);
    archive.Archive("", false, "", false);

    zkFile_Memory file("archive");
    {
        // The inner block ends the life of the save object before the file's data and length are
        // read for the way back.
        zkSaveGame save(&file);
        archive.Save(&save);
    }
    zkFile_Memory in("archive", file.GetDataPtr(), file.Length());
    zkRestoreGame restore(&in);
    wqWeaponHandState restored;
    restored.Restore(&restore);
    EXPECT_EQ(restored.GetPlayerHandle(), Handle(player));
    EXPECT_EQ(restored.GetStoredHand(), Handle(hand));
    EXPECT_EQ(restored.GetStoredWeapon(), 5);

    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    archive.WriteToSnapshot(msg);
    // The snapshot is five numbers of 32 bits and two single bits, 162 bits in all, which fits the
    // buffer of 64 bytes. A change to the fields must be made in writing and reading alike, and
    // here.
    EXPECT_EQ(msg.GetNumBitsWritten(), 5 * 32 + 2);
    msg.RestartReading();
    wqWeaponHandState received;
    received.ReadFromSnapshot(msg);
    EXPECT_EQ(received.GetPlayerHandle(), Handle(player));
    EXPECT_EQ(received.GetStoredHand(), Handle(hand));
    EXPECT_EQ(received.GetStoredWeapon(), 5);

    // A restored archive works on the live player: the put-away hand comes back raising.
    restored.RestoreFromArchive();
    EXPECT_EQ(player->idealWeapon, 5);
    EXPECT_NE(player->GetWeapon(), nullptr);
    EXPECT_EQ(Top(), hand);
    EXPECT_EQ(hand->GetState(), wqHand::STATE_RAISING);
}

TEST_F(WeaponHandArchive, ASnapshotHandleToNoLiveEntityIsNotTaken) {
    wqWeaponHandState archive(player, true, false, true, false);
    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // An entity handle has the entity's number in its low bits and a serial part above. This one
    // is built from number 900 and serial 7, which no entity of this world has.
    const int stale = (7 << ENTITY_HANDLE_NUMBER_BITS) | 900;
    // The message is written by hand in the layout of WriteToSnapshot: the two handles, the weapon
    // number, two more numbers, then two single bits. Leaving one out would shift everything read
    // after it.
    for (int value : {stale, stale, 3, 0, 0}) {
        msg.WriteBits(value, 32);
    }
    msg.WriteBits(1, 1);
    msg.WriteBits(0, 1);
    msg.RestartReading();
    archive.ReadFromSnapshot(msg);
    // The archive was made with the real player, and a handle that finds no entity does not
    // replace that. The weapon is a plain number with nothing to look up, so 3 is taken from the
    // same message.
    EXPECT_EQ(archive.GetPlayerHandle(), Handle(player)) << "a stale player handle is refused";
    EXPECT_EQ(archive.GetStoredHand(), 0);
    EXPECT_EQ(archive.GetStoredWeapon(), 3);
}

}  // namespace
