/*
 * Converts Euler angles in degrees to a rotation matrix or a quaternion. Both conversions work
 * straight from the three angles and share no state, so a change of sign or axis order in one must
 * be repeated in the other.
 */
#include "baselib/math/Angles.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"

zkMat3 zkAngles::ToMat3() const {
    const float sp = std::sin(pitch * zkMath::DEG2RAD);
    const float cp = std::cos(pitch * zkMath::DEG2RAD);
    const float sy = std::sin(yaw * zkMath::DEG2RAD);
    const float cy = std::cos(yaw * zkMath::DEG2RAD);
    const float sr = std::sin(roll * zkMath::DEG2RAD);
    const float cr = std::cos(roll * zkMath::DEG2RAD);

    return zkMat3(cp * cy, cp * sy, -sp,
                  sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp,
                  cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp);
}

zkQuat zkAngles::ToQuat() const {
    // A quaternion is built from half the rotation angle, hence the extra 0.5.
    const float halfPitch = pitch * zkMath::DEG2RAD * 0.5f;
    const float halfYaw = yaw * zkMath::DEG2RAD * 0.5f;
    const float halfRoll = roll * zkMath::DEG2RAD * 0.5f;
    const float sp = std::sin(halfPitch);
    const float cp = std::cos(halfPitch);
    const float sy = std::sin(halfYaw);
    const float cy = std::cos(halfYaw);
    const float sr = std::sin(halfRoll);
    const float cr = std::cos(halfRoll);

    // Yaw 90 alone gives (0, 0, -0.707, 0.707), while the first row of ToMat3 becomes (0, 1, 0).
    return zkQuat(cr * sp * sy - sr * cp * cy,
                  -cr * sp * cy - sr * cp * sy,
                  sr * sp * cy - cr * cp * sy,
                  cr * cp * cy + sr * sp * sy);
}
