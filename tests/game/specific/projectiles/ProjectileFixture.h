/*
 * Spawns projectiles and targets in a room and records what the game does to them, so that tests
 * can check calls as well as results. The probe overrides virtual calls of wqProjectile: Explode
 * and DispatchCollision note their arguments and pass them on, while the sound and effect calls
 * are answered here without reaching the base. ShotTarget records hits and does nothing else with
 * them. The room builds both through gameLocal with a spawnclass key, and a shot goes through
 * spawn, Create and Launch in that order. All tests share the global gameLocal, so its clock is
 * set by hand and its network flags are cleared after each test.
 */
#ifndef TESTS_GAME_SPECIFIC_WEAPONS_PROJECTILEFIXTURE_H
#define TESTS_GAME_SPECIFIC_WEAPONS_PROJECTILEFIXTURE_H

// The box room (walls at +-128, floor at -128) with the projectile test
// definitions, a projectile whose sounds and inner state a test can read,
// and a target that notes the damage and impulses it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/GameTestFixture.h"

// The game projectile with its sounds noted; a sound shader started plays
// for soundLengthMs (none plays while that is 0).
class ProjectileProbe : public wqProjectile {
    ZK_CLASS_PROTOTYPE(ProjectileProbe)

public:
    bool StartSound(const char* soundName, int channel, int, bool, int* length) override {
        sounds.push_back(soundName);
        // The name is noted even when the definition has no such key. With soundLengthMs at 700, a
        // key that exists reports 700 and a missing one reports 0.
        if (length != nullptr) {
            *length = spawnArgs.FindKey(soundName) != nullptr ? soundLengthMs : 0;
        }
        return spawnArgs.FindKey(soundName) != nullptr && channel == SOUND_CHANNEL_BODY;
    }
    bool StartSoundShader(const zkSoundShader*, int channel, int, bool, int* length) override {
        // The shader pointer is not looked at, so a test can tell these sounds apart by channel
        // number alone, such as "shader 3" for channel 3.
        sounds.push_back("shader " + std::to_string(channel));
        if (length != nullptr) {
            *length = soundLengthMs;
        }
        return soundLengthMs > 0;
    }
    void Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs) override {
        // An explosion without a contact adds nothing here, so explodeTraces can be shorter than
        // the number of Explode calls.
        if (trace != nullptr) {
            explodeTraces.push_back(*trace);
        }
        wqProjectile::Explode(trace, velocity, removeDelayMs);
    }
    bool DispatchCollision(const traceResult_t& trace, const zkVec3& velocity) override {
        // Noted before the base runs, because handling the contact can change state; the entry
        // keeps the state in which the contact arrived.
        dispatched.push_back({trace, velocity, state});
        return wqProjectile::DispatchCollision(trace, velocity);
    }
    void SpawnFxAndNotify(const char* fxName, const zkVec3&, const zkMat3&, const wqFxInfo*, const zkEventDef*,
                          bool) override {
        // The base is not called, so the name is all that remains of the effect.
        effects.push_back(fxName);
    }
    void SetState(int newState) { state = newState; }
    float ThrustForce() const { return thrustForce; }
    int ThrustEndTime() const { return thrustEndTime; }
    uint8_t Flags() const { return flagBits; }

    std::vector<std::string> sounds;
    std::vector<std::string> effects;
    std::vector<traceResult_t> explodeTraces;
    struct Dispatch {
        traceResult_t trace;
        zkVec3 velocity;
        int state;
    };
    std::vector<Dispatch> dispatched;
    int soundLengthMs = 0;
};

// Notes every hit: damage definition, inflictor, attacker, direction, location and impulses.
class ShotTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(ShotTarget)

public:
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName, float scale,
                int location) override {
        // Nothing is taken from health, so one target can receive any number of hits and still be
        // there to be asked about them.
        damage.push_back({damageDefName, inflictor, attacker, dir, scale, location});
    }
    void ApplyImpulse(zkEntity*, int id, const zkVec3& point, const zkVec3& impulse) override {
        impulses.push_back({id, point, impulse});
    }
    void AddDamageEffect(const traceResult_t&, const zkVec3&, const char* damageDefName, bool broadcast) override {
        effects.push_back(std::string(damageDefName) + (broadcast ? " broadcast" : " local"));
    }

    struct Hit {
        std::string def;
        // These are plain pointers: after the entity is removed they may be compared but not
        // followed.
        zkEntity* inflictor;
        zkEntity* attacker;
        zkVec3 dir;
        float scale;
        int location;
    };
    struct Impulse {
        int id;
        zkVec3 point;
        zkVec3 impulse;
    };
    std::vector<Hit> damage;
    std::vector<Impulse> impulses;
    std::vector<std::string> effects;
};

