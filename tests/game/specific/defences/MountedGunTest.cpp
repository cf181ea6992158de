// The mounted gun turret in the trigger hall: it opens on a living target it
// can see, scans for the nearest, turns toward it, fires bursts and reloads,
// shows a muzzle flash cut short by walls and an aiming beam, closes when the
// target is gone, ignores who it must, dies, and comes back from a save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/consoles/Consoles.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/GameTriggerVariants.h"
#include "game/specific/defences/MountedGun.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/specific/defences/DefencesFixture.h"

namespace {

using defencetest::DefenceWorld;

// The player spot lies 70 units from the turret along +x and 39 lower, so its bearing is yaw 0.
// Walls that tests put at x = 140 or x = 120 stand between the two spots.
const zkVec3 TURRET_SPOT(110, 0, 40);
const zkVec3 PLAYER_SPOT(180, 0, 1);

// Shared set-up for the turret tests. The world comes from DefenceWorld; a test calls StartHall
// first, then spawns the turret, places the player and activates, since activation looks for a
// target at once.
class MountedGuns : public DefenceWorld {
protected:
    // Services the event queue before returning, so whatever the spawn posted for the current
    // moment has run by the time a test looks at the turret.
    wqMountedGun* Turret(const KeyList& keys = {}, const zkVec3& origin = TURRET_SPOT) {
        wqMountedGun* turret = SpawnAs<wqMountedGun>("defence_turret", "turret", origin, keys);
        zkEvent::ServiceEvents();
        return turret;
    }

    // Sends no activator. The turret has to find its enemy by its own scan, which is what the
    // tests then check.
    static void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }

    // The game time of the turret's last shot, from the reload it started.
    static int LastShotTime(const wqMountedGun* turret) {
        // Holds only while the turret is reloading, because within a burst the next fire time
        // comes from the burst rate instead. With a reload of 2000 ms, a next fire time of 2210
        // means the shot left at 210.
        return turret->GetNextFireTime() - wqMountedGun::RELOAD_MS;
    }
};

TEST_F(MountedGuns, StayClosedUntilActivatedThenOpenOnALivingTargetInView) {
    StartHall();
    wqMountedGun* turret = Turret();
    ASSERT_NE(turret, nullptr);
    PlayerAt(PLAYER_SPOT);
    // The player is already in plain view during these frames, so a turret that opened on sight
    // alone would be caught here.
    RunFrames(3);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_CLOSED);
    EXPECT_FALSE(turret->entityFlags.takedamage);
    EXPECT_EQ(ShotsSeen(), 0);

    Activate(turret);
    // No frame runs between the activation and these checks: the scan, the choice of enemy and the
    // opening all happen inside the activate event.
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_PRE_ATTACK);
    EXPECT_EQ(turret->GetEnemy(), gameLocal.entities[0]);
    EXPECT_TRUE(turret->entityFlags.takedamage) << "damageable while open";
    // The reload test below counts 200 ms for attackDelay, so 250 ms is enough for the first shot
    // to have left.
    RunFor(250);
    EXPECT_NE(turret->GetGunState(), wqMountedGun::GUN_PRE_ATTACK) << "attacks after attackDelay";
    EXPECT_GE(ShotsSeen(), 1);
}

TEST_F(MountedGuns, CloseAndScanAgainWhenTheTargetIsGone) {
    StartHall();
    wqMountedGun* turret = Turret();
    wqPlayer* player = PlayerAt(PLAYER_SPOT);
    Activate(turret);
    ASSERT_EQ(turret->GetGunState(), wqMountedGun::GUN_PRE_ATTACK);
    // Moves the same living player away instead of killing him, so the turret has to give up a
    // target that still exists. It must also drop its enemy pointer and stop taking damage, as it
    // does whenever it is not open.
    player->Teleport(zkVec3(380, 0, 1), zkAngles(0, 0, 0), nullptr);
    RunFrames(2);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_SCANNING);
    EXPECT_EQ(turret->GetEnemy(), nullptr);
    EXPECT_FALSE(turret->entityFlags.takedamage);
    player->Teleport(PLAYER_SPOT, zkAngles(0, 0, 0), nullptr);
    RunFrames(2);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_PRE_ATTACK) << "found again by the next scan";
}

