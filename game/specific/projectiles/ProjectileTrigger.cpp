// The trigger projectile's landing and the thrown wrench.

#include "game/specific/projectiles/ProjectileTrigger.h"

#include <algorithm>

#include "game/actors/Actor.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

namespace {
constexpr int ALL_SOUND_CHANNELS = 0;

// A zero vector comes back unchanged, so a shot that lands without velocity gives SpawnDebris a
// zero direction and no division by zero length.
zkVec3 Normalised(zkVec3 v) {
    if (v.LengthSqr() != 0.0f) {
        v.Normalize();
    }
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Trigger projectile

wqProjectileTrigger::~wqProjectileTrigger() = default;

// Builds the trigger from this shot's keys: "trigger_damage", "trigger_min" and "trigger_max"
// become the damage, mins and maxs of the new entity, so one trigger definition can serve several
// shots.
void wqProjectileTrigger::SpawnDamageTrigger() {
    zkDict args;
    args.Set("def_damage", spawnArgs.GetString("trigger_damage", ""));
    args.Set("mins", spawnArgs.GetString("trigger_min", ""));
    args.Set("maxs", spawnArgs.GetString("trigger_max", ""));
    args.Set("snd_loop", spawnArgs.GetString("snd_loop", ""));
    // The trigger's burst is the shot's own explosion sound; a shot without one lets the loop start it.
    args.Set("snd_explode", spawnArgs.GetString("snd_explode", spawnArgs.GetString("snd_loop", "")));
    // Spawn arguments are text, so position and axis are rounded to two decimals: 12.346 becomes
    // 12.35.
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    zkEntity* trigger = gameLocal.SpawnObject(spawnArgs.GetString("def_trigger", ""), &args);
    // If nothing could be spawned, the landing still goes on with its effects and removal; only
    // the trigger and its sounds are missing.
    if (trigger == nullptr) {
        return;
    }
    const float life = spawnArgs.GetFloat("remove_time", "5");
    trigger->PostEventSec(&EV_Remove, life);
    // The sound ends one second before the entity does: with the default 5, silence comes at 4 s
    // and removal at 5 s.
    trigger->PostEventSec(&EV_StopSound, life - 1.0f, ALL_SOUND_CHANNELS, 0);
    // Burst and loop use separate channels, so starting the loop does not cut the burst off.
    trigger->StartSound("snd_explode", SOUND_CHANNEL_VOICE, 0, true, nullptr);
    trigger->StartSound("snd_loop", SOUND_CHANNEL_BODY, 0, true, nullptr);
}

// The contact is processed once: the hit is damaged and sounded a single time.
void wqProjectileTrigger::Event_TriggerCollision(traceResult_t* trace, const zkVec3* velocity) {
    ProcessCollision(*trace, *velocity);
    // A shot that is already finished leaves no trigger, effects or debris, and answers 0 instead
    // of 1.
    if (state == FIZZLED || state == EXPLODED || state == COLLIDED) {
        zkThread::ReturnInt(0);
        return;
    }
    // The trigger is the server's: a client replaying the landing would leave a second one of its own.
    if (!gameLocal.isClient) {
        SpawnDamageTrigger();
    }
    SpawnExplosionFx(trace);
    SpawnDebris(trace->c.normal, Normalised(*velocity));
    // This state makes the test above turn away any later contact while the shot waits for
    // removal, so one landing leaves one trigger.
    state = EXPLODED;
    // The definitions give this number in seconds for the trigger; the shot itself reads it as ms.
    RemoveProjectile(spawnArgs.GetInt("remove_time", "5"));
    zkThread::ReturnInt(1);
}

// One handler serves the whole list of solid matters, while chaff also gets the base class's allow
// handler.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileTrigger)
    WQ_SOLID_MATTERS(WQ_ON_COLLISION, wqProjectileTrigger::Event_TriggerCollision)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Wrench

wqProjectileWrench::~wqProjectileWrench() = default;

// In single player, a player's hit on an actor also stamps the weapon. The base damage follows in
// every case, whether or not a weapon was marked.
void wqProjectileWrench::ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit) {
    zkEntity* thrower = GetOwner();
    if (!gameLocal.isMultiplayer && thrower != nullptr && thrower->IsType(wqPlayer::Type) && hit != nullptr &&
        hit->IsType(zkActor::Type)) {
        zkEntity* weapon = static_cast<wqPlayer*>(thrower)->GetWeaponEntity();
        if (weapon != nullptr) {
            // The parameter holds the negative game time in seconds: a hit at 12500 ms stores
            // -12.5. A material that adds it to its clock thus counts from 0 at the moment of the
            // hit.
            weapon->SetShaderParm(HIT_MARK_PARM, -static_cast<float>(gameLocal.time) * 0.001f);
        }
    }
    wqProjectile::ApplyHitDamage(trace, velocity, hit);
}

void wqProjectileWrench::Event_WrenchCollision(traceResult_t* trace, const zkVec3* velocity) {
    gameLocal.AlertAI(GetOwner());
    // A pending timed explosion must not go off once the wrench has landed.
    CancelEvents(&EV_Explode);
    // The collision result serves as the removal delay; a negative one is raised to 0, which
    // removes the wrench without delay.
    RemoveProjectile(std::max(0, ProcessCollision(*trace, *velocity)));
    // Set last, so this state stands whatever the calls before it left.
    state = COLLIDED;
    zkThread::ReturnInt(1);
}

// Flesh and liquid go to the base handlers, so the alert and the cancelled explosion apply only to
// the other matters listed.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileWrench)
    WQ_ON_COLLISION(flesh, wqProjectile::Event_DefaultCollision)
    WQ_ON_COLLISION(liquid, wqProjectile::Event_LiquidCollision)
    WQ_ON_COLLISION(metal, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(altmetal, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(wood, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(stone, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(glass, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(cardboard, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(tile, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(forcefield, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(pipe, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(wallwalk, wqProjectileWrench::Event_WrenchCollision)
    WQ_ON_COLLISION(chaff, wqProjectileWrench::Event_WrenchCollision)
ZK_END_CLASS
