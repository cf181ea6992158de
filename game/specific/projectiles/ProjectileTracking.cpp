// The homing projectile: enemy choice, guiding updates, delayed tracking and the spin display.

#include "game/specific/projectiles/ProjectileTracking.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"
#include "game/specific/ai/MonsterAI.h"

const zkEventDef EV_Tracking_Guide("<guide>");
const zkEventDef EV_Tracking_Hover("<hover>");
const zkEventDef EV_Tracking_StartTracking("<startTracking>");
const zkEventDef EV_Tracking_StopTracking("<stopTracking>");

namespace {

// Turns a vector given along the frame's own forward, left and up axes into world space. With
// axis[0] = (0, 1, 0), a local (500, 0, 0) becomes (0, 500, 0): full speed along the way the frame
// faces.
zkVec3 InFrame(const zkVec3& v, const zkMat3& axis) { return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z; }

zkVec3 AimPoint(const zkEntity* ent) {
    if (ent->IsType(zkActor::Type)) {
        return static_cast<const zkActor*>(ent)->GetEyePosition();
    }
    return ent->GetPhysics()->GetOrigin();
}
}  // namespace

wqProjectileTracking::wqProjectileTracking()
    : turnFactor(0.0f), updateRate(0), enemy(0), trackingAngularVelocity(0.0f, 0.0f, 0.0f),
      trackingVelocity(vec3Zero), fovCos(0.0f), spinAngle(0.0f), turnFactorAccel(1.1f), spinStep(0.0f) {}

wqProjectileTracking::~wqProjectileTracking() = default;

// Reads the guiding values once per shot. "fov" is the angle allowed on either side of the flight
// axis, not the whole cone: 60 gives a cosine of 0.5 and accepts enemies up to 60 degrees off. The
// default 90 gives about 0, the whole half space ahead.
void wqProjectileTracking::Spawn() {
    trackingAngularVelocity.Zero();
    trackingVelocity.Zero();
    turnFactor = spawnArgs.GetFloat("turnfactor", "0");
    updateRate = spawnArgs.GetInt("trackingUpdateRate", "0");
    fovCos = std::cos(zkMath::DEG2RAD * spawnArgs.GetFloat("fov", "90"));
    turnFactorAccel = spawnArgs.GetFloat("turn_factor_accel", "1.1");
    spinStep = spawnArgs.GetFloat("spin_delta", "0");
    // A rate of 0 only warns here; GuideDelay puts one USERCMD_MSEC step in its place when updates
    // are posted.
    if (updateRate == 0) {
        gameLocal.Warning("wqProjectileTracking with an updateRate of 0 (possible infinite event queue).");
    }
}

// Restore reads these fields in exactly this order, so a field added here must be added at the
// same place there. The enemy is stored as its integer handle, not as a pointer.
void wqProjectileTracking::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(turnFactor);
    savefile->WriteInt(updateRate);
    savefile->WriteInt(enemy);
    savefile->WriteAngles(trackingAngularVelocity);
    savefile->WriteVec3(trackingVelocity);
    savefile->WriteFloat(fovCos);
    savefile->WriteFloat(spinAngle);
    savefile->WriteFloat(turnFactorAccel);
    savefile->WriteFloat(spinStep);
}

void wqProjectileTracking::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(turnFactor);
    savefile->ReadInt(updateRate);
    savefile->ReadInt(enemy);
    savefile->ReadAngles(trackingAngularVelocity);
    savefile->ReadVec3(trackingVelocity);
    savefile->ReadFloat(fovCos);
    savefile->ReadFloat(spinAngle);
    savefile->ReadFloat(turnFactorAccel);
    savefile->ReadFloat(spinStep);
}

// The handle is resolved anew at each call, and callers must expect null: Launch then posts no
// immediate guiding, and Guide lets the shot coast.
zkEntity* wqProjectileTracking::GetEnemy() const { return gameLocal.EntityForHandle(enemy); }

int wqProjectileTracking::GuideDelay() const { return updateRate > 0 ? updateRate : USERCMD_MSEC; }

