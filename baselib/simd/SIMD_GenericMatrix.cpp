// Matrix kernels of the generic processor: products of zkMatX with zkVecX
// and with zkMatX, the unit lower-triangular solves and the L·D·Lᵀ
// factorisation.
//
// Precision is part of the contract, because the game module's solvers are
// tuned to it: short dot products (up to 6 terms) are plain single-precision
// sums, longer ones accumulate in double precision, and the solves and the
// factorisation switch precision by row or column block. Every sum runs in
// ascending index order and starts with the product of index 0 (not with
// 0 + product, which would turn a -0 product into +0).

#include "baselib/simd/SIMD_Generic.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "baselib/simd/DotSumTail.h"
#include "baselib/simd/KernelScratch.h"

namespace {

// The triangular solves switch to double-precision sums from this order on.
constexpr int FIRST_DOUBLE_SOLVE_ORDER = 8;
// Rows (forward solve) or columns (factorisation) below this index stay in
// single precision even in the double-precision paths.
constexpr int SINGLE_PRECISION_LEAD = 4;
// Orders of the factorisation whose scratch stays on the stack.
constexpr int LDLT_STACK_ORDER = 1024;

// How a finished dot product meets the old destination element.
enum class Accumulate { Set, Add, Sub };

template <Accumulate MODE>
inline void Store(float& dst, float sum) {
    if constexpr (MODE == Accumulate::Set) {
        dst = sum;
    } else if constexpr (MODE == Accumulate::Add) {
        dst = sum + dst;
    } else {
        dst = dst - sum;
    }
}

// Single-precision sum of a[k * aStride] * b[k * bStride] for k < N, N fixed
// so that the loop unrolls completely.
template <int N>
inline float FixedDot(const float* a, int aStride, const float* b, int bStride) {
    float sum = a[0] * b[0];
    for (int k = 1; k < N; k++) {
        sum += a[k * aStride] * b[k * bStride];
    }
    return sum;
}

// The same for a run-time count; 0 terms give 0.
inline float SingleDot(const float* a, int aStride, const float* b, int bStride, int count) {
    if (count <= 0) {
        return 0.0f;
    }
    float sum = a[0] * b[0];
    for (int k = 1; k < count; k++) {
        sum += a[k * aStride] * b[k * bStride];
    }
    return sum;
}

// Double-precision accumulation of single-precision products, rounded once.
inline float DoubleDot(const float* a, int aStride, const float* b, int bStride, int count) {
    double sum = a[0] * b[0];
    for (int k = 1; k < count; k++) {
        const float product = a[k * aStride] * b[k * bStride];
        sum += product;
    }
    return static_cast<float>(sum);
}

// The four partial sums of a four-way summation begin as the first four
// products, each rounded to single.
inline void StartPartialSums(double s[4], const float* a, const float* b) {
    for (int k = 0; k < 4; k++) {
        const float product = a[k] * b[k];
        s[k] = product;
    }
}

// The DotSum tail from j on and the combination of the partial sums.
inline double FinishPartialSums(const double s[4], const float* a, const float* b, int j, int count) {
    return DotSumTail(s[0], s[1], s[2], s[3], a, b, j, count);
}

#if defined(__SSE2__)
// The DotSum summation's four partial sums of one row as two lanes each,
// (s0, s1) and (s2, s3): every lane adds exactly the products its partial
// sum adds, in the same order, so the result has the same bits.
struct DotLanes {
    __m128d low;
    __m128d high;
};

// Products a[k] * b[k], k < 4, rounded to single, added to s0..s3.
inline void AddFourProducts(DotLanes& lanes, const float* a, const float* b) {
    const __m128 product = _mm_mul_ps(_mm_loadu_ps(a), _mm_loadu_ps(b));
    lanes.low = _mm_add_pd(lanes.low, _mm_cvtps_pd(product));
    lanes.high = _mm_add_pd(lanes.high, _mm_cvtps_pd(_mm_movehl_ps(product, product)));
}

inline DotLanes StartDotLanes(const float* a, const float* b) {
    const __m128 product = _mm_mul_ps(_mm_loadu_ps(a), _mm_loadu_ps(b));
    return {_mm_cvtps_pd(product), _mm_cvtps_pd(_mm_movehl_ps(product, product))};
}

// The DotSum tail from j on and the combination of the partial sums.
inline double FinishDotLanes(const DotLanes& lanes, const float* a, const float* b, int j, int count) {
    double s[4];
    _mm_storeu_pd(s, lanes.low);
    _mm_storeu_pd(s + 2, lanes.high);
    return FinishPartialSums(s, a, b, j, count);
}

// The whole passes of eight products of two rows' summations against one
// shared vector, below `count`, the rows' passes side by side (two
// independent sets of partial sums hide the latency of the additions);
// where their tails begin.
inline int AddRowPairPasses(DotLanes& a, DotLanes& c, const float* rowA, const float* rowB, const float* shared,
                            int count) {
    int j = 4;
    for (; j < count - 7; j += 8) {
        AddFourProducts(a, rowA + j, shared + j);
        AddFourProducts(c, rowB + j, shared + j);
        AddFourProducts(a, rowA + j + 4, shared + j + 4);
        AddFourProducts(c, rowB + j + 4, shared + j + 4);
    }
    return j;
}

// The whole passes of eight products from j on below `count`, then the
// tail and the combination: the rest of one DotSumDouble summation.
inline double FinishDotRow(DotLanes& lanes, const float* row, const float* x, int j, int count) {
    for (; j < count - 7; j += 8) {
        AddFourProducts(lanes, row + j, x + j);
        AddFourProducts(lanes, row + j + 4, x + j + 4);
    }
    return FinishDotLanes(lanes, row, x, j, count);
}

// Rows i to i + R - 1 of the forward solve (i >= 4), each summed as
// DotSumDouble sums it. Row i + m reads x[i] to x[i + m - 1] only in its
// last terms, so the passes of row i run for all R rows together (R
// independent sets of partial sums hide the latency of the additions, and
// each load of x serves R rows); each row then takes its last pass and its
// tail once the unknowns before it are known.
template <int R>
void ForwardRows(const zkMatX& L, float* x, const float* b, int i) {
    const float* rows[R];
    DotLanes lanes[R];
#pragma GCC unroll 4
    for (int m = 0; m < R; m++) {
        rows[m] = L[i + m];
        lanes[m] = StartDotLanes(rows[m], x);
    }
    int j = 4;
    for (; j < i - 7; j += 8) {
#pragma GCC unroll 4
        for (int m = 0; m < R; m++) {
            AddFourProducts(lanes[m], rows[m] + j, x + j);
            AddFourProducts(lanes[m], rows[m] + j + 4, x + j + 4);
        }
    }
#pragma GCC unroll 4
    for (int m = 0; m < R; m++) {
        x[i + m] = static_cast<float>(-(FinishDotRow(lanes[m], rows[m], x, j, i + m) - b[i + m]));
    }
}
#endif

// The array kernels' DotSum summation of a[j] * b[j], j < count (count >= 4),
// in double precision and left unrounded: four partial sums, eight products
// per pass, and the tail added from the highest product down, product j + m
// going to partial sum (2 - m) mod 4.
double DotSumDouble(const float* a, const float* b, int count) {
#if defined(__SSE2__)
    DotLanes lanes = StartDotLanes(a, b);
    int j = 4;
    for (; j < count - 7; j += 8) {
        AddFourProducts(lanes, a + j, b + j);
        AddFourProducts(lanes, a + j + 4, b + j + 4);
    }
    return FinishDotLanes(lanes, a, b, j, count);
#else
    double s[4];
    StartPartialSums(s, a, b);
    int j = 4;
    for (; j < count - 7; j += 8) {
        for (int k = 0; k < 8; k++) {
            const float product = a[j + k] * b[j + k];
            s[k & 3] += product;
        }
    }
    return FinishPartialSums(s, a, b, j, count);
#endif
}

// The factorisation's pivot sum of a[j] * b[j], j < count (count >= 4): four
// partial sums, four products per pass while j < count - 3, then the DotSum
// tail rule, combined as ((s3 + s2) + s1) + s0.
double PivotSumDouble(const float* a, const float* b, int count) {
    double s[4];
    StartPartialSums(s, a, b);
    int j = 4;
    for (; j < count - 3; j += 4) {
        for (int k = 0; k < 4; k++) {
            const float product = a[j + k] * b[j + k];
            s[k] += product;
        }
    }
    return FinishPartialSums(s, a, b, j, count);
}

// dst[i] (op)= the dot product of line i with vec, for `lines` lines of
// `length` elements. A line starts `lineStep` floats after the previous one
// and its elements lie `elementStep` floats apart, so rows (1 apart) and
// columns (numColumns apart) share the code.
template <int N, Accumulate MODE>
void FixedLineProducts(float* dst, const float* m, int lines, int lineStep, int elementStep, const float* vec) {
    int i = 0;
    for (; i + 4 <= lines; i += 4) {
        const float s0 = FixedDot<N>(m + (i + 0) * lineStep, elementStep, vec, 1);
        const float s1 = FixedDot<N>(m + (i + 1) * lineStep, elementStep, vec, 1);
        const float s2 = FixedDot<N>(m + (i + 2) * lineStep, elementStep, vec, 1);
        const float s3 = FixedDot<N>(m + (i + 3) * lineStep, elementStep, vec, 1);
        Store<MODE>(dst[i + 0], s0);
        Store<MODE>(dst[i + 1], s1);
        Store<MODE>(dst[i + 2], s2);
        Store<MODE>(dst[i + 3], s3);
    }
    for (; i < lines; i++) {
        Store<MODE>(dst[i], FixedDot<N>(m + i * lineStep, elementStep, vec, 1));
    }
}

template <Accumulate MODE>
void LineProducts(float* dst, const float* m, int lines, int length, int lineStep, int elementStep, const float* vec) {
    switch (length) {
        case 1: FixedLineProducts<1, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        case 2: FixedLineProducts<2, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        case 3: FixedLineProducts<3, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        case 4: FixedLineProducts<4, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        case 5: FixedLineProducts<5, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        case 6: FixedLineProducts<6, MODE>(dst, m, lines, lineStep, elementStep, vec); return;
        default:
            for (int i = 0; i < lines; i++) {
                Store<MODE>(dst[i], SingleDot(m + i * lineStep, elementStep, vec, 1, length));
            }
            return;
    }
}

// M · v: rows of numColumns elements.
template <Accumulate MODE>
void MultiplyVec(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    LineProducts<MODE>(dst.p, mat.mat, mat.numRows, mat.numColumns, mat.numColumns, 1, vec.p);
}

// Mᵀ · v: columns of numRows elements, numColumns floats apart.
template <Accumulate MODE>
void TransposeMultiplyVec(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    LineProducts<MODE>(dst.p, mat.mat, mat.numColumns, mat.numRows, 1, mat.numColumns, vec.p);
}

// dst = A · B where element (i, j) pairs A's line i (elements aStep apart,
// lines aLineStep apart) with column j of B (rows bRowStep apart); K terms.
template <int K>
void FixedMatrixProduct(float* dst, const float* a, int rows, int aLineStep, int aStep, const float* b, int columns,
                        int bRowStep) {
    for (int i = 0; i < rows; i++) {
        const float* line = a + i * aLineStep;
        float* out = dst + i * columns;
        int j = 0;
        for (; j + 4 <= columns; j += 4) {
            out[j + 0] = FixedDot<K>(line, aStep, b + j + 0, bRowStep);
            out[j + 1] = FixedDot<K>(line, aStep, b + j + 1, bRowStep);
            out[j + 2] = FixedDot<K>(line, aStep, b + j + 2, bRowStep);
            out[j + 3] = FixedDot<K>(line, aStep, b + j + 3, bRowStep);
        }
        for (; j < columns; j++) {
            out[j] = FixedDot<K>(line, aStep, b + j, bRowStep);
        }
    }
}

// Inner dimensions 1 to 6 sum in single precision, longer ones in double.
void MatrixProduct(float* dst, const float* a, int rows, int aLineStep, int aStep, const float* b, int columns,
                   int bRowStep, int inner) {
    switch (inner) {
        case 1: FixedMatrixProduct<1>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        case 2: FixedMatrixProduct<2>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        case 3: FixedMatrixProduct<3>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        case 4: FixedMatrixProduct<4>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        case 5: FixedMatrixProduct<5>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        case 6: FixedMatrixProduct<6>(dst, a, rows, aLineStep, aStep, b, columns, bRowStep); return;
        default:
            break;
    }
    for (int i = 0; i < rows; i++) {
        const float* line = a + i * aLineStep;
        for (int j = 0; j < columns; j++) {
            dst[i * columns + j] = inner <= 0 ? 0.0f : DoubleDot(line, aStep, b + j, bRowStep, inner);
        }
    }
}

// Forward substitution of rows first..last - 1 in single precision.
void ForwardRowsSingle(const zkMatX& L, float* x, const float* b, int first, int last) {
    for (int i = first; i < last; i++) {
        const float* row = L[i];
        float sum = b[i];
        for (int j = 0; j < i; j++) {
            sum -= row[j] * x[j];
        }
        x[i] = sum;
    }
}

// Back substitution, n <= 7: single precision, terms subtracted from the
// bottom row upwards.
void BackSubstituteSingle(const zkMatX& L, float* x, const float* b, int n) {
    const int stride = L.numColumns;
    x[n - 1] = b[n - 1];
    for (int i = n - 2; i >= 0; i--) {
        float sum = b[i];
        for (int k = n - 1; k > i; k--) {
            sum -= x[k] * L.mat[k * stride + i];
        }
        x[i] = sum;
    }
}

// s[r] -= x[k] * column[k * stride + r] for r < 4 and k from first to
// last - 1 in ascending order, each product rounded to single.
void SubtractRowsBelow(double s[4], const float* column, int stride, const float* x, int first, int last) {
#if defined(__SSE2__)
    // Lanes (s0, s1) and (s2, s3) take the same subtractions in the same order.
    __m128d low = _mm_loadu_pd(s);
    __m128d high = _mm_loadu_pd(s + 2);
    auto subtract = [&low, &high](float xk, const float* entries) {
        const __m128 product = _mm_mul_ps(_mm_set1_ps(xk), _mm_loadu_ps(entries));
        low = _mm_sub_pd(low, _mm_cvtps_pd(product));
        high = _mm_sub_pd(high, _mm_cvtps_pd(_mm_movehl_ps(product, product)));
    };
    // Two rows a pass, one walking pointer: less loop work on the same chain.
    const float* entries = column + static_cast<ptrdiff_t>(first) * stride;
    int k = first;
    for (; k + 1 < last; k += 2) {
        subtract(x[k], entries);
        subtract(x[k + 1], entries + stride);
        entries += 2 * static_cast<ptrdiff_t>(stride);
    }
    if (k < last) {
        subtract(x[k], entries);
    }
    _mm_storeu_pd(s, low);
    _mm_storeu_pd(s + 2, high);
#else
    for (int k = first; k < last; k++) {
        for (int r = 0; r < 4; r++) {
            const float product = x[k] * column[k * stride + r];
            s[r] -= product;
        }
    }
#endif
}

// Back substitution, n >= 8: blocks of four rows from the bottom, each
// solved in double precision from its right-hand sides and the rows below.
void BackSubstituteBlocks(const zkMatX& L, float* x, const float* b, int n) {
    const int stride = L.numColumns;
    auto l = [&](int row, int column) -> double { return L.mat[row * stride + column]; };
    for (int t = n - 1; t >= 3; t -= 4) {
        double s[4];
        for (int r = 0; r < 4; r++) {
            s[r] = b[t - 3 + r];
        }
        SubtractRowsBelow(s, L.mat + t - 3, stride, x, t + 1, n);
        // s[3] is row t, s[2] row t - 1, and so on; products of unrounded values.
        s[2] -= l(t, t - 1) * s[3];
        s[1] -= l(t, t - 2) * s[3];
        s[1] -= l(t - 1, t - 2) * s[2];
        s[0] -= l(t, t - 3) * s[3];
        s[0] -= l(t - 1, t - 3) * s[2];
        s[0] -= l(t - 2, t - 3) * s[1];
        for (int r = 0; r < 4; r++) {
            x[t - 3 + r] = static_cast<float>(s[r]);
        }
    }
    for (int i = n % 4 - 1; i >= 0; i--) {
        double sum = b[i];
        for (int k = i + 1; k < n; k++) {
            const float product = x[k] * L.mat[k * stride + i];
            sum -= product;
        }
        x[i] = static_cast<float>(sum);
    }
}

// The pivot of column i: mat[i][i] minus the sum of v[j] * L[i][j], j < i.
double Pivot(const float* row, const float* v, int i) {
    if (i == 0) {
        return row[0];
    }
    if (i < SINGLE_PRECISION_LEAD) {
        double d = row[i];
        for (int j = 0; j < i; j++) {
            const float product = v[j] * row[j];
            d -= product;
        }
        return d;
    }
    return row[i] - PivotSumDouble(v, row, i);
}

// Element (k, i) of L: (mat[k][i] - sum of v[j] * L[k][j], j < i) times the
// double reciprocal of the pivot.
float LowerElement(const float* row, const float* v, int i, double reciprocal) {
    if (i == 0) {
        return static_cast<float>(row[0] * reciprocal);
    }
    if (i < SINGLE_PRECISION_LEAD) {
        float difference = row[i];
        for (int j = 0; j < i; j++) {
            difference -= v[j] * row[j];
        }
        return static_cast<float>(difference * reciprocal);
    }
    return static_cast<float>((row[i] - DotSumDouble(v, row, i)) * reciprocal);
}

#if defined(__SSE2__)
// Elements (k, i) and (k + 1, i) of L (i >= 4), each summed as LowerElement
// sums it; the two rows share their passes over v.
void LowerElementPair(float* rowA, float* rowB, const float* v, int i, double reciprocal) {
    DotLanes a = StartDotLanes(rowA, v);
    DotLanes c = StartDotLanes(rowB, v);
    const int j = AddRowPairPasses(a, c, rowA, rowB, v, i);
    rowA[i] = static_cast<float>((rowA[i] - FinishDotLanes(a, rowA, v, j, i)) * reciprocal);
    rowB[i] = static_cast<float>((rowB[i] - FinishDotLanes(c, rowB, v, j, i)) * reciprocal);
}
#endif

}  // namespace

