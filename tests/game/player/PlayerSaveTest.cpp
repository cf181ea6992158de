// The player through a saved game: its weapons, damage and spectating state
// come back in a freshly loaded game that then plays, no impulse fires on
// the first tic, the console keeps the definition's movement values but
// the saved stamina, and a teleport in progress ends as it would have.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

using playertest::SpawnedPlayer;

// Starts a small map with one player, changes that player by hand, turns the game into a string
// with Save and reads it back with Load, then checks the player found in the world afterwards.
// After a load the tests fetch the player again from entity slot 0 through Loaded, because the
// player member was taken from the world before it. The teleport tests call MidTeleport before
// saving, so that the save holds an exit and a second client.
class PlayerSave : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    // The map has to be running before its player can be looked up. A failed ASSERT here keeps the
    // test body from running, so the tests use player without checking it.
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
    }

    // ASSERT macros cannot be used in a function that returns a value, so the checks here only
    // record a failure. An empty slot comes back as null, and the caller's ASSERT_NE must end the
    // test.
    wqPlayer* Loaded() {
        zkEntity* ent = gameLocal.entities[0];
        EXPECT_NE(ent, nullptr);
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqPlayer::Type));
        return static_cast<wqPlayer*>(ent);
    }

    // The player passing through a teleporter whose exit stands at (300, 100, 20), with a second player
    // in slot 1 to be its killer; false when either fails to spawn.
    bool MidTeleport() {
        zkDict args;
        args.Set("classname", "info_plain");
        args.Set("origin", "300 100 20");
        zkEntity* exit = nullptr;
        if (SpawnedPlayer(1) == nullptr || !gameLocal.SpawnEntityDef(args, &exit)) {
            return false;
        }
        // The teleport refers to its exit by handle, and 0 means no teleport is under way. The
        // killer is left for each test to set.
        player->teleportEntity = gameLocal.HandleOf(exit);
        return true;
    }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerSave, WeaponDamageAndSpectateStateComeBackAndTheGamePlaysOn) {
    // 0x26 has bits 1, 2 and 5 set, the numbers used below for the previous, current and ideal
    // weapon.
    player->inventory.weapons = 0x26;
    player->inventory.ammo[1] = 17;
    player->inventory.clip[5] = 4;
    player->currentWeapon = 2;
    player->idealWeapon = 5;
    player->previousWeapon = 1;
    player->weaponSwitchTime = 777;
    player->weaponToggledOff = true;
    player->weaponGone = true;
    player->useInitialSpawns = true;
    player->weaponFists = 3;
    player->weaponEnabled = false;
    player->lastDamageDefIndex = 12;
    player->lastDamageDir = zkVec3(0.0f, 1.0f, 0.0f);
    player->lastDamageLocation = 4;
    player->minRespawnTime = 1500;
    player->maxRespawnTime = 11500;
    player->forceRespawn = true;
    player->spectator = 1;
    player->teamColor = zkVec3(0.2f, 0.5f, 0.8f);
    player->teamColorIndex = 3;
    player->latchedTeam = 1;
    player->lastHitToggle = true;
    player->lastHitTime = 320;
    player->lastSndHitTime = 300;
    player->spectateCycleTime = 900;
    player->dialogActive = true;
    player->numProjectilesFired = 9;
    player->numProjectileHits = 6;
    player->tipUp = true;
    player->centerView.Init(10.0f, 200.0f, 30.0f, 0.0f);
    // Entries far from the start are used, so a save that wrote only the first part of either log
    // would fail. The acceleration counter is 16, one past the entry filled at 15.
    player->loggedViewAngles[63] = zkAngles(1.0f, 2.0f, 3.0f);
    player->loggedAccel[15] = {444, zkVec3(1.0f, 0.0f, 0.0f)};
    player->currentLoggedAccel = 16;
    player->oldMouseX = 7;

    ASSERT_TRUE(Load(Save()));
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->inventory.weapons, 0x26);
    EXPECT_EQ(loaded->inventory.ammo[1], 17);
    EXPECT_EQ(loaded->inventory.clip[5], 4);
    EXPECT_EQ(loaded->currentWeapon, 2);
    EXPECT_EQ(loaded->idealWeapon, 5);
    EXPECT_EQ(loaded->previousWeapon, 1);
    EXPECT_EQ(loaded->weaponSwitchTime, 777);
    EXPECT_TRUE(loaded->weaponToggledOff);
    EXPECT_TRUE(loaded->weaponGone);
    EXPECT_TRUE(loaded->useInitialSpawns);
    EXPECT_EQ(loaded->weaponFists, 3);
    EXPECT_FALSE(loaded->weaponEnabled);
    EXPECT_EQ(loaded->lastDamageDefIndex, 12);
    EXPECT_EQ(loaded->lastDamageDir, zkVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(loaded->lastDamageLocation, 4);
    EXPECT_EQ(loaded->minRespawnTime, 1500);
    EXPECT_EQ(loaded->maxRespawnTime, 11500);
    EXPECT_TRUE(loaded->forceRespawn);
    EXPECT_EQ(loaded->spectator, 1);
    EXPECT_EQ(loaded->teamColor, zkVec3(0.2f, 0.5f, 0.8f));
    EXPECT_EQ(loaded->teamColorIndex, 3);
    EXPECT_EQ(loaded->latchedTeam, 1);
    EXPECT_TRUE(loaded->lastHitToggle);
    EXPECT_EQ(loaded->lastHitTime, 320);
    EXPECT_EQ(loaded->lastSndHitTime, 300);
    EXPECT_EQ(loaded->spectateCycleTime, 900);
    EXPECT_TRUE(loaded->dialogActive);
    EXPECT_EQ(loaded->numProjectilesFired, 9);
    EXPECT_EQ(loaded->numProjectileHits, 6);
    EXPECT_TRUE(loaded->tipUp);
    // Init took start time, duration, start value and end value in that order. The comparison is
    // exact, so the floats must survive without rounding.
    EXPECT_EQ(loaded->centerView.startTime, 10.0f);
    EXPECT_EQ(loaded->centerView.duration, 200.0f);
    EXPECT_EQ(loaded->centerView.startValue, 30.0f);
    EXPECT_EQ(loaded->loggedViewAngles[63], zkAngles(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded->loggedAccel[15].time, 444);
    EXPECT_EQ(loaded->currentLoggedAccel, 16);
    EXPECT_EQ(loaded->oldMouseX, 7);
    // The test never sets this flag itself; it has to hold for a loaded player as well.
    EXPECT_TRUE(loaded->spawnAnglesSet);

    // The dialog flag was raised only to see it saved. It is lowered so that the frame below runs
    // with no dialog active.
    loaded->dialogActive = false;
    Frame();
    EXPECT_EQ(loaded->GetRenderView()->viewOrigin, loaded->GetEyePosition()) << "the loaded player plays a frame";
}

TEST_F(PlayerSave, ARestoredPlayerFiresNoImpulseOnItsFirstTic) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    cmds[0].flags = 1;
    cmds[0].impulse = 18;
    gameLocal.RunFrame(cmds);
    // The save must be taken while the last flags are 1. Otherwise the zeros expected after the
    // load would prove nothing.
    ASSERT_EQ(player->oldFlags, 1);
    const std::string saved = Save();
    ASSERT_TRUE(Load(saved));
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->oldFlags, 0);
    EXPECT_EQ(loaded->usercmd.flags, 0);
    // The impulse shows itself by restarting the view centring, so a changed start time means that
    // it fired.
    const float centringStart = loaded->centerView.startTime;
    cmds[0].flags = 0;
    gameLocal.RunFrame(cmds);
    EXPECT_EQ(loaded->centerView.startTime, centringStart) << "flags 0 after flags 0: no impulse";
    // The impulse number stays 18 throughout and only the flags move: 0 against the restored 0 is
    // no change, 1 against 0 is one.
    cmds[0].flags = 1;
    gameLocal.RunFrame(cmds);
    EXPECT_NE(loaded->centerView.startTime, centringStart) << "a real flip still fires";
}

