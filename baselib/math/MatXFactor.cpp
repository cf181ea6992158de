// Resizing, LU factorisation, solving, inversion and text of the
// variable-size matrices (and the text of zkVecX).

#include <cmath>
#include <cstring>
#include <utility>

#include "baselib/math/MatX.h"
#include "baselib/memory/Heap.h"
#include "baselib/simd/KernelScratch.h"
#include "baselib/text/Str.h"

namespace {

// Floats of InvertSelf's copy kept on the stack (a 32×32 matrix); larger
// matrices use the heap.
constexpr int INVERT_STACK_FLOATS = 1024;
constexpr int INVERT_STACK_ROWS = 64;

}  // namespace

// Rows lie packed at the column count, so a new count shifts every kept row but the first. The
// in-place moves are ordered so that no row is overwritten before it has been moved itself.
void zkMatX::ChangeSize(int rows, int columns, bool makeZero) {
    const int count = ElementCount(rows, columns, "zkMatX::ChangeSize");
    const int needed = zkFloatStorage::RoundedCount(count);
    const int oldRows = numRows;
    const int oldColumns = numColumns;
    if (alloced == zkFloatStorage::OUTSIDE || (mat != nullptr && needed <= alloced)) {
        const int keptRows = rows < oldRows ? rows : oldRows;
        if (columns < oldColumns) {
            // Rows move toward the start, so the lowest goes first: from 4 to 3 columns, row 1
            // moves from offset 4 to 3, then row 2 from 8 to 6.
            for (int r = 1; r < keptRows; r++) {
                std::memmove(mat + r * columns, mat + r * oldColumns, sizeof(float) * columns);
            }
        } else if (columns > oldColumns) {
            // Rows move toward the end, so the last goes first: from 2 to 3 columns, row 2 must
            // leave offset 4 for 6 before row 1 is written at 3 and 4.
            for (int r = keptRows - 1; r >= 0; r--) {
                if (makeZero) {
                    for (int c = columns - 1; c >= oldColumns; c--) {
                        mat[r * columns + c] = 0.0f;
                    }
                }
                std::memmove(mat + r * columns, mat + r * oldColumns, sizeof(float) * oldColumns);
            }
        }
        if (makeZero && rows > oldRows) {
            std::memset(mat + oldRows * columns, 0, sizeof(float) * (rows - oldRows) * columns);
        }
    } else {
        float* fresh = static_cast<float*>(Mem_Alloc16(static_cast<int>(needed * sizeof(float))));
        if (makeZero) {
            std::memset(fresh, 0, sizeof(float) * needed);
        }
        const int keptRows = rows < oldRows ? rows : oldRows;
        const int keptColumns = columns < oldColumns ? columns : oldColumns;
        for (int r = 0; r < keptRows; r++) {
            std::memcpy(fresh + r * columns, mat + r * oldColumns, sizeof(float) * keptColumns);
        }
        zkFloatStorage::Release(mat, alloced);
        mat = fresh;
        alloced = needed;
    }
    numRows = rows;
    numColumns = columns;
    // Clears the padding between the element count and the rounded size, whatever makeZero says.
    for (int i = count; i < needed; i++) {
        mat[i] = 0.0f;
    }
}

// Leaves U on and above the diagonal and the multipliers of L below it; L's own diagonal of ones
// is implied. With an index, [1 2; 3 4] swaps its rows, stores the multiplier 1/3 and ends with
// pivots 3 and 2/3, index {1, 0} and determinant -(3 * 2/3) = -2. A false return leaves the matrix
// partly factored and det unwritten.
bool zkMatX::LUFactor(int* index, float* det) {
    const int n = numRows < numColumns ? numRows : numColumns;
    if (index != nullptr) {
        for (int i = 0; i < numRows; i++) {
            index[i] = i;
        }
    }
    double sign = 1.0;
    for (int i = 0; i < n; i++) {
        int pivot = i;
        if (index != nullptr) {
            float largest = std::fabs((*this)[i][i]);
            for (int r = i + 1; r < numRows; r++) {
                if (std::fabs((*this)[r][i]) > largest) {
                    largest = std::fabs((*this)[r][i]);
                    pivot = r;
                }
            }
        }
        // Without an index no rows are exchanged, so a zero on the diagonal fails even for an
        // invertible matrix such as [0 1; 1 0].
        if ((*this)[pivot][i] == 0.0f) {
            return false;
        }
        if (pivot != i) {
            // Whole rows are swapped, stored multipliers included, so that L stays in step with
            // index.
            std::swap_ranges((*this)[pivot], (*this)[pivot] + numColumns, (*this)[i]);
            std::swap(index[pivot], index[i]);
            sign = -sign;
        }
        const float diagonal = (*this)[i][i];
        const float* pivotRow = (*this)[i];
        for (int k = i + 1; k < numRows; k++) {
            float* row = (*this)[k];
            row[i] /= diagonal;
            for (int l = i + 1; l < numColumns; l++) {
                row[l] -= pivotRow[l] * row[i];
            }
        }
    }
    if (det != nullptr) {
        double product = sign;
        for (int i = 0; i < n; i++) {
            product *= (*this)[i][i];
        }
        *det = static_cast<float>(product);
    }
    return true;
}

