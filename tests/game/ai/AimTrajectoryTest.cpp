// Aiming projectiles in a started game: a target already touching the
// projectile, and straight shots past the range where the projectile's size
// still counts.

#include <gtest/gtest.h>

#include "game/ai/Ballistics.h"
#include "tests/game/ai/NavigationWorldFixture.h"

namespace {

using ProjectileAim = NavigationWorldTest;

constexpr int SOLID = 1;

TEST_F(ProjectileAim, ATargetAlreadyTouchingTheProjectileIsAnImmediateHit) {
    StartRoomWith("");
    // Behind the low wall and far out of reach at this speed: without the touch there is no shot.
    const zkVec3 fire(0, 30, -120);
    const zkVec3 behind(0, 110, -120);
    const zkVec3 gravity(0, 0, -1066);
    const zkClipModel projectile(Box(4));
    zkEntity* target = SpawnNamed("target");
    GiveBox(target, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    struct Case {
        zkVec3 targetAt;
        bool hit;
    };
    for (const Case& c : {Case{fire, true}, Case{fire + zkVec3(0, 0, 11), true}, Case{fire + zkVec3(0, 0, 16), false},
                          Case{zkVec3(100, -100, -120), false}}) {
        SCOPED_TRACE(c.targetAt.ToString());
        target->GetPhysics()->SetOrigin(c.targetAt);
        zkVec3 aim;
        EXPECT_EQ(AimTrajectory(fire, behind, 10, gravity, &projectile, SOLID, 200, nullptr, target, 0, aim), c.hit);
        EXPECT_NEAR((aim - zkVec3(0, 1, 0)).Length(), 0.0f, 0.001f);
    }
}

TEST_F(ProjectileAim, StraightShotsBeyond4096UnitsIgnoreTheProjectilesSize) {
    // A long floor and a pole 10 units beside the line of fire: a point passes it, a 32-unit box does not.
    StartMapOf(BoxBrush(-200, -200, -200, 5200, 200, -190) + BoxBrush(2500, 10, -100, 2516, 30, 100));
    const zkVec3 fire(0, 0, 0);
    const zkClipModel projectile(Box(16));
    const zkVec3 noGravity(0, 0, 0);
    struct Case {
        float range;
        const zkClipModel* model;
        bool clear;
    };
    const Case cases[] = {
        {4000, &projectile, false},
        {4000, nullptr, true},
        {4096, &projectile, false},
        {4200, &projectile, true},
        {5000, &projectile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        zkVec3 aim;
        EXPECT_EQ(AimTrajectory(fire, zkVec3(c.range, 0, 0), 0, noGravity, c.model, SOLID, 0, nullptr, nullptr, 0, aim),
                  c.clear);
        EXPECT_EQ(aim, zkVec3(1, 0, 0));
    }
}

// The drawing a draw time asks for lasts that time: the line of a straight shot and where it ends, the
// segments of a lob and where its trace ends.
TEST_F(ProjectileAim, WithADrawTimeTheShotAndWhereItEndsAreShownForThatTime) {
    StartRoomWith("");
    const zkVec3 fire(0, 30, -120);
    const zkClipModel projectile(Box(4));
    const struct {
        float speed;
        zkVec3 gravity;
    } shots[] = {{0, zkVec3(0, 0, 0)}, {400, zkVec3(0, 0, -1066)}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.speed);
        renderWorld.drawn.clear();
        renderWorld.boundsLifetimes.clear();
        zkVec3 aim;
        AimTrajectory(fire, fire + zkVec3(100, 0, 0), shot.speed, shot.gravity, &projectile, SOLID, 200, nullptr,
                      nullptr, 1000, aim);
        ASSERT_FALSE(renderWorld.boundsLifetimes.empty());
        for (int lifetime : renderWorld.boundsLifetimes) {
            EXPECT_EQ(lifetime, 1000);
        }
    }
}

}  // namespace
