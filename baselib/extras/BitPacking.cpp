/*
 * Converts floats, colours and directions to integer bit fields and back. FloatToBits decodes its
 * own largest and smallest codes with BitsToFloat to find the range it can represent, so the two
 * functions have to agree on the layout. Callers must decode with the same bit counts they encoded
 * with, as the fields carry no description of themselves.
 */
#include "baselib/extras/BitPacking.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "baselib/math/FloatBits.h"
#include "baselib/math/Math.h"

namespace {

constexpr int IEEE_EXPONENT_BIAS = 127;
// Each colour byte back to [0, 1]: 1/255 in single precision.
constexpr float BYTE_TO_UNIT = 0.003921569f;
constexpr float UNIT_TO_BYTE = 255.0f;

// Full mantissa under the full positive exponent: with 5 exponent and 10 mantissa bits this is
// 1023 | (15 << 10) = 16383, which decodes to 65504.
int LargestCode(int exponentBits, int mantissaBits) {
    const int mantissa = (1 << mantissaBits) - 1;
    const int magnitude = (1 << (exponentBits - 1)) - 1;
    return mantissa | (magnitude << mantissaBits);
}

// Mantissa 1 under a negative exponent one short of full magnitude: with 5 and 10 bits this is 1 |
// (14 << 10) | (1 << 14) = 30721, just above 2 to the power -14.
int SmallestCode(int exponentBits, int mantissaBits) {
    const int magnitude = (1 << (exponentBits - 1)) - 2;
    const int exponentSign = 1 << (mantissaBits + exponentBits - 1);
    return 1 | (magnitude << mantissaBits) | exponentSign;
}

// Low byte of the truncated channel × 255, 0 for negatives (and NaN).
int ChannelByte(float channel) {
    if (!(channel >= 0.0f)) {
        return 0;
    }
    // The wrap happens in floating point, before the cast, so a large finite channel does not
    // overflow the int: 1.5 gives 382 and then 126.
    return static_cast<int>(std::fmod(std::trunc(channel * UNIT_TO_BYTE), 256.0f));
}

}  // namespace

float BitsToFloat(int bits, int exponentBits, int mantissaBits) {
    const uint32_t field = static_cast<uint32_t>(bits);
    const uint32_t mantissa = field & ((1u << mantissaBits) - 1);
    const int magnitude = static_cast<int>((field >> mantissaBits) & ((1u << (exponentBits - 1)) - 1));
    const bool negativeExponent = ((field >> (mantissaBits + exponentBits - 1)) & 1) != 0;
    const bool negative = ((field >> (mantissaBits + exponentBits)) & 1) != 0;
    // The field stores the exponent as sign and magnitude, while IEEE stores it with a bias, so
    // magnitude 3 with the sign set becomes 124.
    const int exponent = (negativeExponent ? -magnitude : magnitude) + IEEE_EXPONENT_BIAS;
    const uint32_t ieee = (negative ? FLOAT_SIGN_BIT : 0u) | (static_cast<uint32_t>(exponent) << FLOAT_MANTISSA_BITS) |
                          (mantissa << (FLOAT_MANTISSA_BITS - mantissaBits));
    return std::bit_cast<float>(ieee);
}

