/*
 * Solves the bounded problem one variable at a time on permuted positions: unbounded variables
 * first, then the other clamped ones, whose residual the factor holds at zero, then those left
 * outside the factor, then those not yet reached. Solve sorts the variables, solves the unbounded
 * block and visits each bounded variable, calling DriveVariable when zero does not already fit.
 * DriveVariable repeats SolveFactored, LimitStep and AddClamped or RemoveClamped until the
 * variable settles. The members are shared by all these steps, and RestoreMatrix finally undoes
 * the column swaps made in the caller's matrix.
 */
#include "baselib/extras/LCP_Symmetric.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "baselib/core/Lib.h"
#include "baselib/math/Math.h"
#include "baselib/simd/KernelScratch.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"

namespace {

// Floats of work storage kept on the stack; larger problems use the heap.
constexpr int STACK_FLOATS = 8192;
// Index entries (row pointers, per-variable ints) kept on the stack.
constexpr int STACK_INDEXES = 768;
// Work vectors of n floats each besides the factor: the ten named vectors
// and the three update scratch rows.
constexpr int WORK_VECTORS = 13;
// √½ in single precision, widened: the weight that splits the removal's
// difference row into an update and a downdate.
constexpr double HALF_SQRT = static_cast<double>(zkMath::SQRT_HALF);

int RoundUp4(int count) {
    return (count + 3) & ~3;
}

bool IsLowInfinite(float value) {
    return value == -zkLCP::LCP_INFINITY;
}

bool IsHighInfinite(float value) {
    return value == zkLCP::LCP_INFINITY;
}

void PrintRemoveFailure() {
    zkLib::Printf("zkLCP_Symmetric::RemoveClamped: updating factorization failed\n");
}

}  // namespace

zkLCP* zkLCP::CreateSymmetric() {
    zkLCP* solver = new zkLCP_Symmetric;
    // The limit starts at 0 in the base class, and with that DriveVariable would give up before
    // its first step.
    solver->SetMaxIterations(DEFAULT_MAX_ITERATIONS);
    return solver;
}

void zkLCP_Symmetric::SwapColumns(zkMatX& mat, int rows, int i, int j) {
    for (int r = 0; r < rows; r++) {
        float* row = mat[r];
        std::swap(row[i], row[j]);
    }
}

// Exchanges two variables in everything kept per position. Rows are exchanged through their
// pointers, but columns are really swapped in the caller's matrix, which is why RestoreMatrix has
// columns alone to undo. The factor and the step vectors are not touched, so callers have to bring
// the factor into line themselves.
void zkLCP_Symmetric::SwapVariables(int i, int j) {
    if (i == j) {
        return;
    }
    std::swap(rowPointers[i], rowPointers[j]);
    SwapColumns(matrix, matrix.numRows, i, j);
    std::swap(rhs[i], rhs[j]);
    std::swap(lowBound[i], lowBound[j]);
    std::swap(highBound[i], highBound[j]);
    std::swap(residual[i], residual[j]);
    std::swap(solution[i], solution[j]);
    if (boundScaleIndex != nullptr) {
        std::swap(boundScaleIndex[i], boundScaleIndex[j]);
    }
    std::swap(boundSide[i], boundSide[j]);
    std::swap(permutation[i], permutation[j]);
}

// Solves the clamped block for one right-hand side in three stages: forward through L, scaling by
// the inverse pivots, back through L transposed. The first two results stay in forwardCache and
// scaledCache. Entries before factorChangeStart are reused, which holds only while the right-hand
// side stays the same and the factor changed from that position on.
void zkLCP_Symmetric::SolveFactored(float* dst, const float* row) {
    simdProcessor->MatXLowerTriangularSolve(factor, forwardCache.p, row, clampedCount, factorChangeStart);
    simdProcessor->Mul(scaledCache.p, forwardCache.p, invDiagonal.p, clampedCount);
    simdProcessor->MatXLowerTriangularSolveTranspose(factor, dst, scaledCache.p, clampedCount);
    factorChangeStart = clampedCount;
}

