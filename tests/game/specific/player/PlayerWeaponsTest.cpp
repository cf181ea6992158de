// The game player's weapons: cycling down and up over cyclable, owned and
// unlocked weapons, the spirit weapon, script locks, the two-step switch of
// the weapon update, the fire buttons, forcing and adopting weapons, the
// weapon animation retries, the item given by name, the crawler throw key
// and a spectator's choice of the player to follow.

#include <gtest/gtest.h>

#include <vector>

#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"

namespace gameweapontest {
namespace {

// The velocity the weapon launches its projectiles along with, read through the weapon's own member.
struct WeaponPushPeek : wqWeapon {
    // Naming the inherited member through the derived struct passes the access check for a
    // protected member, while the pointer's type still belongs to the base class. That is why it
    // applies to a plain wqWeapon, with no cast and without the weapon being a WeaponPushPeek.
    static zkVec3 Of(const wqWeapon& weapon) { return weapon.*(&WeaponPushPeek::pushVelocity); }
};

// Weapons 1..5 owned with ammunition; 1, 2, 4 and 5 cycle, 3 does not.
class GamePlayerWeapons : public GameWeaponWorld {
protected:
    void SetUp() override {
        GameWeaponWorld::SetUp();
        // Numbers 3 to 5 share the definition of weapon 2, so they also share its ammunition
        // needs, and a search by definition name finds four numbers that match.
        for (int n = 3; n <= 5; n++) {
            player->spawnArgs.Set(FormatTemp("def_weapon%d", n), "weaponobj_double");
        }
        for (int n : {1, 2, 4, 5}) {
            player->spawnArgs.Set(FormatTemp("weapon%d_cycle", n), "1");
        }
        // Bit n stands for weapon n here: 0x3e is binary 111110, so bits 1 to 5 are set and bit 0
        // stays clear.
        player->inventory.weapons = 0x3e;
        player->inventory.ammo[SHELLS] = 20;
        player->inventory.ammo[CELLS] = 20;
        // The lock mask counts one bit lower than the owned mask: weapon n is bit n - 1, so weapon
        // 1 is bit 0 and weapon 5 is bit 4. The value -1 sets every bit and so unlocks every
        // weapon.
        player->unlockedWeapons = -1;
        player->weaponEnabled = true;
        // The numbers are set without spawning anything: the player counts as holding weapon 1 but
        // has no weapon entity until a test forces one or lets the update make one.
        player->currentWeapon = 1;
        player->idealWeapon = 1;
    }

