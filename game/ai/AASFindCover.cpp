/*
 * Judges for a goal search which areas are hidden from a point: the constructor turns the point's
 * surroundings into a PVS, and IsGoalArea tests areas against it.
 */
#include "game/ai/AASFindCover.h"

#include "game/GameLocal.h"

namespace {

constexpr float COVER_HALF_WIDTH = 16.0f;
constexpr float HIDE_FROM_HEIGHT = 64.0f;

}  // namespace

zkAASFindCover::zkAASFindCover(const zkVec3& hideFromPos) {
    // The box starts at the point's own height: for (0, 0, 0) it spans (-16, -16, 0) to (16, 16,
    // 64).
    const zkBounds around(hideFromPos - zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, 0.0f),
                          hideFromPos + zkVec3(COVER_HALF_WIDTH, COVER_HALF_WIDTH, HIDE_FROM_HEIGHT));
    numPVSAreas = gameLocal.pvs.GetPVSAreas(around, PVSAreas, MAX_PVS_AREAS);
    hidePVS = gameLocal.pvs.SetupCurrentPVSFromAreas(PVSAreas, numPVSAreas);
}

zkAASFindCover::~zkAASFindCover() {
    // A handle of -1 holds no slot, so there is nothing to free.
    if (hidePVS.i != -1) {
        gameLocal.pvs.FreeCurrentPVS(hidePVS);
    }
}

// Without a PVS (every slot was taken) nothing counts as cover: the search must not take every area.
bool zkAASFindCover::IsGoalArea(const zkAAS* aas, int areaNum) {
    if (hidePVS.i == -1) {
        return false;
    }
    const zkVec3 centre = aas->AreaCenter(areaNum) + zkVec3(0.0f, 0.0f, 1.0f);
    const zkVec3 half(COVER_HALF_WIDTH, COVER_HALF_WIDTH, COVER_HALF_WIDTH);
    int areas[MAX_PVS_AREAS];
    const int numAreas = gameLocal.pvs.GetPVSAreas(zkBounds(centre - half, centre + half), areas, MAX_PVS_AREAS);
    return !gameLocal.pvs.InCurrentPVS(hidePVS, areas, numAreas);
}
