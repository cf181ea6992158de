/*
 * Holds the shared vector constants and the comparison, normalising and blending of small
 * fixed-size vectors.
 */
#include "baselib/math/Vector.h"

#include "baselib/math/Math.h"

constexpr zkVec3 vec3Zero(0.0f, 0.0f, 0.0f);
constexpr zkVec6 vec6Infinity(zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE,
                              zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE);

bool zkVec3::Compare(const zkVec3& a, float epsilon) const {
    // A difference of exactly epsilon still counts as equal; a NaN component makes the result
    // false.
    return std::fabs(x - a.x) <= epsilon && std::fabs(y - a.y) <= epsilon && std::fabs(z - a.z) <= epsilon;
}

float zkVec3::Normalize() {
    const float sqrLength = x * x + y * y + z * z;
    // A zero vector stays unchanged and reports 0, avoiding a division by zero. Otherwise the old
    // length is returned: (3, 4, 0) becomes (0.6, 0.8, 0) and gives 5.
    if (sqrLength == 0.0f) {
        return 0.0f;
    }
    const float length = std::sqrt(sqrLength);
    const float invLength = 1.0f / length;
    x *= invLength;
    y *= invLength;
    z *= invLength;
    return length;
}

void zkVec3::Lerp(const zkVec3& a, const zkVec3& b, float t) {
    // The ends copy their input, since a + (b - a) can round to something other than b.
    if (t <= 0.0f) {
        *this = a;
    } else if (t >= 1.0f) {
        *this = b;
    } else {
        // Each component reads only its own inputs, so `this` may alias a or b.
        x = a.x + (b.x - a.x) * t;
        y = a.y + (b.y - a.y) * t;
        z = a.z + (b.z - a.z) * t;
    }
}

bool zkVec6::Compare(const zkVec6& a) const {
    for (int i = 0; i < 6; i++) {
        if (p[i] != a.p[i]) {
            return false;
        }
    }
    return true;
}
