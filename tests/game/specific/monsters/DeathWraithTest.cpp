// The death wraith in the death world: its circle and delays drawn at
// spawn, the band it circles in, the charge when the countdown runs out, a
// hit that pushes the player and takes health no lower than the
// resurrection floor or deals death-walk damage, the energy a player's kill
// releases toward the death-walk body, and its leaving with the death walk.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/specific/monsters/DeathWraith.h"
#include "game/specific/monsters/Emitters.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// Places death wraiths around a player in a spirit map and steps their flight by hand or runs the
// world clock, then checks movement, hits, deaths, removal and saving. Wraiths circle through
// FlyToEnemyMove until a countdown reaches zero, after which FlyMove carries out the charge. Tests
// that need a hit, a released energy or a departure enter the death walk first, because the
// player's state and the body left behind take part in them. Random draws are pinned through spawn
// keys or checked against their bounds.
constexpr const char* DEATH_WRAITH_DEFS = R"(
entityDef test_deathwraith {
    "spawnclass" "wqDeathWraith"
    "scriptobject" "creature"
    "size" "16 16 16"
    "health" "20"
    "quickSpawn" "1"
    "def_deathEnergyHealth" "test_energy_health"
    "def_deathEnergySpirit" "test_energy_spirit"
    "def_damagetype" "damage_spirit"
}
entityDef test_energy_health { "spawnclass" "wqDeathWraithEnergy" "duration" "1" "healthEnergy" "1" }
entityDef test_energy_spirit { "spawnclass" "wqDeathWraithEnergy" "duration" "1" }
entityDef damage_wraith_kill { "damage" "100" }
)";

