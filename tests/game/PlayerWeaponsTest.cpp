// The player's weapon slots: which selections are refused, the best weapon,
// precaching, the impulses, dropping and stealing a weapon, and what the
// weapon asks of its owner.

#include <gtest/gtest.h>

#include <string>

#include "game/WorldSpawn.h"
#include "game/standins/WorldObjects.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/PlayerWorldFixture.h"

namespace {

using playertest::SpawnedPlayer;

// Slot 1 fires shells, slot 2 cells, slot 3 needs nothing, slot 4 shells with an alternate fire of cells.
constexpr const char* WEAPON_DEFS =
    "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_shells\" \"1\" \"ammo_cells\" \"2\" }\n"
    "entityDef weapon_fists { \"def_fireInfo\" \"fire_free\" }\n"
    "entityDef weapon_shotgun { \"def_fireInfo\" \"fire_shells\" \"inv_ammo_shells\" \"8\" }\n"
    "entityDef weapon_rifle { \"def_fireInfo\" \"fire_cells\" }\n"
    "entityDef weapon_knife { \"def_fireInfo\" \"fire_free\" }\n"
    "entityDef weapon_combo { \"def_fireInfo\" \"fire_shells\" \"def_altFireInfo\" \"fire_cells\" }\n"
    "entityDef fire_free { }\n"
    "entityDef fire_shells { \"ammoType\" \"ammo_shells\" \"ammoRequired\" \"1\" }\n"
    "entityDef fire_cells { \"ammoType\" \"ammo_cells\" \"ammoRequired\" \"2\" }\n"
    "entityDef weapon_probe { \"spawnclass\" \"wqWeapon\" }\n"
    "entityDef item_dropped { \"spawnclass\" \"zkEntity\" \"inv_weapon\" \"weapon_shotgun\" "
    "\"inv_ammo_shells\" \"0\" }\n";

// These index inventory.ammo and must match the numbers given to the names in the ammo_types
// definition above.
constexpr int SHELLS = 1;
constexpr int CELLS = 2;

// Gives each test a started map and a player armed with the five weapons defined above. Tests that
// loop over cases call Arm again to return to that state.
class PlayerWeapons : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The definitions go in before the map starts and the player exists, so that weapon and
        // ammunition names can be resolved from then on.
        decls.AddDefinitions(WEAPON_DEFS);
        StartTinyMap();
        player = SpawnedPlayer();
        // A fatal failure here leaves SetUp before Arm uses the pointer, and the test body is then
        // not run.
        ASSERT_NE(player, nullptr);
        Arm(player);
    }

    // Restores slots 0 to 4, ownership, ammunition, health and the two flags. It leaves
    // idealWeapon, currentWeapon, previousWeapon, weaponGone and other spawn keys as they are, so
    // a test that changes those must reset them itself.
    static void Arm(zkPlayer* armed) {
        armed->spawnArgs.Set("def_weapon0", "weapon_fists");
        armed->spawnArgs.Set("def_weapon1", "weapon_shotgun");
        armed->spawnArgs.Set("def_weapon2", "weapon_rifle");
        armed->spawnArgs.Set("def_weapon3", "weapon_knife");
        armed->spawnArgs.Set("def_weapon4", "weapon_combo");
        armed->weaponFists = 0;
        // One bit for each slot: 0x1f owns slots 0 to 4, and slot 1 is bit 0x2.
        armed->inventory.weapons = 0x1f;
        armed->inventory.ammo[SHELLS] = 10;
        armed->inventory.ammo[CELLS] = 10;
        armed->health = 100;
        armed->weaponEnabled = true;
        armed->spectating = false;
    }

    // Spawns a weapon entity and makes it the one the owner holds, without touching the owner's
    // selected slot. The cast holds because weapon_probe names wqWeapon as its spawn class.
    wqWeapon* GiveWeapon(zkPlayer* owner) {
        zkDict args;
        args.Set("classname", "weapon_probe");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        owner->weapon = gameLocal.HandleOf(ent);
        return static_cast<wqWeapon*>(ent);
    }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerWeapons, SelectionIsRefusedWhenThePlayerMayNotHoldTheWeapon) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*prepare)(zkPlayer* player);
        int slot;
        bool force;
        int expectedIdeal;
    };
    // Slot 2 needs two cells a shot, so a single cell counts as no ammunition. Slot 4 is
    // selectable when either of its fires can be used: with 0 shells its 10 cells are enough.
    // Force overrides missing ownership, as the two cases with weapons set to 0x1 show.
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
             // The key is read for the slot being selected and lifts the ammunition test for that
             // slot alone.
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
        // Arm does not remove this key, so it would carry over from the case that sets it and let
        // later ones pass without cells.
        player->spawnArgs.Delete("weapon2_allowempty");
        // A refused selection leaves idealWeapon alone, so -1 marks a refusal and cannot be
        // confused with slot 0.
        player->idealWeapon = -1;
        gameLocal.cinematicActive = false;
        gameLocal.isClient = false;
        c.prepare(player);
        player->SelectWeapon(c.slot, c.force);
        // Both flags live in the global game object, not in the player, so they are cleared again
        // before anything else can run with them set.
        gameLocal.cinematicActive = false;
        gameLocal.isClient = false;
        EXPECT_EQ(player->idealWeapon, c.expectedIdeal) << c.name;
    }
}

