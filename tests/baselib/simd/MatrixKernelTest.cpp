// The matrix kernels against plain reference loops written from their
// contract: which sums are single precision, which accumulate in double, in
// what order. Results must match bit for bit, so a kernel that sums in the
// wrong order or precision fails here rather than hiding in a tolerance.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/simd/KernelTestRandom.h"
#include "tests/baselib/simd/ProcessorScope.h"

namespace {

// Outputs are given this many extra slots past their end, filled with SENTINEL, so a store that
// runs over the end lands in memory the test owns and can inspect instead of corrupting the heap.
constexpr int GUARD = 4;
// The pattern is a NaN, which compares unequal even to itself, so checks on it go through
// SameFloatBits rather than EXPECT_EQ.
const float SENTINEL = std::bit_cast<float>(0x7FC0BEEFu);
// Placed where a kernel must not look: arithmetic on a NaN gives a NaN, so one stray read spreads
// into the result and breaks the bit comparison. One test also uses it as a pivot.
const float NOT_READ = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------
// Reference definitions.

// Single-precision sum of the products in ascending order, starting with
// the first product; 0 for no terms.
float PlainSingleSum(const std::vector<float>& products) {
    if (products.empty()) {
        return 0.0f;
    }
    // Starting from the first product instead of 0 keeps the sign of zero: a lone product of -0
    // stays -0, while 0 + -0 would give +0 and differ in its bits.
    float sum = products[0];
    for (size_t k = 1; k < products.size(); k++) {
        sum = sum + products[k];
    }
    return sum;
}

// Double-precision sum of single-precision products, rounded once.
float PlainDoubleSum(const std::vector<float>& products) {
    // Needs at least one product, as the first is read without a check; callers use it for seven
    // terms or more. The products were already rounded to single precision when they were formed,
    // so only the additions gain from double.
    double sum = products[0];
    for (size_t k = 1; k < products.size(); k++) {
        sum = sum + static_cast<double>(products[k]);
    }
    return static_cast<float>(sum);
}

int Mod4(int value) {
    // The % operator keeps the sign of the dividend, so a negative value needs the extra + 4: for
    // m = 3 the index 2 - m is -1, -1 % 4 is -1, and the result is 3. For m = 6 it is -4, which
    // gives 0.
    return ((value % 4) + 4) % 4;
}

// The DotSum summation for four or more products, unrounded: partial sums
// start as p0..p3, passes of eight while j < count - 7, the rest added from
// the highest product down, product j + m to partial sum (2 - m) mod 4.
double DotSumSummation(const std::vector<float>& p) {
    const int count = static_cast<int>(p.size());
    // Reads four products unconditionally, so fewer than four is out of range. The forward solve
    // and the factorisation switch to this sum from row or column 4 on, where four products exist.
    double s[4] = {p[0], p[1], p[2], p[3]};
    int j = 4;
    // With 12 products 4 < 5 holds, so one pass takes products 4 to 11 and no tail is left. With
    // 11 products 4 < 4 fails and all seven remaining products go to the tail, which is the
    // longest it gets.
    while (j < count - 7) {
        for (int m = 0; m < 4; m++) {
            s[m] += p[j + m];
        }
        for (int m = 0; m < 4; m++) {
            s[m] += p[j + 4 + m];
        }
        j += 8;
    }
    // For 11 products m runs from 6 down to 0: product 10 goes to partial sum 0, 9 to 1, 8 to 2, 7
    // to 3, 6 to 0, 5 to 1 and 4 to 2. The descending order matters, because two products that
    // share a partial sum are rounded in that sequence.
    for (int m = count - j - 1; m >= 0; m--) {
        s[Mod4(2 - m)] += p[j + m];
    }
    // The partial sums are joined from the last to the first. Another grouping can round
    // differently, so these brackets are part of the contract.
    return ((s[3] + s[2]) + s[1]) + s[0];
}

// The pivot sum of the factorisation for four or more products: passes of
// four while j < count - 3, then the same tail rule.
double PivotSummation(const std::vector<float>& p) {
    const int count = static_cast<int>(p.size());
    double s[4] = {p[0], p[1], p[2], p[3]};
    int j = 4;
    // The shorter passes change where products land. With eight products this loop adds product 4
    // to partial sum 0 and product 6 to sum 2, while DotSumSummation leaves all four to its tail
    // and adds product 4 to sum 2 and product 6 to sum 0. The two functions are therefore not
    // interchangeable.
    while (j < count - 3) {
        for (int m = 0; m < 4; m++) {
            s[m] += p[j + m];
        }
        j += 4;
    }
    // At most three products are left here, so m is 2 at most and partial sum 3 gets nothing from
    // the tail. With seven products, product 6 goes to sum 0, 5 to sum 1 and 4 to sum 2.
    for (int m = count - j - 1; m >= 0; m--) {
        s[Mod4(2 - m)] += p[j + m];
    }
    return ((s[3] + s[2]) + s[1]) + s[0];
}

// A dense row-major matrix for the references.
struct Dense {
    int rows;
    int columns;
    std::vector<float> data;
    // Element (r, c) sits at r * columns + c with no padding between rows, the same layout that
    // Load copies into a zkMatX. Indices are not checked.
    float at(int r, int c) const { return data[static_cast<size_t>(r * columns + c)]; }
    float& at(int r, int c) { return data[static_cast<size_t>(r * columns + c)]; }
};

// Solves L·x = b from row skip down, taking the diagonal of L as 1 without reading it. The entries
// x[0] to x[skip - 1] are inputs, the unknowns already solved; with skip >= n nothing is written.
void ReferenceForwardSolve(const Dense& L, std::vector<float>& x, const std::vector<float>& b, int n, int skip) {
    for (int i = skip; i < n; i++) {
        // The precision depends on both the order and the row: below order 8 each row is summed in
        // single precision, and from order 8 on only rows 0 to 3 are. Row 4 can therefore give
        // different bits for n = 7 and n = 8.
        if (n < 8 || i < 4) {
            float sum = b[i];
            for (int j = 0; j < i; j++) {
                sum = sum - L.at(i, j) * x[j];
            }
            x[i] = sum;
        } else {
            std::vector<float> products;
            for (int j = 0; j < i; j++) {
                products.push_back(L.at(i, j) * x[j]);
            }
            const double S = DotSumSummation(products);
            // Written as -(S - b) because of the sign of zero: when S equals b the difference is
            // +0 and the negation makes it -0, whereas b - S would give +0. The subtraction is
            // done in double and rounded once at the store.
            x[i] = static_cast<float>(-(S - b[i]));
        }
    }
}

// Solves the transposed system, so row i of the equations reads column i of L below the diagonal.
// Work runs from the last unknown to the first, because each unknown depends on those after it.
void ReferenceBackSolve(const Dense& L, std::vector<float>& x, const std::vector<float>& b, int n) {
    // Order 0 has to leave before the next branch, which reads b[n - 1].
    if (n <= 0) {
        return;
    }
    if (n <= 7) {
        x[n - 1] = b[n - 1];
        for (int i = n - 2; i >= 0; i--) {
            float sum = b[i];
            // The small orders subtract from the highest row down, the opposite direction to the
            // larger orders below. In single precision this order shows up in the result.
            for (int k = n - 1; k >= i + 1; k--) {
                sum = sum - x[k] * L.at(k, i);
            }
            x[i] = sum;
        }
        return;
    }
    // Unknowns are taken in groups of four from the end, and what does not fill a group is left to
    // the last loop. For n = 10 the groups are rows 6 to 9 and then 2 to 5, and rows 1 and 0
    // remain.
    for (int block = 0; block < n / 4; block++) {
        const int t = n - 1 - 4 * block;
        // rows t - 3 .. t
        double value[4];
        for (int r = 0; r < 4; r++) {
            value[r] = b[t - 3 + r];
        }
        for (int k = t + 1; k < n; k++) {
            for (int r = 0; r < 4; r++) {
                // Storing the product in a float rounds it before the double subtraction.
                // Subtracting the unrounded double product would give other bits. The factors x[k]
                // are the rounded unknowns of the groups already solved, taken in ascending k.
                const float product = x[k] * L.at(k, t - 3 + r);
                value[r] -= product;
            }
        }
        // Inside a group the rules differ from those for the rows below it: products are formed in
        // double, and the unknowns are passed on unrounded. They are rounded only when stored to
        // x, so using x[t] in place of xt here would change the result.
        const double xt = value[3];
        const double xt1 = value[2] - static_cast<double>(L.at(t, t - 1)) * xt;
        const double xt2 = (value[1] - static_cast<double>(L.at(t, t - 2)) * xt) -
                           static_cast<double>(L.at(t - 1, t - 2)) * xt1;
        const double xt3 = ((value[0] - static_cast<double>(L.at(t, t - 3)) * xt) -
                            static_cast<double>(L.at(t - 1, t - 3)) * xt1) -
                           static_cast<double>(L.at(t - 2, t - 3)) * xt2;
        x[t] = static_cast<float>(xt);
        x[t - 1] = static_cast<float>(xt1);
        x[t - 2] = static_cast<float>(xt2);
        x[t - 3] = static_cast<float>(xt3);
    }
    // Takes the n % 4 unknowns at the top one at a time. Each reads the rounded values of all
    // later unknowns, including leftover ones just solved, so i has to run downward.
    for (int i = n % 4 - 1; i >= 0; i--) {
        double sum = b[i];
        for (int k = i + 1; k < n; k++) {
            const float product = x[k] * L.at(k, i);
            sum -= product;
        }
        x[i] = static_cast<float>(sum);
    }
}

// Factors a symmetric matrix in place as L·D·Lᵀ, column by column, reading and writing just the
// lower triangle and the diagonal. D replaces the diagonal, L goes below it, and its unit diagonal
// is implied. On a zero pivot it returns false with the earlier columns already overwritten.
bool ReferenceFactor(Dense& m, std::vector<float>& invDiag, int n) {
    std::vector<float> D(static_cast<size_t>(n));
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < i; j++) {
            // v[j] = D[j]·L[i][j] is computed once for column i, then used both for the pivot and
            // for every element below it. It relies on row i of L being complete for all columns
            // before i.
            v[j] = D[j] * m.at(i, j);
        }
        double d;
        if (i == 0) {
            d = m.at(0, 0);
        } else if (i <= 3) {
            // For columns 1 to 3 the pivot is already accumulated in double, although each product
            // is rounded to single first. The elements below the pivot in the same columns are
            // summed wholly in single precision.
            d = m.at(i, i);
            for (int j = 0; j < i; j++) {
                const float product = v[j] * m.at(i, j);
                d = d - product;
            }
        } else {
            std::vector<float> products;
            for (int j = 0; j < i; j++) {
                products.push_back(v[j] * m.at(i, j));
            }
            d = m.at(i, i) - PivotSummation(products);
        }
        // The test is made on the unrounded double and before any store for this column, so a
        // failing column leaves its pivot, its elements and its invDiag entry as they were. A NaN
        // is not equal to zero and passes.
        if (d == 0.0) {
            return false;
        }
        // The reciprocal comes from the double pivot, while D keeps the pivot rounded to float.
        // Computing 1 / D[i] instead could change the last bit of invDiag and of the column.
        const double r = 1.0 / d;
        m.at(i, i) = static_cast<float>(d);
        D[i] = m.at(i, i);
        invDiag[i] = static_cast<float>(r);
        for (int k = i + 1; k < n; k++) {
            if (i == 0) {
                m.at(k, 0) = static_cast<float>(m.at(k, 0) * r);
            } else if (i <= 3) {
                float difference = m.at(k, i);
                for (int j = 0; j < i; j++) {
                    difference = difference - v[j] * m.at(k, j);
                }
                m.at(k, i) = static_cast<float>(difference * r);
            } else {
                std::vector<float> products;
                for (int j = 0; j < i; j++) {
                    products.push_back(v[j] * m.at(k, j));
                }
                // Column elements use the DotSum order and not the pivot order, although both sum
                // over the same j. The subtraction and the scaling by r stay in double, and only
                // the store rounds.
                m.at(k, i) = static_cast<float>((m.at(k, i) - DotSumSummation(products)) * r);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Operands.

// Exponent ranges of the generated values. Sums of a few float products are
// exact in double precision whatever their order, so the data spans many
// magnitudes: only then do the partial sums round, and a wrong summation
// order or precision changes the result.
struct Spread {
    int lowExponent;
    int highExponent;
};
constexpr Spread PRODUCT_SPREAD = {-12, 12};
constexpr Spread LOWER_SPREAD = {-16, 0};  // |L| <= 1 keeps the unknowns bounded
constexpr Spread RHS_SPREAD = {-8, 8};

float SpreadFloat(zkKernelTestRandom& random, Spread spread) {
    const float value = random.NextSignedFloat();
    // The range is inclusive at both ends: for {-12, 12} the remainder is taken modulo 25, so a
    // draw of 30 gives 5 and the exponent -7. The value and the exponent are drawn in separate
    // statements, which fixes the order in which the generator is used.
    const int exponent = spread.lowExponent + random.NextInt() % (spread.highExponent - spread.lowExponent + 1);
    return std::ldexp(value, exponent);
}

Dense RandomDense(zkKernelTestRandom& random, int rows, int columns, Spread spread = PRODUCT_SPREAD) {
    Dense d{rows, columns, std::vector<float>(static_cast<size_t>(rows * columns))};
    // Elements are drawn in row-major order, two draws each. Since a test feeds one generator to
    // all its operands, changing the count or order of draws here changes the data of everything
    // generated after it.
    for (float& value : d.data) {
        value = SpreadFloat(random, spread);
    }
    return d;
}

std::vector<float> RandomFloats(zkKernelTestRandom& random, int count, Spread spread = RHS_SPREAD) {
    std::vector<float> values(static_cast<size_t>(count));
    for (float& value : values) {
        value = SpreadFloat(random, spread);
    }
    return values;
}

void Load(zkMatX& m, const Dense& d) {
    m.SetSize(d.rows, d.columns);
    // Copies the rows as one block, which relies on mat holding them back to back in row-major
    // order.
    std::copy(d.data.begin(), d.data.end(), m.mat);
}

// A vector of `count` elements followed by guard slots that no kernel may touch.
void LoadGuarded(zkVecX& v, const std::vector<float>& values) {
    const int count = static_cast<int>(values.size());
    // The vector is allocated with room for the guard slots, then its size field is set back to
    // count directly. Kernels see a vector of the real length, and the slots behind it stay
    // allocated and readable through p.
    v.SetSize(count + GUARD);
    for (int i = 0; i < count + GUARD; i++) {
        v[i] = i < count ? values[static_cast<size_t>(i)] : SENTINEL;
    }
    v.size = count;
}

void ExpectGuarded(const zkVecX& v, const std::vector<float>& expected, const char* what) {
    const int count = static_cast<int>(expected.size());
    for (int i = 0; i < count; i++) {
        EXPECT_TRUE(SameFloatBits(expected[static_cast<size_t>(i)], v.p[i])) << what << " element " << i;
    }
    // Expects v to come from LoadGuarded, since these indices lie beyond v.size. They are read
    // through the raw pointer p for that reason.
    for (int i = count; i < count + GUARD; i++) {
        EXPECT_TRUE(SameFloatBits(SENTINEL, v.p[i])) << what << " wrote past element " << count;
    }
}

// A strictly lower-triangular L whose diagonal and upper triangle hold NaN,
// which the solves must never read.
Dense RandomUnitLower(zkKernelTestRandom& random, int n) {
    Dense L = RandomDense(random, n, n, LOWER_SPREAD);
    for (int r = 0; r < n; r++) {
        // The diagonal is included, so a solve that multiplies or divides by it instead of
        // assuming 1 also ends in NaN.
        for (int c = r; c < n; c++) {
            L.at(r, c) = NOT_READ;
        }
    }
    return L;
}

// A symmetric, diagonally dominant (so positive definite) matrix with
// off-diagonal elements of many magnitudes; its upper triangle is replaced by
// markers that the factorisation must leave alone.
Dense RandomSymmetricPositive(zkKernelTestRandom& random, int n) {
    Dense A = RandomDense(random, n, n, Spread{-16, 4});
    std::vector<double> rowSums(static_cast<size_t>(n), 0.0);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < r; c++) {
            // An element below the diagonal stands for two in the full symmetric matrix, so its
            // magnitude counts towards row r and, mirrored, towards row c.
            rowSums[r] += std::fabs(A.at(r, c));
            rowSums[c] += std::fabs(A.at(r, c));
        }
    }
    for (int r = 0; r < n; r++) {
        // The diagonal exceeds the sum of the other magnitudes in its row by at least 1 before
        // rounding, which keeps the pivots well away from zero.
        A.at(r, r) = static_cast<float>(rowSums[r] + 1.0 + random.NextFloat());
        for (int c = r + 1; c < n; c++) {
            // Each position gets its own value, so a swapped or shifted write shows as well as a
            // plain overwrite: for n = 3, element (0, 1) is -1001 and (1, 2) is -1005.
            A.at(r, c) = static_cast<float>(-1000 - r * n - c);
        }
    }
    return A;
}

class MatrixKernelTest : public testing::Test {
protected:
    zkProcessorScope processor;
    // Looks up the simdProcessor global at each call. GoogleTest builds a new fixture for every
    // test, so the processor scope above is in place for the whole test body.
    zkSIMDProcessor& simd() { return *simdProcessor; }
};

// ---------------------------------------------------------------------------
// Matrix-vector products.

enum class Form { SET, ADD, SUB };

void CheckMatrixVector(zkSIMDProcessor& simd, int rows, int columns, bool transposed, Form form) {
    zkKernelTestRandom random;
    const Dense d = RandomDense(random, rows, columns);
    // A transposed product swaps the roles: a 3x5 matrix then takes 3 inputs and gives 5 outputs.
    const int inputs = transposed ? rows : columns;
    const int outputs = transposed ? columns : rows;
    const std::vector<float> in = RandomFloats(random, inputs, PRODUCT_SPREAD);
    const std::vector<float> old = RandomFloats(random, outputs, PRODUCT_SPREAD);

    std::vector<float> expected(static_cast<size_t>(outputs));
    for (int o = 0; o < outputs; o++) {
        std::vector<float> products;
        for (int k = 0; k < inputs; k++) {
            products.push_back((transposed ? d.at(k, o) : d.at(o, k)) * in[k]);
        }
        const float dot = PlainSingleSum(products);
        // The dot product is finished first and applied to the old value in one step. The set form
        // also starts from a dst filled with old values, so a kernel that accumulated into dst by
        // mistake would be noticed.
        expected[o] = form == Form::SET ? dot : form == Form::ADD ? dot + old[o] : old[o] - dot;
    }

    zkMatX m;
    Load(m, d);
    zkVecX vec;
    LoadGuarded(vec, in);
    zkVecX dst;
    LoadGuarded(dst, old);
    if (transposed) {
        switch (form) {
            case Form::SET: simd.MatXTransposeMultiplyVecX(dst, m, vec); break;
            case Form::ADD: simd.MatXTransposeMultiplyAddVecX(dst, m, vec); break;
            case Form::SUB: simd.MatXTransposeMultiplySubVecX(dst, m, vec); break;
        }
    } else {
        switch (form) {
            case Form::SET: simd.MatXMultiplyVecX(dst, m, vec); break;
            case Form::ADD: simd.MatXMultiplyAddVecX(dst, m, vec); break;
            case Form::SUB: simd.MatXMultiplySubVecX(dst, m, vec); break;
        }
    }
    const std::string what = std::to_string(rows) + "x" + std::to_string(columns) +
                             (transposed ? " transposed" : "") + " form " + std::to_string(static_cast<int>(form));
    ExpectGuarded(dst, expected, what.c_str());
    EXPECT_EQ(dst.size, outputs) << "size is the caller's";
}

TEST_F(MatrixKernelTest, MatrixVectorProductsEqualPlainSinglePrecisionLoops) {
    const int sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 17};
    for (const bool transposed : {false, true}) {
        for (const Form form : {Form::SET, Form::ADD, Form::SUB}) {
            for (const int rows : sizes) {
                for (const int columns : sizes) {
                    CheckMatrixVector(simd(), rows, columns, transposed, form);
                }
            }
        }
    }
}

