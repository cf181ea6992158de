#ifndef BASELIB_MATH_POLYNOMIAL_H
#define BASELIB_MATH_POLYNOMIAL_H

// A single-precision polynomial sum(coefficient[i] * x^i) with a root finder:
// closed forms for degrees 1 to 4, and Laguerre's method with deflation and
// polishing for higher degrees. The closed forms follow fixed formulas and
// branch rules so that every build finds the same roots in the same order;
// roots are not sorted.
//
// The coefficient block comes from the 16-byte aligned heap in whole
// multiples of 4 floats. The root finder itself never allocates: higher
// degrees keep their work arrays on the stack.

#include "baselib/math/Complex.h"

class zkPolynomial {
public:
    // Degree 0 without a coefficient block; give it a degree before use.
    zkPolynomial() = default;
    // The given degree with all coefficients 0.
    explicit zkPolynomial(int degree);
    // a + b*x, a + b*x + c*x^2, ... up to degree 4.
    zkPolynomial(float a, float b);
    zkPolynomial(float a, float b, float c);
    zkPolynomial(float a, float b, float c, float d);
    zkPolynomial(float a, float b, float c, float d, float e);
    zkPolynomial(const zkPolynomial& p);
    zkPolynomial& operator=(const zkPolynomial& p);
    ~zkPolynomial();

    int GetDegree() const { return degree; }
    // Number of floats in the coefficient block.
    int GetAllocated() const { return allocated; }

    // coefficient[index]: index 0 is the constant term.
    float operator[](int index) const { return coefficient[index]; }
    float& operator[](int index) { return coefficient[index]; }

    // Changes the degree; existing coefficients are kept, new ones are 0. A
    // larger block replaces the old one (invalidates pointers into it).
    void SetDegree(int newDegree);

    // Writes the real roots to roots[0..count-1] and returns count; roots has
    // room for degree floats. Double roots of the closed forms are reported
    // twice.
    int RealRoots(float* roots) const;
    // Writes all degree complex roots sorted by real part (stable) and
    // returns degree; roots has room for degree entries.
    int ComplexRoots(zkComplex* roots) const;

    // Improves x in place by Laguerre's method on the complex polynomial
    // coef[0..degree]; stops when converged, stalled or after 80 steps.
    static void PolishRoot(const zkComplex* coef, int degree, zkComplex& x);

    // The start-up self-test: finds the roots of a fixed set of polynomials.
    static void Test();

private:
    friend struct zkPolynomialLayout;

    int degree = 0;                  // 4 bytes, never negative
    int allocated = 0;               // 4 bytes, floats in the block
    float* coefficient = nullptr;    // 8 bytes, 16-byte aligned block
};

#endif
