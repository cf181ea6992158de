#ifndef TESTS_BASELIB_SIMD_KERNELTESTDATA_H
#define TESTS_BASELIB_SIMD_KERNELTESTDATA_H

// Seeded inputs for the kernel tests and bit-exact comparison. Every kernel
// result is checked against a plain loop written from the kernel's contract,
// bit for bit, so a wrong evaluation order or precision shows up as a
// mismatch rather than hiding inside a tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/simd/ProcessorScope.h"

namespace kerneltest {

// Element counts that exercise empty input, every tail length of the passes
// of four and eight, and long runs.
inline const std::vector<int>& Counts() {
    static const std::vector<int> counts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                            17, 19, 20, 23, 24, 31, 33, 100, 257, 1000};
    return counts;
}

// Slots past the end of every output, which a kernel must not touch.
constexpr int GUARD = 8;

inline uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A float that no kernel produces, for the guard slots.
inline float Sentinel() {
    return FromBits(0x7FC0DEADu);
}

// Arithmetic leaves the sign and payload of a produced NaN to the hardware
// (and to the operand order the compiler picks), so NaN matches any NaN.
inline testing::AssertionResult SameValue(float expected, float actual) {
    if (Bits(expected) == Bits(actual) || (std::isnan(expected) && std::isnan(actual))) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << Bits(expected)
                                       << ") got " << actual << " (0x" << Bits(actual) << ")";
}

inline testing::AssertionResult SameBits(float expected, float actual) {
    if (Bits(expected) == Bits(actual)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << Bits(expected)
                                       << ") got " << actual << " (0x" << Bits(actual) << ")";
}

// Floats spread over many magnitudes and both signs, so that sums and
// products round differently under a different evaluation order.
class Generator {
public:
    // Binary exponents run from -exponentRange to +exponentRange.
    explicit Generator(uint32_t seed, int exponentRange = 12) : engine(seed), exponentRange(exponentRange) {}

    float Next() {
        std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
        std::uniform_int_distribution<int> exponent(-exponentRange, exponentRange);
        std::bernoulli_distribution negative(0.5);
        const float value = std::ldexp(mantissa(engine), exponent(engine));
        return negative(engine) ? -value : value;
    }

    std::vector<float> Floats(int count) {
        std::vector<float> values(static_cast<size_t>(count));
        for (float& v : values) {
            v = Next();
        }
        return values;
    }

    int Index(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(engine); }

    uint8_t Byte() { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(engine)); }

private:
    std::mt19937 engine;
    int exponentRange;
};

// Values where compares, min/max and clamps are easy to get wrong.
inline std::vector<float> SpecialValues() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, inf, -inf, nan, -nan,
            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e30f, -1e30f};
}

// An output buffer of count elements followed by guard slots.
inline std::vector<float> Output(int count) {
    return std::vector<float>(static_cast<size_t>(count + GUARD), Sentinel());
}

enum class Match {
    VALUE,  // bit for bit, any NaN matching any NaN (results of arithmetic)
    BITS,   // bit for bit, NaNs included (copies and sign flips)
};

// Checks out[0..count) against expected and the guard slots untouched.
inline void ExpectFloats(const std::vector<float>& expected, const std::vector<float>& out, int count,
                         const std::string& what, Match match = Match::VALUE) {
    for (int i = 0; i < count; i++) {
        const float e = expected[static_cast<size_t>(i)];
        const float o = out[static_cast<size_t>(i)];
        EXPECT_TRUE(match == Match::BITS ? SameBits(e, o) : SameValue(e, o))
            << what << " count " << count << " element " << i;
    }
    for (int i = count; i < count + GUARD; i++) {
        EXPECT_TRUE(SameBits(Sentinel(), out[static_cast<size_t>(i)])) << what << " wrote past count " << count;
    }
}

// Every kernel test runs against the current processor, as callers do.
class KernelTest : public testing::Test {
protected:
    zkProcessorScope processor;
    zkSIMDProcessor& simd() { return *simdProcessor; }
};

}  // namespace kerneltest

#endif
