// Figure entities: the map ragdoll's spawn and activation, bounce sounds
// and blood splats, impulses and gore, attachments, gibbing with its
// game-wide rate limit and flung pieces, the headed ragdoll, and saves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Event.h"
#include "game/GameCVars.h"
#include "game/world/WorldSpawn.h"
#include "game/physics/actor/Physics_AI.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/ProxDoor.h"
#include "game/specific/doors/SlidingDoor.h"
#include "game/standins/PushedEntities.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/GameTestFixture.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/scenery/DebrisSpawner.h"

namespace {

// The list is a function-local static, so it is built on first use and outlives any one test. All
// probes share it: with two probes in a test, the entries come in call order and carry no sender.
// SetUp empties it, and tests clear it again before a step whose sounds they count from nothing.
std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
}

// A ragdoll whose sounds are noted (and start only when asked to) and whose counters a test reads.
class ProbeFigure : public zkAFEntity_Generic {
    // This goes with the ZK_CLASS_DECLARATION below. Together they give the class its own Type,
    // which SpawnProbe hands to SpawnEntityType. Without it the name would find the base class's
    // Type and the spawn would make a plain ragdoll, so the static_cast in SpawnProbe would be
    // wrong.
    ZK_CLASS_PROTOTYPE(ProbeFigure)

public:
    // The name is noted before the result is returned, so a sound that is reported as not started
    // is still counted. Tests therefore check what the figure asked for, not what played.
    bool StartSound(const char* soundName, int, int, bool, int*) override {
        Sounds().push_back(soundName);
        return soundsStart;
    }
    int NextSoundTime() const { return nextSoundTime; }
    int NumSplats() const { return numSplats; }

    // While this is false, StartSound reports failure to the figure. The bounce test leans on
    // that: it expects the next sound time to move on although no sound began.
    bool soundsStart = false;
};

ZK_CLASS_DECLARATION(zkAFEntity_Generic, ProbeFigure)
ZK_END_CLASS

const char* const FIGURE_DEFS = R"(
entityDef ragdoll_test { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure" }
entityDef ragdoll_piece { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure" }
entityDef ragdoll_gory { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure"
    "gib" "1" "gibhealth" "-10" "def_dropgibAF1" "ragdoll_piece" "def_dropgibAF2" "ragdoll_piece"
    "def_dropgibAF3" "ragdoll_piece" }
entityDef ragdoll_headed { "spawnclass" "zkAFEntity_WithAttachedHead" "model" "figure"
    "articulatedFigure" "figure" "model_head" "figure" "head_joint" "head" }
entityDef ragdoll_loaded { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure"
    "def_dropgibAF1" "ragdoll_piece" "def_dropgibItem1" "item_gibbit" "def_dropgibItem1Joint" "head"
    "def_dropgibItem2" "item_gibbit" "def_dropdeathItem" "item_gibbit" }
entityDef item_gibbit { "spawnclass" "wqItem" "inv_name" "Gib Bit" }
entityDef damage_gib { "damage" "5" "gib" "1" }
entityDef damage_plain { "damage" "5" }
entityDef damage_gib_nonsolid { "damage" "5" "gib" "1" "gibNonSolid" "1" }
entityDef debris_gib { "spawnclass" "wqDebrisSpawner" "duration" "2.5" }
)";

// Fixture for figure entities in a running tiny map. A test spawns figures from the definitions
// above or a ProbeFigure by type, calls a method or runs frames, and then reads the entity, its
// physics, the event queue or the entity list.
class FigureEntities : public GameWorldTest {
protected:
    // The order matters: the base brings up the game first, then the definitions and figure assets
    // go in, and the map starts after them so that they are there for whatever spawns. The sound
    // list and the host's log are cleared last, so traces of the start-up do not count in a test.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(FIGURE_DEFS);
        assets.Install();
        StartTinyMap();
        Sounds().clear();
        TestHost().common.Clear();
    }

    void TearDown() override {
        // A save leaves the save world pointing at this fixture's sound world.
        saveGameWorld = {};
        // The assets are taken out while the game world still stands, the reverse of the order in
        // SetUp, where they went in after the base.
        assets.Remove();
        GameWorldTest::TearDown();
    }

    // Spawns from an entityDef. T is an unchecked static_cast, so it must be the definition's
    // spawnclass or one of its bases: "ragdoll_headed" may be taken as
    // zkAFEntity_WithAttachedHead, "ragdoll_test" may not. A failed spawn is recorded by
    // EXPECT_TRUE and gives back null if the spawner set nothing; an exception from the spawn
    // passes through to the caller, which the gib skeleton test uses.
    template <class T = zkAFEntity_Base>
    T* SpawnFigure(const char* def, const char* name, const char* origin = "0 0 0",
                   std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("classname", def);
        args.Set("name", name);
        args.Set("origin", origin);
        // The extra pairs are set after the three standard keys, so that a pair with the same key
        // takes the place of the standard value.
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << def;
        return static_cast<T*>(ent);
    }

    // Spawns by type instead of by definition, because no entityDef names ProbeFigure as its
    // spawnclass. The model and figure keys that a definition would bring must therefore be set
    // here. A test with several probes passes its own "name" to replace "probe", which works
    // because the extra pairs are set last.
    ProbeFigure* SpawnProbe(std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("articulatedFigure", "figure");
        args.Set("name", "probe");
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        return static_cast<ProbeFigure*>(gameLocal.SpawnEntityType(ProbeFigure::Type, &args));
    }

    // Builds the least trace that a Collide call in these tests needs. The braces zero everything
    // else, so a Collide that came to read another field would see zero there.
    static traceResult_t Hit(const zkVec3& point, const zkVec3& normal) {
        traceResult_t trace{};
        trace.c.point = point;
        trace.c.normal = normal;
        return trace;
    }

    // It holds the address of the fixture's declarations, so those must be alive for as long as
    // the assets are. Tests also reach through it to add skins and models of their own.
    figuretest::FigureAssets assets{&decls};
};

