// Moveables and moveable items in the hall: spawning from a collision model,
// bounce sounds and impact damage by speed and time, enabling damage, the
// start spline and its save, the arc cosine the follow turns by, the save
// and snapshot records, and the moveable item's pickup box, trail and gib.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/props/Moveable.h"
#include "game/world/Item.h"
#include "game/world/MoveableItem.h"
#include "game/world/SmokeParticles.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "sound/SoundEmitter.h"
#include "baselib/file/File_Memory.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/EffectEntities.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/VolumeEmitter.h"

namespace {

// Spawns moveables and items into the hall map and drives them by hand: a direct Collide with a
// made-up trace, a processed event, or Think after a Tick. The Moveables fixture holds the
// helpers, and MoveableItems extends it for items with a smaller box. Waits are tested by writing
// gameLocal.time, and queued events are run through At or a whole Frame. ListeningMoveable writes
// its sounds to the log below, which all its instances share, so a test that counts entries clears
// it first; Victim keeps the damage it receives in itself. Save tests load over the running world
// and then find the entity again by name.
std::vector<std::string> moveableLog;

// A moveable whose sounds always start; it notes them.
class ListeningMoveable : public zkMoveable {
    ZK_CLASS_PROTOTYPE(ListeningMoveable)

public:
    // The class adds no members, its log being a global, so it has nothing of its own to set up,
    // save or restore.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // The base version is not called, so no real sound is needed. The length pointer is left
    // unwritten; a caller that reads it finds whatever it stored there before.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        moveableLog.push_back(std::string(soundName) + " " + std::to_string(channel));
        return true;
    }
};

// What hits it: the damage scale and the attacker of each hit.
class Victim : public zkEntity {
    ZK_CLASS_PROTOTYPE(Victim)

public:
    void Spawn() {}
    // The recorded hits are not written to a save; none of the save tests here has a Victim in the
    // world.
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int) override {
        hits.push_back(damageScale);
        lastInflictor = inflictor;
        lastAttacker = attacker;
        lastDir = dir;
        lastDef = damageDefName;
    }
    // One entry for each hit, kept until a test clears it, whereas the last* members are
    // overwritten by each hit. Clearing hits leaves those as they were, so check the count before
    // trusting them.
    std::vector<float> hits;
    zkEntity* lastInflictor = nullptr;
    zkEntity* lastAttacker = nullptr;
    zkVec3 lastDir = vec3Zero;
    std::string lastDef;
};

}  // namespace