class DeathWraith : public spirittest::SpiritWorld {
protected:
    // The definitions go in before the map starts. A failed ASSERT here keeps the test body from
    // running, so the tests may use player without a null check.
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(DEATH_WRAITH_DEFS);
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
        // The player's own wraiths stay away: these tests place theirs.
        player->spawnArgs.Set("deathWalk_firstTimeDelay", "100000000");
        player->health = 100;
    }

    // Starts the death walk from where the player stands and looks, then runs 1500 + 640 + 100 =
    // 2240 ms so that the change is complete. Callers rely on both results checked at the end: the
    // walking state and the proxy, which is the body that released energy flies to.
    void EnterDeathWalk() {
        wqPlayer::placement_t here;
        here.origin = player->physicsObj.GetOrigin();
        here.axis = player->physicsObj.GetAxis();
        here.viewAxis = player->viewAngles.ToMat3();
        here.viewAngles = player->viewAngles;
        player->DeathWalk(here);
        RunFor(1500 + 20 * 32 + 100);
        ASSERT_TRUE(player->IsDeathWalking());
        ASSERT_NE(player->FindDeathWalkProxy(), nullptr);
    }

    wqDeathWraith* SpawnDeathWraith(const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", "test_deathwraith");
        args.Set("origin", at.ToString());
        // The extra keys are set after the class name and origin, so a test can add to the
        // definition's values for its own wraith.
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqDeathWraith::Type));
        auto* wraith = static_cast<wqDeathWraith*>(ent);
        // The enemy is set before any time passes, so the wraith already has its target when the
        // activation starts it.
        wraith->SetEnemy(player);
        // The posted activation shows it at once, and the second one starts it.
        Settle();
        Settle();
        EXPECT_FALSE(wraith->IsHidden());
        return wraith;
    }

    // A wraith whose countdown runs out on its first circling step.
    wqDeathWraith* SpawnChargingAt(const zkVec3& at, const Keys& extra = {}) {
        // With equal ends there is nothing left to draw: both come to a delay of 1, and the single
        // FlyToEnemyMove below counts it down to 0 and begins the charge.
        Keys keys = {{"min_attackTime", "0.0167"}, {"max_attackTime", "0.0167"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        wqDeathWraith* wraith = SpawnDeathWraith(at, keys);
        wraith->FlyToEnemyMove();
        EXPECT_EQ(wraith->FlightState(), wqWraith::FLIGHT_CHARGING);
        return wraith;
    }

    static int CountOf(const zkTypeRecord& type) { return SpiritWorld::CountOf(type); }
};

TEST_F(DeathWraith, SpawnDrawsItsCircleAndAnAttackDelay) {
    wqDeathWraith* wraith = SpawnDeathWraith(zkVec3(0, 0, 100));
    EXPECT_FLOAT_EQ(wraith->CircleRadius(), 100.0f);
    EXPECT_FLOAT_EQ(wraith->CircleSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(wraith->CircleHeight(), 100.0f);
    EXPECT_EQ(wraith->MinAttackDelay(), 240);
    EXPECT_EQ(wraith->AttackDelayRange(), 240);
    // The delay is the minimum plus a draw below the range, so it runs from 240 to 240 + 239 =
    // 479.
    EXPECT_GE(wraith->Countdown(), 240);
    EXPECT_LT(wraith->Countdown(), 480);

    struct Case {
        const char* chance;
        bool health;
    };
    // A chance of 1 or 0 leaves nothing to luck, so each kind can be checked with a single spawn.
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        wqDeathWraith* typed = SpawnDeathWraith(zkVec3(0, 50, 100), {{"healthTypeChance", c.chance}});
        EXPECT_EQ(typed->IsHealthWraith(), c.health) << c.chance;
    }
    // Each triple holds radius, speed and height in that order, and each value is drawn between
    // its own pair: here the radius from 50 to 150 and the height from 20 to 40.
    wqDeathWraith* ranged =
        SpawnDeathWraith(zkVec3(0, 0, 100), {{"min_circleInfo", "50 5 20"}, {"max_circleInfo", "150 15 40"}});
    EXPECT_GE(ranged->CircleRadius(), 50.0f);
    EXPECT_LE(ranged->CircleRadius(), 150.0f);
    EXPECT_GE(ranged->CircleHeight(), 20.0f);
    EXPECT_LE(ranged->CircleHeight(), 40.0f);
}

TEST_F(DeathWraith, InMultiplayerItsCircleStaysWithinItsRangesAndNoChanceMakesNoHealthWraith) {
    const ScopedMultiplayerSeed multiplayer;
    // The values are random, so several wraiths are drawn, spaced 60 units apart, to give a value
    // outside its range more chances to show.
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        wqDeathWraith* wraith = SpawnDeathWraith(zkVec3(0, 60.0f * static_cast<float>(i), 100),
                                                 {{"min_circleInfo", "50 5 20"}, {"max_circleInfo", "150 15 40"},
                                                  {"healthTypeChance", "0"}});
        EXPECT_GE(wraith->CircleRadius(), 50.0f);
        EXPECT_LE(wraith->CircleRadius(), 150.0f);
        EXPECT_GE(wraith->CircleSpeed(), 5.0f);
        EXPECT_GE(wraith->CircleHeight(), 20.0f);
        EXPECT_FALSE(wraith->IsHealthWraith());
    }
}

TEST_F(DeathWraith, HugeAttackTimesHoldTheDelaysInRange) {
    // The times are far beyond what an int can hold, so they have to be limited before conversion.
    // The ends become -MAX_PERIOD_MS and MAX_PERIOD_MS, and their difference, twice that period,
    // must still fit.
    wqDeathWraith* wraith =
        SpawnDeathWraith(zkVec3(0, 0, 100), {{"min_attackTime", "-1e30"}, {"max_attackTime", "1e30"}});
    EXPECT_EQ(wraith->MinAttackDelay(), -MAX_PERIOD_MS);
    EXPECT_EQ(wraith->AttackDelayRange(), 2 * MAX_PERIOD_MS);
    EXPECT_GE(wraith->Countdown(), -MAX_PERIOD_MS);
    EXPECT_LT(wraith->Countdown(), MAX_PERIOD_MS);
    // Both ends meet the same upper limit, so the range is zero and the countdown is exactly the
    // limit.
    wqDeathWraith* patient =
        SpawnDeathWraith(zkVec3(0, 0, 100), {{"min_attackTime", "1e30"}, {"max_attackTime", "1e30"}});
    EXPECT_EQ(patient->Countdown(), MAX_PERIOD_MS);
    patient->FlyToEnemyMove();
    EXPECT_EQ(patient->FlightState(), wqWraith::FLIGHT_FLYING) << "it circles on, far from its charge";
}

