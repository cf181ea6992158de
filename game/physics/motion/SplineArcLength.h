#ifndef GAME_PHYSICS_MOTION_SPLINEARCLENGTH_H
#define GAME_PHYSICS_MOTION_SPLINEARCLENGTH_H

// Arc length along a mover's path curve, and its inverse: the curve time at
// which a distance along the path is reached. A mover walks its path by
// distance, so every step turns a distance back into a curve time.
//
// The lengths of whole segments (key to key) are summed from key 0 and kept
// as prefixes, so a step no longer integrates every segment already passed.
// The prefixes are built in the same order and with the same float
// operations as a fresh sum, so cached and fresh answers are bit-identical.
// They are dropped whenever the key times differ from those they were built
// for (a time shift moves every key, which changes the integrated lengths in
// their last bits), or when told to by Drop.

#include "baselib/containers/List.h"
#include "baselib/math/Curve.h"
#include "baselib/math/Vector.h"

class zkSplineArcLength {
public:
    static constexpr int ROMBERG_ORDER = 5;
    static constexpr int MAX_NEWTON_STEPS = 32;
    static constexpr float NEWTON_TOLERANCE = 0.01f;

    // Length between two curve times: Romberg integration of the speed
    // along the curve (17 derivative evaluations).
    static float SegmentLength(const zkCurve_Spline<zkVec3>& curve, float start, float end);

    // Length from the first key to the time.
    float LengthForTime(const zkCurve_Spline<zkVec3>& curve, float time);
    // Curve time at which the distance (> 0) from the first key is reached;
    // the last key time when the path is shorter.
    float TimeForLength(const zkCurve_Spline<zkVec3>& curve, float distance);

    // Forgets every kept prefix.
    void Drop();
    int KeptSegments() const { return prefix.Num(); }

private:
    // Drops the prefixes unless they were built for these key times.
    void Validate(const zkCurve_Spline<zkVec3>& curve);
    // Total length through segment k (keys k to k + 1), extending the prefixes.
    float PrefixThrough(const zkCurve_Spline<zkVec3>& curve, int k);

    zkList<float> keyTimes;  // the key times the prefixes belong to
    zkList<float> prefix;    // prefix[k] = length from key 0 to key k + 1
};

#endif
