// The auto-cannon grenade, the bouncing shot, the freezer and the gasbag pod.

#include "game/specific/projectiles/ProjectileBounce.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

// Four kinds of shot differ from the base projectile mainly in what a contact does to them, and
// each class table binds matter events to the handler that decides it. One explodes, one turns its
// velocity around and flies on, one slows in flight and then either explodes on a creature or
// stays where it struck, and one swaps itself for a separate pod entity. Handlers get the contact
// trace and incoming velocity, act on the rigid body, and hand an integer back through
// zkThread::ReturnInt. Two of the shots also run a ticker, for the slowdown and for a fade.
const zkEventDef EV_GasbagPod_NewPod("<newPod>", "e");

namespace {
// Floor for the slowdown, so a decelerating shot keeps at least 5% of its launch velocity. The
// sine in DecelerationScale drops below it at about 2.9 degrees.
constexpr float MIN_DECELERATION_SCALE = 0.05f;
// Compared with a roll that must exceed it, so the base effect is skipped for rolls up to and
// including 0.6.
constexpr float DAMAGE_EFFECT_CHANCE = 0.6f;

// Returns a zero vector unchanged instead of normalising it. ReflectKeepingSpeed relies on this
// when a shot has no sideways or no inward part.
zkVec3 Normalised(zkVec3 v) {
    if (v.LengthSqr() != 0.0f) {
        v.Normalize();
    }
    return v;
}

// Explodes where the contact put the shot, after the impact sound.
void ExplodeOnImpact(wqProjectile& shot, traceResult_t* trace, const zkVec3* velocity) {
    // ProcessCollision is virtual, so a subclass's own version runs here. It has to come first
    // because the delay it returns, in ms, tells Explode how long to hold back removal.
    const int delay = shot.ProcessCollision(*trace, *velocity);
    shot.Explode(trace, *velocity, delay);
    zkThread::ReturnInt(1);
}
}  // namespace

// ---------------------------------------------------------------------------
// Auto-cannon grenade

wqProjectileAutoCannonGrenade::~wqProjectileAutoCannonGrenade() = default;

void wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity) {
    ExplodeOnImpact(*this, trace, velocity);
}