// Forward substitution through L, then back substitution through U, for a square matrix. x must
// already hold numRows elements. When index is given, x must not share storage with b, whose
// elements are read out of order while x is being filled.
void zkMatX::LUSolve(zkVecX& x, const zkVecX& b, const int* index) const {
    const int n = numRows;
    for (int i = 0; i < n; i++) {
        double sum = index != nullptr ? b[index[i]] : b[i];
        const float* row = (*this)[i];
        for (int j = 0; j < i; j++) {
            sum -= row[j] * x[j];
        }
        x[i] = static_cast<float>(sum);
    }
    for (int i = n - 1; i >= 0; i--) {
        const float* row = (*this)[i];
        double sum = x[i];
        for (int j = i + 1; j < n; j++) {
            sum -= row[j] * x[j];
        }
        x[i] = static_cast<float>(sum / row[i]);
    }
}

namespace {

// Columns of the inverse solved side by side: each keeps its own sums in
// exactly the order LUSolve adds them, so every column comes out bit for bit
// as LUSolve gives it, but the independent sums overlap instead of waiting
// on one another.
constexpr int SOLVE_COLUMNS = 4;

// Solves lu · x = e_c for the columns c = first … first + count - 1 (count at
// most SOLVE_COLUMNS) into column c of out; x holds n rows of SOLVE_COLUMNS.
void SolveUnitColumns(const zkMatX& lu, const int* index, int first, int count, float* x, zkMatX& out) {
    const int n = lu.GetNumRows();
    for (int i = 0; i < n; i++) {
        const float* row = lu[i];
        double sum[SOLVE_COLUMNS];
        for (int k = 0; k < SOLVE_COLUMNS; k++) {
            // Row i of the permuted unit column is 1 where index[i] names that column. In a short
            // last group the surplus lanes match no row and are solved but not copied out: with n
            // = 6 the second group starts at 4, and lanes 2 and 3 look for columns 6 and 7.
            sum[k] = index[i] == first + k ? 1.0 : 0.0;
        }
        for (int j = 0; j < i; j++) {
            const float* xj = x + j * SOLVE_COLUMNS;
            for (int k = 0; k < SOLVE_COLUMNS; k++) {
                sum[k] -= row[j] * xj[k];
            }
        }
        for (int k = 0; k < SOLVE_COLUMNS; k++) {
            x[i * SOLVE_COLUMNS + k] = static_cast<float>(sum[k]);
        }
    }
    for (int i = n - 1; i >= 0; i--) {
        const float* row = lu[i];
        double sum[SOLVE_COLUMNS];
        for (int k = 0; k < SOLVE_COLUMNS; k++) {
            sum[k] = x[i * SOLVE_COLUMNS + k];
        }
        for (int j = i + 1; j < n; j++) {
            const float* xj = x + j * SOLVE_COLUMNS;
            for (int k = 0; k < SOLVE_COLUMNS; k++) {
                sum[k] -= row[j] * xj[k];
            }
        }
        for (int k = 0; k < SOLVE_COLUMNS; k++) {
            x[i * SOLVE_COLUMNS + k] = static_cast<float>(sum[k] / row[i]);
        }
    }
    for (int r = 0; r < n; r++) {
        for (int k = 0; k < count; k++) {
            out[r][first + k] = x[r * SOLVE_COLUMNS + k];
        }
    }
}

}  // namespace

// Factors a copy, so a singular matrix stays as it was and the inverse can be written here while
// the factors are still being read. The matrix must be square.
bool zkMatX::InvertSelf() {
    const int n = numRows;
    const int count = n * numColumns;
    // One scratch block holds the copy first, then the n rows of SOLVE_COLUMNS working values.
    zkKernelScratch<float, INVERT_STACK_FLOATS> copyStorage(count + SOLVE_COLUMNS * n);
    zkKernelScratch<int, INVERT_STACK_ROWS> indexStorage(n);
    float* copyData = copyStorage.Get();
    std::memcpy(copyData, mat, sizeof(float) * count);
    zkMatX lu(n, numColumns, copyData);
    int* index = indexStorage.Get();
    if (!lu.LUFactor(index)) {
        return false;
    }
    float* x = copyData + count;
    for (int c = 0; c < n; c += SOLVE_COLUMNS) {
        SolveUnitColumns(lu, index, c, n - c < SOLVE_COLUMNS ? n - c : SOLVE_COLUMNS, x, *this);
    }
    return true;
}

const char* zkMatX::ToString(int precision) const {
    return zkStr::FormatFloatArray(mat, numRows * numColumns, precision);
}

const char* zkVecX::ToString(int precision) const {
    return zkStr::FormatFloatArray(p, size, precision);
}
