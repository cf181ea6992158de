// The bouncing shot's reflection, the freezer's slowing window and its
// stop, the gasbag pod's replacement, and the hider canister's burst.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include <cmath>

#include "game/specific/projectiles/ProjectileBounce.h"
#include "game/specific/projectiles/ProjectileHider.h"

namespace {

// Notes the pods it is told about.
class PodThrower : public zkEntity {
    ZK_CLASS_PROTOTYPE(PodThrower)

public:
    // Keeps a handle instead of the pointer, so a test can look the pod up later and get null if
    // it has gone.
    void Event_NewPod(zkEntity* pod) { pods.push_back(gameLocal.HandleOf(pod)); }
    std::vector<int> pods;
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, PodThrower)
    ZK_EVENT(EV_GasbagPod_NewPod, PodThrower::Event_NewPod)
ZK_END_CLASS

namespace {

using SmallProjectiles = GameProjectiles;

TEST_F(SmallProjectiles, ABouncingShotLeavesStraightBackHeadOnAndAtFortyFiveDegreesOtherwise) {
    const float root = std::sqrt(0.5f);
    const struct {
        // At 80 degrees the shot comes in at about (295, 52, 0), at 10 degrees at about (52, 295,
        // 0). Both must leave at (-212.1, 212.1, 0): the angle in is forgotten, while the speed of
        // 300 and the sideways direction are kept.
        float degreesFromSurface;
        zkVec3 out;
    } cases[] = {
        {90.0f, zkVec3(-300, 0, 0)},
        {80.0f, zkVec3(-300 * root, 300 * root, 0)},
        {10.0f, zkVec3(-300 * root, 300 * root, 0)},
    };
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degreesFromSurface);
        auto* shot = Fire<wqProjectileBounce>("shot_bouncing");
        const float a = c.degreesFromSurface * zkMath::DEG2RAD;
        // Head-on exactly: any sideways part, however small, leaves at 45 degrees.
        const zkVec3 in = c.degreesFromSurface == 90.0f ? zkVec3(300, 0, 0) : zkVec3(300 * std::sin(a), 300 * std::cos(a), 0);
        // The false answer means that the contact does not end the flight.
        EXPECT_FALSE(shot->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), in));
        const zkVec3 out = shot->GetRigidBody().GetLinearVelocity();
        EXPECT_NEAR((out - c.out).Length(), 0.0f, 0.01f) << out.ToString();
        delete shot;
    }
    auto* missed = Fire<wqProjectileBounce>("shot_bouncing");
    traceResult_t none = Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0));
    // A fraction of 1 marks a trace that ran its full length without a hit. The shot must keep its
    // launch velocity of (100, 0, 0), neither reflecting the (-50, 0, 0) passed in nor taking it
    // over.
    none.fraction = 1.0f;
    missed->DispatchCollision(none, zkVec3(-50, 0, 0));
    EXPECT_EQ(missed->GetRigidBody().GetLinearVelocity(), zkVec3(100, 0, 0)) << "no contact, no bounce";
}

TEST_F(SmallProjectiles, AFreezerSlowsToHalfAtTheMiddleOfItsWindowAndKeepsATwentiethAfter) {
    auto* freezer = Fire<wqProjectileFreezer>("shot_freezer");
    // Speeds are measured against the launch speed of 100: full up to 500 ms, 50 at 1000, and 5, a
    // twentieth, at 1484. The last step shows that further ticks do not slow the shot below that.
    const struct {
        int time;
        float speed;
    } steps[] = {{400, 100.0f}, {500, 100.0f}, {1000, 50.0f}, {1484, 5.0f}, {2000, 5.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.time);
        gameLocal.time = s.time;
        // Ticker is called by hand at each chosen time, so the speed is read right after one tick,
        // with no other game events run in between.
        freezer->Ticker();
        EXPECT_NEAR(freezer->GetRigidBody().GetLinearVelocity().Length(), s.speed, 0.01f);
    }
}

