#include "game/physics/af/AF_Dense.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

// The products below visit every matrix at its own row stride; for the
// shapes of the figures' constraints (1 to 6 rows and columns) they run with
// the sizes fixed, so the loops unroll and independent rows interleave. Each
// sum still starts at 0 and adds its terms in ascending order: the fixed and
// the general forms give the same bits.
constexpr int MAX_FIXED = 6;

template <int R, int C>
struct FixedShape {
    static constexpr int Rows() { return R; }
    static constexpr int Columns() { return C; }
};

struct GeneralShape {
    int rows;
    int columns;
    int Rows() const { return rows; }
    int Columns() const { return columns; }
};

template <int R, class F>
void WithColumns(int columns, F&& f) {
    switch (columns) {
        case 1: f(FixedShape<R, 1>{}); return;
        case 2: f(FixedShape<R, 2>{}); return;
        case 3: f(FixedShape<R, 3>{}); return;
        case 4: f(FixedShape<R, 4>{}); return;
        case 5: f(FixedShape<R, 5>{}); return;
        case 6: f(FixedShape<R, 6>{}); return;
        default: f(GeneralShape{R, columns}); return;
    }
}

// Calls f with the shape of a rows x columns matrix: fixed when both are 1 to 6.
template <class F>
void WithShape(int rows, int columns, F&& f) {
    if (columns < 1 || columns > MAX_FIXED) {
        f(GeneralShape{rows, columns});
        return;
    }
    switch (rows) {
        case 1: WithColumns<1>(columns, f); return;
        case 2: WithColumns<2>(columns, f); return;
        case 3: WithColumns<3>(columns, f); return;
        case 4: WithColumns<4>(columns, f); return;
        case 5: WithColumns<5>(columns, f); return;
        case 6: WithColumns<6>(columns, f); return;
        default: f(GeneralShape{rows, columns}); return;
    }
}

// y[i] (op)= row i of a . x, or column i of a . x when transposed.
enum class Store { Set, Add, Sub };

template <Store MODE>
inline void StoreSum(float& y, float sum) {
    if constexpr (MODE == Store::Set) {
        y = sum;
    } else if constexpr (MODE == Store::Add) {
        y += sum;
    } else {
        y -= sum;
    }
}

#if defined(__SSE2__)
// Lane l holds output i + l; it adds exactly the products that output's
// single sum adds, in the same order, so every lane has the plain sum's bits.
template <Store MODE>
inline __m128 StoreLanes(__m128 old, __m128 sum) {
    if constexpr (MODE == Store::Set) {
        return sum;
    } else if constexpr (MODE == Store::Add) {
        return _mm_add_ps(old, sum);
    } else {
        return _mm_sub_ps(old, sum);
    }
}

// Outputs i to i + 3 of a^T x: the columns' elements lie side by side in each row.
template <Store MODE>
inline void TransposedFour(float* y, const float* a, const float* x, int rows, int columns, int i) {
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < rows; k++) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(a + k * columns + i), _mm_set1_ps(x[k])));
    }
    const __m128 old = MODE == Store::Set ? sum : _mm_loadu_ps(y + i);
    _mm_storeu_ps(y + i, StoreLanes<MODE>(old, sum));
}

// Outputs i and i + 1, read and written two floats at a time.
template <Store MODE>
inline void TransposedTwo(float* y, const float* a, const float* x, int rows, int columns, int i) {
    const auto pair = [](const float* p) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); };
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < rows; k++) {
        sum = _mm_add_ps(sum, _mm_mul_ps(pair(a + k * columns + i), _mm_set1_ps(x[k])));
    }
    const __m128 old = MODE == Store::Set ? sum : pair(y + i);
    _mm_storel_pi(reinterpret_cast<__m64*>(y + i), StoreLanes<MODE>(old, sum));
}
#endif

