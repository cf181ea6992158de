// The cone gun in the trigger hall: the intercept it leads a target by, its
// scan of the cone for the nearest player, bursts and the pause between
// them, a target leaving the cone, the script events, death and a save.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/commands/SpawnCommands.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/defences/ConeGun.h"
#include "tests/game/specific/defences/DefencesFixture.h"

namespace {

using defencetest::DefenceWorld;

// Puts a cone gun in the hall and lets game frames, script events or direct calls make it aim and
// fire. Gun() spawns it with known cone, burst and pause values, PlayerAt() moves the player into
// its view, and RunFor() advances the game while each projectile seen alive is counted once. Tests
// of aiming alone spawn the gun disabled, so that it does not act by itself while they set its
// enemy. The two spots put the player 70 units straight ahead, well within range.
const zkVec3 GUN_SPOT(110, 0, 60);
const zkVec3 PLAYER_SPOT(180, 0, 1);

class ConeGuns : public DefenceWorld {
protected:
    // An enabled gun looking along +x, judging targets 60 units above their feet.
    wqGun* Gun(const KeyList& extra = {}) {
        KeyList keys = {{"coneAngle", "30"}, {"targetRadius", "500"}, {"targetOffset", "0 0 60"},
                        {"bursts", "3"},     {"burstRate", "0.1"},    {"fireRate", "1"},
                        {"enabled", "1"}};
        // Added after the defaults and set in order, so a key that a test gives again replaces the
        // default.
        for (const auto& pair : extra) {
            keys.push_back(pair);
        }
        wqGun* gun = SpawnAs<wqGun>("defence_gun", "gun", GUN_SPOT, keys);
        zkEvent::ServiceEvents();
        return gun;
    }
};

// The time solves |D + V * t| = s * t, with D 600 units long and s 600. Moving away: 600 / (600 -
// 300) = 2. Across the line the shot spends 480 of its speed keeping up, and sqrt(600^2 - 480^2) =
// 360 is left to close the gap: 600 / 360. At 900 directly away the roots are -2 and -0.4, both in
// the past, and 0 stands for no intercept.
TEST(ConeGunIntercept, LeadsATargetByTheTimeTheShotNeedsToMeetIt) {
    const zkVec3 start(0, 0, 0);
    const zkVec3 target(600, 0, 0);
    const struct {
        const char* name;
        zkVec3 velocity;
        float time;
    } cases[] = {
        {"standing still: |D| / s", zkVec3(0, 0, 0), 1.0f},
        {"moving away", zkVec3(300, 0, 0), 2.0f},
        {"coming closer", zkVec3(-300, 0, 0), 2.0f / 3.0f},
        {"across the line", zkVec3(0, 480, 0), 600.0f / 360.0f},
        {"as fast as the shot: no intercept", zkVec3(0, 600, 0), 0.0f},
        {"faster across the line: no real root", zkVec3(0, 900, 0), 0.0f},
        {"faster away: both roots behind", zkVec3(900, 0, 0), 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(wqGun::InterceptTime(start, target, c.velocity, defencetest::SHOT_SPEED), c.time, 1e-4f)
            << c.name;
    }
}

TEST_F(ConeGuns, AimStraightAtAStillTargetThirtyTwoUnitsAboveItsFeet) {
    StartHall();
    wqGun* gun = Gun({{"enabled", "0"}});
    wqPlayer* player = PlayerAt(PLAYER_SPOT);
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(player));
    ASSERT_EQ(gun->GetEnemy(), player);
    zkVec3 expected = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, wqGun::AIM_HEIGHT) - GUN_SPOT;
    expected.Normalize();
    EXPECT_TRUE(gun->AimAtEnemy()[0].Compare(expected, 1e-4f)) << gun->AimAtEnemy()[0].ToString(4);
}