    // Runs the player's weapon update for some frames.
    void Frames(int count) {
        // The order matters. The clock moves first so that events due in this frame run before the
        // weapon update, and the buttons are copied to oldButtons last, so that a change a test
        // makes between two calls is seen as a press or a release by the next update.
        for (int i = 0; i < count; i++) {
            gameLocal.time += 16;
            zkEvent::ServiceEvents();
            player->UpdateWeapon();
            player->oldButtons = player->usercmd.buttons;
        }
    }
    // Takes up weapon 1 from none and lets it come up to ready; null when it does not.
    wqWeapon* ReadyGun() {
        // A current weapon of 0 against an ideal weapon of 1 makes the update see a switch to do.
        // The 80 frames of 16 ms give it 1280 ms to create the gun and raise it; a caller must
        // check for null before using the result.
        player->idealWeapon = 1;
        player->currentWeapon = 0;
        Frames(80);
        wqWeapon* gun = player->GetWeapon();
        return gun != nullptr && gun->GetStatus() == wqWeapon::WP_READY ? gun : nullptr;
    }
};

TEST_F(GamePlayerWeapons, CyclingSkipsWeaponsThatDoNotCycleAndWraps) {
    std::vector<int> down;
    for (int i = 0; i < 5; i++) {
        player->PrevWeapon();
        // No weapon update runs in this test, so copying the ideal number to the current one plays
        // the part of a finished switch, and the next call searches on from there. From 1
        // downwards the search wraps to 5, then gives 4, passes over 3 to 2, and comes to 1.
        player->currentWeapon = player->idealWeapon;
        down.push_back(player->idealWeapon);
    }
    EXPECT_EQ(down, (std::vector<int>{5, 4, 2, 1, 5})) << "3 has no \"weapon3_cycle\"";
    std::vector<int> up;
    // The downward loop ended on 5, so the first step up wraps to 1; the third passes over 3 and
    // gives 4.
    for (int i = 0; i < 3; i++) {
        player->NextWeapon();
        player->currentWeapon = player->idealWeapon;
        up.push_back(player->idealWeapon);
    }
    EXPECT_EQ(up, (std::vector<int>{1, 2, 4}));
    // The clock has not moved during the test, so the delay of 150 ms counts from the same time
    // for the last call as for the first.
    EXPECT_EQ(player->weaponSwitchTime, gameLocal.time + 150);
}

// A raised hand and a frozen player stop cycling forwards; weapons locked by a
// script stop cycling backwards.
TEST_F(GamePlayerWeapons, EachCyclingDirectionHasItsOwnStops) {
    // The cycling check is given no real hand: the handle of a live entity in player->hand is
    // enough to stop it, so a spawned weapon serves.
    zkEntity* raisedHand = SpawnWeapon("weaponobj_gun", "stand_in_hand");
    const struct {
        const char* name;
        void (*arrange)(wqPlayer&, zkEntity*);
        bool forwardMoves;
        bool backwardMoves;
    } cases[] = {
        {"a raised hand", [](wqPlayer& p, zkEntity* h) { p.hand = gameLocal.HandleOf(h); }, false, true},
        {"frozen", [](wqPlayer& p, zkEntity*) { p.frozen = true; }, false, true},
        {"weapons locked", [](wqPlayer& p, zkEntity*) { p.weaponsLocked = true; }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*player, raisedHand);
        // Both numbers go back to 1 before each direction. Otherwise a forward step that moved
        // would leave the backward step starting elsewhere, and the comparison with 1 would say
        // nothing about whether it moved.
        player->currentWeapon = player->idealWeapon = 1;
        player->NextWeapon();
        EXPECT_EQ(player->idealWeapon != 1, c.forwardMoves);
        player->currentWeapon = player->idealWeapon = 1;
        player->PrevWeapon();
        EXPECT_EQ(player->idealWeapon != 1, c.backwardMoves);
        // All three stops are cleared after each case, whichever one it set, so that the next case
        // is tested with its own stop alone.
        player->hand = 0;
        player->frozen = false;
        player->weaponsLocked = false;
    }
}

TEST_F(GamePlayerWeapons, WithEveryWeaponLockedCyclingEndsWithoutAWeapon) {
    // With no bit set even the starting weapon fails the test, so there is nothing to fall back on
    // and both numbers become 0. This differs from a search that finds no other weapon but may
    // keep its start.
    player->unlockedWeapons = 0;
    player->PrevWeapon();
    EXPECT_EQ(player->idealWeapon, 0);
    EXPECT_EQ(player->currentWeapon, 0);
}

TEST_F(GamePlayerWeapons, WithoutAWeaponCyclingDownStartsAtTheHighestNumber) {
    // Number 15 is the last one in the table. It needs all three of a definition, the cycle key
    // and its owned bit, or the downward search would pass it and stop at 5.
    player->spawnArgs.Set("def_weapon15", "weaponobj_gun");
    player->spawnArgs.Set("weapon15_cycle", "1");
    player->inventory.weapons |= 1 << 15;
    player->currentWeapon = -1;
    player->idealWeapon = -1;
    player->PrevWeapon();
    EXPECT_EQ(player->idealWeapon, 15);
    // The first search left 15 as the ideal weapon, so the numbers are set back to none. Going up
    // from none then starts at the low end and finds 1.
    player->currentWeapon = -1;
    player->idealWeapon = -1;
    player->NextWeapon();
    EXPECT_EQ(player->idealWeapon, 1);
}

// A weapon number outside the table (a map's "current_weapon" or a save may name one) is never met again by the
// search: one pass over the table ends it as for no weapon, instead of searching forever.
TEST_F(GamePlayerWeapons, CyclingFromANumberOutsideTheTableMakesOnePassAndEndsWithoutAWeapon) {
    // One start lies above the table and one below it. Each is tried in both directions, since a
    // search that waits to meet its starting number again could run on from either side.
    for (const int start : {20, -5}) {
        for (const bool up : {true, false}) {
            SCOPED_TRACE(testing::Message() << start << (up ? " up" : " down"));
            // First nothing is unlocked, so the pass must end by its own count and leave 0 in both
            // numbers.
            player->unlockedWeapons = 0;
            player->currentWeapon = start;
            player->idealWeapon = start;
            up ? player->NextWeapon() : player->PrevWeapon();
            EXPECT_EQ(player->idealWeapon, 0);
            EXPECT_EQ(player->currentWeapon, 0);
            // Now the same start is tried with every weapon unlocked. The numbers must be set
            // again because the first half changed them to 0; the search then gives 1 going up and
            // 5 going down.
            player->unlockedWeapons = -1;
            player->currentWeapon = start;
            player->idealWeapon = start;
            up ? player->NextWeapon() : player->PrevWeapon();
            EXPECT_EQ(player->idealWeapon, up ? 1 : 5) << "the first cyclable weapon in the direction";
        }
    }
}

TEST_F(GamePlayerWeapons, AWeaponWithoutAmmunitionIsSkippedUnlessItMayBeEmpty) {
    // Weapons 2, 4 and 5 share a definition that needs two cells for a shot, so a single cell
    // rules out all of them at once.
    player->inventory.ammo[CELLS] = 1;
    player->NextWeapon();
    EXPECT_EQ(player->idealWeapon, 1) << "no other weapon has two cells for a shot; the start stays";
    // The key belongs to the number and not to the shared definition: weapon 2 is still passed
    // over for want of cells, 3 does not cycle, and the search stops at 4.
    player->spawnArgs.Set("weapon4_allowempty", "1");
    player->NextWeapon();
    EXPECT_EQ(player->idealWeapon, 4);
}

TEST_F(GamePlayerWeapons, TheSpiritWeaponIsNeverSelected) {
    player->spawnArgs.Set("spirit_weapon", "4");
    // Weapon 4 is owned and unlocked, so being named as the spirit weapon is what refuses it.
    // Selecting 2 right after shows that other numbers still go through.
    player->SelectWeapon(4, false);
    EXPECT_EQ(player->idealWeapon, 1);
    player->SelectWeapon(2, false);
    EXPECT_EQ(player->idealWeapon, 2);
    player->spiritWalking = true;
    player->SelectWeapon(5, false);
    EXPECT_EQ(player->idealWeapon, 2) << "nothing is selected during spirit walk";
    player->spiritWalking = false;
    // This clears bit 4 of the lock mask, which is weapon 5, not weapon 4. Spirit walking has just
    // been switched off, so the lock is what refuses the selection.
    player->unlockedWeapons = ~(1 << 4);
    player->SelectWeapon(5, false);
    EXPECT_EQ(player->idealWeapon, 2) << "a locked weapon is refused";
}

TEST_F(GamePlayerWeapons, TheSpiritWeaponIsHandedOverWhenOwnedOrWhileDeathWalking) {
    struct equipCase_t {
        const char* name;
        bool owned;
        bool deathWalking;
        bool handedOver;
    };
    const equipCase_t cases[] = {
        {"owned", true, false, true},
        {"not owned", false, false, false},
        {"not owned while death walking", false, true, true},
    };
    player->spawnArgs.Set("spirit_weapon", "2");
    for (const equipCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with weapon 1 really in hand. That gives the hand-over a weapon to put
        // away and a number to remember in weaponBeforeSpirit, whether or not the spirit weapon
        // then arrives.
        player->ForceWeapon(1, nullptr);
        // The value 0x3a is binary 111010: it differs from 0x3e in bit 2, so the player owns
        // everything except weapon 2, the spirit weapon of this test.
        player->inventory.weapons = c.owned ? 0x3e : 0x3a;
        player->deathWalking = c.deathWalking;
        player->EquipSpiritWeapon();
        player->deathWalking = false;
        EXPECT_EQ(player->weaponBeforeSpirit, 1);
        EXPECT_EQ(player->currentWeapon == 2 && player->GetWeapon() != nullptr, c.handedOver);
        EXPECT_EQ(player->GetWeapon() == nullptr, !c.handedOver) << "the held weapon always leaves";
    }
}

TEST_F(GamePlayerWeapons, LockingTheIdealWeaponMovesOnAndBadNumbersStopTheGame) {
    // Locking weapon 1 clears bit 0. As it was also the ideal weapon, the player cannot keep it
    // and moves on to the next one that may be used, 2.
    player->ProcessEvent(&EV_Player_LockWeapon, 1);
    EXPECT_EQ(player->unlockedWeapons & 1, 0);
    EXPECT_EQ(player->idealWeapon, 2);
    // The numbers taken are 1 to 15, and -1 for all weapons. The three values sit just outside: 0
    // below the range, 16 above it, and -2 beside the special value. Lock and unlock raise the
    // same error text.
    for (int bad : {0, 16, -2}) {
        EXPECT_EQ(ErrorOf([&] { player->ProcessEvent(&EV_Player_LockWeapon, bad); }),
                  "Attempted to unlock unknown weapon '" + std::to_string(bad) + "'");
        EXPECT_EQ(ErrorOf([&] { player->ProcessEvent(&EV_Player_UnlockWeapon, bad); }),
                  "Attempted to unlock unknown weapon '" + std::to_string(bad) + "'");
    }
    // Weapon 4 was never locked, so unlocking it changes no bit and selects nothing. Weapon 1 was
    // locked above, so its bit does change and the player takes it up.
    player->ProcessEvent(&EV_Player_UnlockWeapon, 4);
    EXPECT_EQ(player->idealWeapon, 2) << "an unlocked weapon is not selected again";
    player->ProcessEvent(&EV_Player_UnlockWeapon, 1);
    EXPECT_EQ(player->idealWeapon, 1) << "a newly unlocked weapon is";
    // With -1 the whole mask is cleared and no weapon is left to move on to, so the ideal weapon
    // becomes 0. Unlocking with -1 sets the whole mask again and brings the player back to weapon
    // 1.
    player->ProcessEvent(&EV_Player_LockWeapon, -1);
    EXPECT_EQ(player->unlockedWeapons, 0);
    EXPECT_EQ(player->idealWeapon, 0);
    player->ProcessEvent(&EV_Player_UnlockWeapon, -1);
    EXPECT_EQ(player->unlockedWeapons, -1);
    EXPECT_EQ(player->idealWeapon, 1);
}

TEST_F(GamePlayerWeapons, WeaponNumbersAreFoundWithoutRegardToCaseAndAnEmptyNameHasNone) {
    EXPECT_EQ(player->GetWeaponNumForDef("WEAPONOBJ_GUN"), 1);
    // Numbers 2 to 5 all carry this definition; the lowest one is the answer.
    EXPECT_EQ(player->GetWeaponNumForDef("weaponobj_double"), 2);
    EXPECT_EQ(player->GetWeaponNumForDef("weaponobj_nowhere"), 0);
    // A slot in the table without a definition reads as an empty name, as slot 9 does below, so a
    // plain comparison would match an empty name to such a slot. The answer must be 0, no weapon.
    EXPECT_EQ(player->GetWeaponNumForDef(""), 0) << "an empty name is no empty slot's weapon";
    // Callers must tell two results apart: a number outside 1 to 15 gives null, while a number
    // inside the table with no definition gives an empty string.
    EXPECT_EQ(player->GetWeaponDefName(0), nullptr);
    EXPECT_EQ(player->GetWeaponDefName(16), nullptr);
    EXPECT_STREQ(player->GetWeaponDefName(9), "");
}

// A hand state without a player restores nothing, which leaves the held weapon to the return alone.
TEST_F(GamePlayerWeapons, ReturningFromSpiritRaisesTheWeaponHeldBeforeAndPutsAnyOtherAway) {
    // The ideal weapon is still 1 from the set-up, so the differing current number makes the
    // update create the gun and bring it up.
    player->currentWeapon = 0;
    Frames(80);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetStatus(), wqWeapon::WP_READY);
    // The raise flag must be down before the return is tried; otherwise the check after it would
    // pass on a flag left over from the gun's first raise.
    ASSERT_EQ(ScriptBool(gun, "WEAPON_RAISEWEAPON"), 0);
    player->weaponHandState.SetPlayer(nullptr);