TEST_F(PlayerWeapons, AnEmptySlotPrintsInvalidWeapon) {
    TestHost().common.Clear();
    player->idealWeapon = -1;
    // Arm defines slots 0 to 4 only. Force gets past the ownership test, but not past a slot
    // without a weapon definition.
    player->SelectWeapon(9, true);
    EXPECT_EQ(player->idealWeapon, -1);
    EXPECT_EQ(Output(), "Invalid weapon\n");
}

TEST_F(PlayerWeapons, OnANoWeaponsMapEverySelectionTakesTheFistsAndFlipsTheToggle) {
    // The key sits on the world entity and so applies to the whole map.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
    const bool toggledBefore = player->weaponToggledOff;
    player->SelectWeapon(2, false);
    EXPECT_EQ(player->idealWeapon, 0);
    EXPECT_NE(player->weaponToggledOff, toggledBefore);
    player->SelectWeapon(3, false);
    EXPECT_EQ(player->idealWeapon, 0);
    // The second selection flips the toggle back to where it began, although the fists were
    // already the ideal weapon.
    EXPECT_EQ(player->weaponToggledOff, toggledBefore);
}

TEST_F(PlayerWeapons, ATogglingSlotGoesBackToThePreviousWeaponOnlyWhenThereIsOne) {
    player->spawnArgs.Set("weapon3_toggle", "1");
    struct Case {
        const char* name;
        int previous;
        int cellsLeft;
        int expected;
    };
    // The previous weapon goes through the ammunition test too: with 0 cells slot 2 is refused and
    // the selection stays at 3. A previous weapon of -1 means there is none.
    const Case cases[] = {
        {"no previous weapon keeps the weapon", -1, 10, 3},
        {"previous weapon with ammunition", 2, 10, 2},
        {"previous weapon without ammunition refuses", 2, 0, 3},
    };
    for (const Case& c : cases) {
        // The toggle comes into play when the slot asked for is already the ideal one, so each
        // case starts on slot 3.
        player->idealWeapon = 3;
        player->previousWeapon = c.previous;
        player->inventory.ammo[CELLS] = c.cellsLeft;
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
    player->spawnArgs.Set("weapon1_best", "1");
    player->spawnArgs.Set("weapon2_best", "1");
    // Slot 0 is explicitly not marked, so a result of 0 can only come from the fallback, which
    // checks neither ownership nor ammunition.
    player->spawnArgs.Set("weapon0_best", "0");
    // The value 0x0b owns slots 0, 1 and 3: slot 3 carries no mark and slot 2 is missing, which
    // leaves 1. With every slot owned but no cells, slot 2 is passed over and 1 wins again.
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
        // Starting from -1 shows that the fallback really stores 0.
        player->idealWeapon = -1;
        player->SelectBestWeapon();
        EXPECT_EQ(player->idealWeapon, c.expected) << c.name;
        EXPECT_EQ(player->weaponSwitchTime, gameLocal.time + 150) << c.name;
    }
    player->weaponEnabled = false;
    player->idealWeapon = -1;
    player->SelectBestWeapon();
    EXPECT_EQ(player->idealWeapon, -1) << "weapons disabled";
}

TEST_F(PlayerWeapons, CachingDropsOwnedSlotsWithoutADefinition) {
    // Slot 2 is defined by Arm, slot 7 is not, and slot 9 gets an empty definition. Both forms of
    // a missing definition must lose their ownership bit.
    player->inventory.weapons = (1 << 2) | (1 << 7) | (1 << 9);
    player->spawnArgs.Set("def_weapon9", "");
    player->CacheWeapons();
    EXPECT_EQ(player->inventory.weapons, 1 << 2);
}

