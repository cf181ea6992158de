#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

constexpr float kEpsilon = 1e-6f;

TEST(AnglesTest, RowsAreForwardLeftUp) {
    struct Case {
        zkAngles angles;
        zkMat3 axis;
    };
    // Yaw turns forward towards +y (left), a positive pitch looks down and a
    // positive roll tips the left vector up.
    const Case cases[] = {
        {zkAngles(0.0f, 0.0f, 0.0f), zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {zkAngles(0.0f, 90.0f, 0.0f), zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {zkAngles(90.0f, 0.0f, 0.0f), zkMat3(0, 0, -1, 0, 1, 0, 1, 0, 0)},
        {zkAngles(0.0f, 0.0f, 90.0f), zkMat3(1, 0, 0, 0, 0, 1, 0, -1, 0)},
        {zkAngles(0.0f, 180.0f, 0.0f), zkMat3(-1, 0, 0, 0, -1, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.angles.pitch << " " << c.angles.yaw << " " << c.angles.roll);
        ExpectMat3Near(c.angles.ToMat3(), c.axis, kEpsilon);
    }
}

TEST(AnglesTest, MatrixIsTheProductOfRollPitchYaw) {
    // An independent build of the same orientation: roll about x, then pitch
    // about y, then yaw about z, each written as its own axis matrix.
    const float pitch = 25.0f;
    const float yaw = -70.0f;
    const float roll = 130.0f;
    const double p = pitch * M_PI / 180.0;
    const double y = yaw * M_PI / 180.0;
    const double r = roll * M_PI / 180.0;
    const zkMat3 rollMat(1, 0, 0, 0, std::cos(r), std::sin(r), 0, -std::sin(r), std::cos(r));
    const zkMat3 pitchMat(std::cos(p), 0, -std::sin(p), 0, 1, 0, std::sin(p), 0, std::cos(p));
    const zkMat3 yawMat(std::cos(y), std::sin(y), 0, -std::sin(y), std::cos(y), 0, 0, 0, 1);
    ExpectMat3Near(zkAngles(pitch, yaw, roll).ToMat3(), rollMat * pitchMat * yawMat, kEpsilon);
}

TEST(AnglesTest, QuaternionGivesTheSameMatrix) {
    const zkAngles cases[] = {
        zkAngles(0.0f, 0.0f, 0.0f),     zkAngles(30.0f, 0.0f, 0.0f),   zkAngles(0.0f, 45.0f, 0.0f),
        zkAngles(0.0f, 0.0f, -60.0f),   zkAngles(10.0f, 20.0f, 30.0f), zkAngles(-80.0f, 170.0f, 95.0f),
        zkAngles(89.0f, -135.0f, 0.0f), zkAngles(0.0f, 180.0f, 180.0f),
    };
    for (const zkAngles& a : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << a.pitch << " " << a.yaw << " " << a.roll);
        const zkQuat q = a.ToQuat();
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, kEpsilon);
        ExpectMat3Near(q.ToMat3(), a.ToMat3(), 2e-6f);
    }
}

}  // namespace
