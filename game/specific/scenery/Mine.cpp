/*
 * Runs the life of an explosive mine and of the spawner that keeps a volume stocked with them.
 * Collisions, shoves and death post an event that leads to wqMine::Explode, while an outside
 * trigger reaches it straight from the event table. Explode fires targets, hides the mine and
 * posts the splash damage, followed by either removal or reappearance. Mine and spawner are linked
 * by an entity handle: a mine being removed reports to its spawner, which lowers its count and
 * posts the next spawn. One kind of event, EV_WqSpawnMine, carries the timed spawning, and it is
 * cancelled before being posted again.
 */
#include "game/specific/scenery/Mine.h"

#include "baselib/math/Random.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/doors/GameForceField.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;
extern const zkEventDef EV_Show;

ZK_CLASS_DECLARATION(wqMoveable, wqMine)
    ZK_EVENT(EV_Activate, wqMine::Explode)
    ZK_EVENT(EV_WqExplodeDamage, wqMine::Event_ExplodeDamage)
    ZK_EVENT(EV_ImmediateRemove, zkEntity::Event_ImmediateRemove)
    ZK_EVENT(EV_WqExplodedby, wqMine::Explode)
    ZK_EVENT(EV_WqMineHover, wqMine::Event_MineHover)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqMineSpawner)
    ZK_EVENT(EV_Activate, wqMineSpawner::Event_Activate)
    ZK_EVENT(EV_WqSpawnMine, wqMineSpawner::ForwardSpawnMine)
    ZK_EVENT(EV_ImmediateRemove, zkEntity::Event_ImmediateRemove)
ZK_END_CLASS

namespace {

// One value of the keys with the prefix, picked by the game's generator; "" when there is none.
zkStr PickPrefixedValue(const zkDict& args, const char* prefix) {
    zkRandom random(static_cast<int>(gameLocal.random));
    const zkStr value = args.CollectPrefixedValues(prefix, random, "");
    // The local generator advanced its own copy of the seed. Without writing it back, the next
    // call would start from the same seed and pick the same value again.
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}
}  // namespace

// ---------------------------------------------------------------------------
// Mine

wqMine::~wqMine() = default;