TEST_F(MatrixKernelTest, AddAndSubFormsApplyTheFinishedDotProduct) {
    // 1e8 has a spacing of 8: adding 3 and then 3 again would leave it as it
    // is, adding the finished 6 rounds up to the next float.
    for (const bool transposed : {false, true}) {
        // The same two numbers are viewed as a 1x2 matrix or, for the transposed kernels, as a 2x1
        // one, so both cases compute 3 + 3.
        float values[2] = {3.0f, 3.0f};
        zkMatX m(transposed ? 2 : 1, transposed ? 1 : 2, values);
        float ones[2] = {1.0f, 1.0f};
        zkVecX vec(2, ones);
        float sum = 1e8f;
        zkVecX dst(1, &sum);
        if (transposed) {
            simd().MatXTransposeMultiplyAddVecX(dst, m, vec);
        } else {
            simd().MatXMultiplyAddVecX(dst, m, vec);
        }
        EXPECT_EQ(sum, 100000008.0f);
        // dst works directly on sum, so resetting the variable is enough to reuse the vector.
        // Subtracting 6 gives 99999994, which rounds to 99999992, while two separate steps of 3
        // would each round back to 1e8.
        sum = 1e8f;
        if (transposed) {
            simd().MatXTransposeMultiplySubVecX(dst, m, vec);
        } else {
            simd().MatXMultiplySubVecX(dst, m, vec);
        }
        EXPECT_EQ(sum, 99999992.0f);
    }
}

