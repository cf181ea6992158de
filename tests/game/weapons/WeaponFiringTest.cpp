// What the weapon does when its script fires: launches with spread and their
// ammunition, projectiles made in advance, brass and melee strikes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "tests/game/weapons/WeaponFixture.h"

namespace weapontest {
namespace {

using WeaponFiring = WeaponWorld;

// The ammunition a launch or an ammunition event takes from the clip and the inventory.
TEST_F(WeaponFiring, LaunchesAndAmmunitionEventsKeepTheClipAndTheInventory) {
    // Without power ammunition a burst costs one clip round and the required amount from the
    // inventory, however many shots it has: 3 shots at 2 required take the clip from 8 to 7 and
    // the inventory from 10 to 8. With power ammunition the damage power is the cost, in whole
    // rounds and no more than the clip holds: 1.2 costs 2, while 7.6 on a clip of 3 costs 3 and
    // launches at power 3.
    const struct {
        const char* name;
        int clipSize;
        int clip;
        int required;
        bool powerAmmo;
        // -1 is an unlimited inventory: it fills a clip to its size and stays -1 when ammunition
        // is used.
        int inventory;
        const char* event;  // "launch" fires count shots at the damage power
        // For useAmmo this is multiplied by the required amount unless the gun uses power
        // ammunition: 2 times 3 takes 6 from an inventory of 20 and leaves 14, and a clip of 4
        // stops at 0.
        int amount;
        float damagePower;
        int clipAfter;
        int inventoryAfter;
        int launched;
        float launchedPower;
    } cases[] = {
        {"an empty clip launches nothing", 5, 0, 1, false, 10, "launch", 1, 1.0f, 0, 10, 0, 0.0f},
        {"power ammunition spends the clip", 5, 3, 1, true, 10, "launch", 1, 7.6f, 0, 7, 1, 3.0f},
        {"power below the clip", 5, 4, 1, true, 10, "launch", 1, 1.2f, 2, 8, 1, 2.0f},
        {"a clip round per burst", 8, 8, 2, false, 10, "launch", 3, 1.0f, 7, 8, 3, 1.0f},
        {"no clip", 0, 0, 2, false, 10, "launch", 3, 1.0f, 0, 8, 3, 1.0f},
        {"too little in the inventory", 0, 0, 3, false, 2, "launch", 1, 1.0f, 0, 2, 0, 0.0f},
        {"a clip filled as far as the inventory goes", 8, 0, 1, false, 5, "addToClip", 10, 0.0f, 5, 5, 0, 0.0f},
        {"a clip filled to its size", 8, 2, 1, false, 50, "addToClip", 10, 0.0f, 8, 50, 0, 0.0f},
        {"an unlimited inventory fills the clip", 8, 0, 1, false, -1, "addToClip", 10, 0.0f, 8, -1, 0, 0.0f},
        {"used ammunition leaves the clip empty", 10, 4, 3, false, 20, "useAmmo", 2, 0.0f, 0, 14, 0, 0.0f},
        {"used power ammunition", 10, 4, 3, true, 20, "useAmmo", 2, 0.0f, 2, 18, 0, 0.0f},
        {"an unlimited inventory never changes", 10, 4, 1, false, -1, "useAmmo", 2, 0.0f, 2, -1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // Equipping sets the inventory anew for the row. The gun's own fields are written after
        // it, so that the row's values stand over whatever equipping set.
        WeaponProbe* gun = EquippedGun(c.inventory, c.name);
        gun->Show();
        gun->clipSize = c.clipSize;
        gun->ammoClip = c.clip;
        gun->ammoRequired = c.required;
        gun->ammoType = SHELLS;
        gun->powerAmmo = c.powerAmmo;
        // Launched shots are counted as a difference, so the row does not depend on the world
        // holding no projectiles beforehand.
        const size_t before = Projectiles().size();
        if (std::string(c.event) == "launch") {
            Launch(gun, c.amount, 0.0f, 0.0f, 1.0f, c.damagePower);
        } else {
            gun->ProcessEvent(Event(c.event), c.amount);
        }
        EXPECT_EQ(gun->AmmoInClip(), c.clipAfter) << c.name;
        EXPECT_EQ(player->inventory.ammo[SHELLS], c.inventoryAfter) << c.name;
        const std::vector<LoggedProjectile*> launched = Projectiles();
        ASSERT_EQ(launched.size() - before, static_cast<size_t>(c.launched)) << c.name;
        if (c.launched > 0) {
            EXPECT_EQ(launched.back()->damagePower, c.launchedPower) << c.name;
        }
        // Removal is posted as an event and takes effect in the frame below; the next row then
        // starts without this row's gun and shots.
        gun->PostEventMS(&EV_Remove, 0);
        for (LoggedProjectile* projectile : launched) {
            projectile->PostEventMS(&EV_Remove, 0);
        }
        Frame();
    }
}

// Available ammunition is counted in whole shots: 7 shells at 2 per shot give 3, whereas the total
// count stays at the raw 7.
TEST_F(WeaponFiring, TheAmmunitionQueriesAnswerAsFloats) {
    WeaponProbe* gun = EquippedGun(7);
    gun->ammoType = SHELLS;
    gun->ammoRequired = 2;
    gun->clipSize = 6;
    gun->ammoClip = 4;
    const struct {
        const char* event;
        float value;
    } cases[] = {{"ammoInClip", 4.0f}, {"ammoAvailable", 3.0f}, {"totalAmmoCount", 7.0f}, {"clipSize", 6.0f}};
    for (const auto& c : cases) {
        // Each call leaves its answer in the script program's single return slot, so it has to be
        // read before the next call.
        Call(gun, c.event);
        EXPECT_EQ(ReturnedFloat(), c.value) << c.event;
    }
    EXPECT_EQ(gun->AmmoAvailable(), 3);
}

TEST_F(WeaponFiring, ABurstSpreadsInsideItsConeFromOneSafeLaunchPoint) {
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    gun->ammoType = SHELLS;
    gun->ammoRequired = 1;
    // Eight shots, a spread of 10 degrees, a fuse offset of 0.5, launch power 2 and damage power
    // 1. The test projectile only records these, so it stays where it was spawned.
    Launch(gun, 8, 10.0f, 0.5f, 2.0f, 1.0f);
    const std::vector<LoggedProjectile*> shots = Projectiles();
    ASSERT_EQ(shots.size(), 8u);
    // The view axis is the identity, so straight ahead is +x and the x part of a unit direction is
    // the cosine of its angle from the view. Inside the cone it is therefore at least cos(10
    // degrees), about 0.985.
    const float coneCos = std::cos(10.0f * zkMath::DEG2RAD);
    int distinct = 0;
    for (const LoggedProjectile* shot : shots) {
        EXPECT_EQ(shot->createdBy, player);
        EXPECT_EQ(shot->createStart, gun->playerViewOrigin)
            << "created at the muzzle, the view when not from the barrel";
        EXPECT_NEAR(shot->launchDir.Length(), 1.0f, 1e-5f);
        EXPECT_GE(shot->launchDir.x, coneCos - 1e-5f) << "inside the 10 degree cone";
        EXPECT_EQ(shot->launchStart, shots[0]->launchStart) << "every shot leaves from the first one's point";
        EXPECT_EQ(shot->launchDir, shot->createDir);
        EXPECT_EQ(shot->fuseOffset, 0.5f);
        EXPECT_EQ(shot->launchPower, 2.0f);
        // Counts the shots whose direction differs from the first one's. The first never differs
        // from itself, so 7 is the highest possible count; the spread varies, and one difference
        // is enough.
        distinct += shot->launchDir != shots[0]->launchDir ? 1 : 0;
    }
    EXPECT_GT(distinct, 0) << "the shots spread";
    EXPECT_EQ(shots[0]->launchStart, gun->playerViewOrigin + zkVec3(2, 0, 0)) << "nothing is in the way";
    // The projectile count rises with each shot, but the firing feedback checked below comes once
    // for the whole burst.
    EXPECT_EQ(player->numProjectilesFired, 8);
    EXPECT_EQ(gameLocal.GetAlertEntity(), player) << "a loud launch alerts the AI";
    EXPECT_EQ(gun->launchTime, gameLocal.clientFrameTime);
    EXPECT_EQ(player->weaponFirings, 1);
}

TEST_F(WeaponFiring, AMuzzleInsideAWallLaunchesFromItsNearSide) {
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    // The eye is 1 unit short of the wall. The usual launch point 2 units ahead would be at x -69,
    // inside the stone, so the launch has to pull it back.
    gun->playerViewOrigin = zkVec3(-71.0f, -100.0f, -36.0f);
    Launch(gun, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::vector<LoggedProjectile*> shots = Projectiles();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_LT(shots[0]->launchStart.x, -70.0f) << "the stone wall begins at x -70";
    // The lower bound keeps the point close to the wall instead of, say, back at the player's
    // origin at x -100.
    EXPECT_GT(shots[0]->launchStart.x, -90.0f);
}

TEST_F(WeaponFiring, SilentFireAlertsNobodyAndTheKickAddsUpToItsCap) {
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    gun->silentFire = true;
    gun->muzzleKickTime = 100;
    gun->muzzleKickMaxTime = 250;
    // No frame runs between the launches, so this time holds for all three and the kicks add up
    // from it.
    const int now = gameLocal.clientFrameTime;
    // Each launch adds 100 to the kick's end. The third would reach 300 past now and is held at
    // the maximum of 250.
    const int expected[] = {now + 100, now + 200, now + 250};
    for (int kick : expected) {
        Launch(gun, 1, 0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(gun->kickEndTime, kick);
    }
    EXPECT_EQ(gameLocal.GetAlertEntity(), nullptr);
}

TEST_F(WeaponFiring, ABurstOfNoShotsStillEjectsBrassAndFlashes) {
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    // Joints are looked up by name in the gun's view model, whose skeleton the fixture builds with
    // a flash and an eject joint.
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    gun->ejectJointView = gun->animator.GetJointHandle("eject");
    gun->brassDelay = 32;
    gun->muzzleFlash.radiusExtents[0] = 40.0f;
    const ScopedCVarValue flashes(g_muzzleFlash, 1);
    const ScopedCVarValue brassShown(g_showBrass, 1);
    Launch(gun, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Projectiles().empty());
    // -1 is the handle of a light that does not exist.
    EXPECT_NE(gun->muzzleFlashHandle, -1) << "the muzzle flash shows";
    EXPECT_EQ(gun->muzzleFlashEnd, gameLocal.time + 250);
    EXPECT_EQ(CountOf(zkDebris::Type), 0) << "the brass waits for its delay";
    // The brass is ejected by a delayed event, which needs game time to pass; four frames are
    // enough for a delay of 32.
    for (int frame = 0; frame < 4; frame++) {
        Frame();
    }
    EXPECT_EQ(CountOf(zkDebris::Type), 1);
}

// Three obstacles in turn: a hidden weapon is silently ignored, a missing projectile definition
// prints a warning and returns, and a definition of the wrong class raises a game error.
TEST_F(WeaponFiring, WhatStopsALaunchBeforeItStarts) {
    WeaponProbe* gun = EquippedGun();
    Launch(gun, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Projectiles().empty()) << "a hidden weapon does nothing";
    EXPECT_EQ(player->weaponFirings, 0);

    gun->Show();
    gun->projectileDict.Clear();
    // The output is emptied first, so that a match below can only come from this launch.
    TestHost().common.Clear();
    Launch(gun, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(TestHost().common.Output().find("No projectile defined on 'weapon_tester'"), std::string::npos)
        << TestHost().common.Output();
    EXPECT_EQ(player->weaponFirings, 0);

    WeaponProbe* wrong = SpawnGun("weapon_wrong_projectile", "wrong");
    wrong->Equip(player);
    wrong->Show();
    // The error names the offending definition, which this gun gives as its projectile although it
    // is brass.
    EXPECT_EQ(ErrorOf([&] { Launch(wrong, 1, 0.0f, 0.0f, 1.0f, 1.0f); }), "'brass_tester' is not an zkProjectile");
}

TEST_F(WeaponFiring, ANetworkClientSpendsNothingAndSpawnsNothing) {
    WeaponProbe* gun = EquippedGun(10);
    gun->Show();
    gun->ammoType = SHELLS;
    gun->ammoRequired = 1;
    // The flag is raised only after the gun has been spawned and equipped, and lowered again
    // before the checks, so just the launch and the creation run as a client.
    gameLocal.isClient = true;
    Launch(gun, 4, 5.0f, 0.0f, 1.0f, 1.0f);
    Call(gun, "createProjectile");
    EXPECT_EQ(ReturnedEntity(), nullptr);
    gameLocal.isClient = false;
    EXPECT_TRUE(Projectiles().empty());
    EXPECT_EQ(player->inventory.ammo[SHELLS], 10);
    EXPECT_EQ(player->weaponFirings, 1) << "the owner still feels the shot";
}

// A projectile may be created while the weapon is still hidden; it waits, hidden and bound to the
// player, until a launch uses it up.
TEST_F(WeaponFiring, AProjectileMadeInAdvanceIsTheNextOneLaunched) {
    WeaponProbe* gun = EquippedGun();
    Call(gun, "createProjectile");
    zkEntity* made = ReturnedEntity();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsHidden());
    EXPECT_EQ(made->GetBindMaster(), player);
    EXPECT_EQ(gun->PendingProjectile(), made);
    gun->Show();
    // Two shots from one waiting projectile: the first shot takes it, the second has to spawn its
    // own.
    Launch(gun, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::vector<LoggedProjectile*> shots = Projectiles();
    ASSERT_EQ(shots.size(), 2u) << "one made in advance and one spawned";
    // The list is in entity slot order, and the projectile made earlier is expected in the lower
    // slot.
    EXPECT_EQ(static_cast<zkEntity*>(shots[0]), made);
    EXPECT_EQ(shots[0]->launched, 1);
    EXPECT_FALSE(made->IsHidden());
    // Launching has to release the projectile from the player, or it would go on moving with its
    // bind master.
    EXPECT_EQ(made->GetBindMaster(), nullptr);
    EXPECT_EQ(gun->PendingProjectile(), nullptr);
}

TEST_F(WeaponFiring, BrassFliesFromTheEjectPortUpAndAside) {
    WeaponProbe* gun = EquippedGun();
    gun->ejectJointView = gun->animator.GetJointHandle("eject");
    const ScopedCVarValue brassShown(g_showBrass, 1);
    Call(gun, "ejectBrass");
    zkDebris* brass = nullptr;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent->IsType(zkDebris::Type)) {
            brass = static_cast<zkDebris*>(ent);
        }
    }
    ASSERT_NE(brass, nullptr);
    EXPECT_EQ(brass->GetOwner(), player);
    // With an identity view axis the brass gets 40 units along each of x, y and z.
    EXPECT_EQ(brass->GetPhysics()->GetLinearVelocity(), zkVec3(40, 40, 40));
    // The spin is not a fixed value, so only its limit of 10 in either direction on each axis is
    // checked.
    const zkVec3 spin = brass->GetPhysics()->GetAngularVelocity();
    for (int axis = 0; axis < 3; axis++) {
        EXPECT_LE(std::fabs(spin[axis]), 10.0f);
    }
}

TEST_F(WeaponFiring, BrassNeedsItsSettingTheShownGunAndAPort) {
    // Each row fails exactly one condition and meets the rest, so a row that ejects brass points
    // at the condition that was not respected.
    const struct {
        const char* name;
        bool showBrass;
        bool showGun;
        bool port;
        bool client;
    } cases[] = {
        {"brass switched off", false, true, true, false},
        {"the gun not shown", true, false, true, false},
        {"no eject port", true, true, false, false},
        {"a network client", true, true, true, true},
    };
    for (const auto& c : cases) {
        WeaponProbe* gun = EquippedGun(50, c.name);
        const ScopedCVarValue brassSetting(g_showBrass, c.showBrass ? 1 : 0);
        player->showWeaponViewModel = c.showGun;
        // -1 stands for a joint the model lacks.
        gun->ejectJointView = c.port ? gun->animator.GetJointHandle("eject") : -1;
        gameLocal.isClient = c.client;
        Call(gun, "ejectBrass");
        gameLocal.isClient = false;
        EXPECT_EQ(CountOf(zkDebris::Type), 0) << c.name;
    }
    player->showWeaponViewModel = true;
    const ScopedCVarValue brassShown(g_showBrass, 1);
    // Here every condition from the table is met, so the call gets as far as creating the brass
    // and fails on its class: this gun names a projectile as its brass.
    WeaponProbe* wrong = SpawnGun("weapon_wrong_projectile", "wrong");
    wrong->Equip(player);
    wrong->ejectJointView = wrong->animator.GetJointHandle("eject");
    EXPECT_EQ(ErrorOf([&] { Call(wrong, "ejectBrass"); }), "'projectile_tester' is not an zkDebris");
}

TEST_F(WeaponFiring, MeleeStrikesSoundByWhatTheyHit) {
    // The eye is at x -100 and the wall begins at -70, so a reach of 64 strikes it and a reach of
    // 8 falls short.
    const struct {
        const char* name;
        const char* target;  // "" strikes the stone wall
        const char* bleed;
        float distance;
        const char* sound;
        int damaged;
    } cases[] = {
        {"the stone wall", "", "0", 64.0f, "swing_stone", 0},
        {"a target of no surface type sounds as metal", "target_tester", "0", 64.0f, "swing_metal", 1},
        {"a bleeding target", "target_tester", "1", 64.0f, "swing_flesh", 1},
        {"out of reach", "", "0", 8.0f, "swing_miss", 0},
    };
    for (const auto& c : cases) {
        WeaponProbe* gun = EquippedGun(50, c.name);
        gun->meleeDistance = c.distance;
        gun->meleeDefName = "damage_melee_tester";
        StruckTarget* target = nullptr;
        // The target's box reaches 8 units either way from x -76, so its near face is at -84, 16
        // units from the eye, and the strike meets it before the wall.
        if (c.target[0] != '\0') {
            zkDict args;
            args.Set("classname", c.target);
            // Just short of the wall, centred on the line of the strike from the player's eye.
            args.Set("origin", (gun->playerViewOrigin + zkVec3(24, 0, 0)).ToString());
            args.Set("bleed", c.bleed);
            zkEntity* ent = nullptr;
            ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
            target = static_cast<StruckTarget*>(ent);
        }
        Frame();
        Call(gun, "melee");
        // The script gets the answer as a float: 1 when something took damage, 0 for the wall and
        // for a miss.
        EXPECT_EQ(ReturnedFloat(), static_cast<float>(c.damaged)) << c.name;
        ASSERT_FALSE(gun->sounds.empty()) << c.name;
        EXPECT_EQ(gun->sounds.back().shader, c.sound) << c.name;
        EXPECT_EQ(gun->sounds.back().channel, 4) << c.name;
        EXPECT_TRUE(gun->sounds.back().broadcast) << c.name;
        if (target != nullptr) {
            EXPECT_EQ(target->blows, 1) << c.name;
            EXPECT_EQ(target->lastDamage, "damage_melee_tester") << c.name;
            EXPECT_EQ(target->lastAttacker, player) << c.name;
            EXPECT_EQ(target->lastDir, zkVec3(1, 0, 0)) << c.name;
            EXPECT_NEAR(target->lastImpulse.x, 100.0f, 1e-3f) << "pushed away from the striker: " << c.name;
            target->PostEventMS(&EV_Remove, 0);
        }
        // The posted removals run in the frames below, so that this row's target is not standing
        // in the way of the next strike.
        gun->PostEventMS(&EV_Remove, 0);
        for (int frame = 0; frame < 13; frame++) {
            Frame();
        }
    }
}

// On a map whose world forbids weapons, a strike on an actor or a body attachment does nothing at all: no push, no
// damage, no sound and no fire feedback for the striker; anything else is struck as usual.
TEST_F(WeaponFiring, OnAMapWithoutWeaponsAStrikeLeavesActorsAndAttachmentsAlone) {
    // The strikes look at the world's spawn arguments, so the key has to be set before the first
    // of them.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
    gunDecls.AddDefinitions("entityDef attachment_tester { \"classname\" \"attachment_tester\" "
                            "\"spawnclass\" \"zkAFAttachment\" }\n");
    const struct {
        const char* classname;
        int damaged;
    } cases[] = {
        {"attachment_tester", 0},
        {"target_tester", 1},
    };
    for (const auto& c : cases) {
        WeaponProbe* gun = EquippedGun(50, c.classname);
        gun->meleeDistance = 64.0f;
        gun->meleeDefName = "damage_melee_tester";
        zkDict args;
        args.Set("classname", c.classname);
        args.Set("origin", (gun->playerViewOrigin + zkVec3(24, 0, 0)).ToString());
        zkEntity* target = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &target)) << c.classname;
        // Both classes get the same box and the damage flag, so the attachment is within reach and
        // could be hurt; only the map's rule can account for the different outcomes.
        GiveBox(target, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), CONTENTS_SOLID);
        target->entityFlags.takedamage = true;
        Frame();
        // The player's firing count carries over from row to row, so the strike is measured as a
        // difference.
        const int firings = player->weaponFirings;
        Call(gun, "melee");
        EXPECT_EQ(ReturnedFloat(), static_cast<float>(c.damaged)) << c.classname;
        EXPECT_EQ(gun->sounds.empty(), c.damaged == 0) << c.classname;
        EXPECT_EQ(player->weaponFirings - firings, c.damaged) << "the striker's fire feedback: " << c.classname;
        // The cast holds only for the test target. The attachment is of another class and must not
        // be read as one.
        if (c.damaged != 0) {
            EXPECT_EQ(static_cast<StruckTarget*>(target)->blows, 1);
            EXPECT_NEAR(static_cast<StruckTarget*>(target)->lastImpulse.x, 100.0f, 1e-3f);
        }
        target->PostEventMS(&EV_Remove, 0);
        gun->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(WeaponFiring, ASecondStrikeWithinTheIntervalIsSilentAndLeavesNoMark) {
    WeaponProbe* gun = EquippedGun();
    gun->meleeDistance = 64.0f;
    // Game time has to move past the start before the first strike, or that strike would not count
    // as outside the interval.
    Frame();
    Call(gun, "melee");
    ASSERT_EQ(gun->sounds.size(), 1u) << "a strike after the start of the game";
    EXPECT_EQ(gun->nextStrikeTime, gameLocal.time + 200);
    EXPECT_NEAR(gun->strikePos.x, -70.0f, 0.5f) << "at the stone wall";
    const int markedUntil = gun->nextStrikeTime;
    // One frame later the 200 ms have not run out. The second strike still happens, and updates
    // strikeTime, but starts no sound and leaves the mark's time as it was.
    Frame();
    Call(gun, "melee");
    EXPECT_EQ(gun->sounds.size(), 1u) << "no sound within 200 ms";
    EXPECT_EQ(gun->nextStrikeTime, markedUntil) << "and no new mark";
    EXPECT_EQ(gun->strikeTime, gameLocal.time);
    // Enough frames to pass the end of the interval, so that the third strike is heard again.
    for (int frame = 0; frame < 13; frame++) {
        Frame();
    }
    Call(gun, "melee");
    EXPECT_EQ(gun->sounds.size(), 2u);
}

// With weapon debugging on, a strike shows its trace in yellow and what it hit in red, both for 100 ms.
TEST_F(WeaponFiring, ADebuggedStrikeDrawsItsTraceAndTheStruckBoundsForATenthOfASecond) {
    WeaponProbe* gun = EquippedGun();
    gun->meleeDistance = 64.0f;
    gun->meleeDefName = "damage_melee_tester";
    zkDict args;
    args.Set("classname", "target_tester");
    args.Set("origin", (gun->playerViewOrigin + zkVec3(24, 0, 0)).ToString());
    zkEntity* target = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &target));
    Frame();
    // Drawings from the spawn and the frame are dropped, and debugging is switched on only
    // afterwards, so the lists hold nothing but what the strike draws.
    renderWorld.drawn.clear();
    renderWorld.boundsLifetimes.clear();
    const ScopedCVarValue debugged(g_debugWeapon, 1);
    Call(gun, "melee");
    ASSERT_EQ(ReturnedFloat(), 1.0f) << "the strike reached the target";
    const zkVec3& eye = gun->playerViewOrigin;
    // The line is drawn to the full reach of 64, although the strike already stops at the target's
    // near face, 16 units away.
    const zkVec3 reach = eye + zkVec3(64, 0, 0);
    const zkBounds& struck = target->GetPhysics()->GetAbsBounds();
    // Builds the text in the form the render world logs it. The casts to double match what %g
    // expects.
    const auto text = [](const char* format, const zkVec3& a, const zkVec3& b) {
        char buffer[160];
        std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(a.x), static_cast<double>(a.y),
                      static_cast<double>(a.z), static_cast<double>(b.x), static_cast<double>(b.y),
                      static_cast<double>(b.z));
        return std::string(buffer);
    };
    const std::string line = text("line 1 1 0 1 %g %g %g to %g %g %g", eye, reach);
    const std::string bounds = text("bounds 1 0 0 1 %g %g %g %g %g %g", struck.min, struck.max);
    const std::vector<std::string> expected = {line, bounds};
    EXPECT_EQ(renderWorld.drawn, expected);
    // A single entry also shows that bounds were drawn just once.
    EXPECT_EQ(renderWorld.boundsLifetimes, std::vector<int>{100});
}

TEST_F(WeaponFiring, MeleeNeedsItsDefinition) {
    WeaponProbe* gun = SpawnGun("weapon_without_projectile");
    gun->Equip(player);
    // The error names the weapon's definition, not the spawned entity, which is called "gun".
    EXPECT_EQ(ErrorOf([&] { Call(gun, "melee"); }), "No meleeDef on 'weapon_without_projectile'");
}

}  // namespace
}  // namespace weapontest