// Appends variable r to the clamped block as a new last row of the factor. The new pivot is the
// diagonal less what the earlier rows explain: for the matrix (4 2; 2 3) the first pivot is 4, the
// row entry 2 / 4 = 0.5, the dot product 1 and the second pivot 2.
void zkLCP_Symmetric::AddClamped(int r, bool useCache) {
    if (clampedCount < factorChangeStart) {
        factorChangeStart = clampedCount;
    }
    SwapVariables(clampedCount, r);
    const int c = clampedCount;
    float* row = factor[c];
    float dot;
    // The cached vectors can stand in for a forward solve only when r is the variable whose row
    // SolveFactored handled last, with the factor unchanged since.
    if (useCache) {
        for (int k = 0; k < c; k++) {
            row[k] = scaledCache[k];
        }
        simdProcessor->DotSum(dot, scaledCache.p, forwardCache.p, c);
    } else {
        simdProcessor->MatXLowerTriangularSolve(factor, work, rowPointers[c], c, 0);
        simdProcessor->Mul(row, work, invDiagonal.p, c);
        simdProcessor->DotSum(dot, row, work, c);
    }
    const float d = rowPointers[c][c] - dot;
    if (d == 0.0f) {
        zkLib::Printf("zkLCP_Symmetric::AddClamped: updating factorization failed\n");
    } else {
        row[c] = d;
        invDiagonal[c] = 1.0f / d;
    }
    clampedCount++;
}

// Takes variable r out by moving the last clamped variable into its place and then correcting the
// factor from r on. The rows before r do not depend on r and stay valid.
void zkLCP_Symmetric::RemoveClamped(int r) {
    if (r < factorChangeStart) {
        factorChangeStart = r;
    }
    clampedCount--;
    const int m = clampedCount;
    // The last row has nothing after it that depends on it, so lowering the count is enough.
    if (r == m) {
        return;
    }
    SwapVariables(r, m);
    float* a = work;
    if (r == 0) {
        // One variable remains, and its pivot is simply its diagonal element.
        if (m == 1) {
            const double diag = rowPointers[0][0];
            if (diag == 0.0) {
                PrintRemoveFailure();
                return;
            }
            factor[0][0] = static_cast<float>(diag);
            invDiagonal[0] = static_cast<float>(1.0 / diag);
            return;
        }
        // With no rows before r the difference can be read from the matrix itself: after the swap,
        // row 0 belongs to the variable moved in and row m to the one taken out.
        a[0] = rowPointers[0][0] - rowPointers[m][m];
        for (int k = 1; k < m; k++) {
            a[k] = rowPointers[0][k] - rowPointers[m][k];
        }
    } else {
        float* v = workY;
        float* row = factor[r];
        // Computes the first r entries of the moved variable's row against the unchanged leading
        // rows, the same calculation as in AddClamped.
        simdProcessor->MatXLowerTriangularSolve(factor, v, rowPointers[r], r, 0);
        simdProcessor->Mul(row, v, invDiagonal.p, r);
        // The replaced row is the last one left, so a new pivot completes the factor and no update
        // of later rows is needed.
        if (r == m - 1) {
            float dot;
            simdProcessor->DotSum(dot, row, v, r);
            const float diag = rowPointers[r][r] - dot;
            if (diag == 0.0f) {
                PrintRemoveFailure();
                return;
            }
            row[r] = diag;
            invDiagonal[r] = 1.0f / diag;
            return;
        }
        for (int k = 0; k < r; k++) {
            // Weighted by the pivots, so that the dot products below yield elements of L·D·Lᵀ.
            v[k] = factor[k][k] * row[k];
        }
        for (int k = r; k < m; k++) {
            // Rebuilds the element (k, r) that the factor now stands for, with the old pivot and
            // column still in place. What it lacks against the matrix goes to a[k], and only row
            // and column r of the remaining block are wrong.
            double sum = k == r ? row[r] : factor[k][r] * row[r];
            const float* lower = factor[k];
            for (int j = 0; j < r; j++) {
                sum += lower[j] * v[j];
            }
            a[k] = static_cast<float>(rowPointers[r][k] - sum);
        }
    }
    // Reuses the storage of v, which was last read in the loop above.
    float* y = workY;
    float* z = workZ;
    // A change of one row and column equals y·yᵀ − z·zᵀ. The diagonal change is halved because it
    // would otherwise count twice: for a[r] = 4, y² − z² is 4.5 − 0.5 = 4.
    y[r] = static_cast<float>((0.5 * a[r] + 1.0) * HALF_SQRT);
    z[r] = static_cast<float>((0.5 * a[r] - 1.0) * HALF_SQRT);
    for (int k = r + 1; k < m; k++) {
        y[k] = z[k] = static_cast<float>(a[k] * HALF_SQRT);
    }
    if (!RankTwoUpdate(r, m, y, z)) {
        PrintRemoveFailure();
    }
}

