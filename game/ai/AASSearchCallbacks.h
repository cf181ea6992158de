#ifndef GAME_AI_AASSEARCHCALLBACKS_H
#define GAME_AI_AASSEARCHCALLBACKS_H

// What the goal searches of the move commands accept, one short-lived
// object per search. Each test looks at the area's centre.

#include "game/ai/AAS.h"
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
    static constexpr int MAX_PVS_AREAS = 4;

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

#endif
