// The homing projectile: which monster it picks, how its turn factor grows,
// when it stops guiding, the dead target, the unpaced update and the spin.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "game/specific/projectiles/ProjectileTracking.h"

namespace {

using HomingProjectile = GameProjectiles;

// The factor starts at 0.5 and grows by 1.1 per 50 ms update: 0.55, 0.605 and so on to 0.974 after
// the seventh and 1.072 after the eighth. Growth is decided on the value before the step, so it
// can end a little above one; updates nine and ten leave it there.
TEST_F(HomingProjectile, TheTurnFactorGrowsByItsAccelerationUntilItReachesOne) {
    wqMonsterAI* monster = SpawnMonster("quarry", zkVec3(100, 40, -60));
    auto* shot = Fire<wqProjectileTracking>("shot_homing");
    ASSERT_EQ(shot->GetEnemy(), monster);
    float expected = 0.5f;
    for (int update = 1; update <= 10; update++) {
        At(50 * update);
        if (expected < 1.0f) {
            expected *= 1.1f;
        }
        EXPECT_FLOAT_EQ(shot->GetTurnFactor(), expected) << "update " << update;
    }
    EXPECT_GT(shot->GetTurnFactor(), 1.0f);
    EXPECT_LT(shot->GetTurnFactor(), 1.1f) << "stays once it passed one";
    const zkVec3 toQuarry = shot->DirectionTo(monster);
    EXPECT_GT(shot->GetPhysics()->GetAxis()[0] * toQuarry, 0.999f) << "turned onto the monster";
    EXPECT_NEAR(shot->GetPhysics()->GetLinearVelocity().Length(), 200.0f, 0.01f) << "the tracking speed";
}

TEST_F(HomingProjectile, OnlyAVisibleLivingTeamMonsterAheadAndWithinReachIsChosen) {
    const struct {
        const char* name;
        zkVec3 origin;
        int team;
        int health;
        bool watched;
        bool chosen;
    } cases[] = {
        {"ahead", zkVec3(100, 0, -60), 1, 100, true, true},
        {"far ahead", zkVec3(4000, 0, -60), 1, 100, true, true},
        {"beyond reach", zkVec3(5000, 0, -60), 1, 100, true, false},
        {"behind", zkVec3(-100, 0, -60), 1, 100, true, false},
        {"square to the flight", zkVec3(0, 100, -60), 1, 100, true, false},
        {"no team", zkVec3(100, 0, -60), 0, 100, true, false},
        {"dead", zkVec3(100, 0, -60), 1, 0, true, false},
        {"unseen", zkVec3(100, 0, -60), 1, 100, false, false},
    };
    // The table's limits: 4000 units is in reach and 5000 is not, and a monster at a right angle,
    // with a dot product of 0, is not ahead. Deleting both after a case leaves the next one a
    // single candidate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqMonsterAI* monster = SpawnMonster("quarry", c.origin, c.team);
        monster->health = c.health;
        if (!c.watched) {
            // Puts the monster in another visibility area, which is what makes it unseen.
            monster->pvsAreas[0] = 1;
        }
        // The enemy is chosen during the launch, so the monster's health and area are set before
        // it.
        auto* shot = Fire<wqProjectileTracking>("shot_homing");
        EXPECT_EQ(shot->GetEnemy() != nullptr, c.chosen);
        delete shot;
        delete monster;
    }
}

TEST_F(HomingProjectile, ALaterMonsterMustBeBothBetterAlignedAndNoFarther) {
    {
        // A later candidate has to win on both alignment and distance, so when two monsters split
        // these, the one spawned first is kept. Measured between origins, near lies about 117
        // units off at a slant and far 200 straight ahead.
        wqMonsterAI* nearSlanted = SpawnMonster("near", zkVec3(100, 60, -60));
        wqMonsterAI* farStraight = SpawnMonster("far", zkVec3(200, 0, -60));
        auto* shot = Fire<wqProjectileTracking>("shot_homing");
        EXPECT_EQ(shot->GetEnemy(), nearSlanted) << "the later one is better aligned but farther";
        delete shot;
        delete nearSlanted;
        delete farStraight;
    }
    wqMonsterAI* farStraight = SpawnMonster("far", zkVec3(200, 0, -60));
    wqMonsterAI* nearSlanted = SpawnMonster("near", zkVec3(100, 60, -60));
    auto* shot = Fire<wqProjectileTracking>("shot_homing");
    EXPECT_EQ(shot->GetEnemy(), farStraight) << "the later one is nearer but worse aligned";
    delete shot;
    delete nearSlanted;
    wqMonsterAI* nearStraight = SpawnMonster("near", zkVec3(100, 0, -54));
    shot = Fire<wqProjectileTracking>("shot_homing");
    EXPECT_EQ(shot->GetEnemy(), nearStraight) << "nearer and looked at straight";
}

