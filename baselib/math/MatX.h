#ifndef BASELIB_MATH_MATX_H
#define BASELIB_MATH_MATX_H

// Matrices whose size is chosen at run time, row-major with no gap between
// rows: element (r, c) is mat[r * numColumns + c], so numColumns is also the
// row stride. The storage kinds and rules are those of zkVecX (owned,
// temporary from the matrix pool, or outside with alloced == -1).

#include <cstddef>
#include <type_traits>

#include "baselib/math/VecX.h"

class zkMatX {
public:
    int numRows;     // 4 bytes
    int numColumns;  // 4 bytes
    int alloced;     // 4 bytes: floats of storage, -1 for outside storage
    float* mat;      // 8 bytes, at offset 16: the elements, row after row

    static zkTempFloatPool tempPool;

    zkMatX() : numRows(0), numColumns(0), alloced(0), mat(nullptr) {}
    // A rows x columns matrix in owned storage; contents unset.
    zkMatX(int rows, int columns);
    // A matrix over outside storage of at least rows x columns floats.
    zkMatX(int rows, int columns, float* data);
    ~zkMatX();

    zkMatX(const zkMatX&) = delete;
    zkMatX& operator=(const zkMatX&) = delete;

    // Owned storage for rows x columns elements; as zkVecX::SetSize.
    void SetSize(int rows, int columns);
    // Points the matrix at outside storage; frees any owned block.
    void SetData(int rows, int columns, float* data);
    // Points the matrix at a slice of the temporary matrix pool; frees any
    // owned block.
    void SetTempSize(int rows, int columns);

    int GetNumRows() const { return numRows; }
    int GetNumColumns() const { return numColumns; }
    // Row r, so that m[r][c] is element (r, c).
    const float* operator[](int row) const { return mat + row * numColumns; }
    float* operator[](int row) { return mat + row * numColumns; }
    // Keeps the top-left block; new elements are zeroed when makeZero. Owned
    // storage grows only when needed; outside storage is rearranged in place
    // (the caller vouches for its size).
    void ChangeSize(int rows, int columns, bool makeZero = false);
    // In-place LU factorisation with partial pivoting when `index` is given
    // (it receives the row permutation); false on a zero pivot. `det`, when
    // given, receives the determinant.
    bool LUFactor(int* index, float* det = nullptr);
    // Solves with the factors of LUFactor; sums in double.
    void LUSolve(zkVecX& x, const zkVecX& b, const int* index) const;
    // False (unchanged) when singular.
    bool InvertSelf();
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return mat; }
    float* ToFloatPtr() { return mat; }

private:
    // rows x columns, refused when it does not fit an int.
    static int ElementCount(int rows, int columns, const char* caller);
};

static_assert(sizeof(zkMatX) == 24);
static_assert(offsetof(zkMatX, numRows) == 0 && offsetof(zkMatX, numColumns) == 4);
static_assert(offsetof(zkMatX, alloced) == 8 && offsetof(zkMatX, mat) == 16);
static_assert(std::is_standard_layout_v<zkMatX>);

#endif