TEST_F(DeathWraith, ItCirclesInABandAroundThePlayerAtItsHeight) {
    const zkVec3 centre = player->GetPhysics()->GetOrigin();
    struct Case {
        float distance;
        float radial;  // toward the player
        float height;  // above the player's origin
        float climb;
    };
    // With the default radius and height of 100, a wraith 200 away moves 1 inward, one at 100
    // keeps its distance and one at 50 moves 1 outward. At height 50 it climbs 2 and at 150 it
    // sinks 2, while 120 is close enough to 100 to need no correction.
    const Case cases[] = {{200, 1, 50, 2}, {100, 0, 120, 0}, {50, -1, 150, -2}};
    for (const Case& c : cases) {
        wqDeathWraith* wraith = SpawnDeathWraith(centre + zkVec3(c.distance, 0, c.height));
        const zkVec3 before = wraith->GetPhysics()->GetOrigin();
        wraith->FlyToEnemyMove();
        const zkVec3 step = wraith->GetPhysics()->GetOrigin() - before;
        // The wraith stands on the player's +x side, so moving toward the player makes step.x
        // negative; the sign is turned to match the table.
        EXPECT_NEAR(-step.x, c.radial, 1e-3f) << c.distance;
        // The tangent step equals the default circle speed of 10. Its sign depends on which way
        // round the wraith circles, so only the size is checked.
        EXPECT_NEAR(std::abs(step.y), 10.0f, 1e-3f) << "the tangent step, " << c.distance;
        EXPECT_NEAR(step.z, c.climb, 1e-3f) << c.height;
    }

    // Straight above the player there is no direction to circle in: it only climbs.
    wqDeathWraith* above = SpawnDeathWraith(centre + zkVec3(0, 0, 50));
    const zkVec3 before = above->GetPhysics()->GetOrigin();
    above->FlyToEnemyMove();
    const zkVec3 step = above->GetPhysics()->GetOrigin() - before;
    EXPECT_NEAR(step.x, 0.0f, 1e-4f);
    EXPECT_NEAR(step.y, 0.0f, 1e-4f);
    EXPECT_NEAR(step.z, 2.0f, 1e-4f);
}

TEST_F(DeathWraith, AChargeWithoutAnAlertAnimEndsOnItsFirstStep) {
    // At 300 units out and 100 up the wraith is too far away to hit, so the charge can end only
    // for want of the animation.
    wqDeathWraith* wraith = SpawnChargingAt(player->GetPhysics()->GetOrigin() + zkVec3(300, 0, 100));
    // This parameter is 1 while the wraith charges and 0 once it circles again.
    EXPECT_FLOAT_EQ(wraith->renderEntity.materialParms[6], 1.0f);
    EXPECT_EQ(wraith->Countdown(), 0);
    wraith->FlyMove();
    EXPECT_EQ(wraith->FlightState(), wqWraith::FLIGHT_FLYING) << "back to circling";
    EXPECT_FLOAT_EQ(wraith->renderEntity.materialParms[6], 0.0f);
    EXPECT_EQ(wraith->Countdown(), 1) << "a zero range leaves the minimum alone";
    EXPECT_FALSE(wraith->IsHidden());
}

TEST_F(DeathWraith, AHealthWraithsHitNeverTakesThePlayerBelowTheResurrectionFloor) {
    struct Case {
        int before;
        int after;
    };
    EnterDeathWalk();
    // A hit takes 10, and the result is then held to at least 50: 100 gives 90, and 55 would give
    // 45 but ends at 50. A player already under the floor is lifted to it, so 30 becomes 50.
    for (const Case& c : {Case{100, 90}, Case{55, 50}, Case{30, 50}}) {
        player->health = c.before;
        // Only 20 units above the player's origin, so the first charging step already hits.
        wqDeathWraith* wraith =
            SpawnChargingAt(player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 20), {{"healthTypeChance", "1"}});
        const int handle = gameLocal.HandleOf(wraith);
        wraith->FlyMove();
        EXPECT_TRUE(wraith->IsHidden()) << c.before;
        EXPECT_FALSE(wraith->entityFlags.takedamage);
        EXPECT_EQ(player->health, c.after) << c.before;
        // 1500 ms is short of the two-second removal, and the further 600 ms make 2100, just past
        // it. The lookup goes by handle because the pointer is dead by then.
        RunFor(1500);
        EXPECT_EQ(gameLocal.EntityForHandle(handle), wraith) << "it lingers unseen";
        RunFor(600);
        EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "gone two seconds after the hit";
    }
}

