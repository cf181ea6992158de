// The hand-held fire controller: ammunition from the owner and the clip,
// the ammo-type table's faults, barrels in turn, the muzzle kick, aim
// bending toward what the owner looks at, brass, and the cycle list.

#include <gtest/gtest.h>

#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"

namespace gameweapontest {
namespace {

using GameWeaponFire = GameWeaponWorld;

// Checks the cycle list by itself, then the hand-held fire controller, both as weapon definitions
// set it up and as filled by hand from a small dictionary. Ammunition sits in two places: the
// tests write the player's inventory directly and change the clip through AddToClip, where a
// negative amount takes rounds out. Where the clip matters the inventory is filled before the
// weapon is made, because the set-up loads the clip from it. The aiming tests place player and gun
// before a wall and refresh the eye trace by hand, since the launch axis is bent toward what that
// trace found.
TEST(CycleList, HandsOutItsElementsInTurnStartingAfterTheCurrentOne) {
    wqCycleList<int> list;
    for (int i : {10, 20, 30}) {
        list.Append(i);
    }
    EXPECT_EQ(list.Current(), 10);
    // Next moves first and then returns, so the first element appears only after a full round. The
    // barrels of a weapon follow the same order.
    EXPECT_EQ(list.Next(), 20);
    EXPECT_EQ(list.Next(), 30);
    EXPECT_EQ(list.Next(), 10);
    // Current reads without moving on, so it repeats what the last Next returned.
    EXPECT_EQ(list.Current(), 10);
    list.Clear();
    list.Append(5);
    EXPECT_EQ(list.Next(), 5) << "one element is always the next";
}

TEST_F(GameWeaponFire, AnAmmoTypeOutsideTheTableStopsTheGame) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    const struct {
        const char* fireInfo;
        const char* error;
    } cases[] = {
        {"fireinfo_farammo", "Ammo type 'ammo_far' value out of range.  Maximum ammo types is 16.\n"},
        {"fireinfo_belowammo", "Ammo type 'ammo_below' value out of range.  Maximum ammo types is 16.\n"},
        {"fireinfo_unknownammo", "Unknown ammo type 'ammo_nowhere'"},
    };
    for (const auto& c : cases) {
        // A new controller for each case, so nothing an aborted Init left behind reaches the next
        // one.
        wqWeaponFireController controller;
        // The whole error text is compared, including the newline that two of the messages end
        // with.
        EXPECT_EQ(ErrorOf([&] { controller.Init(gameLocal.FindEntityDefDict(c.fireInfo, false), gun, player); }),
                  c.error)
            << c.fireInfo;
    }
    wqWeaponFireController none;
    zkDict noType;
    // A missing "ammoType" is no error, unlike an unknown name: it gives type 0.
    none.Init(&noType, gun, player);
    EXPECT_EQ(none.GetAmmoType(), 0) << "an empty type is \"ammo_none\"";
}

TEST_F(GameWeaponFire, TheFireInfoKeysAreRead) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    const wqWeaponFireController* controller = gun->GetFireController();
    EXPECT_EQ(controller->GetAmmoType(), SHELLS);
    EXPECT_EQ(controller->GetClipSize(), 8);
    EXPECT_EQ(controller->GetLowAmmo(), 2);
    // Both kick times are in milliseconds, the unit of the game time they are added to.
    EXPECT_EQ(controller->GetMuzzleKickTime(), 100);
    EXPECT_EQ(controller->GetMuzzleKickMaxTime(), 250);
    // The near distance comes first and the far one second: closer than 20 the shot is not bent,
    // beyond 50 it is bent fully.
    EXPECT_EQ(controller->GetAimDist(), zkVec2(20, 50));
    EXPECT_EQ(controller->GetScriptFunction(), "Shoot");
    // Pointers are compared, so the controller must hold the definition's own dictionary and not a
    // copy.
    EXPECT_EQ(controller->GetBrassDict(), gameLocal.FindEntityDefDict("brass_gun", false));
    ASSERT_EQ(controller->GetBarrelJoints().Num(), 1);
    EXPECT_EQ(controller->GetBarrelJoints()[0].view, gun->animator.GetJointHandle("barrel"));
    EXPECT_EQ(controller->GetBarrelJoints()[0].world, -1) << "the world model has no model";
    gun->ProcessEvent(Event("getFireDelay"));
    EXPECT_FLOAT_EQ(ReturnedFloat(), 0.25f);
}