void wqProjectileTracking::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity,
                                  float timeSinceFire, float launchPower, float damagePower) {
    // The base launch comes first because FindEnemy measures from the physics origin and axis of
    // the shot in flight.
    wqProjectile::Launch(start, axis, pushVelocity, timeSinceFire, launchPower, damagePower);
    enemy = gameLocal.HandleOf(FindEnemy());
    zkVec3 velocity = vec3Zero;
    spawnArgs.GetVector("velocity", "0 0 0", velocity);
    // A positive spread keeps only the length of the "velocity" key and takes a random direction
    // around the current axis. Event_StartTracking later replaces this value, so with a delay the
    // random direction belongs to the time before guiding.
    if (spawnArgs.GetFloat("randomStartSpread", "0") > 0.0f) {
        trackingVelocity = wqUtils::RandomSpreadDir(GetPhysics()->GetAxis(), 1.0f) * velocity.Length();
    } else {
        trackingVelocity = velocity;
    }
    zkVec3 spin = vec3Zero;
    spawnArgs.GetVector("angular_velocity", "0 0 0", spin);
    trackingAngularVelocity = zkAngles(spin.x, spin.y, spin.z);
    const float trackDelay = spawnArgs.GetFloat("trackDelay", "0");
    // With a delay, guiding is scheduled even when no enemy was found at launch, and the first
    // Guide decides what happens. With "trackStop" 0.5 and "trackDelay" 2 the shot slows at 0.5 s
    // and is guided from 2 s. Without a delay, a shot that found no enemy is never guided.
    if (trackDelay > 0.0f) {
        PostEventSec(&EV_Tracking_Hover, spawnArgs.GetFloat("trackStop", "0"));
        PostEventSec(&EV_Tracking_StartTracking, trackDelay);
    } else if (GetEnemy() != nullptr) {
        PostEventMS(&EV_Tracking_Guide, GuideDelay());
    }
    const float trackDuration = spawnArgs.GetFloat("trackDuration", "0");
    // The duration counts from launch, not from the start of guiding: a delay of 1 and a duration
    // of 3 leave about two seconds of steering.
    if (trackDuration > 0.0f) {
        PostEventSec(&EV_Tracking_StopTracking, trackDuration);
    }
}

// The exploded shot stays in the game for removeDelayMs, so the pending update is cancelled;
// otherwise it would steer the shot again and set its velocity during that time.
void wqProjectileTracking::Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs) {
    wqProjectile::Explode(trace, velocity, removeDelayMs);
    CancelEvents(&EV_Tracking_Guide);
}

// ---------------------------------------------------------------------------
// Choosing an enemy

void wqProjectileTracking::EvaluateCandidate(zkEntity* candidate, zkEntity*& best, float& bestAlignment,
                                             float& bestDistance) const {
    // Normalize returns the distance and leaves a unit vector, so the dot product with the forward
    // axis is the cosine of the angle off the flight path. Larger means better aligned.
    zkVec3 dir = AimPoint(candidate) - GetPhysics()->GetOrigin();
    const float dist = dir.Normalize();
    const float alignment = dir * GetPhysics()->GetAxis()[0];
    // A candidate must beat the best in alignment without being farther, so list order matters.
    // After one at 0.90 and 1000 units, 0.95 at 1200 is refused as too far and 0.80 at 500 as
    // worse aligned; 0.95 at 900 replaces it.
    if (alignment > fovCos && alignment > bestAlignment && dist <= bestDistance) {
        best = candidate;
        bestAlignment = alignment;
        bestDistance = dist;
    }
}