// Neither class lists events of its own. EV_EnableDamage sent to a ListeningMoveable therefore has
// to be answered by the handler it inherits from zkMoveable.
ZK_CLASS_DECLARATION(zkMoveable, ListeningMoveable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, Victim)
ZK_END_CLASS

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// Tests that look an entity up by name, or spawn several, depend on distinct names, so the spawn
// helpers take the name as a separate argument with a default.
class Moveables : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    // The given keys are set after the defaults, so a "clipmodel" among them replaces the 8-unit
    // box. That is how the canister and the moveable items get their 4-unit one.
    template <class T = zkMoveable>
    T* Spawn(Keys keys, const char* name = "crate") {
        zkDict args;
        args.Set("name", name);
        args.Set("clipmodel", "models/test_box8");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    // An impact at the speed along the normal, against the victim.
    static traceResult_t HitOn(const zkEntity* hit) {
        traceResult_t trace{};
        trace.fraction = 0.5f;
        // The normal points up and Collide sends the body straight down, so the speed into the
        // surface is exactly the speed passed in: for 150, the velocity (0, 0, -150) against (0,
        // 0, 1) gives 150.
        trace.c.normal.Set(0, 0, 1);
        trace.c.point.Set(0, 0, -128);
        // Null stands for an impact on nothing: it becomes the last entity number, and the tests
        // rely on no entity that can be damaged having that slot.
        trace.c.entityNum = hit != nullptr ? hit->entityNumber : MAX_GENTITIES - 1;
        return trace;
    }

    static bool Collide(zkMoveable* m, const zkEntity* hit, float speed) {
        return m->Collide(HitOn(hit), zkVec3(0, 0, -speed));
    }

    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
    // The largest x of the clip model's trace model vertices.
    static float LargestX(const zkClipModel& model) {
        const zkTraceModel* trm = model.GetTraceModel();
        // A model without a trace model leaves this value standing, far from any expected extent,
        // so the comparison fails instead of a null pointer being read.
        float largest = -1e30f;
        for (int i = 0; trm != nullptr && i < trm->numVerts; i++) {
            largest = std::fmax(largest, trm->verts[i].x);
        }
        return largest;
    }
    // Runs the events due at the given time without a game frame, so nothing thinks or moves in
    // between. An event posted for now + 500 stays queued at now + 499 and runs at now + 500.
    static void At(int time) {
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // The save loaded over the hall; the game error it raises, "" when it loads.
    std::string LoadOverTheHall(const std::string& bytes) {
        // The length is passed along because a save is binary and may hold zero bytes, which would
        // cut short anything that treated it as a string.
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            // Three outcomes stay apart in the returned text: empty for a load, "load refused" for
            // a false return, and the game's own message for an exception. Comparing with "" thus
            // prints the reason when a test fails.
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // A particle declaration without stages under the name, found by the declaration manager.
    void AddEmptyParticle(const char* name) {
        // Call this at most once in a test: the fixture has a single particle with a single base,
        // and TearDown deletes just that one. The name must be registered before the entity that
        // uses it spawns.
        particle.base = new NamedDeclBase(name, DECL_PARTICLE, 0, false);
        decls.particles[name] = &particle;
    }
    void TearDown() override {
        // The world is torn down first, while the particle declaration still has its base, since
        // entities may refer to it until then. In tests that added no particle the base is null
        // and the delete does nothing.
        MoverWorld::TearDown();
        delete particle.base;
        particle.base = nullptr;
    }

    zkDeclParticle particle;
};

TEST_F(Moveables, AMoveableWithoutACollisionModelStopsTheMap) {
    // The Spawn helper is bypassed because it would supply a working "clipmodel". With only
    // "model" given, the error names that model, which shows it is the fallback for the collision
    // shape.
    zkDict args;
    args.Set("name", "nothing");
    args.Set("model", "models/none");
    try {
        // The error arrives as an exception; if the call returns, the next line records a failure,
        // so a silent spawn cannot pass.
        gameLocal.SpawnEntityType(zkMoveable::Type, &args);
        ADD_FAILURE() << "spawned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkMoveable 'nothing': cannot load collision model models/none");
    }
}

TEST_F(Moveables, TheBodyComesFromTheCollisionModelAndTheKeys) {
    zkMoveable* plain = Spawn({{"origin", "0 0 0"}}, "plain");
    EXPECT_EQ(plain->GetPhysics(), &plain->GetRigidBody());
    EXPECT_EQ(plain->GetPhysics()->GetContents(), CONTENTS_SOLID);
    EXPECT_EQ(plain->GetPhysics()->GetClipMask(), CONTENTS_MASK_MOVEABLE_SOLID);
    EXPECT_TRUE(plain->entityFlags.takedamage);
    EXPECT_TRUE(plain->IsDamageEnabled());
    EXPECT_TRUE(plain->AllowsStep());
    // A 16-unit cube at density 0.5.
    EXPECT_NEAR(plain->GetRigidBody().GetMass(), 16.0f * 16.0f * 16.0f * 0.5f, 1.0f);
    EXPECT_TRUE(plain->IsNetworkSynced());

    zkMoveable* heavy = Spawn({{"mass", "250"}, {"density", "0.1"}}, "heavy");
    EXPECT_EQ(heavy->GetRigidBody().GetMass(), 250.0f) << "\"mass\" beats the density";

    zkMoveable* shrunk = Spawn({{"clipshrink", "2"}}, "shrunk");
    // The box reaches 8 units from its centre on x. With "clipshrink" 2 it reaches 7.5, so each
    // side moves in by the 0.5, not the whole width.
    EXPECT_NEAR(LargestX(*plain->GetPhysics()->GetClipModel()), 8.0f, 1e-4f);
    EXPECT_NEAR(LargestX(*shrunk->GetPhysics()->GetClipModel()), 7.5f, 1e-4f) << "\"clipshrink\" 2 shrinks by 0.5";

    zkMoveable* ghost = Spawn({{"nonsolid", "1"}}, "ghost");
    EXPECT_EQ(ghost->GetPhysics()->GetContents(), zkMoveable::CONTENTS_NONSOLID);
    EXPECT_EQ(ghost->GetPhysics()->GetClipMask(), zkMoveable::CLIP_MASK_NONSOLID);
    // Hiding clears the contents for both kinds. Showing brings them back only for a solid one, so
    // the ghost stays at 0 and does not return to its nonsolid contents, while plain becomes solid
    // again.
    ghost->Hide();
    EXPECT_EQ(ghost->GetPhysics()->GetContents(), 0);
    ghost->Show();
    EXPECT_EQ(ghost->GetPhysics()->GetContents(), 0) << "a nonsolid moveable stays as it was when shown";
    plain->Hide();
    plain->Show();
    EXPECT_EQ(plain->GetPhysics()->GetContents(), CONTENTS_SOLID);

    zkMoveable* fixed = Spawn({{"notPushable", "1"}}, "fixed");
    EXPECT_FALSE(fixed->GetPhysics()->IsPushable());
    EXPECT_TRUE(plain->GetPhysics()->IsPushable());
}

TEST_F(Moveables, ACrateLetFallComesToRestOnTheFloor) {
    zkMoveable* crate = Spawn({{"origin", "0 0 100"}});
    int frames = 0;
    // The cap of 400 frames keeps a crate that never settles from hanging the run; the assertion
    // after the loop then reports it.
    while (!crate->IsAtRest() && frames < 400) {
        Tick();
        crate->Think();
        frames++;
    }
    ASSERT_TRUE(crate->IsAtRest());
    // The floor lies at -128 and the box reaches 8 below its origin, so it rests near -120.
    EXPECT_NEAR(crate->GetPhysics()->GetOrigin().z, -120.0f, 0.5f);
}

// A player walking into a loose body hands it its own velocity; a crate is not thrown up faster than
// 128 or pushed down faster than 48 (24 for one past 50000 in mass), other bodies take the fall as it is.
TEST_F(Moveables, APlayerWalkingIntoABodyHandsItItsVelocityWithACratesRiseHeld) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        bool crate;
        const char* mass;
        // This is the z velocity with up positive, despite the name: 300 throws the body up and is
        // held to 128, while -300 presses it down and is held to -48, or -24 for the heavy crate.
        float fall;
        float expectedFall;
    };
    const Case cases[] = {
        {"a crate thrown up", true, "100", 300.0f, 128.0f},
        {"a crate pushed down", true, "100", -300.0f, -48.0f},
        {"a heavy crate pushed down", true, "60000", -300.0f, -24.0f},
        {"a heavy crate thrown up", true, "60000", 300.0f, 128.0f},
        {"a crate within the limits", true, "100", -30.0f, -30.0f},
        {"a canister is no crate", false, "100", 300.0f, 300.0f},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "body" + std::to_string(number++);
        // Both branches are brought to zkEntity* since the two class pointers have no common type
        // by themselves. The item branch leaves out c.mass, so the "100" in the canister's row has
        // no effect.
        zkEntity* body = c.crate ? static_cast<zkEntity*>(Spawn({{"origin", "0 0 0"}, {"mass", c.mass}}, name.c_str()))
                                 : Spawn<zkMoveableItem>({{"origin", "0 0 0"}, {"clipmodel", "models/test_box4"}},
                                                         name.c_str());
        ASSERT_NE(body, nullptr) << c.name;
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.c.entityNum = body->entityNumber;
        trace.c.point = body->GetPhysics()->GetOrigin();
        // The false result says the player's move is not stopped. The x and y parts, 50 and -20,
        // must reach the body unchanged in every case; only z is limited.
        EXPECT_FALSE(player->Collide(trace, zkVec3(50.0f, -20.0f, c.fall))) << c.name;
        EXPECT_TRUE(body->GetPhysics()->GetLinearVelocity().Compare(zkVec3(50.0f, -20.0f, c.expectedFall), 0.01f))
            << c.name << ": " << body->GetPhysics()->GetLinearVelocity().ToString();
        // The removal is posted and the loop runs no frame, so earlier bodies may still be at the
        // origin. The trace names its body by number, so they do not disturb the next case.
        body->PostEventMS(&EV_Remove, 0);
    }
}