// Every matter listed, liquid included, ends in the same explosion. The chaff entry is of the
// other kind: it answers whether the contact may happen at all.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileAutoCannonGrenade)
    WQ_ON_COLLISION(flesh, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(metal, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(altmetal, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wood, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(stone, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(glass, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(liquid, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(cardboard, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(tile, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(forcefield, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(pipe, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wallwalk, wqProjectileAutoCannonGrenade::Event_ExplodeOnImpact)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Bouncing shot

wqProjectileBounce::~wqProjectileBounce() = default;

// Splits the velocity into a part along the unit normal and a part across it, then combines their
// directions with equal weight. A slanted hit therefore leaves at 45 degrees whatever its angle of
// arrival, at unchanged speed. For example, (300, 0, -400) on a floor with normal (0, 0, 1) has
// speed 500 and leaves as about (354, 0, 354), not the mirrored (300, 0, 400). A head-on hit has
// no part across and goes straight back.
zkVec3 wqProjectileBounce::ReflectKeepingSpeed(const zkVec3& velocity, const zkVec3& normal) {
    const zkVec3 along = normal * (velocity * normal);
    const zkVec3 across = velocity - along;
    return Normalised(Normalised(across) - Normalised(along)) * velocity.Length();
}

void wqProjectileBounce::Event_Bounce(traceResult_t* trace, const zkVec3* velocity) {
    // A fraction of 1 means the trace ran its full length without touching anything, so there is
    // no normal to bounce from.
    if (trace != nullptr && trace->fraction != 1.0f) {
        StartSound("snd_bounce", SOUND_CHANNEL_BODY, 0, true, nullptr);
        // Uses the velocity handed in with the contact, not the one the body holds now.
        rigidBody.SetLinearVelocity(ReflectKeepingSpeed(*velocity, trace->c.normal));
    }
    zkThread::ReturnInt(0);
}

// Liquid and chaff are not bound here, so for them the shot keeps the base class's handling.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileBounce)
    WQ_ON_COLLISION(flesh, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(metal, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(altmetal, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(wood, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(stone, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(glass, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(cardboard, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(tile, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(forcefield, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(pipe, wqProjectileBounce::Event_Bounce)
    WQ_ON_COLLISION(wallwalk, wqProjectileBounce::Event_Bounce)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Freezer

wqProjectileFreezer::~wqProjectileFreezer() = default;

// The slowdown window is counted from spawning, not from launch, so time spent waiting to be
// launched uses it up. The keys are in seconds; with both missing the window is empty and the shot
// never slows.
void wqProjectileFreezer::Spawn() {
    decelStartTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("decelStart", "0"));
    decelEndTime = decelStartTime + SecondsToMs(spawnArgs.GetFloat("decelDuration", "0"));
    collided = false;
    BecomeActive(THINK_TICKER);
}

void wqProjectileFreezer::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(decelStartTime);
    savefile->WriteInt(decelEndTime);
    savefile->WriteVec3(launchVelocity);
    savefile->WriteBool(collided);
}

// Reads must stay in the order Save writes them, since the values carry no names.
void wqProjectileFreezer::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(decelStartTime);
    savefile->ReadInt(decelEndTime);
    savefile->ReadVec3(launchVelocity);
    savefile->ReadBool(collided);
}

void wqProjectileFreezer::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity,
                                 float timeSinceFire, float launchPower, float damagePower) {
    wqProjectile::Launch(start, axis, pushVelocity, timeSinceFire, launchPower, damagePower);
    // Read after the base launch, which sets up the body's velocity. The ticker scales from this
    // stored value.
    launchVelocity = GetPhysics()->GetLinearVelocity();
}

// Gives the share of launch velocity left at a given time, easing from 1 down to the floor. With a
// window from 1000 to 2000, time 1000 gives 90 degrees and a scale of 1, time 1500 gives 30
// degrees and 0.5, and time 2000 gives 0 degrees, whose sine of 0 is raised to 0.05.
float wqProjectileFreezer::DecelerationScale(int now, int start, int end) {
    const float f = wqUtils::ClampedFraction(static_cast<float>(now), static_cast<float>(start),
                                             static_cast<float>(end));
    const float angle = LerpThreePoint(0.0f, 30.0f, 90.0f, 1.0f - f);
    return std::clamp(std::sin(zkMath::DEG2RAD * angle), MIN_DECELERATION_SCALE, 1.0f);
}

void wqProjectileFreezer::Ticker() {
    // A shot a map placed rests until something launches it: slowing it would wake its body, and with no clip
    // mask before the launch it would fall through the floor.
    if (GetState() != LAUNCHED) {
        return;
    }
    // Both ends are exclusive, and once the window closes the velocity is no longer written.
    // Scaling the stored launch velocity rather than the current one keeps the slowdown from
    // compounding every frame, and it also holds the shot to its launch direction.
    if (decelStartTime < gameLocal.time && gameLocal.time < decelEndTime) {
        GetPhysics()->SetLinearVelocity(launchVelocity * DecelerationScale(gameLocal.time, decelStartTime,
                                                                           decelEndTime));
    }
}

// Once the shot has come to rest on something, further contacts are refused, so it cannot deal its
// damage twice.
bool wqProjectileFreezer::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    if (collided) {
        return false;
    }
    return wqProjectile::Collide(trace, velocity);
}

// Places the shot at the contact, damages what it hit, then makes it inert: no damage taken, no
// contents, body at rest. The result is the impact sound's length in ms, which serves as the
// removal delay when the shot explodes.
int wqProjectileFreezer::ProcessCollision(const traceResult_t& trace, const zkVec3& velocity) {
    // The entity number is range-checked before indexing, and a null result skips the damage while
    // the shot is still stopped.
    zkEntity* hit = trace.c.entityNum >= 0 && trace.c.entityNum < MAX_GENTITIES ? gameLocal.entities[trace.c.entityNum]
                                                                                  : nullptr;
    SetProjectileOrigin(trace.endpos);
    SetAxis(trace.endAxis);
    if (hit != nullptr) {
        ApplyHitDamage(trace, velocity, hit);
    }
    entityFlags.takedamage = false;
    rigidBody.SetContents(0);
    rigidBody.PutToRest();
    const int matter = gameLocal.GetMatterType(hit, trace.c.material, "wqProjectileFreezer::ProcessCollision");
    return PlayImpactSound(DamageDef(), trace.endpos, matter);
}

void wqProjectileFreezer::ApplyDamageEffect(zkEntity* hit, const traceResult_t& trace, const zkVec3& velocity,
                                            const char* damageDefName) {
    const float roll = gameLocal.RandomFraction();
    // If rolls are even over 0 to 1, about four hits in ten get the effect.
    if (roll > DAMAGE_EFFECT_CHANCE) {
        wqProjectile::ApplyDamageEffect(hit, trace, velocity, damageDefName);
    }
}

void wqProjectileFreezer::Event_FreezeHit(traceResult_t* trace, const zkVec3* velocity) {
    const zkEntity* hit = gameLocal.GetTraceEntity(*trace);
    // Creatures and articulated figures get the explosion. ExplodeOnImpact calls the
    // ProcessCollision above, so the damage is dealt on this path too.
    if (hit != nullptr && (hit->IsType(zkAI::Type) || hit->IsType(zkAFEntity_Base::Type))) {
        ExplodeOnImpact(*this, trace, velocity);
        return;
    }
    // Anything else leaves the shot in place without exploding, so the returned delay is not
    // needed. Setting the flag makes Collide turn down later contacts.
    ProcessCollision(*trace, *velocity);
    collided = true;
    zkThread::ReturnInt(1);
}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileFreezer)
    WQ_ON_COLLISION(flesh, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(metal, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(altmetal, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(wood, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(stone, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(glass, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(cardboard, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(tile, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(forcefield, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(pipe, wqProjectileFreezer::Event_FreezeHit)
    WQ_ON_COLLISION(wallwalk, wqProjectileFreezer::Event_FreezeHit)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Gasbag pod

wqProjectileGasbagPod::~wqProjectileGasbagPod() = default;

void wqProjectileGasbagPod::Spawn() { BecomeActive(THINK_TICKER); }

// Raises the fade by a fixed step per tick, so its duration depends on the tick rate. Once past 1
// it is pinned there and the ticker switches itself off.
void wqProjectileGasbagPod::Ticker() {
    float& fade = renderEntity.materialParms[FADE_PARM];
    fade += FADE_STEP;
    if (fade > 1.0f) {
        fade = 1.0f;
        BecomeInactive(THINK_TICKER);
    }
}

// Replaces the shot with a pod that carries on its place, orientation and motion.
void wqProjectileGasbagPod::BecomePod() {
    // Both velocities must be copied before PutToRest stops the body, or the pod would start
    // without them.
    const zkVec3 linear = GetPhysics()->GetLinearVelocity();
    const zkVec3 angular = GetPhysics()->GetAngularVelocity();
    rigidBody.PutToRest();
    rigidBody.SetContents(0);
    // Removal is posted rather than done at once, because the code below still reads this shot's
    // physics and owner. Posting it before the spawn means the shot goes away even when no pod
    // appears.
    PostEventMS(&EV_ImmediateRemove, 0);
    zkDict args;
    args.Set("classname", "object_pod");
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("axis", GetPhysics()->GetAxis().ToString(2));
    args.Set("nodrop", "1");
    // A pod that cannot spawn leaves the shot removed and the thrower untold.
    zkEntity* pod = nullptr;
    if (gameLocal.FindEntityDefDict("object_pod", false) == nullptr || !gameLocal.SpawnEntityDef(args, &pod) ||
        pod == nullptr) {
        return;
    }
    pod->GetPhysics()->SetLinearVelocity(linear);
    pod->GetPhysics()->SetAngularVelocity(angular);
    zkEntity* thrower = GetOwner();
    // The thrower may be gone by now. If it exists, it receives the new pod as the event's
    // argument.
    if (thrower != nullptr) {
        thrower->PostEventMS(&EV_GasbagPod_NewPod, 0, pod);
    }
}

void wqProjectileGasbagPod::Event_BecomePod(traceResult_t*, const zkVec3*) {
    BecomePod();
    zkThread::ReturnInt(1);
}

void wqProjectileGasbagPod::Event_MetalHit(traceResult_t* trace, const zkVec3* velocity) {
    const zkEntity* other = gameLocal.GetTraceEntity(*trace);
    // Two projectiles meeting set off an explosion with no removal delay; any other metal contact,
    // including one with no entity, makes a pod.
    if (other != nullptr && other->IsType(zkProjectile::Type)) {
        Explode(trace, *velocity, 0);
    } else {
        BecomePod();
    }
    zkThread::ReturnInt(0);
}

// Metal alone has its own handler, since that is where hits on other projectiles are told apart.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileGasbagPod)
    WQ_ON_COLLISION(flesh, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(altmetal, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(wood, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(stone, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(glass, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(liquid, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(cardboard, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(tile, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(forcefield, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(chaff, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(wallwalk, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(pipe, wqProjectileGasbagPod::Event_BecomePod)
    WQ_ON_COLLISION(metal, wqProjectileGasbagPod::Event_MetalHit)
    WQ_SOLID_MATTERS(WQ_ON_ALLOW, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(spirit, wqProjectile::Event_AllowSpirit)
ZK_END_CLASS