// The two failures carry different messages: with no key the error names just the entity, while a
// key with an unknown figure also names the file. Both leave the spawn by exception instead of by
// a false return.
TEST_F(FigureEntities, ARagdollWhoseFigureIsMissingOrDoesNotLoadStopsTheSpawn) {
    const struct {
        const char* name;
        const char* figure;  // null: no "articulatedFigure" key
        const char* error;
    } cases[] = {
        {"bare", nullptr, "Couldn't load af file on entity 'bare'"},
        {"lost", "no_such_figure", "zkAFEntity_Base::LoadAF: Couldn't load af file 'no_such_figure' on entity 'lost'"},
    };
    for (const auto& c : cases) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("name", c.name);
        if (c.figure != nullptr) {
            args.Set("articulatedFigure", c.figure);
        }
        // It stays empty if nothing is thrown, so a spawn that wrongly succeeds fails the
        // comparison below instead of passing unnoticed.
        std::string error;
        try {
            gameLocal.SpawnEntityType(zkAFEntity_Generic::Type, &args);
        } catch (const zkException& thrown) {
            error = thrown.error;
        }
        EXPECT_EQ(error, c.error);
    }
}

// The ragdoll is spawned before the change, so it cannot have picked up the new value at its own
// spawn. The cvar holds a positive strength, and the world vector points it down: 2000 becomes (0,
// 0, -2000).
TEST_F(FigureEntities, AChangeOfTheGravityCvarReachesSpawnedRagdollsAtTheNextFrame) {
    zkAFEntity_Base* ragdoll = SpawnFigure("ragdoll_test", "ragdoll");
    ScopedCVarValue heavier(g_gravity, 2000);
    g_gravity.SetModified();
    Frame();
    EXPECT_EQ(gameLocal.gravity, zkVec3(0.0f, 0.0f, -2000.0f));
    EXPECT_EQ(ragdoll->GetPhysics()->GetGravity(), zkVec3(0.0f, 0.0f, -2000.0f));
}

TEST_F(FigureEntities, AGenericRagdollDropsUnlessToldNotToAndActivationThrowsIt) {
    zkAFEntity_Base* falling = SpawnFigure("ragdoll_test", "falling");
    ASSERT_TRUE(falling->IsActiveAF());
    EXPECT_EQ(falling->GetPhysics(), falling->GetAF()->GetPhysics());
    EXPECT_FALSE(falling->GetPhysics()->IsAtRest()) << "it drops";
    EXPECT_TRUE(falling->entityFlags.takedamage);
    EXPECT_NE(falling->GetCombatModel(), nullptr);

    // The two start velocities differ in their delay on purpose. "init_velocity" has no delay key
    // and must act inside the activation; "init_avelocity" has a delay of half a second and must
    // leave just a queued event behind.
    zkAFEntity_Base* lying = SpawnFigure("ragdoll_test", "lying", "0 0 0",
                                         {{"nodrop", "1"}, {"init_velocity", "0 0 300"},
                                          {"init_avelocity", "0 5 0"}, {"init_avelocityDelay", "0.5"}});
    EXPECT_TRUE(lying->GetPhysics()->IsAtRest()) << "\"nodrop\" keeps it at rest";
    // The null activator is cast to zkEntity* so that the event receives an argument of the entity
    // pointer type and not a bare null constant.
    lying->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(lying->GetPhysics()->IsAtRest());
    EXPECT_EQ(lying->GetPhysics()->GetLinearVelocity(0), zkVec3(0, 0, 300)) << "delay 0: at once";
    EXPECT_EQ(lying->GetPhysics()->GetAngularVelocity(0), vec3Zero) << "delay 0.5: not yet";
    // The clock is not moved on here, so the proof of the delayed spin is the waiting event, not a
    // changed velocity.
    EXPECT_TRUE(zkEvent::NumQueuedEvents(lying, &EV_SetAngularVelocity) > 0);
}

// The chest drives its joint's position and orientation. With the whole
// figure turned (so that model space is not world space), a chest moved by
// an offset moves the joint by the very same offset in the world.
TEST_F(FigureEntities, AMovedBodyMovesItsJointInTheWorldByTheSameOffset) {
    zkAFEntity_Base* ragdoll = SpawnFigure("ragdoll_test", "lying", "0 0 0", {{"nodrop", "1"}});
    ASSERT_TRUE(ragdoll->IsActiveAF());
    zkPhysics_AF* physics = ragdoll->GetAF()->GetPhysics();
    const zkMat3 turn = zkAngles(0, 30, 0).ToMat3();
    // Body 0 serves as the pivot: its own offset is zero, so it turns in place, and the others
    // swing round it at unchanged distances. A body 10 units away is still 10 units away after the
    // turn, so the joints between the bodies keep fitting.
    const zkVec3 pivot = physics->GetOrigin(0);
    for (int i = 0; i < physics->GetNumBodies(); i++) {
        zkAFBody* body = physics->GetBody(i);
        body->current->worldOrigin = pivot + (body->current->worldOrigin - pivot) * turn;
        body->current->worldAxis = body->current->worldAxis * turn;
    }
    // The states above were written directly, which does not wake the physics. A figure at rest
    // keeps the pose it has built, so without this call UpdateAnimatorPose could go on using the
    // pose from before the turn.
    physics->Activate();
    ASSERT_TRUE(ragdoll->GetAF()->UpdateAnimatorPose());
    const int chestJoint = ragdoll->GetAnimator()->GetJointHandle("body");
    zkVec3 before;
    zkMat3 axisBefore;
    ASSERT_TRUE(ragdoll->GetJointWorldTransformAt(chestJoint, gameLocal.time, before, axisBefore));
    zkAFBody* chest = physics->FindBody("chest");
    // The first two offsets follow one axis each, and the third mixes all three. Under the 30
    // degree turn, a mix-up of model and world space would rotate the offset: (6, 0, 0) would come
    // out with a y part of size 3, far beyond the tolerance.
    for (const zkVec3& offset : {zkVec3(6, 0, 0), zkVec3(0, -5, 0), zkVec3(3, 4, 2)}) {
        const zkVec3 start = chest->current->worldOrigin;
        chest->current->worldOrigin = start + offset;
        physics->Activate();
        ASSERT_TRUE(ragdoll->GetAF()->UpdateAnimatorPose());
        zkVec3 after;
        zkMat3 axisAfter;
        ASSERT_TRUE(ragdoll->GetJointWorldTransformAt(chestJoint, gameLocal.time, after, axisAfter));
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(after[k] - before[k], offset[k], 1e-3f) << "component " << k << " of " << offset.ToString();
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(axisAfter[k][c], axisBefore[k][c], 1e-4f) << "a move turns nothing";
            }
        }
        // The chest goes back to where it was, so the offsets do not add up and each result can be
        // compared with the same "before" position.
        chest->current->worldOrigin = start;
    }
}

