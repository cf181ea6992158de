/*
 * Checks the packing of floats, colours and directions into integer bit fields, by exact codes and
 * by round trips. A float code holds, from the low bit up, the mantissa, the exponent's magnitude,
 * the exponent's sign and the value's sign. The random round trips use fixed seeds and bound the
 * error by the field widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "baselib/extras/BitPacking.h"

TEST(BitPackingTest, FloatFieldLayout) {
    // 1.5 = 2^0 × 1.1b: mantissa top bits 1000000000, magnitude 0, positive.
    EXPECT_EQ(FloatToBits(1.5f, 5, 10), 0x200);
    // -0.375 = -2^-2 × 1.1b: magnitude 2, exponent sign and value sign set.
    EXPECT_EQ(FloatToBits(-0.375f, 5, 10), 0x200 | (2 << 10) | (1 << 14) | (1 << 15));
    // Mantissa bits are truncated, not rounded.
    EXPECT_EQ(FloatToBits(1.0f + 1.999f / 1024.0f, 5, 10), 1);
}

TEST(BitPackingTest, ZeroAndOutOfRangeValuesTakeTheEndCodes) {
    // Decodes to (1 + 1/1024) · 2^-14, about 6.1e-5. The largest code is (2 - 1/1024) · 2^15 =
    // 65504.
    const int smallest = 1 | (14 << 10) | (1 << 14);
    const int largest = 0x3ff | (15 << 10);
    EXPECT_EQ(FloatToBits(0.0f, 5, 10), smallest);
    EXPECT_GT(BitsToFloat(smallest, 5, 10), 0.0f);
    EXPECT_LT(BitsToFloat(smallest, 5, 10), 1e-4f);
    EXPECT_EQ(FloatToBits(1e9f, 5, 10), largest);
    EXPECT_EQ(FloatToBits(-1e9f, 5, 10), largest | (1 << 15));
    EXPECT_EQ(FloatToBits(-1e-20f, 5, 10), smallest | (1 << 15));
    EXPECT_EQ(FloatToBits(NAN, 5, 10), smallest);
}

TEST(BitPackingTest, FloatRoundTripLosesAtMostTheDroppedMantissa) {
    std::mt19937 random(5);
    const struct {
        int e, m;
        float lo, hi;
    } widths[] = {{5, 10, 1e-4f, 3e4f}, {4, 4, 0.02f, 100.0f}, {8, 23, 1e-30f, 1e30f}};
    for (const auto& w : widths) {
        // Drawing the exponent evenly tests small magnitudes as often as large ones.
        std::uniform_real_distribution<float> exponent(std::log2(w.lo), std::log2(w.hi));
        for (int i = 0; i < 2000; i++) {
            const float value = std::exp2(exponent(random)) * (i % 2 ? -1.0f : 1.0f);
            const float back = BitsToFloat(FloatToBits(value, w.e, w.m), w.e, w.m);
            EXPECT_LE(std::fabs(back - value), std::fabs(value) * std::exp2(-static_cast<float>(w.m)))
                << value << " with E " << w.e << " M " << w.m;
            // Truncation can only move a value towards zero.
            EXPECT_LE(std::fabs(back), std::fabs(value));
        }
    }
}

TEST(BitPackingTest, ColoursPackOneByteAChannel) {
    EXPECT_EQ(PackColor(zkVec4(1.0f, 0.0f, 0.5f, 1.0f)), static_cast<int>(0xff7f00ffu));
    // A channel above 1 wraps: 1.5 · 255 gives 382, whose low byte is 126. The negative channel
    // packs as 0.
    EXPECT_EQ(PackColor(zkVec4(1.5f, -1.0f, 0.0f, 0.0f)), 126);
    EXPECT_EQ(PackColorRGB(zkVec3(0.2f, 0.4f, 1.0f)), 51 | (102 << 8) | (255 << 16));
    const zkVec4 back = UnpackColor(static_cast<int>(0x80ff0040u));
    EXPECT_FLOAT_EQ(back.x, 64 * 0.003921569f);
    EXPECT_FLOAT_EQ(back.y, 0.0f);
    EXPECT_FLOAT_EQ(back.z, 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(back.w, 128 * 0.003921569f);
    EXPECT_FLOAT_EQ(UnpackColorRGB(0x7f000000 | 255).x, 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(UnpackColorRGB(0x7f000000 | 255).y, 0.0f);
}

TEST(BitPackingTest, DirectionsRoundTripCloseToUnitLength) {
    std::mt19937 random(9);
    std::normal_distribution<float> normal;
    for (int bits : {24, 30}) {
        const int n = bits / 3;
        // One sign bit leaves n - 1 bits of magnitude, so 24 bits give steps of 1/127 and 30 bits
        // steps of 1/511.
        const float step = 1.0f / static_cast<float>((1 << (n - 1)) - 1);
        for (int i = 0; i < 2000; i++) {
            zkVec3 dir(normal(random), normal(random), normal(random));
            dir.Normalize();
            const zkVec3 back = BitsToDir(DirToBits(dir, bits), bits);
            // Tighter than a 24-bit step of about 0.0079, so the decoded vector has to be brought
            // back to unit length. That rescaling also moves the components, hence two steps of
            // tolerance below.
            EXPECT_NEAR(back.Length(), 1.0f, 2e-3f);
            for (int k = 0; k < 3; k++) {
                EXPECT_NEAR(back[k], dir[k], 2.0f * step) << "component " << k;
            }
        }
    }
    // x in the top field, z in the low field, sign over magnitude.
    EXPECT_EQ(DirToBits(zkVec3(0.0f, 0.0f, -1.0f), 24), (1 << 7) | 127);
    EXPECT_EQ(DirToBits(zkVec3(1.0f, 0.0f, 0.0f), 24), 127 << 16);
    // Code 0 has no length to normalise by, and must give exact zeros, not NaN.
    const zkVec3 zero = BitsToDir(0, 24);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
