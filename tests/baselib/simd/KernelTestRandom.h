#ifndef TESTS_BASELIB_SIMD_KERNELTESTRANDOM_H
#define TESTS_BASELIB_SIMD_KERNELTESTRANDOM_H

// The joint and matrix kernel tests draw their data from the library's
// timing-test generator: a 32-bit linear congruential generator started
// afresh from seed 62303 for every test, so the data is the same on every
// run and every machine.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "baselib/math/Random.h"
#include "baselib/simd/SIMD.h"

class zkKernelTestRandom {
public:
    static constexpr uint32_t SEED = zkSIMD::TEST_RANDOM_SEED;
    static constexpr uint32_t MULTIPLIER = zkRandom::MULTIPLIER;

    explicit zkKernelTestRandom(uint32_t seed = SEED) : seed(seed) {}

    int NextInt() {
        seed = seed * MULTIPLIER + 1;
        return static_cast<int>(seed & 0x7fff);
    }
    // [0, 1)
    float NextFloat() { return static_cast<float>(NextInt()) / 32768.0f; }
    // [-1, 1)
    float NextSignedFloat() { return 2.0f * (NextFloat() - 0.5f); }

private:
    uint32_t seed;
};

inline testing::AssertionResult SameFloatBits(float expected, float actual) {
    if (std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(actual)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex
                                       << std::bit_cast<uint32_t>(expected) << ") got " << actual << " (0x"
                                       << std::bit_cast<uint32_t>(actual) << ")";
}

#endif