TEST_F(PlayerSave, TheDefinitionsMovementCVarsComeBackButTheStaminaIsTheSavedOne) {
    player->spawnArgs.Set("pm_walkspeed", "155");
    stamina.Set("30");
    const std::string saved = Save();
    // Both values are changed after the save, so neither check can pass on a leftover: 300 must
    // give way to the definition's 155, and 10 to the saved 30.
    TestHost().cvarSystem.SetString("pm_walkspeed", "300", 0);
    stamina.Set("10");
    ASSERT_TRUE(Load(saved));
    EXPECT_STREQ(TestHost().cvarSystem.GetString("pm_walkspeed"), "155");
    EXPECT_EQ(pm_stamina.GetFloat(), 30.0f);
}

TEST_F(PlayerSave, ATeleportKillerOutsideTheEntitiesFailsTheLoad) {
    ASSERT_TRUE(MidTeleport());
    std::vector<std::string> damagedSaves;
    // -2 lies just below the -1 that marks no killer, MAX_GENTITIES is one past the last entity
    // index, and 1 << 30 is far beyond it. All the saves are made before the first load, so none
    // depends on a world left by a failed one.
    for (int damaged : {-2, MAX_GENTITIES, 1 << 30}) {
        player->teleportKiller = damaged;
        damagedSaves.push_back(Save());
    }
    for (const std::string& damaged : damagedSaves) {
        // Clearing the log makes the last error belong to this load and not to the previous round.
        TestHost().common.Clear();
        EXPECT_THROW(Load(damaged), zkException);
        ASSERT_FALSE(TestHost().common.errors.empty());
        EXPECT_NE(TestHost().common.errors.back().find("bad teleport killer"), std::string::npos);
    }
}

TEST_F(PlayerSave, ASavedTeleportKillerTelefragsThePlayerAtTheExitAfterTheLoad) {
    // The telefrag looks its damage up by this name. 1000 is well over the 100 health given below,
    // so one hit kills.
    decls.AddDefinitions("entityDef damage_telefrag { \"damage\" \"1000\" \"knockback\" \"0\" }\n");
    ASSERT_TRUE(MidTeleport());
    player->teleportKiller = 1;
    ASSERT_TRUE(Load(Save()));
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->teleportKiller, 1);
    // The player has to be alive and open to damage, or the death below would say nothing about
    // the killer.
    loaded->health = 100;
    loaded->entityFlags.takedamage = true;
    loaded->ProcessEvent(&EV_Player_ExitTeleporter);
    EXPECT_TRUE(loaded->IsDead()) << "the killer's telefrag";
    // Leaving the teleporter resets both fields, so the same killer cannot strike again on a later
    // exit.
    EXPECT_EQ(loaded->teleportKiller, -1);
    EXPECT_EQ(loaded->teleportEntity, 0);
    Frame();
    EXPECT_TRUE(loaded->IsDead()) << "the game plays on with the telefragged player";
}

TEST_F(PlayerSave, ASavedGameWritesTheSameBytesAfterALoad) {
    player->idealWeapon = 2;
    player->inventory.weapons = 0x4;
    ASSERT_TRUE(Load(Save()));
    // The first save is not compared, since a load may itself change fields, as it does with
    // oldFlags. What must repeat exactly is a save made from an already loaded game.
    const std::string second = Save();
    ASSERT_TRUE(Load(second));
    EXPECT_EQ(Save(), second);
}

}  // namespace