TEST_F(Moveables, BounceVolumeAndDamageScaleFollowTheImpactSpeed) {
    decls.AddDefinitions("entityDef damage_crate { \"damage\" \"10\" }\n");
    Victim* victim = static_cast<Victim*>(gameLocal.SpawnEntityType(Victim::Type, nullptr));
    const struct {
        float speed;
        bool sound;
        float volume;
        float scale;  // negative: no damage
    } cases[] = {
        {80.0f, false, 0.0f, -1.0f},
        {80.5f, true, std::sqrt(0.5f) / std::sqrt(120.0f), -1.0f},
        {150.0f, true, std::sqrt(70.0f) * 0.09128709f, std::sqrt(50.0f) / std::sqrt(100.0f)},
        {250.0f, true, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        ListeningMoveable* crate =
            Spawn<ListeningMoveable>({{"def_damage", "damage_crate"}}, ("crate" + std::to_string(c.speed)).c_str());
        VolumeEmitter emitter;
        // The emitter lives only for this turn of the loop, so the crate's pointer to it is
        // cleared at the end of the turn; otherwise the crate would keep the address of a dead
        // object.
        crate->refSound.referenceSound = &emitter;
        moveableLog.clear();
        victim->hits.clear();
        // Each impact comes 5000 ms after the one before, far beyond the bounce and damage waits,
        // so only the speed decides the outcome.
        gameLocal.time += 5000;
        EXPECT_FALSE(Collide(crate, victim, c.speed));
        EXPECT_EQ(moveableLog.size(), c.sound ? 1u : 0u) << c.speed;
        if (c.sound) {
            EXPECT_EQ(moveableLog[0], "snd_bounce 0");
            // The table holds linear volumes, but the emitter is given decibels, so the expected
            // value is converted before comparing.
            EXPECT_NEAR(emitter.lastVolume, LinearToDB(c.volume), 1e-3f) << c.speed;
        }
        if (c.scale < 0.0f) {
            EXPECT_TRUE(victim->hits.empty()) << c.speed;
        } else {
            ASSERT_EQ(victim->hits.size(), 1u) << c.speed;
            EXPECT_NEAR(victim->hits[0], c.scale, 1e-5f) << c.speed;
            EXPECT_EQ(victim->lastInflictor, crate);
            EXPECT_EQ(victim->lastDef, "damage_crate");
            // The direction handed to Damage has unit length; the speed shows only in the scale.
            EXPECT_EQ(victim->lastDir, zkVec3(0, 0, -1));
        }
        crate->refSound.referenceSound = nullptr;
    }
}

TEST_F(Moveables, BounceSoundsAndDamageKeepTheirIntervals) {
    moveableLog.clear();
    decls.AddDefinitions("entityDef damage_crate { \"damage\" \"10\" }\n");
    Victim* victim = static_cast<Victim*>(gameLocal.SpawnEntityType(Victim::Type, nullptr));
    ListeningMoveable* crate = Spawn<ListeningMoveable>({{"def_damage", "damage_crate"}});
    gameLocal.time = 10000;
    Collide(crate, victim, 300.0f);
    gameLocal.time = 10300;
    Collide(crate, victim, 300.0f);
    EXPECT_EQ(moveableLog.size(), 1u) << "300 ms later: no second bounce sound";
    EXPECT_EQ(victim->hits.size(), 1u);
    // 600 ms after the first impact the sound is due again, but the damage wait started at 10000
    // too and has 400 ms left, so the two timers must be separate.
    gameLocal.time = 10600;
    Collide(crate, victim, 300.0f);
    EXPECT_EQ(moveableLog.size(), 2u) << "600 ms later it plays again";
    EXPECT_EQ(victim->hits.size(), 1u) << "damage waits 1000 ms";
    // 1001 ms after the hit at 10000. The refused impacts at 10300 and 10600 must not have
    // restarted the damage wait, or this one would be refused as well.
    gameLocal.time = 11001;
    Collide(crate, victim, 300.0f);
    EXPECT_EQ(victim->hits.size(), 2u);
    // Had this impact on nothing started the damage wait, the victim could not be hurt again until
    // about 14000, and the hit 1 ms later would be missing.
    gameLocal.time = 13000;
    Collide(crate, nullptr, 300.0f);
    EXPECT_EQ(victim->hits.size(), 2u) << "nothing there, nothing damaged";
    gameLocal.time = 13001;
    Collide(crate, victim, 300.0f);
    EXPECT_EQ(victim->hits.size(), 3u) << "a missing entity did not advance the damage timer";
}

TEST_F(Moveables, AnImpactEffectStartsAtTheContactUnboundAtMostEveryThreeAndAHalfSeconds) {
    // The crate without the key goes first, while the world has no effects, so the empty list
    // checked after its impact proves something.
    zkMoveable* quiet = Spawn({{"origin", "40 0 -120"}}, "quiet");
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"}, {"fx_collide", "fx/thud"}});
    gameLocal.time = 10000;
    Collide(quiet, nullptr, 300.0f);
    EXPECT_TRUE(EffectEntities().empty()) << "no \"fx_collide\", no effect";

    Collide(crate, nullptr, 300.0f);
    ASSERT_EQ(EffectEntities().size(), 1u);
    const zkEntity* effect = EffectEntities()[0];
    EXPECT_STREQ(effect->spawnArgs.GetString("fx"), "fx/thud");
    EXPECT_EQ(effect->GetPhysics()->GetOrigin(), HitOn(nullptr).c.point) << "at the contact point";
    EXPECT_EQ(effect->GetPhysics()->GetAxis(), crate->GetPhysics()->GetAxis());
    // If the effect were bound to the crate it would travel along with it; unbound, it stays at
    // the contact point.
    EXPECT_FALSE(effect->IsBound()) << "left where the impact was";

    const struct {
        int time;
        float speed;
        size_t effects;
    } impacts[] = {
        {13500, 300.0f, 1},  // 3500 ms later: not yet
        {13501, 300.0f, 2},
        {15000, 300.0f, 2},
        {17002, 5.0f, 3},  // however slow the impact
    };
    for (const auto& impact : impacts) {
        gameLocal.time = impact.time;
        Collide(crate, nullptr, impact.speed);
        EXPECT_EQ(EffectEntities().size(), impact.effects) << impact.time;
    }
}

TEST_F(Moveables, TheImpactEffectAndItsWaitSurviveASave) {
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"}, {"nodrop", "1"}, {"fx_collide", "fx/thud"}});
    gameLocal.time = 10000;
    Collide(crate, nullptr, 300.0f);
    // The effect entity is saved and loaded with the world, so later counts are compared with this
    // one and not with zero.
    const size_t before = EffectEntities().size();
    const std::string bytes = Save();
    ASSERT_EQ(LoadOverTheHall(bytes), "");
    auto* restored = static_cast<zkMoveable*>(gameLocal.FindEntity("crate"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(EffectEntities().size(), before);
    // Exactly 3500 ms after the impact made before the save. A wait lost in loading would let a
    // second effect start here.
    gameLocal.time = 13500;
    Collide(restored, nullptr, 300.0f);
    EXPECT_EQ(EffectEntities().size(), before) << "the wait came back with the save";
    gameLocal.time = 13501;
    Collide(restored, nullptr, 300.0f);
    ASSERT_EQ(EffectEntities().size(), before + 1);
    EXPECT_STREQ(EffectEntities().back()->spawnArgs.GetString("fx"), "fx/thud");
}

TEST_F(Moveables, IsAtRestAnswersTheScriptWithTheBodysState) {
    const auto answer = [](zkMoveable* moveable) {
        // The return slot is filled with -1 first, so an event that returned nothing would show as
        // -1 instead of passing for a leftover 0 or 1.
        zkThread::ReturnFloat(-1.0f);
        moveable->ProcessEvent(&EV_IsAtRest);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    };
    zkMoveable* placed = Spawn({{"origin", "40 0 -120"}, {"nodrop", "1"}}, "placed");
    zkMoveable* falling = Spawn({{"origin", "0 0 100"}}, "falling");
    EXPECT_EQ(answer(placed), 1.0f) << "put to rest where it was placed";
    EXPECT_EQ(answer(falling), 0.0f) << "dropping to the floor";
    for (int frames = 0; frames < 400 && !falling->IsAtRest(); frames++) {
        Tick();
        falling->Think();
    }
    EXPECT_EQ(answer(falling), 1.0f) << "come to rest on the floor";
    placed->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(answer(placed), 0.0f) << "woken by its activation";
}

TEST_F(Moveables, AnActivationShowsWakesAndSetsTheInitialVelocitiesAtOnceOrLater) {
    // "nodrop" has the crate start at rest, so the later check that it is awake shows the
    // activation's work. The delay is in seconds: 0.5 becomes an event 500 ms on.
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"}, {"nodrop", "1"}, {"noimpact", "1"},
                               {"init_velocity", "0 0 50"}, {"init_avelocity", "0 0 3"},
                               {"init_avelocityDelay", "0.5"}}, "crate");
    zkMoveable* fixed = Spawn({{"origin", "40 0 -120"}, {"nodrop", "1"}, {"notPushable", "1"}}, "fixed");
    crate->Hide();
    ASSERT_FALSE(crate->GetPhysics()->IsPushable());
    const int now = gameLocal.time;
    crate->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    fixed->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(crate->IsHidden());
    EXPECT_EQ(crate->GetPhysics()->GetContents(), CONTENTS_SOLID) << "shown through its own show";
    EXPECT_TRUE(crate->GetPhysics()->IsPushable()) << "\"noimpact\" lasts only until the activation";
    EXPECT_FALSE(fixed->GetPhysics()->IsPushable()) << "\"notPushable\" outlasts it";
    EXPECT_FALSE(crate->IsAtRest());
    EXPECT_EQ(crate->GetPhysics()->GetLinearVelocity(), zkVec3(0, 0, 50)) << "no delay: at once";
    EXPECT_EQ(crate->GetPhysics()->GetAngularVelocity(), vec3Zero) << "a delay waits";
    EXPECT_EQ(Queued(crate, EV_SetAngularVelocity), 1);
    At(now + 499);
    EXPECT_EQ(crate->GetPhysics()->GetAngularVelocity(), vec3Zero);
    At(now + 500);
    // The body reports what it keeps of a set angular velocity (its inertia scaling), as for any body.
    fixed->GetPhysics()->SetAngularVelocity(zkVec3(0, 0, 3));
    const zkVec3 expected = fixed->GetPhysics()->GetAngularVelocity();
    ASSERT_NE(expected, vec3Zero);
    EXPECT_EQ(crate->GetPhysics()->GetAngularVelocity(), expected);
}

TEST_F(Moveables, DamageWhenActiveWaitsForEnableDamage) {
    decls.AddDefinitions("entityDef damage_crate { \"damage\" \"10\" }\n");
    Victim* victim = static_cast<Victim*>(gameLocal.SpawnEntityType(Victim::Type, nullptr));
    ListeningMoveable* crate = Spawn<ListeningMoveable>({{"def_damage", "damage_crate"}, {"damageWhenActive", "1"}});
    EXPECT_FALSE(crate->IsDamageEnabled());
    gameLocal.time += 5000;
    Collide(crate, victim, 300.0f);
    EXPECT_TRUE(victim->hits.empty());
    crate->ProcessEvent(&EV_EnableDamage, 1.0f);
    EXPECT_TRUE(crate->IsDamageEnabled());
    // The time has not moved since the refused impact. The hit lands only because an impact with
    // damage disabled does not start the 1000 ms wait.
    Collide(crate, victim, 300.0f);
    EXPECT_EQ(victim->hits.size(), 1u);

    crate->ProcessEvent(&EV_EnableDamage, 0.0f);
    // With a delay the value is applied now and queued to be applied again later. The crate is
    // then switched off by hand, so that the queued event can be seen turning it on at 2000 ms and
    // not at 1999.
    crate->EnableDamage(true, 2.0f);
    EXPECT_TRUE(crate->IsDamageEnabled()) << "at once";
    EXPECT_EQ(Queued(crate, EV_EnableDamage), 1);
    crate->ProcessEvent(&EV_EnableDamage, 0.0f);
    const int now = gameLocal.time;
    At(now + 1999);
    EXPECT_FALSE(crate->IsDamageEnabled());
    At(now + 2000);
    EXPECT_TRUE(crate->IsDamageEnabled()) << "and again after 2 s";
}

TEST_F(Moveables, TheArcCosinePolynomialStaysWithinTwoTenThousandthsOfTheLibrarys) {
    // The range runs past both ends, from -1.1 to 1.1, because rounding can push a cosine slightly
    // outside -1 to 1. There the library's acos gives NaN, so the expected value is set to pi or 0
    // by hand.
    for (int i = -1100; i <= 1100; i++) {
        const float a = static_cast<float>(i) / 1000.0f;
        const float expected = a <= -1.0f ? zkMath::PI : (a >= 1.0f ? 0.0f : std::acos(a));
        EXPECT_NEAR(zkMoveable::AcosPolynomial(a), expected, 2e-4f) << a;
    }
    // At the ends the result must be exact, not merely within the tolerance of the loop.
    EXPECT_EQ(zkMoveable::AcosPolynomial(-1.0f), zkMath::PI);
    EXPECT_EQ(zkMoveable::AcosPolynomial(1.0f), 0.0f);
}

TEST_F(Moveables, AStartSplineIsSpreadOverItsTimeFromTheActivationAndThenEnds) {
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"},
                               {"initialSplineTime", "300"},
                               {"curve_spline", "4 ( 0 0 -120 40 0 -120 80 40 -120 80 80 -120 )"}});
    gameLocal.time = 1000;
    crate->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    const zkCurve_Spline<zkVec3>* spline = crate->GetStartSpline();
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->GetNumKeys(), 4);
    for (int i = 0; i < 4; i++) {
        // The 300 ms are shared among the three gaps between four keys, 100 ms each, counted from
        // the activation at 1000: 1000, 1100, 1200 and 1300.
        EXPECT_EQ(spline->GetKeyTime(i), 1000.0f + 100.0f * static_cast<float>(i)) << i;
    }
    EXPECT_NEAR(crate->GetStartSplineDirection().Length(), 1.0f, 1e-5f);
    EXPECT_NE(crate->thinkFlags & THINK_GENERAL, 0);
    gameLocal.time = 1100;
    ASSERT_TRUE(crate->FollowStartSpline());
    // Following sets a velocity and not a position: the distance to the point on the curve for
    // this moment, covered in one sixtieth of a second. The origin can therefore still be read
    // after the call.
    const zkVec3 expected = (spline->ValueAt(1100.0f) - crate->GetPhysics()->GetOrigin()) * 60.0f;
    EXPECT_NEAR((crate->GetPhysics()->GetLinearVelocity() - expected).Length(), 0.0f, 1e-3f);
    // The time of the last key already counts as the end. From here on GetStartSpline is null, and
    // the spline pointer taken earlier must not be used again.
    gameLocal.time = 1300;
    EXPECT_FALSE(crate->FollowStartSpline());
    EXPECT_EQ(crate->GetStartSpline(), nullptr);
    // The think flag is checked after one more Think, the call in which the moveable finds no
    // spline left to follow.
    crate->Think();
    EXPECT_EQ(crate->thinkFlags & THINK_GENERAL, 0);

    zkMoveable* plain = Spawn({{"initialSplineTime", "300"}}, "plain");
    plain->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(plain->GetStartSpline(), nullptr) << "no curve, no path";
}

