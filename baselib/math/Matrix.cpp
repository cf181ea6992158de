/*
 * Defines the shared identity and zero constants and the out-of-line operations of the 3×3 to 6×6
 * matrices. Resetting a matrix copies one of these constants over it, except for the 3×3 zero,
 * which clears its rows in turn. The 3×3 product and transpose build their result in a separate
 * matrix, so an operand may also be the destination.
 */
#include "baselib/math/Matrix.h"

// A constexpr at namespace scope has internal linkage by default; the extern declarations in the
// header make these constants visible to other files, so the include must stay above them. They
// are constant-initialised and so ready before any dynamic initialiser runs.
constexpr zkMat3 mat3Identity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
constexpr zkMat4 mat4Identity(zkVec4(1.0f, 0.0f, 0.0f, 0.0f), zkVec4(0.0f, 1.0f, 0.0f, 0.0f),
                              zkVec4(0.0f, 0.0f, 1.0f, 0.0f), zkVec4(0.0f, 0.0f, 0.0f, 1.0f));
constexpr zkMat5 mat5Identity(zkVec5(1.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec5(0.0f, 1.0f, 0.0f, 0.0f, 0.0f),
                              zkVec5(0.0f, 0.0f, 1.0f, 0.0f, 0.0f), zkVec5(0.0f, 0.0f, 0.0f, 1.0f, 0.0f),
                              zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
constexpr zkMat6 mat6Identity(zkVec6(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec6(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                              zkVec6(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f), zkVec6(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f),
                              zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f), zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
constexpr zkMat4 mat4Zero(zkVec4(0.0f, 0.0f, 0.0f, 0.0f), zkVec4(0.0f, 0.0f, 0.0f, 0.0f),
                          zkVec4(0.0f, 0.0f, 0.0f, 0.0f), zkVec4(0.0f, 0.0f, 0.0f, 0.0f));
constexpr zkMat5 mat5Zero(zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                          zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                          zkVec5(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
constexpr zkMat6 mat6Zero(zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                          zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                          zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), zkVec6(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));

zkMat3 zkMat3::operator*(const zkMat3& a) const {
    zkMat3 result;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // Row i weights the rows of a, so v * (A * B) equals (v * A) * B up to rounding: with
            // row vectors the left factor acts first.
            result.mat[i][j] = mat[i][0] * a.mat[0][j] + mat[i][1] * a.mat[1][j] + mat[i][2] * a.mat[2][j];
        }
    }
    return result;
}

void zkMat3::Zero() {
    mat[0].Zero();
    mat[1].Zero();
    mat[2].Zero();
}

void zkMat3::Identity() {
    *this = mat3Identity;
}

zkMat3 zkMat3::Transpose() const {
    // The constructor fills row by row, so passing x of all three rows first turns column 0 into
    // row 0; element [0][1] of the result is mat[1].x.
    return zkMat3(mat[0].x, mat[1].x, mat[2].x, mat[0].y, mat[1].y, mat[2].y, mat[0].z, mat[1].z, mat[2].z);
}

// For a pure rotation this is also the inverse, without the determinant test of InvertSelf.
zkMat3& zkMat3::TransposeSelf() {
    *this = Transpose();
    return *this;
}

void zkMat4::Zero() {
    *this = mat4Zero;
}

void zkMat4::Identity() {
    *this = mat4Identity;
}

bool zkMat4::Compare(const zkMat4& a) const {
    for (int i = 0; i < 4; i++) {
        if (mat[i] != a.mat[i]) {
            return false;
        }
    }
    return true;
}

void zkMat5::Zero() {
    *this = mat5Zero;
}

void zkMat5::Identity() {
    *this = mat5Identity;
}

bool zkMat5::Compare(const zkMat5& a) const {
    for (int i = 0; i < 5; i++) {
        if (mat[i] != a.mat[i]) {
            return false;
        }
    }
    return true;
}

void zkMat6::Zero() {
    *this = mat6Zero;
}

void zkMat6::Identity() {
    *this = mat6Identity;
}

bool zkMat6::Compare(const zkMat6& a) const {
    for (int i = 0; i < 6; i++) {
        if (mat[i] != a.mat[i]) {
            return false;
        }
    }
    return true;
}