// The push follows the way the wraith faces, forward and down, scaled by the player's mass.
TEST_F(DeathWraith, AHitPushesThePlayerTheWayTheWraithFacesAndDown) {
    EnterDeathWalk();
    // The velocity before the hit is subtracted later, so that only the push itself is judged.
    const zkVec3 before = player->GetPhysics()->GetLinearVelocity();
    // The wraith starts 30 units to the south and faces 90 degrees, along +y. The push should
    // therefore have a +y part, a downward part and almost nothing along x.
    wqDeathWraith* wraith = SpawnChargingAt(player->GetPhysics()->GetOrigin() + zkVec3(0, -30, 20),
                                            {{"angle", "90"}, {"impulseMagnitude", "100"}});
    ASSERT_GT(wraith->GetAxis()[0].y, 0.99f) << "it faces the player, north";
    wraith->FlyMove();
    ASSERT_TRUE(wraith->IsHidden()) << "the charge hit";
    const zkVec3 push = player->GetPhysics()->GetLinearVelocity() - before;
    EXPECT_NEAR(push.x, 0.0f, 1.0f) << push.ToString();
    EXPECT_GT(push.y, 1.0f) << push.ToString();
    EXPECT_LT(push.z, -1.0f) << push.ToString();
}

TEST_F(DeathWraith, ASpiritWraithsHitDealsDeathWalkDamageAndSendsTheNext) {
    EnterDeathWalk();
    wqDeathWraith* wraith =
        SpawnChargingAt(player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 20), {{"healthTypeChance", "0"}});
    wraith->FlyMove();
    EXPECT_TRUE(wraith->IsHidden());
    // The request is an event queued on the player, not on the wraith, so it does not depend on
    // the hidden wraith staying in the world.
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_SpawnDeathWraith), 1) << "the player sends the next wraith";
}

TEST_F(DeathWraith, APlayersKillReleasesEnergyThatFliesToTheBody) {
    EnterDeathWalk();
    wqDeathWraith* wraith = SpawnDeathWraith(player->GetPhysics()->GetOrigin() + zkVec3(200, 0, 60),
                                             {{"healthTypeChance", "0"}, {"burnOutTime", "1"}});
    // Measured before the kill, since the energy must start from the middle of the wraith's bounds
    // and the kill changes the wraith.
    const zkVec3 centre = (wraith->GetPhysics()->GetAbsBounds().min + wraith->GetPhysics()->GetAbsBounds().max) * 0.5f;
    // The damage of 20 equals the wraith's full health, and the player is passed as both inflictor
    // and attacker.
    wraith->Killed(player, player, 20, vec3Zero, 0);
    EXPECT_FALSE(wraith->entityFlags.takedamage);
    EXPECT_EQ(wraith->GetPhysics()->GetContents(), 0);
    EXPECT_FLOAT_EQ(wraith->renderEntity.materialParms[5], 1.0f);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_SpawnDeathWraith), 1);

    wqDeathWraithEnergy* energy = nullptr;
    // The energy is spawned inside Killed, which hands back no pointer, so the spawned list is
    // searched by type.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqDeathWraithEnergy::Type)) {
            energy = static_cast<wqDeathWraithEnergy*>(ent);
        }
    }
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->Player(), player);
    EXPECT_NEAR((energy->GetPhysics()->GetOrigin() - centre).Length(), 0.0f, 0.01f);
    EXPECT_EQ(energy->Destination(), player->FindDeathWalkProxy()->GetPhysics()->GetOrigin());
    const int energyHandle = gameLocal.HandleOf(energy);
    // The definition's duration is 1, so at 500 ms the energy is about halfway, and the next 600
    // ms bring it to 1100, past its arrival.
    RunFor(500);
    EXPECT_FALSE(energy->IsHidden()) << "still on its way";
    RunFor(600);
    EXPECT_TRUE(energy->IsHidden()) << "arrived";
    // With a health chance of 0 the wraith releases "test_energy_spirit", which has no
    // "healthEnergy" key; this is the parameter that kind sets on the body.
    EXPECT_FLOAT_EQ(player->FindDeathWalkProxy()->renderEntity.materialParms[7], 1.0f) << "spirit energy lit the body";
    RunFor(5100);
    EXPECT_EQ(gameLocal.EntityForHandle(energyHandle), nullptr);
}