    player->weaponBeforeSpirit = 1;
    player->RestoreWeaponAfterSpirit();
    EXPECT_EQ(ScriptBool(gun, "WEAPON_RAISEWEAPON"), 1) << "the weapon held before the walk is raised";

    // The gun in hand is weapon 1, so a remembered 2 does not match it. The script needs the
    // following frames to act on the order, which its count of lowerings then shows.
    player->weaponBeforeSpirit = 2;
    player->RestoreWeaponAfterSpirit();
    Frames(2);
    EXPECT_EQ(ScriptFloat(gun, "lowers"), 1.0f) << "any other weapon is put away";
}

TEST_F(GamePlayerWeapons, ASwitchLowersTheOldWeaponThenCreatesAndRaisesTheNewOne) {
    // The player has number 2 but no entity for it, so there is nothing to lower and a single
    // frame makes the gun. The number 2 is still kept as the previous weapon.
    player->currentWeapon = 2;
    player->idealWeapon = 1;
    Frames(1);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr) << "without a weapon the new one is made at once";
    EXPECT_STREQ(gun->spawnArgs.GetString("classname"), "weaponobj_gun");
    EXPECT_EQ(player->currentWeapon, 1);
    // The name kept on the player is the definition name without its leading "weaponobj_":
    // "weaponobj_gun" gives "gun", and "weaponobj_double" gives "double".
    EXPECT_EQ(player->weaponDefName, "gun");
    EXPECT_EQ(player->previousWeapon, 2);
    EXPECT_EQ(gun->GetBindMaster(), player);
    Frames(80);
    EXPECT_EQ(gun->GetStatus(), wqWeapon::WP_READY);

