#ifndef BASELIB_MATH_FLOATBITS_H
#define BASELIB_MATH_FLOATBITS_H

// The single-precision float's bit layout, for the readers, packers and
// generators that take floats apart or build them from bits.

#include <cstdint>

constexpr uint32_t FLOAT_SIGN_BIT = 0x80000000u;
constexpr int FLOAT_MANTISSA_BITS = 23;
constexpr uint32_t FLOAT_MANTISSA_MASK = 0x7FFFFFu;
// The mantissa's hidden leading bit of a normal number.
constexpr uint32_t FLOAT_IMPLICIT_ONE = 0x800000u;
// 1.0f: with any mantissa bits it is a number in [1, 2).
constexpr uint32_t FLOAT_ONE_BITS = 0x3F800000u;
// The largest float below 2^31: it and every float under it has an int form.
constexpr float LARGEST_INT_FLOAT = 2147483520.0f;

#endif