// y·yᵀ − z·zᵀ added to the factored block from (r, r), update and downdate
// column by column. False on a zero pivot, leaving the factor partly updated.
bool zkLCP_Symmetric::RankTwoUpdate(int r, int m, float* y, float* z) {
    double alphaY = 1.0;
    double alphaZ = -1.0;
    for (int k = r; k < m; k++) {
        const double d = factor[k][k];
        const double py = y[k];
        // The update comes first and the downdate works on its result. With pivot 4, y = 2 and z =
        // 1, dy is 8, alphaY drops to 0.5 and dz is 7.
        const double dy = d + alphaY * py * py;
        if (dy == 0.0) {
            return false;
        }
        const double betaY = py * alphaY / dy;
        alphaY = alphaY * d / dy;
        const double pz = z[k];
        const double dz = dy + alphaZ * pz * pz;
        if (dz == 0.0) {
            return false;
        }
        factor[k][k] = static_cast<float>(dz);
        invDiagonal[k] = static_cast<float>(1.0 / dz);
        const double betaZ = pz * alphaZ / dz;
        alphaZ = alphaZ * dy / dz;
        // Rows in pairs round s to single precision after the first
        // correction; a last odd row keeps it in double until stored.
        int j = k + 1;
        for (; j + 1 < m; j += 2) {
            for (int pair = j; pair < j + 2; pair++) {
                double s = factor[pair][k];
                // y is reduced with the entry as it was before this column's correction, and z
                // with the entry after the update's part; changing the order would give another
                // factor.
                y[pair] = static_cast<float>(y[pair] - py * s);
                s = static_cast<float>(s + betaY * y[pair]);
                z[pair] = static_cast<float>(z[pair] - pz * s);
                s += betaZ * z[pair];
                factor[pair][k] = static_cast<float>(s);
            }
        }
        if (j < m) {
            double s = factor[j][k];
            y[j] = static_cast<float>(y[j] - py * s);
            s += betaY * y[j];
            z[j] = static_cast<float>(z[j] - pz * s);
            s += betaZ * z[j];
            factor[j][k] = static_cast<float>(s);
        }
    }
    return true;
}

// The step of clamped bounded variable k towards the bound its solution
// moves to; false when it moves too little or that side is unbounded.
bool zkLCP_Symmetric::ClampedStep(int k, Step& step) const {
    if (solutionStep[k] < -STEP_EPSILON && !IsLowInfinite(lowBound[k])) {
        // Both quotients are positive for a solution strictly inside its bounds: from 2 towards a
        // low bound of 0 at -0.5 per unit, the step is 4.
        step = {(lowBound[k] - solution[k]) / solutionStep[k], k, -1};
        return true;
    }
    if (solutionStep[k] > STEP_EPSILON && !IsHighInfinite(highBound[k])) {
        step = {(highBound[k] - solution[k]) / solutionStep[k], k, 1};
        return true;
    }
    return false;
}

