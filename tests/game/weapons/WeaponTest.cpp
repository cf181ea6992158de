// The weapon entity: spawning, its script object and thread, the status the
// script reports, raise, lower and reload requests, animations, the
// muzzle-flash lights and clearing; and a whole raise-fire-reload-strike-lower
// round on the player.

#include <gtest/gtest.h>

#include <string>

#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "tests/game/weapons/WeaponFixture.h"
#include "tests/game/support/GameFakes.h"

namespace weapontest {

// The classes come from the fixture header and are registered with the type system here, in one
// source file, since a second definition would clash at linking. The block stands in weapontest
// and not in the unnamed namespace, because members must be defined in a namespace enclosing their
// class. The empty bodies add no event handlers, so events go to those of the base class.
ZK_CLASS_DECLARATION(zkWeapon, WeaponProbe)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkProjectile, LoggedProjectile)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, StruckTarget)
ZK_END_CLASS

namespace {

using Weapon = WeaponWorld;

TEST_F(Weapon, SpawnsHolsteredHiddenWithAWorldModelAndAThreadOfItsOwn) {
    WeaponProbe* gun = SpawnGun();
    EXPECT_EQ(gun->GetStatus(), zkWeapon::WP_HOLSTERED);
    EXPECT_TRUE(gun->IsHolstered());
    EXPECT_FALSE(gun->IsReady());
    EXPECT_TRUE(gun->IsHidden()) << "setting the view model hides the weapon";
    EXPECT_TRUE(gun->IsNetworkSynced());
    zkEntity* model = gun->GetWorldModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetType(), &zkAnimatedEntity::Type);
    EXPECT_TRUE(model->IsNetworkSynced());
    ASSERT_NE(gun->thread, nullptr);
    EXPECT_FALSE(gun->scriptObject.HasObject()) << "the script object waits for the owner";
    // Negative means a signed field, so the clip travels in seven bits with a range of -64 to 63.
    EXPECT_EQ(gun->GetClipBits(), -7);
    EXPECT_EQ(gun->AmmoAvailable(), 0) << "nothing is available without an owner";
}

TEST_F(Weapon, OnANetworkClientTheWorldModelIsLeftToTheServer) {
    gameLocal.isClient = true;
    // The client flag is on just for the spawn, where the choice to make a world model falls.
    WeaponProbe* gun = SpawnGun();
    gameLocal.isClient = false;
    EXPECT_EQ(gun->GetWorldModel(), nullptr);
    EXPECT_NE(gun->thread, nullptr);
}

TEST_F(Weapon, StatusEventsSetTheStatusAndClearTheRequestFlags) {
    // raiseAfter and lowerAfter are the request flags left after the event, both being 1 before
    // it. Ready, out of ammo and lowering take back the raise request, holstered and rising the
    // lower request, and reloading touches neither.
    const struct {
        const char* event;
        int status;
        bool ready;
        int raiseAfter;
        int lowerAfter;
    } cases[] = {
        {"weaponReady", 0, true, 0, 1},      {"weaponOutOfAmmo", 1, true, 0, 1}, {"weaponReloading", 2, true, 1, 1},
        {"weaponHolstered", 3, false, 1, 0}, {"weaponRising", 4, false, 1, 0},   {"weaponLowering", 8, false, 0, 1},
    };
    WeaponProbe* gun = EquippedGun();
    // A hidden weapon is not ready whatever its status, and a spawned gun starts hidden, so it has
    // to be shown for the ready column to hold.
    gun->Show();
    for (const auto& c : cases) {
        gun->SetScriptBool("WEAPON_RAISEWEAPON", true);
        gun->SetScriptBool("WEAPON_LOWERWEAPON", true);
        Call(gun, c.event);
        EXPECT_EQ(gun->GetStatus(), c.status) << c.event;
        EXPECT_EQ(gun->IsReady(), c.ready) << c.event;
        EXPECT_EQ(gun->ScriptBool("WEAPON_RAISEWEAPON"), c.raiseAfter) << c.event;
        EXPECT_EQ(gun->ScriptBool("WEAPON_LOWERWEAPON"), c.lowerAfter) << c.event;
    }
    // This rests on weaponLowering being the last row; a row added after it could change the
    // owner's state.
    EXPECT_EQ(player->weaponScriptState, "LowerWeapon") << "lowering switches the owner's script state";
    Call(gun, "weaponRising");
    EXPECT_EQ(player->weaponScriptState, "RaiseWeapon");
}