// ---------------------------------------------------------------------------
// Matrix-matrix products.

void CheckMatrixProduct(zkSIMDProcessor& simd, int rows, int columns, int inner, bool transposed) {
    zkKernelTestRandom random;
    // For the transposed kernel the first operand is stored as inner x rows, so the result is rows
    // x columns in both cases.
    const Dense a = transposed ? RandomDense(random, inner, rows) : RandomDense(random, rows, inner);
    const Dense b = RandomDense(random, inner, columns);

    std::vector<float> expected;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            std::vector<float> products;
            for (int k = 0; k < inner; k++) {
                products.push_back((transposed ? a.at(k, i) : a.at(i, k)) * b.at(k, j));
            }
            // The precision is chosen by the number of terms alone; the shape of the result plays
            // no part.
            expected.push_back(inner <= 6 ? PlainSingleSum(products) : PlainDoubleSum(products));
        }
    }

    zkMatX m1;
    Load(m1, a);
    zkMatX m2;
    Load(m2, b);
    std::vector<float> out(static_cast<size_t>(rows * columns + GUARD), SENTINEL);
    // The matrix is laid over out, so the slots after its last element are the guard and can be
    // checked once the kernel returns.
    zkMatX dst(rows, columns, out.data());
    if (transposed) {
        simd.MatXTransposeMultiplyMatX(dst, m1, m2);
    } else {
        simd.MatXMultiplyMatX(dst, m1, m2);
    }
    for (size_t e = 0; e < expected.size(); e++) {
        EXPECT_TRUE(SameFloatBits(expected[e], out[e]))
            << rows << "x" << columns << " inner " << inner << (transposed ? " transposed" : "") << " element " << e;
    }
    for (size_t e = expected.size(); e < out.size(); e++) {
        EXPECT_TRUE(SameFloatBits(SENTINEL, out[e])) << "wrote past the result";
    }
}