zkEntity* wqProjectileTracking::FindEnemy() {
    zkEntity* best = nullptr;
    // Starting at 0 shuts out everything beside or behind the shot, even when a "fov" above 90
    // makes fovCos negative.
    float bestAlignment = 0.0f;
    float bestDistance = MAX_ENEMY_DISTANCE;
    if (spawnArgs.GetInt("trackPlayersOnly", "0") != 0) {
        // Player entities sit in the first numClients slots of the entity array. An empty slot, or
        // a spirit whose proxy no longer resolves, is null and is skipped below.
        for (int i = 0; i < gameLocal.numClients && i < MAX_GENTITIES; i++) {
            zkEntity* candidate = gameLocal.entities[i];
            if (candidate != nullptr && candidate->IsType(wqPlayer::Type) &&
                static_cast<wqPlayer*>(candidate)->IsSpiritOrDeathWalking()) {
                // A walking spirit leaves its body behind; the shot follows the body.
                candidate = gameLocal.EntityForHandle(static_cast<wqPlayer*>(candidate)->spiritProxy);
            }
            if (candidate != nullptr) {
                EvaluateCandidate(candidate, best, bestAlignment, bestDistance);
            }
        }
        return best;
    }
    for (int i = 0; i < wqMonsterAI::monsterList.Num(); i++) {
        wqMonsterAI* monster = wqMonsterAI::monsterList[i];
        // Hidden or dead monsters, those outside the players' potentially visible set and those on
        // team 0 are never candidates. No line of sight from the shot itself is tested.
        if (monster->IsHidden() || monster->health <= 0 || !gameLocal.InPlayerPVS(monster) ||
            monster->GetTeam() == 0) {
            continue;
        }
        EvaluateCandidate(monster, best, bestAlignment, bestDistance);
    }
    return best;
}

zkVec3 wqProjectileTracking::DirectionTo(const zkEntity* ent) const {
    zkVec3 dir = AimPoint(ent) - GetPhysics()->GetOrigin();
    dir.Normalize();
    return dir;
}

// ---------------------------------------------------------------------------
// Guiding

void wqProjectileTracking::ApplyTrackingVelocity(float linearScale) {
    // Velocity is set, not added, so each update restores the full tracking speed along the
    // present axis and discards what happened to it since the last one. Call this after
    // SteerTowards, or the shot keeps its old direction until the next update.
    const zkMat3& axis = GetPhysics()->GetAxis();
    GetPhysics()->SetLinearVelocity(InFrame(trackingVelocity, axis) * linearScale);
    GetPhysics()->SetAngularVelocity(InFrame(trackingAngularVelocity.ToAngularVelocity(), axis));
}

void wqProjectileTracking::SteerTowards(const zkVec3& dir, float weight) {
    // Blends the wanted and the current forward. For a target 90 degrees to the side, weight 0.25
    // gives (0.75, 0.25, 0), a turn of about 18 degrees. Weight 0 keeps the course and weight 1
    // faces the target at once.
    zkVec3 forward = dir * weight + GetPhysics()->GetAxis()[0] * (1.0f - weight);
    forward.Normalize();
    // The axis is rebuilt from the forward vector alone, so any roll the shot had is lost; the
    // visible spin is kept apart in spinAngle for that reason.
    const zkMat3 axis = forward.ToMat3();
    zkEntity* driver = GetDriver();
    if (driver != nullptr) {
        driver->SetAxis(axis);
    } else {
        SetAxis(axis);
    }
}

// Each update posts the next one itself. The paths that return early post nothing, so guiding ends
// there.
void wqProjectileTracking::Guide() {
    // "constantEnemy" 0 searches again at each update and may switch targets; the default keeps
    // the enemy chosen at launch.
    if (spawnArgs.GetInt("constantEnemy", "1") == 0) {
        enemy = gameLocal.HandleOf(FindEnemy());
    }
    zkEntity* target = GetEnemy();
    // With no target the shot flies straight on at tracking speed. As no further update is posted,
    // it does not pick up an enemy that appears later.
    if (target == nullptr) {
        ApplyTrackingVelocity();
        return;
    }
    if (target->health == 0) {
        // There is no contact to report, so the explosion gets a trace made at the shot's own
        // position with an up vector, and the shot is removed 3 ms later.
        const traceResult_t trace = TraceHere(zkVec3(0.0f, 0.0f, 1.0f));
        Explode(&trace, vec3Zero, 3);
        return;
    }
    // Homing tightens with each update until the factor reaches 1. From 0.5 with 1.1 it takes
    // eight updates and ends near 1.07; a factor of 0 stays 0 and never turns the shot.
    if (turnFactor < 1.0f && turnFactorAccel > 1.0f) {
        turnFactor *= turnFactorAccel;
    }
    SteerTowards(DirectionTo(target), turnFactor);
    ApplyTrackingVelocity();
    PostEventMS(&EV_Tracking_Guide, GuideDelay());
}