// Lowers `result` to the first smallest step of the clamped bounded
// variables below it. Four variables at a time, each lane keeping its own
// first strict minimum; of the lanes' minima the smallest wins, on equal
// steps the lowest position, which is the order of a one-by-one scan.
void zkLCP_Symmetric::LimitClamped(Step& result) const {
    // Starts behind the unbounded variables, which have no bound to run into.
    int k = unboundedCount;
#if defined(__SSE2__)
    const int last = clampedCount;
    if (last - k >= 4) {
        const __m128 lowEpsilon = _mm_set1_ps(-STEP_EPSILON);
        const __m128 highEpsilon = _mm_set1_ps(STEP_EPSILON);
        const __m128 lowInfinity = _mm_set1_ps(-LCP_INFINITY);
        const __m128 highInfinity = _mm_set1_ps(LCP_INFINITY);
        const __m128 none = _mm_set1_ps(HUGE_VALF);
        __m128 best = _mm_set1_ps(result.step);
        __m128i bestIndex = _mm_set1_epi32(-1);
        __m128i index = _mm_setr_epi32(k, k + 1, k + 2, k + 3);
        for (; k + 4 <= last; k += 4) {
            const __m128 dir = _mm_loadu_ps(solutionStep.p + k);
            const __m128 low = _mm_loadu_ps(lowBound.p + k);
            const __m128 high = _mm_loadu_ps(highBound.p + k);
            const __m128 down = _mm_and_ps(_mm_cmplt_ps(dir, lowEpsilon), _mm_cmpneq_ps(low, lowInfinity));
            const __m128 up = _mm_and_ps(_mm_cmpgt_ps(dir, highEpsilon), _mm_cmpneq_ps(high, highInfinity));
            // Lanes that do not move down take the high bound here even if they do not move up
            // either; the next selection replaces those with infinity.
            const __m128 bound = _mm_or_ps(_mm_and_ps(down, low), _mm_andnot_ps(down, high));
            const __m128 step = _mm_div_ps(_mm_sub_ps(bound, _mm_loadu_ps(solution.p + k)), dir);
            const __m128 candidate = _mm_or_ps(_mm_and_ps(_mm_or_ps(down, up), step),
                                               _mm_andnot_ps(_mm_or_ps(down, up), none));
            // A strict comparison, so an equal step later in the lane does not displace the
            // earlier one.
            const __m128 lower = _mm_cmplt_ps(candidate, best);
            best = _mm_or_ps(_mm_and_ps(lower, candidate), _mm_andnot_ps(lower, best));
            const __m128i taken = _mm_castps_si128(lower);
            bestIndex = _mm_or_si128(_mm_and_si128(taken, index), _mm_andnot_si128(taken, bestIndex));
            index = _mm_add_epi32(index, _mm_set1_epi32(4));
        }
        alignas(16) float steps[4];
        alignas(16) int positions[4];
        _mm_store_ps(steps, best);
        _mm_store_si128(reinterpret_cast<__m128i*>(positions), bestIndex);
        int chosen = -1;
        for (int lane = 0; lane < 4; lane++) {
            if (positions[lane] < 0) {
                continue;
            }
            if (chosen < 0 || steps[lane] < steps[chosen] ||
                (!(steps[chosen] < steps[lane]) && positions[lane] < positions[chosen])) {
                chosen = lane;
            }
        }
        if (chosen >= 0) {
            // Recomputes the winning step through the scalar path, which also fills in the
            // variable and the side it reaches.
            ClampedStep(positions[chosen], result);
        }
    }
#endif
    // Handles the last variables, or the whole range without SSE2. On equal steps the strict
    // comparison keeps the earlier result.
    for (; k < clampedCount; k++) {
        Step step;
        if (ClampedStep(k, step) && step.step < result.step) {
            result = step;
        }
    }
}

