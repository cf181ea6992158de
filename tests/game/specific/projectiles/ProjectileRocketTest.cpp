// The rocket's model proxy, chaff's slowing and its message to what it
// touches, the soul cannon's choice of actor and its thrust, the spirit
// arrow's stick, and the trigger and wrench shots' contacts.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "game/actors/AFEntity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/specific/anim/AnimatedParts.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileBounce.h"
#include "game/specific/projectiles/ProjectileHider.h"
#include "game/specific/projectiles/ProjectileRocket.h"
#include "game/specific/projectiles/ProjectileSpirit.h"
#include "game/specific/projectiles/ProjectileTrigger.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

using MoreProjectiles = GameProjectiles;

// Follows one proxy through a delayed removal and another through the deletion of its rocket. The
// handles are taken first, since neither proxy pointer may be used afterwards.
TEST_F(MoreProjectiles, ARocketsProxyGoesWithItAfterTheSameDelayOrAtOnceWhenDestroyed) {
    auto* rocket = Fire<wqProjectileRocketLauncher>("shot_rocket");
    zkEntity* proxy = rocket->GetModelProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetBindMaster(), rocket);
    EXPECT_FALSE(proxy->entityFlags.networkSync);
    EXPECT_EQ(rocket->GetRenderEntity()->hModel, nullptr) << "the proxy is what is seen";
    const int proxyHandle = gameLocal.HandleOf(proxy);
    rocket->RemoveProjectile(300);
    // Hiding and removal are separate steps: the proxy is out of sight at once but exists until
    // the 300 ms are over.
    EXPECT_TRUE(proxy->IsHidden());
    At(299);
    EXPECT_TRUE(Exists(proxyHandle));
    At(300);
    EXPECT_FALSE(Exists(proxyHandle));
    auto* second = Fire<wqProjectileRocketLauncher>("shot_rocket");
    const int secondProxy = gameLocal.HandleOf(second->GetModelProxy());
    delete second;
    // Runs the events already due without moving the clock, so the proxy may go by a queued event
    // and need not vanish inside the delete.
    At(gameLocal.time);
    EXPECT_FALSE(Exists(secondProxy));
}

// The proxy takes the rocket's keys but not its identity, lies on its side along the flight and cannot be hit.
TEST_F(MoreProjectiles, ARocketsProxyStandsAtTheRocketTurnedOnItsSideAndIsNotSolid) {
    // A yaw of 90 degrees sends the flight along y. With the identity axis, a proxy that ignored
    // the rocket's axis would pass unnoticed.
    const zkMat3 axis = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    auto* rocket = Fire<wqProjectileRocketLauncher>("shot_rocket", zkVec3(10, 20, -60), axis);
    zkEntity* proxy = rocket->GetModelProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetType(), &wqGenericAnimatedPart::Type);
    EXPECT_STREQ(proxy->spawnArgs.GetString("owner", ""), rocket->GetName());
    // The rocket's keys are copied to the proxy, but entities are found by name, so the name must
    // not come along with them.
    EXPECT_STRNE(proxy->GetName(), rocket->GetName());
    EXPECT_STREQ(proxy->spawnArgs.GetString("transferDamage", ""), "0");
    EXPECT_STREQ(proxy->spawnArgs.GetString("solid", ""), "0");
    EXPECT_STREQ(proxy->spawnArgs.GetString("origin", ""), zkVec3(10, 20, -60).ToString(2));
    // The quarter turn is the left factor, so it is made in the rocket's own frame and the flight
    // axis is applied after it. With this yaw the opposite order gives a different rotation.
    const zkMat3 turned = zkAngles(-90.0f, 0.0f, 0.0f).ToMat3() * axis;
    EXPECT_STREQ(proxy->spawnArgs.GetString("rotation", ""), turned.ToString(2));
    // Spawning it again while it lives makes no second proxy.
    rocket->ProcessEvent(&EV_Rocket_SpawnModelProxyLocal);
    EXPECT_EQ(rocket->GetModelProxy(), proxy);
}

