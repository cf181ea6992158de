// The game projectile's flight in the box room: launch frame and velocity,
// the fuse and the removal without one, thrust inside its window, gravity
// changes, the fading light, the driver, the fly-by, single endings, death, snapshots
// and saves followed by a frame.

#include "tests/game/specific/projectiles/ProjectileFixture.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "baselib/extras/BitPacking.h"
#include "game/entity/EntityEventDefs.h"
#include "game/specific/player/Player.h"
#include "tests/game/support/PlayAfterLoad.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

extern const zkEventDef EV_Projectile_SpawnDriverLocal;

ZK_CLASS_DECLARATION(wqProjectile, ProjectileProbe)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, ShotTarget)
ZK_END_CLASS

namespace {

using GameProjectileFlight = ProjectileRoom;

// Pitch is positive downwards, so -90 turns the forward axis from +x to +z.
const zkMat3 FACING_UP = zkAngles(-90.0f, 0.0f, 0.0f).ToMat3();

// The definition's velocity is 100 along forward and is turned by the launch axis; the push is
// added in world space. With the axis facing up, (0, 0, 100) plus (10, -5, 0) gives (10, -5, 100).
// Were the push turned as well, its 10 would end up on z and the speed there would be 110.
TEST_F(GameProjectileFlight, TheVelocityKeyLiesInTheLaunchFrameAndThePushAdds) {
    const struct {
        const char* what;
        zkMat3 axis;
        zkVec3 push;
        zkVec3 velocity;
    } cases[] = {
        {"forward along x", mat3Identity, vec3Zero, zkVec3(100, 0, 0)},
        {"forward up moves up", FACING_UP, vec3Zero, zkVec3(0, 0, 100)},
        {"with a push", FACING_UP, zkVec3(10, -5, 0), zkVec3(10, -5, 100)},
        {"turned left", zkAngles(0.0f, 90.0f, 0.0f).ToMat3(), vec3Zero, zkVec3(0, 100, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60), c.axis, nullptr, c.push);
        EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED);
        EXPECT_EQ(shot->GetPhysics(), &shot->GetRigidBody());
        EXPECT_NEAR((shot->GetRigidBody().GetLinearVelocity() - c.velocity).Length(), 0.0f, 1e-3f)
            << shot->GetRigidBody().GetLinearVelocity().ToString();
        // Launch gives the shot its contents; before it, after Create alone, they are 0.
        EXPECT_EQ(shot->GetRigidBody().GetContents(), CONTENTS_SHOTCLIP);
        EXPECT_EQ(shot->GetRigidBody().GetClipMask(), wqProjectile::PROJECTILE_CLIP_MASK);
        EXPECT_EQ(shot->GetLaunchTime(), gameLocal.time);
        EXPECT_EQ(shot->GetLaunchWeapon(), -1) << "no player fired it";
        delete shot;
    }
}

TEST_F(GameProjectileFlight, AMassOfZeroIsAGameErrorAndNothingLaunches) {
    // Create has to come before Launch. The state staying at CREATED shows that the mass is
    // checked before the shot counts as launched.
    ProjectileProbe* shot = SpawnShot("projectile_massless");
    shot->Create(nullptr, vec3Zero, mat3Identity);
    EXPECT_EQ(GameError([&] { shot->Launch(vec3Zero, mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f); }),
              "Invalid mass on 'ProjectileProbe'\n");
    EXPECT_EQ(shot->GetState(), zkProjectile::CREATED);
}

TEST_F(GameProjectileFlight, CreationPlacesTheShotWithoutContents) {
    zkEntity* gunner = SpawnNamed("gunner");
    ProjectileProbe* shot = SpawnShot("projectile_shot");
    shot->Create(gunner, zkVec3(5, 6, -70), FACING_UP);
    EXPECT_EQ(shot->GetState(), zkProjectile::CREATED);
    EXPECT_EQ(shot->GetOwner(), gunner);
    EXPECT_EQ(shot->GetPhysics()->GetOrigin(), zkVec3(5, 6, -70));
    EXPECT_EQ(shot->GetPhysics()->GetContents(), 0);
}

