#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "baselib/math/Angles.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

// A joint matrix whose rotation part is the transpose of `axis`.
zkJointMat JointFromAxis(const zkMat3& axis, const zkVec3& translation) {
    zkJointMat jm;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            jm[r][c] = axis[c][r];
        }
        jm[r][3] = translation[r];
    }
    return jm;
}

TEST(JointTransformTest, IdentityWithTranslation) {
    const zkJointQuat jq = JointFromAxis(mat3Identity, zkVec3(1, 2, 3)).ToJointQuat();
    EXPECT_EQ(jq.q, zkQuat(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(jq.t, zkVec3(1.0f, 2.0f, 3.0f));
}

TEST(JointTransformTest, HalfTurnAboutZ) {
    const zkMat3 halfTurn(-1, 0, 0, 0, -1, 0, 0, 0, 1);
    const zkJointQuat jq = JointFromAxis(halfTurn, vec3Zero).ToJointQuat();
    EXPECT_EQ(jq.q, zkQuat(0.0f, 0.0f, 1.0f, 0.0f));
}

TEST(JointTransformTest, TieKeepsTheLowerIndex) {
    // m[0][0] = m[1][1] is the largest diagonal value: index 0 gives
    // x = s*t and y = (m[0][1] + m[1][0])*s; index 1 would swap them.
    zkJointMat jm = JointFromAxis(zkMat3(0.5f, 0.1f, 0.0f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, -2.0f), vec3Zero);
    const zkJointQuat jq = jm.ToJointQuat();
    const float t = (0.5f - (0.5f + -2.0f)) + 1.0f;
    const float s = 0.5f / std::sqrt(t);
    EXPECT_EQ(jq.q.x, s * t);
    EXPECT_EQ(jq.q.y, (jm[0][1] + jm[1][0]) * s);
    EXPECT_NE(jq.q.x, jq.q.y);
}

// Every branch of the conversion: positive trace and each largest diagonal.
const zkAngles kOrientations[] = {
    zkAngles(0.0f, 0.0f, 0.0f),     zkAngles(10.0f, 20.0f, 30.0f),  zkAngles(0.0f, 0.0f, 180.0f),
    zkAngles(180.0f, 0.0f, 0.0f),   zkAngles(0.0f, 180.0f, 0.0f),   zkAngles(-60.0f, 150.0f, 170.0f),
    zkAngles(80.0f, -120.0f, 45.0f), zkAngles(0.0f, 179.0f, 178.0f),
};

TEST(JointTransformTest, MatchesTheMatrixConversionOfTheTransposedRotation) {
    // The joint matrix stores the transposed rotation, so the two conversions
    // pair up term by term.
    for (const zkAngles& a : kOrientations) {
        SCOPED_TRACE(testing::Message() << "angles " << a.pitch << " " << a.yaw << " " << a.roll);
        const zkMat3 axis = a.ToMat3();
        const zkJointQuat jq = JointFromAxis(axis, zkVec3(4, 5, 6)).ToJointQuat();
        EXPECT_EQ(jq.q, axis.ToQuat());
        EXPECT_EQ(jq.t, zkVec3(4, 5, 6));
    }
}

TEST(JointTransformTest, ConvertingBackReproducesTheRotation) {
    for (const zkAngles& a : kOrientations) {
        SCOPED_TRACE(testing::Message() << "angles " << a.pitch << " " << a.yaw << " " << a.roll);
        const zkJointMat jm = JointFromAxis(a.ToMat3(), vec3Zero);
        const zkMat3 back = jm.ToJointQuat().q.ToMat3().Transpose();
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(back[r][c], jm[r][c], 3e-6f) << "element [" << r << "][" << c << "]";
            }
        }
    }
}

TEST(JointTransformTest, RecordsHaveFixedStrides) {
    zkJointQuat quats[2];
    zkJointMat mats[2];
    EXPECT_EQ(reinterpret_cast<const char*>(&quats[1]) - reinterpret_cast<const char*>(&quats[0]), 32);
    EXPECT_EQ(reinterpret_cast<const char*>(&mats[1]) - reinterpret_cast<const char*>(&mats[0]), 48);
    // Element (r, c) of a joint matrix is float r*4 + c.
    mats[0][2][1] = 7.0f;
    EXPECT_EQ(mats[0].ToFloatPtr()[2 * 4 + 1], 7.0f);
}

}  // namespace