TEST_F(GameWeaponFire, AnUnknownBrassWarnsAndEjectsNothing) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // A name without a definition is a warning and not a game error, so the call returns and the
    // game goes on with no brass at all.
    gun->GetFireController()->SetBrass("brass_nowhere");
    EXPECT_NE(TestHost().common.Output().find("Unknown brass 'brass_nowhere'"), std::string::npos);
    EXPECT_EQ(gun->GetFireController()->GetBrassDict(), nullptr);
}

TEST_F(GameWeaponFire, WithoutAClipTheInventoryFeedsShotsAndAnEmptyClipStopsThem) {
    player->inventory.ammo[CELLS] = 5;
    wqWeapon* noClip = OwnedWeapon("weaponobj_double", "double");
    wqWeaponFireController* open = noClip->GetFireController();
    // Available ammunition is counted in whole shots: 5 / 2 rounds down to 2, and the odd cell
    // stays unused.
    EXPECT_EQ(open->AmmoAvailable(), 2) << "5 cells at 2 a shot";
    EXPECT_TRUE(open->HasAmmo());
    open->UseAmmo();
    EXPECT_EQ(player->inventory.ammo[CELLS], 3) << "a shot takes what it requires";
    EXPECT_EQ(open->GetAmmoInClip(), 0) << "no clip to count";

    player->inventory.ammo[SHELLS] = 30;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController* clipped = gun->GetFireController();
    // The set-up loaded 8 shells, so taking 8 leaves the clip at 0 while the inventory still holds
    // 30.
    clipped->AddToClip(-8);
    EXPECT_FALSE(clipped->HasAmmo()) << "an empty clip stops firing with shells in the inventory";
    // A refused shot reports false and must cost nothing, which the unchanged inventory shows.
    EXPECT_FALSE(clipped->Fire(vec3Zero));
    EXPECT_EQ(player->inventory.ammo[SHELLS], 30);
}

TEST_F(GameWeaponFire, AShotRequiringTwoTakesTwoFromTheInventoryAndOneFromTheClip) {
    player->inventory.ammo[SHELLS] = 10;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController controller;
    zkDict info;
    info.Set("ammoType", "ammo_shells");
    info.Set("ammoRequired", "2");
    info.Set("clipSize", "4");
    controller.Init(&info, gun, player);
    // The clip counts shots and the inventory counts rounds. Ten shells at two a shot make 5
    // shots, enough to load all 4.
    controller.AddToClip(4);
    ASSERT_EQ(controller.GetAmmoInClip(), 4);
    controller.UseAmmo();
    // One shot takes 2 from the inventory, 10 to 8, but 1 from the clip, 4 to 3.
    EXPECT_EQ(player->inventory.ammo[SHELLS], 8);
    EXPECT_EQ(controller.GetAmmoInClip(), 3);
}

// The script's "useAmmo" spends one shot whatever it is given; on an empty clip it takes no round it does not
// hold, so a reload still loads a full clip.
TEST_F(GameWeaponFire, TheScriptSpendingAShotOfAnEmptyClipLeavesItEmptyForAFullReload) {
    player->inventory.ammo[SHELLS] = 30;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController* controller = gun->GetFireController();
    ASSERT_EQ(controller->GetAmmoInClip(), 8);
    // The 5 would empty most of the clip if it were used; the clip goes from 8 to 7 and the
    // inventory from 30 to 29.
    gun->ProcessEvent(Event("useAmmo"), 5);
    EXPECT_EQ(controller->GetAmmoInClip(), 7) << "one shot, not the argument";
    EXPECT_EQ(player->inventory.ammo[SHELLS], 29);
    controller->AddToClip(-7);
    // If this call took the clip to -1, the reload of 8 below would end at 7, so the last
    // expectation guards the same rule.
    gun->ProcessEvent(Event("useAmmo"), 1);
    EXPECT_EQ(controller->GetAmmoInClip(), 0) << "an empty clip stays empty";
    gun->ProcessEvent(Event("addToClip"), 8);
    EXPECT_EQ(controller->GetAmmoInClip(), 8) << "a reload loads the whole clip";
}