TEST_F(MatrixKernelTest, MatrixProductsSumInSingleUpToSixTermsAndInDoubleBeyond) {
    for (const bool transposed : {false, true}) {
        for (int inner = 1; inner <= 9; inner++) {
            for (int rows = 1; rows <= 7; rows++) {
                for (int columns = 1; columns <= 7; columns++) {
                    CheckMatrixProduct(simd(), rows, columns, inner, transposed);
                }
            }
        }
        // One larger case, in which neither the result's sides nor the inner dimension fall in the
        // small ranges covered above.
        CheckMatrixProduct(simd(), 12, 11, 16, transposed);
    }
}

TEST_F(MatrixKernelTest, InnerDimensionSevenIsTheFirstDoublePrecisionSum) {
    // 1e8 + 1 is 1e8 in single precision, but exact in double.
    const float terms[7] = {1e8f, 1.0f, -1e8f, 1.0f, 0.0f, 0.0f, 0.0f};
    float ones[7] = {1, 1, 1, 1, 1, 1, 1};
    for (const int inner : {6, 7}) {
        float row[7];
        std::memcpy(row, terms, sizeof(row));
        zkMatX m1(1, inner, row);
        zkMatX m1t(inner, 1, row);
        zkMatX m2(inner, 1, ones);
        float result = 0.0f;
        zkMatX dst(1, 1, &result);
        // In single precision the running sum is 1e8, 1e8, 0, 1, so the first 1 is lost and the
        // result is 1. In double it is 1e8, 1e8 + 1, 1, 2. The trailing zeros add nothing but
        // bring the term count to 6 or 7.
        const float expected = inner == 7 ? 2.0f : 1.0f;
        simd().MatXMultiplyMatX(dst, m1, m2);
        EXPECT_EQ(result, expected) << "inner " << inner;
        result = 0.0f;
        simd().MatXTransposeMultiplyMatX(dst, m1t, m2);
        EXPECT_EQ(result, expected) << "transposed, inner " << inner;
    }
}

// ---------------------------------------------------------------------------
// Triangular solves.

TEST_F(MatrixKernelTest, ForwardSolveMatchesTheRowBlockPrecisions) {
    for (int n = 1; n <= 20; n++) {
        // skip goes past the order on purpose: with n or n + 1 there is no row left to solve and x
        // must come back unchanged.
        for (int skip = 0; skip <= n + 1; skip++) {
            zkKernelTestRandom random;
            const Dense d = RandomUnitLower(random, n);
            const std::vector<float> b = RandomFloats(random, n);
            // Leading unknowns from an earlier solve, or junk that must stay.
            std::vector<float> expected = RandomFloats(random, n);
            std::vector<float> x = expected;
            x.resize(static_cast<size_t>(n + GUARD), SENTINEL);
            ReferenceForwardSolve(d, expected, b, n, skip);

            zkMatX L;
            Load(L, d);
            simd().MatXLowerTriangularSolve(L, x.data(), b.data(), n, skip);
            for (int i = 0; i < n; i++) {
                EXPECT_TRUE(SameFloatBits(expected[i], x[i])) << "n " << n << " skip " << skip << " x[" << i << "]";
            }
            for (int i = n; i < n + GUARD; i++) {
                EXPECT_TRUE(SameFloatBits(SENTINEL, x[i]));
            }
        }
    }
}

