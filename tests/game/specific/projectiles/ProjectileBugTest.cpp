// The bug, the bug trigger and the cocoon: whom the bug hunts, its mirror
// bounce, the trigger that hurts only its thrower's enemy and only once,
// and the cocoon's paced re-aiming bounces.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "game/entity/EntityEventDefs.h"
#include "game/specific/projectiles/ProjectileBug.h"

namespace {

class BugProjectiles : public GameProjectiles {
protected:
    // An entity in the first client slot, as a player stands there.
    zkEntity* SpawnClient(const zkVec3& origin) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", "zkEntity");
        args.Set("name", "client");
        args.Set("origin", origin.ToString());
        // Asks for slot 0 by number. Together with the client count of 1 set below, this makes the
        // plain entity pass for a player.
        args.Set("spawn_entnum", "0");
        zkEntity* ent = nullptr;
        // An EXPECT because the method returns a value; ASSERT works only in functions that return
        // void.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        gameLocal.numClients = 1;
        return ent;
    }
    zkEntity* SpawnBugTrigger(const char* name, const zkVec3& origin) {
        ShotTarget* ent = SpawnTarget(name, origin);
        ent->spawnArgs.Set("bug_trigger", "1");
        return ent;
    }
    void TearDown() override {
        gameLocal.numClients = 0;
        GameProjectiles::TearDown();
    }
};

TEST_F(BugProjectiles, APlayerOutsideTheEnemyRadiusIsIgnoredForTheNearestBugTrigger) {
    // From the bug at (-100, -100, -100) this trigger is 210 units away and the far one about 320.
    // The unmarked target is nearest of the three at about 169, so picking it would show that the
    // key was not looked at.
    zkEntity* nearTrigger = SpawnBugTrigger("near", zkVec3(100, -50, -60));
    SpawnBugTrigger("far", zkVec3(-100, 150, 100));
    ShotTarget* unmarked = SpawnTarget("plain", zkVec3(30, 0, -60));
    (void)unmarked;
    const struct {
        float distance;
        bool huntsPlayer;
    } cases[] = {{250.0f, false}, {150.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        zkEntity* client = SpawnClient(zkVec3(-100 + c.distance, -100, -100));
        auto* bug = Fire<wqProjectileBug>("shot_bug", zkVec3(-100, -100, -100));
        zkEntity* chosen = bug->FindEnemy();
        EXPECT_EQ(chosen, c.huntsPlayer ? client : nearTrigger);
        if (!c.huntsPlayer) {
            EXPECT_EQ(bug->GetRigidBody().GetContents(), CONTENTS_SHOTCLIP)
                << "a marked non-actor is met through shot clips";
        }
        delete bug;
        // Frees slot 0, which the next case's client asks for again.
        delete client;
    }
}

TEST_F(BugProjectiles, ABugWithNothingToHuntFliesStraightAndMirrorsOffWallsAtFullSpeed) {
    auto* bug = Fire<wqProjectileBug>("shot_bug");
    EXPECT_EQ(bug->FindEnemy(), nullptr);
    At(200);
    EXPECT_EQ(bug->GetRigidBody().GetLinearVelocity(), zkVec3(200, 0, 0)) << "no guiding without a target";
    bug->GetRigidBody().SetLinearVelocity(zkVec3(300, 100, 0));
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    // Mirroring (300, 100, 0) on the normal (-1, 0, 0) turns only the x part round, giving (-300,
    // 100, 0). The comparison is exact, so no speed may be lost.
    EXPECT_FALSE(bug->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(300, 100, 0)));
    EXPECT_EQ(bug->GetRigidBody().GetLinearVelocity(), zkVec3(-300, 100, 0));
    EXPECT_EQ(bug->GetState(), zkProjectile::LAUNCHED);
}