    // This time a real weapon is up, so the switch takes several frames. After the first the old
    // entity is still there and its script has begun to lower it; the new one exists two frames
    // later.
    player->idealWeapon = 2;
    Frames(1);
    EXPECT_EQ(player->GetWeapon(), gun) << "the old weapon is lowered first";
    EXPECT_EQ(ScriptFloat(gun, "lowers"), 1.0f);
    Frames(2);
    wqWeapon* second = player->GetWeapon();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->spawnArgs.GetString("classname"), "weaponobj_double");
    EXPECT_EQ(player->currentWeapon, 2);
    EXPECT_EQ(player->previousWeapon, 1);
}

// Dead for good in the death world the player keeps its health, yet takes up no weapon again.
TEST_F(GamePlayerWeapons, APlayerDeadForGoodTakesUpNoWeapon) {
    // Full health makes sure that the finalDeath mark, and not a lack of health, is what keeps the
    // weapon away.
    player->health = 100;
    player->finalDeath = true;
    player->currentWeapon = 2;
    player->idealWeapon = 1;
    Frames(3);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr) << "the switch creates nothing";
    EXPECT_EQ(player->currentWeapon, 2);
    // Current and ideal number now agree, so no switch is due. This tests the other way to a
    // weapon, in which the update takes up one that was marked as gone.
    player->currentWeapon = 1;
    player->weaponGone = true;
    Frames(1);
    EXPECT_TRUE(player->weaponGone) << "the kept weapon is not taken up again";

    // With the mark cleared and nothing else changed, one frame is enough to take the kept weapon
    // up again. Then the switch from 2 to 1 is set up as before and now creates an entity.
    player->finalDeath = false;
    Frames(1);
    EXPECT_FALSE(player->weaponGone);
    player->currentWeapon = 2;
    Frames(1);
    EXPECT_NE(player->GetWeaponEntity(), nullptr) << "alive, the same switch creates the weapon";
}

