#ifndef BASELIB_MATH_JOINTTRANSFORM_H
#define BASELIB_MATH_JOINTTRANSFORM_H

// The two joint records of skeletal animation. Poses are blended as
// quaternions and skinned as 3x4 matrices; the joint kernels walk arrays of
// both with fixed strides (32 and 48 bytes), so the layouts are binding.
//
// A joint matrix transforms column vectors, v' = R v + T, with the
// translation in the fourth column. Its rotation part is the transpose of the
// zkMat3 that the same quaternion gives, so its columns are the joint's axis
// vectors.

#include <cstddef>
#include <type_traits>

#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"

class zkJointQuat {
public:
    zkQuat q;  // 16 bytes, rotation
    zkVec3 t;  // 12 bytes, translation
    float w;   // 4 bytes, completes the record; no meaning, but copies carry it
};

class zkJointMat {
public:
    static constexpr int ROWS = 3;
    static constexpr int COLUMNS = 4;
    static constexpr int FLOATS = ROWS * COLUMNS;

    float mat[FLOATS];  // 48 bytes: row r is (R[r][0], R[r][1], R[r][2], T[r])

    // Row r as four floats, so that jointMat[r][c] is element (r, c).
    const float* operator[](int row) const { return mat + row * 4; }
    float* operator[](int row) { return mat + row * 4; }

    // The quaternion and translation of this joint; the fourth float of the
    // result carries no meaning (it is 0).
    zkJointQuat ToJointQuat() const;

    const float* ToFloatPtr() const { return mat; }
    float* ToFloatPtr() { return mat; }
};

static_assert(sizeof(zkJointQuat) == 32);
static_assert(offsetof(zkJointQuat, q) == 0 && offsetof(zkJointQuat, t) == 16 && offsetof(zkJointQuat, w) == 28);
static_assert(sizeof(zkJointMat) == 48);
static_assert(std::is_trivially_copyable_v<zkJointQuat> && std::is_standard_layout_v<zkJointQuat>);
static_assert(std::is_trivially_copyable_v<zkJointMat> && std::is_standard_layout_v<zkJointMat>);

#endif
