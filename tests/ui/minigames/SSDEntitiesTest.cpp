// The SSD entities on their own: the program-wide generator, the pools,
// the makers, how each kind moves and ends, the projection and the depth
// sort.

#include <cmath>
#include <vector>

#include "tests/ui/minigames/SSDFixture.h"

namespace {

// The generator's rule, as an oracle for choosing seeds.
int ReferenceDraw(uint32_t& seed) {
    // Each call steps the caller's seed in place, with unsigned arithmetic wrapping at 32 bits,
    // and returns its low 15 bits, so a draw lies in 0 to 32767. From seed 0 the new seeds are 1
    // and 69070, and the draws are 1 and 69070 - 65536 = 3534.
    seed = seed * 69069u + 1u;
    return static_cast<int>(seed & 0x7fff);
}

using SSDEntitiesTest = SSDTest;

TEST_F(SSDEntitiesTest, GeneratorStartsWithItsKnownDrawsAndTakesNoDrawForZero) {
    // A range of zero must leave the seed alone, or the next line would see the second draw, 3534,
    // instead of the first.
    EXPECT_EQ(SSD_RandomInt(0), 0);
    EXPECT_EQ(SSD_Random(), 1);
    EXPECT_EQ(SSD_RandomSeed(), 1u);
    EXPECT_EQ(SSD_Random(), 3534);
    EXPECT_EQ(SSD_RandomSeed(), 69070u);
    // The sign of the range does not matter. As 1015 is 145 * 7 the result is 0, the same as for a
    // zero range, so only the seed check below shows that a draw was taken.
    EXPECT_EQ(SSD_RandomInt(-7), 1015 % 7);
    EXPECT_EQ(SSD_RandomSeed(), 475628535u);
    SSD_SetRandomSeed(0);
    // Seed 0 makes the draw 1, and a fraction is the draw divided by 32768.
    EXPECT_NEAR(SSD_RandomFraction(), 1.0f / 32768.0f, 1e-9f);
    SSD_ResetProgramState();
    EXPECT_EQ(SSD_RandomSeed(), 0u);
}

TEST_F(SSDEntitiesTest, ProjectionUsesTheSinglePrecisionScreenDistance) {
    // The comparison below is exact, so this must stay in float throughout; a double in the
    // formula could change the last bit. The tangent of 45 degrees is 1, so the distance is about
    // 320.
    const float z0 = 320.0f * std::tan(0.5f * 90.0f * 0.017453292f);
    EXPECT_EQ(SSD_ProjectionDistance(), z0);
    // A point as deep as the projection distance is drawn at half size: 100 becomes 50 right of
    // the centre at 319.5, and 50 becomes 25 above the centre at 239.5, because screen y grows
    // downwards.
    const zkVec2 p = SSD_Project(zkVec3(100.0f, 50.0f, z0));
    EXPECT_FLOAT_EQ(p.x, 50.0f + 319.5f);
    EXPECT_FLOAT_EQ(p.y, 239.5f - 25.0f);
}

TEST_F(SSDEntitiesTest, PoolsHandOutTheLowestFreeSlotAndNothingWhenFull) {
    std::vector<SSDPoints*> made;
    for (int i = 0; i < SSD_POINTS_POOL; i++) {
        made.push_back(MakePoints(game, FindPoolEntity(SSD_ENTITY_ASTEROID, 0), 10, 100, 5, zkVec4(0, 1, 0, 1)));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(made.back()->slot, i);
    }
    EXPECT_EQ(MakePoints(game, made[0], 10, 100, 5, zkVec4(0, 1, 0, 1)), nullptr);
    // With the pool full, slot 5 becomes the one free slot, so the next points must come back as
    // the very same object. A pointer kept across a release can therefore end up naming a new
    // entity.
    made[5]->Release();
    SSDPoints* again = MakePoints(game, made[0], 10, 100, 5, zkVec4(0, 1, 0, 1));
    EXPECT_EQ(again, made[5]);
    EXPECT_EQ(FindPoolEntity(SSD_ENTITY_POINTS, 5), again);
    // An index past the end, a negative index and a type without a pool all give null instead of
    // reading outside an array.
    EXPECT_EQ(FindPoolEntity(SSD_ENTITY_POINTS, SSD_POINTS_POOL), nullptr);
    EXPECT_EQ(FindPoolEntity(SSD_ENTITY_BASE, 0), nullptr);
    EXPECT_EQ(FindPoolEntity(7, 0), nullptr);
    EXPECT_EQ(FindPoolEntity(SSD_ENTITY_ASTRONAUT, -1), nullptr);
}

TEST_F(SSDEntitiesTest, ExplosionStaysInFrontOfWhatItFollowsGrowsAndTakesItAlong) {
    auto* asteroid = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(10.0f, 20.0f, 1000.0f), 30.0f);
    SSDExplosion* e = MakeExplosion(game, asteroid->position, zkVec2(200.0f, 100.0f), 300, SSDExplosion::FIREBALL,
                                    asteroid, true, true);
    ASSERT_NE(e, nullptr);
    // The explosion sits 50 units nearer than the position it was given, 1000 - 50, and keeps that
    // gap when it follows the asteroid to 700.
    EXPECT_EQ(e->position.z, 950.0f);
    EXPECT_TRUE(e->noHit);
    EXPECT_TRUE(e->noPlayerDamage);
    EXPECT_STREQ(e->materialName.c_str(), "game/SSD/fball");
    asteroid->position = zkVec3(40.0f, -5.0f, 700.0f);
    // Halfway through its 300 ms the explosion has half of its full 200 by 100 size.
    e->currentTime = e->beginTime + 150;
    e->Advance();
    EXPECT_EQ(e->position.x, 40.0f);
    EXPECT_EQ(e->position.y, -5.0f);
    EXPECT_EQ(e->position.z, 650.0f);
    EXPECT_FLOAT_EQ(e->size.x, 100.0f);
    EXPECT_FLOAT_EQ(e->size.y, 50.0f);
    EXPECT_FALSE(e->destroyed);
    // The end time itself still belongs to the explosion's life; it ends one millisecond later and
    // then marks the asteroid destroyed too.
    e->currentTime = e->endTime;
    e->Advance();
    EXPECT_FALSE(e->destroyed);
    e->currentTime = e->endTime + 1;
    e->Advance();
    EXPECT_TRUE(e->destroyed);
    EXPECT_TRUE(asteroid->destroyed);

