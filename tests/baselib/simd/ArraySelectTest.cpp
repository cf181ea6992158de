// Compare, min/max, clamp and memory kernels: NaN, signed zeros, infinities
// and empty inputs are where these go wrong.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Vector.h"
#include "tests/baselib/simd/KernelTestData.h"

namespace {

using namespace kerneltest;

using ByteCompare = void (zkSIMDProcessor::*)(uint8_t*, const float*, float, int);
using BitCompare = void (zkSIMDProcessor::*)(uint8_t*, uint8_t, const float*, float, int);

// Ties the two kernel forms of one comparison to a scalar predicate that serves as the reference.
// The members hold pointers to member functions, so a call goes through the current processor as
// (simd().*c.bytes)(...). The predicate takes the array value first and the constant second;
// swapping them would turn greater into less.
struct CompareCase {
    const char* name;
    ByteCompare bytes;
    BitCompare bits;
    std::function<bool(float, float)> test;  // (value, constant)
};

// The two kernels and the lambda in a row must use the same operator, since the lambda alone
// decides the expected result. The loops below walk the whole table, so a new row is picked up by
// the byte, bit and NaN tests without further changes.
const CompareCase COMPARES[] = {
    {"Greater", &zkSIMDProcessor::CompareGreater, &zkSIMDProcessor::CompareGreaterBit,
     [](float v, float c) { return v > c; }},
    {"GreaterEqual", &zkSIMDProcessor::CompareGreaterEqual, &zkSIMDProcessor::CompareGreaterEqualBit,
     [](float v, float c) { return v >= c; }},
    {"Less", &zkSIMDProcessor::CompareLess, &zkSIMDProcessor::CompareLessBit,
     [](float v, float c) { return v < c; }},
    {"LessEqual", &zkSIMDProcessor::CompareLessEqual, &zkSIMDProcessor::CompareLessEqualBit,
     [](float v, float c) { return v <= c; }},
};

// Seeded values with the special ones and the constant itself mixed in.
std::vector<float> CompareInputs(Generator& gen, int count, float constant) {
    const std::vector<float> special = SpecialValues();
    std::vector<float> values = gen.Floats(count);
    // Even slots cycle through the 17 special values, so from count 33 on each of them appears at
    // least once (slot 32 takes entry 16). Odd multiples of 5, such as 5 and 15, hold the constant
    // itself, which is where strict and non-strict compares differ. The other slots keep their
    // random value.
    for (int i = 0; i < count; i++) {
        if (i % 2 == 0) {
            values[static_cast<size_t>(i)] = special[static_cast<size_t>(i / 2) % special.size()];
        } else if (i % 5 == 0) {
            values[static_cast<size_t>(i)] = constant;
        }
    }
    return values;
}

// Adds nothing to KernelTest, which supplies simd(); the separate type gives these tests their own
// suite name.
class ArraySelectTest : public KernelTest {};

TEST_F(ArraySelectTest, CompareBytesAreExactlyZeroOrOne) {
    Generator gen(1401);
    for (const CompareCase& c : COMPARES) {
        for (int count : Counts()) {
            // Both zeros are tried as constants because they compare equal: 0 > -0 is false while
            // 0 >= -0 is true. A kernel that compared bit patterns would fail here.
            for (float constant : {0.0f, -0.0f, 1.0f, gen.Next(), std::numeric_limits<float>::infinity()}) {
                const std::vector<float> src = CompareInputs(gen, count, constant);
                // 0xAA is neither 0 nor 1, so an element the kernel skips fails whatever the
                // compare should have given, and the same fill exposes writes into the guard
                // bytes.
                std::vector<uint8_t> dst(static_cast<size_t>(count + GUARD), 0xAA);
                (simd().*c.bytes)(dst.data(), src.data(), constant, count);
                for (int i = 0; i < count; i++) {
                    const uint8_t expected = c.test(src[static_cast<size_t>(i)], constant) ? 1 : 0;
                    EXPECT_EQ(dst[static_cast<size_t>(i)], expected)
                        << c.name << " value " << src[static_cast<size_t>(i)] << " constant " << constant;
                }
                for (int i = count; i < count + GUARD; i++) {
                    EXPECT_EQ(dst[static_cast<size_t>(i)], 0xAA) << c.name << " wrote past count " << count;
                }
            }
        }
    }
}

// The bit kernels OR their result into what the destination already holds. A true compare sets the
// chosen bit, a false one leaves it alone, and the other seven bits survive either way.
TEST_F(ArraySelectTest, CompareBitsOnlyEverSetTheirBit) {
    Generator gen(1402);
    for (const CompareCase& c : COMPARES) {
        for (int count : Counts()) {
            const float constant = gen.Next();
            const std::vector<float> src = CompareInputs(gen, count, constant);
            for (uint8_t bit = 0; bit < 8; bit++) {
                // The buffer is filled afresh for each bit, so results from one bit position
                // cannot mask an error in the next.
                std::vector<uint8_t> dst(static_cast<size_t>(count + GUARD));
                for (uint8_t& b : dst) {
                    b = gen.Byte();
                }
                // The copy has to be taken before the call, because the expected byte depends on
                // the old one. With bit 3, an old 0x08 stays 0x08 even when the compare is false,
                // and an old 0x01 becomes 0x09 when it is true.
                const std::vector<uint8_t> before = dst;
                (simd().*c.bits)(dst.data(), bit, src.data(), constant, count);
                for (int i = 0; i < count; i++) {
                    const size_t k = static_cast<size_t>(i);
                    const unsigned set = c.test(src[k], constant) ? 1u : 0u;
                    EXPECT_EQ(dst[k], static_cast<uint8_t>(before[k] | (set << bit)))
                        << c.name << " bit " << int(bit) << " value " << src[k];
                }
                for (int i = count; i < count + GUARD; i++) {
                    EXPECT_EQ(dst[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << c.name;
                }
            }
        }
    }
}

// A NaN on either side makes all four comparisons false, including NaN >= NaN. A kernel that
// derived v <= c by negating v > c would give true here.
TEST_F(ArraySelectTest, NaNComparesFalseEverywhere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float src[5] = {nan, -nan, nan, nan, nan};
    for (const CompareCase& c : COMPARES) {
        for (float constant : {0.0f, nan}) {
            // The byte buffer starts at 7 because the kernel must write a 0, while the bit buffer
            // below starts at 0 because the kernel must leave it as it is.
            uint8_t bytes[5] = {7, 7, 7, 7, 7};
            (simd().*c.bytes)(bytes, src, constant, 5);
            uint8_t bits[5] = {0, 0, 0, 0, 0};
            (simd().*c.bits)(bits, 3, src, constant, 5);
            for (int i = 0; i < 5; i++) {
                EXPECT_EQ(bytes[i], 0) << c.name;
                EXPECT_EQ(bits[i], 0) << c.name;
            }
        }
    }
}

// The min/max contract as a loop: bounds start at ±1e30 and every value meets
// two separate strict tests, component by component.
void ReferenceWiden(float& min, float& max, float value) {
    // The tests are not an else-if pair: the first ordinary value has to move both bounds, so 5
    // gives min 5 and max 5. A NaN fails both tests and changes nothing. Values beyond the
    // starting bounds move one side only: a lone +infinity gives max infinity but leaves min at
    // 1e30.
    if (min > value) {
        min = value;
    }
    if (value > max) {
        max = value;
    }
}

TEST_F(ArraySelectTest, MinMaxKernels) {
    Generator gen(1403);
    const std::vector<float> special = SpecialValues();
    for (int count : Counts()) {
        std::vector<float> floats = gen.Floats(count * 3);
        // A stride of 4 over groups of three moves the special values across the axes: float 0 is
        // an x, float 4 a y and float 8 a z. As 4 and 17 share no factor, long inputs reach every
        // special value.
        for (size_t i = 0; i < floats.size(); i += 4) {
            floats[i] = special[i % special.size()];
        }
        std::vector<zkVec3> vec3s(static_cast<size_t>(count));
        std::vector<zkVec2> vec2s(static_cast<size_t>(count));
        std::vector<zkDrawVert> verts(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            const size_t k = static_cast<size_t>(i);
            // The three arrays are views of the same floats, and the Vec2 takes x and y from the
            // same triple, so one set of expected bounds serves MinMaxVec3, MinMaxVerts and, in
            // its first two axes, MinMaxVec2.
            vec3s[k] = zkVec3(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);
            vec2s[k] = zkVec2(floats[3 * k], floats[3 * k + 1]);
            std::memset(&verts[k], 0xFF, sizeof(zkDrawVert));  // NaN everywhere but xyz
            verts[k].xyz = vec3s[k];
        }

        float expMin[3] = {1e30f, 1e30f, 1e30f};
        float expMax[3] = {-1e30f, -1e30f, -1e30f};
        for (int i = 0; i < count; i++) {
            for (int axis = 0; axis < 3; axis++) {
                ReferenceWiden(expMin[axis], expMax[axis], floats[static_cast<size_t>(3 * i + axis)]);
            }
        }

        // Zero is deliberately not a neutral start: kernels must overwrite the outputs, not widen
        // what they find. At count 0 they still have to write 1e30 and -1e30.
        zkVec3 min(0.0f, 0.0f, 0.0f);
        zkVec3 max(0.0f, 0.0f, 0.0f);
        auto expectVec3 = [&](const char* what) {
            for (int axis = 0; axis < 3; axis++) {
                EXPECT_TRUE(SameBits(expMin[axis], min[axis])) << what << " count " << count << " axis " << axis;
                EXPECT_TRUE(SameBits(expMax[axis], max[axis])) << what << " count " << count << " axis " << axis;
            }
        };
        simd().MinMaxVec3(min, max, vec3s.data(), count);
        expectVec3("MinMaxVec3");
        simd().MinMaxVerts(min, max, verts.data(), count);
        expectVec3("MinMaxVerts");

        // Every vertex once, backwards, then again: repeats are harmless.
        std::vector<int> indexes;
        for (int i = count - 1; i >= 0; i--) {
            indexes.push_back(i);
        }
        for (int i = 0; i < count; i++) {
            indexes.push_back(i);
        }
        // The indexed run needs its own reference because order shows in the result. When both
        // zeros compete for a bound the first one met stays, and this list meets the vertices last
        // to first: for count 3 it is 2, 1, 0, 0, 1, 2.
        float idxMin[3] = {1e30f, 1e30f, 1e30f};
        float idxMax[3] = {-1e30f, -1e30f, -1e30f};
        for (int index : indexes) {
            for (int axis = 0; axis < 3; axis++) {
                ReferenceWiden(idxMin[axis], idxMax[axis], floats[static_cast<size_t>(3 * index + axis)]);
            }
        }
        simd().MinMaxIndexedVerts(min, max, verts.data(), indexes.data(), static_cast<int>(indexes.size()));
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_TRUE(SameBits(idxMin[axis], min[axis])) << "MinMaxIndexedVerts count " << count;
            EXPECT_TRUE(SameBits(idxMax[axis], max[axis])) << "MinMaxIndexedVerts count " << count;
        }

        zkVec2 min2(0.0f, 0.0f);
        zkVec2 max2(0.0f, 0.0f);
        simd().MinMaxVec2(min2, max2, vec2s.data(), count);
        for (int axis = 0; axis < 2; axis++) {
            EXPECT_TRUE(SameBits(expMin[axis], min2[axis])) << "MinMaxVec2 count " << count;
            EXPECT_TRUE(SameBits(expMax[axis], max2[axis])) << "MinMaxVec2 count " << count;
        }

        float minF = 0.0f;
        float maxF = 0.0f;
        float refMin = 1e30f;
        float refMax = -1e30f;
        for (int i = 0; i < count; i++) {
            // Reads only the first count of the 3 * count floats, as a flat array without regard
            // to axes.
            ReferenceWiden(refMin, refMax, floats[static_cast<size_t>(i)]);
        }
        simd().MinMaxFloat(minF, maxF, floats.data(), count);
        EXPECT_TRUE(SameBits(refMin, minF)) << "MinMaxFloat count " << count;
        EXPECT_TRUE(SameBits(refMax, maxF)) << "MinMaxFloat count " << count;
    }
}

TEST_F(ArraySelectTest, MinMaxSkipsNaNAndKeepsTheFirstOfEqualZeros) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float min = 0.0f;
    float max = 0.0f;
    const float onlyNaN[3] = {nan, -nan, nan};
    simd().MinMaxFloat(min, max, onlyNaN, 3);
    // With nothing but NaN the outputs are the starting bounds, the same as for empty input.
    EXPECT_EQ(min, 1e30f);
    EXPECT_EQ(max, -1e30f);

    // Strict tests: of +0 and -0 the first one seen stays.
    const float zeros[2] = {0.0f, -0.0f};
    simd().MinMaxFloat(min, max, zeros, 2);
    // Compared by bits because EXPECT_EQ treats 0 and -0 as equal and would accept either one.
    EXPECT_TRUE(SameBits(0.0f, min));
    EXPECT_TRUE(SameBits(0.0f, max));
    const float negativeFirst[2] = {-0.0f, 0.0f};
    simd().MinMaxFloat(min, max, negativeFirst, 2);
    EXPECT_TRUE(SameBits(-0.0f, min));
    EXPECT_TRUE(SameBits(-0.0f, max));

    // Only the listed vertices are read, in list order.
    zkDrawVert verts[3];
    std::memset(verts, 0, sizeof(verts));
    verts[0].xyz = zkVec3(-0.0f, 5.0f, 1.0f);
    // Vertex 1 is not in the index list; its values of 1000 and -1000 would take over a bound on
    // every axis if it were read.
    verts[1].xyz = zkVec3(1000.0f, -1000.0f, 1000.0f);
    verts[2].xyz = zkVec3(0.0f, 2.0f, 3.0f);
    const int indexes[3] = {2, 0, 2};
    zkVec3 lo(0.0f, 0.0f, 0.0f);
    zkVec3 hi(0.0f, 0.0f, 0.0f);
    simd().MinMaxIndexedVerts(lo, hi, verts, indexes, 3);
    // Vertex 2 comes first in the list, so its +0 stays and the -0 of vertex 0 replaces neither
    // bound. Walking the array in memory order would give -0.
    EXPECT_TRUE(SameBits(0.0f, lo.x));
    EXPECT_TRUE(SameBits(0.0f, hi.x));
    EXPECT_EQ(lo.y, 2.0f);
    EXPECT_EQ(hi.y, 5.0f);
    EXPECT_EQ(lo.z, 1.0f);
    EXPECT_EQ(hi.z, 3.0f);

    zkVec3 emptyMin(0.0f, 0.0f, 0.0f);
    zkVec3 emptyMax(0.0f, 0.0f, 0.0f);
    // With a count of 0 the kernel must not touch either pointer, yet must still write both
    // outputs.
    simd().MinMaxIndexedVerts(emptyMin, emptyMax, nullptr, nullptr, 0);
    for (int axis = 0; axis < 3; axis++) {
        EXPECT_EQ(emptyMin[axis], 1e30f);
        EXPECT_EQ(emptyMax[axis], -1e30f);
    }
}

// The clamp contract as a loop: the min test first, then max.
float ReferenceClamp(float v, float min, float max) {
    // The order matters when min exceeds max: with limits 2 and -2, a value of 0 returns 2 from
    // the first test and never reaches the second, while 3 passes the first and returns -2. A NaN
    // value fails both tests and comes back unchanged, and a NaN limit switches off its own side
    // only.
    if (v < min) {
        return min;
    }
    if (v > max) {
        return max;
    }
    return v;
}

TEST_F(ArraySelectTest, Clamps) {
    Generator gen(1404);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Range {
        float min;
        float max;
    };
    // The zero pairs check that a zero input keeps its own sign, since -0 is neither below nor
    // above 0. The pair 2, -2 has crossed limits, the infinities let everything through, and the
    // last two disable one side each.
    const Range ranges[] = {{-1.0f, 1.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f},
                            {2.0f, -2.0f}, {-inf, inf}, {nan, 1.0f}, {-1.0f, nan}};
    for (int count : Counts()) {
        std::vector<float> src = gen.Floats(count);
        const std::vector<float> special = SpecialValues();
        for (int i = 0; i < count; i += 2) {
            src[static_cast<size_t>(i)] = special[static_cast<size_t>(i / 2) % special.size()];
        }
        for (const Range& r : ranges) {
            std::vector<float> expected(static_cast<size_t>(count));
            std::vector<float> out = Output(count);
            for (int i = 0; i < count; i++) {
                expected[static_cast<size_t>(i)] = ReferenceClamp(src[static_cast<size_t>(i)], r.min, r.max);
            }
            simd().Clamp(out.data(), src.data(), r.min, r.max, count);
            // Clamping only selects a value and does no arithmetic, so NaNs are compared by bits
            // too instead of matching any NaN.
            ExpectFloats(expected, out, count, "Clamp", Match::BITS);

            // Repeats the call with source and destination the same. Output comes first to restore
            // the guard slots, then the source is copied over the leading count elements. This has
            // to run while expected still holds the two-sided result, as the one-sided checks
            // below overwrite it.
            out = Output(count);
            std::copy(src.begin(), src.end(), out.begin());
            simd().Clamp(out.data(), out.data(), r.min, r.max, count);
            ExpectFloats(expected, out, count, "Clamp in place", Match::BITS);

            for (int i = 0; i < count; i++) {
                const float v = src[static_cast<size_t>(i)];
                // Written so that a NaN value or a NaN limit makes the test false and yields v;
                // the reversed form, v >= min ? v : min, would return the limit instead.
                expected[static_cast<size_t>(i)] = v < r.min ? r.min : v;
            }
            out = Output(count);
            simd().ClampMin(out.data(), src.data(), r.min, count);
            ExpectFloats(expected, out, count, "ClampMin", Match::BITS);

            for (int i = 0; i < count; i++) {
                const float v = src[static_cast<size_t>(i)];
                expected[static_cast<size_t>(i)] = v > r.max ? r.max : v;
            }
            out = Output(count);
            simd().ClampMax(out.data(), src.data(), r.max, count);
            ExpectFloats(expected, out, count, "ClampMax", Match::BITS);
        }
    }
}

TEST_F(ArraySelectTest, ClampWithCrossedLimitsAndNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float src[5] = {-5.0f, 1.5f, 2.0f, 7.0f, nan};
    float dst[5];
    simd().Clamp(dst, src, 2.0f, 1.0f, 5);  // min above max
    EXPECT_EQ(dst[0], 2.0f);                // below min: min
    // 1.5 lies above max as well as below min, and the min test wins.
    EXPECT_EQ(dst[1], 2.0f);
    EXPECT_EQ(dst[2], 1.0f);                // otherwise the smaller of value and max
    EXPECT_EQ(dst[3], 1.0f);
    EXPECT_TRUE(std::isnan(dst[4]));

    simd().ClampMin(dst, src, 0.0f, 5);
    EXPECT_TRUE(std::isnan(dst[4]));
    simd().ClampMax(dst, src, 0.0f, 5);
    EXPECT_TRUE(std::isnan(dst[4]));
}

TEST_F(ArraySelectTest, CopyAndFillBytes) {
    Generator gen(1405);
    for (int count : Counts()) {
        // The source has exactly count bytes with no guard, whereas the destination has spare
        // bytes that must keep 0x5A.
        std::vector<uint8_t> src(static_cast<size_t>(count));
        for (uint8_t& b : src) {
            b = gen.Byte();
        }
        std::vector<uint8_t> dst(static_cast<size_t>(count + GUARD), 0x5A);
        simd().CopyBytes(dst.data(), src.data(), count);
        EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin())) << "count " << count;
        for (int i = count; i < count + GUARD; i++) {
            EXPECT_EQ(dst[static_cast<size_t>(i)], 0x5A);
        }

        struct Fill {
            int value;
            uint8_t byte;
        };
        // The fill value is an int of which only the low byte counts: 0x1234 writes 0x34 and -1
        // writes 0xFF.
        for (const Fill& f : {Fill{0, 0x00}, Fill{-1, 0xFF}, Fill{0x1234, 0x34}}) {
            std::vector<uint8_t> filled(static_cast<size_t>(count + GUARD), 0x5A);
            simd().FillBytes(filled.data(), f.value, count);
            for (int i = 0; i < count + GUARD; i++) {
                EXPECT_EQ(filled[static_cast<size_t>(i)], i < count ? f.byte : 0x5A) << "value " << f.value;
            }
        }
    }
}

}  // namespace
