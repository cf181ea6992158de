// What a monster sees and hears and where it looks: sight that a vehicle's
// pilot takes from its vehicle and that some monsters extend through game
// portals, hearing within the monster's own range, combat nodes, looking
// that can hold until the next look command, head look with an offset and
// awareness of wall-walking gravity, and sound from a model joint.

#include <cmath>

#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/CombatNode.h"
#include "game/script/Thread.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "baselib/math/Rotation.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"

namespace {

constexpr float COMBAT_NODE_RANGE_SQR = 9999999.0f;
// A look time that holds until the next look command.
constexpr int LOOK_HOLDS = -1;
constexpr float DEBUG_VIEW_LENGTH = 64.0f;
const zkVec3 STRAIGHT_DOWN(0.0f, 0.0f, -1.0f);

// Whether a look that ends at the time is still on; a held look always is.
bool LookRuns(int lookUntilTime) { return lookUntilTime == LOOK_HOLDS || gameLocal.time < lookUntilTime; }

// The vehicle an actor sits in, else the entity itself.
zkEntity* SeenBody(zkEntity* ent) {
    if (!ent->IsType(zkActor::Type)) {
        return ent;
    }
    const auto* actor = static_cast<const zkActor*>(ent);
    wqPilotVehicleInterface* seat = actor->GetVehicleInterface();
    wqVehicle* vehicle = actor->InVehicle() && seat != nullptr ? seat->GetVehicle() : nullptr;
    return vehicle != nullptr ? vehicle : ent;
}

}  // namespace

// ---- sight and hearing ----

bool wqMonsterAI::HearsAlert(const zkEntity* ent) const {
    const float range = static_cast<float>(hearingRange);
    return ent != nullptr && ent == gameLocal.GetAlertEntity() &&
           (ent->GetPhysics()->GetOrigin() - Origin()).LengthSqr() < range * range;
}

bool wqMonsterAI::CanSee(zkEntity* ent, bool useFov) const {
    if (ent == nullptr || ent->IsHidden()) {
        return false;
    }
    ent = SeenBody(ent);
    const zkVec3 target = ent->IsType(zkActor::Type) ? static_cast<const zkActor*>(ent)->GetEyePosition()
                                                     : ent->GetPhysics()->GetOrigin();
    if (useFov && !IsInFieldOfView(target)) {
        return false;
    }
    wqVehicle* ownVehicle = InVehicle() ? pilotInterface.GetVehicle() : nullptr;
    const zkEntity* ignore = ownVehicle != nullptr ? static_cast<const zkEntity*>(ownVehicle) : this;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), target, nullptr, mat3Identity, CONTENTS_MASK_SHOT_BOXES,
                               ignore);
    if (trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == ent) {
        return true;
    }
    if (ownVehicle == nullptr) {
        SightBlocked(trace.endpos);
    }
    return ownVehicle == nullptr && canSeePortals && aas != nullptr && SeesThroughPortal(ent);
}

bool wqMonsterAI::SeesThroughPortal(const zkEntity* ent) const {
    shootTarget = 0;
    if (gameRenderWorld == nullptr) {
        return false;
    }
    const int ownArea = RenderWorldPointInArea(gameRenderWorld, Origin());
    const int entArea = RenderWorldPointInArea(gameRenderWorld, ent->GetPhysics()->GetOrigin());
    if (ownArea < 0 || entArea < 0) {
        return false;
    }
    const int numPortals = RenderWorldNumPortalsInArea(gameRenderWorld, ownArea);
    for (int i = 0; i < numPortals; i++) {
        if (RenderWorldPortalFarArea(gameRenderWorld, ownArea, i) != entArea) {
            continue;
        }
        for (zkEntity* other = gameLocal.spawnedList.Next(); other != nullptr; other = other->spawnedNode.Next()) {
            if (other->IsType(wqPortal::Type) &&
                RenderWorldPointInArea(gameRenderWorld, other->GetPhysics()->GetOrigin()) == ownArea) {
                shootTarget = gameLocal.HandleOf(other);
                return true;
            }
        }
    }
    return false;
}

void wqMonsterAI::UpdateEnemyPosition() {
    zkActor* current = EnemyActor();
    if (current == nullptr) {
        return;
    }
    UpdateReachableEnemyPos(current);
    if (!UpdateEnemySight(current) && HearsAlert(current)) {
        RecordEnemyPosition();
    }
    if (ai_debugMove.GetBool()) {
        DrawEnemyPositions(current, DEBUG_YELLOW, visibleEnemyPos, DEBUG_RED);
    }
}

