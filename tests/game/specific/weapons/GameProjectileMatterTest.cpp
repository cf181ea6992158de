// What each of the game's projectile classes does on each of the 15 matters:
// passes ('-', the contact is not allowed), explodes ('X'), stops on it
// (stick, land, collide, drown: 'S') or flies on (bounces: 'B').

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

namespace {

using GameProjectileMatters = GameProjectiles;

TEST_F(GameProjectileMatters, EachClassAnswersEveryMatterByItsOwnTable) {
    // Matters in their order: none metal stone flesh wood cardboard liquid glass tile wallwalk altmetal
    // forcefield pipe spirit chaff; "none" counts as metal.
    const struct {
        const char* def;
        const char* outcomes;
    } classes[] = {
        {"shot_homing", "XXXXXXXXXXXXX-X"},
        {"shot_bug", "BBBXBBBBBBBBB-B"},
        {"shot_bug_trigger", "SSSSSSSSSSSSS-S"},
        {"shot_cocoon", "BBBXBBBBBBBBB-B"},
        {"shot_crawler", "BBBBBBSBBBBBB-S"},
        {"shot_sticky", "SSSSSSSSSSSSS-S"},
        {"shot_autocannon", "XXXXXXXXXXXXX-S"},
        {"shot_bouncing", "BBBBBBSBBBBBB-S"},
        {"shot_freezer", "SSSSSSSSSSSSS-S"},
        {"shot_pod", "BBSSSSSSSSSSS-S"},
        {"shot_shard", "SSSSSSSSSSSSS-S"},
        {"shot_canister", "XXXXXXSXXXXXX-S"},
        {"shot_sniper", "SSSSSSSSSSSSS-S"},
        {"shot_rocket", "XXXXXXXXXXXXX-S"},
        {"shot_shuttle", "XXXXXXXXXXXXX-X"},
        {"shot_chaff", "SSSSSSSSSSSSS-S"},
        {"shot_soul", "SSSSSSSSSSSSS-S"},
        {"shot_arrow", "SSSSSSSSSSSSSS-"},
        {"shot_trigger", "XXXXXXXXXXXXX-X"},
        {"shot_wrench", "SSSSSSSSSSSSS-S"},
    };
    for (const auto& c : classes) {
        std::string outcomes;
        for (int matter = 0; matter < MATTER_TYPE_COUNT; matter++) {
            auto* shot = Fire<wqProjectile>(c.def);
            const int handle = gameLocal.HandleOf(shot);
            ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), matterTypeNames[matter]);
            const traceResult_t hit = Contact(target, zkVec3(44, 0, -60), zkVec3(-1, 0, 0));
            if (!shot->AllowCollision(hit)) {
                outcomes += '-';
            } else {
                const bool stopped = shot->Collide(hit, zkVec3(100, 0, 0));
                outcomes += shot->GetState() == zkProjectile::EXPLODED ? 'X' : (stopped ? 'S' : 'B');
            }
            delete target;
            if (Exists(handle)) {
                delete shot;
            }
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.def;
    }
}

}  // namespace