TEST_F(HomingProjectile, ATargetAtExactlyNoHealthExplodesTheShotWhereItIs) {
    const struct {
        int health;
        int state;
    } cases[] = {{0, zkProjectile::EXPLODED}, {-5, zkProjectile::LAUNCHED}, {1, zkProjectile::LAUNCHED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        wqMonsterAI* monster = SpawnMonster("quarry", zkVec3(100, 30, -60));
        auto* shot = Fire<wqProjectileTracking>("shot_homing");
        ASSERT_EQ(shot->GetEnemy(), monster);
        // Health is changed after the choice, as a dead monster would not have been picked. The
        // test is for exactly 0: at -5 the shot flies on just as at 1.
        monster->health = c.health;
        At(gameLocal.time + 50);
        EXPECT_EQ(shot->GetState(), c.state);
        // At runs the pending events without moving the shot, so this holds for the three cases
        // alike.
        EXPECT_EQ(shot->GetPhysics()->GetOrigin(), zkVec3(0, 0, -60)) << "explodes at its own place";
        delete shot;
        delete monster;
    }
}

TEST_F(HomingProjectile, AGuidingDurationStopsTheUpdatesAndTheShotKeepsItsVelocity) {
    SpawnMonster("quarry", zkVec3(100, 30, -60));
    auto* shot = Fire<wqProjectileTracking>("shot_homing_short");
    At(1000);
    // A guiding update writes the velocity anew, so a sideways value set by hand shows whether one
    // ran: gone at 1050, kept from 2000 to 3000.
    shot->GetPhysics()->SetLinearVelocity(zkVec3(0, 50, 0));
    At(1050);
    EXPECT_NE(shot->GetPhysics()->GetLinearVelocity(), zkVec3(0, 50, 0)) << "still guided before 2 s";
    At(2000);
    shot->GetPhysics()->SetLinearVelocity(zkVec3(0, 50, 0));
    At(3000);
    EXPECT_EQ(shot->GetPhysics()->GetLinearVelocity(), zkVec3(0, 50, 0)) << "no update after 2 s";
}

TEST_F(HomingProjectile, WithoutAnEnemyNoUpdateIsEverPosted) {
    auto* shot = Fire<wqProjectileTracking>("shot_homing");
    EXPECT_EQ(shot->GetEnemy(), nullptr);
    // Set by hand as a mark: an update would overwrite it, and would raise the turn factor above
    // its starting 0.5.
    shot->GetPhysics()->SetLinearVelocity(zkVec3(0, 50, 0));
    At(1000);
    EXPECT_EQ(shot->GetPhysics()->GetLinearVelocity(), zkVec3(0, 50, 0));
    EXPECT_FLOAT_EQ(shot->GetTurnFactor(), 0.5f);
}

TEST_F(HomingProjectile, AnUnpacedShotWarnsAtSpawnAndGuidesOncePerFrame) {
    SpawnMonster("quarry", zkVec3(100, 30, -60));
    TestHost().common.warnings.clear();
    auto* shot = Fire<wqProjectileTracking>("shot_homing_unpaced");
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("updateRate of 0"), std::string::npos);
    // An update rate of 0 puts the next update in the following frame, not at the same moment.
    // At(0) therefore changes nothing, and the frames at 16 and 32 give 0.55 and 0.605.
    At(0);
    EXPECT_FLOAT_EQ(shot->GetTurnFactor(), 0.5f) << "nothing inside the launch frame";
    At(16);
    EXPECT_FLOAT_EQ(shot->GetTurnFactor(), 0.55f);
    At(32);
    EXPECT_FLOAT_EQ(shot->GetTurnFactor(), 0.605f);
}

TEST_F(HomingProjectile, ASpinStepRollsTheDrawnModelAndWrapsPastAFullTurn) {
    auto* spinning = Fire<wqProjectileTracking>("shot_homing_spin");
    zkVec3 origin;
    zkMat3 axis;
    // Steps of 100: 300 plus 100 is past 360, and the angle is set to 0 rather than carried on as
    // 40.
    const float expected[] = {100.0f, 200.0f, 300.0f, 0.0f, 100.0f};
    for (float angle : expected) {
        // The getter also advances the angle, one step per call.
        ASSERT_TRUE(spinning->GetVisualOffset(origin, axis));
        EXPECT_FLOAT_EQ(spinning->GetSpinAngle(), angle);
    }
    // The five calls left the angle at 100, so this is the roll the drawn axis shows. It stands
    // left of the physics axis, which makes it a roll about the shot's own forward axis.
    spinning->ComputeRenderTransform(origin, axis);
    EXPECT_EQ(origin, spinning->GetPhysics()->GetOrigin());
    EXPECT_EQ(axis, zkAngles(0, 0, 100).ToMat3() * spinning->GetPhysics()->GetAxis());
    auto* plain = Fire<wqProjectileTracking>("shot_homing");
    EXPECT_FALSE(plain->GetVisualOffset(origin, axis));
    EXPECT_FLOAT_EQ(plain->GetSpinAngle(), 0.0f);
}