TEST_F(GamePlayerWeapons, WithoutAWeaponEntityTheReloadFlagIsCleared) {
    uint8_t* const bound = player->scriptFlags[zkPlayer::AI_RELOAD];
    // The flag is reached through a pointer to script memory. Pointing it at a local integer that
    // starts at 1 lets the test see the update write 0 to it.
    int32_t reload = 1;
    player->scriptFlags[zkPlayer::AI_RELOAD] = reinterpret_cast<uint8_t*>(&reload);
    player->currentWeapon = 9;  // no "def_weapon9": the switch leaves no weapon entity
    player->idealWeapon = 9;
    Frames(1);
    // The pointer goes back before the assertion below, because a failed ASSERT leaves the
    // function at once and the player would then keep a pointer to a local variable that no longer
    // exists.
    player->scriptFlags[zkPlayer::AI_RELOAD] = bound;
    ASSERT_EQ(player->GetWeaponEntity(), nullptr);
    EXPECT_EQ(reload, 0);
}

TEST_F(GamePlayerWeapons, HoldingAttackFiresAndReleasingEndsTheAttack) {
    wqWeapon* gun = ReadyGun();
    ASSERT_NE(gun, nullptr) << "the gun came up to ready";
    // The clip is read before the button goes down, so the later comparison shows a real shot and
    // not just a raised attack flag.
    const int clip = gun->AmmoInClip();
    player->usercmd.buttons = 0x01;
    Frames(2);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 1);
    EXPECT_LT(gun->AmmoInClip(), clip) << "the script fired";
    player->usercmd.buttons = 0;
    Frames(1);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 0) << "releasing the button ends the attack";
    EXPECT_EQ(player->inventory.clip[1], gun->AmmoInClip()) << "the clip count is kept per weapon";
}

