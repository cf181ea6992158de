// The hunter under fire and firing: side-steps with a chance the difficulty
// sets, notes impacts at its feet, carries a flashlight at its barrel that
// goes out against walls, aims a laser sight that springs back from kicks,
// launches with an aim that alternately hits and misses, and tells the
// script whether an enemy behind a thin cover is still worth a shot.

#include <cmath>

#include "baselib/math/Math.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Class.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_ImmediateRemove;

namespace {
constexpr int OPAQUE_MASK = CONTENTS_OPAQUE;
constexpr float SHOT_BLOCK_RANGE = 150.0f;
constexpr float SHOOTABLE_RATIO = 0.75f;
constexpr float KICK_DAMPING = 4.0f;
constexpr float KICK_SPRING = 30.0f;
constexpr float LASER_AIM_DROP = 10.0f;
constexpr float LASER_TRACE_LENGTH = 4000.0f;
constexpr float LASER_MISS_LENGTH = 5000.0f;
constexpr float LASER_PAST_BODY = 100.0f;
const zkVec3 DOWN(0.0f, 0.0f, -1.0f);

wqBeamSystem* AsBeam(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

zkEntity* OwnerOf(zkEntity* projectile) {
    return projectile->IsType(zkProjectile::Type) ? static_cast<zkProjectile*>(projectile)->GetOwner() : nullptr;
}

// The projectile definition's value when it has the key (or, for the counts, a non-zero one), else the hunter's.
float DefOrOwn(const zkDict* def, const zkDict& own, const char* key, const char* fallback, bool zeroFallsBack) {
    if (def != nullptr && def->FindKey(key) != nullptr) {
        const float value = def->GetFloat(key, "0");
        if (!zeroFallsBack || value != 0.0f) {
            return value;
        }
    }
    return own.GetFloat(key, fallback);
}
}  // namespace

// ---- dodging and impacts ----

float wqHunterSimple::DodgeChance() const {
    const float least = spawnArgs.GetFloat("dda_dodge_min", "0.3");
    const float most = spawnArgs.GetFloat("dda_dodge_max", "0.8");
    return least + gameLocal.GetDDAValue() * (most - least);
}

void wqHunterSimple::Event_OnProjectileLaunch(zkEntity* projectile) {
    if (GetEnemy() == nullptr || projectile == nullptr || ScriptInVehicle() ||
        physicsObj.GetGravityNormal() != DOWN) {
        return;
    }
    const float chance = DodgeChance();
    if (ai_debugBrain.GetBool()) {
        gameLocal.Printf("%s dodge chance %f\n", GetName(), chance);
    }
    ReactToLaunch(projectile);
    if (gameLocal.RandomFraction() > chance) {
        return;
    }
    zkEntity* owner = OwnerOf(projectile);
    if (owner != nullptr && owner->IsType(wqHunterSimple::Type)) {
        return;
    }
    Dodge(projectile);
}

// The enemy's shot may make the hunter fall back and shout about it.
void wqHunterSimple::ReactToLaunch(zkEntity* projectile) {
    if (OwnerOf(projectile) != GetEnemy()) {
        return;
    }
    const float r = gameLocal.RandomFraction();
    if (projectile->spawnArgs.GetFloat("react_chance", "0") <= r) {
        return;
    }
    const char* line = projectile->spawnArgs.GetString("react_sound", "");
    if (ai_debugBrain.GetBool()) {
        gameLocal.Printf("say %s\n", line);
    }
    AI_ENEMY_RETREAT.Set(true);
    PostEventSec(&EV_Hunter_SaySound, gameLocal.RandomFraction(), line);
}

void wqHunterSimple::Dodge(zkEntity* projectile) {
    zkVec3 away = physicsObj.GetOrigin() - GetEnemy()->GetPhysics()->GetOrigin();
    away.z = 0.0f;
    away.Normalize();
    zkVec3 left(-away.y, away.x, 0.0f);
    left.Normalize();
    zkVec3 flight = projectile->GetPhysics()->GetLinearVelocity();
    flight.Normalize();
    const zkScriptFunction* state = GetScriptFunction(flight * left < 0.0f ? "state_DodgeRight" : "state_DodgeLeft");
    if (state != nullptr) {
        SetStateFunction(state);
        UpdateScript();
    }
}

void wqHunterSimple::Event_OnProjectileHit(zkEntity* projectile) {
    if (GetEnemy() == nullptr || projectile == nullptr || ScriptInVehicle()) {
        return;
    }
    zkVec3 apart = projectile->GetPhysics()->GetOrigin() - Origin();
    apart.z = 0.0f;
    if (FastLength(apart) < SHOT_BLOCK_RANGE) {
        AI_SHOTBLOCK.Set(true);
    }
}

// ---- flashlight ----

void wqHunterSimple::FlashLightOn() {
    if (flashlightOn || flashlightReadyTime >= gameLocal.time || spawnArgs.GetInt("can_flashlight", "0") == 0) {
        return;
    }
    LightUp();
}

// The effect reports back through "<assignFlashLightFx>", which keeps its handle.
void wqHunterSimple::LightUp() {
    flashlightOn = true;
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_flashLight", ""), "fx_barrel", nullptr,
                         &EV_Hunter_AssignFlashLightFx, false);
}