TEST_F(MatrixKernelTest, ForwardSolveInPlaceGivesTheSameUnknowns) {
    for (const int n : {5, 8, 13}) {
        zkKernelTestRandom random;
        const Dense d = RandomUnitLower(random, n);
        const std::vector<float> b = RandomFloats(random, n);
        zkMatX L;
        Load(L, d);
        std::vector<float> separate(static_cast<size_t>(n));
        simd().MatXLowerTriangularSolve(L, separate.data(), b.data(), n, 0);
        // x and b may be the same array because row i needs b[i] just once, before x[i] is stored
        // over it, and later rows read only entries of b not yet replaced.
        std::vector<float> inPlace = b;
        simd().MatXLowerTriangularSolve(L, inPlace.data(), inPlace.data(), n, 0);
        for (int i = 0; i < n; i++) {
            EXPECT_TRUE(SameFloatBits(separate[i], inPlace[i])) << "n " << n << " x[" << i << "]";
        }
    }
}

TEST_F(MatrixKernelTest, ForwardSolveResidualIsSmall) {
    const int n = 24;
    zkKernelTestRandom random;
    const Dense d = RandomUnitLower(random, n);
    const std::vector<float> b = RandomFloats(random, n);
    zkMatX L;
    Load(L, d);
    std::vector<float> x(static_cast<size_t>(n));
    simd().MatXLowerTriangularSolve(L, x.data(), b.data(), n, 0);
    for (int i = 0; i < n; i++) {
        double lx = x[i];
        // The tolerance scales with the sum of the term magnitudes rather than with b[i], since
        // large terms that cancel leave a rounding error in proportion to the terms. This check
        // needs no reference solve: it puts x back into the equations.
        double magnitude = std::fabs(x[i]);
        for (int j = 0; j < i; j++) {
            lx += static_cast<double>(d.at(i, j)) * x[j];
            magnitude += std::fabs(static_cast<double>(d.at(i, j)) * x[j]);
        }
        EXPECT_NEAR(lx, b[i], 1e-6 * magnitude) << "row " << i;
    }
}

TEST_F(MatrixKernelTest, ForwardSolveStoresMinusZeroOnlyInTheDoublePrecisionRows) {
    // Row 4 subtracts exactly its right-hand side: b[4] - 1·x[0] with x[0] = b[4].
    for (const int n : {7, 8}) {
        std::vector<float> l(static_cast<size_t>(n * n), 0.0f);
        l[4 * n + 0] = 1.0f;
        zkMatX L(n, n, l.data());
        std::vector<float> b(static_cast<size_t>(n), 0.0f);
        b[0] = 1.0f;
        b[4] = 1.0f;
        std::vector<float> x(static_cast<size_t>(n), 5.0f);
        simd().MatXLowerTriangularSolve(L, x.data(), b.data(), n, 0);
        EXPECT_EQ(x[4], 0.0f);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign needs its own check. With n = 7, row 4
        // computes 1 - 1 = +0 in single precision; with n = 8 it computes -(1 - 1) = -0.
        EXPECT_EQ(std::signbit(x[4]), n == 8) << "n " << n;
    }
}

TEST_F(MatrixKernelTest, ForwardSolveWithSkipKeepsAndUsesTheLeadingUnknowns) {
    const int n = 3;
    float l[9] = {NOT_READ, NOT_READ, NOT_READ, 2.0f, NOT_READ, NOT_READ, 1.0f, 1.0f, NOT_READ};
    zkMatX L(n, n, l);
    // The value 100 in the first two entries would show up in x[0] and x[1] if the skipped rows
    // were solved after all. Row 2 gives 10 - 1·1 - 1·2 = 7.
    const float b[3] = {100.0f, 100.0f, 10.0f};
    float x[3] = {1.0f, 2.0f, -7.0f};
    simd().MatXLowerTriangularSolve(L, x, b, n, 2);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[1], 2.0f);
    EXPECT_EQ(x[2], 10.0f - 1.0f - 2.0f);
    x[2] = -7.0f;
    simd().MatXLowerTriangularSolve(L, x, b, n, 3);
    EXPECT_EQ(x[2], -7.0f);
}

TEST_F(MatrixKernelTest, BackSolveMatchesTheBlockPrecisions) {
    // Starts at order 0, where x consists of guard slots alone and none of them may change. The
    // upper orders cover several groups of four with every possible number of leftover rows.
    for (int n = 0; n <= 21; n++) {
        zkKernelTestRandom random;
        const Dense d = RandomUnitLower(random, n);
        const std::vector<float> b = RandomFloats(random, n);
        std::vector<float> expected = RandomFloats(random, n);
        std::vector<float> x = expected;
        x.resize(static_cast<size_t>(n + GUARD), SENTINEL);
        ReferenceBackSolve(d, expected, b, n);

        zkMatX L;
        Load(L, d);
        simd().MatXLowerTriangularSolveTranspose(L, x.data(), b.data(), n);
        for (int i = 0; i < n; i++) {
            EXPECT_TRUE(SameFloatBits(expected[i], x[i])) << "n " << n << " x[" << i << "]";
        }
        for (int i = n; i < n + GUARD; i++) {
            EXPECT_TRUE(SameFloatBits(SENTINEL, x[i]));
        }
    }
}

TEST_F(MatrixKernelTest, BackSolveInPlaceGivesTheSameUnknowns) {
    // Order 6 takes the single-precision path, 8 splits into two full groups, and 11 leaves three
    // rows after its two groups.
    for (const int n : {6, 8, 11}) {
        zkKernelTestRandom random;
        const Dense d = RandomUnitLower(random, n);
        const std::vector<float> b = RandomFloats(random, n);
        zkMatX L;
        Load(L, d);
        std::vector<float> separate(static_cast<size_t>(n));
        simd().MatXLowerTriangularSolveTranspose(L, separate.data(), b.data(), n);
        std::vector<float> inPlace = b;
        simd().MatXLowerTriangularSolveTranspose(L, inPlace.data(), inPlace.data(), n);
        for (int i = 0; i < n; i++) {
            EXPECT_TRUE(SameFloatBits(separate[i], inPlace[i])) << "n " << n << " x[" << i << "]";
        }
    }
}

