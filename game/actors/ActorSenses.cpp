// What an actor senses: whether a point lies in its field of view, whether
// it can see an entity, where to aim at it and where its own sounds and
// view come from, the navigation area it stands in, and which of the actors
// hunting it is nearest or strongest.

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "collision/AASFile.h"
#include "game/ai/AAS.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// The starting bests of the enemy searches: any enemy is nearer, any has more health.
constexpr float NO_DISTANCE_YET = 1e30f;
constexpr int NO_HEALTH_YET = -9999;

}  // namespace

bool zkActor::IsInFieldOfView(const zkVec3& point) const {
    if (fovDot == 1.0f) {
        return true;
    }
    const zkVec3& gravityNormal = GetPhysics()->GetGravityNormal();
    zkVec3 delta = point - GetEyePosition();
    // Vision is not limited vertically: only the part across gravity counts.
    delta -= gravityNormal * (gravityNormal * delta);
    if (delta != vec3Zero) {
        delta.Normalize();
    }
    return viewAxis[0] * delta >= fovDot;
}

bool zkActor::CanSee(zkEntity* ent, bool useFov) const {
    if (ent->IsHidden()) {
        return false;
    }
    const zkVec3 target = ent->IsType(zkActor::Type) ? static_cast<const zkActor*>(ent)->GetEyePosition()
                                                     : ent->GetPhysics()->GetOrigin();
    if (useFov && !IsInFieldOfView(target)) {
        return false;
    }
    // Solid, water, bodies, corpses and shootables block the line of sight.
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), target, nullptr, mat3Identity, CONTENTS_MASK_SHOT_BOXES, this);
    return trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == ent;
}

void zkActor::GetAimTargets(const zkVec3& lastSightPos, zkVec3& headPos, zkVec3& chestPos) {
    headPos = lastSightPos + GetEyeOffset();
    const zkBounds& bounds = GetPhysics()->GetBounds();
    chestPos = (headPos + lastSightPos + (bounds.min + bounds.max) * 0.5f) * 0.5f;
}

void zkActor::GetAimPosition(zkVec3& out) {
    zkVec3 offset = DictVector(spawnArgs, "offset_aim", "0 0 0");
    if (offset == vec3Zero) {
        offset = GetEyeOffset();
    }
    out = GetPhysics()->GetOrigin() + offset * (viewAxis * GetPhysics()->GetAxis());
}

bool zkActor::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    if (soundJoint != -1) {
        animator.GetJointTransform(soundJoint, gameLocal.time, origin, axis);
        origin += modelOffset;
        axis = viewAxis;
    } else {
        origin = GetPhysics()->GetGravityNormal() * -eyeOffset.z;
        axis.Identity();
    }
    return true;
}

const renderViewParms_t* zkActor::GetRenderView() {
    const renderViewParms_t* view = zkAFEntity_Gibbable::GetRenderView();
    renderView->viewAxis = viewAxis;
    renderView->viewOrigin = GetEyePosition();
    return view;
}

void zkActor::GetAASLocation(zkAAS* aas, zkVec3& pos, int& areaNum) const {
    GetFloorPos(FLOOR_SEARCH_DISTANCE, pos);
    if (aas == nullptr) {
        areaNum = 0;
        return;
    }
    areaNum = WalkableAreaNearPoint(*aas, pos);
    if (areaNum != 0) {
        aas->PushPointIntoArea(areaNum, pos);
    }
}

// ---- enemies ----

zkActor* zkActor::ClosestEnemyToPoint(const zkVec3& point) const {
    zkActor* best = nullptr;
    float bestDistance = NO_DISTANCE_YET;
    for (zkActor* enemy = enemyList.Next(); enemy != nullptr; enemy = enemy->enemyNode.Next()) {
        if (enemy->IsHidden()) {
            continue;
        }
        const float distance = (enemy->GetPhysics()->GetOrigin() - point).LengthSqr();
        if (distance < bestDistance) {
            best = enemy;
            bestDistance = distance;
        }
    }
    return best;
}

zkActor* zkActor::GetHealthiestEnemy() const {
    zkActor* best = nullptr;
    int bestHealth = NO_HEALTH_YET;
    for (zkActor* enemy = enemyList.Next(); enemy != nullptr; enemy = enemy->enemyNode.Next()) {
        if (!enemy->IsHidden() && enemy->health > bestHealth) {
            best = enemy;
            bestHealth = enemy->health;
        }
    }
    return best;
}
