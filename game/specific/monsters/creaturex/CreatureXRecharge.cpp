// The boss creature's frame, its guns' recharging through the rechargers,
// the gun deaths that follow a recharger's death, the health it regains in
// steps, and the boss rules of damage and death.

#include <cstring>

#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/monsters/creaturex/CreatureX.h"
#include "game/specific/ai/MonsterParts.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/ContentsFlags.h"

using monsterparts::Beam;
using monsterparts::Entity;
using monsterparts::Remove;

namespace {

constexpr int RECHARGE_PARM = 6;
constexpr int DEATH_CLIP_CONTENTS = CONTENTS_PLAYERCLIP;

void SwitchBeam(int handle, bool on) {
    if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
        beam->Activate(on);
    }
}

void SetParm(int handle, float value) {
    if (zkEntity* ent = Entity(handle); ent != nullptr) {
        ent->SetShaderParm(RECHARGE_PARM, value);
    }
}

zkVec3 OffsetModel(const zkEntity* recharger) { return DictVector(recharger->spawnArgs, "offsetModel", "0 0 0"); }

}  // namespace

// ---- the frame ----

void wqCreatureX::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    wqMonsterAI::Think();
    if (AI_RECHARGING.Get()) {
        const bool leftHurt = WatchRecharger(left);
        const bool rightHurt = WatchRecharger(right);
        if (leftHurt || rightHurt) {
            PostEventSec(&EV_CreatureX_ResetRechargeBeam, spawnArgs.GetFloat("damage_beam_duration", "0.8"));
        }
        GunPreDeath(LEFT_SIDE);
        GunPreDeath(RIGHT_SIDE);
        HealthTick();
    } else {
        SwitchBeam(left.rechargeBeam, false);
        SwitchBeam(right.rechargeBeam, false);
    }
    Zap(LEFT_SIDE);
    Zap(RIGHT_SIDE);
    zkEntity* foe = GetEnemy();
    if (foe != nullptr) {
        Sweep(left, foe->GetPhysics()->GetOrigin());
        Sweep(right, foe->GetPhysics()->GetOrigin());
    }
    if (nextBeamJitterTime < gameLocal.time) {
        nextBeamJitterTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("beam_period", "0.3"));
        JitterBurstBeams(left.burstBeams);
        JitterBurstBeams(right.burstBeams);
    }
    if (foe != nullptr) {
        TraceAndDrawLaser(RIGHT_SIDE);
        TraceAndDrawLaser(LEFT_SIDE);
    }
}

// A drop in the recharger's health breaks the recharge beam and lights the damage beam; true when it hurt a
// recharger that was alive, whose beam comes back later.
bool wqCreatureX::WatchRecharger(gun_t& gun) {
    wqMonsterAI* recharger = Recharger(gun);
    if (recharger == nullptr) {
        return false;
    }
    bool hurt = false;
    if (Beam(gun.rechargeBeam) != nullptr && recharger->health < gun.rechargerHealth) {
        hurt = gun.rechargerHealth > 0 && !recharger->IsScriptDead();
        SwitchBeam(gun.rechargeBeam, false);
        if (wqBeamSystem* damage = Beam(gun.damageBeam); damage != nullptr) {
            damage->Show();
            damage->Activate(true);
        }
        recharger->SetShaderParm(RECHARGE_PARM, 1.0f);
        SetParm(gun.weakPointFx, 1.0f);
    }
    gun.rechargerHealth = recharger->health;
    return hurt;
}

void wqCreatureX::GunPreDeath(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    const wqMonsterAI* recharger = Recharger(gun);
    if (DamagedFlag(side).Get() || recharger == nullptr || recharger->health >= 1) {
        return;
    }
    StartSound("snd_gun_predeath", SOUND_CHANNEL_ANY, 0, false, nullptr);
    Remove(gun.rechargeBeam);
    PostEventSec(side.gunDeath, spawnArgs.GetFloat("retract_delay", side.retractDelayDefault));
    const char* retractFx = spawnArgs.GetString("fx_retract", "");
    if (wqBeamSystem* damage = Beam(gun.damageBeam); retractFx[0] != '\0' && damage != nullptr) {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        gun.retractFx = gameLocal.HandleOf(SpawnFx(retractFx, damage->GetTargetLocation(), mat3Identity, &info, false));
    }
    if (wqBeamSystem* retract = Beam(gun.retractBeam); retract != nullptr) {
        retract->Show();
        retract->Activate(true);
    }
    if (wqBeamSystem* damage = Beam(gun.damageBeam); damage != nullptr) {
        damage->Activate(false);
        damage->Hide();
    }
    DamagedFlag(side).Set(true);
}

