#ifndef GAME_SPLINEPATH_H
#define GAME_SPLINEPATH_H

// An invisible map entity that only carries a curve (its "curve_" key):
// movers follow it, and scripts ask for its length and for the point at a
// distance along it. The length is measured once, at spawn.

#include "game/entity/Entity.h"

class zkSplinePath : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSplinePath)

public:
    static constexpr float LENGTH_TOLERANCE = 0.1f;
    static constexpr int MAX_NEWTON_STEPS = 32;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    float GetSplineLength() const { return splineLength; }

    // Arc length from the first knot to the time.
    static float LengthForTime(const zkCurve_Spline<zkVec3>& curve, float time);
    // The curve time at which the arc length from the first knot is the
    // length: the first knot's time for 0 or less, the last one's past the end.
    static float TimeForLength(const zkCurve_Spline<zkVec3>& curve, float length);
    // The curve point at the arc length; the entity's origin without a curve.
    zkVec3 PositionForLength(float length) const;

private:
    void Event_GetSplineLength();
    void Event_GetPositionForLength(float length);

    float splineLength = 0.0f;
};

#endif