TEST_F(BugProjectiles, ALandedBugTriggerHurtsOnlyItsThrowersEnemyAndOnlyOnce) {
    wqMonsterAI* thrower = SpawnMonster("thrower", zkVec3(-100, 0, -60));
    ShotTarget* enemy = SpawnTarget("enemy", zkVec3(100, 0, -60));
    ShotTarget* bystander = SpawnTarget("bystander", zkVec3(100, 50, -60));
    thrower->enemy = gameLocal.HandleOf(enemy);
    auto* trap = Fire<wqProjectileBugTrigger>("shot_bug_trigger", zkVec3(0, 0, -60), mat3Identity, thrower);
    ASSERT_TRUE(trap->DispatchCollision(Contact(nullptr, zkVec3(0, 0, -128), zkVec3(0, 0, 1)), zkVec3(0, 0, -50)));
    EXPECT_EQ(trap->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    // The casts give the event arguments their entity and trace pointer types; a bare nullptr has
    // neither. The bystander is within reach of the event but is not the thrower's enemy, so it
    // must stay unhurt.
    trap->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(bystander), static_cast<traceResult_t*>(nullptr));
    EXPECT_TRUE(bystander->damage.empty());
    for (int touch = 0; touch < 2; touch++) {
        trap->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(enemy), static_cast<traceResult_t*>(nullptr));
    }
    ASSERT_EQ(enemy->damage.size(), 1u);
    EXPECT_EQ(enemy->damage[0].def, "damage_shot");
    EXPECT_EQ(enemy->damage[0].attacker, thrower);
    EXPECT_EQ(enemy->damage[0].dir, zkVec3(0, 0, 1));
    const int handle = gameLocal.HandleOf(trap);
    // Testing 1499 and 1500 pins the removal to the millisecond. The landing and the touches
    // happen at the same game time, so the test does not settle which of them starts the count.
    At(1499);
    EXPECT_TRUE(Exists(handle));
    At(1500);
    EXPECT_FALSE(Exists(handle)) << "lingers for remove_time";
}

TEST_F(BugProjectiles, ACocoonReAimsAtMostOncePerBounceInterval) {
    // The quarry must exist before the cocoon is fired, because the cocoon's enemy is checked
    // right after launch.
    wqMonsterAI* quarry = SpawnMonster("quarry", zkVec3(100, 60, -60));
    auto* cocoon = Fire<wqProjectileCocoon>("shot_cocoon");
    ASSERT_EQ(cocoon->GetEnemy(), quarry);
    ShotTarget* wall = SpawnTarget("wall", zkVec3(0, -60, -60), "stone");
    const traceResult_t bounce = Contact(wall, zkVec3(0, -44, -60), zkVec3(0, 1, 0));
    // Points straight up, while the quarry lies sideways at the same height, so a re-aimed
    // velocity can't be mistaken for it.
    const zkVec3 marker(0, 0, 77);
    const struct {
        int time;
        bool reAims;
    } bounces[] = {{100, true}, {200, false}, {300, true}, {310, false}};
    for (const auto& b : bounces) {
        SCOPED_TRACE(b.time);
        At(b.time);
        cocoon->GetRigidBody().SetLinearVelocity(marker);
        EXPECT_FALSE(cocoon->DispatchCollision(bounce, marker));
        const zkVec3 velocity = cocoon->GetRigidBody().GetLinearVelocity();
        EXPECT_EQ(velocity != marker, b.reAims);
        if (b.reAims) {
            EXPECT_NEAR(velocity.Length(), 100.0f, 0.01f) << "the tracking speed times \"bounce\"";
            // With a speed of 100 and a unit direction, a product above 99 means the flight is
            // within about 8 degrees of the quarry.
            EXPECT_GT(velocity * cocoon->DirectionTo(quarry), 99.0f) << "towards the quarry";
            EXPECT_EQ(cocoon->GetNextBounceTime(), b.time + 200);
        }
    }
}

TEST_F(BugProjectiles, ACocoonHittingAnotherProjectileOnMetalExplodes) {
    auto* cocoon = Fire<wqProjectileCocoon>("shot_cocoon");
    auto* other = Fire<wqProjectile>("projectile_shot", zkVec3(50, 0, -60));
    EXPECT_FALSE(cocoon->DispatchCollision(Contact(other, zkVec3(46, 0, -60), zkVec3(-1, 0, 0)), zkVec3(200, 0, 0)));
    EXPECT_EQ(cocoon->GetState(), zkProjectile::EXPLODED);
    // The crate has the same matter as the projectile hit above, so it is the other projectile,
    // not the metal, that sets the cocoon off.
    ShotTarget* crate = SpawnTarget("crate", zkVec3(0, 60, -60), "metal");
    auto* second = Fire<wqProjectileCocoon>("shot_cocoon");
    second->DispatchCollision(Contact(crate, zkVec3(0, 44, -60), zkVec3(0, -1, 0)), zkVec3(200, 0, 0));
    EXPECT_EQ(second->GetState(), zkProjectile::LAUNCHED) << "plain metal only bounces";
}

}  // namespace
