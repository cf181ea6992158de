/*
 * Flies a scripted boss and filters what can hurt it. Two script flags steer the class:
 * AI_CAN_DAMAGE decides between real damage and the shield path in Damage, and AI_FACE_ENEMY
 * changes how FlyTurn and FlyMove behave. A self-reposting event records the enemy's position in
 * targetHistory, from which LaunchProjectile can take a late aim point. The script asks for nodes
 * through events that answer with zkThread::ReturnEntity, and Killed hands the death over to a
 * script state.
 */
#include "game/specific/monsters/SphereBoss.h"

#include <cmath>

#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/ai/MonsterEvents.h"

extern const zkEventDef EV_ImmediateRemove;

ZK_CLASS_DECLARATION(wqMonsterAI, wqSphereBoss)
    ZK_EVENT(EV_SphereBoss_UpdateTarget, wqSphereBoss::Event_UpdateTarget)
    ZK_EVENT(EV_SphereBoss_DirectMoveToPosition, wqMonsterAI::Event_DirectMoveToPosition)
    ZK_EVENT(EV_SphereBoss_GetCircleNode, wqSphereBoss::Event_GetCircleNode)
    ZK_EVENT(EV_SphereBoss_SpinClouds, wqSphereBoss::Event_SpinClouds)
    ZK_EVENT(EV_SphereBoss_SetSeekScale, wqSphereBoss::Event_SetSeekScale)
ZK_END_CLASS

namespace {

constexpr int HISTORY_GRANULARITY = 16;
constexpr const char* MINE_DAMAGE_PREFIX = "mineDamage";
constexpr const char* CLOUD_PREFIX = "cloud";

}  // namespace

wqSphereBoss::wqSphereBoss() { targetHistory.SetGranularity(HISTORY_GRANULARITY); }

void wqSphereBoss::Spawn() {
    // Filling the list to its full length lets the update shift it in place and makes index 0
    // readable from the first shot on.
    for (int i = 0; i < HISTORY_LENGTH; i++) {
        targetHistory.Append(vec3Zero);
    }
    nextShieldImpactTime = 0;
    // One below the first index, because Event_GetCircleNode counts up before it looks for a node.
    circleNodeIndex = -1;
    PostEventSec(&EV_SphereBoss_UpdateTarget, SpawnPeriod("target_period", "0.1"));
}

void wqSphereBoss::Save(zkSaveGame* savefile) const {
    // The count goes first, then the shield clock, then the entries. Restore reads in this order,
    // so a change here needs the same change there.
    savefile->WriteInt(targetHistory.Num());
    savefile->WriteInt(nextShieldImpactTime);
    for (int i = 0; i < targetHistory.Num(); i++) {
        savefile->WriteVec3(targetHistory[i]);
    }
}

// The history has one fixed length: any other count in a save fails the load rather than leaving
// the sampling to read past a short list.
void wqSphereBoss::Restore(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    savefile->ReadInt(nextShieldImpactTime);
    if (count != HISTORY_LENGTH) {
        savefile->Error("wqSphereBoss: bad target history length %d", count);
        return;
    }
    // Emptied first so that the appends end at exactly HISTORY_LENGTH entries.
    targetHistory.Clear();
    for (int i = 0; i < count; i++) {
        zkVec3 entry;
        savefile->ReadVec3(entry);
        targetHistory.Append(entry);
    }
    // The place on the circle is not saved; after a load the next request starts again at node 0.
    circleNodeIndex = -1;
}

void wqSphereBoss::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {{"AI_FACE_ENEMY", &AI_FACE_ENEMY, nullptr},
                                        {"AI_CAN_DAMAGE", &AI_CAN_DAMAGE, nullptr}};
    // The count must match the array above. Readers of these flags test IsBound first, so an
    // unbound flag counts as off.
    BindScriptVariables(bindings, 2);
}

// ---- the enemy's trail ----