class ProjectileRoom : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    void SetUp() override {
        MoverWorld::SetUp();
        decls.AddDefinitions(ReadTestData("game/def/projectiles.def"));
    }
    void TearDown() override {
        // gameLocal outlives the test, so a flag left set here would turn the next test into a
        // multiplayer or client game.
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        gameLocal.isMultiplayer = false;
        MoverWorld::TearDown();
    }

    // A projectile of the definition, spawned as the probe class, not yet
    // created; unnamed ones are "shot", "shot_2", "shot_3" and so on.
    ProjectileProbe* SpawnShot(const char* defName, const char* name = nullptr) {
        zkDict args;
        args.Set("classname", defName);
        args.Set("spawnclass", "ProjectileProbe");
        // A named shot uses up a number too: after one called "rocket", the next unnamed shot is
        // "shot_2".
        shotsSpawned++;
        const std::string numbered = shotsSpawned == 1 ? "shot" : "shot_" + std::to_string(shotsSpawned);
        args.Set("name", name != nullptr ? name : numbered.c_str());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        // The cast holds because spawnclass above names the probe. EXPECT_TRUE does not end the
        // function, so after a failed spawn the caller gets null.
        return static_cast<ProjectileProbe*>(ent);
    }

    // Spawned, created and launched from the origin along the axis.
    ProjectileProbe* Shoot(const char* defName, const zkVec3& origin = vec3Zero,
                                  const zkMat3& axis = mat3Identity, zkEntity* owner = nullptr,
                                  const zkVec3& push = vec3Zero, float timeSinceFire = 0.0f) {
        ProjectileProbe* shot = SpawnShot(defName);
        shot->Create(owner, origin, axis);
        shot->Launch(origin, axis, push, timeSinceFire, 1.0f, 1.0f);
        return shot;
    }

    static ShotTarget* SpawnTarget(const char* name, const zkVec3& origin, const char* matter = nullptr) {
        zkDict args;
        // The definition is borrowed for its classname; spawnclass decides which class is built.
        args.Set("classname", "light");
        args.Set("spawnclass", "ShotTarget");
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        if (matter != nullptr) {
            args.Set("matter", matter);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        GiveBox(ent, Cube(16.0f), 1);
        ent->entityFlags.takedamage = true;
        return static_cast<ShotTarget*>(ent);
    }

    // A contact with the entity at the point, facing back along x.
    static traceResult_t HitOn(const zkEntity* ent, const zkVec3& point, int contactId = 0) {
        // Fields not set below stay zero. A fraction below 1 is what marks the trace as having hit
        // something.
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.endpos = point;
        trace.endAxis = mat3Identity;
        trace.c.point = point;
        trace.c.normal.Set(-1.0f, 0.0f, 0.0f);
        trace.c.entityNum = ent->entityNumber;
        trace.c.contactId = contactId;
        return trace;
    }

    // The clock set to the time and the events due by then run.
    static void At(int time) {
        // The clock jumps straight to the time and no entity thinks on the way; a test that needs
        // movement or thrust calls Think or Ticker itself.
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // Asked by handle because a pointer to a removed entity can no longer be used; take the handle
    // while the entity lives.
    static bool Exists(int handle) { return gameLocal.EntityForHandle(handle) != nullptr; }

    // The game error a call raises, "" when none.
    template <class Call>
    static std::string GameError(Call call) {
        try {
            call();
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    // Gives "" when the save loads, "load refused" when the game returns false, and the error's
    // text when it throws. The file reads from bytes, which has to stay unchanged until the call
    // returns.
    std::string LoadOverTheHall(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // As members, this setting and the shot counter belong to one test: gtest builds a new fixture
    // for each, so numbering starts again at "shot".
    ScopedCVarValue lights{g_projectileLights, 1};
    int shotsSpawned = 0;
};

#endif
