/*
 * Compares separate routes to the same result: an inverse against the identity or an LU solve, and
 * a rotation against itself after a trip through angles, a quaternion or an axis and angle. Random
 * inputs come from fixed seeds. The templates build a matrix of a given size, invert it and
 * multiply it back, so one body serves zkMat2 to zkMat6. Hand-picked cases cover degenerate
 * inputs, and a failed inversion must leave its matrix as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Rotation.h"
#include "tests/baselib/math/MathTestSupport.h"

namespace {

// Fills an N×N matrix with a random well-conditioned one (diagonally heavy).
template <class Mat, int N>
Mat RandomMatrix(std::mt19937& random) {
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Mat m;
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            m[r][c] = value(random) + (r == c ? 3.0f : 0.0f);
        }
    }
    return m;
}

template <class Mat, int N>
void ExpectInverse(const Mat& original, const Mat& inverse) {
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            double sum = 0.0;
            for (int k = 0; k < N; k++) {
                sum += original[r][k] * inverse[k][c];
            }
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5) << "element [" << r << "][" << c << "]";
        }
    }
}

template <class Mat, int N>
void CheckInversions() {
    std::mt19937 random(N);
    for (int trial = 0; trial < 50; trial++) {
        const Mat original = RandomMatrix<Mat, N>(random);
        Mat inverse = original;
        ASSERT_TRUE(inverse.InvertSelf());
        ExpectInverse<Mat, N>(original, inverse);
    }
    Mat singular = RandomMatrix<Mat, N>(random);
    for (int c = 0; c < N; c++) {
        // For N = 2 both lines make row 1 equal to row 0. For N = 3 the second line copies the row
        // 1 just written, so three rows match; from N = 4 on there are two separate equal pairs.
        singular[1][c] = singular[0][c];  // two equal rows; also singular leading blocks
        singular[N - 1][c] = singular[N - 2][c];
    }
    const Mat before = singular;
    EXPECT_FALSE(singular.InvertSelf());
    EXPECT_TRUE(singular == before);
}

}  // namespace

TEST(MathExtensionsTest, FixedSizeInversion) {
    CheckInversions<zkMat2, 2>();
    CheckInversions<zkMat3, 3>();
    CheckInversions<zkMat4, 4>();
    CheckInversions<zkMat5, 5>();
    CheckInversions<zkMat6, 6>();
}

TEST(MathExtensionsTest, NearlySingularMat3IsRefusedUnchanged) {
    zkMat3 m(1e-5f, 0, 0, 0, 1e-5f, 0, 0, 0, 1e-5f);  // det 1e-15
    const zkMat3 before = m;
    EXPECT_FALSE(m.InvertSelf());
    EXPECT_TRUE(m == before);
}

// The inverse is the LU solve of each unit column, bit for bit, whether
// the columns are solved one at a time or side by side.
TEST(MathExtensionsTest, MatXInverseEqualsLUSolveOfEachUnitColumnExactly) {
    std::mt19937 random(23);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int n : {1, 2, 5, 8, 13, 33, 64, 70}) {
        zkMatX m(n, n);
        zkMatX lu(n, n);
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                // Both matrices get the same value because LUFactor and InvertSelf each overwrite
                // their own. Adding only 0.25 to the diagonal lets larger entries sit off it, so
                // pivoting has rows to swap.
                m[r][c] = lu[r][c] = value(random) + (r == c ? 0.25f : 0.0f);
            }
        }
        std::vector<int> index(static_cast<size_t>(n));
        ASSERT_TRUE(lu.LUFactor(index.data())) << n;
        ASSERT_TRUE(m.InvertSelf()) << n;
        zkVecX x(n);
        zkVecX unit(n);
        for (int c = 0; c < n; c++) {
            for (int r = 0; r < n; r++) {
                unit[r] = r == c ? 1.0f : 0.0f;
            }
            lu.LUSolve(x, unit, index.data());
            for (int r = 0; r < n; r++) {
                ASSERT_EQ(m[r][c], x[r]) << "n " << n << " [" << r << "][" << c << "]";
            }
        }
    }
}

TEST(MathExtensionsTest, MatXInversionAndLUFactor) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int n : {1, 3, 7, 40}) {
        zkMatX m(n, n);
        std::vector<float> original(static_cast<size_t>(n) * n);
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                m[r][c] = original[r * n + c] = value(random) + (r == c ? 0.5f * n : 0.0f);
            }
        }
        ASSERT_TRUE(m.InvertSelf()) << n;
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                double sum = 0.0;
                for (int k = 0; k < n; k++) {
                    sum += original[r * n + k] * m[k][c];
                }
                EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-4) << "n " << n << " [" << r << "][" << c << "]";
            }
        }
    }
    // Pivoting swaps rows: det of [[0, 2], [3, 1]] is -6.
    float data[4] = {0, 2, 3, 1};
    zkMatX swap(2, 2, data);
    int index[2];
    float det = 0.0f;
    ASSERT_TRUE(swap.LUFactor(index, &det));
    EXPECT_FLOAT_EQ(det, -6.0f);
    // Column 0 holds 0 and 3, so row 1 becomes the pivot. That swap flips the sign of the product
    // 3 * 2, giving -6.
    EXPECT_EQ(index[0], 1);
    // The factoring above worked in the caller's array, so this case needs a fresh copy. With a
    // null index no rows are swapped, and the zero in the top left corner cannot serve as a pivot.
    float data2[4] = {0, 2, 3, 1};
    zkMatX noPivot(2, 2, data2);
    EXPECT_FALSE(noPivot.LUFactor(nullptr));
    float singular[4] = {1, 2, 2, 4};
    zkMatX s(2, 2, singular);
    EXPECT_FALSE(s.InvertSelf());
    // The matrix works directly on the caller's array. Elimination in place would have left 4 - 2
    // * 2 = 0 in this element, so the 4 shows that the failed inversion did not leave such a
    // result behind.
    EXPECT_EQ(singular[3], 4.0f);
}

TEST(MathExtensionsTest, MatXChangeSizeKeepsTheTopLeftBlock) {
    zkMatX m(2, 3);
    for (int i = 0; i < 6; i++) {
        m.mat[i] = static_cast<float>(i + 1);
    }
    m.ChangeSize(3, 4, true);  // grows: new storage, zeroed
    const float grown[12] = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(m.mat[i], grown[i]) << i;
    }
    m.ChangeSize(3, 2);  // in place, fewer columns
    const float narrowed[6] = {1, 2, 4, 5, 0, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(m.mat[i], narrowed[i]) << i;
    }
    EXPECT_EQ(m.mat[6], 0.0f);  // padding up to the group of four
    // Row 1 moves from offset 2 to offset 5, while row 0's new zeros cover offsets 2 to 4. Row 1
    // must be moved before row 0 is padded, or its 4 and 5 would be lost.
    m.ChangeSize(2, 5, true);   // in place, more columns
    const float widened[10] = {1, 2, 0, 0, 0, 4, 5, 0, 0, 0};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(m.mat[i], widened[i]) << i;
    }
}

TEST(MathExtensionsTest, DirectionAngles) {
    EXPECT_EQ(zkVec3(0, 0, -1).ToPitch(), 270.0f);
    // ToAngles negates the pitch that ToPitch gives, without wrapping it again: 270 becomes -270
    // here, and straight up gives -90.
    EXPECT_EQ(zkVec3(0, 0, -1).ToAngles().pitch, -270.0f);
    EXPECT_EQ(zkVec3(0, 0, 1).ToAngles().pitch, -90.0f);
    EXPECT_EQ(zkVec3(0, 0, 5).ToYaw(), 0.0f);
    EXPECT_FLOAT_EQ(zkVec3(0, -1, 0).ToYaw(), 270.0f);
    EXPECT_FLOAT_EQ(zkVec3(1, 0, 1).ToPitch(), 45.0f);
    // ToAngles and ToForward are inverses on random directions.
    std::mt19937 random(4);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 200; i++) {
        zkVec3 dir(normal(random), normal(random), normal(random));
        dir.Normalize();
        ExpectVec3Near(dir.ToAngles().ToForward(), dir, 1e-5f);
        const zkMat3 axis = dir.ToMat3();
        EXPECT_NEAR(axis[1] * axis[0], 0.0f, 1e-6f);
        EXPECT_EQ(axis[1].z, 0.0f);
        EXPECT_TRUE(axis == dir.ToMat3Level());
    }
}

TEST(MathExtensionsTest, SphericalVectorBlend) {
    zkVec3 v;
    v.SLerp(zkVec3(1, 0, 0), zkVec3(0, 1, 0), 0.5f);
    ExpectVec3Near(v, zkVec3(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f), 1e-6f);
    // Equal ends have an angle of 0, whose sine cannot be divided by, so the result must be the
    // end itself, exactly. Further down, a blend factor below 0 returns the start.
    v.SLerp(zkVec3(1, 0, 0), zkVec3(1, 0, 0), 0.3f);
    ExpectVec3Near(v, zkVec3(1, 0, 0), 0.0f);
    v.SLerp(zkVec3(1, 0, 0), zkVec3(0, 1, 0), -1.0f);
    EXPECT_TRUE(v == zkVec3(1, 0, 0));
}

TEST(MathExtensionsTest, AngleNormalisation) {
    // 540 - 360 = 180 stays positive in both forms, and 360 itself becomes 0. -720.5 + 3 * 360 =
    // 359.5, which the second form brings down to -0.5.
    const struct {
        float in, to360, to180;
    } cases[] = {{540, 180, 180}, {-190, 170, 170}, {360, 0, 0}, {-720.5f, 359.5f, -0.5f}, {90, 90, 90}};
    for (const auto& c : cases) {
        zkAngles a(c.in, c.in, c.in);
        a.Normalize360();
        EXPECT_NEAR(a.yaw, c.to360, 1e-4f) << c.in;
        zkAngles b(c.in, 0, 0);
        b.Normalize180();
        EXPECT_NEAR(b.pitch, c.to180, 1e-4f) << c.in;
    }
}

TEST(MathExtensionsTest, AnglesMatrixQuatRotationAgree) {
    std::mt19937 random(8);
    // Pitch stays within 80 degrees of level, clear of 90, where yaw and roll turn about the same
    // axis and the angles cannot be recovered separately.
    std::uniform_real_distribution<float> angle(-80.0f, 80.0f);
    for (int i = 0; i < 300; i++) {
        const zkAngles a(angle(random), angle(random) * 2.0f, angle(random) * 2.0f);
        const zkMat3 m = a.ToMat3();
        const zkAngles back = m.ToAngles();
        ExpectMat3Near(back.ToMat3(), m, 2e-5f);
        ExpectMat3Near(m.ToQuat().ToAngles().ToMat3(), m, 2e-5f);
        ExpectMat3Near(m.ToCQuat().ToAngles().ToMat3(), m, 2e-5f);
        const zkRotation fromMatrix = m.ToRotation();
        EXPECT_TRUE(fromMatrix.IsMatrixValid());
        // fromMatrix reports that it still holds a valid matrix, so its ToMat3 would not show
        // whether the axis and angle are right. Rebuilding from origin, axis and angle makes the
        // result depend on them.
        zkRotation rebuilt(fromMatrix.GetOrigin(), fromMatrix.GetVec(), fromMatrix.GetAngle());
        ExpectMat3Near(rebuilt.ToMat3(), m, 2e-5f);
        const zkRotation fromAngles = a.ToRotation();
        EXPECT_FALSE(fromAngles.IsMatrixValid());
        ExpectMat3Near(fromAngles.ToMat3(), m, 2e-5f);
        zkVec3 forward, right, up;
        a.ToVectors(&forward, &right, &up);
        ExpectVec3Near(forward, m[0], 1e-6f);
        ExpectVec3Near(right, -m[1], 1e-6f);
        ExpectVec3Near(up, m[2], 1e-6f);
        ExpectVec3Near(a.ToAngularVelocity(), fromAngles.GetVec() * (fromAngles.GetAngle() * zkMath::DEG2RAD), 1e-6f);
    }
}

TEST(MathExtensionsTest, RotationShortcutsAndDegenerateCases) {
    const zkRotation none = zkAngles(0, 0, 0).ToRotation();
    // A zero rotation has no natural axis, so the answer depends on the route: zero angles give
    // (-1, 0, 0), while the identity matrix further down gives (0, 0, 1). The angle is 0 in both.
    EXPECT_TRUE(none.GetVec() == zkVec3(-1, 0, 0));
    EXPECT_EQ(none.GetAngle(), 0.0f);
    const zkRotation yaw = zkAngles(0, 30, 0).ToRotation();
    EXPECT_TRUE(yaw.GetVec() == zkVec3(0, 0, -1));
    EXPECT_EQ(yaw.GetAngle(), 30.0f);
    const zkRotation pitch = zkAngles(20, 0, 0).ToRotation();
    EXPECT_TRUE(pitch.GetVec() == zkVec3(0, -1, 0));
    // A matrix rotation about z snaps its axis to exactly (0, 0, ±1).
    const zkRotation snapped = AxisRotationMatrix(0.5f, 2).ToRotation();
    EXPECT_EQ(std::fabs(snapped.GetVec().z), 1.0f);
    EXPECT_EQ(snapped.GetVec().x, 0.0f);
    zkMat3 identity;
    identity.Identity();
    const zkRotation still = identity.ToRotation();
    EXPECT_TRUE(still.GetVec() == zkVec3(0, 0, 1));
    EXPECT_EQ(still.GetAngle(), 0.0f);
    // Looking straight down takes the degenerate branch: roll 0.
    zkMat3 down(0, 0, 1, 0, 1, 0, -1, 0, 0);
    EXPECT_EQ(down.ToAngles().roll, 0.0f);
    EXPECT_FLOAT_EQ(down.ToAngles().pitch, -90.0f);
    EXPECT_TRUE(AxisRotationMatrix(1.0f, 3) == identity);
    zkRotation r(zkVec3(0, 0, 0), zkVec3(0, 0, 1), 530.0f);
    r.Normalize180();
    EXPECT_FLOAT_EQ(r.GetAngle(), 170.0f);
}

TEST(MathExtensionsTest, QuatSlerpBetweenOppositeSignsIsConstant) {
    const zkQuat q = zkAngles(10, 20, 30).ToQuat();
    for (float t : {0.1f, 0.5f, 0.9f}) {
        zkQuat r;
        // q and -q are the same rotation. Blending the raw components equally would give zero at
        // 0.5, so Slerp has to account for the opposite sign first.
        r.Slerp(q, -q, t);
        ExpectQuatNear(r, q, 1e-6f);
    }
}

TEST(MathExtensionsTest, ScalarHelpers) {
    EXPECT_EQ(LerpClamped(2, 4, -1), 2.0f);
    EXPECT_EQ(LerpClamped(2, 4, 0.25f), 2.5f);
    const float range[2] = {10, 20};
    EXPECT_EQ(LerpRange(range, 0.5f), 15.0f);
    // The middle value is reached at 0.5, so 0.25 is halfway from 0 to 10 and 0.75 is halfway from
    // 10 to 30. Beyond 1 the last value holds.
    EXPECT_EQ(LerpThreePoint(0, 10, 30, 0.25f), 5.0f);
    EXPECT_EQ(LerpThreePoint(0, 10, 30, 0.75f), 20.0f);
    EXPECT_EQ(LerpThreePoint(0, 10, 30, 1.5f), 30.0f);
    // The scale uses 6 dB for each factor of two, not the 6.02 of 20 * log10(2). -60 stands for
    // silence and maps to exactly 0, where the plain formula would give 2^-10.
    EXPECT_FLOAT_EQ(LinearToDB(0.5f), -6.0f);
    EXPECT_EQ(LinearToDB(0.0f), -60.0f);
    EXPECT_EQ(LinearToDB(1.0f), 0.0f);
    EXPECT_EQ(DBToLinear(-6.0f), 0.5f);
    EXPECT_EQ(DBToLinear(-60.0f), 0.0f);
    EXPECT_EQ(DBToLinear(0.0f), 1.0f);
}

TEST(MathExtensionsTest, TextOfVectorsAndMatrices) {
    // The argument limits the decimals and trailing zeros are dropped, so -2 is not printed as
    // -2.00. Wrapping the result in std::string makes the check compare text.
    EXPECT_EQ(std::string(zkVec3(1.5f, -2, 0.25f).ToString(2)), "1.5 -2 0.25");
    EXPECT_EQ(std::string(zkVec2(1, 2).ToString(0)), "1 2");
    zkMat3 identity;
    identity.Identity();
    EXPECT_EQ(std::string(identity.ToString(1)), "1 0 0 0 1 0 0 0 1");
    float data[4] = {1, 2, 3, 4};
    zkMatX m(2, 2, data);
    EXPECT_EQ(std::string(m.ToString(0)), "1 2 3 4");
}