// A curve key that lists no points gives a path of no keys: the activated moveable follows
// nothing and goes on as a plain body.
TEST_F(Moveables, AStartSplineWithoutKeysIsNoPath) {
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"}, {"curve_spline", "0 ( )"}});
    crate->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(crate->GetStartSpline(), nullptr);
    EXPECT_EQ(crate->thinkFlags & THINK_GENERAL, 0);
    const zkVec3 before = crate->GetPhysics()->GetOrigin();
    for (int i = 0; i < 5; i++) {
        Frame();
    }
    // The crate starts at the height where it would rest on the floor, so it may stay or sink a
    // little; rising would mean that something still carried it.
    EXPECT_LE(crate->GetPhysics()->GetOrigin().z, before.z);
}

TEST_F(Moveables, ASaveDuringASplineFollowRestartsItFromTheSavedStart) {
    // No "initialSplineTime" is given, so the key times checked below, 1000 to 1300, also pin the
    // default of 300 ms.
    zkMoveable* crate = Spawn({{"origin", "0 0 -120"},
                               {"def_damage", "damage_crate"},
                               {"curve_spline", "4 ( 0 0 -120 40 0 -120 80 40 -120 80 80 -120 )"}});
    gameLocal.time = 1000;
    crate->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    gameLocal.time = 1100;
    crate->Think();
    const zkVec3 direction = crate->GetStartSplineDirection();
    const std::string bytes = Save();
    ASSERT_EQ(LoadOverTheHall(bytes), "");
    zkMoveable* restored = static_cast<zkMoveable*>(gameLocal.FindEntity("crate"));
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->GetStartSpline(), nullptr);
    // The keys must count from the activation before the save, not from the load; otherwise the
    // crate would travel the start of the path a second time.
    EXPECT_EQ(restored->GetStartSpline()->GetKeyTime(0), 1000.0f);
    EXPECT_EQ(restored->GetStartSpline()->GetKeyTime(3), 1300.0f);
    EXPECT_EQ(restored->GetStartSplineDirection(), direction);
    // The physics pointer has to lead to the body inside the restored object, since the address
    // from before the save means nothing now.
    EXPECT_EQ(restored->GetPhysics(), &restored->GetRigidBody());
    EXPECT_NE(restored->thinkFlags & THINK_GENERAL, 0);
    Frame();
    EXPECT_TRUE(restored->IsDamageEnabled());
}