// Reads the mine's keys once and sets up physics, sounds and the optional growth. The gravity has
// to be set before the zero gravity test further down, which looks at the result.
void wqMine::Spawn() {
    spawner = 0;
    entityFlags.takedamage = (spawnArgs.GetInt("takedamage", "1") != 0);

    zkVec3 gravityDir = gameLocal.GetGravity();
    const float worldGravity = gravityDir.Length();
    // A world without gravity has no direction to normalise. The vector then stays zero, and the
    // "gravity" key cannot give the mine any pull.
    if (worldGravity > 0.0f) {
        gravityDir /= worldGravity;
    }
    // The key replaces only the strength, never the direction. With world gravity (0, 0, -800) and
    // "gravity" "400" the mine gets (0, 0, -400); without the key it keeps the world's strength,
    // rounded to two decimals.
    const float magnitude = spawnArgs.GetFloat("gravity", FormatTemp("%.2f", worldGravity));
    GetPhysics()->SetGravity(gravityDir * magnitude);

    scalingIn = (spawnArgs.GetInt("scalein", "0") != 0);
    if (scalingIn) {
        scaleIn.Init(static_cast<float>(gameLocal.time), SCALE_IN_MS, SCALE_IN_FROM, 1.0f);
        BecomeActive(THINK_SCALE_IN);
    }
    if (spawnArgs.FindKey("snd_spawn") != nullptr) {
        StartSound("snd_spawn", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    if (spawnArgs.FindKey("snd_idle") != nullptr) {
        StartSound("snd_idle", SOUND_CHANNEL_IDLE_LOOP, 0, false, nullptr);
    }
    detonateOnCollision = (spawnArgs.GetInt("DetonateOnCollision", "0") != 0);
    damageOnCollision = (spawnArgs.GetInt("DamageOnCollision", "0") != 0);
    exploded = false;
    // Zero gravity is accepted, and merely reported, since a floating mine is a valid setup. The
    // "nodrop" key marks it as intended and silences the warning.
    if (!(spawnArgs.GetInt("nodrop", "0") != 0) && GetPhysics()->GetGravity() == vec3Zero) {
        gameLocal.Warning("zero grav object without nodrop will not move: %s", GetName());
    }
    // Decided once, at spawn. Turning detonation on later through SetDetonateOnCollision arms the
    // collision code but creates no trigger.
    if (detonateOnCollision) {
        SpawnProximityTrigger();
    }
}

// The trigger gets the mine's name both as its target and as the entity to bind to, so firing it
// comes back as EV_Activate and ends in Explode. The size comes from the mine's own keys.
void wqMine::SpawnProximityTrigger() {
    zkDict args;
    args.Set("target", GetName());
    args.Set("bind", GetName());
    args.Set("mins", spawnArgs.GetString("triggerMins", ""));
    args.Set("maxs", spawnArgs.GetString("triggerMaxs", ""));
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    gameLocal.SpawnObjectOfKey(this, "def_trigger", &args);
}

// The field order here is the file format and must match Restore exactly. The spawner is written
// as an object, because the handle is rebuilt on loading.
void wqMine::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(GetSpawner());
    savefile->WriteBool(detonateOnCollision);
    savefile->WriteBool(damageOnCollision);
    WriteInterpolate(savefile, scaleIn);
    savefile->WriteBool(scalingIn);
    savefile->WriteBool(exploded);
}

void wqMine::Restore(zkRestoreGame* savefile) {
    wqMineSpawner* owner = nullptr;
    savefile->ReadObject(owner);
    spawner = gameLocal.HandleOf(owner);
    savefile->ReadBool(detonateOnCollision);
    savefile->ReadBool(damageOnCollision);
    ReadInterpolate(savefile, scaleIn);
    savefile->ReadBool(scalingIn);
    savefile->ReadBool(exploded);
}

// The unchecked cast relies on the handle being set only from a wqMineSpawner pointer, in
// SetSpawner and Restore. Callers test the result for null, as a mine placed in the map has no
// spawner.
wqMineSpawner* wqMine::GetSpawner() const {
    return static_cast<wqMineSpawner*>(gameLocal.EntityForHandle(spawner));
}

void wqMine::SetSpawner(wqMineSpawner* owner) { spawner = gameLocal.HandleOf(owner); }

// Reports to the spawner before the entity goes away, then clears the handle so that the same mine
// cannot be counted down twice.
void wqMine::ImmediateRemove() {
    if (wqMineSpawner* owner = GetSpawner()) {
        owner->MineRemoved();
    }
    spawner = 0;
    zkEntity::ImmediateRemove();
}

// Shuttle force fields let mines through. A trace that names no entity still counts as a
// collision.
bool wqMine::AllowCollision(const traceResult_t& trace) {
    const zkEntity* hit = gameLocal.GetTraceEntity(trace);
    return hit == nullptr || !hit->IsType(wqShuttleForceField::Type);
}

void wqMine::Think() {
    // SpawnMineAt raises THINK_SCALE_IN on every mine it accepts, with or without "scalein", so
    // the flag alone does not prove that a growth is running; scalingIn does.
    if ((thinkFlags & THINK_SCALE_IN) != 0 && scalingIn) {
        const float now = static_cast<float>(gameLocal.time);
        // A growth begun at time 5000 lasts 2000 ms, so the first think at 7000 or later takes
        // this branch. It passes 0 to the modifier rather than the final scale of 1.
        if (now >= scaleIn.startTime + scaleIn.duration) {
            ApplyModifier(MODIFIER_SCALE, 0.0f, 0.0f);
            scalingIn = false;
            BecomeInactive(THINK_SCALE_IN);
        } else {
            ApplyModifier(MODIFIER_SCALE, scaleIn.ValueAt(now), 0.0f);
        }
    }
    RunPhysics();
    PresentRenderEntity();
}

bool wqMine::Collide(const traceResult_t& trace, const zkVec3& velocity) { return MineCollide(trace, velocity); }

// Returns true only when the contact sets the mine off. The decal and the contact damage are
// independent of that, and each depends on its own keys.
bool wqMine::MineCollide(const traceResult_t& trace, const zkVec3& velocity) {
    const zkStr material = PickPrefixedValue(spawnArgs, "mtr_decal");
    if (material.Length() > 0) {
        gameLocal.ProjectDecal(trace.c.point, -trace.c.normal, spawnArgs.GetFloat("decal_trace", "128.0"), true,
                               spawnArgs.GetFloat("decal_size", "6.0"), material.c_str(), 0.0f);
    }
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (damageOnCollision && hit != nullptr && spawnArgs.FindKey("def_damage") != nullptr) {
        hit->Damage(this, gameLocal.worldEntity, velocity, spawnArgs.GetString("def_damage"), 1.0f, 0);
    }
    if (!detonateOnCollision) {
        return false;
    }
    // Posted instead of called, so the collision code finishes before the mine is hidden and loses
    // its contents. Several contacts may each post one; Explode turns the later ones away.
    PostEventMS(&EV_WqExplodedby, 0, static_cast<zkEntity*>(this));
    return true;
}

void wqMine::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    // The impulse is mass times velocity: a mine of mass 50 met by an actor moving at 200 receives
    // 10000. The original zero impulse is still passed on at the end.
    if (impulse == vec3Zero && ent != nullptr && ent->IsType(zkActor::Type)) {
        // Walked into: the mine is shoved along at the actor's own speed.
        wqMoveable::ApplyImpulse(ent, id, point, GetPhysics()->GetMass() * ent->GetPhysics()->GetLinearVelocity(0));
    }
    if (detonateOnCollision) {
        PostEventMS(&EV_WqExplodedby, 0, static_cast<zkEntity*>(this));
    }
    wqMoveable::ApplyImpulse(ent, id, point, impulse);
}

