#ifndef BASELIB_MATH_MATRIX_H
#define BASELIB_MATH_MATRIX_H

// Fixed-size square float matrices, stored row-major: element [r][c] is
// component c of row r. A zkMat3 describing an orientation holds its axis
// vectors as rows: row 0 forward, row 1 left, row 2 up. So a world point of
// local coordinates l is l * M (row vector times matrix), and the local
// coordinates of a world direction d are M * d (one dot product per row).
// Plain records like the vectors: layouts are shared with the game module
// and the math kernels.

#include <type_traits>

#include "baselib/math/Vector.h"

class zkQuat;
class zkCQuat;
class zkAngles;
class zkRotation;

class zkMat2 {
public:
    zkVec2 mat[2];  // 16 bytes

    zkMat2() = default;
    constexpr zkMat2(const zkVec2& x, const zkVec2& y) : mat{x, y} {}

    const zkVec2& operator[](int row) const { return mat[row]; }
    zkVec2& operator[](int row) { return mat[row]; }

    void Zero() { mat[0].Zero(); mat[1].Zero(); }
    void Identity() { mat[0].Set(1.0f, 0.0f); mat[1].Set(0.0f, 1.0f); }

    bool Compare(const zkMat2& a) const { return mat[0] == a.mat[0] && mat[1] == a.mat[1]; }
    bool operator==(const zkMat2& a) const { return Compare(a); }
    bool operator!=(const zkMat2& a) const { return !Compare(a); }

    // Inverse through the adjugate; false (unchanged) when |det| < 1e-14.
    bool InvertSelf();

    const float* ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float* ToFloatPtr() { return mat[0].ToFloatPtr(); }
};

class zkMat3 {
public:
    zkVec3 mat[3];  // 36 bytes

    zkMat3() = default;
    constexpr zkMat3(const zkVec3& x, const zkVec3& y, const zkVec3& z) : mat{x, y, z} {}
    constexpr zkMat3(float xx, float xy, float xz, float yx, float yy, float yz, float zx, float zy, float zz)
        : mat{zkVec3(xx, xy, xz), zkVec3(yx, yy, yz), zkVec3(zx, zy, zz)} {}

    const zkVec3& operator[](int row) const { return mat[row]; }
    zkVec3& operator[](int row) { return mat[row]; }

    // Row-major product: (A * B)[i][j] = A[i][0]*B[0][j] + A[i][1]*B[1][j] + A[i][2]*B[2][j].
    zkMat3 operator*(const zkMat3& a) const;
    // M * v: the dot product of every row with v (world direction to local).
    zkVec3 operator*(const zkVec3& v) const { return zkVec3(mat[0] * v, mat[1] * v, mat[2] * v); }
    // v * M: v.x*M[0] + v.y*M[1] + v.z*M[2] (local direction to world).
    // Inline: the collision sweeps turn every vertex of a shape this way.
    friend zkVec3 operator*(const zkVec3& v, const zkMat3& m) {
        return zkVec3(v.x * m.mat[0].x + v.y * m.mat[1].x + v.z * m.mat[2].x,
                      v.x * m.mat[0].y + v.y * m.mat[1].y + v.z * m.mat[2].y,
                      v.x * m.mat[0].z + v.y * m.mat[1].z + v.z * m.mat[2].z);
    }

    void Zero();
    void Identity();
    zkMat3 Transpose() const;
    zkMat3& TransposeSelf();

    bool Compare(const zkMat3& a) const { return mat[0] == a.mat[0] && mat[1] == a.mat[1] && mat[2] == a.mat[2]; }
    bool operator==(const zkMat3& a) const { return Compare(a); }
    bool operator!=(const zkMat3& a) const { return !Compare(a); }

    // The inverse of zkQuat::ToMat3 for a rotation matrix.
    zkQuat ToQuat() const;
    zkCQuat ToCQuat() const;
    zkAngles ToAngles() const;
    // Axis and angle about the coordinate origin; the rotation keeps this
    // matrix as its cached one.
    zkRotation ToRotation() const;
    zkVec3 ToAngularVelocity() const;
    // Inverse through the adjugate; false (unchanged) when |det| < 1e-14.
    bool InvertSelf();
    const char* ToString(int precision = 2) const;