void wqSphereBoss::Event_UpdateTarget() {
    // Each entry moves one place toward the front and the oldest drops out, which leaves the last
    // slot free for the new position.
    for (int i = 0; i + 1 < targetHistory.Num(); i++) {
        targetHistory[i] = targetHistory[i + 1];
    }
    const int newest = targetHistory.Num() - 1;
    if (const zkEntity* foe = GetEnemy(); foe != nullptr) {
        targetHistory[newest] = foe->GetPhysics()->GetOrigin();
    } else if (newest > 0) {
        // Without an enemy the last known position is repeated, so the trail gradually closes up
        // on that point.
        targetHistory[newest] = targetHistory[newest - 1];
    }
    PostEventSec(&EV_SphereBoss_UpdateTarget, SpawnPeriod("target_period", "0.1"));
}

// ---- nodes and clouds ----

zkEntity* wqSphereBoss::FindCircleNode(int index) const {
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The first match in spawn list order wins when two nodes share an index. A circle node
        // without an index key counts as index 0.
        if (ent->IsType(wqAINode::Type) && ent->spawnArgs.GetInt("circle_node", "0") != 0 &&
            ent->spawnArgs.GetInt("circle_node_index", "0") == index) {
            return ent;
        }
    }
    return nullptr;
}

// The circle runs 0, 1, 2, … and starts again at 0 after the first index no node has.
void wqSphereBoss::Event_GetCircleNode() {
    // A request without an enemy does not use up an index.
    if (GetEnemy() == nullptr) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    circleNodeIndex++;
    zkEntity* node = FindCircleNode(circleNodeIndex);
    if (node == nullptr) {
        // With nodes 0, 1 and 2 the answers run 0, 1, 2; then index 3 finds nothing and the answer
        // is 0 again. If node 0 is missing too, the script gets a null entity.
        circleNodeIndex = 0;
        node = FindCircleNode(0);
    }
    zkThread::ReturnEntity(node);
}

void wqSphereBoss::Event_GetCombatNode() {
    const float minDistance = spawnArgs.GetFloat("node_dist", "400");
    const zkVec3& origin = physicsObj.GetOrigin();
    zkList<zkEntity*> candidates;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->spawnArgs.GetInt("ainode", "0") != 0 &&
            (ent->GetPhysics()->GetOrigin() - origin).Length() >= minDistance) {
            candidates.Append(ent);
        }
    }
    // The count is tested before the modulo, which would otherwise divide by zero when no node is
    // far enough away.
    zkThread::ReturnEntity(candidates.Num() > 0 ? candidates[gameLocal.RandomInt() % candidates.Num()] : nullptr);
}

void wqSphereBoss::Event_SpinClouds(float spin) {
    const int parm = spawnArgs.GetInt("spin_parm", "4");
    const float spinValue = spawnArgs.GetFloat("spin_value", "0.5");
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(CLOUD_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(CLOUD_PREFIX, kv)) {
        zkEntity* cloud = gameLocal.FindEntity(kv->GetValue());
        if (cloud != nullptr) {
            // The argument works as a switch: 0.1 and 3 both give spin_value, while 0 puts back
            // the value from the cloud's own spawn arguments.
            cloud->SetShaderParm(parm, spin != 0.0f ? spinValue : cloud->spawnArgs.GetFloat("shaderparm4", "0"));
        }
    }
}

void wqSphereBoss::Event_SetSeekScale(float scale) { fly_seek_scale = scale; }

// ---- flying ----