void wqMine::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                    float damageScale, int location) {
    // Calls the zkEntity version directly, passing over the one of wqMoveable.
    zkEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqMine::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                    int /*location*/) {
    // Switched off at once, because the explosion only comes with the posted event and further
    // hits before then must not kill the mine again. The attacker travels along as the activator
    // and is later credited with the splash.
    entityFlags.takedamage = false;
    PostEventMS(&EV_WqExplodedby, 0, attacker);
}

void wqMine::Explode(zkEntity* activator) {
    const int splashDelay = SecondsToMs(spawnArgs.GetFloat("splash_damage_delay", "0.5"));
    // Two guards, for two cases: exploded stops a mine awaiting removal, while a respawning mine
    // has that flag cleared again and is held back by being hidden until EV_Show.
    if (exploded || IsHidden()) {
        return;
    }
    // Set before the targets fire, so that a chain of targets leading back to this mine ends at
    // the check above instead of recursing.
    exploded = true;
    ActivateTargets(activator);
    if (spawnArgs.GetInt("respawn", "0") != 0) {
        // Killed may have switched damage off, so it is restored for the mine's next life. The
        // contents are left as they were in this branch.
        entityFlags.takedamage = true;
        PostEventSec(&EV_Show, spawnArgs.GetFloat("respawn_delay", "2"));
        exploded = false;
    } else {
        // Removal must follow the splash event, which needs the entity to exist. With the default
        // delay of 0.5 seconds the splash comes at 500 ms and the removal at 2000 ms.
        PostEventMS(&EV_ImmediateRemove, splashDelay + REMOVE_AFTER_SPLASH_MS);
        GetPhysics()->SetContents(0, -1);
        entityFlags.takedamage = false;
    }
    Hide();
    RemoveBinds();
    StopSound(SOUND_CHANNEL_IDLE_LOOP, false);
    StartSound("snd_explode", SOUND_CHANNEL_ANY, 0, false, nullptr);

    const char* debris = spawnArgs.GetString("def_debrisspawner", "");
    if (debris[0] != '\0') {
        wqUtils::SpawnDebris(debris, GetPhysics()->GetOrigin(), nullptr, nullptr, wqUtils::NO_POWER, false, nullptr, nullptr);
    }
    wqFxInfo info;
    info.SetNormal(GetPhysics()->GetAxis()[2]);
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_detonate", GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr, true);
    if (spawnArgs.FindKey("def_splash_damage") != nullptr) {
        PostEventMS(&EV_WqExplodeDamage, splashDelay, activator);
    }
}