void wqHunterSimple::FlashLightOff() {
    flashlightOn = false;
    if (zkEntity* fx = FlashlightFx(); fx != nullptr) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
        flashlightFx = 0;
    }
}

void wqHunterSimple::Event_FlashLightOn() { FlashLightOn(); }
void wqHunterSimple::Event_FlashLightOff() { FlashLightOff(); }

void wqHunterSimple::UpdateFlashlight() {
    if (flashlightReadyTime > 0 && gameLocal.time <= flashlightReadyTime) {
        return;
    }
    flashlightReadyTime = 0;
    if (AI_DEAD.Get() || IsHidden() || InVehicle()) {
        if (flashlightOn) {
            FlashLightOff();
        }
        return;
    }
    zkVec3 barrel = vec3Zero;
    zkMat3 axis = mat3Identity;
    GetJointWorldTransformByName("fx_barrel", barrel, axis);
    const zkVec3 reach = barrel + axis[0] * flashlightLength;
    if (ai_debugBrain.GetBool()) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, barrel, reach, 10, 1);
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, barrel, reach, nullptr, mat3Identity, OPAQUE_MASK, this);
    if (trace.fraction < 1.0f) {
        FlashLightOff();
    } else if (!flashlightOn && spawnArgs.GetInt("can_flashlight", "0") != 0) {
        LightUp();
    }
}

// ---- laser sight ----

void wqHunterSimple::Event_LaserOn() {
    if (wqBeamSystem* beam = AsBeam(LaserBeam()); beam != nullptr) {
        beam->Activate(true);
    }
}

void wqHunterSimple::Event_LaserOff() {
    if (wqBeamSystem* beam = AsBeam(LaserBeam()); beam != nullptr) {
        beam->Activate(false);
    }
}

void wqHunterSimple::Event_KickAngle(const zkVec3* kick) { kickVelocity = zkAngles(kick->x, kick->y, kick->z); }

// The kick decays under a damped spring pulling the angles back to zero.
void wqHunterSimple::StepKickSpring(float seconds) {
    for (int i = 0; i < 3; i++) {
        kickVelocity[i] -= kickVelocity[i] * KICK_DAMPING * seconds;
        kickVelocity[i] -= kickAngles[i] * KICK_SPRING * seconds;
        kickAngles[i] += kickVelocity[i] * seconds;
    }
}

void wqHunterSimple::UpdateLaserSight() {
    zkEntity* foe = GetEnemy();
    wqBeamSystem* beam = AsBeam(LaserBeam());
    if (foe == nullptr || beam == nullptr || !beam->IsActivated()) {
        return;
    }
    StepKickSpring(static_cast<float>(gameLocal.time - gameLocal.previousTime) * 0.001f);
    zkVec3 eyeOffset = vec3Zero;
    if (foe->IsType(zkActor::Type)) {
        eyeOffset = static_cast<zkActor*>(foe)->GetEyeOffset();
    }
    const zkVec3 aim = visibleEnemyPos + eyeOffset - zkVec3(0.0f, 0.0f, LASER_AIM_DROP);
    const zkVec3& origin = beam->GetPhysics()->GetOrigin();
    const zkAngles angles = (aim - origin).ToAngles() + kickAngles;
    beam->SetTargetLocation(LaserTarget(origin, angles.ToForward()));
}

// The head follows the laser's spot while the enemy is the focus and the laser shines, and the look is
// kept on walls too; there the body only pitches so that it does not twist against the wall.
zkVec3 wqHunterSimple::LookFocus(const zkVec3& eye, const zkMat3& lookAxis) const {
    if (!LookFocusLasts()) {
        return wqMonsterAI::LookFocus(eye, lookAxis);
    }
    wqBeamSystem* beam = AsBeam(LaserBeam());
    zkEntity* target = gameLocal.EntityForHandle(lookTargetEntity);
    if (target != nullptr && target == GetEnemy() && beam != nullptr && beam->IsActivated()) {
        return beam->GetTargetLocation();
    }
    return FocusTargetPoint();
}

