#ifndef BASELIB_MATH_ANGLES_H
#define BASELIB_MATH_ANGLES_H

// Euler angles in degrees: pitch turns about y, yaw about z, roll about x.
// Kept in degrees because that is what map files, scripts and the network
// carry; conversions take radians with the library's degrees factor.

#include <type_traits>

#include "baselib/math/Vector.h"

class zkMat3;
class zkQuat;
class zkRotation;

class zkAngles {
public:
    float pitch;  // 4 bytes
    float yaw;    // 4 bytes
    float roll;   // 4 bytes

    zkAngles() = default;
    constexpr zkAngles(float pitch, float yaw, float roll) : pitch(pitch), yaw(yaw), roll(roll) {}

    void Set(float newPitch, float newYaw, float newRoll) { pitch = newPitch; yaw = newYaw; roll = newRoll; }
    void Zero() { pitch = yaw = roll = 0.0f; }

    float operator[](int index) const { return (&pitch)[index]; }
    float& operator[](int index) { return (&pitch)[index]; }

    zkAngles operator+(const zkAngles& a) const { return zkAngles(pitch + a.pitch, yaw + a.yaw, roll + a.roll); }
    zkAngles operator-(const zkAngles& a) const { return zkAngles(pitch - a.pitch, yaw - a.yaw, roll - a.roll); }
    zkAngles operator*(float s) const { return zkAngles(pitch * s, yaw * s, roll * s); }

    bool Compare(const zkAngles& a) const { return pitch == a.pitch && yaw == a.yaw && roll == a.roll; }
    bool operator==(const zkAngles& a) const { return Compare(a); }
    bool operator!=(const zkAngles& a) const { return !Compare(a); }

    // Rows forward, left, up of the orientation.
    zkMat3 ToMat3() const;
    zkQuat ToQuat() const;
    // Each component into [0, 360).
    zkAngles& Normalize360();
    // Each component into (-180, 180].
    zkAngles& Normalize180();
    zkVec3 ToForward() const;
    // Any null output is skipped.
    void ToVectors(zkVec3* forward, zkVec3* right, zkVec3* up) const;
    // Axis and angle about the coordinate origin; the rotation's matrix is
    // left to be built on first use.
    zkRotation ToRotation() const;
    zkVec3 ToAngularVelocity() const;

    const float* ToFloatPtr() const { return &pitch; }
    float* ToFloatPtr() { return &pitch; }
};

static_assert(sizeof(zkAngles) == 12);
static_assert(std::is_trivially_copyable_v<zkAngles> && std::is_standard_layout_v<zkAngles>);

#endif