// The velocities run straight against the surface normal, so their whole length is impact speed.
// Speed 80 is still silent and leaves the next sound time at 0; 140 asks for the sound and sets
// that time to 1000 + 500 = 1500.
TEST_F(FigureEntities, BounceSoundsScaleWithImpactSpeedAndWaitHalfASecond) {
    ProbeFigure* probe = SpawnProbe();
    gameLocal.time = 1000;
    const zkVec3 up(0, 0, 1);
    probe->Collide(Hit(vec3Zero, up), zkVec3(0, 0, -80));
    EXPECT_TRUE(Sounds().empty()) << "80 is not above the threshold";
    EXPECT_EQ(probe->NextSoundTime(), 0);
    probe->Collide(Hit(vec3Zero, up), zkVec3(0, 0, -140));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"snd_bounce"});
    EXPECT_EQ(probe->NextSoundTime(), 1500) << "set even though the sound did not start";
    probe->Collide(Hit(vec3Zero, up), zkVec3(0, 0, -300));
    EXPECT_EQ(Sounds().size(), 1u) << "within half a second";
    // One millisecond past the stored 1500, so the wait is over. The hit has the same speed as the
    // one just refused, which leaves time as the sole difference.
    gameLocal.time = 1501;
    probe->Collide(Hit(vec3Zero, up), zkVec3(0, 0, -300));
    EXPECT_EQ(Sounds().size(), 2u);
    struct Case {
        float speed;
        float volume;
    };
    // Volume grows with the square root of the speed above 80, measured against the 120 units
    // between 80 and 200. Speed 140 gives sqrt(60) / sqrt(120), about 0.707; 200 gives exactly 1;
    // 250 would give about 1.19 and is capped at 1.
    for (const Case& c : {Case{140.0f, std::sqrt(60.0f) / std::sqrt(120.0f)}, Case{200.0f, 1.0f},
                          Case{250.0f, 1.0f}}) {
        EXPECT_NEAR(zkAFEntity_Base::BounceVolume(c.speed), c.volume, 1e-6f) << c.speed;
    }
}

// The impacts run at speed 50, below the bounce threshold of 80, so splats are shown not to depend
// on a sound being due. The probe needs both "produces_splats" and a splat material in its keys.
TEST_F(FigureEntities, SplatsNeedBothCvarsKeepTheirDistanceAndStopAtSixteen) {
    ProbeFigure* probe = SpawnProbe({{"produces_splats", "1"}, {"mtr_splat1", "textures/blood"}});
    const zkVec3 up(0, 0, 1);
    {
        ScopedCVarValue off(g_ragdollDecals, 0);
        probe->Collide(Hit(zkVec3(0, 0, 0), up), zkVec3(0, 0, -50));
        EXPECT_EQ(probe->NumSplats(), 0);
    }
    ScopedCVarValue blood(g_bloodEffects, 1);
    ScopedCVarValue decals(g_ragdollDecals, 1);
    probe->Collide(Hit(zkVec3(0, 0, 0), up), zkVec3(0, 0, -50));
    EXPECT_EQ(probe->NumSplats(), 1);
    probe->Collide(Hit(zkVec3(5.9f, 0, 0), up), zkVec3(0, 0, -50));
    EXPECT_EQ(probe->NumSplats(), 1) << "squared distance 34.8 is too near";
    // The distance is measured from the last splat that was placed, at x = 0, not from the refused
    // hit at 5.9. Measured from there it would be 0.1 and would be refused as well.
    probe->Collide(Hit(zkVec3(6.0f, 0, 0), up), zkVec3(0, 0, -50));
    EXPECT_EQ(probe->NumSplats(), 2) << "36 is far enough";
    // Twenty hits, 10 units apart and so clear of the distance rule, while two splats exist
    // already. Fourteen of them fill the count up to sixteen, and the other six must be dropped.
    for (int i = 0; i < 20; i++) {
        probe->Collide(Hit(zkVec3(100.0f + 10.0f * static_cast<float>(i), 0, 0), up), zkVec3(0, 0, -50));
    }
    EXPECT_EQ(probe->NumSplats(), zkAFEntity_Base::MAX_SPLATS);
}

// HandleImpulseSource answers whether the impulse may go on. With gore off it refuses a projectile
// but lets another entity through, and it remembers whether the source was the figure itself.
TEST_F(FigureEntities, WithoutGoreProjectileImpulsesAreIgnoredUnlessNotGoryAndSelfImpulsesAreSilent) {
    ProbeFigure* probe = SpawnProbe();
    auto* projectile = static_cast<wqProjectile*>(gameLocal.SpawnEntityType(wqProjectile::Type));
    zkEntity* other = SpawnNamed("other");
    ScopedCVarValue noGore(g_nogore, 1);
    EXPECT_FALSE(probe->HandleImpulseSource(projectile));
    EXPECT_TRUE(probe->HandleImpulseSource(other)) << "only projectiles are ignored";
    EXPECT_FALSE(probe->WasSelfImpulse());
    // Two calls came before this, yet one sound is listed: the refused projectile must not be
    // heard either.
    EXPECT_EQ(Sounds(), std::vector<std::string>{"snd_impulse"});
    // The key is changed after the spawn and still takes effect, so it has to be read from
    // spawnArgs at the time of the impulse and not kept from the spawn.
    probe->spawnArgs.Set("not_gory", "1");
    EXPECT_TRUE(probe->HandleImpulseSource(projectile));
    // The projectile that was just accepted may have left a sound. Clearing here makes the later
    // empty list speak for the self impulse alone.
    Sounds().clear();
    EXPECT_TRUE(probe->HandleImpulseSource(probe));
    EXPECT_TRUE(probe->WasSelfImpulse());
    EXPECT_TRUE(Sounds().empty()) << "its own impulse plays nothing";
}

// The same blow is struck twice, first with no body set and then after SetBody. The first must
// change nothing, although the attachment takes damage and has health; the second must land on the
// body, 50 - 5 = 45, and leave its damage definition there.
TEST_F(FigureEntities, AnAttachmentWithoutABodyIgnoresDamageAndForwardsNothing) {
    auto* head = static_cast<zkAFAttachment*>(gameLocal.SpawnEntityType(zkAFAttachment::Type));
    head->entityFlags.takedamage = true;
    head->health = 50;
    head->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, 0);
    EXPECT_EQ(head->health, 50);

    zkAFEntity_Base* body = SpawnFigure("ragdoll_test", "body");
    body->health = 50;
    head->SetBody(body, "figure", 2);
    head->Damage(nullptr, nullptr, zkVec3(0, 0, 1), "damage_gib", 1.0f, 0);
    EXPECT_EQ(body->health, 45) << "the body takes the attachment's damage";
    EXPECT_EQ(body->lastDamageDef, "damage_gib");
}

