// The player's weapon slots: which selections are refused, the best weapon,
// precaching, the impulses, dropping and stealing a weapon, and what the
// weapon asks of its owner.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/EngineAccess.h"
#include "game/weapons/Weapon.h"
#include "game/gamesys/Event.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

// A clip controller whose count a test may set past what the inventory allows.
class ClipController : public wqWeaponFireController {
    // Gives the controller its own type in the class system; the using declaration after it makes
    // the inherited clip count public.
    ZK_CLASS_PROTOTYPE(ClipController)

public:
    using wqWeaponFireController::ammoInClip;
};

// The game weapon taken up by hand: a controller of the given ammunition type with a clip of 8, and the
// weapon definition it was spawned from, without a script object.
class HeldWeapon : public wqWeapon {
    ZK_CLASS_PROTOTYPE(HeldWeapon)

public:
    // The owner is set before the controller, which is handed both the weapon and its owner. A
    // controller from an earlier call is deleted first, so a weapon may be armed again. The clip
    // count is written after Init and directly, which is how a test gets 3 rounds in the clip with
    // only 2 available.
    ClipController* Arm(wqPlayer* owner, const char* ammoType, int inClip) {
        SetOwner(owner);
        weaponDecl = gameLocal.FindEntityDef(spawnArgs.GetString("classname"), false);
        // The dictionary follows the definition and is null when none was found, so the two agree.
        weaponDict = weaponDecl != nullptr ? &EntityDefDict(weaponDecl) : nullptr;
        delete fireController;
        info.Clear();
        info.Set("ammoType", ammoType);
        info.Set("ammoRequired", "1");
        info.Set("clipSize", "8");
        auto* controller = new ClipController();
        controller->Init(&info, this, owner);
        controller->ammoInClip = inClip;
        fireController = controller;
        Show();
        return controller;
    }
    // Lets a test put the weapon into a state such as rising or reloading without a script to take
    // it there.
    void SetWeaponStatus(int newStatus) { SetStatus(newStatus); }

    // A member and not a local of Arm, so the address given to the controller stays valid after
    // Arm returns.
    zkDict info;
};

ZK_CLASS_DECLARATION(wqWeaponFireController, ClipController)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeapon, HeldWeapon)
ZK_END_CLASS