TEST_F(DeathWraith, AKillByAnythingButAPlayerReleasesNothing) {
    EnterDeathWalk();
    wqDeathWraith* wraith = SpawnDeathWraith(player->GetPhysics()->GetOrigin() + zkVec3(200, 0, 60));
    // The count is compared with its value just before the kill rather than with zero, so a
    // request already waiting does not matter.
    const int queued = zkEvent::NumQueuedEvents(player, &EV_Player_SpawnDeathWraith);
    // The wraith is named as its own killer, an attacker that is not a player.
    wraith->Killed(wraith, wraith, 20, vec3Zero, 0);
    EXPECT_EQ(CountOf(wqDeathWraithEnergy::Type), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_SpawnDeathWraith), queued) << "no further wraith asked for";
}

TEST_F(DeathWraith, ItLeavesOnItsFirstThinkOutsideTheDeathWalk) {
    EnterDeathWalk();
    wqDeathWraith* wraith = SpawnDeathWraith(player->GetPhysics()->GetOrigin() + zkVec3(150, 0, 60));
    const int handle = gameLocal.HandleOf(wraith);
    RunFor(500);
    ASSERT_EQ(gameLocal.EntityForHandle(handle), wraith) << "it stays while the walk lasts";
    EXPECT_EQ(wraith->GetEnemy(), player);
    player->ResurrectFromDeathWalk();
    // 100 ms covers several frames, enough for the wraith to think once after the walk has ended.
    RunFor(100);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

TEST_F(DeathWraith, ALoadMidCircleKeepsItsCircleAndItsKind) {
    EnterDeathWalk();
    // The ranges are wide, so values that match after the load must have been saved, not drawn
    // afresh. The name is what finds the wraith again, because the load replaces the entities and
    // leaves the old pointers useless.
    wqDeathWraith* wraith = SpawnDeathWraith(player->GetPhysics()->GetOrigin() + zkVec3(150, 0, 60),
                                             {{"name", "circler"},
                                              {"min_circleInfo", "80 6 40"},
                                              {"max_circleInfo", "120 12 90"},
                                              {"healthTypeChance", "1"}});
    RunFor(300);
    const float radius = wraith->CircleRadius();
    const float speed = wraith->CircleSpeed();
    const float height = wraith->CircleHeight();
    const bool clockwise = wraith->Clockwise();
    SaveAndLoad();
    zkEntity* ent = gameLocal.FindEntity("circler");
    ASSERT_TRUE(ent != nullptr && ent->IsType(wqDeathWraith::Type));
    auto* loaded = static_cast<wqDeathWraith*>(ent);
    EXPECT_FLOAT_EQ(loaded->CircleRadius(), radius);
    EXPECT_FLOAT_EQ(loaded->CircleSpeed(), speed);
    EXPECT_FLOAT_EQ(loaded->CircleHeight(), height);
    EXPECT_EQ(loaded->Clockwise(), clockwise);
    EXPECT_TRUE(loaded->IsHealthWraith());
    EXPECT_EQ(loaded->MinAttackDelay(), 240);
    EXPECT_EQ(loaded->AttackDelayRange(), 240);
    // With the earlier 300 ms this makes 3300, about 206 steps of 16 ms. That is below the minimum
    // delay of 240, so the wraith should still be circling and not charging.
    RunFor(3000);
    ASSERT_EQ(gameLocal.FindEntity("circler"), loaded);
    // The player is fetched anew from gameLocal, since the one known before the load is no longer
    // valid.
    const zkVec3 offset = loaded->GetPhysics()->GetOrigin() - gameLocal.GetLocalPlayer()->GetPhysics()->GetOrigin();
    // Height is left out because the radius is measured in the horizontal plane. Each step follows
    // the tangent and so ends a little off the circle, hence a tolerance of one step plus 1.
    EXPECT_NEAR(zkVec3(offset.x, offset.y, 0).Length(), radius, speed + 1.0f) << "it circles on at its radius";
}

}  // namespace
