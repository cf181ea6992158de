#ifndef BASELIB_MATH_QUAT_H
#define BASELIB_MATH_QUAT_H

// Rotation quaternions (w is the scalar part) and their compressed form,
// which drops w: a quaternion and its negation describe the same rotation,
// so w is stored non-negative and rebuilt from the unit length.

#include <cstddef>
#include <type_traits>

#include "baselib/math/Vector.h"

class zkMat3;
class zkCQuat;

class zkQuat {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes
    float z;  // 4 bytes
    float w;  // 4 bytes

    zkQuat() = default;
    constexpr zkQuat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    zkQuat operator-() const { return zkQuat(-x, -y, -z, -w); }

    bool Compare(const zkQuat& a) const { return x == a.x && y == a.y && z == a.z && w == a.w; }
    bool operator==(const zkQuat& a) const { return Compare(a); }
    bool operator!=(const zkQuat& a) const { return !Compare(a); }

    // The rotation matrix (rows forward, left, up); q is not normalised first.
    zkMat3 ToMat3() const;
    // (x, y, z), negated when w < 0 so that the dropped w is non-negative.
    zkCQuat ToCQuat() const;
    zkAngles ToAngles() const;

    // this = the spherical blend from `from` towards `to` by t (clamped to
    // [0, 1]), taking the shorter way round; not renormalised. `this` may be
    // one of the inputs.
    zkQuat& Slerp(const zkQuat& from, const zkQuat& to, float t);

    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

class zkCQuat {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes
    float z;  // 4 bytes

    zkCQuat() = default;
    constexpr zkCQuat(float x, float y, float z) : x(x), y(y), z(z) {}

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    bool Compare(const zkCQuat& a) const { return x == a.x && y == a.y && z == a.z; }
    bool operator==(const zkCQuat& a) const { return Compare(a); }
    bool operator!=(const zkCQuat& a) const { return !Compare(a); }

    // The full quaternion, w = sqrt(|1 - x*x - y*y - z*z|).
    zkQuat ToQuat() const;
    zkMat3 ToMat3() const;
    zkAngles ToAngles() const;

    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

static_assert(sizeof(zkQuat) == 16 && offsetof(zkQuat, w) == 12);
static_assert(sizeof(zkCQuat) == 12);
static_assert(std::is_trivially_copyable_v<zkQuat> && std::is_standard_layout_v<zkQuat>);
static_assert(std::is_trivially_copyable_v<zkCQuat> && std::is_standard_layout_v<zkCQuat>);

#endif