namespace {

using playertest::SpawnedPlayer;

// Slot 1 fires shells, slot 2 cells, slot 3 needs nothing, slot 4 shells with an alternate fire of cells.
constexpr const char* WEAPON_DEFS =
    "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_shells\" \"1\" \"ammo_cells\" \"2\" "
    "\"ammo_grenades\" \"3\" }\n"
    "entityDef weapon_fists { \"def_fireInfo\" \"fire_free\" }\n"
    "entityDef weapon_shotgun { \"def_fireInfo\" \"fire_shells\" \"inv_ammo_shells\" \"8\" }\n"
    "entityDef weapon_rifle { \"def_fireInfo\" \"fire_cells\" }\n"
    "entityDef weapon_knife { \"def_fireInfo\" \"fire_free\" }\n"
    "entityDef weapon_combo { \"def_fireInfo\" \"fire_shells\" \"def_altFireInfo\" \"fire_cells\" }\n"
    "entityDef fire_free { }\n"
    "entityDef fire_shells { \"ammoType\" \"ammo_shells\" \"ammoRequired\" \"1\" }\n"
    "entityDef fire_cells { \"ammoType\" \"ammo_cells\" \"ammoRequired\" \"2\" }\n"
    "entityDef weapon_probe { \"spawnclass\" \"HeldWeapon\" \"def_dropItem\" \"item_dropped\" }\n"
    "entityDef weapon_keeper { \"spawnclass\" \"HeldWeapon\" }\n"
    "entityDef item_dropped { \"spawnclass\" \"zkEntity\" \"inv_weapon\" \"weapon_shotgun\" "
    "\"inv_ammo_shells\" \"0\" }\n";

// These indices into the inventory's ammunition must agree with the numbers in the ammo_types
// definition above.
constexpr int SHELLS = 1;
constexpr int CELLS = 2;

class PlayerWeapons : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    // The definitions are added before the map starts and the player spawns, and Arm comes last
    // because it needs the player.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(WEAPON_DEFS);
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
        Arm(player);
    }

    // Gives a player the same known loadout each time: slots 0 to 4 defined and owned (0x1f), ten
    // of each ammunition, alive and allowed to use weapons. Tests call it again between cases to
    // undo what a case changed, and for a second player who is to be a victim. It does not touch
    // weaponGone, currentWeapon or the weapon handle, so a test that needs those sets them itself.
    static void Arm(zkPlayer* armed) {
        armed->spawnArgs.Set("def_weapon0", "weapon_fists");
        armed->spawnArgs.Set("def_weapon1", "weapon_shotgun");
        armed->spawnArgs.Set("def_weapon2", "weapon_rifle");
        armed->spawnArgs.Set("def_weapon3", "weapon_knife");
        armed->spawnArgs.Set("def_weapon4", "weapon_combo");
        armed->weaponFists = 0;
        armed->inventory.weapons = 0x1f;
        armed->inventory.ammo[SHELLS] = 10;
        armed->inventory.ammo[CELLS] = 10;
        armed->health = 100;
        armed->weaponEnabled = true;
        armed->spectating = false;
    }

    // Puts the entity into the owner's handle without selecting a slot, so currentWeapon and
    // idealWeapon stay as they were. The default definition has an item to drop and no script
    // object.
    HeldWeapon* GiveWeapon(zkPlayer* owner, const char* defName = "weapon_probe") {
        zkDict args;
        args.Set("classname", defName);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        owner->weapon = gameLocal.HandleOf(ent);
        return static_cast<HeldWeapon*>(ent);
    }

    // The first entity that carries an "inv_weapon" key; null when none does.
    static zkEntity* DroppedItem() {
        // The item must also have a nonzero "dropped" key, which leaves out entities that merely
        // name a weapon in their definition. Since the first match wins, a test that drops twice
        // has to remove the first item before it looks for the second.
        for (zkEntity* ent : gameLocal.entities) {
            if (ent != nullptr && ent->spawnArgs.GetString("inv_weapon")[0] != '\0' &&
                ent->spawnArgs.GetInt("dropped") != 0) {
                return ent;
            }
        }
        return nullptr;
    }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerWeapons, SelectionIsRefusedWhenThePlayerMayNotHoldTheWeapon) {
    struct Case {
        const char* name;
        void (*prepare)(zkPlayer* player);
        int slot;
        bool force;
        int expectedIdeal;
    };
    // Each case spoils one condition of a selection that would otherwise succeed. One cell counts
    // as no ammunition because the rifle needs two a shot. Slot 4 may be chosen while either of
    // its fires can shoot, and forcing overrides ownership. The health limit is below 0, so
    // exactly 0 still passes.
    const Case cases[] = {
        {"allowed", [](zkPlayer*) {}, 2, false, 2},
        {"weapons disabled", [](zkPlayer* p) { p->weaponEnabled = false; }, 2, false, -1},
        {"spectating", [](zkPlayer* p) { p->spectating = true; }, 2, false, -1},
        {"in a cinematic", [](zkPlayer*) { gameLocal.cinematicActive = true; }, 2, false, -1},
        {"health below 0", [](zkPlayer* p) { p->health = -1; }, 2, false, -1},
        {"health exactly 0 may still choose", [](zkPlayer* p) { p->health = 0; }, 2, false, 2},
        {"slot above 15", [](zkPlayer*) {}, 16, false, -1},
        {"negative slot", [](zkPlayer*) {}, -1, false, -1},
        {"on a network client", [](zkPlayer*) { gameLocal.isClient = true; }, 2, false, -1},
        {"not owned", [](zkPlayer* p) { p->inventory.weapons = 0x1; }, 2, false, -1},
        {"not owned but forced", [](zkPlayer* p) { p->inventory.weapons = 0x1; }, 2, true, 2},
        {"no ammunition", [](zkPlayer* p) { p->inventory.ammo[CELLS] = 1; }, 2, false, -1},
        {"no ammunition, empty allowed",
         [](zkPlayer* p) {
             p->inventory.ammo[CELLS] = 0;
             p->spawnArgs.Set("weapon2_allowempty", "1");
         },
         2, false, 2},
        {"alternate fire's ammunition suffices", [](zkPlayer* p) { p->inventory.ammo[SHELLS] = 0; }, 4, false, 4},
        {"neither fire has ammunition",
         [](zkPlayer* p) {
             p->inventory.ammo[SHELLS] = 0;
             p->inventory.ammo[CELLS] = 0;
         },
         4, false, -1},
    };
    for (const Case& c : cases) {
        Arm(player);
        // Arm does not clear this key, so without the delete the case that allows an empty rifle
        // would carry over to those after it.
        player->spawnArgs.Delete("weapon2_allowempty");
        // No slot has the number -1, so a refused selection can be told from one that chose slot
        // 0.
        player->idealWeapon = -1;
        gameLocal.cinematicActive = false;
        gameLocal.isClient = false;
        c.prepare(player);
        player->SelectWeapon(c.slot, c.force);
        // Set by some of the cases in the global game object, these are cleared at once so that
        // they reach neither the next case nor the end of the test.
        gameLocal.cinematicActive = false;
        gameLocal.isClient = false;
        EXPECT_EQ(player->idealWeapon, c.expectedIdeal) << c.name;
    }
}