// A creature whose tick time lies in the past gains one step a frame until it catches up.
void wqCreatureX::HealthTick() {
    if (!AI_HEALTH_TICK.Get() || gameLocal.time < nextHealthTickTime) {
        return;
    }
    health += spawnArgs.GetInt("recharge_delta", "1");
    nextHealthTickTime += spawnArgs.GetInt("recharge_period", "0");
    const int full = spawnArgs.GetInt("health", "0");
    if (full < health) {
        AI_HEALTH_TICK.Set(false);
        health = full;
    }
}

// ---- recharge phases ----

void wqCreatureX::Event_GunRecharge(int on) {
    if (on == 0) {
        Remove(left.weakPointFx);
        Remove(right.weakPointFx);
        return;
    }
    const char* enterFx = spawnArgs.GetString("fx_recharger_enter", "");
    for (const char* bone : {"laser_bone_right", "laser_bone_left"}) {
        zkVec3 origin = physicsObj.GetOrigin();
        zkMat3 axis = mat3Identity;
        GetJointWorldTransformByName(spawnArgs.GetString(bone, ""), origin, axis);
        SpawnFxAndNotify(enterFx, origin, axis, nullptr, nullptr, false);
    }
    PostEventSec(&EV_CreatureX_StartRechargeBeams, spawnArgs.GetFloat("recharge_delay", "0.9"));
    SendRecharger(LEFT_SIDE, 1.0f);
    SendRecharger(RIGHT_SIDE, -1.0f);
    for (const gunSide_t* side : {&LEFT_SIDE, &RIGHT_SIDE}) {
        if (!DamagedFlag(*side).Get()) {
            SpawnFxAtJointSimple(spawnArgs.GetString("fx_weakpoint", ""), spawnArgs.GetString(side->rechargeBone, ""),
                                 nullptr, side->assignWeakPoint, false);
        }
    }
}

// The recharger flies from the creature to its place beside it; the right one to the other side.
void wqCreatureX::SendRecharger(const gunSide_t& side, float sideSign) {
    gun_t& gun = GunOf(side);
    wqMonsterAI* recharger = Recharger(gun);
    if (recharger == nullptr) {
        return;
    }
    const zkVec3 offset = OffsetModel(recharger);
    if (wqBeamSystem* retract = Beam(gun.retractBeam); retract != nullptr) {
        retract->SetTargetEntityId(recharger, 0, offset);
    }
    gun.rechargerHealth = recharger->health;
    if (wqBeamSystem* damage = Beam(gun.damageBeam); damage != nullptr) {
        damage->SetTargetEntityId(recharger, 0, offset);
    }
    recharger->Show();
    recharger->SetOrigin(physicsObj.GetOrigin());
    const zkVec3 h = DictVector(spawnArgs, "healer_offset", "0 80 60");
    const zkMat3 axis = WorldViewAxis();
    recharger->MoveToPosition(physicsObj.GetOrigin() + axis[0] * h.x + axis[1] * (h.y * sideSign) + axis[2] * h.z,
                              false);
    recharger->SetState("state_Healer");
    recharger->ProcessEvent(zkEventDef::FindEvent("setAnimPrefix"), "");
}

void wqCreatureX::Event_StartRechargeBeams() {
    StartSound("snd_recharge_beam_start", SOUND_CHANNEL_ANY, 0, false, nullptr);
    StartRechargeBeam(left);
    StartRechargeBeam(right);
}

void wqCreatureX::StartRechargeBeam(gun_t& gun) {
    wqMonsterAI* recharger = Recharger(gun);
    if (recharger == nullptr) {
        return;
    }
    const char* startFx = spawnArgs.GetString("fx_recharge_beam_start", "");
    if (startFx[0] != '\0') {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        zkEntity* fx = SpawnFx(startFx, recharger->GetPhysics()->GetOrigin(), recharger->GetPhysics()->GetAxis(),
                               &info, gameLocal.isClient);
        if (fx != nullptr) {
            fx->Bind(recharger, true);
        }
    }
    if (wqBeamSystem* beam = Beam(gun.rechargeBeam); beam != nullptr) {
        beam->Activate(true);
        beam->SetTargetEntityId(recharger, 0, OffsetModel(recharger));
    }
}