// The definition sets the threshold at -10, and the damage is taken off before the comparison,
// which is strict. Health -5 falls to -10 and the figure stays whole; -6 falls to -11 and it gibs,
// provided the damage definition also has "gib".
TEST_F(FigureEntities, HealthBelowTheGibThresholdGibsWhenBothSidesAllowIt) {
    struct Case {
        int health;
        const char* damageDef;
        bool gibs;
    };
    const Case cases[] = {
        {-5, "damage_gib", false},  // 5 damage leaves -10: equal keeps
        {-6, "damage_gib", true},   // -11: one less gibs
        {-6, "damage_plain", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A gib blocks the next one in the whole game for 200 milliseconds. Moving on a full
        // second keeps that limit from deciding a case that is about health.
        gameLocal.time += 1000;
        auto* ent = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_gory", FormatTemp("gory%d", n++));
        ent->health = c.health;
        ent->Damage(nullptr, nullptr, zkVec3(1, 0, 0), c.damageDef, 1.0f, 0);
        EXPECT_EQ(ent->IsGibbed(), c.gibs) << c.health << " " << c.damageDef;
        EXPECT_EQ(ent->IsHidden(), c.gibs);
    }
    // This figure passes the health test, since -20 - 5 = -25 lies below -10, and the damage
    // allows a gib. Its definition has no "gib" key, so Damage must leave it whole.
    auto* noKey = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_test", "nokey", "0 0 0", {{"gibhealth", "-10"}});
    noKey->health = -20;
    gameLocal.time += 1000;
    noKey->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_gib", 1.0f, 0);
    EXPECT_FALSE(noKey->IsGibbed()) << "the entity's own \"gib\" key is needed too";
    EXPECT_TRUE(noKey->DamageCanGib(nullptr, nullptr, zkVec3(1, 0, 0), "damage_gib"))
        << "DamageCanGib needs only the damage's";
}

// The figure has no "gibhealth", so ordinary damage has no threshold to fall below. With a door as
// the inflictor the health test is skipped, but the damage definition must still carry "gib", as
// the "damage_plain" call shows.
TEST_F(FigureEntities, DoorsAlwaysGibAnActiveFigureAndOthersOnlyBelowTheThreshold) {
    auto* door = static_cast<wqDoor*>(gameLocal.SpawnEntityType(wqDoor::Type));
    auto* ent = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_test", "squashed");
    gameLocal.time += 1000;
    EXPECT_FALSE(ent->DamageCanGib(nullptr, nullptr, zkVec3(1, 0, 0), "damage_gib")) << "no threshold";
    EXPECT_FALSE(ent->DamageCanGib(door, nullptr, zkVec3(1, 0, 0), "damage_plain"));
    // Despite its name, this call does more than answer: for a door it gibs the figure itself. No
    // Damage or Gib call comes before the IsGibbed check. A caller that merely asks must reckon
    // with that.
    EXPECT_TRUE(ent->DamageCanGib(door, nullptr, zkVec3(1, 0, 0), "damage_gib"));
    EXPECT_TRUE(ent->IsGibbed());
}

TEST_F(FigureEntities, OneGibPerTwoHundredMillisecondsTheRestOnlyHideAndGo) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    // The limit lives in gameLocal and not in the figure, so it is reset to let the first gib
    // through whatever ran before.
    gameLocal.nextGibTime = 0;
    auto* first = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_test", "first");
    auto* second = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_test", "second");
    first->Gib(zkVec3(1, 0, 0), "damage_gib");
    second->Gib(zkVec3(1, 0, 0), "damage_gib");
    EXPECT_TRUE(first->IsGibbed());
    EXPECT_FALSE(second->IsGibbed()) << "refused by the shared interval";
    EXPECT_TRUE(second->IsHidden());
    // The time of the gib that went ahead plus the interval, 5000 + 200. The refused gib at the
    // same moment must not push it further.
    EXPECT_EQ(gameLocal.nextGibTime, 5200);
    EXPECT_TRUE(zkEvent::NumQueuedEvents(second, &EV_Gibbed) > 0);
    {
        // The clock still stands at 5000, before the 5200 that was just set. The third figure gibs
        // all the same, so without blood the shared interval is not consulted.
        ScopedCVarValue noBlood(g_bloodEffects, 0);
        auto* third = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_test", "third");
        third->Gib(zkVec3(1, 0, 0), "damage_gib");
        EXPECT_TRUE(third->IsGibbed()) << "without blood it gibs at once, spawning nothing";
    }
}

// What a gib shows and sounds: its sound once, no more shadow from the hidden body or its pieces, and its time in
// shader parameter 7 for the gib model's material; a gib the shared interval refuses and one without blood show and
// sound nothing of it.
TEST_F(FigureEntities, AGibSoundsOnceCastsNoShadowsAndMarksItsTimeUnlessRefusedOrBloodless) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    gameLocal.nextGibTime = 0;
    // Both probes name one piece to drop, so the count below can tell one gib from two. The clock
    // does not move between the two Gib calls, which makes the second one fall within the
    // interval.
    ProbeFigure* gibbed = SpawnProbe({{"def_dropgibAF1", "ragdoll_piece"}});
    ProbeFigure* refused = SpawnProbe({{"name", "refused"}, {"def_dropgibAF1", "ragdoll_piece"}});
    gibbed->Gib(zkVec3(0, 1, 0), "damage_gib");
    refused->Gib(zkVec3(0, 1, 0), "damage_gib");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"snd_gibbed"}) << "one sound, from the gib that went ahead";
    EXPECT_TRUE(gibbed->GetRenderEntity()->castsNoShadow);
    EXPECT_FLOAT_EQ(gibbed->GetRenderEntity()->materialParms[7], 5.0f) << "the gib's time in seconds";
    EXPECT_FALSE(refused->GetRenderEntity()->castsNoShadow);
    EXPECT_FLOAT_EQ(refused->GetRenderEntity()->materialParms[7], 0.0f);
    int pieces = 0;
    // Slots in the entity list can be empty, hence the null test. The two probes are figures
    // themselves and have to be left out, or they would be counted as pieces.
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent != gibbed && ent != refused && ent->IsType(zkAFEntity_Base::Type)) {
            pieces++;
            EXPECT_TRUE(ent->GetRenderEntity()->castsNoShadow) << ent->GetName();
        }
    }
    EXPECT_EQ(pieces, 1) << "only the gib that went ahead drops its piece";

    ScopedCVarValue noBlood(g_bloodEffects, 0);
    Sounds().clear();
    // At 6000 the interval that ended at 5200 is over, so the missing sound and the unchanged
    // shadow come from the blood cvar and not from a refused gib.
    gameLocal.time += 1000;
    ProbeFigure* bloodless = SpawnProbe({{"name", "bloodless"}});
    bloodless->Gib(zkVec3(0, 1, 0), "damage_gib");
    EXPECT_TRUE(Sounds().empty());
    EXPECT_FALSE(bloodless->GetRenderEntity()->castsNoShadow);
}