TEST_F(PlayerWeapons, AnEmptySlotPrintsInvalidWeapon) {
    // Discards what starting the map printed, so that the output compared below comes from this
    // selection alone.
    TestHost().common.Clear();
    player->idealWeapon = -1;
    // Forced, so that missing ownership or ammunition cannot be the reason for the refusal; slot 9
    // simply has no weapon defined.
    player->SelectWeapon(9, true);
    EXPECT_EQ(player->idealWeapon, -1);
    EXPECT_EQ(Output(), "Invalid weapon\n");
}

TEST_F(PlayerWeapons, OnANoWeaponsMapEverySelectionTakesTheFistsAndFlipsTheToggle) {
    // The key is read from the world entity, so it applies to the whole map and not to one player.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
    const bool toggledBefore = player->weaponToggledOff;
    player->SelectWeapon(2, false);
    EXPECT_EQ(player->idealWeapon, 0);
    EXPECT_NE(player->weaponToggledOff, toggledBefore);
    // The second call asks for another slot and still ends at the fists. It brings the toggle back
    // to where it began, so the flag changes on each selection whichever slot was asked for.
    player->SelectWeapon(3, false);
    EXPECT_EQ(player->idealWeapon, 0);
    EXPECT_EQ(player->weaponToggledOff, toggledBefore);
}

