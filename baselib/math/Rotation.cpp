/*
 * Converts the axis and angle to a matrix through a half-angle quaternion on the first request,
 * then returns the stored result until a setter clears axisValid.
 */
#include "baselib/math/Rotation.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "baselib/math/Math.h"
#include "baselib/math/Quat.h"

// The record is shared with the game module by pointer.
struct zkRotationLayout {
    static_assert(sizeof(zkRotation) == 68);
    static_assert(offsetof(zkRotation, origin) == 0);
    static_assert(offsetof(zkRotation, vec) == 12);
    static_assert(offsetof(zkRotation, angle) == 24);
    static_assert(offsetof(zkRotation, axis) == 28);
    static_assert(offsetof(zkRotation, axisValid) == 64);
    static_assert(std::is_trivially_copyable_v<zkRotation> && std::is_standard_layout_v<zkRotation>);
};

const zkMat3& zkRotation::ToMat3() const {
    if (axisValid) {
        return axis;
    }
    // The quaternion holds half the turn: 90 degrees about (0, 0, 1) gives z = w = 0.7071. It is
    // unit length only if vec is.
    const float halfAngle = angle * zkMath::HALF_DEG2RAD;
    const float s = std::sin(halfAngle);
    const float c = std::cos(halfAngle);
    axis = zkQuat(vec.x * s, vec.y * s, vec.z * s, c).ToMat3();
    axisValid = true;
    return axis;
}