template <Store MODE, bool TRANSPOSED, class Shape>
void Product(float* y, const float* a, const float* x, const Shape& shape) {
    const int rows = shape.Rows();
    const int columns = shape.Columns();
    const int outputs = TRANSPOSED ? columns : rows;
    const int terms = TRANSPOSED ? rows : columns;
    int i = 0;
#if defined(__SSE2__)
    if constexpr (TRANSPOSED) {
        for (; i + 4 <= outputs; i += 4) {
            TransposedFour<MODE>(y, a, x, rows, columns, i);
        }
        if (i + 2 <= outputs) {
            TransposedTwo<MODE>(y, a, x, rows, columns, i);
            i += 2;
        }
    }
#endif
    for (; i < outputs; i++) {
        float sum = 0.0f;
        for (int k = 0; k < terms; k++) {
            sum += (TRANSPOSED ? a[k * columns + i] : a[i * columns + k]) * x[k];
        }
        StoreSum<MODE>(y[i], sum);
    }
}

template <Store MODE, bool TRANSPOSED>
void VectorProduct(float* y, const float* a, int rows, int columns, const float* x) {
    WithShape(rows, columns, [&](const auto& shape) { Product<MODE, TRANSPOSED>(y, a, x, shape); });
}

template <Store MODE, bool TRANSPOSED>
void VectorProduct(float* y, const zkMatX& a, const float* x) {
    VectorProduct<MODE, TRANSPOSED>(y, a.mat, a.numRows, a.numColumns, x);
}

// c = a * b, or a^T * b when transposed: the terms of element (i, j) are
// taken along a's row i (column i) and b's column j, in ascending order.
template <bool TRANSPOSED, class Shape>
void MatrixProduct(float* c, const float* a, const float* b, int bColumns, const Shape& shape) {
    const int rows = shape.Rows();
    const int columns = shape.Columns();
    const int outputs = TRANSPOSED ? columns : rows;
    const int terms = TRANSPOSED ? rows : columns;
    for (int i = 0; i < outputs; i++) {
        for (int j = 0; j < bColumns; j++) {
            float sum = 0.0f;
            for (int k = 0; k < terms; k++) {
                sum += (TRANSPOSED ? a[k * columns + i] : a[i * columns + k]) * b[k * bColumns + j];
            }
            c[i * bColumns + j] = sum;
        }
    }
}

}  // namespace

void Multiply(zkMatX& c, const zkMatX& a, const zkMatX& b) {
    c.SetSize(a.numRows, b.numColumns);
    WithShape(a.numRows, a.numColumns,
              [&](const auto& shape) { MatrixProduct<false>(c.mat, a.mat, b.mat, b.numColumns, shape); });
}

void TransposeMultiply(zkMatX& c, const zkMatX& a, const zkMatX& b) {
    c.SetSize(a.numColumns, b.numColumns);
    WithShape(a.numRows, a.numColumns,
              [&](const auto& shape) { MatrixProduct<true>(c.mat, a.mat, b.mat, b.numColumns, shape); });
}

void MultiplyVec(float* y, const zkMatX& a, const float* x) { VectorProduct<Store::Set, false>(y, a, x); }

void MultiplySubVec(float* y, const zkMatX& a, const float* x) { VectorProduct<Store::Sub, false>(y, a, x); }

void TransposeMultiplyAddVec(float* y, const zkMatX& a, const float* x) { VectorProduct<Store::Add, true>(y, a, x); }

void TransposeMultiplySubVec(float* y, const zkMatX& a, const float* x) { VectorProduct<Store::Sub, true>(y, a, x); }

void TransposeMultiplyVec(float* y, const float* a, int rows, int columns, const float* x) {
    VectorProduct<Store::Set, true>(y, a, rows, columns, x);
}

void TransposeMultiplySubVec(float* y, const float* a, int rows, int columns, const float* x) {
    VectorProduct<Store::Sub, true>(y, a, rows, columns, x);
}

void Transpose(float* b, const zkMatX& a) {
    for (int r = 0; r < a.numRows; r++) {
        for (int c = 0; c < a.numColumns; c++) {
            b[c * a.numRows + r] = a.mat[r * a.numColumns + c];
        }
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