TEST_F(PlayerWeapons, ATogglingSlotGoesBackToThePreviousWeaponOnlyWhenThereIsOne) {
    player->spawnArgs.Set("weapon3_toggle", "1");
    struct Case {
        const char* name;
        int previous;
        int shellsLeft;
        int cellsLeft;
        bool previousAllowsEmpty;
        bool previousOwned;
        int expected;
    };
    // Slot 3 is held and selected again. The previous weapon is taken only if it is owned, and
    // either has ammunition or may be empty; otherwise slot 3 stays. For this step only the main
    // fire counts: slot 4 with cells but no shells is refused, although selecting slot 4 directly
    // with the same ammunition succeeds.
    const Case cases[] = {
        {"no previous weapon keeps the weapon", -1, 10, 10, false, true, 3},
        {"previous weapon with ammunition", 2, 10, 10, false, true, 2},
        {"previous weapon without ammunition refuses", 2, 10, 0, false, true, 3},
        {"previous weapon without ammunition that may be empty", 2, 10, 0, true, true, 2},
        {"previous weapon with only its alternate fire's ammunition refuses", 4, 0, 10, false, true, 3},
        {"previous weapon taken away though it may be empty", 2, 10, 0, true, false, 3},
        {"previous weapon taken away though it needs no ammunition", 0, 10, 10, false, false, 3},
    };
    for (const Case& c : cases) {
        player->idealWeapon = 3;
        player->previousWeapon = c.previous;
        // The shift is evaluated only when the previous weapon is taken away, and those cases name
        // slots 2 and 0. The case with no previous weapon, -1, therefore never shifts by a
        // negative amount.
        player->inventory.weapons = c.previousOwned ? 0x1f : 0x1f & ~(1 << c.previous);
        player->inventory.ammo[SHELLS] = c.shellsLeft;
        player->inventory.ammo[CELLS] = c.cellsLeft;
        // Written as 1 or 0 for every case, so the permission given in one does not last into the
        // next.
        player->spawnArgs.Set(FormatTemp("weapon%d_allowempty", c.previous), c.previousAllowsEmpty ? "1" : "0");
        player->SelectWeapon(3, false);
        EXPECT_EQ(player->idealWeapon, c.expected) << c.name;
    }
}