TEST_F(PlayerWeapons, ImpulsesSelectReloadAndCentreTheView) {
    wqWeapon* gun = GiveWeapon(player);
    player->PerformImpulse(3);
    EXPECT_EQ(player->idealWeapon, 3);

    // Impulse 13 asks for a reload, which is passed on only to a weapon with a script object; the
    // one spawned here has none.
    player->PerformImpulse(13);
    EXPECT_EQ(gun->reloadRequests, 0) << "a weapon without a script object is not reloaded";

    player->viewAngles.pitch = 30.0f;
    player->PerformImpulse(18);
    // Centring does not set the pitch at once. It starts an interpolation from the present 30
    // degrees to 0 over 200 ms, beginning at the current game time.
    EXPECT_EQ(player->centerView.startTime, static_cast<float>(gameLocal.time));
    EXPECT_EQ(player->centerView.duration, 200.0f);
    EXPECT_EQ(player->centerView.startValue, 30.0f);
    EXPECT_EQ(player->centerView.endValue, 0.0f);

    const int ideal = player->idealWeapon;
    player->PerformImpulse(33);
    EXPECT_EQ(player->idealWeapon, ideal) << "an impulse of no meaning here";
}

TEST_F(PlayerWeapons, DroppingThrowsTheItemWithItsAmmunitionUnlessTheWeaponMustKeepIt) {
    struct Case {
        const char* name;
        bool died;
        bool ready;
        bool reloading;
        const char* ammoType;
        int available;
        int inClip;
        bool drops;
    };
    // The available count includes the clip. Grenades with 3 available and 3 in the clip have none
    // to spare and stay, while 4 against 3 may go; the type name is compared without regard to
    // case. For other types, 2 available with 3 in the clip contradicts itself and is refused, but
    // -1 means unlimited and is not taken as too few. Death excuses a weapon that is not ready,
    // but not one that is reloading.
    const Case cases[] = {
        {"ready weapon", false, true, false, "ammo_shells", 9, 3, true},
        {"not ready", false, false, false, "ammo_shells", 9, 3, false},
        {"not ready but died", true, false, false, "ammo_shells", 9, 3, true},
        {"reloading", false, true, true, "ammo_shells", 9, 3, false},
        {"reloading even on death", true, true, true, "ammo_shells", 9, 3, false},
        {"grenades all in the clip", false, true, false, "AMMO_GRENADES", 3, 3, false},
        {"grenades with more left", false, true, false, "ammo_grenades", 4, 3, true},
        {"bad ammunition setup", false, true, false, "ammo_shells", 2, 3, false},
        {"unlimited ammunition", false, true, false, "ammo_shells", -1, 3, true},
    };
    for (const Case& c : cases) {
        Arm(player);
        // Arm does not clear this, and an earlier case that dropped the weapon leaves it set.
        player->weaponGone = false;
        player->currentWeapon = 1;
        wqWeapon* gun = GiveWeapon(player);
        gun->dropItemArgs.Set("classname", "item_dropped");
        gun->ready = c.ready;
        gun->reloading = c.reloading;
        gun->ammoType = c.ammoType;
        gun->ammoAvailable = c.available;
        gun->ammoInClip = c.inClip;
        player->DropWeapon(c.died);
        // A lifetime of 20000 on the weapon is the sign that it was thrown; a refused drop does
        // not set it.
        EXPECT_EQ(gun->dropLife == 20000, c.drops) << c.name;
        // A drop on death throws the item but leaves the player's inventory bit and weaponGone
        // untouched. Only a living player loses the weapon.
        EXPECT_EQ(player->weaponGone, c.drops && !c.died) << c.name;
        EXPECT_EQ(player->inventory.weapons & 0x2, (c.drops && !c.died) ? 0 : 0x2) << c.name;
        // The player's handle is cleared first, so it does not refer to a weapon that is due for
        // removal. The posted removal waits in the event queue.
        player->weapon = 0;
        gun->PostEventMS(&EV_Remove, 0);
    }
}