// The definition names one figure, two gib items and one death item, with both kinds of item
// sharing the class "item_gibbit". A death item dropped by mistake would therefore show up as a
// third entry in the list.
TEST_F(FigureEntities, AGibDropsItsGibItemsWithItsFiguresAndFlingsThemAll) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    gameLocal.nextGibTime = 0;
    auto* loaded = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_loaded", "loaded");
    loaded->Gib(zkVec3(0, 1, 0), "damage_gib");
    ASSERT_TRUE(loaded->IsGibbed());
    int figures = 0;
    std::vector<zkEntity*> items;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent == nullptr || ent == loaded) {
            continue;
        }
        figures += ent->IsType(zkAFEntity_Base::Type) ? 1 : 0;
        // The right side is a std::string, so the characters are compared. Two plain char pointers
        // would be compared by address.
        if (ent->spawnArgs.GetString("classname") == std::string("item_gibbit")) {
            items.push_back(ent);
        }
    }
    EXPECT_EQ(figures, 1);
    ASSERT_EQ(items.size(), 2u) << "the two gib items, not the death item";
    for (zkEntity* item : items) {
        EXPECT_EQ(item->spawnArgs.GetInt("dropped"), 1);
        EXPECT_GT(zkEvent::NumQueuedEvents(item, &EV_ImmediateRemove), 0) << "flung with the figures";
    }
}

TEST_F(FigureEntities, NonSolidGibsLieStillTheBodyTakesItsGibSkinAndADifferentGibSkeletonIsRefused) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    gameLocal.nextGibTime = 0;
    // The skin must be known before the figure is spawned and gibbed with it, and the check below
    // looks it up by the same name.
    assets.decls.skins["skins/torn"] = 1;
    auto* gory = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_gory", "gory", "0 0 0", {{"skin_dropgib", "skins/torn"}});
    gory->Gib(zkVec3(0, 1, 0), "damage_gib_nonsolid");
    ASSERT_TRUE(gory->IsGibbed());
    EXPECT_EQ(gory->GetSkin(), assets.decls.FindSkin("skins/torn", false));
    int pieces = 0;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent == nullptr || ent == gory || !ent->IsType(zkAFEntity_Base::Type)) {
            continue;
        }
        pieces++;
        // "gibNonSolid" on the damage turns off both collision and the throw: the pieces get no
        // contents, stay at rest and have no velocity although a hit direction was given. Their
        // removal is queued all the same.
        EXPECT_EQ(ent->GetPhysics()->GetContents(-1), 0) << ent->GetName();
        EXPECT_TRUE(ent->GetPhysics()->IsAtRest()) << ent->GetName();
        EXPECT_EQ(ent->GetPhysics()->GetLinearVelocity(0), vec3Zero) << ent->GetName();
        EXPECT_GT(zkEvent::NumQueuedEvents(ent, &EV_ImmediateRemove), 0) << ent->GetName();
    }
    EXPECT_EQ(pieces, 3);

    // Registers a twelve-joint mesh that loads properly, so the error can come from nothing but
    // the comparison of joint counts. A gib model has to fit the pose of the model it replaces,
    // and the mismatch already stops the spawn, not the later gib.
    assets.models.models["models/twelve.md5mesh"] = std::make_unique<animtest::SkeletonModel>(
        "models/twelve.md5mesh", animtest::MakeTwelveJointAnim(2, 0.0f, 0.0f).joints);
    std::string error;
    try {
        SpawnFigure("ragdoll_test", "mismatched", "0 0 0", {{"model_gib", "models/twelve.md5mesh"}});
    } catch (const zkException& thrown) {
        error = thrown.error;
    }
    EXPECT_EQ(error, "gib model 'models/twelve.md5mesh' has different number of joints than model "
                     "'models/figure.md5mesh'");
    EXPECT_NE(SpawnFigure("ragdoll_test", "matched", "0 0 0", {{"model_gib", "figure"}}), nullptr)
        << "a model definition of the same skeleton";
}

// The contents are put aside on the first switch off and given back once. CONTENTS_BODY goes to 0;
// a second switch off reads 0, and keeping that would lose CONTENTS_BODY for good. After the
// switch on nothing is kept, so a further one leaves CONTENTS_SOLID alone.
TEST_F(FigureEntities, CombatContentsSwitchedOffAreKeptUntilSwitchedOnAgain) {
    zkAFEntity_Base* ent = SpawnFigure("ragdoll_test", "fighter");
    zkClipModel* combat = ent->GetCombatModel();
    ASSERT_NE(combat, nullptr);
    combat->SetContents(CONTENTS_BODY);
    ent->SetCombatContents(false);
    EXPECT_EQ(combat->GetContents(), 0);
    ent->SetCombatContents(false);
    EXPECT_EQ(combat->GetContents(), 0) << "switching off twice keeps what the first kept";
    ent->SetCombatContents(true);
    EXPECT_EQ(combat->GetContents(), CONTENTS_BODY);
    combat->SetContents(CONTENTS_SOLID);
    ent->SetCombatContents(true);
    EXPECT_EQ(combat->GetContents(), CONTENTS_SOLID) << "nothing kept: switching on changes nothing";
}

TEST_F(FigureEntities, OpeningTheEditorAsksForTheFigureToolWithTheSpawnArguments) {
    zkEntity* figure = SpawnFigure("ragdoll_test", "edited");
    // The spawn may have logged something with the host, so the log is emptied to leave the editor
    // call as the one source of tool hooks.
    TestHost().common.Clear();
    figure->OpenEditor();
    ASSERT_EQ(TestHost().common.toolHooks.size(), 1u);
    EXPECT_EQ(TestHost().common.toolHooks[0].first, 256);
    // Addresses are compared: the tool must receive the entity's own spawnArgs, so that its edits
    // reach the entity, and not a copy.
    EXPECT_EQ(TestHost().common.toolHooks[0].second, &figure->spawnArgs);
}