bool wqMonsterAI::UpdateEnemySight(zkActor* current) {
    AI_ENEMY_IN_FOV.Set(false);
    AI_ENEMY_VISIBLE.Set(false);
    if (!CanSee(current, false)) {
        return false;
    }
    AI_ENEMY_VISIBLE.Set(true);
    if (IsInFieldOfView(current->GetPhysics()->GetOrigin())) {
        AI_ENEMY_IN_FOV.Set(true);
    }
    RecordEnemyPosition();
    return true;
}

void wqMonsterAI::DrawEnemyPositions(zkActor* current, const zkVec4& reachableColour, const zkVec3& seenAt,
                                     const zkVec4& seenColour) const {
    DrawEnemyBoundsAt(current, reachableEnemyPos, reachableColour);
    DrawEnemyBoundsAt(current, seenAt, seenColour);
}

void wqMonsterAI::UpdateReachableEnemyPos(zkActor* current) {
    const zkVec3& origin = Origin();
    zkVec3 enemyPos = current->GetPhysics()->GetOrigin();
    const bool hasPos = move.type == MOVEMODE_FLY || current->GetFloorPos(FLOOR_SEARCH_DISTANCE, enemyPos);
    if (hasPos) {
        aasPathResult_t path;
        const int enemyArea = aas != nullptr ? PointReachableAreaNum(enemyPos, 1.0f) : 0;
        if (aas == nullptr ||
            (enemyArea != 0 && PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, enemyArea, enemyPos))) {
            reachableEnemyPos = enemyPos;
        }
    }
}

void wqMonsterAI::Event_HeardSound(int flag) {
    zkEntity* alert = gameLocal.GetAlertEntity();
    if (alert != nullptr && gameLocal.InPlayerPVS(this) && (flag == 0 || (ReactionTo(alert) & REACTION_SIGHT) != 0) &&
        HearsAlert(alert)) {
        zkThread::ReturnEntity(alert);
        return;
    }
    zkThread::ReturnEntity(nullptr);
}

void wqMonsterAI::Event_GetCombatNode() { ReturnNearestCombatNode(COMBAT_NODE_RANGE_SQR); }

// ---- looking ----

void wqMonsterAI::Event_LookAt(zkEntity* ent, float seconds) {
    const int until =
        seconds == static_cast<float>(LOOK_HOLDS) ? LOOK_HOLDS : gameLocal.time + SecondsToMs(seconds);
    LookAtUntil(ent == this ? nullptr : ent, until, LookRuns(lookUntilTime));
}

bool wqMonsterAI::LookFocusLasts() const { return (jointControlEnabled || allowEyeFocus) && LookRuns(lookUntilTime); }

zkVec3 wqMonsterAI::LookFocus(const zkVec3& eye, const zkMat3& lookAxis) const {
    // On a wall the focus would twist the head against the body: look ahead instead.
    const bool upright = physicsObj.GetGravityNormal() == STRAIGHT_DOWN;
    if (!LookFocusLasts() || !upright) {
        return eye + lookAxis[0] * STRAIGHT_AHEAD_DISTANCE;
    }
    return FocusTargetPoint();
}

zkVec3 wqMonsterAI::FocusTargetPoint() const {
    zkEntity* target = gameLocal.EntityForHandle(lookTargetEntity);
    if (target == nullptr) {
        return lookTargetPos;
    }
    if (target == GetEnemy()) {
        return visibleEnemyPos + enemyEyeOffset - target->GetPhysics()->GetGravityNormal() * eyeVerticalOffset;
    }
    if (!target->IsType(zkActor::Type)) {
        return target->GetPhysics()->GetOrigin();
    }
    return static_cast<zkActor*>(target)->GetEyePosition() -
           target->GetPhysics()->GetGravityNormal() * eyeVerticalOffset;
}

void wqMonsterAI::TurnLookJointsInWorld(const zkAngles& look) {
    for (int i = 0; i < lookJoints.Num(); i++) {
        const zkAngles& factor = lookJointAngles[i];
        const zkAngles turn(look.pitch * factor.pitch, look.yaw * factor.yaw, 0.0f);
        animator.SetJointAxis(lookJoints[i], JMOD_WORLD, turn.ToMat3());
    }
}