TEST_F(Moveables, TheSnapshotIsTheBodysAlone) {
    zkMoveable* server = Spawn({{"origin", "10 20 -120"}}, "server");
    zkMoveable* client = Spawn({{"origin", "-50 0 -120"}}, "client");
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    const int bits = buffer.msg.GetNumBitsWritten();
    SnapshotBuffer bodyOnly;
    server->GetRigidBody().WriteToSnapshot(bodyOnly.Writing());
    // Equal bit counts mean the moveable adds nothing to its body's record. Any field added to one
    // of the snapshot methods breaks this and has to be added to the other in the same order.
    EXPECT_EQ(bits, bodyOnly.msg.GetNumBitsWritten());
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->GetPhysics()->GetOrigin(), zkVec3(10, 20, -120));
}

TEST_F(Moveables, AnOwnerNamedByItsKeyOwnsTheBodysClipModel) {
    zkEntity* thrower = SpawnNamed("thrower");
    zkMoveable* crate = Spawn({{"owner", "thrower"}});
    zkMoveable* orphan = Spawn({{"owner", "nobody"}}, "orphan");
    // A frame passes before the owners are read. "nobody" names no entity, so that crate's clip
    // model keeps a null owner and the map goes on.
    Frame();
    EXPECT_EQ(crate->GetPhysics()->GetClipModel()->GetOwner(), thrower);
    EXPECT_EQ(orphan->GetPhysics()->GetClipModel()->GetOwner(), nullptr) << "a missing owner is no error";
}

