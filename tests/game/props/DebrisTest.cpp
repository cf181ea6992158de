// Debris in a hall with a quiet ("noimpact") floor plate: the collision
// speeds the spawn computes, placing and launching from the definition's
// keys, the fuse and its endings, bounce sounds by speed and surface on
// rotating channels, the stuck check, the snapshot and the save record, and
// the debris the console command spawns.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "baselib/math/Math.h"
#include "baselib/text/CmdArgs.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/props/Debris.h"
#include "game/projectiles/Projectile.h"
#include "game/world/SmokeParticles.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/physics/clip/ClipModel.h"
#include "sound/SoundEmitter.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/PlayAfterLoad.h"
#include "tests/game/support/VolumeEmitter.h"

namespace {

// Kept at file scope because the overridden sound methods below can't reach the fixture. All
// pieces share it, so with two alive their entries mix. SetUp empties it for each test, and a test
// clears it again just before the step it measures, since a launch has already logged "snd_fly 3"
// by then.
std::vector<std::string> debrisLog;

// Debris whose sounds always start; it notes each with its channel.
class NoisyDebris : public zkDebris {
    // Declares the type record that Spawn reads as T::Type. It needs its counterpart, the
    // ZK_CLASS_DECLARATION further down, which also makes the name usable as a definition's
    // "spawnclass".
    ZK_CLASS_PROTOTYPE(NoisyDebris)

public:
    // The base is not called, so no sound world or shader is involved. The sound key and channel
    // become one entry, such as "snd_explode 3", and the constant true tells the caller that the
    // sound started.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        debrisLog.push_back(std::string(soundName) + " " + std::to_string(channel));
        return true;
    }
    // The shader pointer is dropped: an entry proves that a bounce sounded, on which channel and
    // whether it was broadcast, but not which shader it used.
    bool StartSoundShader(const zkSoundShader*, int channel, int, bool broadcast, int*) override {
        debrisLog.push_back("bounce " + std::to_string(channel) + (broadcast ? " broadcast" : ""));
        return true;
    }
    void StopSound(int channel, bool) override { debrisLog.push_back("stop " + std::to_string(channel)); }
};

}  // namespace

// Stands between two halves of the unnamed namespace, at global scope. The class name still
// resolves here, since members of an unnamed namespace are visible in the one around it.
ZK_CLASS_DECLARATION(zkDebris, NoisyDebris)
ZK_END_CLASS

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// The hall with a quiet plate on the floor at x 64..128.
std::string QuietHallMap() {
    // Six brushes 16 units thick enclose a room from -128 to 128 in x and y and from -128 to 512
    // in z. The plate is 8 high, so the floor's surface lies at z -128 on the bare side and at z
    // -120 on the quiet one. Tests choose the surface by x: -100 is bare, 100 is over the plate.
    return "Version 3\n" +
           Entity("\"classname\" \"worldspawn\"\n",
                  BoxBrush(-144, -144, -144, 144, 144, -128) + BoxBrush(-144, -144, 512, 144, 144, 528) +
                      BoxBrush(-144, -144, -128, -128, 144, 512) + BoxBrush(128, -144, -128, 144, 144, 512) +
                      BoxBrush(-128, -144, -128, 128, -128, 512) + BoxBrush(-128, 128, -128, 128, 144, 512) +
                      BoxBrush(64, -128, -128, 128, 128, -120, "textures/quiet")) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-100 -100 -100\"\n", "");
}