TEST_F(MoreProjectiles, ChaffSlowsOverItsWindowButNeverBelowATwentieth) {
    auto* chaff = Fire<wqProjectileChaff>("shot_chaff");
    EXPECT_EQ(chaff->GetRigidBody().GetContents(), wqProjectileChaff::CHAFF_CONTENTS);
    EXPECT_EQ(chaff->GetRigidBody().GetClipMask(), wqProjectileChaff::CHAFF_CLIP_MASK);
    EXPECT_FALSE(chaff->entityFlags.takedamage);
    // The shot starts at 100 and loses speed evenly over 1000 ms: at 500 ms half is left, which is
    // 50. At 999 ms the even loss would leave 0.1, but the lower limit of a twentieth holds it at
    // 5.
    const struct {
        int time;
        float speed;
    } steps[] = {{1, 100.0f}, {500, 50.0f}, {999, 5.0f}};
    for (const auto& s : steps) {
        // The clock is set without running events, so the change in speed comes from Ticker alone.
        gameLocal.time = s.time;
        chaff->Ticker();
        EXPECT_NEAR(chaff->GetRigidBody().GetLinearVelocity().Length(), s.speed, 0.5f) << s.time;
    }
    auto* still = Place<wqProjectileChaff>("shot_chaff");
    // The key is changed before Spawn is called, so the shot reads the new duration; Create and
    // Launch follow as for any other shot.
    still->spawnArgs.Set("decelDuration", "0");
    still->Spawn();
    still->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    still->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
    // 100 ms into a window of length 0, a plain share of elapsed time would divide by zero. The
    // expected result is the full launch speed of 100.
    gameLocal.time += 100;
    still->Ticker();
    EXPECT_EQ(still->GetRigidBody().GetLinearVelocity(), zkVec3(100, 0, 0)) << "an empty window";
}

