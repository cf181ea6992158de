#ifndef GAME_AI_AASFINDCOVER_H
#define GAME_AI_AASFINDCOVER_H

// A goal search's test for cover from a point: an area is cover when none
// of the render-world areas around its centre lies in the PVS of the areas
// around the point, so nothing at the point can possibly see it. The PVS is
// set up once per search and freed with the callback.

#include "game/ai/AAS.h"
#include "game/ai/PVS.h"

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

#endif