void wqMine::Event_ExplodeDamage(zkEntity* attacker) {
    // The position is read when the event runs, not when the explosion began.
    gameLocal.RadiusDamage(GetPhysics()->GetOrigin(), this, attacker, this, this,
                           spawnArgs.GetString("def_splash_damage", ""), 1.0f);
}

// Stops only the travel; any spin the spawner gave continues.
void wqMine::Event_MineHover() { GetPhysics()->SetLinearVelocity(vec3Zero, 0); }

// ---------------------------------------------------------------------------
// Mine spawner

wqMineSpawner::~wqMineSpawner() = default;

void wqMineSpawner::Spawn() {
    mineCount = 0;
    population = spawnArgs.GetInt("population", "0");
    spawnArgs.GetVector("velocity", "0 0 0", spawnVelocity);
    spawnArgs.GetVector("avelocity", "0 0 0", spawnAngularVelocity);
    randomDirection = (spawnArgs.GetInt("randdir", "0") != 0);
    randomRotation = (spawnArgs.GetInt("randrot", "0") != 0);
    spawnDelay = SecondsToMs(spawnArgs.GetFloat("spawndelay", "0"));
    // The lengths are kept apart because random directions overwrite the vectors on each spawn. A
    // "velocity" of "30 40 0" gives a speed of 50, whichever way later mines fly.
    spawnSpeed = spawnVelocity.Length();
    spawnAngularSpeed = spawnAngularVelocity.Length();
    spawning = (spawnArgs.GetInt("start_on", "0") != 0);
    GetPhysics()->SetContents(0);
    if (population > 0 && spawning) {
        PostEventMS(&EV_WqSpawnMine, START_DELAY_MS);
    }
    BecomeActive(THINK_GENERAL);
}

void wqMineSpawner::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(mineCount);
    savefile->WriteInt(population);
    savefile->WriteVec3(spawnVelocity);
    savefile->WriteVec3(spawnAngularVelocity);
    savefile->WriteBool(randomDirection);
    savefile->WriteBool(randomRotation);
    savefile->WriteFloat(spawnSpeed);
    savefile->WriteFloat(spawnAngularSpeed);
    savefile->WriteInt(spawnDelay);
    savefile->WriteBool(spawning);
}

void wqMineSpawner::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(mineCount);
    savefile->ReadInt(population);
    savefile->ReadVec3(spawnVelocity);
    savefile->ReadVec3(spawnAngularVelocity);
    savefile->ReadBool(randomDirection);
    savefile->ReadBool(randomRotation);
    savefile->ReadFloat(spawnSpeed);
    savefile->ReadFloat(spawnAngularSpeed);
    savefile->ReadInt(spawnDelay);
    savefile->ReadBool(spawning);
}

void wqMineSpawner::CancelSpawns() { CancelEvents(&EV_WqSpawnMine); }

void wqMineSpawner::ScheduleNextSpawn() {
    if (spawning && mineCount < population) {
        // Cancelling first keeps at most one spawn pending, however many removals call this in a
        // row.
        CancelSpawns();
        PostEventMS(&EV_WqSpawnMine, spawnDelay);
    }
}

void wqMineSpawner::MineRemoved() {
    mineCount--;
    ScheduleNextSpawn();
}

void wqMineSpawner::Event_Activate(zkEntity* /*activator*/) {
    // With "limit_triggers" each activation makes at most one mine, and none once the population
    // is reached. As spawning is off, removed mines are not replaced.
    if (spawnArgs.GetInt("limit_triggers", "0") != 0) {
        spawning = false;
        CancelSpawns();
        if (mineCount < population) {
            Event_SpawnMine();
        }
        return;
    }
    // Otherwise activation toggles the spawner. A population of 0 never takes the off branch: each
    // activation then makes one mine, and ScheduleNextSpawn adds none, as the count is not below
    // 0.
    if (spawning && population != 0) {
        spawning = false;
        CancelSpawns();
    } else {
        spawning = true;
        Event_SpawnMine();
    }
}