class Debris : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/quiethall"; }

    // The material and the map go into the file system first, so that the base set-up can find
    // what MapName names.
    void SetUp() override {
        TestHost().fileSystem.AddFile("materials/quiet.mtr", "textures/quiet { noimpact }\n");
        TestHost().fileSystem.AddFile("maps/quiethall.map", QuietHallMap());
        MoverWorld::SetUp();
        debrisLog.clear();
        decls.AddDefinitions(R"(
            entityDef debris_plain { "spawnclass" "zkDebris" "mass" "2" "clipmodel" "models/test_box4" }
        )");
    }
    // The client flag is global and goes back first, because a failed ASSERT can leave a test
    // before it resets the flag itself. The particle's base is deleted last, after the base
    // tear-down, since the declarations may point at the particle until then. In tests that made
    // no particle the pointer is null and the delete does nothing.
    void TearDown() override {
        gameLocal.isClient = false;
        MoverWorld::TearDown();
        TestHost().fileSystem.RemoveFile("materials/quiet.mtr");
        TestHost().fileSystem.RemoveFile("maps/quiethall.map");
        delete particle.base;
        particle.base = nullptr;
    }

    // Spawns by type, without a "classname". The caller's keys are set after the defaults and
    // replace them: {"mass", "3"} wins over "2". The cast is unchecked, and the piece has not been
    // launched yet unless the game is a client. Pieces that live side by side and are looked up
    // with FindEntity need different names.
    template <class T = NoisyDebris>
    T* Spawn(const Keys& keys, const char* name = "piece") {
        zkDict args;
        args.Set("name", name);
        args.Set("clipmodel", "models/test_box4");
        args.Set("mass", "2");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    // Spawned, placed at the point with the axis and launched.
    template <class T = NoisyDebris>
    T* Thrown(const Keys& keys, const zkVec3& at, const zkMat3& axis = mat3Identity, const char* name = "piece") {
        // Create has to come before Launch, which builds the body where the piece then stands. On
        // return the piece has no owner, its fuse and stuck check may be queued, and its flying
        // sound is already in the log.
        T* piece = Spawn<T>(keys, name);
        piece->Create(nullptr, at, axis);
        piece->Launch();
        return piece;
    }

    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
    // Moves the clock directly and runs the events due by then. No frame is run, so the pieces
    // neither think nor move on the way, and a fuse can be tested to the millisecond.
    static void At(int time) {
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // The floor's contact straight below the point.
    static traceResult_t FloorBelow(const zkVec3& point) {
        traceResult_t trace{};
        gameLocal.clip.Translation(trace, point, point - zkVec3(0, 0, 500), nullptr, mat3Identity, 1, nullptr);
        return trace;
    }

    // The base made here belongs to the fixture and is deleted in TearDown. There is one particle
    // for the whole fixture, so call this once per test: a second call would overwrite the pointer
    // to the first base. The particle gets no stages.
    void AddEmptyParticle(const char* name) {
        particle.base = new NamedDeclBase(name, DECL_PARTICLE, 0, false);
        decls.particles[name] = &particle;
    }

    zkDeclParticle particle;
};

TEST_F(Debris, TheSpawnTurnsTheCollisionHeightsIntoSpeedsUnderTheWorldGravity) {
    NoisyDebris* plain = Spawn({});
    // A fall from height h ends at the speed sqrt(2 * g * h). With no keys the heights are 25 and
    // 1, which at gravity 1066 gives about 230.9 and 46.2. The tuned piece's 100 and 4 double
    // both, because speed grows with the root of the height.
    EXPECT_NEAR(plain->GetCollideSpeedMax(), std::sqrt(2.0f * 25.0f * 1066.0f), 1e-2f);
    EXPECT_NEAR(plain->GetCollideSpeedMin(), std::sqrt(2.0f * 1.0f * 1066.0f), 1e-2f);
    NoisyDebris* tuned = Spawn({{"collideDist_max", "100"}, {"collideDist_min", "4"}}, "tuned");
    EXPECT_NEAR(tuned->GetCollideSpeedMax(), std::sqrt(2.0f * 100.0f * 1066.0f), 1e-2f);
    EXPECT_NEAR(tuned->GetCollideSpeedMin(), std::sqrt(2.0f * 4.0f * 1066.0f), 1e-2f);
    EXPECT_EQ(tuned->GetStuckChecks(), 0);
    EXPECT_FALSE(tuned->GetPhysics() == &tuned->GetRigidBody()) << "the body waits for the launch";
}

TEST_F(Debris, TheLaunchBuildsTheBodyFromTheKeysInTheDebrisOwnFrame) {
    zkEntity* thrower = SpawnNamed("thrower");
    NoisyDebris* piece = Spawn({{"velocity", "100 0 50"},
                                {"angular_velocity", "0 90 0"},
                                {"mass", "3"},
                                {"gravity", "500"},
                                {"bounce", "0.5"},
                                {"linear_friction", "0.25"},
                                {"contact_friction", "0.125"},
                                {"fuse", "4"}});
    piece->health = 10;
    // A quarter turn makes the piece's own frame differ from the world's, so a velocity left
    // unrotated would show: "100 0 50" has to come out as (0, 100, 50).
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    // A launch time other than zero makes the material parameter checked below meaningful: it
    // holds the launch time in seconds, negated, so 2000 ms gives -2.
    gameLocal.time = 2000;
    piece->Create(thrower, zkVec3(0, 0, -60), turned);
    EXPECT_EQ(piece->GetOwner(), thrower);
    EXPECT_EQ(piece->GetPhysics()->GetOrigin(), zkVec3(0, 0, -60));
    piece->Launch();
    const zkPhysics_RigidBody& body = piece->GetRigidBody();
    EXPECT_EQ(piece->GetPhysics(), &body);
    EXPECT_EQ(body.GetMass(), 3.0f);
    EXPECT_EQ(body.GetContents(), 0);
    EXPECT_EQ(body.GetClipMask(), CONTENTS_MASK_MOVEABLE_CLIP);
    EXPECT_EQ(body.GetBouncyness(), 0.5f);
    EXPECT_EQ(body.GetLinearFriction(), 0.25f);
    EXPECT_EQ(body.GetContactFriction(), 0.125f);
    EXPECT_NEAR(body.GetGravity().z, -500.0f, 0.5f) << "the approximate unit direction times \"gravity\"";
    EXPECT_EQ(body.GetClipModel()->GetOwner(), thrower);
    const zkVec3 velocity = body.GetLinearVelocity();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 100.0f, 1e-3f) << "forward along the turned axis";
    EXPECT_NEAR(velocity.z, 50.0f, 1e-3f);
    EXPECT_TRUE(piece->entityFlags.takedamage);
    EXPECT_TRUE(piece->IsNetworkSynced());
    EXPECT_EQ(piece->GetRenderEntity()->materialParms[4], -2.0f);
    // The keys don't ask for a detonation, so the 4 second fuse queues the fizzle.
    EXPECT_EQ(Queued(piece, EV_Fizzle), 1);
    EXPECT_EQ(Queued(piece, EV_CheckClip), 1) << "the launch starts the stuck check";
    EXPECT_EQ(debrisLog, std::vector<std::string>{"snd_fly 3"});
}

