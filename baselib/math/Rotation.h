#ifndef BASELIB_MATH_ROTATION_H
#define BASELIB_MATH_ROTATION_H

// A rotation by an angle (degrees) about the line through `origin` along the
// unit axis `vec`. Its matrix is cached because callers turn many points by
// the same rotation; the fields are private so that every change of origin,
// axis or angle drops the cache.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkAngles;

class zkRotation {
public:
    zkRotation() = default;
    zkRotation(const zkVec3& origin, const zkVec3& vec, float angle)
        : origin(origin), vec(vec), angle(angle), axisValid(false) {}

    void Set(const zkVec3& newOrigin, const zkVec3& newVec, float newAngle) {
        origin = newOrigin;
        vec = newVec;
        angle = newAngle;
        axisValid = false;
    }
    void SetOrigin(const zkVec3& newOrigin) { origin = newOrigin; axisValid = false; }
    void SetVec(const zkVec3& newVec) { vec = newVec; axisValid = false; }
    void SetAngle(float newAngle) { angle = newAngle; axisValid = false; }

    const zkVec3& GetOrigin() const { return origin; }
    const zkVec3& GetVec() const { return vec; }
    float GetAngle() const { return angle; }

    // The rotation matrix, built on first use after a change and cached.
    const zkMat3& ToMat3() const;
    // Sets the cached matrix; the caller vouches that it matches.
    void SetCachedMatrix(const zkMat3& matrix) const {
        axis = matrix;
        axisValid = true;
    }
    bool IsMatrixValid() const { return axisValid; }
    // The angle into (-180, 180].
    void Normalize180();
    zkAngles ToAngles() const;
    // The axis times the angle in radians.
    zkVec3 ToAngularVelocity() const;

private:
    friend struct zkRotationLayout;

    zkVec3 origin;                   // 12 bytes
    zkVec3 vec;                      // 12 bytes, unit rotation axis
    float angle;                     // 4 bytes, degrees
    mutable zkMat3 axis;             // 36 bytes, cached rotation matrix
    mutable bool axisValid = false;  // 1 byte (+3 padding)
};

#endif
