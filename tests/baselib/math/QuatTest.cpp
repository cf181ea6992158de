#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

constexpr float kEpsilon = 1e-6f;
const float kHalfSqrt2 = static_cast<float>(std::sqrt(0.5));

// A unit quaternion for a turn of `degrees` about a unit axis.
zkQuat AxisAngle(const zkVec3& axis, double degrees) {
    const double half = degrees * M_PI / 360.0;
    const float s = static_cast<float>(std::sin(half));
    return zkQuat(axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half)));
}

TEST(QuatTest, MatrixOfATurnAboutZ) {
    // Rows of the matrix of (0, 0, sin 45, cos 45) by the conversion rule.
    ExpectMat3Near(zkQuat(0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2).ToMat3(), zkMat3(0, -1, 0, 1, 0, 0, 0, 0, 1), kEpsilon);
    EXPECT_EQ(zkQuat(0.0f, 0.0f, 0.0f, 1.0f).ToMat3(), mat3Identity);
}

TEST(QuatTest, MatrixIsNotNormalised) {
    // A quaternion of length 2: the rule is applied as is.
    const zkMat3 m = zkQuat(0.0f, 0.0f, 0.0f, 2.0f).ToMat3();
    EXPECT_EQ(m, mat3Identity);
    const zkMat3 scaled = zkQuat(1.0f, 0.0f, 0.0f, 1.0f).ToMat3();
    EXPECT_EQ(scaled[1][1], -1.0f);  // 1 - 2(xx + zz)
    EXPECT_EQ(scaled[1][2], -2.0f);  // 2(yz - wx)
}

TEST(QuatTest, MatrixToQuatInvertsEveryBranch) {
    const zkVec3 diagonal(0.48f, 0.6f, 0.64f);
    struct Case {
        const char* branch;
        zkQuat q;
    };
    const Case cases[] = {
        {"positive trace", AxisAngle(diagonal, 40.0)},
        {"largest x", AxisAngle(zkVec3(1, 0, 0), 180.0)},
        {"largest y", AxisAngle(zkVec3(0, 1, 0), 170.0)},
        {"largest z", AxisAngle(zkVec3(0, 0, 1), 200.0)},
        {"largest z, tilted", AxisAngle(zkVec3(0.36f, 0.48f, 0.8f), 160.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        const zkQuat back = c.q.ToMat3().ToQuat();
        // q and -q are the same rotation; compare with the one of matching sign.
        const float dot = back.x * c.q.x + back.y * c.q.y + back.z * c.q.z + back.w * c.q.w;
        ExpectQuatNear(dot < 0.0f ? -back : back, c.q, 2e-6f);
        ExpectMat3Near(back.ToMat3(), c.q.ToMat3(), 2e-6f);
    }
}

TEST(QuatTest, MatrixToQuatTieKeepsTheLowerIndex) {
    // m[0][0] = m[1][1] is the largest diagonal value. Starting from index 0
    // gives x = s*t and y = (m[1][0] + m[0][1])*s; from index 1 they would swap.
    const zkMat3 m(0.5f, 0.3f, 0.0f, 0.1f, 0.5f, 0.0f, 0.0f, 0.0f, -2.0f);
    const zkQuat q = m.ToQuat();
    const float t = 0.5f - (0.5f + -2.0f) + 1.0f;
    const float s = 0.5f / std::sqrt(t);
    EXPECT_EQ(q.x, s * t);
    EXPECT_EQ(q.y, (0.1f + 0.3f) * s);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(QuatTest, CompressionKeepsWNonNegative) {
    const zkQuat q(0.1f, -0.2f, 0.3f, -0.927362f);
    EXPECT_EQ(q.ToCQuat(), zkCQuat(-0.1f, 0.2f, -0.3f));
    const zkQuat positive(0.1f, -0.2f, 0.3f, 0.927362f);
    EXPECT_EQ(positive.ToCQuat(), zkCQuat(0.1f, -0.2f, 0.3f));
    // The same rotation either way.
    ExpectMat3Near(q.ToCQuat().ToMat3(), q.ToMat3(), 2e-6f);
}

TEST(QuatTest, CompressedQuatRebuildsW) {
    const zkQuat q = AxisAngle(zkVec3(0.36f, 0.48f, 0.8f), 123.0);
    const zkQuat rebuilt = q.ToCQuat().ToQuat();
    EXPECT_NEAR(rebuilt.w, q.w, kEpsilon);
    EXPECT_EQ(rebuilt.x, q.x);
    // Rounding past unit length must not give NaN: w comes from |1 - x² - y² - z²|.
    const zkQuat overLong = zkCQuat(0.6f, 0.8f, 0.1f).ToQuat();
    EXPECT_NEAR(overLong.w, 0.1f, 1e-5f);
}

TEST(QuatTest, SlerpEndsAndEqualInputs) {
    const zkQuat from = AxisAngle(zkVec3(0, 0, 1), 10.0);
    const zkQuat to = AxisAngle(zkVec3(1, 0, 0), 70.0);
    zkQuat q;
    EXPECT_EQ(q.Slerp(from, to, 0.0f), from);
    EXPECT_EQ(q.Slerp(from, to, -3.0f), from);
    EXPECT_EQ(q.Slerp(from, to, 1.0f), to);
    EXPECT_EQ(q.Slerp(from, to, 2.0f), to);
    EXPECT_EQ(q.Slerp(to, to, 0.3f), to);
}

TEST(QuatTest, SlerpHalfwayToAQuarterTurn) {
    const zkQuat identity(0.0f, 0.0f, 0.0f, 1.0f);
    const zkQuat quarter = AxisAngle(zkVec3(0, 0, 1), 90.0);
    zkQuat q;
    ExpectQuatNear(q.Slerp(identity, quarter, 0.5f), AxisAngle(zkVec3(0, 0, 1), 45.0), kEpsilon);
    // Going to -quarter takes the same shorter way.
    ExpectQuatNear(q.Slerp(identity, -quarter, 0.5f), AxisAngle(zkVec3(0, 0, 1), 45.0), kEpsilon);
    ExpectQuatNear(q.Slerp(identity, quarter, 0.25f), AxisAngle(zkVec3(0, 0, 1), 22.5), kEpsilon);
}

TEST(QuatTest, SlerpBetweenAQuatAndItsNegationStaysPut) {
    const zkQuat q = AxisAngle(zkVec3(0.36f, 0.48f, 0.8f), 50.0);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        zkQuat result;
        result.Slerp(q, -q, t);
        ExpectQuatNear(result, q, kEpsilon);
    }
    zkQuat last;
    EXPECT_EQ(last.Slerp(q, -q, 1.0f), -q);
}

TEST(QuatTest, SlerpOfNearlyEqualQuatsIsLinear) {
    const zkQuat from(0.0f, 0.0f, 0.0f, 1.0f);
    const zkQuat to(0.0f, 0.0f, 0.0005f, 0.999999875f);  // 1 - cosom below 1e-6
    const float t = 0.3f;
    zkQuat q;
    q.Slerp(from, to, t);
    EXPECT_EQ(q.z, from.z * (1.0f - t) + to.z * t);
    EXPECT_EQ(q.w, from.w * (1.0f - t) + to.w * t);
}

TEST(QuatTest, SlerpMayWriteIntoItsInput) {
    const zkQuat to = AxisAngle(zkVec3(0, 0, 1), 90.0);
    zkQuat q(0.0f, 0.0f, 0.0f, 1.0f);
    zkQuat expected;
    expected.Slerp(q, to, 0.5f);
    q.Slerp(q, to, 0.5f);
    EXPECT_EQ(q, expected);
}

}  // namespace