TEST_F(FigureEntities, GibPiecesFlyAlternatelyAgainstAndAlongTheHitAndGoAfterFourSeconds) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    gameLocal.nextGibTime = 0;
    auto* gory = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_gory", "gory");
    gory->Gib(zkVec3(0, 1, 0), "damage_gib");
    ASSERT_TRUE(gory->IsGibbed());
    std::vector<zkEntity*> pieces;
    // The pieces are gathered in slot order, and the check below takes that as the order in which
    // they were dropped. The alternating sign depends on it.
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent != gory && ent->IsType(zkAFEntity_Base::Type)) {
            pieces.push_back(ent);
        }
    }
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); i++) {
        const zkVec3 velocity = pieces[i]->GetPhysics()->GetLinearVelocity(0);
        // The hit points along +y. Pieces 0 and 2 fly against it at -75 and piece 1 flies along it
        // at +75.
        const float along = i % 2 == 1 ? 75.0f : -75.0f;
        EXPECT_NEAR(velocity.y, along, 0.2f) << "piece " << i << ": its centre sits on the figure's";
        EXPECT_GT(zkEvent::NumQueuedEvents(pieces[i], &EV_ImmediateRemove), 0);
        EXPECT_EQ(pieces[i]->GetPhysics()->GetContents(-1), 0x400);
    }
    // RSqrt is an approximation, and this bounds its relative error at 0.002 over small and large
    // inputs. At a speed of 75 that comes to 0.15, which fits inside the 0.2 allowed for the
    // velocities above.
    for (float x : {0.01f, 1.0f, 2.0f, 37.5f, 1e4f}) {
        EXPECT_NEAR(zkMath::RSqrt(x) * std::sqrt(x), 1.0f, 0.002f) << x;
    }
}

// The burst a gib sets off is told nothing of its power, so it throws with its own; its duration is how long the
// flung pieces last.
TEST_F(FigureEntities, AGibsDebrisBurstKeepsItsOwnPowerAndItsDurationTimesThePieces) {
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.time = 5000;
    gameLocal.nextGibTime = 0;
    auto* gory = SpawnFigure<zkAFEntity_Gibbable>("ragdoll_gory", "burst", "0 0 0",
                                                  {{"def_gibDebrisSpawner", "debris_gib"}});
    gory->Gib(zkVec3(0, 1, 0), "damage_gib");
    ASSERT_TRUE(gory->IsGibbed());
    wqDebrisSpawner* spawner = nullptr;
    // Handles are kept instead of pointers because the pieces are deleted while events are served
    // further down. A handle to a removed entity resolves to null, whereas a pointer would dangle.
    std::vector<int> pieces;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent->IsType(wqDebrisSpawner::Type)) {
            spawner = static_cast<wqDebrisSpawner*>(ent);
        } else if (ent != nullptr && ent != gory && ent->IsType(zkAFEntity_Base::Type)) {
            pieces.push_back(gameLocal.HandleOf(ent));
        }
    }
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(pieces.size(), 3u);
    // The expected value is built from the spawner's own scale, so it follows a change of
    // POWER_SCALE. The 50 is the power a spawner takes when its keys name none.
    const float power = 50.0f * wqDebrisSpawner::POWER_SCALE;
    EXPECT_EQ(spawner->GetPower(), zkVec3(power, power, power)) << "the spawner's default power, not none";
    EXPECT_EQ(spawner->spawnArgs.FindKey("power"), nullptr) << "no power is handed over";
    EXPECT_EQ(spawner->GetSourceEntity(), gory);
    EXPECT_STREQ(spawner->spawnArgs.GetString("velocity"), zkVec3(0, 1, 0).ToString(2));
    const auto live = [&pieces] {
        int n = 0;
        for (int handle : pieces) {
            n += gameLocal.EntityForHandle(handle) != nullptr ? 1 : 0;
        }
        return n;
    };
    // The burst lasts 2.5 seconds, so removal is due at 7500. Serving events at 7400 must leave
    // all three pieces and at 7600 must take them; with the usual four seconds they would last
    // until 9000.
    gameLocal.time = 5000 + 2400;
    zkEvent::ServiceEvents();
    EXPECT_EQ(live(), 3) << "still there within the burst's 2.5 seconds";
    gameLocal.time = 5000 + 2600;
    zkEvent::ServiceEvents();
    EXPECT_EQ(live(), 0) << "they go with the burst's duration, not after four seconds";
}

// The same definition is spawned twice, once at scale 2, and the head's offset from the drawn
// origin is compared between the two. The scaled figure's offset must be double in each component.
TEST_F(FigureEntities, TheHeadedRagdollHangsItsHeadAtTheJointScaledAndTakesItAway) {
    auto* plain = SpawnFigure<zkAFEntity_WithAttachedHead>("ragdoll_headed", "plain");
    auto* scaled = SpawnFigure<zkAFEntity_WithAttachedHead>("ragdoll_headed", "scaled", "0 0 0", {{"scale", "2"}});
    zkAFAttachment* plainHead = plain->GetHead();
    zkAFAttachment* scaledHead = scaled->GetHead();
    ASSERT_NE(plainHead, nullptr);
    ASSERT_NE(scaledHead, nullptr);
    EXPECT_STREQ(scaledHead->GetName(), "scaled_head");
    EXPECT_EQ(scaledHead->GetBody(), scaled);
    EXPECT_EQ(scaledHead->GetRenderEntity()->materialParms[9], 1.0f);
    EXPECT_EQ(scaledHead->GetRenderEntity()->materialParms[10], 2.0f);
    const zkVec3 plainOffset = plainHead->GetPhysics()->GetOrigin() - plain->GetRenderEntity()->origin;
    const zkVec3 scaledOffset = scaledHead->GetPhysics()->GetOrigin() - scaled->GetRenderEntity()->origin;
    // Guards the comparison that follows: if both heads sat at the origin, zero would equal twice
    // zero and the doubling would pass without being tested.
    EXPECT_GT(plainOffset.Length(), 1.0f);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(scaledOffset[k], plainOffset[k] * 2.0f, 1e-3f);
    }
    plain->Hide();
    EXPECT_TRUE(plainHead->IsHidden());
    // The body's destructor lets go of the head but does not delete it: it clears the head's body
    // and queues its removal. That is why plainHead can still be read on the next lines, as long
    // as no events are served.
    delete plain;
    EXPECT_EQ(plainHead->GetBody(), nullptr);
    EXPECT_TRUE(zkEvent::NumQueuedEvents(plainHead, &EV_ImmediateRemove) > 0);
}