// Whatever places a model by the shot's visual offset (a model proxy showing
// it, say) gets a roll about the flight axis and no shift of the origin.
TEST_F(HomingProjectile, TheSpinOffsetRollsWithoutMovingTheModel) {
    auto* spinning = Fire<wqProjectileTracking>("shot_homing_spin");
    zkVec3 origin(7, -3, 11);
    zkMat3 axis;
    ASSERT_TRUE(spinning->GetVisualOffset(origin, axis));
    EXPECT_EQ(origin, vec3Zero);
    // The offset holds the angle from before the step, so the first call hands out no roll
    // although the stored angle has moved on to 100.
    EXPECT_EQ(axis, zkAngles(0, 0, 0).ToMat3());
}

// In flight the shot rolls on by itself: every frame that moves it places the
// model one spin step further round its flight axis.
TEST_F(HomingProjectile, AFlyingSpinningShotRollsOneStepEachFrame) {
    auto* spinning = Fire<wqProjectileTracking>("shot_homing_spin");
    auto* plain = Fire<wqProjectileTracking>("shot_homing");
    float expected = spinning->GetSpinAngle();
    for (int frame = 1; frame <= 5; frame++) {
        SCOPED_TRACE(frame);
        const zkVec3 before = spinning->GetPhysics()->GetOrigin();
        At(gameLocal.time + 16);
        spinning->Think();
        plain->Think();
        ASSERT_NE(spinning->GetPhysics()->GetOrigin(), before) << "the shot flies";
        expected += 100.0f;
        // The same wrap as in the shot: past 360 the angle drops to 0, losing the rest.
        if (expected > 360.0f) {
            expected = 0.0f;
        }
        EXPECT_FLOAT_EQ(spinning->GetSpinAngle(), expected);
        EXPECT_EQ(spinning->GetRenderEntity()->axis,
                  zkAngles(0, 0, expected).ToMat3() * spinning->GetPhysics()->GetAxis())
            << "the drawn model shows the roll";
        EXPECT_FLOAT_EQ(plain->GetSpinAngle(), 0.0f) << "no spin step, no roll";
        EXPECT_EQ(plain->GetRenderEntity()->axis, plain->GetPhysics()->GetAxis());
    }
}

TEST_F(HomingProjectile, ASavedShotKeepsItsTrackingState) {
    SpawnMonster("quarry", zkVec3(100, 30, -60));
    auto* shot = Fire<wqProjectileTracking>("shot_homing");
    // Two updates, 0.5 to 0.605, so the saved factor differs from a fresh shot's.
    At(100);
    const float turn = shot->GetTurnFactor();
    const std::string bytes = Save();
    ASSERT_EQ(LoadOverTheHall(bytes), "");
    auto* loaded = static_cast<wqProjectileTracking*>(gameLocal.FindEntity("shot_1"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetTurnFactor(), turn);
    ASSERT_NE(loaded->GetEnemy(), nullptr);
    EXPECT_STREQ(loaded->GetEnemy()->GetName(), "quarry");
    EXPECT_EQ(loaded->GetTrackingVelocity(), zkVec3(200, 0, 0));
    // The next update must have been saved as well; without it the factor would stay at its loaded
    // value.
    At(gameLocal.time + 50);
    EXPECT_FLOAT_EQ(loaded->GetTurnFactor(), turn * 1.1f) << "guides on after the load";
}

// The load draws every restored shot again; a spinning one must come back at
// the angle it was saved with, not one step further.
TEST_F(HomingProjectile, ALoadedSpinningShotSavesAgainByteForByte) {
    auto* spinning = Fire<wqProjectileTracking>("shot_homing_spin");
    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(spinning->GetVisualOffset(origin, axis));
    spinning->RefreshVisuals();
    At(gameLocal.time + 16);
    const float savedSpin = spinning->GetSpinAngle();
    // At 0 a load that lost the angle would pass unseen.
    ASSERT_NE(savedSpin, 0.0f);
    const auto load = [this](const std::string& bytes) {
        // The engine loads into a fresh render world, whose handles count from the start again.
        renderWorld.renderEntities = 0;
        renderWorld.renderLights = 0;
        return LoadOverTheHall(bytes);
    };
    ASSERT_EQ(load(Save()), "");
    // Both saves compared come after a load, so differences between a played and a loaded game
    // don't count. A load that stepped the spin would show here.
    const std::string first = Save();
    ASSERT_EQ(load(first), "");
    EXPECT_TRUE(Save() == first) << "the loaded game writes the save it came from";
    auto* loaded = static_cast<wqProjectileTracking*>(gameLocal.FindEntity("shot_1"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetSpinAngle(), savedSpin);
}

}  // namespace