// The grunt is about 58 units from the turret, counting the drop in height, and the player about
// 80. Distance alone would pick the grunt both times, so the player being chosen in the second
// case can only come from the grunt's team 1.
TEST_F(MountedGuns, PickTheNearestLivingActorOfTeamZeroAndPassMonsters) {
    const struct {
        const char* team;
        bool nearestWins;
    } cases[] = {{"0", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("team ") + c.team);
        StartHall();
        wqMountedGun* turret = Turret();
        PlayerAt(PLAYER_SPOT);
        zkEntity* grunt =
            SpawnDefAt("monster_grunt", "grunt", zkVec3(140, 30, 1), {{"team", c.team}, {"neverDormant", "1"}});
        ASSERT_NE(grunt, nullptr);
        Activate(turret);
        EXPECT_EQ(turret->GetEnemy(), c.nearestWins ? grunt : gameLocal.entities[0]);
        // Running the fixture's teardown and set-up by hand gives the next case an empty world
        // where the same entity names can be used again. The loop ends on SetUp, which leaves a
        // live world for the TearDown that gtest itself calls after the test.
        TearDown();
        SetUp();
    }
}

// The delay key is in seconds, so "1" shields a returned player for 1000 ms. The cases pin the
// edge: at 999 ms he is still ignored, at exactly 1000 ms he is a target again. A resurrect time
// of 0 must not count as a recent return.
TEST_F(MountedGuns, IgnoreAPlayerJustBackFromTheDeathWalkButNotOtherActors) {
    const struct {
        int backForMs;
        bool targeted;
    } cases[] = {{0, true}, {500, false}, {999, false}, {1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backForMs);
        StartHall();
        // Moves the clock well past the longest case, so that the current time minus 1000 is still
        // a positive resurrect time and cannot be mistaken for the 0 of the first case.
        RunFor(2000);
        wqMountedGun* turret = Turret({{"deathwalk_delay", "1"}});
        wqPlayer* player = PlayerAt(PLAYER_SPOT);
        player->lastResurrectTime = c.backForMs == 0 ? 0 : gameLocal.time - c.backForMs;
        Activate(turret);
        EXPECT_EQ(turret->GetEnemy() == player, c.targeted);
        TearDown();
        SetUp();
    }
}

TEST_F(MountedGuns, NeitherAcquireNorTurnTowardATargetBehindBlockingGlass) {
    // The wall at x = 140 cuts the line from the turret at 110 to the player at 180. Activation
    // therefore ends in scanning, and the axis is compared exactly because a turret without an
    // enemy should not move at all.
    StartHall(WallAt(140));
    wqMountedGun* turret = Turret();
    PlayerAt(PLAYER_SPOT);
    Activate(turret);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_SCANNING);
    EXPECT_EQ(turret->GetEnemy(), nullptr);
    const zkMat3 before = turret->GetPhysics()->GetAxis();
    RunFrames(10);
    EXPECT_TRUE(turret->GetPhysics()->GetAxis() == before);
    EXPECT_EQ(ShotsSeen(), 0);
}

// Burst sizes 0 and 1 must behave alike: one shot, then the full reload. A size of 0 must neither
// stop the gun nor let it fire without end.
TEST_F(MountedGuns, ReloadForTwoSecondsAfterEveryShotWithoutABurst) {
    for (const char* shots : {"0", "1"}) {
        SCOPED_TRACE(std::string("shotsPerBurst ") + shots);
        StartHall();
        wqMountedGun* turret = Turret({{"shotsPerBurst", shots}});
        PlayerAt(PLAYER_SPOT);
        Activate(turret);
        RunFor(300);
        ASSERT_EQ(ShotsSeen(), 1);
        EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_RELOADING);
        const int firstShot = LastShotTime(turret);
        // Runs to 10 ms before the reload ends, measured from the real shot time and not from the
        // activation. For a first shot at 208 that is time 2198.
        RunFor(firstShot + wqMountedGun::RELOAD_MS - 10 - gameLocal.time);
        EXPECT_EQ(ShotsSeen(), 1) << "still reloading";
        // Covers the last 10 ms of the reload and the 200 ms attackDelay that follows it, with
        // room for frame rounding. It is too short for a third shot, which would need another
        // whole reload.
        RunFor(400);
        EXPECT_EQ(ShotsSeen(), 2);
        EXPECT_GE(LastShotTime(turret) - firstShot, wqMountedGun::RELOAD_MS + 200) << "reload, then attackDelay";
        TearDown();
        SetUp();
    }
}