TEST_F(GameWeaponFire, AddingToTheClipStopsAtTheClipSizeAndAtTheAvailableShots) {
    player->inventory.ammo[SHELLS] = 30;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController* controller = gun->GetFireController();
    // Leaves room for 2 rounds, so the next call meets both the clip size and the inventory as
    // limits.
    controller->AddToClip(-2);
    ASSERT_EQ(controller->GetAmmoInClip(), 6);
    player->inventory.ammo[SHELLS] = 4;
    // The result is the smallest of 6 + 5 = 11, the size 8 and the 4 available shots, so adding
    // can even lower the count, here from 6 to 4.
    controller->AddToClip(5);
    EXPECT_EQ(controller->GetAmmoInClip(), 4) << "size 8, clip 6, amount 5, 4 shots";
    player->inventory.ammo[SHELLS] = 30;
    // With plenty in the inventory the size is the limit: 4 + 5 = 9 is cut to 8.
    controller->AddToClip(5);
    EXPECT_EQ(controller->GetAmmoInClip(), 8);
    gun->ProcessEvent(Event("clipSize"));
    EXPECT_EQ(ReturnedFloat(), 8.0f);
}

// A fire that names no ammunition type draws on no inventory: its clip loads to the clip size and counts its shots.
TEST_F(GameWeaponFire, AClipOfUnlimitedAmmunitionLoadsToItsSizeAndFires) {
    gunDecls.AddDefinitions(
        "entityDef fireinfo_unlimited { \"ammoRequired\" \"1\" \"clipSize\" \"4\" }\n"
        "entityDef weaponobj_unlimited { \"spawnclass\" \"wqWeapon\" \"model\" \"gun\" \"scriptobject\" \"wq_gun\" "
        "\"def_fireInfo\" \"fireinfo_unlimited\" }\n");
    wqWeapon* gun = OwnedWeapon("weaponobj_unlimited");
    wqWeaponFireController* controller = gun->GetFireController();
    // The -1 is a mark and not an amount. It must be left out when the clip is limited by the
    // available shots, or the clip would load to -1.
    ASSERT_EQ(controller->AmmoAvailable(), -1) << "no ammunition type: unlimited";
    EXPECT_EQ(controller->GetAmmoInClip(), 4) << "set up with a full clip";
    EXPECT_TRUE(controller->HasAmmo());
    gun->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(controller->GetAmmoInClip(), 3) << "a shot takes one from the clip";
    controller->AddToClip(-3);
    EXPECT_FALSE(controller->HasAmmo()) << "an empty clip stops firing";
    // The request for 10 is cut to the clip size of 4; no inventory takes part.
    gun->ProcessEvent(Event("addToClip"), 10);
    EXPECT_EQ(controller->GetAmmoInClip(), 4) << "a reload fills the clip to its size";
}