TEST_F(Weapon, AHiddenOrLoweredWeaponIsNeverReady) {
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    Call(gun, "weaponReady");
    ASSERT_TRUE(gun->IsReady());
    gun->HideWeapon();
    EXPECT_FALSE(gun->IsReady());
    EXPECT_TRUE(gun->GetWorldModel()->IsHidden());
    EXPECT_EQ(gun->muzzleFlashEnd, 0);
}

TEST_F(Weapon, RequestsRaiseTheScriptFlagsOnlyOnceLinked) {
    WeaponProbe* gun = EquippedGun();
    // Just the link mark is cleared. The script object stays, so its flags can still be read and
    // show 0, where a missing object would give -1.
    gun->scriptLinked = false;
    gun->RaiseWeapon();
    gun->LowerWeapon();
    gun->Reload();
    for (const char* flag : {"WEAPON_RAISEWEAPON", "WEAPON_LOWERWEAPON", "WEAPON_RELOAD"}) {
        EXPECT_EQ(gun->ScriptBool(flag), 0) << flag;
    }
    gun->scriptLinked = true;
    gun->RaiseWeapon();
    gun->LowerWeapon();
    gun->Reload();
    for (const char* flag : {"WEAPON_RAISEWEAPON", "WEAPON_LOWERWEAPON", "WEAPON_RELOAD"}) {
        EXPECT_EQ(gun->ScriptBool(flag), 1) << flag;
    }
}

TEST_F(Weapon, WeaponStateNamesAScriptFunctionAndFireInAnyCaseMeansFiring) {
    WeaponProbe* gun = EquippedGun();
    gun->ProcessEvent(Event("weaponState"), "fire", 3);
    EXPECT_EQ(gun->idealState, "fire");
    EXPECT_TRUE(gun->IsFiring()) << "the name is compared with \"Fire\" without case";
    EXPECT_EQ(gun->animBlendFrames, 3);
    gun->ProcessEvent(Event("weaponState"), "Idle", 0);
    EXPECT_FALSE(gun->IsFiring());
    EXPECT_EQ(ErrorOf([&] { gun->ProcessEvent(Event("weaponState"), "Dance", 0); }),
              "Can't find function 'Dance' in object 'weapon_tester'");
}

TEST_F(Weapon, TheScriptConstructorRunsOnTheWeaponThreadAndClearRunsTheDestructor) {
    WeaponProbe* gun = EquippedGun();
    EXPECT_EQ(gun->ScriptFloat("inits"), 1.0f);
    EXPECT_EQ(gun->idealState, "Raise") << "the constructor asked for its first state";
    const ScopedCVarValue developing(::developer, 1);
    TestHost().common.Clear();
    gun->Clear();
    EXPECT_EQ(TestHost().common.Output(), "gun put away\n") << "the destructor prints on the developer console";
    EXPECT_FALSE(gun->scriptObject.HasObject()) << "Clear frees the script object after its destructor";
    // -1 means there is no script object, as against 0 for a flag that is off.
    EXPECT_EQ(gun->ScriptBool("WEAPON_ATTACK"), -1);
    EXPECT_FALSE(gun->scriptLinked);
    EXPECT_EQ(gun->GetStatus(), zkWeapon::WP_HOLSTERED);
    EXPECT_EQ(gun->idealState, "");
    TestHost().common.Clear();
    gun->ProcessEvent(&EV_Weapon_Clear);
    EXPECT_EQ(TestHost().common.Output(), "") << "without a script object there is no destructor to run";
}

TEST_F(Weapon, AScriptObjectWithoutConstructorStopsTheGame) {
    WeaponProbe* gun = SpawnGun();
    gun->scriptObject.SetType("weapon_without_constructor");
    EXPECT_EQ(ErrorOf([&] { gun->RunScriptConstructor(); }),
              "Missing constructor on 'weapon_without_constructor' for weapon");
}