TEST_F(MatrixKernelTest, BackSolveIsSingleUpToOrderSevenAndDoubleFromEight) {
    // x[0] = b[0] - x[4]·L[4][0] - x[5]·L[5][0] with x[4] = 1e8, x[5] = -1e8
    // (so the terms are -1e8 and +1e8): exact in double, but in single
    // precision 1 + 1e8 loses the 1.
    for (const int n : {7, 8}) {
        std::vector<float> l(static_cast<size_t>(n * n), 0.0f);
        l[4 * n + 0] = 1.0f;
        l[5 * n + 0] = 1.0f;
        zkMatX L(n, n, l.data());
        std::vector<float> b(static_cast<size_t>(n), 0.0f);
        b[0] = 1.0f;
        b[4] = 1e8f;
        b[5] = -1e8f;
        std::vector<float> x(static_cast<size_t>(n));
        simd().MatXLowerTriangularSolveTranspose(L, x.data(), b.data(), n);
        // For n = 7 row 5 is subtracted first: 1 + 1e8 rounds to 1e8, and taking off 1e8 leaves 0.
        // For n = 8 both steps are exact in double and the 1 survives.
        EXPECT_EQ(x[0], n == 8 ? 1.0f : 0.0f) << "n " << n;
        EXPECT_EQ(x[n - 1], b[n - 1]);
    }
}

// ---------------------------------------------------------------------------
// Factorisation.

TEST_F(MatrixKernelTest, FactorisationMatchesTheColumnPrecisions) {
    const int orders[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 19, 32, 33};
    for (const int n : orders) {
        zkKernelTestRandom random;
        Dense expected = RandomSymmetricPositive(random, n);
        const Dense original = expected;
        std::vector<float> expectedInv(static_cast<size_t>(n));
        // A reference that met a zero pivot would leave expected half factored, so the test ends
        // here instead of comparing against it.
        ASSERT_TRUE(ReferenceFactor(expected, expectedInv, n));

        zkMatX m;
        Load(m, original);
        zkVecX invDiag;
        LoadGuarded(invDiag, std::vector<float>(static_cast<size_t>(n), SENTINEL));
        EXPECT_TRUE(simd().MatXFactorLDLT(m, invDiag, n));
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                // The whole square is compared, so the markers in the upper triangle are checked
                // along with the factors: the reference leaves them in place too.
                EXPECT_TRUE(SameFloatBits(expected.at(r, c), m[r][c])) << "n " << n << " element " << r << "," << c;
            }
        }
        ExpectGuarded(invDiag, expectedInv, "invDiag");
    }
}

TEST_F(MatrixKernelTest, FactorsReproduceTheMatrix) {
    for (const int n : {3, 6, 12, 32}) {
        zkKernelTestRandom random;
        const Dense A = RandomSymmetricPositive(random, n);
        zkMatX m;
        Load(m, A);
        zkVecX invDiag(n);
        ASSERT_TRUE(simd().MatXFactorLDLT(m, invDiag, n));
        double largest = 0.0;
        for (int r = 0; r < n; r++) {
            EXPECT_NEAR(invDiag[r] * m[r][r], 1.0f, 1e-6f);
            for (int c = 0; c <= r; c++) {
                // (L·D·Lᵀ)[r][c] with L's unit diagonal.
                double sum = 0.0;
                // Terms beyond k = c vanish because L is lower triangular. The diagonal of m holds
                // D, so the 1 on L's diagonal has to be put in by hand.
                for (int k = 0; k <= c; k++) {
                    const double lrk = k == r ? 1.0 : m[r][k];
                    const double lck = k == c ? 1.0 : m[c][k];
                    sum += lrk * m[k][k] * lck;
                }
                largest = std::max(largest, std::fabs(sum - A.at(r, c)) / std::fabs(A.at(r, r)));
            }
        }
        EXPECT_LT(largest, 1e-5) << "n " << n;
    }
}

TEST_F(MatrixKernelTest, FactorisationOfATwoByTwoMatrix) {
    float values[4] = {4.0f, 2.0f, 2.0f, 3.0f};
    zkMatX m(2, 2, values);
    float inv[2] = {SENTINEL, SENTINEL};
    zkVecX invDiag(2, inv);
    EXPECT_TRUE(simd().MatXFactorLDLT(m, invDiag, 2));
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(values[1], 2.0f) << "the upper triangle is untouched";
    // By hand: D[0] = 4 and L[1][0] = 2 / 4 = 0.5. Then v[0] = 4 · 0.5 = 2 and D[1] = 3 - 2 · 0.5
    // = 2, with reciprocals 0.25 and 0.5.
    EXPECT_EQ(values[2], 0.5f);
    EXPECT_EQ(values[3], 2.0f);
    EXPECT_EQ(inv[0], 0.25f);
    EXPECT_EQ(inv[1], 0.5f);
}

TEST_F(MatrixKernelTest, FactorisationStopsAtAZeroPivot) {
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    zkMatX m(2, 2, values);
    float inv[2] = {SENTINEL, SENTINEL};
    zkVecX invDiag(2, inv);
    EXPECT_FALSE(simd().MatXFactorLDLT(m, invDiag, 2));
    // Column 0 succeeds with pivot 1, and the second pivot is 1 - 1·1 = 0. The element values[3]
    // therefore keeps its input and inv[1] its sentinel, while the results of column 0 remain.
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_EQ(values[3], 1.0f);
    EXPECT_EQ(inv[0], 1.0f);
    EXPECT_TRUE(SameFloatBits(SENTINEL, inv[1]));

    float zeroFirst[4] = {0.0f, 7.0f, 3.0f, 5.0f};
    zkMatX z(2, 2, zeroFirst);
    // The first factorisation stored 1 in this slot, so the sentinel is put back before checking
    // that a zero first pivot writes nothing.
    inv[0] = SENTINEL;
    EXPECT_FALSE(simd().MatXFactorLDLT(z, invDiag, 2));
    const float untouched[4] = {0.0f, 7.0f, 3.0f, 5.0f};
    EXPECT_EQ(std::memcmp(zeroFirst, untouched, sizeof(untouched)), 0);
    EXPECT_TRUE(SameFloatBits(SENTINEL, inv[0]));
}

TEST_F(MatrixKernelTest, ANaNPivotDoesNotStopTheFactorisation) {
    float values[4] = {NOT_READ, 0.0f, 1.0f, 2.0f};
    zkMatX m(2, 2, values);
    float inv[2] = {SENTINEL, SENTINEL};
    zkVecX invDiag(2, inv);
    EXPECT_TRUE(simd().MatXFactorLDLT(m, invDiag, 2));
    EXPECT_TRUE(std::isnan(inv[0]));
    // The NaN travels from the first pivot into L[1][0] and on into the second pivot. A kernel
    // that stopped after column 0 would have left the sentinel, which is a NaN as well, so the
    // return value above carries part of this check.
    EXPECT_TRUE(std::isnan(inv[1])) << "column 1 was factored too";
}

TEST_F(MatrixKernelTest, FactorisationOfOrderZeroSucceedsWithoutWriting) {
    // The matrix does have an element, and it is zero: a kernel that factored it despite the order
    // 0 would meet a zero pivot and return false.
    float value = 0.0f;
    zkMatX m(1, 1, &value);
    float inv = SENTINEL;
    zkVecX invDiag(1, &inv);
    EXPECT_TRUE(simd().MatXFactorLDLT(m, invDiag, 0));
    EXPECT_TRUE(SameFloatBits(SENTINEL, inv));
}

TEST_F(MatrixKernelTest, FactorisationOfALargeOrderUsesHeapScratch) {
    // Beyond the stack scratch the kernel must still factor correctly; a
    // diagonal matrix keeps the check cheap to state.
    const int n = 1025;
    zkMatX m(n, n);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            m[r][c] = r == c ? static_cast<float>(r + 1) : 0.0f;
        }
    }
    zkVecX invDiag(n);
    ASSERT_TRUE(simd().MatXFactorLDLT(m, invDiag, n));
    for (int r = 0; r < n; r += 99) {
        EXPECT_EQ(m[r][r], static_cast<float>(r + 1));
        EXPECT_EQ(invDiag[r], static_cast<float>(1.0 / (r + 1)));
    }
}

// ---------------------------------------------------------------------------
// Summation order. Random data rarely shows the order of double-precision
// partial sums, because a few float products add up exactly in double. Here
// +2^60 and -2^60 cancel exactly while a 1 added to either of them first is
// lost, so every placement of the three terms over the partial sums gives a
// result that only the right order reproduces.

constexpr float BIG = 0x1p60f;
// The square of this is exactly BIG, so a product of two such floats places ±2^60 into a sum
// without rounding.
constexpr float BIG_ROOT = 0x1p30f;

template <typename Check>
void ForEachPlacement(int count, Check check) {
    for (int plus = 0; plus < count; plus++) {
        for (int minus = 0; minus < count; minus++) {
            for (int one = 0; one < count; one++) {
                // The three positions must differ, which gives count · (count - 1) · (count - 2)
                // calls: 24 for a count of 4, and none below 3.
                if (plus != minus && one != plus && one != minus) {
                    check(plus, minus, one);
                }
            }
        }
    }
}

// Rows are solved two at a time where the second row's only new term is the
// first row's unknown: the last row alone and the last pair both keep each
// row's own summation order.
TEST_F(MatrixKernelTest, ForwardSolveOrdersItsDoublePrecisionPartialSums) {
    struct SolvedRows {
        int atEnd;
        int smallestN;
        int largestN;
    };
    for (const SolvedRows rows : {SolvedRows{1, 8, 20}, SolvedRows{2, 9, 22}}) {
        for (int n = rows.smallestN; n <= rows.largestN; n++) {
            const int first = n - rows.atEnd;
            // Rows above the solved ones stay NaN: they are skipped, so the kernel has no reason
            // to read them.
            Dense d{n, n, std::vector<float>(static_cast<size_t>(n * n), NOT_READ)};
            for (int row = first; row < n; row++) {
                for (int j = 0; j < row; j++) {
                    d.at(row, j) = 1.0f;
                }
            }
            zkMatX L;
            Load(L, d);
            const std::vector<float> b(static_cast<size_t>(n), 0.0f);
            // With seven terms and plus, minus and one at 0, 1 and 2, the partial sums are 2^60,
            // -2^60 and 1; joined from the last down, the 1 is absorbed and S is 0. A plain
            // ascending sum would give 1. With skip = first, the placed unknowns are inputs and
            // reach the sums untouched.
            ForEachPlacement(first, [&](int plus, int minus, int one) {
                std::vector<float> x(static_cast<size_t>(n), 0.0f);
                x[plus] = BIG;
                x[minus] = -BIG;
                x[one] = 1.0f;
                std::vector<float> expected = x;
                ReferenceForwardSolve(d, expected, b, n, first);
                simd().MatXLowerTriangularSolve(L, x.data(), b.data(), n, first);
                for (int row = first; row < n; row++) {
                    EXPECT_TRUE(SameFloatBits(expected[row], x[row]))
                        << "n " << n << " row " << row << " terms at " << plus << ", " << minus << ", " << one;
                }
            });
        }
    }
}

TEST_F(MatrixKernelTest, ForwardSolveOfLongRowsMatchesTheReference) {
    // In the reference a second pass of eight begins at 20 products, and row 20 of order 21 is the
    // first to have that many. The third begins at 28, reached by order 29.
    for (const int n : {21, 27, 28, 29, 36, 44, 45, 70}) {
        for (const int skip : {0, 3, 4, 5, n - 3, n - 2, n - 1}) {
            zkKernelTestRandom random;
            const Dense d = RandomUnitLower(random, n);
            const std::vector<float> b = RandomFloats(random, n);
            std::vector<float> expected = RandomFloats(random, n);
            std::vector<float> x = expected;
            std::vector<float> inPlace = expected;
            // In place, one array serves as x and b, so it holds known unknowns before skip and
            // right-hand sides from skip on.
            for (int i = skip; i < n; i++) {
                inPlace[i] = b[i];
            }
            ReferenceForwardSolve(d, expected, b, n, skip);
            zkMatX L;
            Load(L, d);
            simd().MatXLowerTriangularSolve(L, x.data(), b.data(), n, skip);
            simd().MatXLowerTriangularSolve(L, inPlace.data(), inPlace.data(), n, skip);
            for (int i = 0; i < n; i++) {
                EXPECT_TRUE(SameFloatBits(expected[i], x[i])) << "n " << n << " skip " << skip << " x[" << i << "]";
                EXPECT_TRUE(SameFloatBits(expected[i], inPlace[i]))
                    << "in place, n " << n << " skip " << skip << " x[" << i << "]";
            }
        }
    }
}

TEST_F(MatrixKernelTest, BackSolveOfLongColumnsMatchesTheReference) {
    // These orders leave 0, 1, 2 and 3 rows over after the groups of four.
    for (const int n : {21, 27, 28, 29, 36, 45, 70}) {
        zkKernelTestRandom random;
        const Dense d = RandomUnitLower(random, n);
        const std::vector<float> b = RandomFloats(random, n);
        std::vector<float> expected(static_cast<size_t>(n));
        ReferenceBackSolve(d, expected, b, n);
        zkMatX L;
        Load(L, d);
        std::vector<float> x(static_cast<size_t>(n));
        simd().MatXLowerTriangularSolveTranspose(L, x.data(), b.data(), n);
        for (int i = 0; i < n; i++) {
            EXPECT_TRUE(SameFloatBits(expected[i], x[i])) << "n " << n << " x[" << i << "]";
        }
    }
}

TEST_F(MatrixKernelTest, BackSolveOrdersItsDoublePrecisionSums) {
    for (int n = 8; n <= 15; n++) {
        // Columns 0-3 receive the three terms from the rows below them.
        ForEachPlacement(n - 4, [&](int plus, int minus, int one) {
            Dense d{n, n, std::vector<float>(static_cast<size_t>(n * n), 0.0f)};
            std::vector<float> b(static_cast<size_t>(n), 1.0f);
            // Placement p means row p + 4. L is zero in all columns from 4 on, so these unknowns
            // equal their right-hand sides exactly, and the products with the factors are 2^60,
            // -2^60 and 1.
            const int rows[3] = {plus + 4, minus + 4, one + 4};
            const float factors[3] = {BIG_ROOT, -BIG_ROOT, 1.0f};
            for (int t = 0; t < 3; t++) {
                b[rows[t]] = t == 2 ? 1.0f : BIG_ROOT;
                for (int column = 0; column < 4; column++) {
                    d.at(rows[t], column) = factors[t];
                }
            }
            std::vector<float> expected(static_cast<size_t>(n));
            ReferenceBackSolve(d, expected, b, n);
            zkMatX L;
            Load(L, d);
            std::vector<float> x(static_cast<size_t>(n));
            simd().MatXLowerTriangularSolveTranspose(L, x.data(), b.data(), n);
            // For n = 8 the sums start from b = 1 and run over rows 4 to 7. Terms in the order
            // plus, minus, one give 1 - 2^60 + 2^60 - 1 = -1, while plus, one, minus gives 0.
            for (int i = 0; i < 4; i++) {
                EXPECT_TRUE(SameFloatBits(expected[i], x[i]))
                    << "n " << n << " x[" << i << "] terms at rows " << rows[0] << ", " << rows[1] << ", " << rows[2];
            }
        });
    }
}

// A diagonal leading block of ±1 makes L[k][j] = A[k][j]·D[j] exactly, so
// rows that all hold the three terms at the same columns of the block put
// them into the pivot sums of their own columns and into the column sums of
// the elements between them. The rows from `first` on are compared bit for
// bit with the reference.
void ExpectFactorOfPlacedTerms(zkSIMDProcessor& simd, int n, int first, int plus, int minus, int one) {
    Dense A{n, n, std::vector<float>(static_cast<size_t>(n * n), 0.0f)};
    for (int j = 0; j < first; j++) {
        // The -1 pivot turns the square of BIG_ROOT in that column into -2^60, since the product
        // is A·A·D. Two equal entries in a row thus cancel.
        A.at(j, j) = j == minus ? -1.0f : 1.0f;
    }
    for (int row = first; row < n; row++) {
        A.at(row, plus) = BIG_ROOT;
        A.at(row, minus) = BIG_ROOT;
        A.at(row, one) = 1.0f;
        A.at(row, row) = 8.0f;
    }
    Dense expected = A;
    std::vector<float> expectedInv(static_cast<size_t>(n), SENTINEL);
    // Failure is a valid outcome here, so the result is taken from the reference. With n = 5 and
    // plus, one and minus at columns 0, 1 and 2, the pivot of column 3 is 8 - 2^60 - 1 + 2^60,
    // which rounds to 0.
    const bool expectedResult = ReferenceFactor(expected, expectedInv, n);

    zkMatX m;
    Load(m, A);
    zkVecX invDiag;
    LoadGuarded(invDiag, std::vector<float>(static_cast<size_t>(n), SENTINEL));
    EXPECT_EQ(simd.MatXFactorLDLT(m, invDiag, n), expectedResult);
    for (int r = first; r < n; r++) {
        for (int c = 0; c <= r; c++) {
            EXPECT_TRUE(SameFloatBits(expected.at(r, c), m[r][c]))
                << "n " << n << " element " << r << "," << c << " terms at " << plus << ", " << minus << ", " << one;
        }
    }
    // Both arrays were filled with SENTINEL, so after a zero pivot the entries that were not
    // reached must still match.
    ExpectGuarded(invDiag, expectedInv, "invDiag");
}

// The last two rows: the pivot sums of the last two columns and the column
// sum of element (n - 1, n - 2), a row the column pass takes alone.
TEST_F(MatrixKernelTest, FactorisationOrdersItsPivotAndColumnSums) {
    // p runs from 3 to 12: 3 tests the running pivot of the early columns, and the larger values
    // reach the tails and passes of the partial sums.
    for (int n = 5; n <= 14; n++) {
        const int p = n - 2;
        ForEachPlacement(p, [&](int plus, int minus, int one) {
            ExpectFactorOfPlacedTerms(simd(), n, p, plus, minus, one);
        });
    }
}

// The last three rows: the column pass over column n - 3 takes rows n - 2
// and n - 1 together, and each keeps its own summation order.
TEST_F(MatrixKernelTest, FactorisationOrdersTheColumnSumsOfRowsTakenTogether) {
    // Starts at 7 so that p is at least 4, the first column whose elements are summed with the
    // DotSum rule.
    for (int n = 7; n <= 15; n++) {
        const int p = n - 3;
        ForEachPlacement(p, [&](int plus, int minus, int one) {
            ExpectFactorOfPlacedTerms(simd(), n, p, plus, minus, one);
        });
    }
}

TEST_F(MatrixKernelTest, LongMatrixProductsSumInAscendingOrder) {
    for (int inner = 7; inner <= 10; inner++) {
        ForEachPlacement(inner, [&](int plus, int minus, int one) {
            std::vector<float> row(static_cast<size_t>(inner), 0.0f);
            row[plus] = BIG;
            row[minus] = -BIG;
            row[one] = 1.0f;
            std::vector<float> ones(static_cast<size_t>(inner), 1.0f);
            zkMatX m1(1, inner, row.data());
            zkMatX m1t(inner, 1, row.data());
            zkMatX m2(inner, 1, ones.data());
            // The second operand is all ones, so the row itself is the list of products. A 1
            // placed after both large terms survives, and one placed between them is lost.
            const float expected = PlainDoubleSum(row);
            float result = SENTINEL;
            zkMatX dst(1, 1, &result);
            simd().MatXMultiplyMatX(dst, m1, m2);
            EXPECT_TRUE(SameFloatBits(expected, result)) << "inner " << inner;
            result = SENTINEL;
            simd().MatXTransposeMultiplyMatX(dst, m1t, m2);
            EXPECT_TRUE(SameFloatBits(expected, result)) << "transposed, inner " << inner;
        });
    }
}

}  // namespace