// The mass is checked at the launch and not at the spawn, so the spawn must succeed and Launch
// must throw. The piece comes from a definition here because the message quotes the definition's
// name, which Spawn doesn't set.
TEST_F(Debris, ANonPositiveMassStopsTheMap) {
    decls.AddDefinitions(R"(
        entityDef debris_heavy { "spawnclass" "NoisyDebris" "clipmodel" "models/test_box4" }
    )");
    for (const char* mass : {"0", "-1"}) {
        zkDict args;
        args.Set("classname", "debris_heavy");
        args.Set("mass", mass);
        zkEntity* spawned = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
        auto* piece = static_cast<NoisyDebris*>(spawned);
        try {
            piece->Launch();
            ADD_FAILURE() << mass;
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, "Invalid mass on 'debris_heavy'\n");
        }
    }
}

TEST_F(Debris, ARandomVelocityScalesEachComponentByItsOwnDraw) {
    // Repeats the game's generator beside it: each draw steps the seed and maps its low 15 bits to
    // a factor from 0.5 up to, but not including, 1.5. From seed 99 the first step gives 6837832,
    // whose low bits are 22088, so the factor is about 1.174 and x becomes about 11.74. The test
    // holds as long as nothing draws between setting the seed and the velocity, and x, y and z
    // draw in that order.
    gameLocal.random = 99;
    unsigned int seed = 99;
    float scale[3];
    for (float& s : scale) {
        seed = seed * 69069u + 1u;
        s = static_cast<float>(seed & 0x7FFF) / 32768.0f + 0.5f;
    }
    NoisyDebris* piece = Thrown({{"velocity", "10 20 30"}, {"random_velocity", "1"}, {"fuse", "5"}}, zkVec3(0, 0, 0));
    const zkVec3 velocity = piece->GetRigidBody().GetLinearVelocity();
    EXPECT_NEAR(velocity.x, 10.0f * scale[0], 1e-4f);
    EXPECT_NEAR(velocity.y, 20.0f * scale[1], 1e-4f);
    EXPECT_NEAR(velocity.z, 30.0f * scale[2], 1e-4f);
}

