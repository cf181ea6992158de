#ifndef BASELIB_GEOMETRY_ARCSPAN_H
#define BASELIB_GEOMETRY_ARCSPAN_H

// One axis of the bounds of a circular arc below half a turn: the bounds
// sweeps and the collision code's rotation set-up both take it, once for
// every corner or vertex a rotation moves.

#include <cmath>

#include "baselib/math/Select.h"

// std::fmin and std::fmax, answer for answer (the one number when the other
// is NaN), without the library calls, which cost more than the arc itself.
inline float ArcMin(float x, float y) {
    const float smaller = x < y ? x : y;
    return std::isnan(y) ? x : smaller;
}
inline float ArcMax(float x, float y) {
    const float larger = x > y ? x : y;
    return std::isnan(y) ? x : larger;
}

// The span on one axis of the arc from `start` to `end` about a circle whose
// centre lies at `centre` on that axis: the ends' span, stretched to
// centre - reach or centre + reach, on the side of the arc's midpoint, when
// the arc passes the axis's extreme (the two ends' cross terms with the
// turning axis have opposite signs). Both sides are worked out and selected:
// which arcs pass an extreme follows no pattern a branch would predict.
inline void ArcAxisSpan(float start, float end, float centre, float startCross, float endCross, float reach,
                        float& low, float& high) {
    const bool passesExtreme =
        ((startCross > 0.0f) & (endCross < 0.0f)) | ((startCross < 0.0f) & (endCross > 0.0f));
    const bool upper = (start + end) * 0.5f - centre > 0.0f;
    low = SelectFloat(passesExtreme & !upper, centre - reach, ArcMin(start, end));
    high = SelectFloat(passesExtreme & upper, centre + reach, ArcMax(start, end));
}

#endif