void wqCreatureX::Event_EndRecharge() {
    for (gun_t* gun : {&left, &right}) {
        SwitchBeam(gun->rechargeBeam, false);
        if (wqMonsterAI* recharger = Recharger(*gun); recharger != nullptr) {
            recharger->SetState("state_Return");
        }
    }
    SwitchBeam(right.damageBeam, false);
    SwitchBeam(left.damageBeam, false);
    CancelEvents(&EV_CreatureX_ResetRechargeBeam);
    CancelEvents(&EV_CreatureX_StartRechargeBeams);
}

void wqCreatureX::SetRechargeParms(float value) {
    SetParm(left.recharger, value);
    SetParm(right.recharger, value);
    SetParm(left.weakPointFx, value);
    SetParm(right.weakPointFx, value);
}

void wqCreatureX::Event_ResetRechargeBeam() {
    if (!AI_RECHARGING.Get()) {
        return;
    }
    SetRechargeParms(0.0f);
    for (const int handle : {left.rechargeBeam, right.rechargeBeam}) {
        if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
            beam->Activate(true);
            beam->Show();
        }
    }
    for (const int handle : {left.damageBeam, right.damageBeam, left.retractBeam, right.retractBeam}) {
        SwitchBeam(handle, false);
    }
}

// ---- gun deaths ----

void wqCreatureX::Event_LeftGunDeath() { GunDeath(LEFT_SIDE); }
void wqCreatureX::Event_RightGunDeath() { GunDeath(RIGHT_SIDE); }

// The retract beam is pulled home a step at a time; the gun dies once it is there (or at once without one).
void wqCreatureX::GunDeath(const gunSide_t& side) {
    if (!RetractStep(side)) {
        return;
    }
    gun_t& gun = GunOf(side);
    CancelEvents(&EV_CreatureX_ResetRechargeBeam);
    Remove(gun.rechargeBeam);
    Remove(gun.retractFx);
    FireDeathBurst(side);
    StartSound("snd_duziv_scream", SOUND_CHANNEL_ANY, 0, false, nullptr);
    PostEventSec(side.endBeams, spawnArgs.GetFloat("beam_duration_3", "1.0"));
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_smoke", ""), spawnArgs.GetString(side.damageBone, ""), nullptr,
                         nullptr, true);
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_gun_death", ""), spawnArgs.GetString(side.damageBone, ""), nullptr,
                         nullptr, true);
    DamagedFlag(side).Set(true);
    PostEventSec(side.spark, SpawnPeriod("spark_freq", "1") + gameLocal.RandomFraction());
    SetSkinByName(spawnArgs.GetString(OtherDamagedFlag(side).Get() ? "skin_nogun_both" : side.ownSkin, ""));
}

bool wqCreatureX::RetractStep(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    wqBeamSystem* beam = Beam(gun.retractBeam);
    if (beam == nullptr) {
        return true;
    }
    beam->Show();
    beam->Activate(true);
    const zkVec3 home = JointOrigin(side.gunBone);
    const zkVec3 from = beam->GetTargetLocation();
    beam->SetTargetEntityId(nullptr, 0, vec3Zero);
    if (ai_debugBrain.GetInteger() != 0) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, from, home, DEBUG_ARROW_SIZE, 1);
    }
    zkVec3 dir = home - from;
    dir.Normalize();
    beam->SetTargetLocation(from + dir * spawnArgs.GetFloat("retract_speed", "50"));
    if (zkEntity* fx = Entity(gun.retractFx); fx != nullptr) {
        fx->SetOrigin(beam->GetTargetLocation());
    }
    if (monsterparts::ApproxLength(home - from) < RETRACT_ARRIVED) {
        beam->Activate(false);
        return true;
    }
    PostEventSec(side.gunDeath, RETRACT_STEP_SECONDS);
    return false;
}

// The burst fires toward the enemy; without one it fires along the gun joint's forward axis, where the
// enemy's origin would give the burst no direction at all.
void wqCreatureX::FireDeathBurst(const gunSide_t& side) {
    gun_t& gun = GunOf(side);
    zkMat3 aim = mat3Identity;
    if (const zkEntity* foe = GetEnemy(); foe != nullptr) {
        aim = foe->GetPhysics()->GetOrigin().ToMat3();
    } else {
        zkVec3 origin;
        GetJointWorldTransformByName(spawnArgs.GetString(side.gunBone, ""), origin, aim);
    }
    const float length = spawnArgs.GetFloat("beam_length", "100");
    for (int i = 0; i < BurstCount(gun.burstBeams); i++) {
        if (wqBeamSystem* beam = Beam(gun.burstBeams[i]); beam != nullptr) {
            monsterparts::FireAlong(beam, aim, monsterparts::BURST_SPREAD, length);
        }
    }
}