zkLCP_Symmetric::Step zkLCP_Symmetric::LimitStep(int d, float dir) const {
    // Side 0 stands for a residual that reaches zero. The step stays 0 when the driven residual
    // hardly reacts, which makes DriveVariable set the variable aside.
    Step result{0.0f, d, 0};
    if (std::fabs(residualStep[d]) > STEP_EPSILON) {
        result.step = -residual[d] / residualStep[d];
    }
    if (dir < 0.0f) {
        if (!IsLowInfinite(lowBound[d])) {
            const float s = (lowBound[d] - solution[d]) / dir;
            if (s < result.step) {
                result = {s, d, -1};
            }
        }
    } else if (!IsHighInfinite(highBound[d])) {
        const float s = (highBound[d] - solution[d]) / dir;
        if (s < result.step) {
            result = {s, d, 1};
        }
    }
    LimitClamped(result);
    for (int k = clampedCount; k < d; k++) {
        // A variable at its low bound has a residual that should stay at or above zero, and one at
        // its high bound the reverse. When the residual reaches zero the variable has to join the
        // clamped block.
        const bool towardsZero = (boundSide[k] == -1 && residualStep[k] < -STEP_EPSILON) ||
                                 (boundSide[k] == 1 && residualStep[k] > STEP_EPSILON);
        if (!towardsZero) {
            continue;
        }
        // With both bounds practically zero the variable could not move after joining, so its
        // residual may change sign. Variables set aside by DriveVariable are passed over here too.
        if (lowBound[k] >= -BOUND_EPSILON && highBound[k] <= BOUND_EPSILON) {
            continue;
        }
        const float s = -residual[k] / residualStep[k];
        if (s < result.step) {
            result = {s, k, 0};
        }
    }
    return result;
}

// Moves variable i until its residual is zero or it meets a bound, adjusting the clamped variables
// so that their residuals stay zero. Each pass goes as far as the first event that LimitStep
// finds, changes the clamped set there and starts again. False means that the iteration limit was
// used up.
bool zkLCP_Symmetric::DriveVariable(int i) {
    for (int iteration = 0; iteration < iterationLimit; iteration++) {
        const float dir = residual[i] <= 0.0f ? 1.0f : -1.0f;
        solutionStep[i] = dir;
        if (clampedCount > 0) {
            SolveFactored(solutionStep.p, rowPointers[i]);
            // The clamped variables must move by minus the solved vector times dir, so the sign is
            // turned for an upward move and is already right for a downward one.
            if (dir > 0.0f) {
                for (int k = 0; k < clampedCount; k++) {
                    solutionStep[k] = -solutionStep[k];
                }
            }
        }
        // Clamped residuals do not change by construction, so only positions from clampedCount to
        // i need a rate.
        for (int j = clampedCount; j <= i; j++) {
            float dot;
            simdProcessor->DotSum(dot, rowPointers[j], solutionStep.p, clampedCount);
            residualStep[j] = dot + rowPointers[j][i] * solutionStep[i];
        }
        const Step step = LimitStep(i, dir);
        // No progress is possible. The variable is pinned to zero and counted, and true is
        // returned so that Solve goes on with the next one.
        if (step.step <= 0.0f) {
            lowBound[i] = highBound[i] = 0.0f;
            solution[i] = 0.0f;
            boundSide[i] = -1;
            ignoredCount++;
            return true;
        }
        simdProcessor->MulAddConstant(solution.p, step.step, solutionStep.p, clampedCount);
        solution[i] += step.step * solutionStep[i];
        for (int k = clampedCount; k <= i; k++) {
            residual[k] += step.step * residualStep[k];
        }
        const int limit = step.limit;
        // Side and residual are stored before the set changes, because AddClamped and
        // RemoveClamped swap positions and limit may then name another variable.
        boundSide[limit] = step.side;
        if (step.side == 0) {
            residual[limit] = 0.0f;
            // The caches hold the solve for row i, so they fit only when the driven variable
            // itself is added.
            AddClamped(limit, limit == i);
        } else {
            // Set to the bound itself rather than left at the accumulated sum, which may be off by
            // rounding.
            solution[limit] = step.side < 0 ? lowBound[limit] : highBound[limit];
            if (limit != i) {
                RemoveClamped(limit);
            }
        }
        if (limit == i) {
            return true;
        }
    }
    return false;
}