// A map places shots of every class; one never launched neither slows nor seeks: its body would wake with no clip
// mask yet and fall through the floor.
TEST_F(MoreProjectiles, ShotsAMapPlacesRestWhereTheyStandUntilLaunched) {
    // Place spawns the shots without launching them, unlike Fire, which the other tests use for
    // shots in flight.
    auto* freezer = Place<wqProjectileFreezer>("shot_freezer");
    auto* chaff = Place<wqProjectileChaff>("shot_chaff");
    auto* soul = Place<wqProjectileSoulCannon>("shot_soul");
    soul->SetOrigin(zkVec3(0, 0, -60));
    SpawnMonster("target", zkVec3(0, 100, -60));
    // The search is run by hand so that the cannon shot does hold a direction. Without one it
    // would stay still for lack of a target, and the test would prove nothing about launching.
    soul->ProcessEvent(&EV_SoulCannon_FindSoulEnemy);
    ASSERT_NEAR((soul->GetSeekDirection() - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f) << "it has a target to seek";
    // The times run from inside the chaff's slowing window to past its end, so neither part of the
    // slowing may touch a shot that was not launched.
    for (const int time : {250, 600, 1000, 1400}) {
        gameLocal.time = time;
        freezer->Ticker();
        chaff->Ticker();
        soul->Think();
    }
    const zkProjectile* shots[] = {freezer, chaff, soul};
    for (const zkProjectile* shot : shots) {
        EXPECT_EQ(shot->GetRigidBody().GetLinearVelocity(), vec3Zero) << shot->GetClassname();
        // Zero velocity alone is not enough: a body that was woken but has not yet moved also has
        // it, and would start to fall in the next physics step.
        EXPECT_TRUE(shot->GetRigidBody().IsAtRest()) << shot->GetClassname();
    }
}

TEST_F(MoreProjectiles, ChaffNeverExplodesButSetsOffCanistersAndStopsRockets) {
    auto* canister = Fire<wqProjectileHiderCanister>("shot_canister", zkVec3(50, 0, -60));
    auto* chaff = Fire<wqProjectileChaff>("shot_chaff");
    // The chaff reports the contact as handled and the canister explodes, yet the chaff itself
    // stays launched, so one cloud can meet several shots.
    EXPECT_TRUE(chaff->Collide(Contact(canister, zkVec3(46, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(canister->GetState(), zkProjectile::EXPLODED);
    EXPECT_EQ(chaff->GetState(), zkProjectile::LAUNCHED);
    auto* rocket = Fire<wqProjectileRocketLauncher>("shot_rocket", zkVec3(0, 50, -60));
    // The same meeting from the other side: now the rocket is the one that moves, flying along -y
    // into the chaff. AllowCollision is asked first because a refused contact would let the rocket
    // pass through.
    const traceResult_t onChaff = Contact(chaff, zkVec3(0, 4, -60), zkVec3(0, -1, 0));
    EXPECT_TRUE(rocket->AllowCollision(onChaff));
    EXPECT_TRUE(rocket->Collide(onChaff, zkVec3(0, -100, 0)));
    EXPECT_EQ(rocket->GetState(), zkProjectile::EXPLODED);
    EXPECT_EQ(chaff->GetState(), zkProjectile::LAUNCHED);
}

TEST_F(MoreProjectiles, TheSoulCannonSeeksTheLowestNumberedVisibleActorAndSearchesEverySecond) {
    auto* soul = Fire<wqProjectileSoulCannon>("shot_soul");
    // The searches fall at 500, 1500 and 2500 ms. This one finds nobody, and the monsters spawned
    // after it have to wait for the next.
    At(500);
    EXPECT_EQ(soul->GetSeekDirection(), vec3Zero) << "nobody to seek";
    // The farther monster is spawned first to get the lower entity number. That makes "first in
    // the list" and "nearest" point in different directions, along y and along x.
    wqMonsterAI* far = SpawnMonster("far", zkVec3(0, 100, -60));
    wqMonsterAI* near = SpawnMonster("near", zkVec3(50, 0, -60));
    ASSERT_LT(far->entityNumber, near->entityNumber);
    At(1499);
    EXPECT_EQ(soul->GetSeekDirection(), vec3Zero);
    At(1500);
    EXPECT_NEAR((soul->GetSeekDirection() - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f) << "the first, not the nearest";
    // An actor without health is passed over, so the search at 2500 moves on to the next number
    // and the direction swings from y to x.
    far->health = 0;
    At(2500);
    EXPECT_NEAR((soul->GetSeekDirection() - zkVec3(1, 0, 0)).Length(), 0.0f, 1e-4f);
}

TEST_F(MoreProjectiles, TheSoulCannonThrustsTowardItsTargetUpToItsTopSpeedAndFacesItsFlight) {
    auto* soul = Fire<wqProjectileSoulCannon>("shot_soul");
    const zkVec3 launch = soul->GetPhysics()->GetLinearVelocity();
    ASSERT_GT(launch.x, 0.0f);
    // Thinking without a direction must leave the sideways speed as it was, which shows that the
    // gain measured below comes from the target.
    soul->Think();
    EXPECT_FLOAT_EQ(soul->GetPhysics()->GetLinearVelocity().y, launch.y) << "no thrust before a target is found";
    SpawnMonster("target", zkVec3(0, 100, -60));
    soul->ProcessEvent(&EV_SoulCannon_FindSoulEnemy);
    ASSERT_NEAR((soul->GetSeekDirection() - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f);
    const zkVec3 before = soul->GetPhysics()->GetLinearVelocity();
    // One frame adds 50 along y and leaves x alone. The top speed of 400 is not reached yet, so
    // the thrust can be read off directly.
    soul->Think();
    const zkVec3 after = soul->GetPhysics()->GetLinearVelocity();
    EXPECT_NEAR(after.y - before.y, 50.0f, 1e-3f) << "soulThrust along the seek direction";
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    // Row 0 of the axis is the forward direction; it has to equal the velocity divided by its
    // length, both here and once the speed is capped.
    EXPECT_NEAR((soul->GetPhysics()->GetAxis()[0] - after / after.Length()).Length(), 0.0f, 1e-4f);
    // With the frame above this makes 21 thrusts of 50, or 1050 along y if nothing held them back.
    // That is far beyond 400, so the limit must have been applied.
    for (int frame = 0; frame < 20; frame++) {
        soul->Think();
    }
    const zkVec3 top = soul->GetPhysics()->GetLinearVelocity();
    EXPECT_NEAR(top.Length(), 400.0f, 1e-2f) << "held to maxVelocity";
    EXPECT_GT(top.y, top.x) << "the thrust has turned the flight toward the target";
    EXPECT_NEAR((soul->GetPhysics()->GetAxis()[0] - top / top.Length()).Length(), 0.0f, 1e-4f);
}

// A client's copy of the shot never searches itself: the server's seek direction comes in the snapshot, and the
// copy thrusts along it as the server's shot does; a shot that seeks nothing sends none.
TEST_F(MoreProjectiles, AClientsSoulCannonShotSeeksWhereTheServersDoes) {
    auto* server = Fire<wqProjectileSoulCannon>("shot_soul");
    auto* client = Fire<wqProjectileSoulCannon>("shot_soul");
    // Carried once before any search, so that a zero direction is also seen to arrive as zero and
    // not as some packed leftover.
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetSeekDirection(), vec3Zero);
    SpawnMonster("target", zkVec3(0, 100, -60));
    server->ProcessEvent(&EV_SoulCannon_FindSoulEnemy);
    ASSERT_NEAR((server->GetSeekDirection() - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f);
    CarrySnapshot(*server, *client);
    // The tolerance is a hundred times wider than for the server's own direction, because packing
    // for the snapshot rounds the components.
    EXPECT_NEAR((client->GetSeekDirection() - server->GetSeekDirection()).Length(), 0.0f, 0.01f) << "as packed";
    const zkVec3 before = client->GetPhysics()->GetLinearVelocity();
    client->Think();
    EXPECT_NEAR(client->GetPhysics()->GetLinearVelocity().y - before.y, 50.0f, 0.1f) << "the copy thrusts too";
}

// The scan goes on past an actor out of reach or behind a wall to the next one it can see.
TEST_F(MoreProjectiles, TheSoulCannonPassesOverActorsOutOfReachOrBehindAWall) {
    // This definition has a reach between 40 and 100 units. The far monster at 100 is beyond it,
    // while the walled and near ones, both at 40, are within it.
    auto* soul = Fire<wqProjectileSoulCannon>("shot_soul_short");
    wqMonsterAI* far = SpawnMonster("far", zkVec3(0, 100, -60));
    wqMonsterAI* walled = SpawnMonster("walled", zkVec3(0, -40, -60));
    // The box stands at y -20, between the shot at 0 and the walled monster at -40. Distance does
    // not rule that monster out, so the blocked line of sight must.
    SpawnTarget("wall", zkVec3(0, -20, -60));
    wqMonsterAI* near = SpawnMonster("near", zkVec3(40, 0, -60));
    // The near monster has to be numbered last; otherwise the scan could stop at it without ever
    // having passed over the other two.
    ASSERT_LT(far->entityNumber, walled->entityNumber);
    ASSERT_LT(walled->entityNumber, near->entityNumber);
    soul->ProcessEvent(&EV_SoulCannon_FindSoulEnemy);
    EXPECT_NEAR((soul->GetSeekDirection() - zkVec3(1, 0, 0)).Length(), 0.0f, 1e-4f);
    near->health = 0;
    soul->ProcessEvent(&EV_SoulCannon_FindSoulEnemy);
    EXPECT_NEAR((soul->GetSeekDirection() - zkVec3(1, 0, 0)).Length(), 0.0f, 1e-4f)
        << "with nobody in sight the last direction stays";
}

TEST_F(MoreProjectiles, ASpiritArrowSinksInAndStaysBoundWithoutGravity) {
    ShotTarget* post = SpawnTarget("post", zkVec3(60, 0, -60), "wood");
    auto* arrow = Fire<wqProjectileSpiritArrow>("shot_arrow");
    EXPECT_EQ(arrow->GetRigidBody().GetClipMask(), wqProjectileSpiritArrow::ARROW_CLIP_MASK);
    // The contact lies on the near face of the post: its origin is at x 60 and its box reaches 16
    // to each side, which gives 44.
    EXPECT_TRUE(arrow->DispatchCollision(Contact(post, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(arrow->GetBindMaster(), post);
    // The arrow ends 10 units beyond the contact point, from 44 to 54, along its velocity and not
    // along the surface normal.
    EXPECT_EQ(arrow->GetPhysics()->GetOrigin(), zkVec3(54, 0, -60)) << "penetrationDepth along its flight";
    EXPECT_EQ(arrow->GetPhysics()->GetGravity(), vec3Zero);
    // The spawn key is cleared along with the physics value, so anything that reads the key again
    // does not bring gravity back.
    EXPECT_STREQ(arrow->spawnArgs.GetString("gravity", ""), "0 0 0");
    const int handle = gameLocal.HandleOf(arrow);
    // Sticking does not count as exploding: the arrow stays launched to the last millisecond
    // before its 3000 ms are up.
    At(2999);
    EXPECT_EQ(arrow->GetState(), zkProjectile::LAUNCHED);
    At(3000);
    EXPECT_FALSE(Exists(handle)) << "fizzles and goes after remove_time";
}

// Arrows shot into a figure on a skeleton ("origin", "body" and "head").
class ArrowsInFigures : public GameProjectiles {
protected:
    void SetUp() override {
        GameProjectiles::SetUp();
        // The assets have to be in place before SpawnFigure, which refers to the model and the
        // articulated figure by name.
        assets.Install();
    }
    void TearDown() override {
        // Taken out before the base tears down, in the reverse order of SetUp.
        assets.Remove();
        GameProjectiles::TearDown();
    }

    zkAFEntity_Base* SpawnFigure() {
        // The figure is spawned by type from these keys alone, without an entity definition. Its
        // origin lies on the floor, at -128.
        zkDict args;
        args.Set("model", "figure");
        args.Set("articulatedFigure", "figure");
        args.Set("name", "figure");
        args.Set("origin", "60 0 -128");
        args.Set("nodrop", "1");
        return static_cast<zkAFEntity_Base*>(gameLocal.SpawnEntityType(zkAFEntity_Generic::Type, &args));
    }

    figuretest::FigureAssets assets{&decls};
};

// A hit on a joint (a negative contact number, -1 - joint) binds the arrow to that joint, so it follows the limb;
// any other hit binds it to the entity as a whole.
TEST_F(ArrowsInFigures, AnArrowInALimbIsBoundToThatJointAndElsewhereToTheEntity) {
    zkAFEntity_Base* figure = SpawnFigure();
    ASSERT_NE(figure, nullptr);
    const int head = figure->GetAnimator()->GetJointHandle("head");
    const int body = figure->GetAnimator()->GetJointHandle("body");
    // A joint that is not found gives a negative handle and joint 0 is the root, so this makes
    // sure that the head is a real joint of its own.
    ASSERT_GT(head, 0);
    // If the head is joint 2, its contact number is -3, and -1 - (-3) gives 2 again. The plain
    // numbers 0 and 2 must yield -1, no joint, even though 2 could be read as a joint number.
    const struct {
        int contactId;
        int joint;
    } cases[] = {{-1 - head, head}, {-1 - body, body}, {0, -1}, {2, -1}};
    for (const auto& c : cases) {
        auto* arrow = Fire<wqProjectileSpiritArrow>("shot_arrow");
        const zkVec3 point(44, 0, -90);
        arrow->DispatchCollision(Contact(figure, point, zkVec3(-1, 0, 0), c.contactId), zkVec3(100, 0, 0));
        EXPECT_EQ(arrow->GetBindMaster(), figure) << c.contactId;
        EXPECT_EQ(arrow->GetBindJoint(), c.joint) << c.contactId;
        // Each case starts with no arrow left in the figure from the one before.
        delete arrow;
    }
}

TEST_F(MoreProjectiles, ASpiritArrowFizzlesOnAnOpponentAndVanishesOnANoStickEntity) {
    ShotTarget* slippery = SpawnTarget("slippery", zkVec3(60, 0, -60), "metal");
    slippery->spawnArgs.Set("no_arrow_stick", "1");
    auto* arrow = Fire<wqProjectileSpiritArrow>("shot_arrow");
    const int handle = gameLocal.HandleOf(arrow);
    arrow->DispatchCollision(Contact(slippery, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0));
    // Time does not move: the removal is already due in the frame of the hit, so there is no
    // fizzling phase to wait for.
    At(0);
    EXPECT_FALSE(Exists(handle));
    ShotTarget* ghost = SpawnTarget("ghost", zkVec3(0, 60, -60), "flesh");
    // This flag is what the second half turns on. The target has no no_arrow_stick key, so the key
    // cannot be the cause of the arrow's end.
    ghost->entityFlags.applyDamageEffects = false;
    auto* second = Fire<wqProjectileSpiritArrow>("shot_arrow");
    const int secondHandle = gameLocal.HandleOf(second);
    second->DispatchCollision(Contact(ghost, zkVec3(0, 44, -60), zkVec3(0, -1, 0)), zkVec3(0, 100, 0));
    EXPECT_EQ(second->GetBindMaster(), nullptr);
    // The fizzle takes until the next frame, 16 ms on, in contrast to the immediate removal above
    // and to the 3000 ms of an arrow that sticks.
    At(16);
    EXPECT_FALSE(Exists(secondHandle)) << "what takes no marks makes it fizzle at once";
}

TEST_F(MoreProjectiles, ASpiritArrowFizzlesOnAMultiplayerOpponentWithoutSticking) {
    gameLocal.SpawnPlayer(1);
    auto* opponent = static_cast<wqPlayer*>(gameLocal.entities[1]);
    ASSERT_NE(opponent, nullptr);
    opponent->SetOrigin(zkVec3(60, 0, -60));
    // With marks allowed, the reason for fizzling in the test above is ruled out, and what remains
    // is that the target is a player in multiplayer.
    opponent->entityFlags.applyDamageEffects = true;
    auto* arrow = Fire<wqProjectileSpiritArrow>("shot_arrow");
    const int handle = gameLocal.HandleOf(arrow);
    // Switched on after the player and the arrow exist, so both are spawned as in single player
    // and the flag acts on the contact alone.
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(arrow->DispatchCollision(Contact(opponent, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(arrow->GetBindMaster(), nullptr);
    // An arrow that sticks has this key set to "0 0 0"; finding the definition's 533 shows that
    // the sticking steps were not begun.
    EXPECT_STREQ(arrow->spawnArgs.GetString("gravity", ""), "533") << "its gravity is left alone";
    At(16);
    gameLocal.isMultiplayer = false;
    EXPECT_FALSE(Exists(handle)) << "fizzled at once, not after remove_time";
}

// Unlike other shots the arrow is stopped by spirit surfaces, and it flies through chaff.
TEST_F(MoreProjectiles, SpiritSurfacesStopTheArrowAndChaffLetsItThrough) {
    // The last row is the contrast: an ordinary shot passes through the same spirit surface that
    // stops an arrow.
    const struct {
        const char* shot;
        const char* matter;
        bool stops;
    } cases[] = {
        {"shot_arrow", "spirit", true}, {"shot_arrow", "chaff", false}, {"shot_arrow", "stone", true},
        {"shot_arrow", "flesh", true},  {"projectile_shot", "spirit", false},
    };
    for (const auto& c : cases) {
        // The base type is enough here: the definition decides which class is spawned, and the
        // call reaches that class's own answer.
        auto* shot = Fire<wqProjectile>(c.shot);
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), c.matter);
        EXPECT_EQ(shot->AllowCollision(Contact(target, zkVec3(44, 0, -60), zkVec3(-1, 0, 0))), c.stops)
            << c.shot << " on " << c.matter;
        // The next case spawns another entity named "target" at the same place, so this one has to
        // be gone by then.
        delete target;
    }
}

TEST_F(MoreProjectiles, ATriggerShotLeavesAFiveSecondTriggerAndHitsOnlyOnce) {
    ShotTarget* floor = SpawnTarget("floor", zkVec3(0, 0, -140), "stone");
    auto* shot = Fire<wqProjectileTrigger>("shot_trigger");
    const int handle = gameLocal.HandleOf(shot);
    EXPECT_TRUE(shot->DispatchCollision(Contact(floor, zkVec3(0, 0, -124), zkVec3(0, 0, 1)), zkVec3(0, 0, -100)));
    EXPECT_EQ(floor->damage.size(), 1u) << "the contact is processed once";
    EXPECT_EQ(shot->GetState(), zkProjectile::EXPLODED);
    zkEntity* trigger = nullptr;
    // The shot gives no access to the trigger it leaves, so the entity list is searched by
    // classname. The loop ends at the first match, and empty slots are skipped.
    for (int i = 0; i < MAX_GENTITIES && trigger == nullptr; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && std::string(ent->spawnArgs.GetString("classname", "")) == "trigger_sticky") {
            trigger = ent;
        }
    }
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->spawnArgs.GetString("def_damage", ""), "damage_shot");
    EXPECT_STREQ(trigger->spawnArgs.GetString("mins", ""), "-8 -8 -8");
    EXPECT_STREQ(trigger->spawnArgs.GetString("snd_loop", ""), "hiss");
    EXPECT_STREQ(trigger->spawnArgs.GetString("snd_explode", ""), "hiss") << "a shot without its own burst sound";
    // Position and rotation are compared as text because the trigger receives them as spawn keys,
    // rounded to two decimals.
    EXPECT_STREQ(trigger->spawnArgs.GetString("origin", ""), shot->GetPhysics()->GetOrigin().ToString(2));
    EXPECT_STREQ(trigger->spawnArgs.GetString("rotation", ""), shot->GetPhysics()->GetAxis().ToString(2));
    const int triggerHandle = gameLocal.HandleOf(trigger);
    // The shot and its trigger share a remove_time of 5 but read it in different units: the shot
    // is gone after 5 ms, the trigger after 5 * 1000 = 5000 ms.
    At(5);
    EXPECT_FALSE(Exists(handle)) << "the shot reads remove_time as ms";
    // The sound stop is due at 5000 - 1000 = 4000 ms. It is still queued one millisecond earlier
    // and has been taken from the queue once that time is served.
    At(3999);
    EXPECT_EQ(zkEvent::NumQueuedEvents(trigger, &EV_StopSound), 1);
    At(4000);
    EXPECT_EQ(zkEvent::NumQueuedEvents(trigger, &EV_StopSound), 0) << "its sounds are stopped a second before it goes";
    At(4999);
    EXPECT_TRUE(Exists(triggerHandle));
    At(5000);
    EXPECT_FALSE(Exists(triggerHandle)) << "the trigger reads it as seconds";
    auto* bare = Place<wqProjectileTrigger>("shot_trigger");
    bare->spawnArgs.Set("def_trigger", "");
    bare->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    // The launch frame may already land it; either landing ends the game.
    EXPECT_EQ(GameError([&] {
                  // An error thrown here skips the contact below, and GameError returns the text
                  // of whichever came first.
                  bare->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
                  bare->DispatchCollision(Contact(floor, zkVec3(0, 0, -124), zkVec3(0, 0, 1)), zkVec3(0, 0, -100));
              }),
              "wqGameLocal::SpawnObject: Invalid object name\n");
}

TEST_F(MoreProjectiles, AWrenchStopsOnWallsAndTakesTheDefaultPathOnFlesh) {
    // All three cases deal damage once and hide the wrench. They differ in the state it is left
    // in, since liquid keeps it launched, and in whether the thrower is reported.
    const struct {
        const char* matter;
        int state;
        bool alertsToThrower;
    } cases[] = {{"stone", zkProjectile::COLLIDED, true},
                 {"flesh", zkProjectile::COLLIDED, false},
                 {"liquid", zkProjectile::LAUNCHED, false}};
    wqMonsterAI* thrower = SpawnMonster("thrower", zkVec3(-60, 0, -60));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matter);
        // Cleared for each case, or the thrower reported by the stone case would still be found in
        // the flesh and liquid cases.
        gameLocal.alertEntity = 0;
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), c.matter);
        auto* wrench = Fire<wqProjectileWrench>("shot_wrench", zkVec3(0, 0, -60), mat3Identity, thrower);
        EXPECT_TRUE(wrench->DispatchCollision(Contact(target, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)),
                                              zkVec3(100, 0, 0)));
        EXPECT_EQ(wrench->GetState(), c.state);
        EXPECT_EQ(target->damage.size(), 1u);
        EXPECT_TRUE(wrench->IsHidden());
        EXPECT_EQ(gameLocal.GetAlertEntity(), c.alertsToThrower ? thrower : nullptr)
            << "only a hard surface tells the game about the thrower";
        // Both go before the next case, which spawns its own target under the same name and in the
        // same place.
        delete wrench;
        delete target;
    }
}

// A wrench a player threw marks the player's weapon with the hit's time (negated, in seconds) when it strikes an
// actor in single player; other hits leave the mark alone.
TEST_F(MoreProjectiles, AWrenchStrikingAnActorMarksTheThrowersWeaponInSinglePlayer) {
    gameLocal.SpawnPlayer(0);
    auto* thrower = static_cast<wqPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(thrower, nullptr);
    // A plain target serves as the weapon, because nothing but its shader parm is read. It is
    // placed well away from the line of the throw.
    ShotTarget* weapon = SpawnTarget("held_wrench", zkVec3(0, 200, -60));
    // The player keeps its weapon as a handle, not as a pointer, so the target is entered in that
    // form.
    thrower->weapon = gameLocal.HandleOf(weapon);
    wqMonsterAI* monster = SpawnMonster("struck", zkVec3(60, 0, -60));
    ShotTarget* crate = SpawnTarget("crate", zkVec3(0, -60, -60), "wood");
    const struct {
        const char* what;
        zkEntity* hit;
        bool multiplayer;
        bool marks;
    } cases[] = {
        {"an actor", monster, false, true},
        {"something that is no actor", crate, false, false},
        {"an actor in multiplayer", monster, true, false},
    };
    // Each case has its own time. The first, at 1500 ms, expects -1500 * 0.001 = -1.5; the others,
    // at 1750 and 2000 ms, expect the mark to stay 0.
    int time = 1500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the -1.5 from the first case would still be there and look like a
        // mark made by the crate.
        weapon->SetShaderParm(wqProjectileWrench::HIT_MARK_PARM, 0.0f);
        gameLocal.time = time;
        auto* wrench = Fire<wqProjectileWrench>("shot_wrench", zkVec3(0, 0, -60), mat3Identity, thrower);
        // Set after the throw and cleared right after the hit, so the flag covers the damage step
        // and nothing else.
        gameLocal.isMultiplayer = c.multiplayer;
        wrench->ApplyHitDamage(Contact(c.hit, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0), c.hit);
        gameLocal.isMultiplayer = false;
        EXPECT_FLOAT_EQ(weapon->GetRenderEntity()->materialParms[wqProjectileWrench::HIT_MARK_PARM],
                        c.marks ? -static_cast<float>(time) * 0.001f : 0.0f);
        delete wrench;
        time += 250;
    }
    // The handle names an entity that is not a weapon, so it is cleared before the player is torn
    // down.
    thrower->weapon = 0;
}

}  // namespace