// With attackDelay at 200 ms and 100 ms between shots, the burst leaves at about 200, 300 and 400
// ms. At 210 ms one shot is out, at 510 ms all three.
TEST_F(MountedGuns, FireBurstsFromTheGunJointThenReload) {
    StartHall();
    wqMountedGun* turret = Turret({{"shotsPerBurst", "3"}, {"burstRateOfFire", "0.1"}});
    PlayerAt(PLAYER_SPOT);
    Activate(turret);
    RunFor(210);
    const int firstShots = ShotsSeen();
    ASSERT_EQ(firstShots, 1);
    zkProjectile* shot = LastShot();
    ASSERT_NE(shot, nullptr);
    const zkVec3& gun = turret->GetJointRecord(wqMountedGun::JOINT_GUN).origin;
    EXPECT_NEAR(gun.z, TURRET_SPOT.z + defencetest::GUN_HEIGHT, 0.5f) << "the hub has pitched a little";
    EXPECT_LT((shot->GetPhysics()->GetOrigin() - gun).Length(), defencetest::SHOT_SPEED * 0.04f)
        << "launched from the gun joint a frame or two ago";
    RunFor(300);
    EXPECT_EQ(ShotsSeen(), 3);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_RELOADING);
    // The counter goes back to zero when the burst ends, so the next burst gets its full three
    // shots.
    EXPECT_EQ(turret->GetShotsFired(), 0);
    // Brings the clock to about 2010 ms, while the reload that began near 400 lasts until about
    // 2400. The further second reaches 3010, past the second burst at roughly 2600 to 2800 and
    // well before a third.
    RunFor(1500);
    EXPECT_EQ(ShotsSeen(), 3);
    RunFor(1000);
    EXPECT_EQ(ShotsSeen(), 6) << "the next burst after the reload";
}

// In flashSize the first number is the length along the barrel and becomes the light's z radius;
// the second becomes y and the third x. A wall 10 units ahead cuts a length of 30 to about 10 and
// leaves the other two alone. A length of 0 makes no light at all.
TEST_F(MountedGuns, ShowAMuzzleFlashCutShortByAWallInFront) {
    const struct {
        const char* size;
        bool wall;
        bool shown;
        float length;
    } cases[] = {{"30 6 8", false, true, 30.0f}, {"30 6 8", true, true, 10.0f}, {"0 6 8", false, false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (c.wall ? " with a wall" : ""));
        StartHall(c.wall ? WallAt(TURRET_SPOT.x + 10) : "");
        wqMountedGun* turret = Turret({{"flashSize", c.size}, {"flashTime", "0.1"}, {"flashColor", "1 0.5 0.25"}});
        Activate(turret);
        // Drops the calls made while spawning and activating, so that what is recorded from here
        // on belongs to the shot.
        areaWorld.lightDefCalls.clear();
        turret->Fire();
        ASSERT_EQ(turret->GetFlashHandle() != -1, c.shown);
        if (c.shown) {
            const renderLightParms_t* light = areaWorld.GetRenderLight(turret->GetFlashHandle());
            ASSERT_NE(light, nullptr);
            // A trace stops a hair's breadth before what it hits.
            EXPECT_NEAR(light->radiusExtents.z, c.length, 0.5f);
            EXPECT_FLOAT_EQ(light->radiusExtents.x, 8.0f);
            EXPECT_FLOAT_EQ(light->radiusExtents.y, 6.0f);
            // The light sits half its own length ahead of the turret, so it moves back when it is
            // cut: x is 125 for a length of 30 and about 115 for 10. The shadow centre scales in
            // the same way, from -13.5 to about -4.5.
            EXPECT_NEAR(light->origin.x, TURRET_SPOT.x + light->radiusExtents.z / 2, 0.01f) << "centred on the barrel";
            EXPECT_NEAR(light->shadowCenter.z, -0.45f * light->radiusExtents.z, 0.01f);
            EXPECT_FLOAT_EQ(light->materialParms[0], 1.0f);
            EXPECT_FLOAT_EQ(light->materialParms[3], 1.0f);
            EXPECT_EQ(light->lightNumber, turret->entityNumber + wqMountedGun::FLASH_LIGHT_NUMBER_OFFSET);
            RunFor(150);
            EXPECT_EQ(turret->GetFlashHandle(), -1) << "out after flashTime";
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the last recorded call begins with "free".
            EXPECT_EQ(areaWorld.lightDefCalls.back().rfind("free", 0), 0u);
        } else {
            EXPECT_TRUE(areaWorld.lightDefCalls.empty());
        }
        TearDown();
        SetUp();
    }
}