TEST_F(ConeGuns, FireBurstsAtTheNearestPlayerInTheConeAndPauseBetweenThem) {
    const struct {
        const char* bursts;
        int perBurst;
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("bursts ") + c.bursts);
        StartHall();
        wqGun* gun = Gun({{"bursts", c.bursts}});
        wqPlayer* player = PlayerAt(PLAYER_SPOT);
        // In a burst of 3 the shots fall at about 0, 100 and 200 ms, so 400 ms covers it. The
        // pause counts from the burst's start: by 900 ms nothing new has come, by 1400 the second
        // burst is over too. A "bursts" of 0 still fires one shot.
        RunFor(400);
        EXPECT_EQ(gun->GetEnemy(), player);
        EXPECT_EQ(ShotsSeen(), c.perBurst);
        EXPECT_FALSE(gun->IsFiring());
        RunFor(500);
        EXPECT_EQ(ShotsSeen(), c.perBurst) << "waiting for fireRate";
        RunFor(500);
        EXPECT_EQ(ShotsSeen(), 2 * c.perBurst);
        // Gives each case a fresh game, with the shot count emptied in SetUp. The last SetUp
        // leaves a world for the framework's own TearDown to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(ConeGuns, LeadAMovingTargetWithTheShot) {
    StartHall();
    wqGun* gun = Gun({{"enabled", "0"}});
    wqPlayer* player = PlayerAt(PLAYER_SPOT);
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(player));
    player->GetPhysics()->SetLinearVelocity(zkVec3(0, 200, 0));
    const zkVec3 target = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, wqGun::AIM_HEIGHT);
    const float t = wqGun::InterceptTime(GUN_SPOT, target, zkVec3(0, 200, 0), defencetest::SHOT_SPEED);
    zkVec3 expected = target + zkVec3(0, 200, 0) * t - GUN_SPOT;
    expected.Normalize();
    // Here D is about 75 units long and square to the velocity, so t is 75 / sqrt(600^2 - 200^2),
    // about 0.13 s, and the aim point moves some 26 units sideways. With t at 0 the comparison
    // would also pass for a gun that does not lead.
    EXPECT_GT(t, 0.0f);
    EXPECT_TRUE(gun->AimAtEnemy()[0].Compare(expected, 1e-3f)) << gun->AimAtEnemy()[0].ToString(4);
}

TEST_F(ConeGuns, EndTheBurstAndForgetATargetThatLeavesTheCone) {
    StartHall();
    wqGun* gun = Gun({{"bursts", "5"}, {"burstRate", "0.3"}});
    wqPlayer* player = PlayerAt(PLAYER_SPOT);
    RunFor(100);
    ASSERT_EQ(ShotsSeen(), 1);
    ASSERT_TRUE(gun->IsFiring());
    // From the gun this is 40 units forward and 150 sideways, about 75 degrees off its axis. The
    // second shot is due 300 ms after the first, so the cone has to be judged again before it
    // goes.
    player->Teleport(zkVec3(150, 150, 1), zkAngles(0, 0, 0), nullptr);
    RunFor(300);
    EXPECT_FALSE(gun->IsFiring());
    EXPECT_EQ(gun->GetEnemy(), nullptr);
    EXPECT_EQ(ShotsSeen(), 1);
    player->Teleport(PLAYER_SPOT, zkAngles(0, 0, 0), nullptr);
    RunFor(1200);
    EXPECT_EQ(gun->GetEnemy(), player) << "found again by the next scan";
    EXPECT_GT(ShotsSeen(), 1);
}

TEST_F(ConeGuns, WithAClosedConeFireOnlyWhenScriptsSaySo) {
    StartHall();
    RecordingTarget* mark = SpawnTarget("mark");
    mark->SetOrigin(zkVec3(190, 40, 1));
    wqGun* gun = Gun({{"coneAngle", "0"}, {"target", "mark"}});
    PlayerAt(PLAYER_SPOT);
    RunFor(600);
    EXPECT_EQ(ShotsSeen(), 0) << "nothing is inside a cone of 0 degrees";
    EXPECT_EQ(gun->GetEnemy(), nullptr);

    gun->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(ShotsSeen(), 1) << "activate fires at the first target";
    zkProjectile* shot = LastShot();
    ASSERT_NE(shot, nullptr);
    // The line runs to the mark's origin itself: the height added when aiming at an enemy is not
    // applied to a target fired at this way.
    zkVec3 toMark = mark->GetPhysics()->GetOrigin() - GUN_SPOT;
    toMark.Normalize();
    zkVec3 flight = shot->GetPhysics()->GetLinearVelocity();
    flight.Normalize();
    EXPECT_TRUE(flight.Compare(toMark, 1e-3f)) << flight.ToString(4);

    gun->ProcessEvent(&EV_WqFireat, static_cast<zkEntity*>(gameLocal.entities[0]));
    EXPECT_EQ(ShotsSeen(), 2);
    gun->ProcessEvent(&EV_WqFireat, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(ShotsSeen(), 2) << "fireat without an entity does nothing";
}

TEST_F(ConeGuns, ToggleThinkingOnActivateWithoutTargets) {
    StartHall();
    wqGun* gun = Gun({{"enabled", "0"}});
    EXPECT_FALSE(gun->IsThinking());
    // Without targets, activation works as an on/off switch for thinking; with a target, as in the
    // test above, it fires instead.
    gun->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(gun->IsThinking());
    gun->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(gun->IsThinking());
    EXPECT_EQ(ShotsSeen(), 0);
}

TEST_F(ConeGuns, TakeAnyEntityAsEnemyFromScriptThoughTheScanPicksOnlyPlayers) {
    StartHall();
    RecordingTarget* crate = SpawnTarget("crate");
    crate->SetOrigin(zkVec3(190, 0, 0));
    crate->health = 10;
    wqGun* gun = Gun();
    RunFor(300);
    EXPECT_EQ(gun->GetEnemy(), nullptr) << "no player: nothing to pick";
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(crate));
    EXPECT_EQ(gun->GetEnemy(), crate);
    RunFor(300);
    EXPECT_GE(ShotsSeen(), 1);
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(gun->GetEnemy(), nullptr);
}