// ---------------------------------------------------------------------------

class MoveableItems : public Moveables {
protected:
    zkMoveableItem* SpawnItem(Keys keys, const char* name = "canister") {
        // The box is added last, so it wins over the 8-unit default and over any "clipmodel" the
        // test itself passes. The list is a copy; the caller's keys do not change.
        keys.push_back({"clipmodel", "models/test_box4"});
        return Spawn<zkMoveableItem>(keys, name);
    }
};

TEST_F(MoveableItems, AnItemWithoutACollisionModelStopsTheMap) {
    // As with the crate, the helper is avoided because it always supplies a collision model.
    zkDict args;
    args.Set("name", "nothing");
    args.Set("model", "models/none");
    try {
        gameLocal.SpawnEntityType(zkMoveableItem::Type, &args);
        ADD_FAILURE() << "spawned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkMoveableItem 'nothing': cannot load collision model models/none");
    }
}

TEST_F(MoveableItems, TheItemFallsOnItsBodyWithItsPickupBoxFollowing) {
    zkMoveableItem* item = SpawnItem({{"origin", "0 0 0"}, {"clipshrink", "7"}});
    EXPECT_FALSE(item->IsSpinning()) << "a moveable item never spins";
    EXPECT_EQ(item->GetPhysics()->GetContents(), CONTENTS_SHOOTABLE);
    EXPECT_EQ(item->GetPhysics()->GetClipMask(), CONTENTS_MASK_MOVEABLE_CLIP);
    // A "clipshrink" of 7 still takes only 0.25 off the 4 units, giving 3.75; for a crate the
    // key's value matters, for an item only its presence.
    EXPECT_NEAR(LargestX(*item->GetPhysics()->GetClipModel()), 3.75f, 1e-4f)
        << "any \"clipshrink\" shrinks an item by 0.25";
    const zkClipModel* trigger = item->GetPickupTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetContents(), CONTENTS_TRIGGER);
    EXPECT_EQ(trigger->GetBounds().max, zkVec3(16, 16, 16));
    EXPECT_EQ(trigger->GetEntity(), item);
    for (int i = 0; i < 200 && !item->IsAtRest(); i++) {
        Tick();
        item->Think();
    }
    EXPECT_TRUE(item->IsAtRest());
    EXPECT_NEAR(item->GetPhysics()->GetOrigin().z, -124.0f, 0.5f);
    // The box is moved before the body steps, so it may trail the body by one step. The check
    // therefore asks only that it came well down from 0, not that it matches the item's origin.
    EXPECT_LT(trigger->GetOrigin().z, -60.0f) << "the box was moved along before each step";
    // The pickup box stays upright however the body tumbles.
    EXPECT_EQ(trigger->GetAxis(), mat3Identity);
}