void wqMineSpawner::EnterDormancy() { CancelSpawns(); }

// The delay starts afresh on waking; time already waited before dormancy is not credited.
void wqMineSpawner::LeaveDormancy() { ScheduleNextSpawn(); }

void wqMineSpawner::ImmediateRemove() {
    const bool explode = (spawnArgs.GetInt("explode_on_remove", "0") != 0);
    // By slot, the count read again each pass: the debris of an explosion takes new slots, and no mine.
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(wqMine::Type)) {
            continue;
        }
        auto* mine = static_cast<wqMine*>(ent);
        if (mine->GetSpawner() != this) {
            continue;
        }
        // Detached before anything else, so the mine's own later removal does not report to a
        // spawner that is gone.
        mine->SetSpawner(nullptr);
        if (explode) {
            mine->Explode(nullptr);
        }
    }
    zkEntity::ImmediateRemove();
}

void wqMineSpawner::Event_SpawnMine() {
    if (entityFlags.isDormant) {
        return;
    }
    const zkBounds& abs = GetPhysics()->GetAbsBounds(-1);
    // A spawner narrower than twice the margin draws from the crossed-over interval, as it always has.
    const zkBounds area(abs.min + zkVec3(EDGE_MARGIN, EDGE_MARGIN, EDGE_MARGIN),
                        abs.max - zkVec3(EDGE_MARGIN, EDGE_MARGIN, EDGE_MARGIN));
    const zkVec3 point = wqUtils::RandomPointInBounds(area);
    const bool free = (spawnArgs.GetInt("force_spawn", "0") != 0) ||
                      wqUtils::DefFitsAt(spawnArgs.GetString("def_mine", ""), point, mat3Identity, CONTENTS_SOLID,
                                         nullptr);
    // A blocked spot is tried again after 500 ms with a new random point, but only while spawning.
    // A single triggered spawn that finds no room is dropped.
    if (!free) {
        if (spawning && mineCount < population) {
            CancelSpawns();
            PostEventMS(&EV_WqSpawnMine, RETRY_DELAY_MS);
        }
        return;
    }
    if (randomDirection) {
        spawnVelocity = wqUtils::RandomVector() * spawnSpeed;
    }
    if (randomRotation) {
        spawnAngularVelocity = wqUtils::RandomVector() * spawnAngularSpeed;
    }
    SpawnMineAt(point);
    // Counted before scheduling: with a population of 3, going from 2 to 3 must post no further
    // spawn.
    mineCount++;
    ScheduleNextSpawn();
}

void wqMineSpawner::SpawnMineAt(const zkVec3& point) {
    zkDict args;
    args.Set("origin", point.ToString(2));
    zkEntity* ent = gameLocal.SpawnObjectOfKey(this, "def_mine", &args);
    if (ent == nullptr) {
        return;
    }
    ActivateTargets(this);
    if (!ent->IsType(wqMine::Type)) {
        // Only a mine reports its removal back; anything else would never be replaced.
        gameLocal.Warning("wqMineSpawner '%s': def_mine '%s' is not a wqMine", GetName(),
                          spawnArgs.GetString("def_mine", ""));
        ent->PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    auto* mine = static_cast<wqMine*>(ent);
    mine->SetSpawner(this);
    mine->GetPhysics()->SetLinearVelocity(spawnVelocity, 0);
    mine->GetPhysics()->SetAngularVelocity(spawnAngularVelocity, 0);
    mine->BecomeActive(wqMine::THINK_SCALE_IN);
    // A missing or zero "stop_delay" posts nothing, and the mine keeps the motion it was given.
    const float stopDelay = spawnArgs.GetFloat("stop_delay", "0");
    if (stopDelay > 0.0f) {
        mine->PostEventSec(&EV_WqMineHover, stopDelay);
    }
}