TEST_F(FigureEntities, AHeadPassesItsImpulsesAndForcesToTheBodyThatContainsItsJoint) {
    auto* ragdoll = SpawnFigure<zkAFEntity_WithAttachedHead>("ragdoll_headed", "struck", "0 0 0", {{"nodrop", "1"}});
    zkAFAttachment* head = ragdoll->GetHead();
    ASSERT_NE(head, nullptr);
    zkPhysics_AF* physics = ragdoll->GetAF()->GetPhysics();
    const zkAFBody* headBody = physics->FindBody("head");
    // An attachment passes on its joint as a bitwise complement, which is negative for any joint
    // from 0 up (joint 2 becomes -3), so it cannot be confused with a body index. The assertion
    // makes sure that this id leads to the head body before the pushes rely on it.
    ASSERT_EQ(ragdoll->BodyForClipModelId(~head->GetAttachJoint()), physics->GetBodyId(headBody));
    const zkVec3 point = headBody->current->worldOrigin;
    head->ApplyImpulse(nullptr, 0, point, zkVec3(0, 500, 0));
    EXPECT_GT(headBody->current->spatialVelocity.SubVec3(0).y, 0.0f) << "the head body is pushed";
    // No frame has run since the impulse, so the joints have not yet carried the push onward. A
    // moving pelvis would mean that the impulse went to the wrong body or to the whole figure.
    EXPECT_EQ(physics->FindBody("pelvis")->current->spatialVelocity.SubVec3(0), vec3Zero);
    EXPECT_FALSE(physics->IsAtRest()) << "and the figure wakes";

    // The force is checked as a difference, so whatever already acted on the body does not count.
    const zkVec3 forceBefore = headBody->current->externalForce.SubVec3(0);
    head->AddForce(nullptr, 0, point, zkVec3(0, 0, 900));
    const zkVec3 added = headBody->current->externalForce.SubVec3(0) - forceBefore;
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(added[k], k == 2 ? 900.0f : 0.0f, 0.01f) << "component " << k;
    }
    impactInfo_t info{};
    head->GetImpactInfo(nullptr, 0, point, &info);
    EXPECT_NEAR(info.invMass, 1.0f / headBody->mass, 1e-6f) << "the head body answers for the head";
}

TEST_F(FigureEntities, ALoadedHeadedRagdollKeepsItsHeadAndStillTakesItAway) {
    SpawnFigure<zkAFEntity_WithAttachedHead>("ragdoll_headed", "keeper", "0 0 0", {{"nodrop", "1"}});
    // The load replaces the world's entities, so pointers from before it must not be used again.
    // The figure is therefore found by name afterwards, and the spawn result is not even kept.
    ASSERT_TRUE(Load(Save())) << Output();
    auto* restored = static_cast<zkAFEntity_WithAttachedHead*>(gameLocal.FindEntity("keeper"));
    ASSERT_NE(restored, nullptr);
    zkAFAttachment* head = restored->GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head, gameLocal.FindEntity("keeper_head"));
    EXPECT_EQ(head->GetBody(), restored);
    EXPECT_NE(head->GetCombatModel(), nullptr);
    Frame();
    restored->Hide();
    EXPECT_TRUE(head->IsHidden());
    restored->Show();
    EXPECT_FALSE(head->IsHidden());
    // The link has to be restored in both directions. The head must know its body, and the body
    // must know its head, or this delete would leave the head behind with no removal queued.
    delete restored;
    EXPECT_EQ(head->GetBody(), nullptr);
    EXPECT_GT(zkEvent::NumQueuedEvents(head, &EV_ImmediateRemove), 0);
}

TEST_F(FigureEntities, NoHeadInMultiplayer) {
    // The flag is needed during the spawn alone, where the head is made or left out. It is put
    // back at once so that the rest of the test and the teardown run as single player.
    gameLocal.isMultiplayer = true;
    auto* ent = SpawnFigure<zkAFEntity_WithAttachedHead>("ragdoll_headed", "lonely");
    gameLocal.isMultiplayer = false;
    EXPECT_EQ(ent->GetHead(), nullptr);
    // Hide passes on to the head when there is one, so a figure without a head must get through it
    // as well.
    ent->Hide();
    EXPECT_TRUE(ent->IsHidden());
}

TEST_F(FigureEntities, ASavedRagdollComesBackWithItsFigureAndPose) {
    auto* ent = SpawnFigure("ragdoll_test", "saved", "0 0 0", {{"nodrop", "1"}});
    zkAFBody* chest = ent->GetAF()->GetPhysics()->FindBody("chest");
    // Moving the chest makes the pose differ from the one a fresh spawn would give. Otherwise a
    // load that merely rebuilt the figure from its definition would pass too. The origin is
    // compared exactly, so the save must keep the full float values.
    chest->current->worldOrigin += zkVec3(3, 0, 0);
    const zkVec3 origin = chest->current->worldOrigin;
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    auto* restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsActiveAF());
    EXPECT_EQ(restored->GetPhysics(), restored->GetAF()->GetPhysics());
    const zkAFBody* restoredChest = restored->GetAF()->GetPhysics()->FindBody("chest");
    ASSERT_NE(restoredChest, nullptr);
    EXPECT_EQ(restoredChest->current->worldOrigin, origin);
    EXPECT_NE(restored->GetCombatModel(), nullptr);
    restored->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    Frame();
    EXPECT_NE(gameLocal.FindEntity("saved"), nullptr) << "a frame after the load runs the figure";
}