    SSDExplosion* teleport = MakeExplosion(game, zkVec3(0, 0, 500), zkVec2(10, 10), 200, SSDExplosion::TELEPORT,
                                           asteroid, false, false);
    // The first explosion left this flag set, so it is cleared to let the last check show that the
    // teleport does not set it. With both closing arguments false the teleport also stays at x 0
    // while the asteroid is at 40.
    asteroid->destroyed = false;
    teleport->currentTime = teleport->endTime + 1;
    teleport->Advance();
    EXPECT_STREQ(teleport->materialName.c_str(), "game/SSD/teleport");
    EXPECT_EQ(teleport->position.x, 0.0f);
    EXPECT_TRUE(teleport->destroyed);
    EXPECT_FALSE(asteroid->destroyed);
}

TEST_F(SSDEntitiesTest, NegativePointsReadRedAndRiseFadingToTransparentWhite) {
    auto* astronaut = Put<SSDAstronaut>(SSD_ENTITY_ASTRONAUT, game, zkVec3(0.0f, 0.0f, 0.0f), 30.0f);
    SSDPoints* p = MakePoints(game, astronaut, -500, 1000, 50, zkVec4(1.0f, 0.0f, 0.0f, 0.5f));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->text.c_str(), "-500");
    EXPECT_EQ(p->type, SSD_ENTITY_POINTS);
    EXPECT_EQ(p->textScale, 0.4f);
    // The colour was passed with an alpha of 0.5, yet the points start fully opaque.
    EXPECT_EQ(p->beginColor.w, 1.0f);
    const float startY = p->beginPosition.y;
    struct moment_t {
        int ms;
        float rise;
        zkVec4 colour;
        bool gone;
    };
    // Rise and colour run linearly over the 1000 ms, from opaque red to transparent white. At 500
    // ms that is 25 of the 50 units, with green and alpha both at 0.5. Past the end the values
    // hold and only the destroyed flag changes.
    const moment_t moments[] = {
        {0, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}, false},
        {500, 25.0f, {1.0f, 0.5f, 0.5f, 0.5f}, false},
        {1000, 50.0f, {1.0f, 1.0f, 1.0f, 0.0f}, false},
        {1001, 50.0f, {1.0f, 1.0f, 1.0f, 0.0f}, true},
    };
    for (const moment_t& m : moments) {
        SCOPED_TRACE(m.ms);
        p->currentTime = p->beginTime + m.ms;
        p->Advance();
        EXPECT_FLOAT_EQ(p->position.y - startY, m.rise);
        EXPECT_FLOAT_EQ(p->textColor.y, m.colour.y);
        EXPECT_FLOAT_EQ(p->textColor.w, m.colour.w);
        EXPECT_EQ(p->destroyed, m.gone);
    }
}