void wqHunterSimple::TurnBodyLookJoints(const zkAngles& look) {
    const bool upright = physicsObj.GetGravityNormal() == zkVec3(0.0f, 0.0f, -1.0f);
    TurnLookJointsInWorld(upright ? look : zkAngles(look.pitch, 0.0f, 0.0f));
}

zkVec3 wqHunterSimple::LaserTarget(const zkVec3& beamOrigin, const zkVec3& forward) const {
    traceResult_t trace;
    gameLocal.clip.Translation(trace, beamOrigin, beamOrigin + forward * LASER_TRACE_LENGTH, nullptr, mat3Identity,
                               CONTENTS_MASK_SHOT_BOXES, this);
    if (trace.fraction >= 1.0f) {
        return beamOrigin + forward * LASER_MISS_LENGTH;
    }
    const zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (hit != nullptr && (hit->IsType(zkPlayer::Type) || hit->IsType(wqVehicle::Type))) {
        zkVec3 through = trace.endpos - beamOrigin;
        through.Normalize();
        return trace.endpos + through * LASER_PAST_BODY;
    }
    return trace.endpos;
}

// ---- firing ----

zkProjectile* wqHunterSimple::LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                               const zkDict* def) {
    if (!SelectLaunchProjectile(def) || AI_DEAD.Get()) {
        return nullptr;
    }
    const zkDict* shot = projectileDef;
    const float spread = DefOrOwn(shot, spawnArgs, "projectile_spread", "0", true);
    // A count that is no number launches as a zero count does.
    const int count = TruncateToInt(DefOrOwn(shot, spawnArgs, "num_projectiles", "1", true));
    zkVec3 muzzle;
    zkProjectile* last = PrepareLaunch(jointName, target, muzzle);
    zkVec3 dir;
    ComputeAimDirection(muzzle, target, this, dir);
    zkAngles angles = dir.ToAngles();
    AddAimError(angles, shot);
    if (clampToCone) {
        ClampToCone(angles);
    }
    return FireVolley(muzzle, angles.ToMat3(), spread, count, last);
}

// Hits wobble around the target; misses err up and down by turns, and always to the same side.
void wqHunterSimple::AddAimError(zkAngles& angles, const zkDict* def) {
    const float hitChance = DefOrOwn(def, spawnArgs, "hit_chance", "0", false);
    const float hitAccuracy = DefOrOwn(def, spawnArgs, "hit_accuracy", "0", false);
    const float missAccuracy = DefOrOwn(def, spawnArgs, "miss_accuracy", "0", false);
    const float t =
        (static_cast<float>(entityNumber) * AIM_ERROR_ENTITY_SCALE + static_cast<float>(gameLocal.time)) * 0.001f;
    missToggle = !missToggle;
    if (hitChance > gameLocal.RandomFraction()) {
        angles.pitch += std::fabs(std::sin(t * AIM_ERROR_PITCH_RATE)) * hitAccuracy;
        angles.yaw += std::sin(t * AIM_ERROR_YAW_RATE) * hitAccuracy;
        return;
    }
    const float u = gameLocal.RandomFraction();
    angles.pitch += missToggle ? -u * missAccuracy : u * missAccuracy;
    angles.yaw -= u * missAccuracy;
}

// Under wall-walking gravity the cone is not applied.
void wqHunterSimple::ClampToCone(zkAngles& angles) const {
    if (physicsObj.GetGravityNormal() != DOWN) {
        return;
    }
    const float cone = spawnArgs.GetFloat("attack_cone", "70");
    const float diff = NormalizeYaw180(angles.yaw - currentYaw);
    if (diff > cone) {
        angles.yaw = currentYaw + cone;
    } else if (diff < -cone) {
        angles.yaw = currentYaw - cone;
    }
}

// ---- sight ----

// How far the line got toward the enemy tells whether a shot could still pass the cover.
void wqHunterSimple::SightBlocked(const zkVec3& blockedAt) const {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return;
    }
    const zkVec3 eye = GetEyePosition();
    const zkVec3 enemyEye =
        foe->IsType(zkActor::Type) ? static_cast<zkActor*>(foe)->GetEyePosition() : foe->GetPhysics()->GetOrigin();
    const float blocked = FastLength(blockedAt - eye);
    const float full = FastLength(enemyEye - eye);
    if (full > 0.0f) {
        AI_ENEMY_SHOOTABLE.Set(blocked / full > SHOOTABLE_RATIO);
    }
}