void wqProjectileTracking::Event_Hover() {
    // Only the physics velocity is scaled; trackingVelocity stays whole, so the first guiding
    // update brings back full speed. At the default 0.15, a speed of 400 drops to 60.
    GetPhysics()->SetLinearVelocity(trackingVelocity * spawnArgs.GetFloat("hoverScale", "0.15"));
}

void wqProjectileTracking::Event_StartTracking() {
    const float spread = spawnArgs.GetFloat("randomStartSpread", "0");
    // The forward speed comes back from the "velocity" key, while the sideways and upward parts
    // are replaced by random ones scaled by the spread. They hold for all later updates, so the
    // shot drifts off its axis while it homes.
    if (spread > 0.0f) {
        spawnArgs.GetVector("velocity", "0 0 0", trackingVelocity);
        trackingVelocity.y = gameLocal.RandomCentred() * spread;
        trackingVelocity.z = gameLocal.RandomCentred() * spread;
    }
    PostEventMS(&EV_Tracking_Guide, GuideDelay());
}

// Removing the pending update is enough to end guiding, since Guide is what posts the next. The
// shot keeps its last velocity.
void wqProjectileTracking::Event_StopTracking() { CancelEvents(&EV_Tracking_Guide); }

void wqProjectileTracking::Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity) {
    // ProcessCollision runs first, as an argument, so the hit is dealt with before the explosion;
    // its result becomes the removal delay.
    Explode(trace, *velocity, ProcessCollision(*trace, *velocity));
    zkThread::ReturnInt(1);
}

// ---------------------------------------------------------------------------
// Spin display

void wqProjectileTracking::ComputeRenderTransform(zkVec3& origin, zkMat3& axis) {
    if (spinStep == 0.0f) {
        zkEntity::ComputeRenderTransform(origin, axis);
        return;
    }
    origin = GetPhysics()->GetOrigin();
    // The roll is applied in the model's own frame before the physics axis, so it turns about the
    // flight direction wherever the shot points. The physics axis itself is untouched, which keeps
    // the spin out of steering.
    axis = zkAngles(0.0f, 0.0f, spinAngle).ToMat3() * GetPhysics()->GetAxis();
}

bool wqProjectileTracking::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (spinStep == 0.0f) {
        return zkEntity::GetVisualOffset(origin, axis);
    }
    // A pure roll about the flight axis: the drawn model keeps the physics origin.
    origin = vec3Zero;
    axis = zkAngles(0.0f, 0.0f, spinAngle).ToMat3();
    AdvanceSpin();
    return true;
}

void wqProjectileTracking::Think() {
    // A spinning shot must be refreshed each frame even if its physics did not move; one without a
    // spin step skips this cost.
    if (spinStep != 0.0f) {
        AdvanceSpin();
        UpdateVisuals();
    }
    wqProjectile::Think();
}

void wqProjectileTracking::AdvanceSpin() {
    spinAngle += spinStep;
    // The overshoot is dropped, not carried over: with a step of 50, 350 goes to 400 and then to
    // 0, not to 40.
    if (spinAngle > zkMath::FULL_TURN_DEGREES) {
        spinAngle = 0.0f;
    }
}

// Every matter listed explodes the shot through one handler. A new matter needs its own line here,
// or the base class's response applies.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileTracking)
    ZK_EVENT(EV_Tracking_Guide, wqProjectileTracking::Event_Guide)
    ZK_EVENT(EV_Tracking_Hover, wqProjectileTracking::Event_Hover)
    ZK_EVENT(EV_Tracking_StartTracking, wqProjectileTracking::Event_StartTracking)
    ZK_EVENT(EV_Tracking_StopTracking, wqProjectileTracking::Event_StopTracking)
    WQ_ON_COLLISION(flesh, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(metal, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(altmetal, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wood, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(stone, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(glass, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(liquid, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(cardboard, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(tile, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(forcefield, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(chaff, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wallwalk, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(pipe, wqProjectileTracking::Event_ExplodeOnImpact)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS
