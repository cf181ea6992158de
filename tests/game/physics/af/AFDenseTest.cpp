// The small dense products of the tree solver: for every shape, fixed-size
// or not, each sum starts at 0 and adds its terms in ascending order, so the
// results equal plain single-precision loops bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/physics/af/AF_Dense.h"

namespace {

// Values of mixed sign and magnitude, so that another summation order
// would round differently.
float MixedValue(std::mt19937& random) {
    // Draws a value in [-1, 1) and scales it by a power of two from 1/16 to 16. The scaling is
    // exact, so 0.75 can become 0.046875 or 12 with its mantissa bits kept.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-4, 4);
    return std::ldexp(unit(random), exponent(random));
}

void Fill(zkMatX& m, int rows, int columns, std::mt19937& random) {
    m.SetSize(rows, columns);
    for (int i = 0; i < rows * columns; i++) {
        m.mat[i] = MixedValue(random);
    }
}

// Callers here pass LARGEST whatever the shape, so the vectors reach past the shape under test.
std::vector<float> Values(int count, std::mt19937& random) {
    std::vector<float> v(static_cast<size_t>(count));
    for (float& x : v) {
        x = MixedValue(random);
    }
    return v;
}

// Compares the stored bytes because == would take 0 and -0 as equal, and this test must tell them
// apart.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Row i (or column i) of m times x, summed from 0 in ascending order.
float PlainDot(const zkMatX& m, int i, const std::vector<float>& x, bool transposed) {
    // Starting from 0 and not from the first term matters for signed zeros: a lone term of -0
    // gives 0 + -0 = +0.
    float sum = 0.0f;
    // A transposed product walks down a column. For a 2x5 matrix it has 2 terms for each of the 5
    // results, while the plain product has 5 terms for each of 2.
    const int terms = transposed ? m.numRows : m.numColumns;
    for (int k = 0; k < terms; k++) {
        sum += (transposed ? m[k][i] : m[i][k]) * x[static_cast<size_t>(k)];
    }
    return sum;
}

constexpr int LARGEST = 8;  // past the fixed sizes (1 to 6) into the general loops

TEST(AFDense, VectorProductsEqualPlainLoopsForEveryShape) {
    // A fixed seed repeats the same draws on each run of a build, so a failing shape can be
    // reproduced.
    std::mt19937 random(7);
    for (int rows = 1; rows <= LARGEST; rows++) {
        for (int columns = 1; columns <= LARGEST; columns++) {
            zkMatX m;
            Fill(m, rows, columns, random);
            const std::vector<float> x = Values(LARGEST, random);
            // These starting values do two jobs: they are the y that the add and subtract forms
            // work on, and the marker for entries that must stay untouched.
            const std::vector<float> old = Values(LARGEST, random);
            // The plain product also starts from the old values, which shows that it overwrites
            // its result and does not add to it.
            std::vector<float> set(old);
            std::vector<float> sub(old);
            std::vector<float> addT(old);
            std::vector<float> subT(old);
            AFDense::MultiplyVec(set.data(), m, x.data());
            AFDense::MultiplySubVec(sub.data(), m, x.data());
            AFDense::TransposeMultiplyAddVec(addT.data(), m, x.data());
            AFDense::TransposeMultiplySubVec(subT.data(), m, x.data());
            for (int i = 0; i < LARGEST; i++) {
                const size_t at = static_cast<size_t>(i);
                // For a 3x5 matrix the plain products may write entries 0 to 2 and the transposed
                // ones 0 to 4. The entries after those must still hold the old bits, which catches
                // a write past the result.
                const bool row = i < rows;
                const bool column = i < columns;
                const std::string where = std::to_string(rows) + "x" + std::to_string(columns) + " [" +
                                          std::to_string(i) + "]";
                EXPECT_TRUE(SameBits(set[at], row ? PlainDot(m, i, x, false) : old[at])) << "a x " << where;
                // The whole dot product is summed first and then subtracted once. Subtracting term
                // by term from the old value would round differently and fail the bit comparison.
                EXPECT_TRUE(SameBits(sub[at], row ? old[at] - PlainDot(m, i, x, false) : old[at]))
                    << "y - a x " << where;
                EXPECT_TRUE(SameBits(addT[at], column ? old[at] + PlainDot(m, i, x, true) : old[at]))
                    << "y + a^T x " << where;
                EXPECT_TRUE(SameBits(subT[at], column ? old[at] - PlainDot(m, i, x, true) : old[at]))
                    << "y - a^T x " << where;
            }
        }
    }
}

TEST(AFDense, MatrixProductsEqualPlainLoopsForEveryShape) {
    std::mt19937 random(11);
    for (int rows = 1; rows <= LARGEST; rows++) {
        for (int columns = 1; columns <= LARGEST; columns++) {
            // 1, 3 and 6 columns fall within the fixed sizes and 7 goes past them, so both kinds
            // of loop meet each shape of the left matrix.
            for (const int other : {1, 3, 6, 7}) {
                zkMatX a;
                zkMatX b;
                zkMatX bt;
                Fill(a, rows, columns, random);
                // The right factors differ in height: b needs as many rows as a has columns, bt as
                // many as a has rows. With a of 2x5 and 3 other columns, b is 5x3 and gives a 2x3
                // product, while bt is 2x3 and gives a 5x3 one.
                Fill(b, columns, other, random);
                Fill(bt, rows, other, random);
                zkMatX product;
                zkMatX transposed;
                AFDense::Multiply(product, a, b);
                AFDense::TransposeMultiply(transposed, a, bt);
                // The results were not sized here, so their dimensions must come from the calls. A
                // wrong size ends the test before the loops below index into them.
                ASSERT_EQ(product.numRows, rows);
                ASSERT_EQ(product.numColumns, other);
                ASSERT_EQ(transposed.numRows, columns);
                ASSERT_EQ(transposed.numColumns, other);
                for (int i = 0; i < rows; i++) {
                    for (int j = 0; j < other; j++) {
                        float sum = 0.0f;
                        for (int k = 0; k < columns; k++) {
                            sum += a[i][k] * b[k][j];
                        }
                        EXPECT_TRUE(SameBits(product[i][j], sum)) << rows << "x" << columns << " (" << i << ", " << j << ")";
                    }
                }
                for (int i = 0; i < columns; i++) {
                    for (int j = 0; j < other; j++) {
                        float sum = 0.0f;
                        for (int k = 0; k < rows; k++) {
                            // Indexing a by [k][i] reads its column i, which gives the transposed
                            // product without building a transposed matrix.
                            sum += a[k][i] * bt[k][j];
                        }
                        EXPECT_TRUE(SameBits(transposed[i][j], sum))
                            << "transposed " << rows << "x" << columns << " (" << i << ", " << j << ")";
                    }
                }
            }
        }
    }
}

}  // namespace