TEST_F(Weapon, AnimationsPlayOnBothModelsAndReportWhenTheyEnd) {
    WeaponProbe* gun = EquippedGun();
    auto* model = static_cast<zkAnimatedEntity*>(gun->GetWorldModel());
    // The world model needs a model of its own before it can play; gun_world has a fire animation
    // but no raise.
    model->SetModel("gun_world");
    gun->ProcessEvent(Event("playAnim"), 1, "raise");
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    EXPECT_FALSE(gun->IsHidden()) << "an animation shows the weapon";
    // The end falls on the last frame: 25 frames have 24 steps of 1/24 s between them, which is
    // 1000 ms.
    EXPECT_EQ(gun->animDoneTime, gameLocal.time + 1000) << "25 frames at 24 a second";
    EXPECT_EQ(model->animator.CurrentAnim(1)->AnimNum(), 0) << "the world model has no raise";

    // animDone answers true once the time left fits into the blend. 24 frames are 1000 ms, and
    // time + 1000 - 1000 is now, so it is done; with 0 blend frames the full second is still to
    // come.
    gun->ProcessEvent(Event("animDone"), 1, 24);
    EXPECT_EQ(ReturnedFloat(), 1.0f) << "24 blend frames are the whole second";
    gun->ProcessEvent(Event("animDone"), 1, 0);
    EXPECT_EQ(ReturnedFloat(), 0.0f);

    // Blend frames serve one play: 6 is set and read back, and the next playAnim puts it to 0, so
    // a script has to set them again before the next play that should blend.
    gun->ProcessEvent(Event("setBlendFrames"), 1, 6);
    gun->ProcessEvent(Event("getBlendFrames"), 1);
    EXPECT_EQ(ReturnedFloat(), 6.0f);
    gun->ProcessEvent(Event("playAnim"), 1, "fire");
    EXPECT_EQ(gun->animBlendFrames, 0) << "a play uses the blend up";
    EXPECT_NE(model->animator.CurrentAnim(1)->AnimNum(), 0) << "the world model plays its fire too";

    TestHost().common.Clear();
    // A missing animation returns 0 just like a play that worked, so a script cannot tell them
    // apart by the result. The end time goes to 0, so that of the fire before it does not linger.
    gun->ProcessEvent(Event("playAnim"), 1, "juggle");
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    EXPECT_EQ(gun->animDoneTime, 0);
    EXPECT_NE(TestHost().common.Output().find("missing 'juggle' animation on"), std::string::npos)
        << TestHost().common.Output();
}

TEST_F(Weapon, AnInfluencedOwnerKeepsTheWeaponHiddenThroughAnimations) {
    WeaponProbe* gun = EquippedGun();
    player->influenceActive = 1;
    gun->ProcessEvent(Event("playCycle"), 1, "idle");
    EXPECT_TRUE(gun->IsHidden());
    EXPECT_EQ(ReturnedFloat(), 0.0f);
}