// A weapon dropped or taken away leaves the weapon gone until the next one is up; letting go of the attack
// then still ends the attack the gun was making.
TEST_F(GamePlayerWeapons, ReleasingAttackWhileTheWeaponIsGoneStillEndsTheAttack) {
    wqWeapon* gun = ReadyGun();
    ASSERT_NE(gun, nullptr) << "the gun came up to ready";
    player->usercmd.buttons = 0x01;
    Frames(2);
    ASSERT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 1);
    // In the death walk the weapon update leaves the gone mark as it is.
    player->deathWalking = true;
    player->weaponGone = true;
    // The last frame stored the held button in oldButtons, so clearing it here makes the next
    // update see a release. The gun entity still exists; only the gone mark says that the player
    // is without it.
    player->usercmd.buttons = 0;
    Frames(1);
    EXPECT_TRUE(player->weaponGone);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 0) << "the release ended the attack";
}

TEST_F(GamePlayerWeapons, ForcingSpawnsTheWeaponAtOnceAndAdoptingTakesItsNumber) {
    // No frames are run between the call and the checks: forcing must spawn the entity and set
    // both numbers by itself, without the lowering that a normal switch goes through.
    player->ForceWeapon(2, nullptr);
    wqWeapon* forced = player->GetWeapon();
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(player->currentWeapon, 2);
    EXPECT_EQ(player->idealWeapon, 2);
    EXPECT_EQ(player->weaponDefName, "double");
    // Forcing -1 takes the weapon away. The current number becomes -1 while the ideal one becomes
    // 0, so the two differ even though nothing is to be taken up.
    player->ForceWeapon(-1, nullptr);
    EXPECT_EQ(player->currentWeapon, -1);
    EXPECT_EQ(player->idealWeapon, 0);

    wqWeapon* held = SpawnWeapon("weaponobj_gun", "held");
    // The entity is given without a number. The player finds it from the entity's definition, and
    // "weaponobj_gun" is weapon 1.
    player->SetHeldEntity(held);
    EXPECT_EQ(player->GetWeapon(), held);
    EXPECT_EQ(player->currentWeapon, 1);
    EXPECT_EQ(player->idealWeapon, 1);
    player->spectating = true;
    EXPECT_EQ(ErrorOf([&] { player->ForceWeapon(1, nullptr); }),
              "wqPlayer::ForceWeapon called on spectator. (client 0)");
}

TEST_F(GamePlayerWeapons, PlayWeaponAnimRetriesThreeTimesFiftyMillisecondsApart) {
    player->ForceWeapon(1, nullptr);
    // The ideal weapon differs from the current one and no weapon update runs here to finish the
    // switch, so the animation has to wait. With 3 tries left the event is posted again for 50,
    // 100 and 150 ms after the start, and after the last nothing is queued.
    player->idealWeapon = 2;
    const int start = gameLocal.time;
    player->ProcessEvent(&EV_Player_PlayWeaponAnim, "raise", 3);
    int lastPosted = start;
    for (int step = 0; step < 3; step++) {
        EXPECT_TRUE(zkEvent::NumQueuedEvents(player, &EV_Player_PlayWeaponAnim) > 0) << step;
        gameLocal.time += 50;
        zkEvent::ServiceEvents();
        lastPosted = gameLocal.time;
    }
    EXPECT_FALSE(zkEvent::NumQueuedEvents(player, &EV_Player_PlayWeaponAnim) > 0) << "played after the last try";
    EXPECT_EQ(lastPosted, start + 150);
}

