/*
 * Divides complex numbers and takes their modulus and square root, each from the ratio of the
 * smaller component to the larger, so that no component is squared directly. The functions are
 * independent and leave their operands unchanged.
 */
#include "baselib/math/Complex.h"

#include <cmath>

zkComplex zkComplex::operator/(const zkComplex& a) const {
    // Dividing through by the larger component of the divisor keeps its
    // squared modulus from overflowing or underflowing.
    if (std::fabs(a.r) >= std::fabs(a.i)) {
        const float s = a.i / a.r;
        const float t = 1.0f / (a.r + s * a.i);
        return zkComplex((r + s * i) * t, (i - s * r) * t);
    }
    const float s = a.r / a.i;
    const float t = 1.0f / (s * a.r + a.i);
    return zkComplex((r * s + i) * t, (i * s - r) * t);
}

float zkComplex::Abs() const {
    const float x = std::fabs(r);
    const float y = std::fabs(i);
    // Returning early on a zero component also keeps 0 / 0 out of the ratios below.
    if (x == 0.0f) {
        return y;
    }
    if (y == 0.0f) {
        return x;
    }
    if (x > y) {
        const float t = y / x;
        return x * std::sqrt(1.0f + t * t);
    }
    const float t = x / y;
    return y * std::sqrt(1.0f + t * t);
}

zkComplex zkComplex::Sqrt() const {
    if (r == 0.0f && i == 0.0f) {
        return zkComplex(0.0f, 0.0f);
    }
    // w = sqrt((|z| + |r|) / 2), formed without squaring the components.
    const float x = std::fabs(r);
    const float y = std::fabs(i);
    float w;
    if (x >= y) {
        const float t = y / x;
        w = std::sqrt(x) * std::sqrt(0.5f * (1.0f + std::sqrt(1.0f + t * t)));
    } else {
        const float t = x / y;
        w = std::sqrt(y) * std::sqrt(0.5f * (t + std::sqrt(1.0f + t * t)));
    }
    if (w == 0.0f) {
        return zkComplex(0.0f, 0.0f);
    }
    if (r >= 0.0f) {
        return zkComplex(w, i / (2.0f * w));
    }
    // For negative r, w is the size of the imaginary part, which takes the sign of i: -3 + 4i
    // gives w = 2 and the root 1 + 2i.
    return zkComplex(y / (2.0f * w), i >= 0.0f ? w : -w);
}