// Shader parameter 5 of the flash is a 0..1 fraction in every game, not the multiplayer frame generator's
// -1..1 value.
TEST_F(MountedGuns, InMultiplayerFlashWithARandomFractionBetweenZeroAndOne) {
    StartHall();
    gameLocal.isMultiplayer = true;
    wqMountedGun* turret = Turret({{"flashSize", "30 6 8"}, {"flashTime", "0.1"}});
    Activate(turret);
    // Reseeding before each shot makes the value repeatable and independent of how many random
    // numbers the spawn used up.
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        // From seed 1 the multiplayer generator's next value is about -0.5.
        gameLocal.multiplayerRandomSeed = seed;
        turret->Fire();
        const float fraction = turret->GetFlashLight().materialParms[5];
        EXPECT_GE(fraction, 0.0f) << "seed " << seed;
        EXPECT_LT(fraction, 1.0f) << "seed " << seed;
    }
    // gameLocal is global, so a flag left on would put the tests that follow into multiplayer.
    gameLocal.isMultiplayer = false;
}

// The beam exists and is bound to the turret from the spawn on, but stays off until activation.
// Parameter 7 then carries its brightness: 1 while the gun tracks, 0 while it reloads. Hiding or
// showing the turret must carry over to the beam.
TEST_F(MountedGuns, LightTheBeamWhileTrackingAndDimItForTheReload) {
    StartHall();
    wqMountedGun* turret = Turret({{"beam", "laser"}});
    wqBeamSystem* beam = turret->GetBeam();
    ASSERT_NE(beam, nullptr);
    EXPECT_FALSE(beam->IsActivated());
    EXPECT_EQ(beam->GetBindMaster(), turret);
    PlayerAt(PLAYER_SPOT);
    Activate(turret);
    EXPECT_TRUE(beam->IsActivated());
    EXPECT_FLOAT_EQ(beam->GetRenderEntity()->materialParms[7], 1.0f);
    RunFor(300);
    ASSERT_EQ(turret->GetGunState(), wqMountedGun::GUN_RELOADING);
    EXPECT_FLOAT_EQ(beam->GetRenderEntity()->materialParms[7], 0.0f);
    turret->Hide();
    EXPECT_TRUE(beam->IsHidden());
    turret->Show();
    EXPECT_FALSE(beam->IsHidden());
}

