#ifndef BASELIB_EXTRAS_BITPACKING_H
#define BASELIB_EXTRAS_BITPACKING_H

// Packing of floats, colours and unit directions into bit fields for
// snapshots and events.
//
// A packed float holds, from bit 0 up: M mantissa bits (the top bits of the
// IEEE mantissa, truncated), E - 1 bits of exponent magnitude, the
// exponent's sign (1 = negative), and the value's sign at bit E + M. There is
// no code for zero: values closer to zero than the smallest code get the
// smallest code, so 0 comes back as a tiny positive number.

#include "baselib/math/Vector.h"

#include <bit>
#include <cstdint>

int FloatToBits(float value, int exponentBits, int mantissaBits);
float BitsToFloat(int bits, int exponentBits, int mantissaBits);

// A float's whole IEEE image as a 32-bit field and back, for fields that
// must come back bit for bit.
inline int FloatBits(float value) { return std::bit_cast<int32_t>(value); }
inline float BitsFloat(int bits) { return std::bit_cast<float>(static_cast<int32_t>(bits)); }

// One byte a channel, red lowest; negative channels give 0, channels above
// 1 are not clamped (their byte wraps).
int PackColor(const zkVec4& color);
int PackColorRGB(const zkVec3& color);
zkVec4 UnpackColor(int color);
zkVec3 UnpackColorRGB(int color);

// A unit vector in `numBits` bits: numBits / 3 per component, each a sign bit
// over a rounded magnitude; x highest, z lowest.
int DirToBits(const zkVec3& dir, int numBits);
// Decodes and renormalises with one Newton step of the inverse square root;
// an all-zero field gives the zero vector.
zkVec3 BitsToDir(int bits, int numBits);

#endif