// Scales the bounds of the trailing variables by values solved before them. The earlier results
// are first written to x in the caller's order, since boundScaleIndex refers to that order. Bounds
// of -0.5 and 0.5 with a value of -20 become -10 and 10, and an infinite bound stays infinite.
void zkLCP_Symmetric::ApplyBoundScales(zkVecX& x, int scaledStart, int n) {
    for (int j = 0; j < scaledStart; j++) {
        x[permutation[j]] = solution[j];
    }
    for (int j = scaledStart; j < n; j++) {
        const float s = x[boundScaleIndex[j]];
        if (!IsLowInfinite(lowBound[j])) {
            lowBound[j] = -std::fabs(lowBound[j] * s);
        }
        if (!IsHighInfinite(highBound[j])) {
            highBound[j] = std::fabs(highBound[j] * s);
        }
    }
}

// permutation[j] is the original index of the variable now at position j. Positions before i are
// already restored, so the search starts at i: 2, 0, 1 becomes 0, 2, 1 and then 0, 1, 2. The
// permutation is used up on the way.
void zkLCP_Symmetric::RestoreMatrix(int n) {
    for (int i = 0; i < n; i++) {
        int j = i;
        while (permutation[j] != i) {
            j++;
        }
        if (j != i) {
            SwapColumns(matrix, n, i, j);
            std::swap(permutation[i], permutation[j]);
        }
    }
}