// The body turns the short way round to the target's bearing on every side. A bearing less than 45 degrees south
// of east reads as a negative angle; compared with the body's 0..360 yaw as it is, the turret would stay on east.
TEST_F(MountedGuns, TurnTheirBodyToATargetOnEverySide) {
    const zkVec3 spot(150, 0, 40);
    for (float bearing : {60.0f, 120.0f, -120.0f, -60.0f, -35.0f}) {
        SCOPED_TRACE("bearing " + std::to_string(bearing));
        StartHall();
        // Tracking without attacking: a brisk turn that settles within a few degrees.
        wqMountedGun* turret =
            Turret({{"attackDelay", "100"}, {"turnMax", "5"}, {"turnAccel", "0.02"}}, spot);
        const float radians = bearing * zkMath::DEG2RAD;
        // Puts the player on a circle of 50 units round the turret. The sine term has no offset
        // because the turret's own y is 0.
        PlayerAt(zkVec3(spot.x + 50 * std::cos(radians), 50 * std::sin(radians), 1));
        Activate(turret);
        ASSERT_EQ(turret->GetGunState(), wqMountedGun::GUN_PRE_ATTACK);
        RunFrames(120);
        // Keeps the largest error over 30 frames after the turn has had 120 to settle, so a body
        // swinging back and forth through the bearing does not pass on one lucky frame.
        float worst = 0.0f;
        for (int frame = 0; frame < 30; frame++) {
            RunFrames(1);
            // The remainder folds the difference into -180..180. A body yaw of 325 against a
            // bearing of -35 differs by 360, which becomes 0.
            const float off = std::remainder(turret->GetPhysics()->GetAxis()[0].ToYaw() - bearing, 360.0f);
            worst = std::max(worst, std::fabs(off));
        }
        EXPECT_LT(worst, 20.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(MountedGuns, ClampTheHubPitchAndKeepATurnGoingWhenTheSameAnglesComeAgain) {
    StartHall();
    wqMountedGun* turret = Turret();
    Activate(turret);
    // The hub's pitch has the opposite sign to the gun angles: -120 becomes 120 and is held at 90,
    // and the 45 further down becomes -45. Yaw goes to the body instead, which has turned before
    // any frame runs.
    turret->SetGunAngles(zkAngles(-120.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(turret->GetHubController().GetTarget().pitch, 90.0f) << "120 up is clamped";
    EXPECT_NEAR(turret->GetPhysics()->GetAxis()[0].ToYaw(), 30.0f, 0.01f) << "the body turns in yaw";

    turret->SetGunAngles(zkAngles(45.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(turret->GetHubAngles().pitch, -45.0f);
    RunFrames(10);
    // Asking again for angles already being turned to must leave the running turn alone. If it
    // restarted, a caller repeating them frame after frame would hold the hub at the beginning of
    // its turn.
    const float progress = turret->GetHubController().GetProgress(0);
    turret->SetGunAngles(zkAngles(45.0f, 30.0f, 0.0f));
    RunFrames(1);
    EXPECT_GT(turret->GetHubController().GetProgress(0), progress) << "the turn was not restarted";
}

TEST_F(MountedGuns, CallAMissingProjectileDefinitionAGameErrorAtSpawnAndRestore) {
    StartHall();
    const std::string spawnError = playertest::SpawnError([this] {
        SpawnDefAt("defence_turret", "broken", TURRET_SPOT, {{"def_projectile", "no_such_shot"}});
    });
    EXPECT_NE(spawnError.find("Unknown def_projectile:  no_such_shot"), std::string::npos) << spawnError;

    TearDown();
    SetUp();
    StartHall();
    wqMountedGun* turret = Turret();
    // The key is changed after a good spawn, so the turret itself works and the bad name first
    // matters when the saved spawn arguments are read back.
    turret->spawnArgs.Set("def_projectile", "gone_shot");
    zkFile_Memory file("save");
    gameLocal.WriteSaveGame(&file);
    const std::string bytes(file.GetDataPtr(), file.Length());
    zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
    std::string restoreError;
    try {
        // A failed load may return false or throw, and both end up in the string. Only the thrown
        // message can match the check below, so neither a quiet refusal nor a success passes.
        restoreError = gameLocal.InitFromSaveGame(MAP_NAME, &areaWorld, &soundWorld, &in) ? "" : "load refused";
    } catch (const zkException& error) {
        restoreError = error.error;
    }
    EXPECT_NE(restoreError.find("Unknown def_projectile:  gone_shot"), std::string::npos) << restoreError;
}

TEST_F(MountedGuns, KeepAttackingAfterASaveAndLoad) {
    StartHall();
    wqMountedGun* turret = Turret({{"shotsPerBurst", "3"}, {"burstRateOfFire", "0.1"}, {"beam", "laser"}});
    PlayerAt(PLAYER_SPOT);
    Activate(turret);
    // Stops inside the burst, after the shot at about 200 ms and before the one at 300, so the
    // shot count and the next fire time both hold values a fresh turret would not have.
    RunFor(250);
    ASSERT_EQ(turret->GetGunState(), wqMountedGun::GUN_ATTACKING);
    const int nextFire = turret->GetNextFireTime();
    const int fired = turret->GetShotsFired();
    const zkAngles hub = turret->GetHubAngles();
    SaveAndLoad();
    // The load builds new entities, so the turret is looked up by name and the old pointer is not
    // used again.
    auto* restored = static_cast<wqMountedGun*>(gameLocal.FindEntity("turret"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetGunState(), wqMountedGun::GUN_ATTACKING);
    EXPECT_EQ(restored->GetNextFireTime(), nextFire);
    EXPECT_EQ(restored->GetShotsFired(), fired);
    EXPECT_TRUE(restored->GetHubAngles() == hub);
    EXPECT_EQ(restored->GetEnemy(), gameLocal.entities[0]);
    EXPECT_NE(restored->GetBeam(), nullptr);
    EXPECT_EQ(restored->GetFlashHandle(), -1);
    const int before = ShotsSeen();
    RunFor(1500);
    // With one shot fired before the save, two remain. A count lost in the save would give three.
    EXPECT_EQ(ShotsSeen() - before, 3 - fired) << "the burst goes on to its end";
    EXPECT_EQ(restored->GetGunState(), wqMountedGun::GUN_RELOADING);
    RunFor(1200);
    EXPECT_GT(ShotsSeen() - before, 3 - fired) << "the next burst after the reload";
}

TEST_F(MountedGuns, DieOnceFiringTheirTargetsAndIgnoreActivationAfterwards) {
    StartHall();
    RecordingTarget* watcher = SpawnTarget("watcher");
    wqMountedGun* turret = Turret({{"beam", "laser"}, {"target", "watcher"}});
    EXPECT_EQ(turret->GetBindMaster(), nullptr) << "only a track mover is ridden";
    // Keeps the spawn id and not the pointer: once the beam is gone, looking up the id gives null,
    // while the pointer would dangle.
    const int beamHandle = gameLocal.GetSpawnId(turret->GetBeam());
    mapLogicActivations.clear();
    turret->Killed(nullptr, watcher, 100, zkVec3(1, 0, 0), 0);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_DEAD);
    // The first name is the target that fired and the second its activator, here the attacker
    // handed to Killed. The exact list also shows that it fired once.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"watcher by watcher"});
    EXPECT_FALSE(turret->entityFlags.takedamage);
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.EntityForHandle(beamHandle), nullptr) << "the beam is removed";
    Activate(turret);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_DEAD);
    turret->ProcessEvent(&EV_Deactivate);
    EXPECT_EQ(turret->GetGunState(), wqMountedGun::GUN_DEAD);
}

TEST_F(MountedGuns, CloseWhenTheirAlarmIsSwitchedOffWhetherTargetedOrBehindATarget) {
    StartHall();
    decls.AddDefinitions("entityDef alarm_panel { \"spawnclass\" \"wqConsoleAlarm\" \"noHawkTarget\" \"1\" }\n"
                         "entityDef alarm_relay { \"spawnclass\" \"zkEntity\" }\n");
    PlayerAt(PLAYER_SPOT);
    wqMountedGun* direct = Turret();
    wqMountedGun* relayed = SpawnAs<wqMountedGun>("defence_turret", "relayed", TURRET_SPOT + zkVec3(0, 40, 0));
    wqMountedGun* unlisted = SpawnAs<wqMountedGun>("defence_turret", "unlisted", TURRET_SPOT + zkVec3(0, -40, 0));
    SpawnDefAt("alarm_relay", "relay", zkVec3(0, 0, 40), {{"target", "relayed"}});
    // The alarm names the first gun directly and reaches the second through the relay's own
    // target. The third gun is on neither path and serves as the control.
    auto* alarm = SpawnAs<wqConsoleAlarm>("alarm_panel", "alarm", zkVec3(0, 0, 40),
                                          {{"target", "turret"}, {"target1", "relay"}});
    zkEvent::ServiceEvents();
    for (wqMountedGun* gun : {direct, relayed, unlisted}) {
        Activate(gun);
        ASSERT_EQ(gun->GetGunState(), wqMountedGun::GUN_PRE_ATTACK);
    }
    // The same command toggles the alarm, so it takes two to reach the switching off under test.
    // The first also shows that switching on closes nothing.
    zkEntity::HandleGuiCommands(nullptr, alarm, "activate");
    ASSERT_TRUE(alarm->IsOn());
    RunFrames(1);
    EXPECT_NE(direct->GetGunState(), wqMountedGun::GUN_CLOSED) << "switching on leaves the guns alone";
    zkEntity::HandleGuiCommands(nullptr, alarm, "activate");
    ASSERT_FALSE(alarm->IsOn());
    RunFrames(1);
    EXPECT_EQ(direct->GetGunState(), wqMountedGun::GUN_CLOSED);
    EXPECT_EQ(relayed->GetGunState(), wqMountedGun::GUN_CLOSED);
    EXPECT_NE(unlisted->GetGunState(), wqMountedGun::GUN_CLOSED) << "not the alarm's gun";
}

TEST_F(MountedGuns, SetOffAMineTriggerWhateverItsClassList) {
    StartHall();
    wqMountedGun* turret = Turret();
    // The list holds only the class of the crate, which passes while the other toucher is refused.
    // The turret is not on it and must pass all the same, in single player and multiplayer alike.
    auto* listed = SpawnClass<wqMineTrigger>({{"triggerBehavior", "4"}, {"trigger_class1", "crate"}});
    RecordingTarget* crate = SpawnToucher("crate", "crate", zkVec3(150, 0, 1));
    RecordingTarget* other = SpawnToucher("other", "other", zkVec3(150, 40, 1));
    for (bool multiplayer : {false, true}) {
        gameLocal.isMultiplayer = multiplayer;
        EXPECT_TRUE(listed->IsValidActivator(turret)) << multiplayer;
        EXPECT_TRUE(listed->IsValidActivator(crate));
        EXPECT_FALSE(listed->IsValidActivator(other));
    }
    gameLocal.isMultiplayer = false;
}

}  // namespace