// A figure at rest builds its animator pose once for that rest; a load that
// clears the animations must build it again, or the loaded game draws the
// figure unposed and saves fewer bytes than the save it came from.
TEST_F(FigureEntities, ARagdollAtRestKeepsItsPoseThroughALoadAndSavesAgainAsSaved) {
    auto* ent = SpawnFigure("ragdoll_test", "resting", "0 0 0", {{"nodrop", "1"}});
    ASSERT_TRUE(ent->GetPhysics()->IsAtRest());
    // Frames run the figure's drawing update, which builds the pose. Without one there would be no
    // pose joints to count, and the comparisons after the load would have nothing to go by.
    Frame();
    const int posed = ent->GetAnimator()->AFPoseJoints().Num();
    ASSERT_GT(posed, 0) << "the rest builds the pose";
    Frame();
    ASSERT_EQ(ent->GetAnimator()->AFPoseJoints().Num(), posed) << "and it stays for the rest";

    const std::string first = Save();
    ASSERT_TRUE(Load(first)) << Output();
    auto* restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity("resting"));
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->GetPhysics()->IsAtRest());
    EXPECT_EQ(restored->GetAnimator()->AFPoseJoints().Num(), posed) << "the loaded figure is posed";
    const std::string again = Save();
    // The length is compared, not the bytes. A lost pose shortens the save, and that is the loss
    // this check is after.
    EXPECT_EQ(again.size(), first.size()) << "the loaded game saves the pose it came with";
    ASSERT_TRUE(Load(again)) << Output();
    EXPECT_EQ(Save().size(), again.size());
    Frame();
    // The second load has replaced the entities again, so the earlier pointer is stale and the
    // figure must be looked up once more.
    restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity("resting"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetAnimator()->AFPoseJoints().Num(), posed) << "a frame after the load keeps the pose";
}

// Shots trace against the figure's drawn model through its combat model; a load draws the figure anew, and a
// figure at rest is drawn only then, so its combat model must follow the new drawing at once.
TEST_F(FigureEntities, ALoadedRagdollAtRestTracesAgainstItsNewDrawing) {
    auto* ent = SpawnFigure("ragdoll_test", "still", "0 0 0", {{"nodrop", "1"}});
    ASSERT_TRUE(ent->GetPhysics()->IsAtRest());
    Frame();
    ASSERT_TRUE(ent->GetCombatModel() != nullptr && ent->GetCombatModel()->IsRenderModel());
    ASSERT_TRUE(Load(Save())) << Output();
    auto* restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity("still"));
    ASSERT_NE(restored, nullptr);
    // The first pass runs straight after the load, before any frame could mend the combat model;
    // the second shows that a frame does not undo the match. The handle must not be -1, or two
    // unset handles would count as equal.
    for (int frame = 0; frame < 2; frame++) {
        const zkClipModel* combat = restored->GetCombatModel();
        ASSERT_NE(combat, nullptr);
        EXPECT_TRUE(combat->IsLinked()) << "frame " << frame;
        EXPECT_NE(restored->GetModelDefHandle(), -1) << "frame " << frame;
        EXPECT_EQ(combat->GetRenderModelHandle(), restored->GetModelDefHandle()) << "frame " << frame;
        Frame();
    }
}

TEST_F(FigureEntities, ScriptsMoveAFiguresWorldConstraintAndSwitchItsCollisions) {
    // The part of the key after "bindConstraint " is the constraint's name, by which the script
    // event and FindConstraint find it. The value gives the kind of constraint, then the body and
    // the joint. It is created by the Bind below, so the events have to come after that.
    auto* ent = SpawnFigure("ragdoll_test", "hanged", "0 0 0", {{"bindConstraint rope", "ballAndSocket head head"}});
    ent->Bind(gameLocal.worldEntity, true);
    const zkEventDef* setPosition = zkEventDef::FindEvent("SetConstraintPosition");
    const zkEventDef* setCollision = zkEventDef::FindEvent("setAFCollision");
    ASSERT_NE(setPosition, nullptr);
    ASSERT_NE(setCollision, nullptr);
    const zkVec3 hook(10.0f, 20.0f, 90.0f);
    ent->ProcessEvent(setPosition, "rope", &hook);
    auto* rope = static_cast<zkAFConstraint_BallAndSocketJoint*>(ent->GetAF()->GetPhysics()->FindConstraint("rope"));
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->GetWorldAnchor(), hook);
    auto* physics = static_cast<zkPhysics_AF*>(ent->GetPhysics());
    ent->ProcessEvent(setCollision, 0);
    EXPECT_FALSE(physics->enableCollision);
    // Any value other than 0 switches collisions on, not just 1, since a script passes a plain
    // number.
    ent->ProcessEvent(setCollision, 3);
    EXPECT_TRUE(physics->enableCollision);
}

// The constraint exists just as long as the bind does. It is absent after the spawn, added by Bind
// and removed by Unbind, so binding again does not meet a leftover of the same name.
TEST_F(FigureEntities, BindingAddsTheFiguresBindConstraintsAndUnbindingTakesThemAway) {
    auto* ent = SpawnFigure("ragdoll_test", "pinned", "0 0 0", {{"bindConstraint weld", "fixed head"}});
    zkEntity* master = SpawnNamed("master");
    zkPhysics_AF* physics = ent->GetAF()->GetPhysics();
    ASSERT_NE(physics, nullptr);
    ASSERT_EQ(physics->FindConstraint("weld"), nullptr) << "no constraint before a bind";

    ent->Bind(master, true);
    EXPECT_NE(physics->FindConstraint("weld"), nullptr);
    ent->Unbind();
    EXPECT_EQ(physics->FindConstraint("weld"), nullptr);

    // The world is a special master: the constraints are added, yet GetBindMaster stays null. Code
    // that wants to know whether a figure is pinned cannot ask for its bind master.
    ent->Bind(gameLocal.worldEntity, true);
    EXPECT_NE(physics->FindConstraint("weld"), nullptr) << "bound to the world, the figure stays unbound but pinned";
    EXPECT_EQ(ent->GetBindMaster(), nullptr);
    ent->Bind(nullptr, true);
    EXPECT_EQ(physics->FindConstraint("weld"), nullptr) << "a bind to nothing only unbinds";
}

// A map pins a figure to the world with "bind" "worldspawn", written in any case: the spawn bind adds the
// figure's bind constraints and leaves it unbound.
TEST_F(FigureEntities, ASpawnBindToWorldspawnPinsTheFigure) {
    auto* ent =
        SpawnFigure("ragdoll_test", "hung", "0 0 0", {{"bindConstraint weld", "fixed head"}, {"bind", "WorldSpawn"}});
    // Serving the queue lets a bind that the spawn left as an event take place before the checks
    // look for the constraint.
    zkEvent::ServiceEvents();
    EXPECT_NE(ent->GetAF()->GetPhysics()->FindConstraint("weld"), nullptr) << Output();
    EXPECT_EQ(ent->GetBindMaster(), nullptr);
    EXPECT_EQ(ent->GetTeamMaster(), nullptr);
}

}  // namespace