// A fuse of zero or less removes the piece at once, even with detonation asked for, as the "-1"
// row shows. A positive fuse is in seconds: "1.5" leaves the piece visible at 1499 ms and gone at
// 1500, because the ending and the removal it queues run in the same service call. The clock is
// not reset between rows, so times count from each row's own start.
TEST_F(Debris, TheFuseEndsInRemovalExplosionOrFizzle) {
    const struct {
        const char* fuse;
        const char* detonate;
        const char* ending;
        int delay;
    } cases[] = {{"0", "0", "removed", 0}, {"-1", "1", "removed", 0}, {"2", "1", "snd_explode 3", 2000},
                 {"1.5", "0", "snd_fizzle 3", 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fuse " << c.fuse << " detonate " << c.detonate);
        debrisLog.clear();
        const int start = gameLocal.time;
        Thrown({{"fuse", c.fuse}, {"detonate_on_fuse", c.detonate}}, zkVec3(0, 0, -60));
        if (c.delay > 0) {
            At(start + c.delay - 1);
            ASSERT_NE(gameLocal.FindEntity("piece"), nullptr);
            EXPECT_FALSE(gameLocal.FindEntity("piece")->IsHidden());
        }
        At(start + c.delay);
        EXPECT_EQ(gameLocal.FindEntity("piece"), nullptr) << "gone at once";
        if (c.delay > 0) {
            EXPECT_EQ(debrisLog.back(), c.ending);
        }
    }
}

TEST_F(Debris, ExplodingOrFizzlingTwiceDoesNothingTheSecondTime) {
    for (const zkEventDef* ending : {&EV_Explode, &EV_Fizzle}) {
        SCOPED_TRACE(ending->GetName());
        NoisyDebris* piece = Thrown({{"fuse", "10"}}, zkVec3(0, 0, -60));
        debrisLog.clear();
        piece->ProcessEvent(ending);
        const std::vector<std::string> once = debrisLog;
        piece->ProcessEvent(ending);
        EXPECT_EQ(debrisLog, once);
        EXPECT_TRUE(piece->IsHidden());
        EXPECT_TRUE(piece->GetRigidBody().IsAtRest());
        EXPECT_EQ(piece->GetRigidBody().GetContents(), 0);
        // The removal is queued, not done on the spot, which is why the piece can still be
        // examined here. A count of 1 shows that the second call queued no other.
        EXPECT_EQ(Queued(piece, EV_ImmediateRemove), 1);
        // This matters in the fizzle round, where the launch had queued that event for the 10
        // second fuse.
        EXPECT_EQ(Queued(piece, *ending), 0) << "its own pending one is cancelled";
        // Runs the queued removal, so that the next round can use the name "piece" again.
        zkEvent::ServiceEvents();
    }
}

TEST_F(Debris, OnAClientOnlyItsOwnDebrisKeepsAFuseButExplosionsRunThereToo) {
    gameLocal.isClient = true;
    // Spawned while the game is a client, so it launches without a call to Launch. The other three
    // are spawned with the flag off, which leaves their launch to the test.
    NoisyDebris* atSpawn = Spawn({{"fuse", "3"}}, "atspawn");
    EXPECT_EQ(atSpawn->GetPhysics(), &atSpawn->GetRigidBody()) << "a client launches at spawn";
    gameLocal.isClient = false;
    // Events the client runs for these entities, so that only the fuse rule decides.
    NoisyDebris* served = Spawn({{"fuse", "3"}}, "served");
    NoisyDebris* own = Spawn({{"fuse", "3"}}, "own");
    NoisyDebris* blown = Spawn({{"fuse", "3"}}, "blown");
    for (NoisyDebris* piece : {served, own, blown}) {
        piece->entityFlags.clientEvents = true;
    }
    own->entityFlags.clientSpawned = true;
    gameLocal.isClient = true;
    served->Launch();
    own->Launch();
    EXPECT_EQ(Queued(served, EV_Fizzle), 0) << "the server's debris keeps no fuse here";
    EXPECT_EQ(Queued(own, EV_Fizzle), 1);
    served->Fizzle();
    EXPECT_TRUE(served->IsHidden());
    EXPECT_EQ(Queued(served, EV_ImmediateRemove), 0) << "the server removes it";
    // This piece was never launched, so the removal counted below can come from the explosion
    // alone.
    blown->Explode();
    EXPECT_TRUE(blown->IsHidden());
    EXPECT_EQ(Queued(blown, EV_ImmediateRemove), 1) << "an explosion removes it here too";
    gameLocal.isClient = false;
}

TEST_F(Debris, DeathExplodesOnlyWhenTheDefinitionSaysSoAndEachEndingPuffsItsSmoke) {
    AddEmptyParticle("smoke/puff");
    const struct {
        const char* detonate;
        const char* sound;
        const char* smokeKey;
    } cases[] = {{"1", "snd_explode 3", "smoke_detonate"}, {"0", "snd_fizzle 3", "smoke_fuse"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        NoisyDebris* piece =
            Thrown({{"fuse", "10"}, {"detonate_on_death", c.detonate}, {c.smokeKey, "smoke/puff"}}, zkVec3(0, 0, -60));
        // Separates the death from the launch, so that the smoke time checked below can't be the
        // one left by the launch.
        gameLocal.time += 100;
        debrisLog.clear();
        // The flying sound is stopped before the ending's own sound starts, and the log keeps that
        // order. Each row sets the smoke key of its own ending, so a piece that took the other
        // ending would not show the puff.
        piece->Killed(nullptr, nullptr, 10, vec3Zero, 0);
        EXPECT_EQ(debrisLog, (std::vector<std::string>{"stop 0", c.sound}));
        EXPECT_EQ(piece->GetFlySmoke(), &particle);
        EXPECT_EQ(piece->GetFlySmokeTime(), gameLocal.time);
        EXPECT_TRUE(piece->IsHidden());
        zkEvent::ServiceEvents();
    }
}

TEST_F(Debris, TheTrailIsEmittedEachFrameUntilThePoolSaysItIsOver) {
    AddEmptyParticle("smoke/trail");
    gameLocal.time += 100;  // a trail started at time 0 would count as stopped
    NoisyDebris* piece = Thrown({{"smoke_fly", "smoke/trail"}, {"fuse", "10"}}, zkVec3(0, 0, -60));
    EXPECT_EQ(piece->GetFlySmoke(), &particle);
    EXPECT_EQ(piece->GetFlySmokeTime(), gameLocal.time);
    // Taken after the launch, so that its draws don't count. A single draw can't leave the seed as
    // it was: seed * 69069 + 1 equals seed only if 69068 * seed is -1 modulo 2 to the 32nd, and an
    // even number can't be.
    const unsigned int seed = gameLocal.random;
    Tick();
    piece->Think();
    EXPECT_NE(gameLocal.random, seed) << "a diversity drawn for the emission";
    EXPECT_EQ(piece->GetFlySmokeTime(), 0) << "a declaration without stages is over at once";
    const unsigned int after = gameLocal.random;
    Tick();
    piece->Think();
    EXPECT_EQ(gameLocal.random, after) << "no more emissions, no more draws";
}

TEST_F(Debris, BouncesSoundOnRotatingChannelsByImpactSpeedAndSurface) {
    NoisyDebris* piece = Thrown({{"snd_bounce", "bounce_sound"}, {"fuse", "10"}}, zkVec3(0, 0, -60));
    // A local that the piece points to, so the pointer is set back to null at the end, before the
    // emitter goes out of scope and the piece is torn down.
    VolumeEmitter emitter;
    piece->refSound.referenceSound = &emitter;
    const traceResult_t solid = FloorBelow(zkVec3(-100, 0, 0));
    const traceResult_t quiet = FloorBelow(zkVec3(100, 0, 0));
    ASSERT_NE(solid.c.material, nullptr);
    ASSERT_NE(quiet.c.material, nullptr);
    const float min = piece->GetCollideSpeedMin();
    const float max = piece->GetCollideSpeedMax();
    debrisLog.clear();
    // Each silent case fails on one condition: the quiet plate is hit at the full speed, the bare
    // floor at exactly the minimum, which is not enough, and the copy without a material again at
    // the full speed.
    EXPECT_FALSE(piece->Collide(quiet, zkVec3(0, 0, -max)));
    EXPECT_FALSE(piece->Collide(solid, zkVec3(0, 0, -min)));
    EXPECT_TRUE(debrisLog.empty()) << "a quiet surface, or no faster than the minimum";
    traceResult_t bare = solid;
    bare.c.material = nullptr;
    piece->Collide(bare, zkVec3(0, 0, -max));
    EXPECT_TRUE(debrisLog.empty()) << "no material, no sound";
    // The channel advances before each sound and wraps after 5, so the sixth hit is back on 1.
    // Twice the maximum speed gives no more than full volume, which is 0 dB before the 3 dB are
    // taken off.
    for (int i = 0; i < 6; i++) {
        piece->Collide(solid, zkVec3(0, 0, -2.0f * max));
    }
    EXPECT_EQ(debrisLog, (std::vector<std::string>{"bounce 1 broadcast", "bounce 2 broadcast", "bounce 3 broadcast",
                                                   "bounce 4 broadcast", "bounce 5 broadcast", "bounce 1 broadcast"}));
    EXPECT_EQ(emitter.lastChannel, 1);
    EXPECT_NEAR(emitter.lastVolume, -3.0f, 1e-3f) << "full speed: full volume less 3 dB";
    // The speeds run from about 46.2 to 230.9, so 0.001 above the minimum is some five millionths
    // of the span. The volume is nevertheless that of 0.05, so even the faintest bounce stays well
    // above silence.
    piece->Collide(solid, zkVec3(0, 0, -(min + 0.001f)));
    EXPECT_NEAR(emitter.lastVolume, LinearToDB(0.05f) - 3.0f, 0.01f) << "just above the minimum";
    piece->refSound.referenceSound = nullptr;

    // Equal heights give equal speeds, about 138.5 each, and leave no span to scale the volume
    // over. The hit at 1000 is far above both and still gets the volume of zero, without the 3 dB
    // taken off.
    NoisyDebris* flat =
        Thrown({{"collideDist_min", "9"}, {"collideDist_max", "9"}, {"fuse", "10"}}, zkVec3(0, 0, -60), mat3Identity,
               "flat");
    flat->refSound.referenceSound = &emitter;
    flat->Collide(solid, zkVec3(0, 0, -1000));
    EXPECT_EQ(emitter.lastVolume, LinearToDB(0.0f)) << "equal heights: silent";
    flat->refSound.referenceSound = nullptr;
}

TEST_F(Debris, StuckDebrisMovesOutAlongTheContactAndGivesUpAfterTenTries) {
    NoisyDebris* free = Thrown({{"fuse", "10"}}, zkVec3(0, 0, -60), mat3Identity, "free");
    free->ProcessEvent(&EV_CheckClip);
    EXPECT_EQ(free->GetStuckChecks(), 1);
    EXPECT_EQ(Queued(free, EV_CheckClip), 1) << "only the one the launch posted";

    // The origin lies 2 units below the floor's surface at -128. The check queued by the launch is
    // cancelled first, so that the one counted afterwards must have been posted by the check
    // itself.
    NoisyDebris* stuck = Thrown({{"fuse", "10"}}, zkVec3(0, 0, -130), mat3Identity, "stuck");
    stuck->CancelEvents(&EV_CheckClip);
    stuck->ProcessEvent(&EV_CheckClip);
    EXPECT_GT(stuck->GetPhysics()->GetOrigin().z, -130.0f) << "pushed up out of the floor";
    EXPECT_EQ(Queued(stuck, EV_CheckClip), 1) << "and checked again";

    NoisyDebris* hopeless = Thrown({{"fuse", "10"}}, zkVec3(0, 0, -60), mat3Identity, "hopeless");
    hopeless->CancelEvents(&EV_CheckClip);
    // A check may move the piece, so it is put back at -200, below the underside of the floor
    // brush at -144, before each round. Cancelling the queued check keeps the count to one per
    // round: ten tries, then the eleventh, which posts no further check.
    for (int i = 0; i < 11; i++) {
        hopeless->GetPhysics()->SetOrigin(zkVec3(0, 0, -200));
        hopeless->CancelEvents(&EV_CheckClip);
        hopeless->ProcessEvent(&EV_CheckClip);
    }
    EXPECT_EQ(hopeless->GetStuckChecks(), 11);
    EXPECT_EQ(Queued(hopeless, EV_CheckClip), 0);
    // The removal is timed from the last check. With the clock set by hand, 99 ms is still too
    // early and 100 ms is enough, long before the 10 second fuse could end the piece.
    const int now = gameLocal.time;
    At(now + 99);
    EXPECT_NE(gameLocal.FindEntity("hopeless"), nullptr);
    At(now + 100);
    EXPECT_EQ(gameLocal.FindEntity("hopeless"), nullptr) << "removed 100 ms later";
}

TEST_F(Debris, TheSnapshotIsTheBodysAlone) {
    NoisyDebris* server = Thrown({{"velocity", "40 0 0"}, {"fuse", "10"}}, zkVec3(0, 0, -60), mat3Identity, "s");
    // Starts at another place and with no velocity, so the values checked below can only have come
    // from the snapshot.
    NoisyDebris* client = Thrown({{"fuse", "10"}}, zkVec3(50, 50, -60), mat3Identity, "c");
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    const int bits = buffer.msg.GetNumBitsWritten();
    SnapshotBuffer bodyOnly;
    // The same state is written again by the body alone. Equal bit counts mean that the entity
    // adds nothing of its own, such as a fuse or a bounce channel.
    server->GetRigidBody().WriteToSnapshot(bodyOnly.Writing());
    EXPECT_EQ(bits, bodyOnly.msg.GetNumBitsWritten());
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->GetPhysics()->GetOrigin(), zkVec3(0, 0, -60));
    const zkVec3 velocity = client->GetRigidBody().GetLinearVelocity();
    EXPECT_NEAR(velocity.x, 40.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-3f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-3f);
}

TEST_F(Debris, TheSaveRecordComesBackAndAFrameRunsAndAHostileChannelFailsTheLoad) {
    AddEmptyParticle("smoke/fly");
    // The height of 49 differs from the default 25, so the restored speed of about 323.2 can't
    // come from the defaults. The two hits on the bare floor then bring the channel to 2, away
    // from its starting value.
    NoisyDebris* piece = Thrown({{"smoke_fly", "smoke/fly"}, {"fuse", "10"}, {"collideDist_max", "49"}},
                                zkVec3(0, 0, -60), mat3Identity, "saved");
    piece->Collide(FloorBelow(zkVec3(-100, 0, 0)), zkVec3(0, 0, -1000));
    piece->Collide(FloorBelow(zkVec3(-100, 0, 0)), zkVec3(0, 0, -1000));
    ASSERT_EQ(piece->GetBounceChannel(), 2);
    const std::string bytes = Save();
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    // The load replaces the game's entities, so the old piece must not be used after this, and the
    // restored one is looked up by name.
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/quiethall", &renderWorld, &soundWorld, &file));
    auto* restored = static_cast<NoisyDebris*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetPhysics(), &restored->GetRigidBody());
    EXPECT_EQ(restored->GetBounceChannel(), 2);
    EXPECT_EQ(restored->GetFlySmoke(), &particle);
    EXPECT_NEAR(restored->GetCollideSpeedMax(), std::sqrt(2.0f * 49.0f * 1066.0f), 1e-2f);
    EXPECT_EQ(restored->GetStuckChecks(), 0);
    PlayAfterLoad();

    // The channel is an int after the bounce speeds; a save with another that leaves 0..5 is refused.
    std::string hostile = bytes;
    const float maxSpeed = restored->GetCollideSpeedMax();
    const float minSpeed = restored->GetCollideSpeedMin();
    // A lone 2 would match in many places, so the search uses 12 bytes: maximum speed, minimum
    // speed and channel, in the record's order. The speeds must match bit for bit, so they are
    // read from the restored piece and not computed anew. It also relies on the file holding
    // numbers in the machine's own byte order.
    std::string pattern(reinterpret_cast<const char*>(&maxSpeed), 4);
    pattern += std::string(reinterpret_cast<const char*>(&minSpeed), 4);
    const int channel = 2;
    pattern += std::string(reinterpret_cast<const char*>(&channel), 4);
    const size_t at = hostile.find(pattern);
    ASSERT_NE(at, std::string::npos);
    const int bad = 9;
    // The channel starts 8 bytes into the match, after two 4-byte floats. Four bytes replace four,
    // so the rest of the record keeps its place and the load fails on the value, not on a shifted
    // layout.
    hostile.replace(at + 8, 4, std::string(reinterpret_cast<const char*>(&bad), 4));
    zkFile_Memory hostileFile("save", hostile.data(), static_cast<int>(hostile.size()));
    try {
        // A refusal may come as a false return or as an exception. The exception must name the
        // channel, so that an unrelated load error doesn't pass.
        EXPECT_FALSE(gameLocal.InitFromSaveGame("maps/quiethall", &renderWorld, &soundWorld, &hostileFile));
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("bounce channel 9"), std::string::npos) << error.error;
    }
}

TEST_F(Debris, TheConsoleCommandSpawnsRealDebrisAtTheOrigin) {
    gameLocal.SpawnPlayer(0);
    try {
        SpawnDebrisMass_f(zkCmdArgs("spawnDebrisMass debris_plain", false));
    } catch (const zkException& error) {
        FAIL() << error.error;
    }
    zkDebris* found = nullptr;
    // Walks the spawned entities, because the test doesn't know what name the command gave the
    // piece. If there are several, the last in the list is kept.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkDebris::Type)) {
            found = static_cast<zkDebris*>(ent);
        }
    }
    ASSERT_NE(found, nullptr) << Output();
    EXPECT_EQ(found->GetPhysics()->GetOrigin(), zkVec3(0, 0, 0));
    // Finishing the piece by hand shows that the definition's keys arrived with it: the mass of 2
    // comes from debris_plain, not from the defaults in Spawn, which this test doesn't use.
    found->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    found->Launch();
    EXPECT_EQ(found->GetRigidBody().GetMass(), 2.0f);
}

}  // namespace