void wqCreatureX::Event_SparkLeft() {
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_spark", ""), spawnArgs.GetString("damage_bone_left", ""), nullptr,
                         nullptr, true);
    PostEventSec(&EV_CreatureX_SparkLeft, SpawnPeriod("spark_freq", "1") + gameLocal.RandomFraction());
}

void wqCreatureX::Event_SparkRight() {
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_spark", ""), spawnArgs.GetString("damage_bone_right", ""), nullptr,
                         nullptr, true);
    PostEventSec(&EV_CreatureX_SparkRight, SpawnPeriod("spark_freq", "1") + gameLocal.RandomFraction());
}

// ---- damage and death ----

void wqCreatureX::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                         float damageScale, int location) {
    const bool boss = spawnArgs.GetInt("boss", "0") != 0;
    const char* telefrag = spawnArgs.GetString("def_damageTelefrag", "damage_telefrag");
    if (boss && attacker != nullptr && attacker->IsType(zkPlayer::Type) && damageDefName != nullptr &&
        zkStr::CompareNoCase(damageDefName, telefrag) == 0) {
        SetState("state_Telefragged");
        return;
    }
    if (!entityFlags.takedamage) {
        return;
    }
    if (AI_DEAD.Get() && boss) {
        const zkDict* def = gameLocal.FindEntityDefDict(damageDefName != nullptr ? damageDefName : "", false);
        const bool splash = def != nullptr && def->GetFloat("radius", "0") > 0.0f;
        if (splash || (location != 0 && std::strcmp(GetDamageGroup(location), "duziv") == 0)) {
            RealDeath();
        }
    }
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqCreatureX::RealDeath() {
    SetState("state_RealDeath");
    entityFlags.takedamage = false;
}

void wqCreatureX::Killed(zkEntity* inflictor, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                         int location) {
    StartNoGoreDisposal();
    CancelEvents(&EV_CreatureX_SparkLeft);
    CancelEvents(&EV_CreatureX_SparkRight);
    Remove(left.laserRoot);
    Remove(right.laserRoot);
    AI_LEFT_DAMAGED.Set(false);
    AI_RIGHT_DAMAGED.Set(false);
    for (const int handle : {left.laser, right.laser}) {
        if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
            beam->Hide();
        }
    }
    if (spawnArgs.GetInt("use_death_point", "0") != 0 && !AI_DEAD.Get()) {
        entityFlags.takedamage = false;
        AI_DEAD.Set(true);
        SetState("state_Predeath");
        animPrefix = "";
        return;
    }
    if (AI_DEAD.Get()) {
        AI_DAMAGE.Set(true);
        return;
    }
    RunDeathSteps(inflictor, attacker, location);
}

// The base AI's death, with a boss leaving its collision and a death clip in its place.
void wqCreatureX::RunDeathSteps(zkEntity* inflictor, zkEntity* attacker, int location) {
    entityFlags.takedamage = false;
    if (!BeginDeath(inflictor, attacker, location)) {
        return;
    }
    const bool boss = spawnArgs.GetInt("boss", "0") != 0;
    if (boss) {
        GetPhysics()->SetContents(0);
        GetPhysics()->UnlinkClip();
    }
    Unbind();
    if (boss) {
        SpawnDeathClip();
    }
    if (StartRagdoll() || spawnArgs.GetInt("death_sound_always", "0") != 0) {
        StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    }
    FinishDeath();
    SpawnDrops();
}

// A boss without a death clip definition leaves none (an empty name would stop the game at its death).
void wqCreatureX::SpawnDeathClip() {
    const char* defName = spawnArgs.GetString("def_deathclip", "");
    if (defName[0] == '\0') {
        return;
    }
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkDict args;
    args.Set("origin", (GetPhysics()->GetOrigin() + GetModelOffset() * axis).ToString(2));
    args.Set("rotation", axis.ToString(2));
    zkEntity* clip = gameLocal.SpawnObject(defName, &args);
    if (clip != nullptr) {
        clip->GetPhysics()->SetContents(DEATH_CLIP_CONTENTS);
    }
}