int FloatToBits(float value, int exponentBits, int mantissaBits) {
    const int largest = LargestCode(exponentBits, mantissaBits);
    const int smallest = SmallestCode(exponentBits, mantissaBits);
    const int signBit = 1 << (exponentBits + mantissaBits);
    const float maxValue = BitsToFloat(largest, exponentBits, mantissaBits);
    const float minValue = BitsToFloat(smallest, exponentBits, mantissaBits);
    // Tested first because a NaN fails every ordered comparison below and would be encoded as if
    // it were in range.
    if (std::isnan(value)) {
        return smallest;
    }
    // Negative zero also compares as not below zero, so it takes this branch and gets the smallest
    // code without the sign bit.
    if (value >= 0.0f) {
        if (value >= maxValue) {
            return largest;
        }
        if (value <= minValue) {
            return smallest;
        }
    } else {
        if (value <= -maxValue) {
            return largest | signBit;
        }
        if (value >= -minValue) {
            return smallest | signBit;
        }
    }
    // Here the magnitude lies between the two limits, so its exponent fits the field. With 5 and
    // 10 bits, -6.5 has exponent 2 and mantissa 640, giving 640 + 2048 + 32768 = 35456.
    const uint32_t ieee = std::bit_cast<uint32_t>(value);
    const int exponent = static_cast<int>((ieee >> FLOAT_MANTISSA_BITS) & 0xff) - IEEE_EXPONENT_BIAS;
    const int magnitude = (exponent < 0 ? -exponent : exponent) & ((1 << (exponentBits - 1)) - 1);
    const int mantissa = static_cast<int>((ieee & FLOAT_MANTISSA_MASK) >> (FLOAT_MANTISSA_BITS - mantissaBits));
    int bits = mantissa | (magnitude << mantissaBits);
    if (exponent < 0) {
        bits |= 1 << (mantissaBits + exponentBits - 1);
    }
    if (value < 0.0f) {
        bits |= signBit;
    }
    return bits;
}

int PackColor(const zkVec4& color) {
    // An alpha byte of 128 or more reaches bit 31, so it is shifted as unsigned and the packed int
    // comes out negative.
    return ChannelByte(color.x) | (ChannelByte(color.y) << 8) | (ChannelByte(color.z) << 16) |
           static_cast<int>(static_cast<uint32_t>(ChannelByte(color.w)) << 24);
}

int PackColorRGB(const zkVec3& color) {
    return ChannelByte(color.x) | (ChannelByte(color.y) << 8) | (ChannelByte(color.z) << 16);
}

zkVec4 UnpackColor(int color) {
    const uint32_t c = static_cast<uint32_t>(color);
    return zkVec4((c & 0xff) * BYTE_TO_UNIT, ((c >> 8) & 0xff) * BYTE_TO_UNIT, ((c >> 16) & 0xff) * BYTE_TO_UNIT,
                  ((c >> 24) & 0xff) * BYTE_TO_UNIT);
}

zkVec3 UnpackColorRGB(int color) {
    const uint32_t c = static_cast<uint32_t>(color);
    return zkVec3((c & 0xff) * BYTE_TO_UNIT, ((c >> 8) & 0xff) * BYTE_TO_UNIT, ((c >> 16) & 0xff) * BYTE_TO_UNIT);
}

// Needs at least 6 bits, since one bit per component would leave k at zero. Bits beyond a multiple
// of three stay clear.
int DirToBits(const zkVec3& dir, int numBits) {
    const int n = numBits / 3;
    const float k = static_cast<float>((1 << (n - 1)) - 1);
    // Half a step, added before the scaling, turns the truncating cast into rounding. With 24 bits
    // k is 127, so -0.25 gives 31.75 + 0.5, magnitude 32, and with the sign bit 160.
    const float half = 0.5f / k;
    uint32_t bits = 0;
    for (int i = 0; i < 3; i++) {
        const float c = dir[i];
        const uint32_t sign = std::bit_cast<uint32_t>(c) >> 31;
        // Held to 1 so a slightly long vector cannot spill into the next field.
        const uint32_t magnitude = static_cast<uint32_t>((std::fmin(std::fabs(c), 1.0f) + half) * k);
        const uint32_t field = (sign << (n - 1)) | magnitude;
        bits |= field << ((2 - i) * n);
    }
    return static_cast<int>(bits);
}

zkVec3 BitsToDir(int bits, int numBits) {
    const int n = numBits / 3;
    const float k = static_cast<float>((1 << (n - 1)) - 1);
    const uint32_t field = static_cast<uint32_t>(bits);
    const uint32_t magnitudeMask = (1u << (n - 1)) - 1;
    zkVec3 v;
    for (int i = 0; i < 3; i++) {
        const uint32_t component = field >> ((2 - i) * n);
        const float magnitude = static_cast<float>(component & magnitudeMask);
        const bool negative = ((component >> (n - 1)) & 1) != 0;
        v[i] = (negative ? -magnitude : magnitude) / k;
    }
    // Each component was rounded on its own, so the decoded vector is slightly off unit length
    // until it is rescaled.
    return v * zkMath::RSqrt(v.LengthSqr());
}
