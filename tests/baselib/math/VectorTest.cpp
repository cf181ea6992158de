/*
 * Checks zkVec3 and zkVec5 arithmetic and the shared vector constants against values worked out by
 * hand. The tests share no mutable state, so they can run in any order. The Lerp inputs are chosen
 * so that the results are exact in binary floats and can be compared with EXPECT_EQ, while
 * normalized vectors need a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Vector.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

TEST(VectorTest, CrossProductIsRightHanded) {
    const zkVec3 forward(1.0f, 0.0f, 0.0f);
    const zkVec3 left(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(forward.Cross(left), zkVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(left.Cross(forward), zkVec3(0.0f, 0.0f, -1.0f));
    // Perpendicular to both inputs.
    const zkVec3 a(1.0f, 2.0f, 3.0f);
    const zkVec3 b(-4.0f, 0.5f, 2.0f);
    // The cross product is (2.5, -14, 8.5), and * between two vectors is the dot product: with a
    // it gives 2.5 - 28 + 25.5 = 0.
    EXPECT_FLOAT_EQ(a.Cross(b) * a, 0.0f);
    EXPECT_FLOAT_EQ(a.Cross(b) * b, 0.0f);
}

TEST(VectorTest, NormalizeReturnsTheOldLength) {
    zkVec3 v(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    ExpectVec3Near(v, zkVec3(0.6f, 0.0f, 0.8f), 1e-7f);
    EXPECT_NEAR(v.Length(), 1.0f, 1e-7f);
}

TEST(VectorTest, NormalizeLeavesAZeroVectorZero) {
    zkVec3 v(0.0f, -0.0f, 0.0f);
    // Dividing by the zero length would turn each component into 0/0, which is NaN.
    EXPECT_EQ(v.Normalize(), 0.0f);
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    EXPECT_EQ(v, vec3Zero);
}

TEST(VectorTest, LerpClampsAndInterpolates) {
    const zkVec3 a(1.0f, 2.0f, 3.0f);
    const zkVec3 b(5.0f, -2.0f, 3.5f);
    struct Case {
        float t;
        zkVec3 expected;
    };
    // A t outside 0 to 1 must give an end point exactly. At 0.25, x is 1 + 0.25 * 4 = 2 and z is 3
    // + 0.25 * 0.5 = 3.125.
    const Case cases[] = {
        {-1.0f, a},
        {0.0f, a},
        {0.25f, zkVec3(2.0f, 1.0f, 3.125f)},
        {1.0f, b},
        {7.0f, b},
    };
    for (const Case& c : cases) {
        zkVec3 v;
        v.Lerp(a, b, c.t);
        EXPECT_EQ(v, c.expected) << "t = " << c.t;
    }
}

TEST(VectorTest, LerpMayWriteIntoOneOfItsInputs) {
    zkVec3 a(0.0f, 10.0f, -4.0f);
    const zkVec3 b(4.0f, 0.0f, 4.0f);
    // The destination is also an input, so no component may be overwritten before its old value
    // has been read.
    a.Lerp(a, b, 0.5f);
    EXPECT_EQ(a, zkVec3(2.0f, 5.0f, 0.0f));

    const zkVec3 c(0.0f, 10.0f, -4.0f);
    zkVec3 d(4.0f, 0.0f, 4.0f);
    d.Lerp(c, d, 0.5f);
    EXPECT_EQ(d, zkVec3(2.0f, 5.0f, 0.0f));
}

TEST(VectorTest, EpsilonCompareIsPerComponent) {
    const zkVec3 a(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(a.Compare(zkVec3(1.05f, 1.95f, 3.0f), 0.1f));
    EXPECT_FALSE(a.Compare(zkVec3(1.0f, 2.0f, 3.2f), 0.1f));
    EXPECT_FALSE(a.Compare(zkVec3(1.05f, 1.95f, 3.0f)));
}

TEST(VectorTest, ConstantsHoldTheirValues) {
    EXPECT_EQ(vec3Zero, zkVec3(0.0f, 0.0f, 0.0f));
    // The library's infinity is the float nearest 1e30.
    EXPECT_EQ(zkMath::INFINITY_VALUE, static_cast<float>(1e30));
    EXPECT_EQ(FloatBits(zkMath::INFINITY_VALUE), 0x7149F2CAu);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(vec6Infinity[i], zkMath::INFINITY_VALUE) << "component " << i;
    }
}

TEST(VectorTest, WindingPointsViewTheirPosition) {
    zkVec5 point(1.0f, 2.0f, 3.0f, 0.25f, 0.75f);
    EXPECT_EQ(point.ToVec3(), zkVec3(1.0f, 2.0f, 3.0f));
    // Writing through the result must change the point itself and leave its last two values alone.
    point.ToVec3() = zkVec3(4.0f, 5.0f, 6.0f);
    EXPECT_EQ(point, zkVec5(4.0f, 5.0f, 6.0f, 0.25f, 0.75f));
}

}  // namespace