TEST_F(GameProjectileFlight, TheFuseEndsTheFlightOnTimeAndWithoutOneRemoveTimeRemovesIt) {
    // A fizzle with a sound goes 1 ms later; an explosion waits for its 100 ms sound.
    const struct {
        const char* def;
        // Time already flown is taken off the fuse: 2 s less 0.5 s leaves 1500 ms, and 3 s against
        // 2 s ends at once rather than at a negative time.
        float timeSinceFire;
        int endsAfterMs;
        int endState;  // -1: removed
        int keptMs;
    } cases[] = {
        {"projectile_shot", 0.0f, 1500, -1, 0},
        {"projectile_fused", 0.0f, 2000, zkProjectile::FIZZLED, 1},
        {"projectile_fused", 0.5f, 1500, zkProjectile::FIZZLED, 1},
        {"projectile_fused", 3.0f, 0, zkProjectile::FIZZLED, 1},
        {"projectile_fused_explode", 0.0f, 1000, zkProjectile::EXPLODED, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.def << " fired " << c.timeSinceFire << " s ago");
        const int start = gameLocal.time;
        ProjectileProbe* shot = Shoot(c.def, zkVec3(0, 0, -60), mat3Identity, nullptr, vec3Zero, c.timeSinceFire);
        shot->soundLengthMs = 100;
        const int handle = gameLocal.HandleOf(shot);
        // A case that ends at once has no earlier moment to look at; one ms before it would lie in
        // the past.
        if (c.endsAfterMs > 0) {
            At(start + c.endsAfterMs - 1);
            ASSERT_TRUE(Exists(handle));
            EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED);
        }
        At(start + c.endsAfterMs);
        // With -1 the shot was removed without ending first, so the pointer is dead and must not
        // be read.
        if (c.endState < 0) {
            EXPECT_FALSE(Exists(handle));
            continue;
        }
        ASSERT_TRUE(Exists(handle)) << "ended, removed after";
        EXPECT_EQ(shot->GetState(), c.endState);
        EXPECT_TRUE(shot->IsHidden());
        // Checks both sides of the removal: for 100 ms the shot still exists at 99 and is gone at
        // 100; for 1 ms the first step is zero long.
        At(gameLocal.time + c.keptMs - 1);
        EXPECT_TRUE(Exists(handle));
        At(gameLocal.time + 1);
        EXPECT_FALSE(Exists(handle));
    }
}

// Force 20 on mass 2 is an acceleration of 10, so 0.2 s of thrust adds 2 to the launch speed of
// 100. The tolerance of 0.2 at the end leaves room for one frame more or less, about 10 * 0.016 =
// 0.16.
TEST_F(GameProjectileFlight, ThrustTimesMassPushesAlongForwardOnlyInsideItsWindow) {
    const int start = gameLocal.time;
    ProjectileProbe* shot = Shoot("projectile_rocket", zkVec3(-100, 0, 0));
    EXPECT_FLOAT_EQ(shot->ThrustForce(), 20.0f) << "thrust 10 times mass 2";
    EXPECT_EQ(shot->GetThrustStartTime(), start + 100);
    EXPECT_EQ(shot->ThrustEndTime(), start + 300);
    std::vector<std::pair<int, float>> speeds;
    while (gameLocal.time < start + 500) {
        Frame();
        speeds.emplace_back(gameLocal.time, shot->GetRigidBody().GetLinearVelocity().x);
    }
    for (size_t i = 1; i < speeds.size(); i++) {
        const auto [time, speed] = speeds[i];
        const float gain = speed - speeds[i - 1].second;
        SCOPED_TRACE(testing::Message() << "at " << time - start << " ms");
        // The frame that reaches over the end of the window may still push, so the quiet part
        // begins one frame after 300 ms. The start gets no such margin.
        if (time - start <= 100 || time - start > 300 + 16) {
            EXPECT_NEAR(gain, 0.0f, 1e-4f) << "no thrust outside the window";
        }
        EXPECT_GE(gain, -1e-4f);
    }
    // 20 units of force on 2 units of mass for 0.2 s.
    EXPECT_NEAR(speeds.back().second, 102.0f, 0.2f);
    EXPECT_NEAR(shot->GetRigidBody().GetLinearVelocity().y, 0.0f, 1e-4f);
}

