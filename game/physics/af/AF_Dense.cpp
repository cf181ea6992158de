#include "game/physics/af/AF_Dense.h"

#include <cmath>
#include <cstring>

#include "baselib/math/Matrix.h"

namespace AFDense {

namespace {

constexpr float SINGULAR_EPSILON = 1e-14f;

template <class Fixed>
bool InvertFixed(zkMatX& m) {
    Fixed fixed;
    std::memcpy(fixed.ToFloatPtr(), m.mat, sizeof(Fixed));
    if (!fixed.InvertSelf()) {
        return false;
    }
    std::memcpy(m.mat, fixed.ToFloatPtr(), sizeof(Fixed));
    return true;
}

}  // namespace

void Multiply(zkMatX& c, const zkMatX& a, const zkMatX& b) {
    c.SetSize(a.numRows, b.numColumns);
    for (int i = 0; i < a.numRows; i++) {
        for (int j = 0; j < b.numColumns; j++) {
            float sum = 0.0f;
            for (int k = 0; k < a.numColumns; k++) {
                sum += a[i][k] * b[k][j];
            }
            c[i][j] = sum;
        }
    }
}

void TransposeMultiply(zkMatX& c, const zkMatX& a, const zkMatX& b) {
    c.SetSize(a.numColumns, b.numColumns);
    for (int i = 0; i < a.numColumns; i++) {
        for (int j = 0; j < b.numColumns; j++) {
            float sum = 0.0f;
            for (int k = 0; k < a.numRows; k++) {
                sum += a[k][i] * b[k][j];
            }
            c[i][j] = sum;
        }
    }
}

void MultiplyVec(float* y, const zkMatX& a, const float* x) {
    for (int i = 0; i < a.numRows; i++) {
        float sum = 0.0f;
        for (int k = 0; k < a.numColumns; k++) {
            sum += a[i][k] * x[k];
        }
        y[i] = sum;
    }
}

void MultiplySubVec(float* y, const zkMatX& a, const float* x) {
    for (int i = 0; i < a.numRows; i++) {
        float sum = 0.0f;
        for (int k = 0; k < a.numColumns; k++) {
            sum += a[i][k] * x[k];
        }
        y[i] -= sum;
    }
}

void TransposeMultiplyAddVec(float* y, const zkMatX& a, const float* x) {
    for (int i = 0; i < a.numColumns; i++) {
        float sum = 0.0f;
        for (int k = 0; k < a.numRows; k++) {
            sum += a[k][i] * x[k];
        }
        y[i] += sum;
    }
}

void TransposeMultiplySubVec(float* y, const zkMatX& a, const float* x) {
    for (int i = 0; i < a.numColumns; i++) {
        float sum = 0.0f;
        for (int k = 0; k < a.numRows; k++) {
            sum += a[k][i] * x[k];
        }
        y[i] -= sum;
    }
}

void Copy(zkMatX& b, const zkMatX& a) {
    b.SetSize(a.numRows, a.numColumns);
    std::memcpy(b.mat, a.mat, sizeof(float) * a.numRows * a.numColumns);
}

bool InvertSquare(zkMatX& m) {
    switch (m.numRows) {
        case 1:
            if (std::fabs(m.mat[0]) < SINGULAR_EPSILON) {
                return false;
            }
            m.mat[0] = 1.0f / m.mat[0];
            return true;
        case 2:
            return InvertFixed<zkMat2>(m);
        case 3:
            return InvertFixed<zkMat3>(m);
        case 4:
            return InvertFixed<zkMat4>(m);
        case 5:
            return InvertFixed<zkMat5>(m);
        case 6:
            return InvertFixed<zkMat6>(m);
        default:
            return m.InvertSelf();
    }
}

}  // namespace AFDense