TEST_F(GamePlayerWeapons, ReturningToTheWeaponSelectsThePreviousOwnedWeapon) {
    player->previousWeapon = 4;
    player->ProcessEvent(&EV_Player_ReturnToWeapon);
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    EXPECT_EQ(player->idealWeapon, 4);
    // Number 9 is neither owned nor defined. The return then reports 0 and prints a message,
    // instead of raising an error as a bad number does when locking.
    player->previousWeapon = 9;
    player->ProcessEvent(&EV_Player_ReturnToWeapon);
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    EXPECT_NE(TestHost().common.Output().find("Invalid weapon"), std::string::npos);
    player->ProcessEvent(&EV_Player_CanAnimateTorso);
    EXPECT_EQ(ReturnedFloat(), 1.0f) << "always in single player";
}

TEST_F(GamePlayerWeapons, AnItemGivenByNameIsSpawnedForThePlayer) {
    player->GiveItemByName("item_trinket");
    int owned = 0;
    // The entity table has empty places, hence the null check. Counting the matches, instead of
    // stopping at the first, also catches an item spawned twice; the owner key must name this
    // player.
    for (const zkEntity* ent : gameLocal.entities) {
        owned += ent != nullptr && zkStr::Compare(ent->spawnArgs.GetString("classname"), "item_trinket") == 0 &&
                         zkStr::Compare(ent->spawnArgs.GetString("owner"), player->GetName()) == 0
                     ? 1
                     : 0;
    }
    EXPECT_EQ(owned, 1);
    player->GiveItemByName("item_nowhere");
    EXPECT_NE(TestHost().common.Output().find("Unknown classname 'item_nowhere'"), std::string::npos);
}

TEST_F(GamePlayerWeapons, TheHeldWeaponTakesWhatPushersGaveTheBodyBeforeItMoves) {
    wqWeapon* held = SpawnWeapon("weaponobj_gun", "held");
    player->SetHeldEntity(held);
    ASSERT_EQ(player->GetWeapon(), held);
    // A pusher carried the body 4 units along y over one 16 ms frame.
    player->physicsObj.SaveState();
    player->physicsObj.SetOrigin(player->physicsObj.GetOrigin() + zkVec3(0, 4, 0));
    player->physicsObj.SetPushed(16);
    // The velocity must be copied before Think, since the player's move inside it sets the push
    // back to zero. The weapon has to take its copy before that move as well, or it would get
    // zero.
    const zkVec3 pushed = player->physicsObj.GetPushedLinearVelocity();
    ASSERT_GT(pushed.y, 200.0f);
    player->weaponsLocked = true;  // the weapon is given directly; no update raises another
    player->Think();
    EXPECT_TRUE(WeaponPushPeek::Of(*held).Compare(pushed, 1e-3f)) << WeaponPushPeek::Of(*held).ToString();
    EXPECT_TRUE(player->physicsObj.GetPushedLinearVelocity().Compare(vec3Zero)) << "the move used the push up";
}

// The gun room's data set names no crawler ammunition: the throw key finds none to throw and plays on.
TEST_F(GamePlayerWeapons, WithoutCrawlerAmmunitionInTheDataTheThrowKeyDoesNothing) {
    player->ForceWeapon(1, nullptr);
    // The player owns weapon 12 here, so it is the missing ammunition type and not a missing
    // weapon that makes the key do nothing.
    player->inventory.weapons |= 1 << 12;
    EXPECT_EQ(ErrorOf([&] { player->PerformImpulse(25); }), "");
    EXPECT_EQ(player->idealWeapon, 1);
    EXPECT_EQ(player->usercmd.buttons & BUTTON_ATTACK, 0);
}

