/*
 * Pins the row-vector convention of the matrix types: a vector on the left combines the rows, one
 * on the right is dotted with them, and a product applies its left factor first. The
 * multiplication and transpose tests share one sample matrix, while the larger sizes are checked
 * for their identity and zero values. Results are compared exactly, except where the matrices come
 * from angles and carry rounding.
 */
#include <gtest/gtest.h>

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

// No element equals its mirror across the diagonal, so mixing up row and column changes the
// results; the values are exact in binary, which allows EXPECT_EQ.
const zkMat3 kSample(1.0f, 2.0f, 3.0f, -4.0f, 5.0f, 0.5f, 7.0f, -8.0f, 9.0f);

TEST(MatrixTest, RowVectorTimesMatrixCombinesTheRows) {
    // l * M = l.x*M[0] + l.y*M[1] + l.z*M[2]: local coordinates to world.
    const zkVec3 l(2.0f, -1.0f, 0.5f);
    const zkVec3 expected = kSample[0] * 2.0f - kSample[1] + kSample[2] * 0.5f;
    EXPECT_EQ(l * kSample, expected);
}

TEST(MatrixTest, MatrixTimesVectorDotsEveryRow) {
    const zkVec3 v(2.0f, -1.0f, 0.5f);
    EXPECT_EQ(kSample * v, zkVec3(kSample[0] * v, kSample[1] * v, kSample[2] * v));
    // The column form equals the row form with the transpose.
    EXPECT_EQ(kSample * v, v * kSample.Transpose());
}

TEST(MatrixTest, ProductIsRowMajor) {
    // This matrix shifts columns to the right, so the sample's first row 1 2 3 becomes 3 1 2;
    // swapped factors would reorder rows instead.
    const zkMat3 b(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    const zkMat3 ab = kSample * b;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            const float expected = kSample[i][0] * b[0][j] + kSample[i][1] * b[1][j] + kSample[i][2] * b[2][j];
            EXPECT_EQ(ab[i][j], expected) << "element [" << i << "][" << j << "]";
        }
    }
    // Applying A then B to a row vector is applying A * B.
    const zkVec3 v(1.0f, -2.0f, 3.0f);
    EXPECT_EQ((v * kSample) * b, v * ab);
}

TEST(MatrixTest, FrameInAnotherFramesSpace) {
    // axis * transpose(other): element [i][j] is axis[i] . other[j].
    const zkMat3 axis = zkAngles(10.0f, 30.0f, -20.0f).ToMat3();
    const zkMat3 other = zkAngles(-5.0f, 75.0f, 40.0f).ToMat3();
    const zkMat3 local = axis * other.Transpose();
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(local[i][j], axis[i] * other[j], 1e-6f);
        }
    }
}

TEST(MatrixTest, TransposeSwapsRowsAndColumns) {
    zkMat3 m = kSample;
    m.TransposeSelf();
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(m[i][j], kSample[j][i]);
        }
    }
    EXPECT_EQ(m.Transpose(), kSample);
}

TEST(MatrixTest, IdentityAndZeroConstants) {
    const zkVec3 v(3.0f, -1.0f, 2.0f);
    EXPECT_EQ(v * mat3Identity, v);
    EXPECT_EQ(kSample * mat3Identity, kSample);

    const zkMat4& m4 = mat4Identity;
    const zkMat5& m5 = mat5Identity;
    const zkMat6& m6 = mat6Identity;
    // One loop covers the three sizes; the guards keep the indices inside the 4x4 and 5x5
    // matrices.
    for (int r = 0; r < 6; r++) {
        for (int c = 0; c < 6; c++) {
            const float expected = r == c ? 1.0f : 0.0f;
            if (r < 4 && c < 4) {
                EXPECT_EQ(m4[r][c], expected);
                EXPECT_EQ(mat4Zero[r][c], 0.0f);
            }
            if (r < 5 && c < 5) {
                EXPECT_EQ(m5[r][c], expected);
                EXPECT_EQ(mat5Zero[r][c], 0.0f);
            }
            EXPECT_EQ(m6[r][c], expected);
            EXPECT_EQ(mat6Zero[r][c], 0.0f);
        }
    }

    zkMat6 m;
    m.Identity();
    EXPECT_EQ(m, mat6Identity);
    m.Zero();
    EXPECT_EQ(m, mat6Zero);
    // Shows that the comparison can tell two matrices apart.
    EXPECT_NE(mat6Zero, mat6Identity);
}

}  // namespace