TEST_F(GameProjectileFlight, AGravityChangeBelowATinyStepIsIgnoredAndOthersScaleTheDefinitionsGravity) {
    ProjectileProbe* falling = Shoot("projectile_falling", zkVec3(0, 0, -60));
    EXPECT_EQ(falling->GetPhysics()->GetGravity(), zkVec3(0, 0, -533));
    const struct {
        zkVec3 newGravity;
        zkVec3 expected;
    } cases[] = {
        {zkVec3(0.0005f, 0.0005f, -533.0005f), zkVec3(0, 0, -533)},
        {zkVec3(0, 0, -2132), zkVec3(0, 0, -1066)},
        {zkVec3(1066, 0, 0), zkVec3(533, 0, 0)},
        {zkVec3(1066.0005f, 0.0005f, 0.0005f), zkVec3(533, 0, 0)},
    };
    // One shot goes through the cases in order, so the gravity one case leaves is what the next is
    // compared with.
    for (const auto& c : cases) {
        falling->SetGravity(c.newGravity);
        EXPECT_NEAR((falling->GetPhysics()->GetGravity() - c.expected).Length(), 0.0f, 1e-2f)
            << c.newGravity.ToString();
    }
    ProjectileProbe* straight = Shoot("projectile_shot", zkVec3(0, 0, -60));
    // A gravity put in by hand, so that the zero afterwards shows SetGravity wrote it. With no
    // gravity key the factor is 0, and -1066 becomes nothing.
    straight->GetPhysics()->SetGravity(zkVec3(0, 0, -5));
    straight->SetGravity(zkVec3(0, 0, -1066));
    EXPECT_EQ(straight->GetPhysics()->GetGravity(), vec3Zero) << "no gravity key flies straight";
}

TEST_F(GameProjectileFlight, TheLightFadesItsColourToBlackAndIsFreedWhenTheFadeEnds) {
    const int start = gameLocal.time;
    ProjectileProbe* shot = Shoot("projectile_lit", zkVec3(0, 0, -60));
    const int handle = shot->GetLightHandle();
    ASSERT_NE(handle, -1);
    const renderLightParms_t& first = renderWorld.lightDefs[handle];
    EXPECT_EQ(first.radiusExtents, zkVec3(40, 40, 40));
    EXPECT_TRUE(first.pointShape);
    EXPECT_FLOAT_EQ(first.materialParms[0], 2.0f) << "colour times intensity";
    EXPECT_FLOAT_EQ(first.materialParms[1], 1.0f);
    EXPECT_FLOAT_EQ(first.materialParms[2], 0.5f);
    // The clock is set without running frames, so UpdateLight alone moves the fade. At 250 of 500
    // ms half the colour is left: 2.0 becomes 1.0 and 0.5 becomes 0.25.
    gameLocal.time = start + 250;
    shot->UpdateLight();
    EXPECT_NEAR(renderWorld.lightDefs[handle].materialParms[0], 1.0f, 1e-4f) << "half way";
    EXPECT_NEAR(renderWorld.lightDefs[handle].materialParms[2], 0.25f, 1e-4f);
    gameLocal.time = start + 499;
    shot->UpdateLight();
    EXPECT_NE(shot->GetLightHandle(), -1);
    gameLocal.time = start + 500;
    shot->UpdateLight();
    EXPECT_EQ(shot->GetLightHandle(), -1);
    EXPECT_EQ(renderWorld.lightDefs.count(handle), 0u) << "freed";
    EXPECT_EQ(shot->thinkFlags & wqProjectile::THINK_LIGHT, 0);
}

TEST_F(GameProjectileFlight, WithoutProjectileLightsNoLightIsMade) {
    // Must be off before the launch, which is where the light is made.
    ScopedCVarValue off(g_projectileLights, 0);
    ProjectileProbe* shot = Shoot("projectile_lit", zkVec3(0, 0, -60));
    EXPECT_EQ(shot->GetLightHandle(), -1);
}

// A driver named by the launch is spawned and rolled by a draw from its range; an empty name spawns nothing.
TEST_F(GameProjectileFlight, ADriverIsSpawnedRolledWithinItsRangeAndAnEmptyNameSpawnsNone) {
    decls.AddDefinitions(R"(entityDef shot_driver { "spawnclass" "zkEntity" })");
    ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60));
    // A range from 30 to 30 leaves the draw one outcome, so the roll can be checked as a number.
    shot->spawnArgs.Set("driver_rollRange", "30 30");
    // The empty name goes first: after a driver exists, GetDriver could no longer show that
    // nothing was spawned.
    shot->ProcessEvent(&EV_Projectile_SpawnDriverLocal, "");
    EXPECT_EQ(shot->GetDriver(), nullptr);
    shot->ProcessEvent(&EV_Projectile_SpawnDriverLocal, "shot_driver");
    zkEntity* driver = shot->GetDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->spawnArgs.GetString("classname"), "shot_driver");
    EXPECT_NEAR(driver->GetPhysics()->GetAxis().ToAngles().roll, 30.0f, 0.01f);
}