bool zkLCP_Symmetric::Solve(zkMatX& A, zkVecX& x, const zkVecX& b, const zkVecX& lo, const zkVecX& hi,
                            const int* scaleIndex) {
    const int n = A.numRows;
    ignoredCount = 0;
    unsolvedCount = 0;
    if (n <= 0) {
        return true;
    }
    const int stride = A.numColumns;
    const int vectorFloats = RoundUp4(n);
    // Added up in 64 bits because the product of rows and stride can pass the int range; the limit
    // below keeps even the size in bytes within it.
    const int64_t totalFloats = static_cast<int64_t>(n) * stride + static_cast<int64_t>(WORK_VECTORS) * vectorFloats;
    if (totalFloats > INT32_MAX / 4) {
        zkLib::FatalError("zkLCP_Symmetric::Solve: %d variables are too many", n);
    }
    zkKernelScratch<float, STACK_FLOATS> floats(static_cast<int>(totalFloats));
    zkKernelScratch<float*, STACK_INDEXES> pointers(n);
    zkKernelScratch<int, STACK_INDEXES> indexes(3 * n);
    // The vectors start at zero, padding included. Of the factor only the
    // diagonal is cleared: a failed update leaves its pivot as it was, and
    // every other entry is written before it is read (a row when its
    // variable is clamped, the columns below it by the updates).
    std::memset(floats.Get(), 0, static_cast<size_t>(WORK_VECTORS) * vectorFloats * sizeof(float));

    float* next = floats.Get();
    auto take = [&next, vectorFloats](zkVecX& vector, int size) {
        vector.SetData(size, next);
        next += vectorFloats;
    };
    take(solution, n);
    take(residual, n);
    take(rhs, n);
    take(lowBound, n);
    take(highBound, n);
    take(solutionStep, n);
    take(residualStep, n);
    take(invDiagonal, n);
    take(forwardCache, n);
    take(scaledCache, n);
    work = next;
    workY = next + vectorFloats;
    workZ = next + 2 * vectorFloats;
    next += 3 * vectorFloats;
    factor.SetData(n, stride, next);
    for (int i = 0; i < n; i++) {
        factor[i][i] = 0.0f;
    }
    matrix.SetData(n, stride, A.mat);

    // These pointers lead into scratch storage of this call and must not be used after it returns.
    rowPointers = pointers.Get();
    permutation = indexes.Get();
    boundSide = permutation + n;
    boundScaleIndex = scaleIndex != nullptr ? boundSide + n : nullptr;
    for (int i = 0; i < n; i++) {
        rhs[i] = b[i];
        lowBound[i] = lo[i];
        highBound[i] = hi[i];
        rowPointers[i] = A[i];
        permutation[i] = i;
        boundSide[i] = 0;
        if (boundScaleIndex != nullptr) {
            boundScaleIndex[i] = scaleIndex[i];
        }
    }

    unboundedCount = 0;
    for (int i = 0; i < n; i++) {
        if (IsLowInfinite(lowBound[i]) && IsHighInfinite(highBound[i])) {
            SwapVariables(unboundedCount, i);
            unboundedCount++;
        }
    }
    int scaledStart = n;
    if (boundScaleIndex != nullptr) {
        // Runs downwards, so the variable swapped into position i has already been examined and
        // found to need no scaling. Scaled variables end up last, when the values they depend on
        // have been solved.
        for (int i = n - 1; i >= unboundedCount; i--) {
            if (boundScaleIndex[i] >= 0 && (!IsLowInfinite(lowBound[i]) || !IsHighInfinite(highBound[i]))) {
                scaledStart--;
                SwapVariables(scaledStart, i);
            }
        }
    }

    if (x.size < n) {
        x.SetSize(n);
    }
    clampedCount = unboundedCount;
    if (unboundedCount > 0) {
        factorChangeStart = 0;
        for (int r = 0; r < clampedCount; r++) {
            for (int c = 0; c < clampedCount; c++) {
                factor[r][c] = rowPointers[r][c];
            }
        }
        // The unbounded variables are factored as one block and solved with the bounded ones at
        // zero. On failure no result is written to x, but the columns swapped so far still have to
        // be put back.
        if (!simdProcessor->MatXFactorLDLT(factor, invDiagonal, clampedCount)) {
            zkLib::Printf("zkLCP_Symmetric::Solve: unbounded factorization failed\n");
            RestoreMatrix(n);
            return false;
        }
        SolveFactored(solution.p, rhs.p);
        // If every variable is unbounded, each swap above was of a position with itself, so x is
        // in order and the matrix needs no restoring.
        if (unboundedCount == n) {
            for (int k = 0; k < n; k++) {
                x[k] = solution[k];
            }
            return true;
        }
    }

    const char* failure = nullptr;
    int i = unboundedCount;
    for (; i < n; i++) {
        // The next variable brings a new right-hand side, so nothing in the forward cache may be
        // reused.
        factorChangeStart = 0;
        if (i == scaledStart) {
            ApplyBoundScales(x, scaledStart, n);
        }
        float dot;
        simdProcessor->DotSum(dot, rowPointers[i], solution.p, i);
        // The residual with variable i still at zero; positions after i are zero as well and can
        // be left out of the sum.
        residual[i] = dot - rhs[i];
        // Zero already fits at the low bound: with a low bound of 0, a dot product of 1 and a
        // right-hand side of -3, the residual is 4 and nothing has to move.
        if (lowBound[i] >= -BOUND_EPSILON && residual[i] >= -BOUND_EPSILON) {
            boundSide[i] = -1;
            continue;
        }
        if (highBound[i] <= BOUND_EPSILON && residual[i] <= BOUND_EPSILON) {
            boundSide[i] = 1;
            continue;
        }
        if (std::fabs(residual[i]) <= BOUND_EPSILON) {
            boundSide[i] = 0;
            // The residual is already zero, so the variable joins without moving. Its row has not
            // been through SolveFactored, hence no cache.
            AddClamped(i, false);
            continue;
        }
        if (!DriveVariable(i)) {
            failure = FormatTemp("max iterations %d", iterationLimit);
            break;
        }
    }

    if (ignoredCount > 0 && lcp_showFailures.GetBool()) {
        zkLib::Printf("zkLCP_Symmetric::Solve: %d of %d bounded variables ignored\n", ignoredCount,
                      n - unboundedCount);
    }
    if (failure != nullptr) {
        unsolvedCount = n - i;
        if (lcp_showFailures.GetBool()) {
            zkLib::Printf("zkLCP_Symmetric::Solve: %s (%d of %d bounded variables ignored)\n", failure, n - i,
                          n - unboundedCount);
        }
        // The variable that ran out of iterations and those after it are returned as zero; the
        // earlier ones keep the values they have reached.
        for (int k = i; k < n; k++) {
            solution[k] = 0.0f;
        }
    }
    for (int k = 0; k < n; k++) {
        x[permutation[k]] = solution[k];
    }
    // Has to follow the loop above, which still needs the permutation to write x in the caller's
    // order.
    RestoreMatrix(n);
    return true;
}
