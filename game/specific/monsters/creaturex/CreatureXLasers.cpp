// The boss creature's two sweeping lasers, their effects and damage, the
// flicker and zaps of its burst beams, its missile launch and its look joints.

#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/projectiles/Projectile.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/monsters/creaturex/CreatureX.h"
#include "game/specific/ai/MonsterParts.h"
#include "game/specific/weapons/BeamSystem.h"

using monsterparts::Beam;
using monsterparts::Entity;

namespace {

constexpr int SWEEP_DEBUG_MS = 10000;
constexpr int LASER_DEBUG_MS = 200;

}  // namespace

// ---- switching the lasers ----

void wqCreatureX::Event_SunBeamOn() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    if (!AI_RIGHT_DAMAGED.Get()) {
        right.laserOn = true;
    }
    if (!AI_LEFT_DAMAGED.Get()) {
        left.laserOn = true;
    }
    const zkVec3 toEnemy = foe->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
    StartSweep(left, toEnemy);
    StartSweep(right, toEnemy);
    if (ai_debugBrain.GetInteger() != 0) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, left.laserStart, left.laserEnd, DEBUG_ARROW_SIZE,
                              SWEEP_DEBUG_MS);
    }
    left.sweep = 0.0f;
    right.sweep = 0.0f;
    zkThread::ReturnInt(left.laserOn || right.laserOn ? 1 : 0);
}

// The sweep starts part of the way to the enemy at the creature's height (never closer than the minimum,
// else under the enemy) and ends beyond it, raised.
void wqCreatureX::StartSweep(gun_t& gun, const zkVec3& toEnemy) {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    gun.laserStart = origin + toEnemy * spawnArgs.GetFloat("test_1", "0.5");
    gun.laserStart.z = origin.z;
    if (monsterparts::ApproxLength(gun.laserStart - origin) < MIN_SWEEP_START) {
        gun.laserStart = origin + toEnemy;
        gun.laserStart.z = origin.z;
    }
    gun.laserEnd = origin + toEnemy * spawnArgs.GetFloat("test_2", "1.4");
    gun.laserEnd.z = origin.z + spawnArgs.GetFloat("test_4", "50");
}

void wqCreatureX::Event_SunBeamOff() {
    left.laserOn = false;
    right.laserOn = false;
    left.laserStart = right.laserStart = vec3Zero;
    left.laserEnd = right.laserEnd = vec3Zero;
    RemoveLeftGunEffects();
    RemoveRightGunEffects();
}

void wqCreatureX::RemoveGunEffects(gun_t& gun) {
    monsterparts::Remove(gun.muzzleFx);
    monsterparts::Remove(gun.impactFx);
}

void wqCreatureX::RemoveLeftGunEffects() { RemoveGunEffects(left); }
void wqCreatureX::RemoveRightGunEffects() { RemoveGunEffects(right); }

// ---- effects and damage at the laser's own rate ----

void wqCreatureX::Event_UpdateLasers() {
    if (GetEnemy() != nullptr) {
        UpdateLaserFx(RIGHT_SIDE);
        UpdateLaserFx(LEFT_SIDE);
    }
    PostEventSec(&EV_CreatureX_UpdateLasers, SpawnPeriod("laser_freq", "0.1"));
}

void wqCreatureX::UpdateLaserFx(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    if (Beam(gun.laser) == nullptr || !gun.laserOn) {
        RemoveGunEffects(gun);
        return;
    }
    if (Entity(gun.muzzleFx) == nullptr) {
        SpawnFxAtJointSimple(spawnArgs.GetString("fx_muzzle", ""), spawnArgs.GetString(side.muzzleBone, ""), nullptr,
                             side.assignMuzzle, false);
    }
    if (Entity(gun.impactFx) == nullptr) {
        SpawnFxAndNotify(spawnArgs.GetString("fx_impact", ""), GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(),
                         nullptr, side.assignImpact, false);
    }
    traceResult_t trace;
    zkVec3 end;
    if (!TraceLaser(gun, trace, end, LASER_DEBUG_MS)) {
        return;
    }
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (hit == nullptr) {
        return;
    }
    zkVec3 dir = hit->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
    dir.Normalize();
    hit->Damage(this, this, dir, spawnArgs.GetString("def_laserDamage", ""), 1.0f, 0);
}

// Traces from the free laser through the laser point out to the laser's reach; true when it hit something.
bool wqCreatureX::TraceLaser(const gun_t& gun, traceResult_t& trace, zkVec3& end, int debugMs) {
    const zkVec3 start = Beam(gun.laser)->GetPhysics()->GetOrigin();
    zkVec3 dir = gun.laserPoint - start;
    dir.Normalize();
    end = gun.laserPoint + dir * LASER_REACH;
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, LASER_MASK, this);
    if (debugMs > 0 && ai_debugBrain.GetInteger() != 0) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, start, end, DEBUG_ARROW_SIZE, debugMs);
    }
    return trace.fraction < 1.0f;
}

// ---- the frame's laser steps ----