TEST_F(PlayerWeapons, TheBestWeaponIsTheHighestMarkedSlotWithAmmunitionElseSlotZero) {
    struct Case {
        const char* name;
        int owned;
        int shells;
        int cells;
        int expected;
    };
    // Slots 1 and 2 are marked and slot 0 is marked as not best. Slot 0 can therefore come out
    // only as the fallback.
    player->spawnArgs.Set("weapon1_best", "1");
    player->spawnArgs.Set("weapon2_best", "1");
    player->spawnArgs.Set("weapon0_best", "0");
    // 0x0b owns slots 0, 1 and 3. Slot 3 is the highest but carries no mark, so the choice falls
    // to 1. With nothing owned the answer is still 0, which is neither owned nor marked there.
    const Case cases[] = {
        {"highest marked slot", 0x1f, 10, 10, 2},
        {"slot 3 is not marked best", 0x0b, 10, 10, 1},
        {"no cells for slot 2", 0x1f, 10, 0, 1},
        {"nothing qualifies: slot 0 untested", 0x0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        player->inventory.weapons = c.owned;
        player->inventory.ammo[SHELLS] = c.shells;
        player->inventory.ammo[CELLS] = c.cells;
        player->idealWeapon = -1;
        player->SelectBestWeapon();
        EXPECT_EQ(player->idealWeapon, c.expected) << c.name;
        // The switch is timed from the moment of choosing, 150 ms ahead, and also when the
        // fallback was taken.
        EXPECT_EQ(player->weaponSwitchTime, gameLocal.time + 150) << c.name;
    }
    // Unlike a player without a fitting weapon, one whose weapons are disabled does not fall back
    // to slot 0; the choice is left untouched.
    player->weaponEnabled = false;
    player->idealWeapon = -1;
    player->SelectBestWeapon();
    EXPECT_EQ(player->idealWeapon, -1) << "weapons disabled";
}

TEST_F(PlayerWeapons, CachingDropsOwnedSlotsWithoutADefinition) {
    // Bit 2 belongs to the rifle and survives; bits 7 and 9 are cleared, so the mask drops from
    // 0x284 to 0x4.
    player->inventory.weapons = (1 << 2) | (1 << 7) | (1 << 9);
    player->spawnArgs.Set("def_weapon9", "");
    player->CacheWeapons();
    EXPECT_EQ(player->inventory.weapons, 1 << 2);
}

TEST_F(PlayerWeapons, ImpulsesSelectReloadAndCentreTheView) {
    GiveWeapon(player);
    // The low impulses are slot numbers. The knife in slot 3 needs no ammunition, so nothing else
    // can refuse it.
    player->PerformImpulse(3);
    EXPECT_EQ(player->idealWeapon, 3);

    player->PerformImpulse(13);
    EXPECT_FALSE(player->GetWeapon()->IsReloading()) << "a weapon without a script object is not reloaded";

    // Centring does not set the pitch at once. It starts a ramp from the present pitch of 30 to 0
    // that lasts 200 ms from now.
    player->viewAngles.pitch = 30.0f;
    player->PerformImpulse(18);
    EXPECT_EQ(player->centerView.startTime, static_cast<float>(gameLocal.time));
    EXPECT_EQ(player->centerView.duration, 200.0f);
    EXPECT_EQ(player->centerView.startValue, 30.0f);
    EXPECT_EQ(player->centerView.endValue, 0.0f);

    const int ideal = player->idealWeapon;
    player->PerformImpulse(33);
    EXPECT_EQ(player->idealWeapon, ideal) << "an impulse of no meaning here";
}

TEST_F(PlayerWeapons, ReadyTeamAndSpectateImpulsesChangeOnlyTheLocalClientsOwnSettings) {
    wqPlayer* remote = SpawnedPlayer(1);
    ASSERT_NE(remote, nullptr);
    // Makes the first player the local client and the one spawned as number 1 a remote one.
    gameLocal.localClientNum = 0;
    struct Case {
        int impulse;
        const char* setting;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {17, "ui_ready", "Not Ready", "Ready"},
        {20, "ui_team", "Red", "Blue"},
        {22, "ui_spectate", "Play", "Spectate"},
    };
    for (const Case& c : cases) {
        // The remote player goes first and the setting must still hold its starting value. The
        // local player then sends the same impulse and changes it, which shows that the impulse
        // works and that the earlier silence was due to who sent it.
        cvarSystem->SetString(c.setting, c.before);
        remote->PerformImpulse(c.impulse);
        EXPECT_STREQ(cvarSystem->GetString(c.setting), c.before) << "a remote client's impulse " << c.impulse;
        player->PerformImpulse(c.impulse);
        EXPECT_STREQ(cvarSystem->GetString(c.setting), c.after) << "the local client's impulse " << c.impulse;
    }
}

TEST_F(PlayerWeapons, DroppingThrowsTheItemWithItsAmmunitionUnlessTheWeaponMustKeepIt) {
    struct Case {
        const char* name;
        bool died;
        int status;
        const char* ammoType;
        int available;
        int inClip;
        bool drops;
    };
    // A weapon must be ready to be dropped, except on death, but reloading refuses even then.
    // Grenades stay when the 3 available are the 3 in the clip, and go when there are 4. Fewer
    // rounds available than in the clip, 2 against 3, counts as a bad setup, yet -1 for unlimited
    // ammunition is less than 3 as well and must still drop.
    const Case cases[] = {
        {"ready weapon", false, wqWeapon::WP_READY, "ammo_shells", 9, 3, true},
        {"not ready", false, wqWeapon::WP_RISING, "ammo_shells", 9, 3, false},
        {"not ready but died", true, wqWeapon::WP_RISING, "ammo_shells", 9, 3, true},
        {"reloading", false, wqWeapon::WP_RELOAD, "ammo_shells", 9, 3, false},
        {"reloading even on death", true, wqWeapon::WP_RELOAD, "ammo_shells", 9, 3, false},
        {"grenades all in the clip", false, wqWeapon::WP_READY, "ammo_grenades", 3, 3, false},
        {"grenades with more left", false, wqWeapon::WP_READY, "ammo_grenades", 4, 3, true},
        {"bad ammunition setup", false, wqWeapon::WP_READY, "ammo_shells", 2, 3, false},
        {"unlimited ammunition", false, wqWeapon::WP_READY, "ammo_none", -1, 3, true},
    };
    for (const Case& c : cases) {
        Arm(player);
        player->weaponGone = false;
        // Slot 1 is the one given up, which is why the mask tested below is 0x2.
        player->currentWeapon = 1;
        HeldWeapon* gun = GiveWeapon(player);
        const int type = zkWeapon::GetAmmoNumForName(c.ammoType);
        // For "ammo_none" this writes -1 into entry 0, so that the amount reported is the
        // unlimited one.
        player->inventory.ammo[type] = c.available;
        gun->Arm(player, c.ammoType, c.inClip);
        gun->SetWeaponStatus(c.status);
        // Fatal, because every expectation after it depends on the weapon reporting the amount the
        // case names.
        ASSERT_EQ(gun->AmmoAvailable(), c.available) << c.name;
        player->DropWeapon(c.died);
        zkEntity* item = DroppedItem();
        EXPECT_EQ(item != nullptr, c.drops) << c.name;
        // A dead player leaves an item behind too, but keeps the slot and is not marked as having
        // lost the weapon. Only a drop by a living player does both.
        EXPECT_EQ(player->weaponGone, c.drops && !c.died) << c.name;
        EXPECT_EQ(player->inventory.weapons & 0x2, (c.drops && !c.died) ? 0 : 0x2) << c.name;
        if (item != nullptr) {
            // Removal is a posted event and takes place when ServiceEvents runs below. An item
            // left over would be found by DroppedItem in the next case and make a refused drop
            // look like a success.
            item->PostEventMS(&EV_Remove, 0);
        }
        // The player lets go of the weapon before its removal is carried out, so the next case
        // starts with an empty handle.
        player->weapon = 0;
        gun->PostEventMS(&EV_Remove, 0);
        zkEvent::ServiceEvents();
    }
}

TEST_F(PlayerWeapons, AThrownWeaponWaitsBeforeItCanBeTakenAndItsItemCarriesTheCounts) {
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    HeldWeapon* gun = GiveWeapon(player);
    // The item gets the whole amount of 9 and, under a separate key, the 3 of them in the clip.
    // The 0 in the item's own definition is replaced.
    player->inventory.ammo[SHELLS] = 9;
    gun->Arm(player, "ammo_shells", 3);
    gun->SetWeaponStatus(wqWeapon::WP_READY);
    player->DropWeapon(false);
    zkEntity* item = DroppedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->spawnArgs.GetInt("triggerFirst"), 1) << "a thrown item is taken only after its delay";
    EXPECT_STREQ(item->spawnArgs.GetString("inv_ammo_shells"), "9");
    EXPECT_STREQ(item->spawnArgs.GetString("inv_inclip_ammo_shells"), "3");
    // The first item has to be gone before the second drop, or the search would return it again
    // with its triggerFirst of 1.
    item->PostEventMS(&EV_Remove, 0);
    zkEvent::ServiceEvents();

    // Throwing the weapon took the slot away and set weaponGone, so both are restored before the
    // same weapon is dropped by a dying player.
    Arm(player);
    player->weaponGone = false;
    player->DropWeapon(true);
    item = DroppedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->spawnArgs.GetInt("triggerFirst"), 0) << "a dead player's weapon may be taken at once";
}

