// Direction conversions, spherical interpolation and text of the fixed-size
// vectors.

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

namespace {

constexpr float STRAIGHT_UP = 90.0f;
constexpr float STRAIGHT_DOWN = 270.0f;
// Below this 1 - cos, the arc is too short for the sines: blend linearly.
constexpr double SLERP_LINEAR_LIMIT = 1e-6;

// Maps an atan2 result of -180 to 180 degrees onto 0 to 360: -90 becomes 270. A tiny negative
// angle can round up to exactly 360.
float TurnPositive(float degrees) {
    return degrees < 0.0f ? degrees + zkMath::FULL_TURN_DEGREES : degrees;
}

}  // namespace

void zkVec3::SLerp(const zkVec3& a, const zkVec3& b, float t) {
    if (t <= 0.0f) {
        *this = a;
        return;
    }
    if (t >= 1.0f) {
        *this = b;
        return;
    }
    const float cosom = a * b;
    float scale0;
    float scale1;
    // Rounding can push the dot product of unit vectors just above 1. The difference is then
    // negative and takes the linear branch, so acos never sees such a value. The limit corresponds
    // to an arc of about 0.08 degrees.
    if (1.0 - static_cast<double>(cosom) > SLERP_LINEAR_LIMIT) {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        // For perpendicular a and b at t = 0.5, both scales are sin 45 / sin 90 = 0.707, which
        // keeps the result at unit length.
        scale0 = std::sin((1.0f - t) * omega) / sinom;
        scale1 = std::sin(t * omega) / sinom;
    } else {
        scale0 = 1.0f - t;
        scale1 = t;
    }
    *this = a * scale0 + b * scale1;
}

float zkVec3::ToYaw() const {
    if (x == 0.0f && y == 0.0f) {
        return 0.0f;
    }
    return TurnPositive(std::atan2(y, x) * zkMath::RAD2DEG);
}

float zkVec3::ToPitch() const {
    // Without a horizontal part the sign of z decides, so the zero vector reports straight down.
    if (x == 0.0f && y == 0.0f) {
        return z > 0.0f ? STRAIGHT_UP : STRAIGHT_DOWN;
    }
    const float forward = std::sqrt(x * x + y * y);
    return TurnPositive(std::atan2(z, forward) * zkMath::RAD2DEG);
}

zkAngles zkVec3::ToAngles() const {
    if (x == 0.0f && y == 0.0f) {
        return zkAngles(z > 0.0f ? -STRAIGHT_UP : -STRAIGHT_DOWN, 0.0f, 0.0f);
    }
    // Pitch in angles runs opposite to elevation and stays within -360 to 0: (1, 0, 1) gives -45,
    // (1, 0, -1) gives -315.
    return zkAngles(-ToPitch(), ToYaw(), 0.0f);
}

// The rows are orthonormal only for a unit vector: the left row is normalized here, but the first
// and third keep this vector's length.
zkMat3 zkVec3::ToMat3() const {
    zkMat3 m;
    m[0] = *this;
    const float d = x * x + y * y;
    if (d == 0.0f) {
        m[1].Set(1.0f, 0.0f, 0.0f);
    } else {
        const float invLength = 1.0f / std::sqrt(d);
        m[1].Set(-y * invLength, x * invLength, 0.0f);
    }
    m[2] = m[0].Cross(m[1]);
    return m;
}

zkMat3 zkVec3::ToMat3Level() const {
    return ToMat3();
}

// The count passed must match the floats stored contiguously from ToFloatPtr(), here and in the
// overloads below.
const char* zkVec2::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 2, precision);
}

const char* zkVec3::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 3, precision);
}

const char* zkVec4::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 4, precision);
}

const char* zkVec5::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 5, precision);
}

const char* zkVec6::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 6, precision);
}
