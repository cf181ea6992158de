// The demonstration shots of data/base fly in the box room: each launches,
// thinks for a second of frames and still holds its own state.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "game/specific/projectiles/HarvesterMine.h"

namespace {

// The base room brings gameprojectiles.def of the test data; SetUp adds the base game's own
// projectile definitions, so that the demo names below can be spawned.
class DemoProjectiles : public GameProjectiles {
protected:
    void SetUp() override {
        GameProjectiles::SetUp();
        decls.AddDefinitions(ReadTestData("../../data/base/def/projectiles.def"));
    }
    // A second of game frames: events, then every shot's think.
    void RunFrames(const std::vector<zkEntity*>& ents, int frames) {
        // Events run before the thinks of the same frame, so a shot thinks with whatever its
        // events have just changed. The raw pointers are used in each frame, so the entities must
        // outlive the run.
        for (int frame = 0; frame < frames; frame++) {
            Tick();
            zkEvent::ServiceEvents();
            for (zkEntity* ent : ents) {
                ent->Think();
            }
        }
    }
};

TEST_F(DemoProjectiles, EachDemoShotFliesItsFirstSecondInTheRoom) {
    const struct {
        const char* def;
        const char* type;
    } shots[] = {
        {"projectile_demo_homing", "wqProjectileTracking"},
        {"projectile_demo_bouncer", "wqProjectileBounce"},
        {"projectile_demo_freezer", "wqProjectileFreezer"},
        {"projectile_demo_chaff", "wqProjectileChaff"},
    };
    // The shots start at x -100 and head along +x, so the monster is 200 ahead and 60 to the side
    // of their line.
    SpawnMonster("quarry", zkVec3(100, 60, -60));
    for (const auto& s : shots) {
        SCOPED_TRACE(s.def);
        auto* shot = Fire<wqProjectile>(s.def, zkVec3(-100, 0, -60));
        EXPECT_STREQ(shot->GetType()->classname, s.type);
        const zkVec3 start = shot->GetPhysics()->GetOrigin();
        RunFrames({shot}, 30);
        EXPECT_NE(shot->GetPhysics()->GetOrigin(), start) << "it flew";
        // A shot may have met something within its 30 frames, so the two states after a hit count
        // as well as LAUNCHED.
        EXPECT_TRUE(shot->GetState() == zkProjectile::LAUNCHED || shot->GetState() == zkProjectile::EXPLODED ||
                    shot->GetState() == zkProjectile::COLLIDED);
        // Deleted before the next launch, which starts from the same point.
        delete shot;
    }
}

TEST_F(DemoProjectiles, TheDemoMineFallsToTheFloorAndWaitsForItsFuse) {
    auto* mine = Place<wqHarvesterMine>("harvester_demo_mine", "mine");
    mine->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    mine->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero);
    RunFrames({mine}, 60);
    // Sixty frames take the mine down to the floor, yet its state must still be FLYING: landing
    // alone does not change it.
    EXPECT_EQ(mine->GetMineState(), wqHarvesterMine::FLYING);
    EXPECT_LT(mine->GetPhysics()->GetOrigin().z, -100.0f) << "fell";
    EXPECT_GT(mine->GetPhysics()->GetOrigin().z, -130.0f) << "onto the floor, not through it";
    EXPECT_EQ(mine->GetDetonateTrigger()->GetBindMaster(), mine);
}

}  // namespace
