#ifndef GAME_AI_AASSEARCHCALLBACKS_H
#define GAME_AI_AASSEARCHCALLBACKS_H

// What the goal searches of the move commands accept, one short-lived
// object per search. Each test looks at the area's centre.

#include "game/ai/AAS.h"
#include "baselib/math/Matrix.h"
#include "game/ai/PVS.h"

// Cover from a point: none of the render-world areas around the centre lies in the PVS of the areas around
// the point, so nothing at the point can possibly see it. The PVS is set up once per search and freed with
// the callback.
class zkAASFindCover : public zkAASCallback {
public:
    explicit zkAASFindCover(const zkVec3& hideFromPos);
    ~zkAASFindCover() override;
    zkAASFindCover(const zkAASFindCover&) = delete;
    zkAASFindCover& operator=(const zkAASFindCover&) = delete;

    bool IsGoalArea(const zkAAS* aas, int areaNum) override;

private:

    pvsHandle_t hidePVS;
    int PVSAreas[MAX_PVS_AREAS] = {};
    int numPVSAreas = 0;
};

// Out of range of a target yet in its view: farther than the range horizontally (any distance for range 0),
// and a point trace from the target reaches the centre through nothing opaque.
class zkAASFindAreaOutOfRange : public zkAASCallback {
public:
    zkAASFindAreaOutOfRange(const zkVec3& targetPos, float range);

    bool IsGoalArea(const zkAAS* aas, int areaNum) override;

private:
    zkVec3 targetPos;
    float maxDistSqr;
};

class zkAI;
class zkEntity;

// A place from which the AI's projectile can hit a target: outside the box
// around the AI's own origin, seeing the target's surroundings by the PVS,
// and passing the AI's aim test from the centre plus the turned launch offset.
class zkAASFindAttackPosition : public zkAASCallback {
public:
    zkAASFindAttackPosition(zkAI* self, const zkMat3& gravityAxis, zkEntity* target, const zkVec3& targetPos,
                            const zkVec3& fireOffset);
    ~zkAASFindAttackPosition() override;
    zkAASFindAttackPosition(const zkAASFindAttackPosition&) = delete;
    zkAASFindAttackPosition& operator=(const zkAASFindAttackPosition&) = delete;

    bool IsGoalArea(const zkAAS* aas, int areaNum) override;

private:

    zkAI* self;
    zkEntity* target;
    zkBounds excludeBounds;
    zkVec3 targetPos;
    zkVec3 fireOffset;
    zkMat3 gravityAxis;
    pvsHandle_t targetPVS;
    int PVSAreas[MAX_PVS_AREAS] = {};
    int numPVSAreas = 0;
};

#endif