TEST_F(MoveableItems, APickedUpItemClosesItsBoxAndGoesOnceItsSoundHasPlayed) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    zkMoveableItem* item = SpawnItem({{"inv_name", "canister"}, {"inv_icon", "guis/canister"}, {"forcePickup", "1"}});
    // The multiplayer flag is set only around this one pickup, so the second item below is picked
    // up under single-player rules with the same player.
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(item->Pickup(player));
    gameLocal.isMultiplayer = false;
    EXPECT_TRUE(item->IsHidden());
    // The contents go to 0 so that the hidden item cannot be picked up again while it waits to
    // come back.
    EXPECT_EQ(item->GetPickupTrigger()->GetContents(), 0);
    EXPECT_EQ(Queued(item, EV_RespawnItem), 1) << "a multiplayer item comes back after twice its respawn time";
    EXPECT_EQ(Queued(item, EV_Remove), 0);
    EXPECT_EQ(player->inventory.pickupItemNames.Num(), 1);
    zkMoveableItem* single = SpawnItem({{"inv_name", "canister"}, {"forcePickup", "1"}}, "single");
    EXPECT_TRUE(single->Pickup(player));
    EXPECT_TRUE(single->IsHidden());
    EXPECT_EQ(Queued(single, EV_Remove), 1) << "in single player it goes once its sound has played";
    EXPECT_EQ(Queued(single, EV_RespawnItem), 0);
}