TEST_F(GameProjectileFlight, TheFlyByPlaysOnceNeverForItsOwnerAndNeverInMultiplayer) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    player->GetPhysics()->SetOrigin(zkVec3(0, 40, -60));
    const struct {
        const char* what;
        bool ownedByPlayer;
        bool multiplayer;
        int plays;
    } cases[] = {
        {"a stranger's shot", false, false, 1},
        {"the player's own shot", true, false, 0},
        {"in multiplayer", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileProbe* shot = Shoot("projectile_whizz", zkVec3(-100, 0, -60), mat3Identity,
                                      c.ownedByPlayer ? player : nullptr);
        // Turned on after the launch and off before the next case, whose shot would otherwise
        // start in multiplayer.
        gameLocal.isMultiplayer = c.multiplayer;
        // The shot is placed by hand from x -100 in steps of 2, so it draws level with the player
        // at frame 50 and ends at 78, well past the closest point.
        for (int frame = 0; frame < 90; frame++) {
            shot->GetPhysics()->SetOrigin(zkVec3(-100.0f + 2.0f * frame, 0, -60));
            shot->Think();
        }
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(std::count(shot->sounds.begin(), shot->sounds.end(), "snd_flyby"), c.plays);
        // The pending flag drops when the sound plays, so it stays set in the cases where nothing
        // was heard.
        EXPECT_EQ(shot->IsFlybyPending(), c.plays == 0);
        delete shot;
    }
}

// The three endings are tried in pairs, nine in all, a repeat of the same one included. The first
// sets the state, and the second must leave state, sounds and spawned entities alone.
TEST_F(GameProjectileFlight, AFizzleExplosionOrCollisionEndsTheFlightOnceOnly) {
    using Ending = void (*)(ProjectileProbe*);
    const Ending fizzle = [](ProjectileProbe* shot) { shot->Fizzle(); };
    const Ending explode = [](ProjectileProbe* shot) { shot->ProcessEvent(&EV_Explode); };
    const Ending collide = [](ProjectileProbe* shot) {
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.endpos = shot->GetPhysics()->GetOrigin();
        trace.endAxis = mat3Identity;
        trace.c.entityNum = WORLD_ENTITY_NUMBER;
        trace.c.normal.Set(0, 0, 1);
        shot->Collide(trace, zkVec3(100, 0, 0));
    };
    const struct {
        const char* what;
        Ending first;
        int state;
    } firsts[] = {
        {"fizzled", fizzle, zkProjectile::FIZZLED},
        {"exploded", explode, zkProjectile::EXPLODED},
        {"collided", collide, zkProjectile::COLLIDED},
    };
    for (const auto& first : firsts) {
        for (Ending second : {fizzle, explode, collide}) {
            SCOPED_TRACE(first.what);
            ProjectileProbe* shot = Shoot("projectile_grenade", zkVec3(0, 0, -60));
            first.first(shot);
            ASSERT_EQ(shot->GetState(), first.state);
            // Counted after the first ending, which may play and spawn things of its own.
            const size_t soundsBefore = shot->sounds.size();
            const int entitiesBefore = gameLocal.spawnedList.Num();
            second(shot);
            EXPECT_EQ(shot->GetState(), first.state);
            EXPECT_EQ(shot->sounds.size(), soundsBefore) << "nothing plays again";
            EXPECT_EQ(gameLocal.spawnedList.Num(), entitiesBefore) << "nothing is spawned again";
            delete shot;
        }
    }
}