void wqMonsterAI::TurnBodyLookJoints(const zkAngles& look) {
    for (int i = 0; i < lookJoints.Num(); i++) {
        const zkAngles& factor = lookJointAngles[i];
        animator.SetJointAxis(lookJoints[i], JMOD_LOCAL, zkAngles(0.0f, factor.yaw * look.yaw, 0.0f).ToMat3());
        zkVec3 localOrigin;
        zkMat3 localAxis;
        animator.GetJointLocalTransform(lookJoints[i], gameLocal.time, localOrigin, localAxis);
        const zkMat3 pitch = zkRotation(vec3Zero, zkVec3(1.0f, 0.0f, 0.0f), -(factor.pitch * look.pitch)).ToMat3();
        animator.SetJointAxis(lookJoints[i], JMOD_LOCAL_OVERRIDE, pitch * localAxis);
    }
}

bool wqMonsterAI::UpdateJointControllers() {
    if (AI_DEAD.Get()) {
        return zkActor::UpdateJointControllers();
    }
    zkMat3 lookAxis = ViewAxisInWorld();
    zkVec3 lookOrigin = physicsObj.GetOrigin();
    float lookYaw = currentYaw;
    if (orientationJoint != -1) {
        zkMat3 jointAxis;
        GetJointWorldTransformAt(orientationJoint, gameLocal.time, lookOrigin, jointAxis);
        lookYaw = YawOfVector(jointAxis[2]);
        lookAxis = zkAngles(0.0f, lookYaw, 0.0f).ToMat3();
    }
    if (ai_debugBrain.GetInteger() > 0) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_CYAN, lookOrigin, lookOrigin + lookAxis[0] * DEBUG_VIEW_LENGTH, 1,
                              USERCMD_MSEC);
    }
    zkAFAttachment* headEnt = GetHeadEntity();
    const zkVec3 eye = FocusEyePosition(headEnt);
    if (headEnt != nullptr) {
        SyncHeadJoints();
    }
    zkActor::UpdateJointControllers();

    const zkVec3 focus = LookFocus(eye, lookAxis);
    lookTargetPos += (focus - lookTargetPos) * eyeFocusRate;
    zkVec3 toFocus = focus - eye;
    toFocus.Normalize();
    const zkVec3 local(toFocus * lookAxis[0], toFocus * lookAxis[1], toFocus * lookAxis[2]);
    const float newYaw = NormalizeYaw180(YawOfVector(focus - lookOrigin) - lookYaw + lookOffset.yaw);
    const float newPitch = NormalizeYaw180(lookOffset.pitch - local.ToPitch());
    const zkAngles newAngles(newPitch, newYaw, 0.0f);
    AlignHead(newAngles);

    if (jointControlEnabled) {
        TurnBodyLookJoints(headAngles);
    }
    if (move.type == MOVEMODE_FLY) {
        UpdateFlyTilt();
    }
    if (headEnt != nullptr && jointControlEnabled) {
        for (int i = 0; i < headLookJoints.Num(); i++) {
            const zkAngles& factor = headLookJointAngles[i];
            const zkAngles turn(headAngles.pitch * factor.pitch, headAngles.yaw * factor.yaw, 0.0f);
            headEnt->animator.SetJointAxis(headLookJoints[i], JMOD_WORLD, turn.ToMat3());
        }
    }
    AimOrClearEyes(eye, lookAxis);
    UpdateJawFlap(headEnt != nullptr ? &headEnt->animator : &animator);
    return true;
}

// Eye look aims both eye joints at points ahead, apart by the horizontal offset; without it they rest.
void wqMonsterAI::AimOrClearEyes(const zkVec3& eye, const zkMat3& lookAxis) {
    zkAFAttachment* headEnt = GetHeadEntity();
    if (!allowEyeFocus && headEnt != nullptr) {
        // The cleared eye joints must reach the head's figure on its next think.
        headEnt->BecomeActive(THINK_PRESENT);
    }
    AimEyes(eye, lookAxis);
}

// ---- sound ----

bool wqMonsterAI::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    const int joint = soundOnModel ? animator.GetJointHandle(spawnArgs.GetString("sound_joint", "b1")) : -1;
    if (joint < 0) {
        return zkActor::GetSoundOrigin(origin, axis);
    }
    zkMat3 jointAxis;
    animator.GetJointTransform(joint, gameLocal.time, origin, jointAxis);
    axis = jointAxis * viewAxis;
    return true;
}