TEST_F(ConeGuns, NeverFireOnceDeadAndFireTheirTargetsWhenKilled) {
    StartHall();
    SpawnTarget("watcher");
    wqGun* gun = Gun({{"target", "watcher"}});
    wqPlayer* player = PlayerAt(PLAYER_SPOT);
    mapLogicActivations.clear();
    gun->health = 0;
    gun->Killed(nullptr, player, 50, zkVec3(1, 0, 0), 0);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_FALSE(gun->entityFlags.takedamage);
    EXPECT_EQ(gun->GetPhysics()->GetContents(), 0) << "no broken model: it goes non-solid";
    EXPECT_FALSE(gun->IsThinking());
    // Activation, script fire, a new enemy and forced thinking are each tried on the dead gun, as
    // a check for death in only one of these paths would let a shot through another.
    gun->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    gun->ProcessEvent(&EV_WqFireat, static_cast<zkEntity*>(player));
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(player));
    gun->BecomeActive(THINK_GENERAL);
    RunFor(500);
    EXPECT_EQ(ShotsSeen(), 0);
}

// The pause to the next burst is fireRate give or take fireDeviation in every game: the multiplayer frame
// generator's values from -1 to 1 would put many bursts before fireRate - fireDeviation, some before now.
TEST_F(ConeGuns, InMultiplayerKeepTheirBurstsWithinTheRateAndItsDeviation) {
    StartHall();
    gameLocal.isMultiplayer = true;
    wqGun* gun = Gun({{"bursts", "1"}, {"fireRate", "1"}, {"fireDeviation", "0.5"}});
    PlayerAt(PLAYER_SPOT);
    int lastNextBurst = gun->GetNextBurstTime();
    int burstsSeen = 0;
    // The frame limit only ends the loop if bursts stop coming; the count checked after it then
    // fails, and the test does not hang.
    for (int frame = 0; frame < 1500 && burstsSeen < 12; frame++) {
        RunFrames(1);
        // The next burst's time changes only when a burst starts, so a change marks the start, and
        // its distance from the present time is the pause just drawn: 1000 ms give or take 500.
        if (gun->GetNextBurstTime() == lastNextBurst) {
            continue;
        }
        // A burst began this frame.
        burstsSeen++;
        lastNextBurst = gun->GetNextBurstTime();
        const int pause = lastNextBurst - gameLocal.time;
        EXPECT_GE(pause, 500) << "burst " << burstsSeen;
        EXPECT_LE(pause, 1500) << "burst " << burstsSeen;
    }
    EXPECT_EQ(burstsSeen, 12);
    gameLocal.isMultiplayer = false;
}

TEST_F(ConeGuns, CarryOnTheirBurstsAfterASaveAndLoad) {
    StartHall();
    wqGun* gun = Gun({{"bursts", "2"}});
    PlayerAt(PLAYER_SPOT);
    // 50 ms is after the first shot and before the second, due at about 100, so the save falls in
    // the middle of a burst with one shot left.
    RunFor(50);
    ASSERT_TRUE(gun->IsFiring());
    const int nextBurst = gun->GetNextBurstTime();
    const int left = gun->GetShotsLeft();
    SaveAndLoad();
    auto* restored = static_cast<wqGun*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetNextBurstTime(), nextBurst);
    EXPECT_EQ(restored->GetShotsLeft(), left);
    EXPECT_TRUE(restored->IsFiring());
    EXPECT_EQ(restored->GetEnemy(), gameLocal.entities[0]);
    const int before = ShotsSeen();
    RunFor(1100);
    EXPECT_EQ(ShotsSeen() - before, 1 + 2) << "the rest of this burst and the next";
}

TEST_F(ConeGuns, CallAMissingProjectileDefinitionAGameErrorWhenAiming) {
    StartHall();
    // The spawn accepts the unknown name. The gun is disabled so that nothing aims before the call
    // under test, and the error can be pinned to AimAtEnemy.
    wqGun* gun = Gun({{"def_projectile", "no_such_shot"}, {"enabled", "0"}});
    gun->ProcessEvent(&EV_WqSetenemy, static_cast<zkEntity*>(PlayerAt(PLAYER_SPOT)));
    const std::string error = playertest::SpawnError([gun] { gun->AimAtEnemy(); });
    EXPECT_NE(error.find("Unknown def_projectile:  no_such_shot"), std::string::npos) << error;
}

}  // namespace