TEST_F(PlayerWeapons, StealingTakesTheVictimsCurrentWeaponAndLeavesItItsFists) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    Arm(victim);
    victim->currentWeapon = 1;
    HeldWeapon* victimGun = GiveWeapon(victim);
    victim->inventory.ammo[SHELLS] = 7;
    victimGun->Arm(victim, "ammo_shells", 2);
    // The thief starts with the fists alone, so the bit for slot 1 can only come from the theft.
    player->inventory.weapons = 0x1;
    player->inventory.ammo[SHELLS] = 4;

    // Slot, ammunition and clip change hands together: the victim's 7 shells join the thief's 4 to
    // make 11, and the 2 in the clip are recorded for slot 1. The victim falls back to slot 0.
    player->StealWeapon(victim);
    EXPECT_EQ(victim->inventory.weapons & 0x2, 0);
    EXPECT_TRUE(victim->weaponGone);
    EXPECT_EQ(victim->idealWeapon, 0) << "the victim's fists";
    EXPECT_NE(player->inventory.weapons & 0x2, 0);
    EXPECT_EQ(player->idealWeapon, 1);
    EXPECT_EQ(player->inventory.ammo[SHELLS], 11);
    EXPECT_EQ(player->inventory.clip[1], 2);

    // The victim's weapon is already gone, so a second theft must not add the ammunition again.
    const int shells = player->inventory.ammo[SHELLS];
    player->StealWeapon(victim);
    EXPECT_EQ(player->inventory.ammo[SHELLS], shells) << "nothing left to take";
}