// Weapon 12 takes up the crawler and weapon 3 throws it; the data set lists crawler ammunition as type 5.
class GamePlayerCrawlerThrow : public GamePlayerWeapons {
protected:
    // This index must agree with the number given for "ammo_crawler" in the definitions below, or
    // the tests would fill a different ammunition slot.
    static constexpr int CRAWLERS = 5;

    void SetUp() override {
        // The ammunition list is added before the base set-up, so that it is already there when
        // the world and its player are made. The player's own keys can be set only afterwards.
        gunDecls.AddDefinitions(R"(entityDef ammo_types { "ammo_crawler" "5" })");
        GamePlayerWeapons::SetUp();
        player->spawnArgs.Set("def_weapon12", "weaponobj_double");
        player->inventory.weapons |= 1 << 12;
        player->inventory.ammo[CRAWLERS] = 1;
        player->ForceWeapon(1, nullptr);
    }
};

TEST_F(GamePlayerCrawlerThrow, TheThrowKeyTakesUpTheCrawlerAndThrowsItOnceHeld) {
    // The set-up gave one crawler. Taking it away shows that owning weapon 12 is not enough for
    // the key to start a switch.
    player->inventory.ammo[CRAWLERS] = 0;
    player->PerformImpulse(25);
    EXPECT_EQ(player->idealWeapon, 1) << "no crawler to throw";

    player->inventory.ammo[CRAWLERS] = 1;
    player->PerformImpulse(25);
    EXPECT_EQ(player->idealWeapon, 12);
    EXPECT_EQ(player->previousWeapon, 1) << "the weapon to come back to";
    // No frames have run, so the player still holds weapon 1 with 12 on its way. A second press
    // during that time must not throw or change the target.
    player->PerformImpulse(25);
    EXPECT_EQ(player->idealWeapon, 12) << "a switch on its way is left alone";

    // Weapon 3 is the one that throws. It is forced and given 80 frames to become ready, because a
    // press during a pending switch is ignored.
    player->ForceWeapon(3, nullptr);
    wqWeapon* thrower = player->GetWeapon();
    ASSERT_NE(thrower, nullptr);
    Frames(80);
    ASSERT_EQ(thrower->GetStatus(), wqWeapon::WP_READY);
    player->PerformImpulse(25);
    EXPECT_EQ(player->idealWeapon, 3) << "held, the crawler is thrown rather than taken up again";
    EXPECT_NE(player->usercmd.buttons & BUTTON_ATTACK, 0) << "the attack is held for the weapon update";
    EXPECT_EQ(ScriptBool(thrower, "WEAPON_ATTACK"), 1);
}

// A spectator's alternate fire moves on to the next client playing, skipping spectators and at most once in 500 ms.
TEST_F(GamePlayerWeapons, ASpectatorsAlternateFireFollowsTheNextPlayerAtMostTwiceASecond) {
    gameLocal.isMultiplayer = true;
    for (int client = 1; client <= 3; client++) {
        gameLocal.SpawnPlayer(client);
        auto* other = static_cast<zkPlayer*>(gameLocal.entities[client]);
        ASSERT_NE(other, nullptr);
        // Clients 1 and 3 play and client 2 watches, which leaves a gap in the middle for the
        // search to pass over.
        other->spectating = client == 2;
    }
    player->spectating = true;
    player->spectator = 0;
    std::vector<int> followed;
    // The presses come at 0, 250, 500 and 750 ms. The first moves to client 1, the second is too
    // early, the third comes exactly 500 ms after the first and passes over client 2 to 3, and the
    // fourth is too early again.
    for (int press = 0; press < 4; press++) {
        player->FireWeaponSecondary();
        followed.push_back(player->spectator);
        gameLocal.time += 250;
    }
    EXPECT_EQ(followed, (std::vector<int>{1, 1, 3, 3})) << "client 2 only watches";
    // The last move was at 500 ms and the clock now stands at 1250 ms, so the time limit no longer
    // applies. The target stays at 3 because the search finds nobody else to follow.
    gameLocal.time += 250;
    player->FireWeaponSecondary();
    EXPECT_EQ(player->spectator, 3) << "after client 3 the search comes back round to the spectator itself";
}

}  // namespace
}  // namespace gameweapontest