TEST_F(GameProjectileFlight, DeathFizzlesOrExplodesTowardsTheInflictor) {
    zkEntity* killer = SpawnNamed("killer");
    // The killer stands 50 units along y at the shot's height, so the direction to it is (0, 1,
    // 0), the normal the explosion must get. The definition decides between fizzling and
    // exploding.
    killer->GetPhysics()->SetOrigin(zkVec3(0, 50, -60));
    ProjectileProbe* plain = Shoot("projectile_shot", zkVec3(0, 0, -60));
    plain->Killed(killer, killer, 10, vec3Zero, -1);
    EXPECT_EQ(plain->GetState(), zkProjectile::FIZZLED);
    ProjectileProbe* grenade = Shoot("projectile_grenade", zkVec3(0, 0, -60));
    grenade->Killed(killer, killer, 10, vec3Zero, -1);
    EXPECT_EQ(grenade->GetState(), zkProjectile::EXPLODED);
    ASSERT_EQ(grenade->explodeTraces.size(), 1u);
    EXPECT_NEAR((grenade->explodeTraces[0].c.normal - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(grenade->explodeTraces[0].c.entityNum, killer->entityNumber);
    EXPECT_EQ(grenade->explodeTraces[0].fraction, 0.0f);
}

TEST_F(GameProjectileFlight, TheFuseExplosionFacesAgainstGravity) {
    ProjectileProbe* shot = Shoot("projectile_fused_explode", zkVec3(0, 0, -60));
    // Run directly instead of waiting for the fuse. With no inflictor, the normal is the opposite
    // of gravity's direction, here straight up.
    shot->ProcessEvent(&EV_Explode);
    ASSERT_EQ(shot->explodeTraces.size(), 1u);
    EXPECT_EQ(shot->explodeTraces[0].c.normal, zkVec3(0, 0, 1));
    EXPECT_EQ(shot->explodeTraces[0].endpos, shot->GetPhysics()->GetOrigin());
}

// Without roll the forward direction is enough to rebuild the axis, so the first bit is 0 and a
// packed direction follows. A roll can't be had from a direction; then the bit is 1 and the fuller
// form is sent.
TEST_F(GameProjectileFlight, TheSnapshotSendsTheLaunchAxisAsADirectionUnlessItRolls) {
    const struct {
        const char* what;
        zkAngles angles;
        int axisBit;
    } cases[] = {
        {"level", zkAngles(0.0f, 30.0f, 0.0f), 0},
        {"pitched", zkAngles(-45.0f, 120.0f, 0.0f), 0},
        {"rolled", zkAngles(10.0f, 20.0f, 35.0f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileProbe* server = Shoot("projectile_shot", zkVec3(1.5f, -2, -60), c.angles.ToMat3());
        ProjectileProbe* client = SpawnShot("projectile_shot", "receiver");
        SnapshotBuffer buffer;
        server->WriteToSnapshot(buffer.Writing());
        EXPECT_EQ(buffer.Bits(1), c.axisBit);
        // Client mode is on for the read alone; the next case launches as a server again.
        gameLocal.isClient = true;
        client->ReadFromSnapshot(buffer.Reading());
        gameLocal.isClient = false;
        EXPECT_EQ(client->GetLaunchOrigin(), zkVec3(1.5f, -2, -60));
        const zkMat3 sent = c.angles.ToMat3();
        const zkMat3 got = client->GetLaunchAxis();
        EXPECT_NEAR((got[0] - sent[0]).Length(), 0.0f, 1e-2f) << "within the packed direction's steps";
        if (c.axisBit == 1) {
            EXPECT_NEAR((got[2] - sent[2]).Length(), 0.0f, 1e-3f) << "the roll arrives";
        }
        delete server;
        delete client;
    }
}

// A launch float that is no number, infinite, absurd or a rotation part past one fails the read with the game error
// of a bad snapshot; an axis longer than a rotation's, or a packed direction of no length, keeps the held launch.
TEST_F(GameProjectileFlight, ASnapshotLaunchThatIsNoUsableNumberFailsTheReadAndOneThatIsNoRotationIsNotTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const zkVec3 up(0, 0, 1);
    // A packed direction is sent when the axis is null; all its bits clear are no direction.
    const struct {
        const char* what;
        const zkVec3* direction;
        // The x, y and z of a unit quaternion, whose w follows from the length. (0, 0, 0.5) leaves
        // a squared w of 0.75. (0.8, 0.8, 0) has parts within one but squares adding to 1.28, so
        // no w exists and the axis is passed over; 2 is out of range by itself and fails the read.
        zkVec3 axis;
        zkVec3 origin;
        // Set when the axis of the earlier good snapshot stays. It is not looked at when refused
        // is set, as the loop goes on to the next case.
        bool axisKept;
        bool refused;
    } cases[] = {
        {"axis not a number", nullptr, zkVec3(nan, 0, 0), zkVec3(7, 8, 9), true, true},
        {"axis part past one", nullptr, zkVec3(2, 0, 0), zkVec3(7, 8, 9), true, true},
        {"axis longer than a unit quaternion's", nullptr, zkVec3(0.8f, 0.8f, 0), zkVec3(7, 8, 9), true, false},
        {"direction of no length", &vec3Zero, vec3Zero, zkVec3(7, 8, 9), true, false},
        {"a sound direction", &up, vec3Zero, zkVec3(7, 8, 9), false, false},
        {"a sound axis", nullptr, zkVec3(0, 0, 0.5f), zkVec3(7, 8, 9), false, false},
        {"origin infinite", nullptr, zkVec3(0, 0, 0.5f), zkVec3(7, inf, 9), false, true},
        {"origin absurdly far", nullptr, zkVec3(0, 0, 0.5f), zkVec3(7, 8, -1e30f), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileProbe* server = Shoot("projectile_shot", zkVec3(1.5f, -2, -60), zkAngles(0, 30, 0).ToMat3());
        ProjectileProbe* client = SpawnShot("projectile_shot", "receiver");
        // A good snapshot first gives the client an axis turned by 30 degrees, so a kept axis can
        // be told from one that was never set.
        SnapshotBuffer good;
        server->WriteToSnapshot(good.Writing());
        gameLocal.isClient = true;
        client->ReadFromSnapshot(good.Reading());
        const zkMat3 heldAxis = client->GetLaunchAxis();
        SnapshotBuffer bad;
        zkBitMsgDelta& msg = bad.Writing();
        const auto writeFloats = [&msg](const zkVec3& v) {
            for (int i = 0; i < 3; i++) {
                // Sends the raw bits of the float, so that NaN and infinity arrive unchanged.
                msg.WriteBits(std::bit_cast<int>(v[i]), 32);
            }
        };
        // From here the fields must follow the order and widths ReadFromSnapshot expects; one bit
        // off would shift those after it.
        if (c.direction != nullptr) {
            msg.WriteBits(0, 1);
            // Tested by address, not by value: the zero entry writes 24 clear bits itself and
            // leaves DirToBits out.
            msg.WriteBits(c.direction == &vec3Zero ? 0 : DirToBits(*c.direction, 24), 24);
        } else {
            msg.WriteBits(1, 1);
            writeFloats(c.axis);
        }
        writeFloats(c.origin);
        msg.WriteBits(0, 32);
        msg.WriteBits(zkProjectile::LAUNCHED, zkProjectile::STATE_BITS);
        msg.WriteBits(0, 1);
        const std::string error = SnapshotReadError([&] { client->ReadFromSnapshot(bad.Reading()); });
        gameLocal.isClient = false;
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            delete server;
            delete client;
            continue;
        }
        EXPECT_EQ(error, "");
        // The origin is taken even where the axis was not.
        EXPECT_EQ(client->GetLaunchOrigin(), c.origin);
        if (c.axisKept) {
            EXPECT_EQ(client->GetLaunchAxis(), heldAxis);
        } else if (c.direction != nullptr) {
            EXPECT_NEAR((client->GetLaunchAxis()[0] - *c.direction).Length(), 0.0f, 1e-3f);
        } else {
            // Can be exact, since the floats cross as raw bits; the packed direction above needs a
            // tolerance.
            EXPECT_EQ(client->GetLaunchAxis(), zkCQuat(c.axis.x, c.axis.y, c.axis.z).ToMat3());
        }
        EXPECT_EQ(client->GetState(), zkProjectile::LAUNCHED);
        delete server;
        delete client;
    }
}

TEST_F(GameProjectileFlight, ASavedShotFliesOnAfterTheLoad) {
    zkEntity* gunner = SpawnNamed("gunner");
    ProjectileProbe* shot = Shoot("projectile_whizz", zkVec3(-60, 0, -60), mat3Identity, gunner);
    shot->Mark();
    shot->SetLinkedEntity(gunner);
    Frame();
    const zkVec3 before = shot->GetPhysics()->GetOrigin();
    const int launchTime = shot->GetLaunchTime();
    // The load replaces the entities, so shot and gunner must not be used from here on; both are
    // looked up by name again.
    ASSERT_EQ(LoadOverTheHall(Save()), "");
    auto* restored = static_cast<ProjectileProbe*>(gameLocal.FindEntity("shot"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsMarked());
    EXPECT_EQ(restored->GetLinkedEntity(), gameLocal.FindEntity("gunner"));
    EXPECT_EQ(restored->GetLaunchTime(), launchTime);
    EXPECT_TRUE(restored->IsFlybyPending());
    EXPECT_EQ(restored->GetState(), zkProjectile::LAUNCHED);
    PlayAfterLoad();
    EXPECT_GT(restored->GetPhysics()->GetOrigin().x, before.x) << "it flies on";
    EXPECT_EQ(restored->GetState(), zkProjectile::LAUNCHED);
}

}  // namespace
