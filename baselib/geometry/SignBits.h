#ifndef BASELIB_GEOMETRY_SIGNBITS_H
#define BASELIB_GEOMETRY_SIGNBITS_H

// Sign tests of the frustum code. A value is negative when its IEEE sign bit
// is set, so -0 counts as negative. Testing bits instead of comparing with 0
// keeps the extreme corners chosen from sign bits consistent with the cull
// codes built the same way. Internal linkage: these are the frustum code's
// helpers, not part of the library's interface.

#include <cmath>

static inline bool IsNegative(float value) {
    return std::signbit(value);
}

// A plane value changes sign between two points, the first not on the plane.
static inline bool CrossesPlane(float d1, float d2) {
    return d1 != 0.0f && IsNegative(d1) != IsNegative(d2);
}

#endif