// Always seeks the goal: no obstacle avoidance, no height keeping, no script switch for seeking.
void wqSphereBoss::FlyMove() {
    AI_BLOCKED.Set(false);
    if (move.command != MOVE_NONE && ReachedPos(move.destination, move.command)) {
        if (AI_FACE_ENEMY.IsBound() && AI_FACE_ENEMY.Get()) {
            StopMove(MOVERESULT_DONE);
        } else {
            // Here the flag tells the script of the arrival; the second arrival test below is the
            // one that stops the move.
            AI_MOVE_DONE.Set(true);
        }
    }
    zkVec3 vel = physicsObj.GetLinearVelocity();
    // A copy, because StopMove below may change the move while the seek and the physics run still
    // need this frame's goal.
    const zkVec3 goal = move.destination;
    if (ReachedPos(goal, move.command)) {
        StopMove(MOVERESULT_DONE);
    }
    // A zero speed skips the pull toward the goal, but bobbing and damping still act on the
    // velocity.
    if (move.speed != 0.0f) {
        ApplyFlySeek(vel, goal);
    }
    AddFlyBob(vel);
    AdjustFlySpeed(vel);
    // The velocity has to be written back before RunFlyPhysics, or this frame would move with the
    // old one.
    physicsObj.SetLinearVelocity(vel);
    FlyTurn();
    RunFlyPhysics(goal);
}

float wqSphereBoss::AdjustFlySpeed(zkVec3& vel) {
    return DampFlySpeed(vel, spawnArgs.GetFloat("fly_dampening", "0.01"));
}

// The script's face-enemy flag turns the sphere to the enemy itself; else it turns as any flyer.
void wqSphereBoss::FlyTurn() {
    if (!AI_FACE_ENEMY.IsBound() || !AI_FACE_ENEMY.Get()) {
        zkAI::FlyTurn();
        return;
    }
    if (const zkEntity* foe = GetEnemy(); foe != nullptr) {
        TurnTowardPoint(foe->GetPhysics()->GetOrigin());
    }
    // Runs with or without an enemy, so a turn already begun goes on after the enemy is lost.
    Turn();
}

// A coarse arrival: within the reach on every axis, except for sliding and for moves to an entity.
bool wqSphereBoss::ReachedPos(const zkVec3& pos, int moveCommand) const {
    if (move.type == MOVEMODE_SLIDE || moveCommand == MOVE_TO_ENEMY || moveCommand == MOVE_TO_ENTITY) {
        return zkAI::ReachedPos(pos, moveCommand);
    }
    // The reach is a cube, not a sphere: an offset of (60, 60, 60) has arrived although it is
    // about 104 units away, while (65, 0, 0) has not.
    const zkVec3 d = pos - Origin();
    return std::fabs(d.x) <= ARRIVAL_REACH && std::fabs(d.y) <= ARRIVAL_REACH && std::fabs(d.z) <= ARRIVAL_REACH;
}

// ---- damage and death ----

bool wqSphereBoss::HasMineDamageKeys() const { return spawnArgs.MatchPrefix(MINE_DAMAGE_PREFIX) != nullptr; }

// Whether the damage def is one the listed keys name; an empty value ends the list.
bool wqSphereBoss::IsMineDamage(const char* damageDefName) const {
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(MINE_DAMAGE_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(MINE_DAMAGE_PREFIX, kv)) {
        const char* value = kv->GetValue();
        if (value[0] == '\0') {
            return false;
        }
        // The comparison ignores case, and a null damage name matches nothing.
        if (damageDefName != nullptr && zkStr::CompareNoCase(value, damageDefName) == 0) {
            return true;
        }
    }
    return false;
}

// Tests and claims the slot in one call, so a true answer starts the next wait. With the default
// 0.4 a hit at 1000 ms shows an effect and the next can follow at 1400 ms.
bool wqSphereBoss::ImpactFxDue() {
    if (gameLocal.time < nextShieldImpactTime) {
        return false;
    }
    nextShieldImpactTime =
        gameLocal.time + SecondsToMs(spawnArgs.GetFloat("shield_impact_freq", "0.4"));
    return true;
}

// Off the inflictor, toward the attacker.
zkVec3 wqSphereBoss::ImpactPoint(const zkEntity* inflictor, const zkEntity* attacker) const {
    // Both pointers must be valid. With the inflictor at the origin, the attacker at (1000, 0, 0)
    // and the default offset, the point is (150, 0, 0).
    const zkVec3& from = inflictor->GetPhysics()->GetOrigin();
    zkVec3 toward = attacker->GetPhysics()->GetOrigin() - from;
    toward.Normalize();
    return from + toward * spawnArgs.GetFloat("shield_impact_offset", "150");
}

