#ifndef BASELIB_MATH_COMPLEX_H
#define BASELIB_MATH_COMPLEX_H

// Single-precision complex numbers for the polynomial root finder. The
// modulus and the division are written in their overflow-safe forms (scaled
// by the larger component) because Laguerre's iteration meets very large and
// very small values near a root.

#include <type_traits>

class zkComplex {
public:
    float r;  // 4 bytes, real part
    float i;  // 4 bytes, imaginary part

    zkComplex() = default;
    constexpr zkComplex(float r, float i) : r(r), i(i) {}

    zkComplex operator-() const { return zkComplex(-r, -i); }
    zkComplex operator+(const zkComplex& a) const { return zkComplex(r + a.r, i + a.i); }
    zkComplex operator-(const zkComplex& a) const { return zkComplex(r - a.r, i - a.i); }
    zkComplex operator*(const zkComplex& a) const { return zkComplex(r * a.r - i * a.i, i * a.r + r * a.i); }
    zkComplex operator*(float s) const { return zkComplex(r * s, i * s); }
    friend zkComplex operator*(float s, const zkComplex& a) { return zkComplex(s * a.r, s * a.i); }
    // Scales by the larger component of the divisor.
    zkComplex operator/(const zkComplex& a) const;
    friend zkComplex operator/(float s, const zkComplex& a) { return zkComplex(s, 0.0f) / a; }

    bool Compare(const zkComplex& a) const { return r == a.r && i == a.i; }
    bool operator==(const zkComplex& a) const { return Compare(a); }
    bool operator!=(const zkComplex& a) const { return !Compare(a); }

    // The larger component times sqrt(1 + ratio^2).
    float Abs() const;
    // The principal square root (non-negative real part).
    zkComplex Sqrt() const;
};

static_assert(sizeof(zkComplex) == 8);
static_assert(std::is_trivially_copyable_v<zkComplex> && std::is_standard_layout_v<zkComplex>);

#endif
