// Conversions between rotation matrices, Euler angles, axis-angle rotations
// and quaternions, and the angle normalisations.

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Rotation.h"

namespace {

// cos(pitch) at or below this (2^-10) is looking straight up or down: yaw and
// roll are then the same turn, and all of it goes to yaw.
constexpr double GIMBAL_COS_LIMIT = 0.0009765625;
// Quaternion half-angles below this make no rotation.
constexpr double TINY_HALF_ANGLE = 1e-10;

// Brings an angle into [0, 360) by removing whole turns: -90 has floor(-0.25) = -1 and becomes
// 270. Angles already in range are returned untouched, so they pick up no rounding.
float Wrap360(float angle) {
    if (angle >= zkMath::FULL_TURN_DEGREES || angle < 0.0f) {
        angle -= std::floor(angle / zkMath::FULL_TURN_DEGREES) * zkMath::FULL_TURN_DEGREES;
        // Rounding can land exactly on the upper bound: -1e-9 plus 360 is 360 in a float, which
        // this turns into 0.
        if (angle >= zkMath::FULL_TURN_DEGREES) {
            angle -= zkMath::FULL_TURN_DEGREES;
        }
        if (angle < 0.0f) {
            angle += zkMath::FULL_TURN_DEGREES;
        }
    }
    return angle;
}

// A unit axis with one non-zero component, or one component of exactly ±1,
// becomes an exact axis so that rotations about world axes stay exact.
void SnapAxis(zkVec3& axis) {
    const int nonZero = (axis.x != 0.0f) + (axis.y != 0.0f) + (axis.z != 0.0f);
    // No direction is left to keep, so a fixed unit axis stands in and the result still has a
    // usable axis.
    if (nonZero == 0) {
        axis.Set(0.0f, 0.0f, -1.0f);
        return;
    }
    if (nonZero == 1) {
        for (int i = 0; i < 3; i++) {
            if (axis[i] != 0.0f) {
                axis[i] = axis[i] > 0.0f ? 1.0f : -1.0f;
            }
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        // Rounding can leave one component at exactly 1 beside tiny others; clearing those two
        // makes the axis exact. The modulo picks the two other indices, for example 2 and 0 when i
        // is 1.
        if (std::fabs(axis[i]) == 1.0f) {
            axis[(i + 1) % 3] = 0.0f;
            axis[(i + 2) % 3] = 0.0f;
            return;
        }
    }
}

// The rotation of a quaternion's half-angle `halfAngle` about its vector part.
zkRotation RotationFromQuat(const zkQuat& q, double halfAngle) {
    // A zero vector part is not normalised; SnapAxis then supplies the axis. The full angle is
    // twice the half-angle, so w = -0.5 gives 120 degrees doubled to 240: results can exceed 180
    // unless the caller normalises them.
    zkVec3 axis(q.x, q.y, q.z);
    if (axis.LengthSqr() > 0.0f) {
        axis.Normalize();
    }
    SnapAxis(axis);
    return zkRotation(zkVec3(0.0f, 0.0f, 0.0f), axis, static_cast<float>(halfAngle) * 2.0f * zkMath::RAD2DEG);
}

// Returns the half-angle in radians, from 0 to pi. The end cases come first because rounding can
// push w slightly past 1 or -1, where acos would give NaN.
double HalfAngleOf(float w) {
    if (w <= -1.0f) {
        return zkMath::PI;
    }
    if (w >= 1.0f) {
        return 0.0;
    }
    return std::acos(w);
}

}  // namespace

zkAngles& zkAngles::Normalize360() {
    pitch = Wrap360(pitch);
    yaw = Wrap360(yaw);
    roll = Wrap360(roll);
    return *this;
}

// Wrapping to [0, 360) first means one subtraction is enough: 270 becomes -90, while exactly 180
// stays, giving the range (-180, 180].
zkAngles& zkAngles::Normalize180() {
    Normalize360();
    for (int i = 0; i < 3; i++) {
        if ((*this)[i] > zkMath::HALF_TURN_DEGREES) {
            (*this)[i] -= zkMath::FULL_TURN_DEGREES;
        }
    }
    return *this;
}

// Must agree with the forward vector of ToVectors. Positive pitch points down, since z is
// -sin(pitch); yaw 90 with no pitch gives (0, 1, 0).
zkVec3 zkAngles::ToForward() const {
    const float sp = std::sin(pitch * zkMath::DEG2RAD);
    const float cp = std::cos(pitch * zkMath::DEG2RAD);
    const float sy = std::sin(yaw * zkMath::DEG2RAD);
    const float cy = std::cos(yaw * zkMath::DEG2RAD);
    return zkVec3(cp * cy, cp * sy, -sp);
}

// Fills only the vectors whose pointers are not null. With all angles 0 the results are (1, 0, 0),
// (0, -1, 0) and (0, 0, 1), so right is the negative of the matrix's left row.
void zkAngles::ToVectors(zkVec3* forward, zkVec3* right, zkVec3* up) const {
    const float sp = std::sin(pitch * zkMath::DEG2RAD);
    const float cp = std::cos(pitch * zkMath::DEG2RAD);
    const float sy = std::sin(yaw * zkMath::DEG2RAD);
    const float cy = std::cos(yaw * zkMath::DEG2RAD);
    const float sr = std::sin(roll * zkMath::DEG2RAD);
    const float cr = std::cos(roll * zkMath::DEG2RAD);
    if (forward != nullptr) {
        forward->Set(cp * cy, cp * sy, -sp);
    }
    if (right != nullptr) {
        right->Set(-sr * sp * cy + cr * sy, -sr * sp * sy - cr * cy, -sr * cp);
    }
    if (up != nullptr) {
        up->Set(cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp);
    }
}

zkRotation zkAngles::ToRotation() const {
    const zkVec3 origin(0.0f, 0.0f, 0.0f);
    // Turns about a single axis skip the quaternion, which keeps the axis exact and the angle as
    // given: a yaw of 270 stays 270. The three tests are ordered, so all-zero angles match the
    // second one and give a roll of 0.
    if (pitch != 0.0f && yaw == 0.0f && roll == 0.0f) {
        return zkRotation(origin, zkVec3(0.0f, -1.0f, 0.0f), pitch);
    }
    if (pitch == 0.0f && yaw == 0.0f) {
        return zkRotation(origin, zkVec3(-1.0f, 0.0f, 0.0f), roll);
    }
    if (pitch == 0.0f && roll == 0.0f) {
        return zkRotation(origin, zkVec3(0.0f, 0.0f, -1.0f), yaw);
    }
    const zkQuat q = ToQuat();
    const double halfAngle = HalfAngleOf(q.w);
    if (q.w >= 1.0f || halfAngle == 0.0) {
        return zkRotation(origin, zkVec3(0.0f, 0.0f, 1.0f), 0.0f);
    }
    return RotationFromQuat(q, halfAngle);
}

zkVec3 zkAngles::ToAngularVelocity() const {
    return ToRotation().ToAngularVelocity();
}

// Works like the Euler version: -190 gains a full turn and becomes 170. Dropping the cache also
// discards a matrix stored by SetCachedMatrix, so the next ToMat3 rebuilds it from axis and angle.
void zkRotation::Normalize180() {
    angle -= std::floor(angle / zkMath::FULL_TURN_DEGREES) * zkMath::FULL_TURN_DEGREES;
    if (angle > zkMath::HALF_TURN_DEGREES) {
        angle -= zkMath::FULL_TURN_DEGREES;
    } else if (angle < -zkMath::HALF_TURN_DEGREES) {
        angle += zkMath::FULL_TURN_DEGREES;
    }
    axisValid = false;
}

zkAngles zkRotation::ToAngles() const {
    return ToMat3().ToAngles();
}

zkVec3 zkRotation::ToAngularVelocity() const {
    return vec * (angle * zkMath::DEG2RAD);
}

zkAngles zkQuat::ToAngles() const {
    return ToMat3().ToAngles();
}

zkAngles zkCQuat::ToAngles() const {
    return ToQuat().ToAngles();
}

zkAngles zkMat3::ToAngles() const {
    // This element is the forward row's z, which equals -sin(pitch). It is clamped because
    // rounding past 1 would make asin return NaN.
    float sp = mat[0][2];
    if (sp > 1.0f) {
        sp = 1.0f;
    } else if (sp < -1.0f) {
        sp = -1.0f;
    }
    const double theta = -std::asin(static_cast<double>(sp));
    const double cp = std::cos(theta);
    zkAngles angles;
    angles.pitch = static_cast<float>(theta) * zkMath::RAD2DEG;
    // Yaw comes from the forward row's x and y, roll from the z of the left and up rows. Both
    // pairs carry the factor cos(pitch), which cancels in atan2 as long as it is not near 0.
    if (cp > GIMBAL_COS_LIMIT) {
        angles.yaw = std::atan2(mat[0][1], mat[0][0]) * zkMath::RAD2DEG;
        angles.roll = std::atan2(mat[1][2], mat[2][2]) * zkMath::RAD2DEG;
    } else {
        // Here the forward row's x and y are close to 0 and carry no usable heading. With roll
        // taken as 0 the left row starts with -sin(yaw), cos(yaw), hence the minus sign.
        angles.yaw = -std::atan2(mat[1][0], mat[1][1]) * zkMath::RAD2DEG;
        angles.roll = 0.0f;
    }
    return angles;
}

zkCQuat zkMat3::ToCQuat() const {
    return ToQuat().ToCQuat();
}

// Goes through the quaternion for axis and angle. A half-angle near 0 has no meaningful axis, so a
// fixed one with angle 0 is used.
zkRotation zkMat3::ToRotation() const {
    const zkQuat q = ToQuat();
    const double halfAngle = HalfAngleOf(q.w);
    zkRotation rotation = std::fabs(halfAngle) < TINY_HALF_ANGLE
                              ? zkRotation(zkVec3(0.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 1.0f), 0.0f)
                              : RotationFromQuat(q, halfAngle);
    // Storing the source matrix lets ToMat3 return it unchanged instead of a rebuilt, rounded
    // copy. It has to follow construction, because the constructor marks the cache invalid.
    rotation.SetCachedMatrix(*this);
    return rotation;
}

zkVec3 zkMat3::ToAngularVelocity() const {
    return ToRotation().ToAngularVelocity();
}

// Builds the turn in the plane of the two other axes, a and b, in ascending order, so s sits above
// the diagonal and -s below. Axis 2 with pi/2 radians gives m[0][1] = 1 and m[1][0] = -1. An axis
// outside 0 to 2 returns the identity.
zkMat3 AxisRotationMatrix(float radians, int axis) {
    zkMat3 m;
    m.Identity();
    const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    int a;
    int b;
    switch (axis) {
        case 0:
            a = 1;
            b = 2;
            break;
        case 1:
            a = 0;
            b = 2;
            break;
        case 2:
            a = 0;
            b = 1;
            break;
        default:
            return m;
    }
    m[a][a] = c;
    m[a][b] = s;
    m[b][a] = -s;
    m[b][b] = c;
    return m;
}
