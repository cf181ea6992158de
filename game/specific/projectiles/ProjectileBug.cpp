// The bug, the bug trigger and the cocoon: homing shots that bounce, and a shot that lingers as a trigger.

#include "game/specific/projectiles/ProjectileBug.h"

#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Size of the stack array that NearestBugTrigger fills. It is also passed as the query's limit, so
// the two must stay the same number.
constexpr int MAX_BUG_CANDIDATES = 4096;
constexpr float NO_BUG_TRIGGER_DISTANCE = 9999999.0f;
}  // namespace

// ---------------------------------------------------------------------------
// Bug

wqProjectileBug::~wqProjectileBug() = default;

// Runs after the member default and replaces it, so a def without the key still gets 200.
void wqProjectileBug::Spawn() { enemyRadius = spawnArgs.GetFloat("enemy_radius", "200"); }

void wqProjectileBug::Save(zkSaveGame* savefile) const { savefile->WriteFloat(enemyRadius); }

// Reads back exactly what Save wrote. A field added to one must go into the other at the same
// position, or later reads shift.
void wqProjectileBug::Restore(zkRestoreGame* savefile) { savefile->ReadFloat(enemyRadius); }

// Players come first: a bug trigger is looked for when no client within enemyRadius passes
// EvaluateCandidate. Besides returning a target, this changes the shot's clip contents when it
// falls back to a trigger, so calling it is not a pure query.
zkEntity* wqProjectileBug::FindEnemy() {
    zkEntity* best = nullptr;
    float bestAlignment = 0.0f;
    float bestDistance = MAX_ENEMY_DISTANCE;
    const zkVec3& origin = GetPhysics()->GetOrigin();
    for (int i = 0; i < gameLocal.numClients && i < MAX_GENTITIES; i++) {
        zkEntity* client = gameLocal.entities[i];
        // Client slots can be empty, hence the null test. The radius is inclusive: with 200, a
        // player at exactly 200 units is evaluated and one at 201 is not.
        if (client != nullptr && (client->GetPhysics()->GetOrigin() - origin).Length() <= enemyRadius) {
            // best, bestAlignment and bestDistance carry over from one client to the next, so each
            // candidate is measured against the best so far.
            EvaluateCandidate(client, best, bestAlignment, bestDistance);
        }
    }
    if (best != nullptr) {
        return best;
    }
    zkEntity* trigger = NearestBugTrigger();
    if (trigger != nullptr) {
        // An actor marked as a bug trigger is flown into; anything else is only blocked by shot clips.
        rigidBody.SetContents(trigger->IsType(zkActor::Type) ? 0 : CONTENTS_SHOTCLIP);
    }
    return trigger;
}

// Picks the closest marked entity among those touching a cube around the shot. The distance is not
// checked against the key afterwards, so the reach is a box and not a sphere: with
// "enemy_check_radius" 100, a corner lies about 173 units away. Without the key the box shrinks to
// a point at the origin.
zkEntity* wqProjectileBug::NearestBugTrigger() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const float half = spawnArgs.GetFloat("enemy_check_radius", "0");
    const zkBounds box(origin - zkVec3(half, half, half), origin + zkVec3(half, half, half));
    zkEntity* touching[MAX_BUG_CANDIDATES];
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, touching, MAX_BUG_CANDIDATES);
    zkEntity* nearest = nullptr;
    float nearestDistance = NO_BUG_TRIGGER_DISTANCE;
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        if (ent == nullptr || ent->spawnArgs.GetInt("bug_trigger", "0") == 0) {
            continue;
        }
        const float dist = (ent->GetPhysics()->GetOrigin() - origin).Length();
        // The strict comparison keeps the first of two equally distant entities.
        if (dist < nearestDistance) {
            nearest = ent;
            nearestDistance = dist;
        }
    }
    return nearest;
}

// The bug turns at a constant rate and does not care whether its target still lives.
void wqProjectileBug::Guide() {
    // The target is chosen anew at each call, so the bug can switch from a trigger to a player who
    // comes into range.
    zkEntity* target = FindEnemy();
    if (target == nullptr) {
        // Without a target the bug keeps its heading, and this path posts no further guide event.
        ApplyTrackingVelocity();
        return;
    }
    enemy = gameLocal.HandleOf(target);
    // Steering has to come before ApplyTrackingVelocity, which is what puts the new heading into
    // motion.
    SteerTowards(DirectionTo(target), turnFactor);
    ApplyTrackingVelocity();
    PostEventMS(&EV_Tracking_Guide, GuideDelay());
}

void wqProjectileBug::Event_Bounce(traceResult_t* trace, const zkVec3*) {
    zkVec3 mirrored;
    // With null for both entities the bounce factor is 1 and the friction 0, so this is a pure
    // mirror and the "bounce" keys have no say. Velocity (300, 0, -100) on a floor with normal (0,
    // 0, 1) leaves as (300, 0, 100).
    ComputeBounceVelocity(mirrored, GetPhysics()->GetLinearVelocity(), trace->c.normal, nullptr, nullptr);
    GetPhysics()->SetLinearVelocity(mirrored);
    // Makes DispatchCollision, and so Collide, report false: the flight goes on.
    zkThread::ReturnInt(0);
}