TEST_F(PlayerWeapons, AThrownWeaponFliesForwardAndUpAndItsItemCarriesTheCounts) {
    // A yaw of 90 degrees faces along +y, so the forward speed of 250 must appear in y, with none
    // in x and the upward 150 in z.
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    wqWeapon* gun = GiveWeapon(player);
    gun->dropItemArgs.Set("classname", "item_dropped");
    gun->ammoType = "ammo_shells";
    gun->ammoAvailable = 9;
    gun->ammoInClip = 3;
    zkEntity* item = nullptr;
    player->DropWeapon(false);
    // DropWeapon hands back no item, so the entity table is searched for the first entity with an
    // inv_weapon key, which the item_dropped definition supplies.
    for (int i = 0; i < MAX_GENTITIES && item == nullptr; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && ent->spawnArgs.GetString("inv_weapon")[0] != '\0') {
            item = ent;
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(gun->dropVelocity.x, 0.0f, 0.01f);
    EXPECT_NEAR(gun->dropVelocity.y, 250.0f, 0.01f);
    EXPECT_NEAR(gun->dropVelocity.z, 150.0f, 0.01f);
    EXPECT_EQ(gun->dropDelay, 500);
    // The definition gives this key as 0, so the 9 shows that the weapon's count replaced it. The
    // clip travels under a key of its own.
    EXPECT_STREQ(item->spawnArgs.GetString("inv_ammo_shells"), "9");
    EXPECT_STREQ(item->spawnArgs.GetString("inv_inclip_ammo_shells"), "3");

    // The first drop took the weapon from the player, so ownership and weaponGone are both put
    // back before the same gun is dropped again.
    Arm(player);
    player->weaponGone = false;
    player->DropWeapon(true);
    EXPECT_EQ(gun->dropVelocity, vec3Zero) << "a dead player's weapon falls where it is";
    EXPECT_EQ(gun->dropDelay, 0);
}

TEST_F(PlayerWeapons, StealingTakesTheVictimsCurrentWeaponAndLeavesItItsFists) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    Arm(victim);
    victim->currentWeapon = 1;
    wqWeapon* victimGun = GiveWeapon(victim);
    // The thief gains the amount the weapon entity reports, not the 10 shells in the victim's
    // inventory: 4 + 7 makes the 11 expected below.
    victimGun->ammoAvailable = 7;
    victimGun->ammoInClip = 2;
    // The thief starts with slot 0 only, so the slot 1 bit checked later must come from the theft.
    player->inventory.weapons = 0x1;
    player->inventory.ammo[SHELLS] = 4;

    player->StealWeapon(victim);
    EXPECT_EQ(victim->inventory.weapons & 0x2, 0);
    EXPECT_TRUE(victim->weaponGone);
    EXPECT_EQ(victim->idealWeapon, 0) << "the victim's fists";
    EXPECT_NE(player->inventory.weapons & 0x2, 0);
    EXPECT_EQ(player->idealWeapon, 1);
    EXPECT_EQ(player->inventory.ammo[SHELLS], 11);
    EXPECT_EQ(player->inventory.clip[1], 2);

    const int shells = player->inventory.ammo[SHELLS];
    // The victim's weapon is already gone, so a second theft must not add the 7 shells again.
    player->StealWeapon(victim);
    EXPECT_EQ(player->inventory.ammo[SHELLS], shells) << "nothing left to take";
}

TEST_F(PlayerWeapons, ABadAmmunitionSetupStealsTheDefinitionsAmmunitionWithoutAClip) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    Arm(victim);
    victim->currentWeapon = 1;
    wqWeapon* victimGun = GiveWeapon(victim);
    // One shell available with five in the clip cannot be right, since the available count
    // includes the clip. The weapon's own numbers are then ignored, the definition's 8 shells are
    // given, and -1 is stored as the clip.
    victimGun->ammoAvailable = 1;
    victimGun->ammoInClip = 5;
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
    // The refusal comes before either side is changed, so the victim keeps both the ownership bit
    // and its weapon.
    GiveWeapon(victim)->dropAllowed = false;
    player->StealWeapon(victim);
    EXPECT_FALSE(victim->weaponGone);
    EXPECT_NE(victim->inventory.weapons & 0x2, 0);
}

TEST_F(PlayerWeapons, EndingAnAttackReachesTheWeaponAndHiddenFollowsIt) {
    EXPECT_FALSE(player->IsWeaponHidden()) << "no weapon";
    wqWeapon* gun = GiveWeapon(player);
    player->EndAttack();
    EXPECT_EQ(gun->endAttacks, 1);
    // The player keeps no hidden flag for this; the answer follows the state of the weapon entity
    // it holds, and is false without one.
    gun->Hide();
    EXPECT_TRUE(player->IsWeaponHidden());
    // Both counters grow by the amount passed, not by one for each call.
    player->AddProjectilesFired(3);
    player->AddProjectileHits(2);
    EXPECT_EQ(player->numProjectilesFired, 3);
    EXPECT_EQ(player->numProjectileHits, 2);
}

}  // namespace