TEST_F(SmallProjectiles, AFreezerStopsOnAWallForGoodButExplodesOnAMonster) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* freezer = Fire<wqProjectileFreezer>("shot_freezer");
    // Contacts in these tests lie 16 units short of the target's origin, on the side the shot
    // comes from: the wall at x 60 is met at x 44 with its normal facing back along the flight.
    EXPECT_TRUE(freezer->Collide(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_TRUE(freezer->HasCollided());
    EXPECT_EQ(freezer->GetPhysics()->GetOrigin(), zkVec3(44, 0, -60));
    EXPECT_EQ(freezer->GetRigidBody().GetContents(), 0);
    EXPECT_FALSE(freezer->IsHidden()) << "stays where it hit";
    EXPECT_EQ(wall->damage.size(), 1u);
    // This contact is 5 units further along the same wall. The false answer and the single damage
    // entry show that a stopped freezer does not hit again.
    EXPECT_FALSE(freezer->Collide(Contact(wall, zkVec3(44, 5, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(wall->damage.size(), 1u) << "later contacts are ignored";
    wqMonsterAI* monster = SpawnMonster("monster", zkVec3(0, 80, -60));
    auto* second = Fire<wqProjectileFreezer>("shot_freezer");
    second->Collide(Contact(monster, zkVec3(0, 64, -60), zkVec3(0, -1, 0)), zkVec3(0, 100, 0));
    EXPECT_EQ(second->GetState(), zkProjectile::EXPLODED);
}

// Stuck on a wall the freezer keeps glowing and burning down its fuse: its fly effects, light and fizzle stay.
TEST_F(SmallProjectiles, AFreezerStuckOnAWallKeepsItsFuse) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* freezer = Fire<wqProjectileFreezer>("shot_freezer");
    // Checked before the contact as well, since the count afterwards means something only if a
    // fizzle was queued at launch.
    ASSERT_EQ(zkEvent::NumQueuedEvents(freezer, &EV_Fizzle), 1);
    EXPECT_TRUE(freezer->Collide(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(zkEvent::NumQueuedEvents(freezer, &EV_Fizzle), 1) << "the fuse still ends it";
    EXPECT_EQ(freezer->GetState(), zkProjectile::LAUNCHED);
}

// Two hits in five leave a damage effect: only a draw of the shared generator above 0.6 does.
TEST_F(SmallProjectiles, AFreezerMarksWhatItHitsOnlyOnADrawAboveSixTenths) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* freezer = Fire<wqProjectileFreezer>("shot_freezer");
    const traceResult_t hit = Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0));
    int marked = 0;
    int spared = 0;
    for (unsigned int seed = 0; seed < 40; seed++) {
        gameLocal.random = seed;
        // Repeats the generator's step to foretell the draw: the low 15 bits of seed x 69069 + 1,
        // divided by 32768. Seed 5 gives 17666, or 0.54, and leaves no effect; seed 6 gives 21199,
        // or 0.65, and leaves one. If the game's generator or its range changes, this line must
        // change with it.
        const float draw = static_cast<float>((seed * 69069u + 1u) & 0x7FFFu) / 32768.0f;
        wall->effects.clear();
        freezer->ApplyDamageEffect(wall, hit, zkVec3(100, 0, 0), "damage_shot");
        EXPECT_EQ(wall->effects.size(), draw > 0.6f ? 1u : 0u) << "seed " << seed << ", draw " << draw;
        // The state must have moved on by exactly one step, whether or not an effect was left, so
        // a hit uses up the same amount of the shared sequence either way.
        EXPECT_EQ(gameLocal.random, seed * 69069u + 1u) << "one draw per hit";
        (draw > 0.6f ? marked : spared)++;
    }
    // Both counts must be above zero, or the forty seeds would have tested only one side of the
    // threshold.
    EXPECT_GT(marked, 0);
    EXPECT_GT(spared, 0);
}

TEST_F(SmallProjectiles, ALandedPodBecomesAMovingPodObjectAndItsThrowerIsTold) {
    auto* thrower = static_cast<PodThrower*>(SpawnClass("gasbag", "PodThrower"));
    auto* pod = Fire<wqProjectileGasbagPod>("shot_pod", zkVec3(0, 0, -60), mat3Identity, thrower);
    const int podShot = gameLocal.HandleOf(pod);
    // The pod's own velocity and the one passed to DispatchCollision are the same, so the check on
    // the new object's velocity does not tell which of them is handed on.
    pod->GetRigidBody().SetLinearVelocity(zkVec3(30, 0, -50));
    ShotTarget* floor = SpawnTarget("floor", zkVec3(0, 0, -140), "stone");
    EXPECT_TRUE(pod->DispatchCollision(Contact(floor, zkVec3(0, 0, -124), zkVec3(0, 0, 1)), zkVec3(30, 0, -50)));
    // The shot's handle is checked only after At(0), so its removal may be queued by the landing
    // instead of happening inside it.
    At(0);
    EXPECT_FALSE(Exists(podShot)) << "the shot is replaced";
    ASSERT_EQ(thrower->pods.size(), 1u);
    zkEntity* object = gameLocal.EntityForHandle(thrower->pods[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->spawnArgs.GetString("classname", ""), "object_pod");
    EXPECT_STREQ(object->spawnArgs.GetString("nodrop", ""), "1");
    EXPECT_NEAR((object->GetPhysics()->GetLinearVelocity() - zkVec3(30, 0, -50)).Length(), 0.0f, 0.01f);
    auto* second = Fire<wqProjectileGasbagPod>("shot_pod", zkVec3(0, 0, -60), mat3Identity, thrower);
    auto* other = Fire<wqProjectile>("projectile_shot", zkVec3(50, 0, -60));
    EXPECT_FALSE(second->DispatchCollision(Contact(other, zkVec3(46, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(second->GetState(), zkProjectile::EXPLODED) << "another projectile on metal sets it off";
    // Still one entry: a pod that explodes makes no pod object and tells its thrower nothing.
    EXPECT_EQ(thrower->pods.size(), 1u);
}

TEST_F(SmallProjectiles, APodShowsItselfOverTenThinks) {
    auto* pod = Fire<wqProjectileGasbagPod>("shot_pod");
    for (int think = 1; think <= 10; think++) {
        pod->Ticker();
    }
    // A value built up from ten float steps may land a hair off 1, hence the tolerance. The
    // eleventh call must bring it to exactly 1 and clear THINK_TICKER, so the pod stops ticking
    // once it is fully shown.
    EXPECT_NEAR(pod->GetRenderEntity()->materialParms[wqProjectileGasbagPod::FADE_PARM], 1.0f, 0.001f);
    pod->Ticker();
    EXPECT_EQ(pod->GetRenderEntity()->materialParms[wqProjectileGasbagPod::FADE_PARM], 1.0f);
    EXPECT_EQ(pod->thinkFlags & THINK_TICKER, 0);
}

// The canister's released load: every plain hider shot.
std::vector<wqProjectileHider*> ReleasedShards() {
    std::vector<wqProjectileHider*> shards;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        // Comparing the type pointer itself accepts only wqProjectileHider; IsType would also let
        // through classes derived from it.
        if (ent != nullptr && ent->GetType() == &wqProjectileHider::Type) {
            shards.push_back(static_cast<wqProjectileHider*>(ent));
        }
    }
    return shards;
}

TEST_F(SmallProjectiles, ACanisterBurstsAlongTheBounceOffASurfaceButNotOffACreature) {
    // The creature case has to come first. ReleasedShards looks through the whole entity table, so
    // shards left by the wall case would break the check that there are none.
    wqMonsterAI* monster = SpawnMonster("monster", zkVec3(0, 80, -60));
    auto* first = Fire<wqProjectileHiderCanister>("shot_canister");
    first->DispatchCollision(Contact(monster, zkVec3(0, 64, -60), zkVec3(0, -1, 0)), zkVec3(0, 100, 0));
    EXPECT_EQ(first->GetState(), zkProjectile::EXPLODED);
    EXPECT_TRUE(ReleasedShards().empty()) << "a creature hit does not split";
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* canister = Fire<wqProjectileHiderCanister>("shot_canister");
    EXPECT_TRUE(canister->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(canister->GetState(), zkProjectile::EXPLODED);
    const std::vector<wqProjectileHider*> shards = ReleasedShards();
    ASSERT_EQ(shards.size(), 4u);
    for (wqProjectileHider* shard : shards) {
        // The flight of (100, 0, 0) bounces to (-100, 0, 0), and a subBounce of 0.5 makes that
        // (-50, 0, 0). The origin below is the contact point moved 8 units along the normal: 44 -
        // 8 = 36.
        EXPECT_NEAR((shard->GetRigidBody().GetLinearVelocity() - zkVec3(-50, 0, 0)).Length(), 0.0f, 0.01f)
            << "|bounce| x subBounce along the bounce";
        EXPECT_EQ(shard->GetPhysics()->GetOrigin(), zkVec3(36, 0, -60)) << "8 units off the wall";
        EXPECT_EQ(shard->GetLinkedEntity(), canister);
        EXPECT_STREQ(shard->spawnArgs.GetString("weapontype", ""), "hider");
        EXPECT_EQ(shard->GetState(), zkProjectile::LAUNCHED);
    }
}

TEST_F(SmallProjectiles, AScatteringCanisterSendsEachShardItsOwnWay) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* canister = Fire<wqProjectileHiderCanister>("shot_canister_scatter");
    canister->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0));
    const std::vector<wqProjectileHider*> shards = ReleasedShards();
    ASSERT_EQ(shards.size(), 4u);
    for (size_t i = 0; i < shards.size(); i++) {
        EXPECT_NEAR(shards[i]->GetRigidBody().GetLinearVelocity().Length(), 50.0f, 0.01f);
        // Starting j after i compares each pair once, six pairs for four shards. The speeds are
        // all 50, so the velocities can differ only in direction.
        for (size_t j = i + 1; j < shards.size(); j++) {
            EXPECT_NE(shards[i]->GetRigidBody().GetLinearVelocity(), shards[j]->GetRigidBody().GetLinearVelocity());
        }
    }
}

TEST_F(SmallProjectiles, ACanisterShotDownReleasesItsLoadAlongTheKillingDirection) {
    auto* canister = Fire<wqProjectileHiderCanister>("shot_canister");
    // The unit direction times the damage of 20, times 10, times a subBounce of 0.5 gives (0, 100,
    // 0). The canister ends as fizzled and not exploded, yet still lets its load go.
    canister->Killed(nullptr, nullptr, 20, zkVec3(0, 1, 0), 0);
    EXPECT_EQ(canister->GetState(), zkProjectile::FIZZLED);
    const std::vector<wqProjectileHider*> shards = ReleasedShards();
    ASSERT_EQ(shards.size(), 4u);
    for (wqProjectileHider* shard : shards) {
        EXPECT_NEAR((shard->GetRigidBody().GetLinearVelocity() - zkVec3(0, 100, 0)).Length(), 0.0f, 0.01f)
            << "|direction| x 20 x 10 x subBounce";
    }
}

TEST_F(SmallProjectiles, ACanisterWithoutItsLoadDefinitionIsAGameErrorAtSpawn) {
    // Placing the entity is enough to raise the error, with no Create or Launch. The message names
    // the entity, not its definition.
    EXPECT_EQ(GameError([&] { Place<wqProjectileHiderCanister>("shot_canister_orphan", "orphan"); }),
              "No def_subProjectile defined for entity 'orphan'.\n");
}

}  // namespace