TEST_F(PlayerWeapons, ABadAmmunitionSetupStealsTheDefinitionsAmmunitionWithoutAClip) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    Arm(victim);
    victim->currentWeapon = 1;
    HeldWeapon* victimGun = GiveWeapon(victim);
    // One shell available against five in the clip cannot be right, so the victim's counts are not
    // used. The thief gets the 8 from weapon_shotgun, the definition in slot 1, and a clip of -1
    // in place of a count. Starting the thief at 0 makes the 8 visible by itself.
    victim->inventory.ammo[SHELLS] = 1;
    victimGun->Arm(victim, "ammo_shells", 5);
    player->inventory.ammo[SHELLS] = 0;
    player->StealWeapon(victim);
    EXPECT_EQ(player->inventory.ammo[SHELLS], 8) << "the weapon definition's inv_ammo_shells";
    EXPECT_EQ(player->inventory.clip[1], -1);
}

TEST_F(PlayerWeapons, AWeaponThatMayNotBeDroppedCannotBeStolen) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    Arm(victim);
    victim->currentWeapon = 1;
    // This definition has no def_dropItem, and that is what forbids the drop and with it the
    // theft. The victim must keep both the slot and the weapon.
    GiveWeapon(victim, "weapon_keeper")->Arm(victim, "ammo_shells", 0);
    player->StealWeapon(victim);
    EXPECT_FALSE(victim->weaponGone);
    EXPECT_NE(victim->inventory.weapons & 0x2, 0);
}

TEST_F(PlayerWeapons, EndingAnAttackReachesTheWeaponAndHiddenFollowsIt) {
    EXPECT_FALSE(player->IsWeaponHidden()) << "no weapon";
    HeldWeapon* gun = GiveWeapon(player);
    // The weapon has no script object here, so the call only has to pass through without an error.
    player->EndAttack();
    gun->Hide();
    EXPECT_TRUE(player->IsWeaponHidden());
    player->AddProjectilesFired(3);
    player->AddProjectileHits(2);
    EXPECT_EQ(player->numProjectilesFired, 3);
    EXPECT_EQ(player->numProjectileHits, 2);
}

// Hiding the body (a private camera, a script) takes the weapon's world model with it and leaves the hands'
// weapon as it was, so the weapon is still ready when the body shows again.
TEST_F(PlayerWeapons, HidingThePlayerHidesTheWorldModelAndLeavesTheHandsWeapon) {
    HeldWeapon* gun = GiveWeapon(player);
    gun->Arm(player, "ammo_shells", 4);
    zkEntity* worldModel = gun->GetWorldModel();
    ASSERT_NE(worldModel, nullptr);
    // Shown first, so that finding it hidden later is the work of hiding the player and not its
    // starting state.
    worldModel->Show();
    player->currentWeapon = 1;
    ASSERT_NE(player->unlockedWeapons & 1, 0) << "the weapon is not locked away";
    // A world model bound to the body could be hidden through the binding. Unbound, it can only
    // follow because the player hides it.
    ASSERT_EQ(worldModel->GetBindMaster(), nullptr) << "not yet bound to the body, which would hide it too";
    player->Hide();
    EXPECT_TRUE(player->IsHidden());
    EXPECT_TRUE(worldModel->IsHidden());
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_FALSE(player->IsWeaponHidden());
    player->Show();
    EXPECT_FALSE(worldModel->IsHidden());
    EXPECT_FALSE(player->IsWeaponHidden()) << "the weapon was never put away";
}

