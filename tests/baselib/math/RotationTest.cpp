/*
 * Checks that a rotation, given as an origin, an axis and an angle in degrees, yields the same
 * matrix as the matching quaternion or angles. The matrix is kept inside the object and handed out
 * by reference, so the later tests change one field at a time and read it again, to show that no
 * setter leaves an old matrix behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Rotation.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

constexpr float kEpsilon = 1e-6f;

TEST(RotationTest, MatrixIsTheQuaternionOfAxisAndHalfAngle) {
    const zkVec3 axis(0.36f, 0.48f, 0.8f);
    const zkRotation rotation(zkVec3(5.0f, 6.0f, 7.0f), axis, 72.0f);
    // Half of 72 degrees in radians: dividing by 360 instead of 180 does the halving.
    const double half = 72.0 * M_PI / 360.0;
    const float s = static_cast<float>(std::sin(half));
    const zkQuat q(axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half)));
    ExpectMat3Near(rotation.ToMat3(), q.ToMat3(), kEpsilon);
}

TEST(RotationTest, TurnsAboutTheNegativeAxesMatchAngles) {
    // Yaw is a turn about -z, pitch about -y and roll about -x.
    struct Case {
        zkVec3 axis;
        zkAngles angles;
    };
    const Case cases[] = {
        {zkVec3(0, 0, -1), zkAngles(0.0f, 90.0f, 0.0f)},
        {zkVec3(0, 0, -1), zkAngles(0.0f, -33.0f, 0.0f)},
        {zkVec3(0, -1, 0), zkAngles(40.0f, 0.0f, 0.0f)},
        {zkVec3(-1, 0, 0), zkAngles(0.0f, 0.0f, 125.0f)},
    };
    for (const Case& c : cases) {
        // Each case sets just one of the three angles, so the sum picks it out, for example 0 + 90
        // + 0.
        const float angle = c.angles.pitch + c.angles.yaw + c.angles.roll;
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        const zkRotation rotation(vec3Zero, c.axis, angle);
        ExpectMat3Near(rotation.ToMat3(), c.angles.ToMat3(), 2e-6f);
    }
}

TEST(RotationTest, ChangingAFieldRebuildsTheMatrix) {
    zkRotation rotation(vec3Zero, zkVec3(0, 0, 1), 90.0f);
    const zkMat3& cached = rotation.ToMat3();
    // A copy, since cached refers to the rotation's own matrix and may change with the next
    // rebuild.
    const zkMat3 quarter = cached;
    EXPECT_EQ(&rotation.ToMat3(), &cached);

    rotation.SetAngle(180.0f);
    ExpectMat3Near(rotation.ToMat3(), zkMat3(-1, 0, 0, 0, -1, 0, 0, 0, 1), kEpsilon);

    // The angle of 180 set above stays in force, so a half turn about x negates y and z.
    rotation.SetVec(zkVec3(1, 0, 0));
    ExpectMat3Near(rotation.ToMat3(), zkMat3(1, 0, 0, 0, -1, 0, 0, 0, -1), kEpsilon);

    rotation.Set(zkVec3(1, 2, 3), zkVec3(0, 0, 1), 90.0f);
    // The same axis and angle go through the same arithmetic, so the result is compared exactly;
    // the new origin has no effect on it.
    EXPECT_EQ(rotation.ToMat3(), quarter);
    EXPECT_EQ(rotation.GetOrigin(), zkVec3(1, 2, 3));
    EXPECT_EQ(rotation.GetAngle(), 90.0f);
}

TEST(RotationTest, CopiesCarryTheCache) {
    zkRotation rotation(vec3Zero, zkVec3(0, 1, 0), 30.0f);
    const zkMat3 expected = rotation.ToMat3();
    // Copied after ToMat3 has filled the matrix, so the copy starts with it already computed.
    const zkRotation copy = rotation;
    EXPECT_EQ(copy.ToMat3(), expected);
}

}  // namespace
