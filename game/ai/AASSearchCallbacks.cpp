/*
 * Decides for an area search whether a candidate area will do as cover, as a spot beyond a range
 * but in view, or as a firing position. The cover and firing tests set up a PVS when constructed
 * and free it when destroyed, so such an object has to live as long as the search that uses it.
 * Where a test has several steps, the distance or box check and the PVS lookup come before the
 * trace or aim computation, and the first failure ends the test.
 */
#include "game/ai/AASSearchCallbacks.h"

#include "baselib/math/Matrix.h"
#include "framework/TraceResult.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/physics/clip/Clip.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr float COVER_HALF_WIDTH = 16.0f;
constexpr float HIDE_FROM_HEIGHT = 64.0f;

// Just above the area's floor centre, so that a trace to it is not stopped by that floor.
zkVec3 RaisedCentre(const zkAAS* aas, int areaNum) { return aas->AreaCenter(areaNum) + zkVec3(0.0f, 0.0f, 1.0f); }

}  // namespace

zkAASFindCover::zkAASFindCover(const zkVec3& hideFromPos) {
    const zkBounds around(hideFromPos - zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, 0.0f),
                          hideFromPos + zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, HIDE_FROM_HEIGHT));
    numPVSAreas = gameLocal.pvs.GetPVSAreas(around, PVSAreas, MAX_PVS_AREAS);
    hidePVS = gameLocal.pvs.SetupCurrentPVSFromAreas(PVSAreas, numPVSAreas);
}

zkAASFindCover::~zkAASFindCover() {
    // An index of -1 means no PVS slot was obtained, so there is nothing to give back.
    if (hidePVS.i != -1) {
        gameLocal.pvs.FreeCurrentPVS(hidePVS);
    }
}

// Without a PVS (every slot was taken) nothing counts as cover: the search must not take every area.
bool zkAASFindCover::IsGoalArea(const zkAAS* aas, int areaNum) {
    if (hidePVS.i == -1) {
        return false;
    }
    const zkVec3 centre = RaisedCentre(aas, areaNum);
    const zkVec3 half(COVER_HALF_WIDTH, COVER_HALF_WIDTH, COVER_HALF_WIDTH);
    int areas[MAX_PVS_AREAS];
    const int numAreas = gameLocal.pvs.GetPVSAreas(zkBounds(centre - half, centre + half), areas, MAX_PVS_AREAS);
    return !gameLocal.pvs.InCurrentPVS(hidePVS, areas, numAreas);
}

zkAASFindAreaOutOfRange::zkAASFindAreaOutOfRange(const zkVec3& targetPos, float range)
    : targetPos(targetPos), maxDistSqr(range * range) {}

bool zkAASFindAreaOutOfRange::IsGoalArea(const zkAAS* aas, int areaNum) {
    const zkVec3 centre = aas->AreaCenter(areaNum);
    const float dx = centre.x - targetPos.x;
    const float dy = centre.y - targetPos.y;
    // Height is left out of the distance. With a range of 100, an area 60 and 80 units away gives
    // 3600 + 6400 = 10000, which is not below 10000, so exactly at the range is accepted.
    if (maxDistSqr > 0.0f && dx * dx + dy * dy < maxDistSqr) {
        return false;
    }
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, targetPos, RaisedCentre(aas, areaNum), nullptr, mat3Identity, CONTENTS_OPAQUE,
                               nullptr);
    return trace.fraction >= 1.0f;
}

namespace {

constexpr float EXCLUDE_HALF_WIDTH = 64.0f;
constexpr float EXCLUDE_BELOW = 8.0f;
constexpr float EXCLUDE_ABOVE = 64.0f;

}  // namespace

zkAASFindAttackPosition::zkAASFindAttackPosition(zkAI* self, const zkMat3& gravityAxis, zkEntity* target,
                                                 const zkVec3& targetPos, const zkVec3& fireOffset)
    : self(self), target(target), targetPos(targetPos), fireOffset(fireOffset), gravityAxis(gravityAxis) {
    const zkVec3& origin = self->GetPhysics()->GetOrigin();
    // The box is fixed where the AI stands now and does not follow it during the search. An AI at
    // the origin excludes (-64, -64, -8) to (64, 64, 64).
    excludeBounds = zkBounds(origin + zkVec3(-EXCLUDE_HALF_WIDTH, -EXCLUDE_HALF_WIDTH, -EXCLUDE_BELOW),
                             origin + zkVec3(EXCLUDE_HALF_WIDTH, EXCLUDE_HALF_WIDTH, EXCLUDE_ABOVE));
    const zkBounds around(targetPos - zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, 0.0f),
                          targetPos + zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, HIDE_FROM_HEIGHT));
    numPVSAreas = gameLocal.pvs.GetPVSAreas(around, PVSAreas, MAX_PVS_AREAS);
    targetPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(PVSAreas, numPVSAreas);
}

zkAASFindAttackPosition::~zkAASFindAttackPosition() {
    if (targetPVS.i != -1) {
        gameLocal.pvs.FreeCurrentPVS(targetPVS);
    }
}

bool zkAASFindAttackPosition::IsGoalArea(const zkAAS* aas, int areaNum) {
    const zkVec3 centre = RaisedCentre(aas, areaNum);
    bool excluded = true;
    for (int axis = 0; axis < 3; axis++) {
        // Stays true only while the centre lies inside on every axis so far; a centre on the box's
        // face counts as inside.
        excluded = excluded && centre[axis] >= excludeBounds.min[axis] && centre[axis] <= excludeBounds.max[axis];
    }
    if (excluded || targetPVS.i == -1) {
        return false;
    }
    const zkVec3 half(COVER_HALF_WIDTH, COVER_HALF_WIDTH, COVER_HALF_WIDTH);
    int areas[MAX_PVS_AREAS];
    const int numAreas = gameLocal.pvs.GetPVSAreas(zkBounds(centre - half, centre + half), areas, MAX_PVS_AREAS);
    if (!gameLocal.pvs.InCurrentPVS(targetPVS, areas, numAreas)) {
        return false;
    }
    const zkVec3 dir = targetPos - centre;
    // The height part is dropped, so the launch offset is turned by yaw alone and not tilted
    // toward the target. With an identity gravity axis, a direction of (3, 4, 12) becomes about
    // (0.6, 0.8, 0).
    const zkVec3 flat = NormalizeVector(zkVec3(dir * gravityAxis[0], dir * gravityAxis[1], 0.0f));
    const zkMat3 axis = flat.ToMat3();
    const zkVec3 fromPos = centre + fireOffset * axis;
    zkVec3 aimDir;
    // The computed direction is thrown away, as the search needs just the yes or no.
    return self->ComputeAimDirection(fromPos, target, self, aimDir);
}