void zkSIMD_Generic::MatXMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    MultiplyVec<Accumulate::Set>(dst, mat, vec);
}

void zkSIMD_Generic::MatXMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    MultiplyVec<Accumulate::Add>(dst, mat, vec);
}

void zkSIMD_Generic::MatXMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    MultiplyVec<Accumulate::Sub>(dst, mat, vec);
}

void zkSIMD_Generic::MatXTransposeMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    TransposeMultiplyVec<Accumulate::Set>(dst, mat, vec);
}

void zkSIMD_Generic::MatXTransposeMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    TransposeMultiplyVec<Accumulate::Add>(dst, mat, vec);
}

void zkSIMD_Generic::MatXTransposeMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) {
    TransposeMultiplyVec<Accumulate::Sub>(dst, mat, vec);
}

void zkSIMD_Generic::MatXMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) {
    MatrixProduct(dst.mat, m1.mat, m1.numRows, m1.numColumns, 1, m2.mat, m2.numColumns, m2.numColumns,
                  m1.numColumns);
}

void zkSIMD_Generic::MatXTransposeMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) {
    MatrixProduct(dst.mat, m1.mat, m1.numColumns, 1, m1.numColumns, m2.mat, m2.numColumns, m2.numColumns,
                  m1.numRows);
}

void zkSIMD_Generic::MatXLowerTriangularSolve(const zkMatX& L, float* x, const float* b, const int n, int skip) {
    if (skip >= n) {
        return;
    }
    if (n < FIRST_DOUBLE_SOLVE_ORDER) {
        ForwardRowsSingle(L, x, b, skip, n);
        return;
    }
    if (skip < SINGLE_PRECISION_LEAD) {
        ForwardRowsSingle(L, x, b, skip, SINGLE_PRECISION_LEAD);
        skip = SINGLE_PRECISION_LEAD;
    }
    int i = skip;
#if defined(__SSE2__)
    for (; i + 3 < n; i += 4) {
        ForwardRows<4>(L, x, b, i);
    }
    for (; i + 1 < n; i += 2) {
        ForwardRows<2>(L, x, b, i);
    }
#endif
    for (; i < n; i++) {
        const double sum = DotSumDouble(L[i], x, i);
        x[i] = static_cast<float>(-(sum - b[i]));
    }
}