TEST_F(PlayerWeapons, AShotKicksTheViewByTheFireRecoilAndSetsTheViewSpring) {
    zkDict fire;
    // Both ends of each range are equal, so the kick has one possible value: 4 in pitch and -2 in
    // yaw.
    fire.Set("recoilPitch", "4 4");
    fire.Set("recoilYaw", "-2 -2");
    fire.Set("viewSpring", "300 20");
    const zkAngles before = player->playerView.KickVelocity();
    player->WeaponFired(&fire);
    // The recoil is subtracted from the kick velocity on both axes, so a pitch of 4 lowers it by 4
    // and a yaw of -2 raises it by 2. Comparing with the value before the shot leaves out whatever
    // kick was already there.
    EXPECT_FLOAT_EQ(player->playerView.KickVelocity().pitch, before.pitch - 4.0f);
    EXPECT_FLOAT_EQ(player->playerView.KickVelocity().yaw, before.yaw + 2.0f);
    EXPECT_FLOAT_EQ(player->kickSpring, 300.0f);
    EXPECT_FLOAT_EQ(player->kickDamping, 20.0f);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_WEAPON_FIRED), 1.0f);

    // A shot without a fire dictionary only marks the script.
    player->SetScriptFlag(zkPlayer::AI_WEAPON_FIRED, 0.0f);
    player->WeaponFired(nullptr);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_WEAPON_FIRED), 1.0f);
    EXPECT_FLOAT_EQ(player->playerView.KickVelocity().pitch, before.pitch - 4.0f);
}

TEST_F(PlayerWeapons, RaisingOrLoweringWithoutTheScriptStateKeepsTheScriptRunning) {
    // The player's script object here has neither state. The name asked for is still recorded in
    // weaponScriptState, as the last check shows.
    EXPECT_NO_THROW(player->LowerWeapon()) << "no missing-state error";
    EXPECT_NO_THROW(player->RaiseWeapon());
    EXPECT_EQ(player->weaponScriptState, "RaiseWeapon");
}

// The player's script object with the two weapon states, each counting its runs.
class PlayerWeaponStates : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    // Builds a main script that has the two states: the declarations go inside the object, right
    // after a known line, and the bodies at the end of the text. The file must be registered
    // before the map starts for the player's script object to have the new members.
    void SetUp() override {
        GameWorldTest::SetUp();
        std::string script = ReadTestData("game/script/vesk_main.script");
        const std::string declared = "    void state_Killed();\n";
        const size_t at = script.find(declared);
        // Stops here if the known line is not in the script, since inserting at a position past
        // the end would throw.
        ASSERT_NE(at, std::string::npos);
        script.insert(at + declared.size(),
                      "    float raises;\n    float lowers;\n    void RaiseWeapon();\n    void LowerWeapon();\n");
        script += "\nvoid creature::RaiseWeapon() {\n    raises = raises + 1;\n}\n"
                  "\nvoid creature::LowerWeapon() {\n    lowers = lowers + 1;\n}\n";
        TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT, script);
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
    }

    float Count(const char* field) const {
        // A field that does not exist gives -1, which no counter reaches, so a missing variable is
        // not taken for a state that has not run.
        float value = -1.0f;
        const uint8_t* data = player->scriptObject.GetVariable(field, KIND_FLOAT);
        if (data != nullptr) {
            // The variable is raw bytes in the script object's storage; copying them avoids
            // reading a float through a pointer of another type.
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerWeaponStates, LoweringAndRaisingRunTheScriptStateAtOnce) {
    // Also proves that the edited script was loaded, since a missing field would read as -1.
    ASSERT_EQ(Count("lowers"), 0.0f);
    // No frame runs between the call and the check, so the count can only have changed inside the
    // call itself. The other counter is read each time to show that one state does not start the
    // other.
    player->LowerWeapon();
    EXPECT_EQ(Count("lowers"), 1.0f);
    EXPECT_EQ(Count("raises"), 0.0f);
    player->RaiseWeapon();
    EXPECT_EQ(Count("raises"), 1.0f);
    EXPECT_EQ(Count("lowers"), 1.0f);
}

}  // namespace