void wqCreatureX::Zap(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    if (!DamagedFlag(side).Get() || gun.nextZapTime >= gameLocal.time) {
        return;
    }
    gun.nextZapTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("zap_period", "0.3"));
    for (int i = 0; i < BurstCount(gun.burstBeams); i++) {
        wqBeamSystem* beam = Beam(gun.burstBeams[i]);
        if (beam == nullptr || beam->IsActivated()) {
            continue;
        }
        monsterparts::FireAlong(beam, wqUtils::RandomVector().ToMat3(), monsterparts::BURST_SPREAD,
                                spawnArgs.GetFloat("zap_length", "50"));
        PostEventSec(side.endBeams, spawnArgs.GetFloat("beam_duration_1", "0.2"));
        return;
    }
}

// The point is taken before the end moves toward the enemy.
void wqCreatureX::Sweep(gun_t& gun, const zkVec3& enemyOrigin) {
    gun.sweep += spawnArgs.GetFloat("laser_move_delta", "0.1");
    if (gun.sweep > 1.0f) {
        gun.sweep = 1.0f;
    }
    gun.laserPoint = gun.laserStart + (gun.laserEnd - gun.laserStart) * gun.sweep;
    const zkVec3 aim = enemyOrigin + zkVec3(0.0f, 0.0f, ENEMY_AIM_HEIGHT);
    gun.laserEnd += (aim - gun.laserEnd) * spawnArgs.GetFloat("laser_track_delta", "0.1");
}

void wqCreatureX::JitterBurstBeams(const zkList<int>& list) {
    const float length = spawnArgs.GetFloat("beam_length", "100");
    for (int i = 0; i < list.Num(); i++) {
        wqBeamSystem* beam = Beam(list[i]);
        if (beam != nullptr && beam->IsActivated()) {
            monsterparts::FireAlong(beam, wqUtils::RandomVector().ToMat3(), monsterparts::BURST_SPREAD, length);
        }
    }
}

void wqCreatureX::TraceAndDrawLaser(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    wqBeamSystem* laser = Beam(gun.laser);
    wqBeamSystem* root = Beam(gun.laserRoot);
    if (laser == nullptr || !gun.laserOn) {
        for (wqBeamSystem* beam : {root, laser}) {
            if (beam != nullptr) {
                beam->Activate(false);
            }
        }
        return;
    }
    traceResult_t trace;
    zkVec3 end;
    const bool hit = TraceLaser(gun, trace, end, 0);
    const zkVec3 joint = JointOrigin(side.laserBone);
    const zkMat3 axis = WorldViewAxis();
    if (hit) {
        if (root != nullptr) {
            if (root->IsHidden()) {
                root->Show();
            }
            root->Activate(true);
            root->SetTargetEntityId(laser, 0, vec3Zero);
        }
        if (laser->IsHidden()) {
            laser->Show();
        }
        laser->SetOrigin(joint + axis[0] * FREE_LASER_AHEAD);
        laser->Activate(true);
        const float offset = side.isLeft ? LASER_SIDE_OFFSET : -LASER_SIDE_OFFSET;
        laser->SetTargetLocation(trace.endpos + axis[1] * offset);
    }
    const zkVec3 target = laser->GetTargetLocation();
    if ((target - laser->GetPhysics()->GetOrigin()).Length() > IMPACT_FOLLOW_DISTANCE) {
        if (zkEntity* impact = Entity(gun.impactFx); impact != nullptr) {
            impact->SetOrigin(target);
        }
    }
    gun.laserHit = trace.endpos;
}

void wqCreatureX::EndBurstBeams(const zkList<int>& list) {
    for (int i = 0; i < BurstCount(list); i++) {
        if (wqBeamSystem* beam = Beam(list[i]); beam != nullptr) {
            beam->Activate(false);
        }
    }
}

void wqCreatureX::Event_EndLeftBeams() { EndBurstBeams(left.burstBeams); }
void wqCreatureX::Event_EndRightBeams() { EndBurstBeams(right.burstBeams); }

// ---- missiles ----

// The creature aims at its shoot target or enemy without the attack cone's clamp.
zkEntity* wqCreatureX::AttackMissile(const char* jointName, const zkDict* projectileDef, int launchOnly) {
    if (launchOnly != 0) {
        return wqMonsterAI::AttackMissile(jointName, projectileDef, launchOnly);
    }
    zkEntity* target = Entity(shootTarget);
    return LaunchProjectile(jointName, target != nullptr ? target : GetEnemy(), false, projectileDef);
}

// ---- look joints ----

// Dead, the look and eye joints go back to the animation; alive, each look joint turns in world space.
bool wqCreatureX::UpdateJointControllers() {
    if (AI_DEAD.Get()) {
        for (int i = 0; i < lookJoints.Num(); i++) {
            animator.ClearJoint(lookJoints[i]);
        }
        zkAFAttachment* headEnt = GetHeadEntity();
        zkAnimator& eyes = headEnt != nullptr ? headEnt->animator : animator;
        eyes.ClearJoint(leftEyeJoint);
        eyes.ClearJoint(rightEyeJoint);
        return zkActor::UpdateJointControllers();
    }
    return wqMonsterAI::UpdateJointControllers();
}

void wqCreatureX::TurnBodyLookJoints(const zkAngles& look) { TurnLookJointsInWorld(look); }