void zkSIMD_Generic::MatXLowerTriangularSolveTranspose(const zkMatX& L, float* x, const float* b, const int n) {
    if (n <= 0) {
        return;
    }
    if (n < FIRST_DOUBLE_SOLVE_ORDER) {
        BackSubstituteSingle(L, x, b, n);
        return;
    }
    BackSubstituteBlocks(L, x, b, n);
}

bool zkSIMD_Generic::MatXFactorLDLT(zkMatX& mat, zkVecX& invDiag, const int n) {
    if (n <= 0) {
        return true;
    }
    zkKernelScratch<float, LDLT_STACK_ORDER> diagonal(n);
    zkKernelScratch<float, LDLT_STACK_ORDER> scaled(n);
    float* D = diagonal.Get();
    float* v = scaled.Get();

    for (int i = 0; i < n; i++) {
        float* row = mat[i];
        for (int j = 0; j < i; j++) {
            v[j] = D[j] * row[j];
        }
        const double d = Pivot(row, v, i);
        if (d == 0.0) {
            return false;
        }
        const double reciprocal = 1.0 / d;
        row[i] = static_cast<float>(d);
        D[i] = row[i];
        invDiag.p[i] = static_cast<float>(reciprocal);
        int k = i + 1;
#if defined(__SSE2__)
        for (; i >= SINGLE_PRECISION_LEAD && k + 1 < n; k += 2) {
            LowerElementPair(mat[k], mat[k + 1], v, i, reciprocal);
        }
#endif
        for (; k < n; k++) {
            float* lower = mat[k];
            lower[i] = LowerElement(lower, v, i, reciprocal);
        }
    }
    return true;
}
