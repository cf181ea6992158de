/*
 * Checks the polynomial class from its root finders down to its storage. Coefficients are given
 * from the constant term upwards, and p[i] belongs to x^i. Tables of known roots cover degrees one
 * to four, and products of known factors cover degrees five and seven, where real roots are picked
 * out of the complex ones. The storage tests then follow the degree and the allocated block
 * through growing, shrinking, copying and refused sizes, where the fatal error arrives as an
 * exception and is also recorded by the test host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "baselib/math/Polynomial.h"
#include "tests/support/TestHost.h"

namespace {

// The expected roots are the exact roots (rounded to float), computed
// independently in high precision; the closed forms work in single precision,
// so roots are checked to a few units in the last place of their size.
constexpr float kRootEpsilon = 2e-5f;

// The length of roots is also the expected count, so an empty list means that no real root may be
// reported.
struct RealRootsCase {
    const char* name;
    zkPolynomial polynomial;
    std::vector<float> roots;  // in the order the root finder reports them
};

void ExpectRealRoots(const RealRootsCase& c) {
    SCOPED_TRACE(c.name);
    // The finder gets no buffer size, so the array must hold as many roots as the degree; the
    // cases go up to four.
    float roots[8] = {};
    const int count = c.polynomial.RealRoots(roots);
    // A fatal assertion, because the loop below would read past the end of c.roots if the finder
    // reported more roots than expected.
    ASSERT_EQ(count, static_cast<int>(c.roots.size()));
    for (int i = 0; i < count; i++) {
        EXPECT_NEAR(roots[i], c.roots[i], kRootEpsilon) << "root " << i;
    }
}

TEST(PolynomialTest, RealRootsOfTheClosedForms) {
    // The order and the handling of repeated roots depend on the degree. The quadratic (x + 1)^2
    // reports -1 once, while the cubic (x + 2)(x - 1)^2 reports 1 twice and x^4 reports 0 four
    // times. The quartic with roots 1 to 4 lists them from the largest down, and the cubic with
    // three distinct roots lists them in no sorted order.
    const RealRootsCase cases[] = {
        {"4 - 5x", zkPolynomial(4.0f, -5.0f), {0.8f}},
        {"3 + 4x - 5x^2", zkPolynomial(3.0f, 4.0f, -5.0f), {-0.4717798f, 1.2717798f}},
        {"x^2 + 2x + 1 (double root once)", zkPolynomial(1.0f, 2.0f, 1.0f), {-1.0f}},
        {"x^2 + 1", zkPolynomial(1.0f, 0.0f, 1.0f), {}},
        {"-2 + 3x + 4x^2 + x^3 (three roots)", zkPolynomial(-2.0f, 3.0f, 4.0f, 1.0f),
         {0.41421356f, -2.41421356f, -2.0f}},
        {"-2 + 3x + 4x^2 + 5x^3 (one root)", zkPolynomial(-2.0f, 3.0f, 4.0f, 5.0f), {0.38097864f}},
        {"2 - 3x + x^3 (double root twice)", zkPolynomial(2.0f, -3.0f, 0.0f, 1.0f), {-2.0f, 1.0f, 1.0f}},
        {"1 + 2x + 3x^2 + 4x^3 - 5x^4", zkPolynomial(1.0f, 2.0f, 3.0f, 4.0f, -5.0f), {1.46172263f, -0.48563906f}},
        {"(x - 1)(x - 2)(x - 3)(x - 4)", zkPolynomial(24.0f, -50.0f, 35.0f, -10.0f, 1.0f), {4.0f, 3.0f, 2.0f, 1.0f}},
        {"x^4", zkPolynomial(0.0f, 0.0f, 0.0f, 0.0f, 1.0f), {0.0f, 0.0f, 0.0f, 0.0f}},
        {"x^4 + 1", zkPolynomial(1.0f, 0.0f, 0.0f, 0.0f, 1.0f), {}},
    };
    for (const RealRootsCase& c : cases) {
        ExpectRealRoots(c);
    }
}

TEST(PolynomialTest, ConstantHasNoRoots) {
    // A marker value that would show a write to the output even though the count is zero.
    float root = 123.0f;
    EXPECT_EQ(zkPolynomial(0).RealRoots(&root), 0);
    EXPECT_EQ(root, 123.0f);
}

TEST(PolynomialTest, LinearRootIsReportedEvenWhenNotFinite) {
    float root = 0.0f;
    // The polynomial is 1 + 0x. Its degree stays 1 although the leading coefficient is zero, so
    // the root is -1 / 0, an infinity, and it still counts as one root.
    EXPECT_EQ(zkPolynomial(1.0f, 0.0f).RealRoots(&root), 1);
    EXPECT_TRUE(std::isinf(root));
}

struct ComplexRootsCase {
    const char* name;
    zkPolynomial polynomial;
    std::vector<zkComplex> roots;  // sorted by real part
};

TEST(PolynomialTest, ComplexRootsAreSortedByRealPart) {
    const ComplexRootsCase cases[] = {
        {"-2 + 3x + 4x^2 + x^3", zkPolynomial(-2.0f, 3.0f, 4.0f, 1.0f),
         {zkComplex(-2.41421356f, 0.0f), zkComplex(-2.0f, 0.0f), zkComplex(0.41421356f, 0.0f)}},
        {"-2 + 3x + 4x^2 + 5x^3", zkPolynomial(-2.0f, 3.0f, 4.0f, 5.0f),
         {zkComplex(-0.59048932f, 0.83740671f), zkComplex(-0.59048932f, -0.83740671f), zkComplex(0.38097864f, 0.0f)}},
        {"x^2 + 1", zkPolynomial(1.0f, 0.0f, 1.0f), {zkComplex(0.0f, 1.0f), zkComplex(0.0f, -1.0f)}},
    };
    for (const ComplexRootsCase& c : cases) {
        SCOPED_TRACE(c.name);
        zkComplex roots[8];
        const int count = c.polynomial.ComplexRoots(roots);
        // Unlike RealRoots, the complex finder returns as many roots as the degree, with
        // conjugates counted separately.
        ASSERT_EQ(count, c.polynomial.GetDegree());
        for (int i = 0; i < count; i++) {
            EXPECT_NEAR(roots[i].r, c.roots[i].r, kRootEpsilon) << "root " << i;
            // A conjugate pair shares its real part; either may come first.
            EXPECT_NEAR(std::fabs(roots[i].i), std::fabs(c.roots[i].i), kRootEpsilon) << "root " << i;
            // Real roots need an imaginary part of exactly zero, not just a small one, since
            // callers can then pick them out with a plain comparison.
            if (c.roots[i].i == 0.0f) {
                EXPECT_EQ(roots[i].i, 0.0f) << "root " << i << " is real";
            }
        }
        for (int i = 1; i < count; i++) {
            EXPECT_LE(roots[i - 1].r, roots[i].r);
        }
    }
}

TEST(PolynomialTest, ComplexRootsComeInConjugatePairs) {
    zkComplex roots[3];
    zkPolynomial(-2.0f, 3.0f, 4.0f, 5.0f).ComplexRoots(roots);
    // Sorting puts the pair with real part -0.59 before the real root 0.38, so the conjugates are
    // at indices 0 and 1.
    EXPECT_NEAR(roots[0].i, -roots[1].i, kRootEpsilon);
}

TEST(PolynomialTest, HigherDegreesKeepOnlyExactlyRealRoots) {
    // (x - 2)(x^2 + 1)(x^2 + 4) = -8 + 4x - 10x^2 + 5x^3 - 2x^4 + x^5.
    zkPolynomial p(5);
    const float coefficients[6] = {-8.0f, 4.0f, -10.0f, 5.0f, -2.0f, 1.0f};
    for (int i = 0; i <= 5; i++) {
        p[i] = coefficients[i];
    }
    float roots[5] = {};
    // Only the factor x - 2 has a real root; the other four roots are i, -i, 2i and -2i.
    EXPECT_EQ(p.RealRoots(roots), 1);
    EXPECT_NEAR(roots[0], 2.0f, kRootEpsilon);

    zkComplex complexRoots[5];
    ASSERT_EQ(p.ComplexRoots(complexRoots), 5);
    int realCount = 0;
    for (const zkComplex& root : complexRoots) {
        realCount += root.i == 0.0f;
        const float magnitude = root.Abs();
        // The roots have magnitude 1 (i and -i) or 2 (2i, -2i and the real root 2), so each one
        // must be near one of these values.
        EXPECT_TRUE(std::fabs(magnitude - 1.0f) < 1e-4f || std::fabs(magnitude - 2.0f) < 1e-4f) << magnitude;
    }
    EXPECT_EQ(realCount, 1);
}

TEST(PolynomialTest, HigherDegreeRealRootsInAscendingOrder) {
    // (x + 3)(x + 1)(x - 0.5)(x - 2)(x - 4)(x^2 + 1): five real roots.
    const double realRoots[5] = {-3.0, -1.0, 0.5, 2.0, 4.0};
    // Starts as the constant polynomial 1 of degree 0; eight slots are enough for the final degree
    // of 7.
    double coefficients[8] = {1.0};  // product built in double, then stored as floats
    int degree = 0;
    // Multiplies the product so far by c0 + c1*x + c2*x^2. The root -3 turns 1 into 3 + x, and the
    // root -1 then gives 3 + 4x + x^2. The sums go into a separate array because each old
    // coefficient feeds several new ones.
    auto multiply = [&](double c0, double c1, double c2) {
        double next[8] = {};
        for (int i = 0; i <= degree; i++) {
            next[i] += coefficients[i] * c0;
            next[i + 1] += coefficients[i] * c1;
            if (c2 != 0.0) {
                next[i + 2] += coefficients[i] * c2;
            }
        }
        degree += c2 != 0.0 ? 2 : 1;
        for (int i = 0; i <= degree; i++) {
            coefficients[i] = next[i];
        }
    };
    for (double r : realRoots) {
        multiply(-r, 1.0, 0.0);
    }
    // Adds the roots i and -i, which RealRoots has to leave out: degree 7, but five real roots.
    multiply(1.0, 0.0, 1.0);

    zkPolynomial p(degree);
    for (int i = 0; i <= degree; i++) {
        p[i] = static_cast<float>(coefficients[i]);
    }
    float roots[7];
    ASSERT_EQ(p.RealRoots(roots), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(roots[i], realRoots[i], 1e-4) << "root " << i;
    }
}

TEST(PolynomialTest, PolishRootConvergesOnANearbyRoot) {
    // x^2 - 2 from 1.5: Laguerre's step is exact for degree 2 up to rounding.
    const zkComplex coef[3] = {zkComplex(-2.0f, 0.0f), zkComplex(0.0f, 0.0f), zkComplex(1.0f, 0.0f)};
    zkComplex x(1.5f, 0.0f);
    zkPolynomial::PolishRoot(coef, 2, x);
    EXPECT_NEAR(x.r, std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(x.i, 0.0f);

    // From 0 on x^2 + 1 it leaves the real axis.
    const zkComplex unit[3] = {zkComplex(1.0f, 0.0f), zkComplex(0.0f, 0.0f), zkComplex(1.0f, 0.0f)};
    // At 0 the slope of x^2 + 1 is zero, so a Newton step would divide by zero. Laguerre's step
    // also uses the second derivative and can reach i or -i; either is accepted, hence the
    // absolute value below.
    zkComplex y(0.0f, 0.0f);
    zkPolynomial::PolishRoot(unit, 2, y);
    EXPECT_NEAR(y.r, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(y.i), 1.0f, 1e-6f);
}

TEST(PolynomialTest, StorageIsWholeBlocksOfFourFloats) {
    for (int degree = 0; degree <= 8; degree++) {
        zkPolynomial p(degree);
        // A degree d needs d + 1 coefficients, rounded up to a multiple of four: degree 3 fits in
        // 4 floats, degree 4 needs 5 and gets 8, and degree 8 needs 9 and gets 12.
        const int expected = degree <= 3 ? 4 : degree <= 7 ? 8 : 12;
        EXPECT_EQ(p.GetAllocated(), expected) << "degree " << degree;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&p[0]) % 16, 0u);
        for (int i = 0; i <= degree; i++) {
            EXPECT_EQ(p[i], 0.0f);
        }
    }
}

TEST(PolynomialTest, AssignmentResizesAndCopies) {
    const zkPolynomial quartic(1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
    // Two coefficients sit in a block of four, so taking over the five of the quartic forces a
    // larger block.
    zkPolynomial p(3.0f, 4.0f);
    p = quartic;
    EXPECT_EQ(p.GetDegree(), 4);
    EXPECT_EQ(p.GetAllocated(), 8);
    for (int i = 0; i <= 4; i++) {
        EXPECT_EQ(p[i], quartic[i]);
    }
    // The copy owns its own block.
    zkPolynomial copy(p);
    copy[2] = -1.0f;
    EXPECT_EQ(p[2], 3.0f);

    // Shrinking keeps the block; the lower coefficients stay.
    p = zkPolynomial(7.0f, 8.0f);
    EXPECT_EQ(p.GetDegree(), 1);
    EXPECT_EQ(p.GetAllocated(), 8);
    EXPECT_EQ(p[1], 8.0f);

    // A default-constructed polynomial must be copyable too, and its copy has degree 0.
    zkPolynomial empty;
    zkPolynomial fromEmpty(empty);
    EXPECT_EQ(fromEmpty.GetDegree(), 0);
}

TEST(PolynomialTest, SetDegreeKeepsCoefficientsAndZeroesNewOnes) {
    zkPolynomial p(1.0f, 2.0f, 3.0f);
    // Going from three to seven coefficients needs a new block of eight. Index 3 already fitted in
    // the old block but was unused, so it must be cleared as well as the indices beyond it.
    p.SetDegree(6);
    EXPECT_EQ(p.GetAllocated(), 8);
    EXPECT_EQ(p[2], 3.0f);
    for (int i = 3; i <= 6; i++) {
        EXPECT_EQ(p[i], 0.0f);
    }
}

TEST(PolynomialTest, BadDegreesAreRefusedAndLeaveThePolynomialAlone) {
    zkPolynomial p(1.0f, 2.0f);
    // INT32_MAX is the upper extreme: adding one to it for the coefficient count would overflow an
    // int.
    for (const int degree : {-1, INT32_MIN, INT32_MAX}) {
        EXPECT_THROW(p.SetDegree(degree), zkTestFatalError) << degree;
        EXPECT_EQ(p.GetDegree(), 1);
        EXPECT_EQ(p[1], 2.0f);
    }
    EXPECT_THROW(zkPolynomial(-3), zkTestFatalError);
    // Three refused calls to SetDegree and one refused constructor make four recorded errors.
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 4u);
    EXPECT_NE(TestHost().common.fatalErrors[0].find("zkPolynomial::SetDegree"), std::string::npos);
}

TEST(PolynomialTest, SelfTestRunsSilently) {
    zkPolynomial::Test();
    EXPECT_TRUE(TestHost().common.Output().empty());
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

}  // namespace