// Flesh is the one matter here that ends the flight; the rest share the mirror bounce.
ZK_CLASS_DECLARATION(wqProjectileTracking, wqProjectileBug)
    WQ_ON_COLLISION(flesh, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(metal, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(altmetal, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(wood, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(stone, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(glass, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(liquid, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(cardboard, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(tile, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(forcefield, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(chaff, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(wallwalk, wqProjectileBug::Event_Bounce)
    WQ_ON_COLLISION(pipe, wqProjectileBug::Event_Bounce)
    ZK_EVENT(EV_Tracking_Guide, wqProjectileBug::Event_Guide)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Bug trigger

wqProjectileBugTrigger::~wqProjectileBugTrigger() = default;

void wqProjectileBugTrigger::Event_Land(traceResult_t* trace, const zkVec3* velocity) {
    // Must run before the contents are set below, because ProcessCollision clears them to 0, and
    // Event_Touch ignores touches while they are 0.
    ProcessCollision(*trace, *velocity);
    RemoveProjectile(spawnArgs.GetInt("remove_time", "1500"));
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    zkThread::ReturnInt(1);
}

void wqProjectileBugTrigger::Event_Touch(zkEntity* other, traceResult_t*) {
    if (GetPhysics()->GetContents() == 0) {
        return;  // spent, or not landed yet
    }
    // The thrower's enemy is looked up at the moment of the touch, not of the throw. If the
    // thrower is gone, is no AI or now has another enemy, nothing happens and the trigger stays
    // armed.
    zkEntity* thrower = GetOwner();
    if (thrower == nullptr || other == nullptr || !thrower->IsType(zkAI::Type) ||
        static_cast<zkAI*>(thrower)->GetEnemy() != other) {
        return;
    }
    other->Damage(this, thrower, zkVec3(0.0f, 0.0f, 1.0f), spawnArgs.GetString("def_damage", ""), 1.0f, 0);
    // Once only: without contents nothing touches it again.
    GetPhysics()->SetContents(0);
}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileBugTrigger)
    WQ_SOLID_MATTERS(WQ_ON_COLLISION, wqProjectileBugTrigger::Event_Land)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_Touch, wqProjectileBugTrigger::Event_Touch)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Cocoon

wqProjectileCocoon::~wqProjectileCocoon() = default;

void wqProjectileCocoon::Spawn() { nextBounceTime = 0; }

// Goes straight to the entity's own damage handling, skipping the overrides of the projectile
// classes in between.
void wqProjectileCocoon::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                const char* damageDefName, float damageScale, int location) {
    zkEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

// Unlike the bug, the cocoon does not search for a target and posts no follow-up event: it uses
// the enemy it already has. The "bounce" key is handed to ApplyTrackingVelocity when there is one.
void wqProjectileCocoon::Guide() {
    zkEntity* target = GetEnemy();
    if (target == nullptr) {
        ApplyTrackingVelocity();
        return;
    }
    SteerTowards(DirectionTo(target), turnFactor);
    ApplyTrackingVelocity(spawnArgs.GetFloat("bounce", "1.0"));
}

void wqProjectileCocoon::Bounce(const traceResult_t& trace) {
    // Contacts inside the window are dropped whole, with no sound, turn or decal. After a bounce
    // at 1000 ms with the default 200, a contact at 1199 is ignored and one at 1200 counts.
    if (gameLocal.time < nextBounceTime) {
        return;
    }
    nextBounceTime = gameLocal.time + spawnArgs.GetInt("bounce_freq", "200");
    StopSound(SOUND_CHANNEL_BODY, true);
    StartSound("snd_bounce", SOUND_CHANNEL_BODY, 0, true, nullptr);
    Guide();
    // The normal points away from the surface, so it is negated to project the decal into it.
    SpawnBounceDecal(GetPhysics()->GetOrigin(), -trace.c.normal);
}

void wqProjectileCocoon::Event_MetalHit(traceResult_t* trace, const zkVec3* velocity) {
    const zkEntity* other = gameLocal.GetTraceEntity(*trace);
    if (other != nullptr && other->IsType(zkProjectile::Type)) {
        Explode(trace, *velocity, 0);
    }
    Bounce(*trace);
    zkThread::ReturnInt(0);
}

void wqProjectileCocoon::Event_Bounce(traceResult_t* trace, const zkVec3*) {
    Bounce(*trace);
    zkThread::ReturnInt(0);
}

// Metal has its own handler because hits on other projectiles are looked for there; the other
// bouncing matters go straight to Event_Bounce.
ZK_CLASS_DECLARATION(wqProjectileTracking, wqProjectileCocoon)
    WQ_ON_COLLISION(flesh, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(metal, wqProjectileCocoon::Event_MetalHit)
    WQ_ON_COLLISION(altmetal, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(wood, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(stone, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(glass, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(liquid, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(cardboard, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(tile, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(forcefield, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(chaff, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(wallwalk, wqProjectileCocoon::Event_Bounce)
    WQ_ON_COLLISION(pipe, wqProjectileCocoon::Event_Bounce)
    WQ_SOLID_MATTERS(WQ_ON_ALLOW, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(spirit, wqProjectile::Event_AllowSpirit)
    ZK_EVENT(EV_Tracking_Guide, wqProjectileCocoon::Event_Guide)
ZK_END_CLASS