TEST_F(Weapon, LightParametersReachBothMuzzleFlashesUpToTwelve) {
    WeaponProbe* gun = EquippedGun();
    // Index 12 is the last one allowed; 13 and -1 below are the nearest values outside on either
    // side.
    gun->ProcessEvent(Event("setLightParm"), 12, 0.25f);
    EXPECT_EQ(gun->muzzleFlash.materialParms[12], 0.25f);
    EXPECT_EQ(gun->worldMuzzleFlash.materialParms[12], 0.25f);
    gun->ProcessEvent(Event("getLightParm"), 12);
    EXPECT_EQ(ReturnedFloat(), 0.25f);
    gun->ProcessEvent(Event("setLightParms"), 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(gun->worldMuzzleFlash.materialParms[3], 0.4f);
    EXPECT_EQ(gun->muzzleFlash.materialParms[0], 0.1f);
    for (int index : {13, -1}) {
        const std::string expected = "shader parm index (" + std::to_string(index) + ") out of range";
        EXPECT_EQ(ErrorOf([&] { gun->ProcessEvent(Event("setLightParm"), index, 1.0f); }), expected);
        EXPECT_EQ(ErrorOf([&] { gun->ProcessEvent(Event("getLightParm"), index); }), expected);
    }
}

TEST_F(Weapon, TheFlashlightAddsBothLightsOnceThenUpdatesThem) {
    WeaponProbe* gun = EquippedGun();
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    gun->ProcessEvent(Event("flashlight"), 1);
    EXPECT_TRUE(gun->IsLightOn());
    // Two lights are added, handle 0 and handle 1. The second call finds both handles set and
    // updates them; adding again would leave the first pair in the world with nobody to free it.
    EXPECT_EQ(renderWorld.lightDefCalls, (std::vector<std::string>{"add 0", "add 1"}));
    EXPECT_EQ(gun->muzzleFlashEnd, gameLocal.time + 250);
    EXPECT_NEAR(gun->muzzleFlash.origin.x, gun->viewWeaponOrigin.x + 20.0f, 0.01f) << "at the flash joint";
    gun->ProcessEvent(Event("flashlight"), 1);
    EXPECT_EQ(renderWorld.lightDefCalls, (std::vector<std::string>{"add 0", "add 1", "update 0", "update 1"}));
    gun->ProcessEvent(Event("flashlight"), 0);
    EXPECT_FALSE(gun->IsLightOn());
    EXPECT_EQ(gun->muzzleFlashEnd, 0);
}

TEST_F(Weapon, AFlashPulledOutOfAWallStaysOnTheNearSide) {
    WeaponProbe* gun = EquippedGun();
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    // The flash joint lies 20 ahead of the weapon's origin, so it falls at -84 + 20 = -64. A light
    // there would shine from inside the wall; an x below -70 means it was pulled back towards the
    // weapon.
    gun->viewWeaponOrigin = zkVec3(-84.0f, -100.0f, -36.0f);
    gun->ProcessEvent(Event("flashlight"), 1);
    EXPECT_LT(gun->muzzleFlash.origin.x, -70.0f) << "the flash joint at x -64 lies inside the stone wall";
}

TEST_F(Weapon, ClearFreesTheLightsOnceAndASecondClearFreesNothing) {
    WeaponProbe* gun = EquippedGun();
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    gun->ProcessEvent(Event("flashlight"), 1);
    // The adds are dropped from the log, leaving what Clear does. Setting both handles to -1 is
    // what keeps the second Clear from freeing them again, when the render world may have given
    // the numbers to other lights.
    renderWorld.lightDefCalls.clear();
    gun->Clear();
    EXPECT_EQ(renderWorld.lightDefCalls, (std::vector<std::string>{"free 0", "free 1"}));
    EXPECT_EQ(gun->muzzleFlashHandle, -1);
    EXPECT_EQ(gun->worldMuzzleFlashHandle, -1);
    renderWorld.lightDefCalls.clear();
    gun->Clear();
    EXPECT_TRUE(renderWorld.lightDefCalls.empty());
    EXPECT_EQ(gun->GetRenderEntity()->materialParms[0], 1.0f);
    EXPECT_EQ(gun->GetRenderEntity()->materialParms[4], 0.0f);
    EXPECT_TRUE(gun->GetRenderEntity()->noSelfShadow);
}

TEST_F(Weapon, WithTheFlashlightOffAFlashShinesOnlyWhenFlashesAreOnAndTheLightHasAReach) {
    // The first row has what a flash needs: flashes switched on, a reach and a flash joint. Each
    // later row takes one of them away, and one missing is enough to keep both lights out.
    const struct {
        bool flashes;
        float radius;
        bool flashJoint;
        bool shines;
    } cases[] = {
        {true, 40.0f, true, true},
        {false, 40.0f, true, false},
        {true, 0.0f, true, false},
        {true, 40.0f, false, false},
    };
    int guns = 0;
    for (const auto& c : cases) {
        // A new gun for each row, as handles left from the first would turn adds into updates and
        // its muzzleFlashEnd would still be set. The counter keeps the entity names distinct.
        WeaponProbe* gun = EquippedGun(50, ("gun" + std::to_string(guns++)).c_str());
        const ScopedCVarValue flashes(g_muzzleFlash, c.flashes ? 1 : 0);
        gun->flashJointView = c.flashJoint ? gun->animator.GetJointHandle("flash") : -1;
        gun->muzzleFlash.radiusExtents = zkVec3(c.radius, c.radius, c.radius);
        renderWorld.lightDefCalls.clear();
        gun->MuzzleFlashLight();
        const std::string label = std::to_string(c.flashes) + " " + std::to_string(c.radius) + " " +
                                  std::to_string(c.flashJoint);
        EXPECT_EQ(renderWorld.lightDefCalls.size(), c.shines ? 2u : 0u) << label;
        EXPECT_EQ(gun->muzzleFlashEnd, c.shines ? gameLocal.time + 250 : 0) << label;
    }
}

TEST_F(Weapon, TheWorldFlashSitsOnTheWorldModelsJointAndFallsBackToTheViewModel) {
    WeaponProbe* gun = EquippedGun();
    auto* model = static_cast<zkAnimatedEntity*>(gun->GetWorldModel());
    model->SetModel("gun_world");
    model->SetOrigin(zkVec3(10.0f, 20.0f, 30.0f));
    model->animator.CycleAnim(0, model->animator.GetAnim("fire"), gameLocal.time, 0, nullptr);
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    gun->flashJointWorld = model->animator.GetJointHandle("flash");
    gun->ProcessEvent(Event("flashlight"), 1);
    // The model is not rotated, so the joint's 20 add to x alone: 10 + 20 = 30.
    EXPECT_NEAR(gun->worldMuzzleFlash.origin.x, 30.0f, 0.01f) << "the flash joint 20 ahead of the model's origin";
    EXPECT_NEAR(gun->worldMuzzleFlash.origin.y, 20.0f, 0.01f);
    EXPECT_NEAR(gun->worldMuzzleFlash.origin.z, 30.0f, 0.01f);

    zkVec3 origin;
    zkMat3 axis;
    EXPECT_TRUE(gun->GetGlobalJointTransform(false, gun->flashJointWorld, origin, axis));
    // The view origin gets a value of its own, so the fallback is easy to tell. The lookup returns
    // false but still fills origin from the view weapon, so a caller that ignores the result has a
    // place to work with.
    gun->viewWeaponOrigin = zkVec3(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(gun->GetGlobalJointTransform(false, 99, origin, axis)) << "the world model has no such joint";
    EXPECT_TRUE(origin == gun->viewWeaponOrigin);
    // With the entity gone the weapon's handle to it finds nothing, and the lookup falls back the
    // same way. The pointer model is not to be used after this.
    delete model;
    EXPECT_FALSE(gun->GetGlobalJointTransform(false, gun->flashJointWorld, origin, axis)) << "no world model";
    EXPECT_TRUE(origin == gun->viewWeaponOrigin);
}

TEST_F(Weapon, ClearStripsTheSoundKeysAndListensAsTheOwner) {
    WeaponProbe* gun = EquippedGun();
    gun->spawnArgs.Set("snd_fire", "gun_fire");
    gun->spawnArgs.Set("snd_empty", "gun_empty");
    // The prefix is snd_ with the underscore, so this key stays.
    gun->spawnArgs.Set("sndless", "kept");
    gun->refSound.diversity = 0.5f;
    gun->Clear();
    EXPECT_EQ(gun->spawnArgs.FindKey("snd_fire"), nullptr);
    EXPECT_EQ(gun->spawnArgs.FindKey("snd_empty"), nullptr);
    EXPECT_STREQ(gun->spawnArgs.GetString("sndless"), "kept");
    EXPECT_STREQ(gun->spawnArgs.GetString("model"), "gun");
    EXPECT_EQ(gun->refSound.diversity, -1.0f);
    EXPECT_EQ(gun->GetListenerId(), player->GetListenerId()) << "the weapon is heard as its owner";
}

TEST_F(Weapon, ClearCancelsAPendingClearAndTheGameStoppingSkipsTheDestructor) {
    WeaponProbe* gun = EquippedGun();
    // The event waits in the queue for 16 ms while Clear runs directly. If it stayed there, it
    // would clear the weapon again after the new equip and take the new script object with it.
    gun->PostEventMS(&EV_Weapon_Clear, 16);
    gun->Clear();
    // Clear freed the script object, so the gun is equipped and constructed once more. The frames
    // then give a clear still in the queue the time to run.
    gun->Equip(player);
    gun->RunScriptConstructor();
    for (int frame = 0; frame < 3; frame++) {
        Frame();
    }
    EXPECT_TRUE(gun->scriptObject.HasObject()) << "the clear posted before the last Clear went with it";

    const ScopedCVarValue developing(::developer, 1);
    TestHost().common.Clear();
    gameLocal.gameState = GS_STOPPING;
    gun->RunScriptDestructor();
    gameLocal.gameState = GS_RUNNING;
    EXPECT_EQ(TestHost().common.Output(), "") << "no script runs while the game stops";
    EXPECT_EQ(gun->ScriptFloat("inits"), 1.0f) << "the object's data is kept";
}

TEST_F(Weapon, SettingTheViewModelTakesItsSkinWipesTheOldDecalsAndHides) {
    gunDecls.skins["skins/gun_red"] = 7;
    gunDecls.AddModelDef("gun_red",
                         "{ mesh models/gun.md5mesh skin skins/gun_red anim idle models/gun_still.md5anim }");
    WeaponProbe* gun = EquippedGun();
    gun->Show();
    ASSERT_TRUE(gun->PushModelDef());
    const int handle = gun->GetModelDefHandle();
    renderWorld.entityDefCalls.clear();
    gun->SetModel("gun_red");
    ASSERT_FALSE(renderWorld.entityDefCalls.empty());
    // First in the log, as the decals belong to the old model's surface and have to go before the
    // new one is shown.
    EXPECT_EQ(renderWorld.entityDefCalls.front(), "decals " + std::to_string(handle)) << "the old model's decals go";
    EXPECT_EQ(gun->GetRenderEntity()->skinOverride, gunDecls.FindSkin("skins/gun_red", false));
    EXPECT_EQ(gun->GetRenderEntity()->numJoints, 4);
    EXPECT_TRUE(gun->IsHidden());

    // An unknown model empties model, skin, joint count and joint array together. A count or
    // pointer left from gun_red would describe joints that are no longer there.
    gun->SetModel("no_such_model");
    EXPECT_EQ(gun->GetRenderEntity()->hModel, nullptr);
    EXPECT_EQ(gun->GetRenderEntity()->skinOverride, nullptr);
    EXPECT_EQ(gun->GetRenderEntity()->numJoints, 0);
    EXPECT_EQ(gun->GetRenderEntity()->joints, nullptr);
}

TEST_F(Weapon, EventsThatNeedAnOwnerDoNothingWithoutOneAndSaySo) {
    WeaponProbe* gun = SpawnGun();
    const ScopedCVarValue developing(::developer, 1);
    const int switchTime = player->weaponSwitchTime;
    for (const char* event : {"nextWeapon", "weaponRising", "weaponLowering"}) {
        TestHost().common.Clear();
        Call(gun, event);
        EXPECT_NE(TestHost().common.Output().find(std::string("\"") + event + "\" needs an owner"), std::string::npos)
            << event << ": " << TestHost().common.Output();
    }
    Call(gun, "autoReload");
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    EXPECT_EQ(player->weaponSwitchTime, switchTime) << "no best-weapon choice";
    // weaponLowering was the last event of the loop, and autoReload leaves the status alone.
    EXPECT_EQ(gun->GetStatus(), zkWeapon::WP_LOWERING) << "the status still follows the script";
}

TEST_F(Weapon, TheOwnerAnswersNextWeaponAndAutoReload) {
    WeaponProbe* gun = EquippedGun();
    Call(gun, "nextWeapon");
    EXPECT_EQ(player->weaponSwitchTime, gameLocal.time + 150) << "the best weapon is chosen";
    gameLocal.userInfo[player->entityNumber].Set("ui_autoReload", "1");
    Call(gun, "autoReload");
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    // The player's setting is still 1, so the 0 comes from the client flag alone.
    gameLocal.isClient = true;
    Call(gun, "autoReload");
    EXPECT_EQ(ReturnedFloat(), 0.0f) << "clients never reload on their own";
    gameLocal.isClient = false;
    Call(gun, "getOwner");
    EXPECT_EQ(ReturnedEntity(), player);
    Call(gun, "getWorldModel");
    EXPECT_EQ(ReturnedEntity(), gun->GetWorldModel());
    gun->ProcessEvent(Event("allowDrop"), 0);
    Call(gun, "isInvisible");
    EXPECT_EQ(ReturnedFloat(), 0.0f);
}

// The script raises the gun over its second-long animation, fires a burst,
// reloads, strikes the stone wall and lowers again, the test driving the
// weapon's thread each frame as the owner does.
TEST_F(Weapon, ARoundOfRaiseFireReloadStrikeAndLowerOnThePlayer) {
    WeaponProbe* gun = EquippedGun(40);
    gun->clipSize = 8;
    gun->ammoRequired = 1;
    gun->ammoType = SHELLS;
    gun->meleeDistance = 64.0f;
    gun->meleeDefName = "damage_melee_tester";
    gun->ejectJointView = gun->animator.GetJointHandle("eject");
    const ScopedCVarValue brassShown(g_showBrass, 1);
    // The owner's part: each frame the thread runs on unless it waits.
    const auto runFrames = [&](int frames) {
        for (int frame = 0; frame < frames; frame++) {
            Frame();
            // A waiting thread has asked for something to pass first; running it early would carry
            // the script past its wait.
            if (!gun->thread->IsWaiting()) {
                gun->thread->Execute();
            }
        }
    };
    gun->RunState("Raise");
    EXPECT_EQ(gun->GetStatus(), zkWeapon::WP_RISING);
    EXPECT_EQ(player->weaponScriptState, "RaiseWeapon");
    // The raise takes 1000 ms, so 70 frames are enough as long as a frame lasts about 15 ms or
    // more: 70 x 15 = 1050.
    runFrames(70);
    EXPECT_EQ(gun->ScriptFloat("raised"), 1.0f);
    EXPECT_TRUE(gun->IsReady());
    EXPECT_EQ(gun->idealState, "Idle");

    gun->RunState("Reload");
    // Reloading fills the clip to clipSize, 8, and takes nothing from the owner: the 40 rounds go
    // to 39 at the shot, as the clip falls from 8 to 7. The burst's 8 projectiles together cost
    // one round, the value of ammoRequired.
    EXPECT_EQ(gun->AmmoInClip(), 8);
    gun->RunState("Fire");
    EXPECT_EQ(Projectiles().size(), 8u);
    EXPECT_EQ(gun->AmmoInClip(), 7) << "one round per burst";
    EXPECT_EQ(player->inventory.ammo[SHELLS], 39);
    EXPECT_EQ(player->numProjectilesFired, 8);
    // The thread gets no turn in these frames, so the brass comes without the script's help.
    for (int frame = 0; frame < 3; frame++) {
        Frame();
    }
    EXPECT_EQ(CountOf(zkDebris::Type), 1) << "the brass follows the burst";

    gun->RunState("Strike");
    EXPECT_EQ(gun->ScriptFloat("strikes"), 1.0f);
    ASSERT_FALSE(gun->sounds.empty());
    EXPECT_EQ(gun->sounds.back().shader, "swing_stone");

    gun->RunState("Lower");
    EXPECT_EQ(gun->GetStatus(), zkWeapon::WP_LOWERING);
    // The script reports holstered after a wait, so the thread has to be driven on as for the
    // raise.
    runFrames(70);
    EXPECT_EQ(gun->ScriptFloat("lowered"), 1.0f);
    EXPECT_TRUE(gun->IsHolstered());
    EXPECT_EQ(player->weaponScriptState, "LowerWeapon");
}

}  // namespace
}  // namespace weapontest