TEST_F(SSDEntitiesTest, ProjectileFliesAlongItsLineUntilItPassesItsEnd) {
    // The line runs 240 up and 320 deep, so it is 400 long and its direction is (0, 0.6, 0.8). At
    // 1000 units per second a 200 ms step covers 200 units, which is 160 in depth.
    SSDProjectile* p = MakeProjectile(game, zkVec3(0.0f, -180.0f, 0.0f), zkVec3(0.0f, 60.0f, 320.0f), 1000.0f, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, SSD_ENTITY_PROJECTILE);
    EXPECT_NEAR(p->dir.Length(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p->dir.y, 0.6f);
    EXPECT_EQ(p->size.x, 16.0f);
    p->elapsed = 200;
    p->Advance();
    EXPECT_NEAR(p->position.z, 160.0f, 1e-3f);
    EXPECT_FALSE(p->destroyed);
    // The second step lands on the end depth of 320, where rounding could decide either way, so
    // the check waits for the third step, which is clearly past it.
    p->Advance();
    p->Advance();
    EXPECT_TRUE(p->destroyed);

    // Equal start and end give no direction to normalise; the result must be a zero vector and not
    // a division by zero.
    SSDProjectile* still = MakeProjectile(game, zkVec3(1, 2, 3), zkVec3(1, 2, 3), 500.0f, 8);
    EXPECT_EQ(still->dir.LengthSqr(), 0.0f);
}

TEST_F(SSDEntitiesTest, MoverTurnsOnceBackIntoAFullCircle) {
    auto* a = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 3000.0f), 30.0f);
    a->speed = zkVec3(0.0f, 0.0f, -100.0f);
    struct turn_t {
        float from;
        float turnsPerSecond;
        float to;
    };
    // Speeds are in turns per second and each step lasts one second. 350 + 36 = 386 comes back to
    // 26, 10 - 36 = -26 to 334, and 540 to 180, so one correction of 360 is enough in each case.
    const turn_t turns[] = {{350.0f, 0.1f, 26.0f}, {10.0f, -0.1f, 334.0f}, {0.0f, 1.5f, 180.0f}};
    for (const turn_t& t : turns) {
        a->rotation = t.from;
        a->rotationSpeed = t.turnsPerSecond;
        a->elapsed = 1000;
        a->Advance();
        EXPECT_NEAR(a->rotation, t.to, 1e-3f) << t.from;
    }
    // Three steps of one second at -100 have also moved the asteroid from 3000 to 2700.
    EXPECT_FLOAT_EQ(a->position.z, 2700.0f);
}

TEST_F(SSDEntitiesTest, PowerupDrawOfSixGivesAHealthPod) {
    // Skip draws until the third draw of the pod (its kind) is 6 modulo 7.
    uint32_t seed = 0;
    int skipped = 0;
    // The probe is a copy, so looking three draws ahead does not move the seed; a failed look
    // moves it by one draw. The search starts from 0 because the fixture resets the program's
    // generator to 0.
    for (;; skipped++) {
        uint32_t probe = seed;
        ReferenceDraw(probe);
        ReferenceDraw(probe);
        if (ReferenceDraw(probe) % 7 == 6) {
            break;
        }
        ReferenceDraw(seed);
    }
    for (int i = 0; i < skipped; i++) {
        SSD_Random();
    }
    uint32_t probe = SSD_RandomSeed();
    // The pod's first draw sets its x, from -320 to 319. It is predicted here, before the pod is
    // made, because making the pod moves the generator on.
    const int x = ReferenceDraw(probe) % 640 - 320;
    SSDPowerup* pod = MakePowerup(game, 50.0f, 0.5f);
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->kind, SSD_POWERUP_HEALTH);
    EXPECT_STREQ(pod->materialName.c_str(), "game/SSD/powerupHealthClosed");
    EXPECT_EQ(pod->position.x, static_cast<float>(x));
    EXPECT_EQ(pod->position.z, 3000.0f);
    EXPECT_EQ(pod->speed.z, -50.0f);
    EXPECT_FLOAT_EQ(pod->hitRadius, 60.0f);
    EXPECT_EQ(pod->state, SSDPowerup::CLOSED);
}

TEST_F(SSDEntitiesTest, DepthSortPutsTheNearestFirstAndKeepsTiesInOrder) {
    const float depths[] = {300.0f, 100.0f, 300.0f, 50.0f, 3000.0f, 100.0f};
    std::vector<SSDEntity*> made;
    for (float z : depths) {
        made.push_back(Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, z), 1.0f));
    }
    SortByDepth(game);
    // Pointers are compared, not depths, so swapping the two entities at 100 (1 and 5) or the two
    // at 300 (0 and 2) fails the test, as an unstable sort could do.
    const std::vector<SSDEntity*> expected = {made[3], made[1], made[5], made[0], made[2], made[4]};
    std::vector<SSDEntity*> sorted;
    for (int i = 0; i < game->Entities().Num(); i++) {
        sorted.push_back(game->Entities()[i]);
    }
    EXPECT_EQ(sorted, expected);
}

}  // namespace