TEST_F(MoveableItems, GibbingKillingOrBlockingAMoverRemovesTheItemAtOnce) {
    zkMoveableItem* gibbed = SpawnItem({}, "gibbed");
    gibbed->ProcessEvent(&EV_Gib, "damage_gib");
    zkMoveableItem* killed = SpawnItem({{"takedamage", "1"}}, "killed");
    EXPECT_TRUE(killed->entityFlags.takedamage);
    // Inflictor and attacker may be null here. Damage is switched off in the same call, so further
    // hits cannot kill the item again while its removal is pending.
    killed->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_FALSE(killed->entityFlags.takedamage);
    zkMoveableItem* squeezed = SpawnItem({}, "squeezed");
    squeezed->BlockedByMover(SpawnNamed("door"));
    for (const zkEntity* ent : {static_cast<zkEntity*>(gibbed), static_cast<zkEntity*>(killed),
                                static_cast<zkEntity*>(squeezed)}) {
        // Exactly one removal may be queued, whichever of the three ways led to it. The event runs
        // in the next Frame, after which the pointers are dead and the check goes by name.
        EXPECT_EQ(Queued(ent, EV_ImmediateRemove), 1) << ent->GetName();
    }
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("gibbed"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("killed"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("squeezed"), nullptr);
}

// A plain item in the hall (floor at -128) falls at most 64 units, and lands on the floor within them.
TEST_F(Moveables, AnItemDroppedToTheFloorFallsAtMostSixtyFourUnits) {
    const auto dropped = [](const char* name, const char* origin) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", origin);
        zkEntity* item = gameLocal.SpawnEntityType(zkItem::Type, &args);
        // The bounds are set by hand since no model is given. They start at z = 0, so an item
        // lying on the floor has its origin at -128 itself and not above it.
        item->renderEntity.bounds = zkBounds(zkVec3(-4, -4, 0), zkVec3(4, 4, 8));
        item->ProcessEvent(&EV_DropToFloor);
        return item->GetPhysics()->GetOrigin();
    };
    // The floor is 128 below the first item, beyond its reach, so it ends at -64 in mid-air. The
    // second starts 28 above the floor and reaches it.
    EXPECT_EQ(dropped("high", "0 0 0"), zkVec3(0, 0, -64)) << "nothing within reach: the full 64 units";
    EXPECT_NEAR(dropped("low", "40 0 -100").z, -128.0f, 0.5f) << "resting on the floor";
}

TEST_F(MoveableItems, DropToFloorIsIgnoredByAMoveableItem) {
    zkMoveableItem* item = SpawnItem({{"origin", "0 0 40"}});
    item->ProcessEvent(&EV_DropToFloor);
    // No frame has run since the spawn, so the body has not begun to fall and an exact comparison
    // holds.
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(0, 0, 40));
}

TEST_F(MoveableItems, TheTrailStopsWhenThePoolSaysItIsOverAndTheSaveKeepsIt) {
    // The declaration is registered before the spawn, because the item looks up "smoke/none" from
    // its key while spawning.
    AddEmptyParticle("smoke/none");
    zkMoveableItem* item = SpawnItem({{"smoke_trail", "smoke/none"}});
    EXPECT_NE(item->GetSmokeTrail(), nullptr);
    // The smoke time is the moment the trail began. Zero is the mark for a trail that has ended,
    // as the last checks show.
    EXPECT_EQ(item->GetSmokeTime(), gameLocal.time);
    EXPECT_NE(item->thinkFlags & THINK_PARTICLES, 0);
    const std::string bytes = Save();
    ASSERT_EQ(LoadOverTheHall(bytes), "");
    zkMoveableItem* restored = static_cast<zkMoveableItem*>(gameLocal.FindEntity("canister"));
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->GetSmokeTrail(), nullptr);
    EXPECT_EQ(restored->GetPhysics(), &restored->GetRigidBody());
    ASSERT_NE(restored->GetPickupTrigger(), nullptr);
    // The pickup box has to come back from the save as a working trigger; without its contents the
    // loaded item could not be picked up.
    EXPECT_EQ(restored->GetPickupTrigger()->GetContents(), CONTENTS_TRIGGER);
    // The declaration has no stages, so the pool reports the trail finished.
    Tick();
    restored->Think();
    EXPECT_EQ(restored->GetSmokeTime(), 0);
    EXPECT_EQ(restored->thinkFlags & THINK_PARTICLES, 0);
}

}  // namespace
