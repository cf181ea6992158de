#ifndef GAME_AI_BALLISTICS_H
#define GAME_AI_BALLISTICS_H

// Aiming a projectile that falls: the launch pitches that reach a point at a
// given speed, and a clear-shot test that traces a few straight segments of
// the flight instead of the curve.

#include "baselib/math/Vector.h"

class zkClipModel;
class zkEntity;

struct launchSolution_t {
    float angle;    // pitch in degrees, -180..180, positive upwards
    float time;     // flight time, in distance units divided by speed units
};

// 0, 1 or 2 solutions; `gravity` is the vertical component (negative downwards).
int SolveBallistics(const zkVec3& start, const zkVec3& end, float speed, float gravity, launchSolution_t solutions[2]);

// True when a clear shot exists; `aimDir` is where to fire (straight at the target when none does).
bool AimTrajectory(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                   const zkClipModel* clipModel, int clipMask, float maxHeight, const zkEntity* ignore,
                   const zkEntity* targetEntity, int drawTime, zkVec3& aimDir);

bool TrajectoryClear(const zkVec3& start, const zkVec3& end, float verticalSpeed, float gravity, float flightTime,
                     float maxHeight, const zkClipModel* clipModel, int clipMask, const zkEntity* ignore,
                     const zkEntity* targetEntity, int drawTime);

#endif