    const float* ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float* ToFloatPtr() { return mat[0].ToFloatPtr(); }
};

class zkMat4 {
public:
    zkVec4 mat[4];  // 64 bytes

    zkMat4() = default;
    constexpr zkMat4(const zkVec4& x, const zkVec4& y, const zkVec4& z, const zkVec4& w) : mat{x, y, z, w} {}

    const zkVec4& operator[](int row) const { return mat[row]; }
    zkVec4& operator[](int row) { return mat[row]; }

    void Zero();
    void Identity();

    bool Compare(const zkMat4& a) const;
    bool operator==(const zkMat4& a) const { return Compare(a); }
    bool operator!=(const zkMat4& a) const { return !Compare(a); }

    // Inverse by block partitioning through the Schur complement; false
    // (unchanged) when either block's |det| < 1e-14.
    bool InvertSelf();
    const char* ToString(int precision = 2) const;

    const float* ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float* ToFloatPtr() { return mat[0].ToFloatPtr(); }
};

class zkMat5 {
public:
    zkVec5 mat[5];  // 100 bytes

    zkMat5() = default;
    constexpr zkMat5(const zkVec5& v0, const zkVec5& v1, const zkVec5& v2, const zkVec5& v3, const zkVec5& v4)
        : mat{v0, v1, v2, v3, v4} {}

    const zkVec5& operator[](int row) const { return mat[row]; }
    zkVec5& operator[](int row) { return mat[row]; }

    void Zero();
    void Identity();

    bool Compare(const zkMat5& a) const;
    bool operator==(const zkMat5& a) const { return Compare(a); }
    bool operator!=(const zkMat5& a) const { return !Compare(a); }

    // Inverse by block partitioning through the Schur complement; false
    // (unchanged) when either block's |det| < 1e-14.
    bool InvertSelf();
    const char* ToString(int precision = 2) const;

    const float* ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float* ToFloatPtr() { return mat[0].ToFloatPtr(); }
};

class zkMat6 {
public:
    zkVec6 mat[6];  // 144 bytes

    zkMat6() = default;
    constexpr zkMat6(const zkVec6& v0, const zkVec6& v1, const zkVec6& v2, const zkVec6& v3, const zkVec6& v4,
                     const zkVec6& v5)
        : mat{v0, v1, v2, v3, v4, v5} {}

    const zkVec6& operator[](int row) const { return mat[row]; }
    zkVec6& operator[](int row) { return mat[row]; }

    void Zero();
    void Identity();

    bool Compare(const zkMat6& a) const;
    bool operator==(const zkMat6& a) const { return Compare(a); }
    bool operator!=(const zkMat6& a) const { return !Compare(a); }

    // Inverse by block partitioning through the Schur complement; false
    // (unchanged) when either block's |det| < 1e-14.
    bool InvertSelf();
    const char* ToString(int precision = 2) const;

    const float* ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float* ToFloatPtr() { return mat[0].ToFloatPtr(); }
};

static_assert(sizeof(zkMat2) == 16);
static_assert(sizeof(zkMat3) == 36);
static_assert(sizeof(zkMat4) == 64);
static_assert(sizeof(zkMat5) == 100);
static_assert(sizeof(zkMat6) == 144);
static_assert(std::is_trivially_copyable_v<zkMat3> && std::is_standard_layout_v<zkMat3>);
static_assert(std::is_trivially_copyable_v<zkMat6> && std::is_standard_layout_v<zkMat6>);

extern const zkMat3 mat3Identity;
extern const zkMat4 mat4Identity;
extern const zkMat5 mat5Identity;
extern const zkMat6 mat6Identity;
extern const zkMat4 mat4Zero;
extern const zkMat5 mat5Zero;
extern const zkMat6 mat6Zero;

// Identity turned by `radians` about axis 0 (x), 1 (y) or 2 (z); any other
// axis number gives the identity.
zkMat3 AxisRotationMatrix(float radians, int axis);

#endif