TEST_F(GameWeaponFire, TwoBarrelsTakeTurnsShotByShot) {
    player->inventory.ammo[CELLS] = 20;
    wqWeapon* gun = OwnedWeapon("weaponobj_double");
    // The gun is fixed at the origin without rotation, so the joint positions read below stay
    // valid for the four launch points.
    gun->GetPhysics()->SetOrigin(zkVec3(0, 0, 0));
    gun->GetPhysics()->SetAxis(mat3Identity);
    zkVec3 barrel;
    zkVec3 flash;
    zkMat3 axis;
    ASSERT_TRUE(gun->GetJointWorldTransformByName("barrel", barrel, axis));
    ASSERT_TRUE(gun->GetJointWorldTransformByName("flash", flash, axis));
    // The two joints must lie apart, or the alternation could not be told from one barrel firing
    // each time.
    ASSERT_GT((barrel - flash).Length(), 1.0f);
    std::vector<zkVec3> origins;
    for (int shot = 0; shot < 4; shot++) {
        zkVec3 origin;
        // Asking for the launch point moves the barrel list on, so a second call for the same shot
        // would give the other barrel.
        gun->GetFireController()->ComputeLaunchPoint(origin, axis);
        origins.push_back(origin);
    }
    EXPECT_NEAR((origins[0] - flash).Length(), 0.0f, 1e-3f) << "the list hands out the second barrel first";
    EXPECT_NEAR((origins[1] - barrel).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((origins[2] - flash).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((origins[3] - barrel).Length(), 0.0f, 1e-3f);
}

TEST_F(GameWeaponFire, TheKickGrowsWithEachShotUpToItsMaximumAndFades) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController* controller = gun->GetFireController();
    const int now = gameLocal.time;
    // The time stands still between the shots, so the kicks add up: 100, 200, then 300 cut to the
    // maximum of 250.
    const int expected[] = {now + 100, now + 200, now + 250, now + 250};
    for (int end : expected) {
        // The end time is kept in the weapon and not in the controller, which is why the gun is
        // read here.
        controller->AddMuzzleKick();
        EXPECT_EQ(gun->muzzleKickEnd, end);
    }
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    // The strength is the time left over the maximum, 250 / 250 = 1. Origin and axis are changed
    // in place, so they are reset before each further call.
    controller->ApplyMuzzleKick(origin, axis);
    EXPECT_NEAR(origin.x, -2.0f, 1e-4f) << "the full kick at the maximum";
    EXPECT_NEAR(axis.ToAngles().pitch, 5.0f, 1e-3f);
    // Now 125 of 250 ms are left, so the offset halves from -2 to -1.
    gameLocal.time = now + 125;
    origin = vec3Zero;
    axis = mat3Identity;
    gun->ApplyMuzzleKick(origin, axis);
    EXPECT_NEAR(origin.x, -1.0f, 1e-4f) << "half the kick left";
    // At the end time itself nothing is left and the origin comes back untouched.
    gameLocal.time = now + 250;
    origin = vec3Zero;
    gun->ApplyMuzzleKick(origin, axis);
    EXPECT_EQ(origin, vec3Zero);

    wqWeaponFireController still;
    zkDict info;
    // The kick has a time and an offset but no maximum, so the maximum is what keeps the origin in
    // place.
    info.Set("muzzle_kick_time", "0.1");
    info.Set("muzzle_kick_offset", "3 0 0");
    still.Init(&info, gun, player);
    still.AddMuzzleKick();
    origin = vec3Zero;
    still.ApplyMuzzleKick(origin, axis);
    EXPECT_EQ(origin, vec3Zero) << "a kick maximum of 0 means no kick";
}

// The crosshair shows while the weapon is anything but rising, lowering or holstered and the owner is not in a
// cinematic; a fire info without "crosshair" never shows one.
TEST_F(GameWeaponFire, TheCrosshairFollowsTheWeaponsStatusAndTheOwnersCinematic) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    const wqWeaponFireController* controller = gun->GetFireController();
    const struct {
        const char* event;
        bool shows;
    } cases[] = {{"weaponReady", true},       {"weaponOutOfAmmo", true}, {"weaponReloading", true},
                 {"weaponHolstered", false},  {"weaponRising", false},   {"weaponLowering", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // The events are those the weapon's script uses to report its status; the controller reads
        // the status back from the weapon.
        gun->ProcessEvent(Event(c.event));
        player->inCinematic = false;
        EXPECT_EQ(controller->UsesCrosshair(), c.shows);
        player->inCinematic = true;
        // The cinematic hides the crosshair whatever the status is, so both are tried for each
        // event.
        EXPECT_FALSE(controller->UsesCrosshair()) << "not in a cinematic";
    }
    player->inCinematic = false;
    // Ready and outside a cinematic, the weapon allows a crosshair, so the missing key alone
    // accounts for the result below.
    gun->ProcessEvent(Event("weaponReady"));
    wqWeaponFireController plain;
    zkDict info;
    plain.Init(&info, gun, player);
    EXPECT_FALSE(plain.UsesCrosshair());
}

// A shot counts the owner's fired projectiles except on a multiplayer client, and in multiplayer holds the weapon
// for a second; the muzzle light is numbered after its owner.
TEST_F(GameWeaponFire, AShotCountsItsProjectilesAndInMultiplayerHoldsTheWeapon) {
    player->inventory.ammo[SHELLS] = 30;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeaponFireController controller;
    zkDict info;
    info.Set("ammoType", "ammo_shells");
    // One round buys the whole shot, however many projectiles it has, so 30 shells are plenty for
    // the three shots.
    info.Set("ammoRequired", "1");
    info.Set("numProjectiles", "3");
    controller.Init(&info, gun, player);
    EXPECT_EQ(controller.GetMuzzleFlashLight().lightNumber, player->entityNumber + wqPlayer::LIGHT_NUMBER_OFFSET);
    // In multiplayer a client holds the weapon but leaves the count alone; single player counts
    // and does not hold.
    const struct {
        bool multiplayer;
        bool client;
        int counted;
        bool held;
    } cases[] = {{false, false, 3, false}, {true, false, 3, true}, {true, true, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "multiplayer " << c.multiplayer << ", client " << c.client);
        gameLocal.isMultiplayer = c.multiplayer;
        gameLocal.isServer = c.multiplayer && !c.client;
        gameLocal.isClient = c.client;
        // Cleared before each shot, so a 0 afterwards means this shot set no block and not that an
        // old one ran out.
        player->inventory.weaponSwitchBlockTime[1] = 0;
        // The counter keeps growing over the cases, so the difference is compared.
        const int before = player->numProjectilesFired;
        ASSERT_TRUE(controller.Fire(vec3Zero));
        EXPECT_EQ(player->numProjectilesFired - before, c.counted);
        EXPECT_EQ(player->inventory.weaponSwitchBlockTime[1], c.held ? gameLocal.time + 1000 : 0);
    }
}

// The player faces the stone wall (its face toward the room's middle at x -60) from a given distance; the
// weapon looks along -x.
class GameWeaponAim : public GameWeaponWorld {
protected:
    // The distance is measured along x from the wall's face: 35 puts the player at x -25. The gun
    // sits at the player's eye, so the trace starts there.
    wqWeapon* GunFacingWall(float distance) {
        wqWeapon* gun = OwnedWeapon("weaponobj_gun");
        player->GetPhysics()->SetOrigin(zkVec3(-60.0f + distance, 0, -100));
        gun->GetPhysics()->SetOrigin(player->GetEyePosition());
        gun->GetPhysics()->SetAxis(Facing());
        // Has to come after the moves, because the launch axis is computed from the stored trace
        // and would otherwise use the old position.
        gun->UpdateEyeTrace();
        return gun;
    }
    // A yaw of 180 degrees turns the forward axis from +x to -x, toward the wall.
    static zkMat3 Facing() { return zkAngles(0, 180, 0).ToMat3(); }
};

TEST_F(GameWeaponAim, ATargetNearerThanTheNearDistanceIsNotAimedAt) {
    wqWeapon* gun = GunFacingWall(10.0f);
    // Makes sure the trace met the wall; with nothing hit, an unbent shot would not show that the
    // near distance was the reason.
    ASSERT_LT(gun->GetEyeTrace().fraction, 1.0f);
    zkMat3 out;
    // The muzzle lies off the eye's line. With the launch point on that line the bent and the
    // straight direction would be the same, and the test would show nothing.
    const zkVec3 launch = player->GetEyePosition() + zkVec3(4, 6, -5);
    gun->GetFireController()->AdjustLaunchAxis(out, launch, Facing());
    EXPECT_NEAR((out[0] - Facing()[0]).Length(), 0.0f, 1e-4f);
}

TEST_F(GameWeaponAim, ATargetBeyondTheFarDistanceIsAimedAtExactly) {
    wqWeapon* gun = GunFacingWall(100.0f);
    const zkVec3 eye = player->GetEyePosition();
    const zkVec3 launch = eye + zkVec3(4, 6, -5);
    zkMat3 out;
    gun->GetFireController()->AdjustLaunchAxis(out, launch, Facing());
    // The aim point is where the eye's line meets the wall, and the shot must go there from the
    // muzzle, not run parallel to the view.
    zkVec3 expected = zkVec3(-60.0f, eye.y, eye.z) - launch;
    expected.Normalize();
    EXPECT_NEAR((out[0] - expected).Length(), 0.0f, 1e-3f) << out[0].ToString();
    // The wall is 104 units from the muzzle along x and the offset is about 7.8 units, so the
    // direction differs by roughly 0.075.
    EXPECT_GT((out[0] - Facing()[0]).Length(), 0.05f) << "the shot is bent";
}

TEST_F(GameWeaponAim, BetweenTheDistancesTheShotIsBentPartWay) {
    wqWeapon* gun = GunFacingWall(35.0f);
    const zkVec3 eye = player->GetEyePosition();
    const zkVec3 launch = eye + zkVec3(4, 6, -5);
    zkMat3 out;
    gun->GetFireController()->AdjustLaunchAxis(out, launch, Facing());
    zkVec3 full = zkVec3(-60.0f, eye.y, eye.z) - launch;
    full.Normalize();
    zkVec3 half;
    // The weight is (35 - 20) / (50 - 20) = 0.5, applied between the straight and the fully bent
    // direction; the blend is shorter than one, so it is normalized.
    half.Lerp(Facing()[0], full, 0.5f);
    half.Normalize();
    EXPECT_NEAR((out[0] - half).Length(), 0.0f, 5e-3f) << "35 units lie half way from 20 to 50";
}

// What stands 70 units in front of a player 100 units from the wall decides the aim point: an open portal counts as
// nothing to aim at (the shot heads for the point 1024 units along the aim); a body is a hit of the eye trace, so the
// shot is aimed along the second trace, which passes bodies' boxes (it meets render models) and ends on the wall.
TEST_F(GameWeaponAim, WhatStandsInFrontDecidesTheAimPoint) {
    struct aimCase_t {
        const char* defName;
        bool aimsAtTheWall;
    };
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    player->GetPhysics()->SetOrigin(zkVec3(40, 0, -100));
    const zkVec3 eye = player->GetEyePosition();
    for (const aimCase_t& c : {aimCase_t{"aim_portal", false}, aimCase_t{"aim_body", true}}) {
        SCOPED_TRACE(c.defName);
        // The entity stands at x -30, between the eye at x 40 and the wall at x -60.
        zkEntity* inFront = SpawnInTheWay(c.defName, eye + zkVec3(-70, 0, 0));
        ASSERT_NE(inFront, nullptr);
        gun->GetPhysics()->SetOrigin(eye);
        gun->GetPhysics()->SetAxis(Facing());
        // The trace has to be taken again with this entity in the room, or it would still describe
        // the previous case.
        gun->UpdateEyeTrace();
        const zkVec3 launch = eye + zkVec3(4, 6, -5);
        zkMat3 out;
        gun->GetFireController()->AdjustLaunchAxis(out, launch, Facing());
        const zkVec3 aimPoint =
            c.aimsAtTheWall ? zkVec3(-60.0f, eye.y, eye.z) : eye + Facing()[0] * wqWeapon::EYE_TRACE_LENGTH;
        zkVec3 expected = aimPoint - launch;
        expected.Normalize();
        EXPECT_NEAR((out[0] - expected).Length(), 0.0f, 1e-3f) << out[0].ToString();
        // Removed before the next pass, so the body is tested without the portal in front of the
        // same wall.
        delete inFront;
    }
}

TEST_F(GameWeaponFire, BrassLeavesTheEjectJointOnlyWithShowBrass) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // Counts the debris in the whole entity list, whose free slots are null.
    const auto brassCount = [] {
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            count += ent != nullptr && ent->IsType(zkDebris::Type) ? 1 : 0;
        }
        return count;
    };
    {
        // The braces end the scope of the setting, so the earlier value is back before brass is
        // turned on below.
        const ScopedCVarValue brassOff(g_showBrass, 0);
        gun->ProcessEvent(Event("ejectBrass"));
        EXPECT_EQ(brassCount(), 0);
    }
    const ScopedCVarValue brassOn(g_showBrass, 1);
    gun->ProcessEvent(Event("ejectBrass"));
    ASSERT_EQ(brassCount(), 1);
    zkVec3 eject;
    zkMat3 axis;
    gun->GetJointWorldTransformByName("eject", eject, axis);
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent->IsType(zkDebris::Type)) {
            EXPECT_NEAR((ent->GetPhysics()->GetOrigin() - eject).Length(), 0.0f, 1.0f);
            EXPECT_EQ(static_cast<zkDebris*>(ent)->GetOwner(), player);
            // Each machine makes its own brass, so the casing must not be sent in snapshots.
            EXPECT_FALSE(ent->IsNetworkSynced());
        }
    }
    gameLocal.isClient = true;
    // Brass is still switched on, so the repeated frame is the reason that the count stays at 1.
    gameLocal.isNewClientFrame = false;
    gun->ProcessEvent(Event("ejectBrass"));
    EXPECT_EQ(brassCount(), 1) << "a client predicting a frame again ejects nothing";
}

}  // namespace
}  // namespace gameweapontest
