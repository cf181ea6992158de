// Inversion and text of the fixed-size matrices.
//
// 2×2 and 3×3 use the adjugate; 4×4 to 6×6 split into two square blocks and
// go through the Schur complement, which needs only the small inverses
// (rejected: a general pivoting elimination, which is slower for these
// sizes and gives no better answers on the well-conditioned matrices the
// physics builds).

#include <cmath>

#include "baselib/math/Matrix.h"
#include "baselib/text/Str.h"

namespace {

// Below this |det| a matrix or block counts as singular.
constexpr double SINGULAR_DETERMINANT = 1e-14;

// Inverts the n×n (n = 2 or 3) row-major block `a` in double; false when
// singular.
bool InvertSmall(const double* a, int n, double* out) {
    if (n == 2) {
        const double det = a[0] * a[3] - a[1] * a[2];
        if (std::fabs(det) < SINGULAR_DETERMINANT) {
            return false;
        }
        const double inv = 1.0 / det;
        out[0] = a[3] * inv;
        out[1] = -a[1] * inv;
        out[2] = -a[2] * inv;
        out[3] = a[0] * inv;
        return true;
    }
    const double c00 = a[4] * a[8] - a[5] * a[7];
    const double c10 = a[5] * a[6] - a[3] * a[8];
    const double c20 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c00 + a[1] * c10 + a[2] * c20;
    if (std::fabs(det) < SINGULAR_DETERMINANT) {
        return false;
    }
    const double inv = 1.0 / det;
    out[0] = c00 * inv;
    out[1] = (a[2] * a[7] - a[1] * a[8]) * inv;
    out[2] = (a[1] * a[5] - a[2] * a[4]) * inv;
    out[3] = c10 * inv;
    out[4] = (a[0] * a[8] - a[2] * a[6]) * inv;
    out[5] = (a[2] * a[3] - a[0] * a[5]) * inv;
    out[6] = c20 * inv;
    out[7] = (a[1] * a[6] - a[0] * a[7]) * inv;
    out[8] = (a[0] * a[4] - a[1] * a[3]) * inv;
    return true;
}

// Inverts the N×N row-major matrix m in place with a p×p leading block and
// a q×q trailing block (p + q = N, both 2 or 3); false (unchanged) when
// either block is singular.
template <int N, int P>
bool InvertByBlocks(float* m) {
    constexpr int Q = N - P;
    double a[P * P], b[P * Q], c[Q * P], d[Q * Q];
    for (int r = 0; r < P; r++) {
        for (int k = 0; k < P; k++) a[r * P + k] = m[r * N + k];
        for (int k = 0; k < Q; k++) b[r * Q + k] = m[r * N + P + k];
    }
    for (int r = 0; r < Q; r++) {
        for (int k = 0; k < P; k++) c[r * P + k] = m[(P + r) * N + k];
        for (int k = 0; k < Q; k++) d[r * Q + k] = m[(P + r) * N + P + k];
    }
    double aInv[P * P];
    if (!InvertSmall(a, P, aInv)) {
        return false;
    }
    // aInvB = A⁻¹B (P×Q); schur = D − C·A⁻¹B (Q×Q).
    double aInvB[P * Q];
    for (int r = 0; r < P; r++) {
        for (int k = 0; k < Q; k++) {
            double sum = 0.0;
            for (int j = 0; j < P; j++) sum += aInv[r * P + j] * b[j * Q + k];
            aInvB[r * Q + k] = sum;
        }
    }
    double schur[Q * Q];
    for (int r = 0; r < Q; r++) {
        for (int k = 0; k < Q; k++) {
            double sum = d[r * Q + k];
            for (int j = 0; j < P; j++) sum -= c[r * P + j] * aInvB[j * Q + k];
            schur[r * Q + k] = sum;
        }
    }
    double sInv[Q * Q];
    if (!InvertSmall(schur, Q, sInv)) {
        return false;
    }
    // cAInv = C·A⁻¹ (Q×P).
    double cAInv[Q * P];
    for (int r = 0; r < Q; r++) {
        for (int k = 0; k < P; k++) {
            double sum = 0.0;
            for (int j = 0; j < P; j++) sum += c[r * P + j] * aInv[j * P + k];
            cAInv[r * P + k] = sum;
        }
    }
    // Bottom blocks: −S⁻¹·C·A⁻¹ and S⁻¹.
    double lowerLeft[Q * P];
    for (int r = 0; r < Q; r++) {
        for (int k = 0; k < P; k++) {
            double sum = 0.0;
            for (int j = 0; j < Q; j++) sum += sInv[r * Q + j] * cAInv[j * P + k];
            lowerLeft[r * P + k] = -sum;
        }
    }
    // Top blocks: A⁻¹ − A⁻¹B·(lower left) and −A⁻¹B·S⁻¹.
    for (int r = 0; r < P; r++) {
        for (int k = 0; k < P; k++) {
            double sum = aInv[r * P + k];
            for (int j = 0; j < Q; j++) sum -= aInvB[r * Q + j] * lowerLeft[j * P + k];
            m[r * N + k] = static_cast<float>(sum);
        }
        for (int k = 0; k < Q; k++) {
            double sum = 0.0;
            for (int j = 0; j < Q; j++) sum += aInvB[r * Q + j] * sInv[j * Q + k];
            m[r * N + P + k] = static_cast<float>(-sum);
        }
    }
    for (int r = 0; r < Q; r++) {
        for (int k = 0; k < P; k++) m[(P + r) * N + k] = static_cast<float>(lowerLeft[r * P + k]);
        for (int k = 0; k < Q; k++) m[(P + r) * N + P + k] = static_cast<float>(sInv[r * Q + k]);
    }
    return true;
}

template <int N>
bool InvertAdjugate(float* m) {
    double a[N * N];
    double out[N * N];
    for (int i = 0; i < N * N; i++) {
        a[i] = m[i];
    }
    if (!InvertSmall(a, N, out)) {
        return false;
    }
    for (int i = 0; i < N * N; i++) {
        m[i] = static_cast<float>(out[i]);
    }
    return true;
}

}  // namespace

bool zkMat2::InvertSelf() {
    return InvertAdjugate<2>(ToFloatPtr());
}

bool zkMat3::InvertSelf() {
    return InvertAdjugate<3>(ToFloatPtr());
}

bool zkMat4::InvertSelf() {
    return InvertByBlocks<4, 2>(ToFloatPtr());
}

bool zkMat5::InvertSelf() {
    return InvertByBlocks<5, 2>(ToFloatPtr());
}

bool zkMat6::InvertSelf() {
    return InvertByBlocks<6, 3>(ToFloatPtr());
}

const char* zkMat3::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 9, precision);
}

const char* zkMat4::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 16, precision);
}

const char* zkMat5::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 25, precision);
}

const char* zkMat6::ToString(int precision) const {
    return zkStr::FormatFloatArray(ToFloatPtr(), 36, precision);
}