void wqSphereBoss::BlockHit(zkEntity* inflictor, zkEntity* attacker) {
    if (ImpactFxDue() && attacker != nullptr) {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        zkEntity* fx = SpawnFx(spawnArgs.GetString("fx_shield_impact", ""), ImpactPoint(inflictor, attacker),
                               mat3Identity, &info, false);
        if (fx != nullptr) {
            fx->Bind(this, true);
        }
    }
    // Outside the rate limit: a blocked hit is heard even when its effect is held back.
    StartSound("snd_shield_impact", SHIELD_SOUND_CHANNEL, 0, false, nullptr);
    if (inflictor->IsType(zkProjectile::Type)) {
        // Posted rather than removed on the spot, because the caller may still be using the
        // projectile.
        inflictor->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqSphereBoss::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                          float damageScale, int location) {
    // Taken once before anything else runs, so the effect and the damage decision below agree.
    const bool shielded = !Vulnerable() && HasMineDamageKeys();
    if (shielded && inflictor != nullptr) {
        BlockHit(inflictor, attacker);
    } else if (ImpactFxDue() && attacker != nullptr && inflictor != nullptr) {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        SpawnFxPrefix("fx_pain_impact", ImpactPoint(inflictor, attacker), mat3Identity, &info, nullptr, true);
    }
    if (shielded) {
        // A listed type passes on to the pain state but takes no health; an unlisted one ends
        // here.
        if (!IsMineDamage(damageDefName)) {
            return;
        }
    } else {
        wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    }
    // The health test keeps state_Pain from replacing the death state that Killed sets. While
    // AI_CAN_DAMAGE is on, hits cost health without a flinch.
    if (!Vulnerable() && health > 0) {
        SetState("state_Pain");
        animPrefix = "";
    }
}

void wqSphereBoss::AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                                       int damageDefIndex, const zkMaterial* material) {
    // Wound marks appear only while hits can really hurt.
    if (Vulnerable()) {
        wqMonsterAI::AddLocalMatterWound(jointNum, origin, normal, dir, damageDefIndex, material);
    }
}

// The script plays the death: no ragdoll and none of the base death handling.
void wqSphereBoss::Killed(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int /*damage*/, const zkVec3& /*dir*/,
                          int /*location*/) {
    StartNoGoreDisposal();
    // A second kill stops here, so the death state is not started over. An unbound AI_DEAD cannot
    // give this protection.
    if (AI_DEAD.IsBound() && AI_DEAD.Get()) {
        return;
    }
    if (AI_DEAD.IsBound()) {
        AI_DEAD.Set(true);
    }
    SetState("state_SphereDeath");
    animPrefix = "";
}

// ---- the projectile attack ----

zkProjectile* wqSphereBoss::LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                             const zkDict* def) {
    // Must come first: the lambda below reads projectileDef.
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    const auto ownOrDef = [this](const char* key, const char* fallback) {
        // A zero in the projectile def counts as unset. With num_projectiles 0 there and 3 on the
        // monster, three are fired.
        const float fromDef = projectileDef->GetFloat(key, "0");
        return fromDef != 0.0f ? fromDef : spawnArgs.GetFloat(key, fallback);
    };
    projectileFan_t fan;
    fan.accuracy = ownOrDef("attack_accuracy", "7");
    fan.cone = spawnArgs.GetFloat("attack_cone", "70");
    fan.spreadDegrees = ownOrDef("projectile_spread", "0");
    fan.count = static_cast<int>(ownOrDef("num_projectiles", "1"));
    if (spawnArgs.GetInt("lag_target", "0") != 0 && targetHistory.Num() > 0) {
        fan.aimAtPoint = true;
        // Index 0 is the oldest entry. Ten entries at the default 0.1 s put the aim point roughly
        // 0.9 to 1 s behind the enemy.
        fan.aimPoint = targetHistory[0];
    }
    return LaunchProjectileFan(jointName, target, clampToCone, fan);
}
