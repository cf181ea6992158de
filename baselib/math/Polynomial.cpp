#include "baselib/math/Polynomial.h"

#include <alloca.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"

struct zkPolynomialLayout {
    static_assert(sizeof(zkPolynomial) == 16);
    static_assert(offsetof(zkPolynomial, degree) == 0);
    static_assert(offsetof(zkPolynomial, allocated) == 4);
    static_assert(offsetof(zkPolynomial, coefficient) == 8);
};

namespace {

// Single-precision forms of the closed-form constants.
constexpr float ONE_THIRD = 0.33333334f;
constexpr float ONE_TWENTY_SEVENTH = 0.037037037f;
constexpr float SQRT_THREE = 1.7320508f;

// Laguerre's iteration stops when |p(x)| falls below this share of the
// rounding error bound of its evaluation.
constexpr float LAGUERRE_CONVERGENCE = 1e-6f;
// Every tenth step takes a fraction of the step instead, which breaks limit
// cycles; after eight such rounds the iteration gives up.
constexpr int LAGUERRE_STEPS_PER_FRACTION = 10;
constexpr int LAGUERRE_FRACTION_ROUNDS = 8;
constexpr int LAGUERRE_MAX_STEPS = LAGUERRE_STEPS_PER_FRACTION * LAGUERRE_FRACTION_ROUNDS;
constexpr float LAGUERRE_FRACTIONS[LAGUERRE_FRACTION_ROUNDS + 1] = {
    0.0f, 0.5f, 0.25f, 0.75f, 0.13f, 0.38f, 0.62f, 0.88f, 1.0f,
};
// A found root whose imaginary part is this small against its real part is
// taken as real.
constexpr float REAL_ROOT_RATIO = 2e-6f;

// Beyond this the block's byte count would not fit the heap's int size.
constexpr int MAX_DEGREE = INT_MAX / static_cast<int>(sizeof(float)) - 4;

// Coefficient blocks are whole multiples of 4 floats.
int AllocationForDegree(int degree) {
    return (degree + 1 + 3) & ~3;
}

// The lower coefficients c[0..degree-1] of the monic polynomial with the same
// roots: one reciprocal of the leading coefficient, then multiplications.
void MonicCoefficients(const float* coefficient, int degree, float* c) {
    if (coefficient[degree] != 1.0f) {
        const float inverse = 1.0f / coefficient[degree];
        for (int i = 0; i < degree; i++) {
            c[i] = coefficient[i] * inverse;
        }
    } else {
        for (int i = 0; i < degree; i++) {
            c[i] = coefficient[i];
        }
    }
}

float CubeRoot(float w) {
    return w >= 0.0f ? std::pow(w, ONE_THIRD) : -std::pow(-w, ONE_THIRD);
}

// Roots of x^2 + c1*x + c0.
int QuadraticRoots(float c1, float c0, float* roots) {
    const float ds = c1 * c1 - 4.0f * c0;
    if (ds < 0.0f) {
        return 0;
    }
    if (ds > 0.0f) {
        const float root = std::sqrt(ds);
        roots[0] = (-c1 - root) * 0.5f;
        roots[1] = (root - c1) * 0.5f;
        return 2;
    }
    roots[0] = -c1 * 0.5f;
    return 1;
}

// Roots of x^3 + a*x^2 + b*x + c. roots has room for 3; roots[0] is always
// written, which the quartic's resolvent relies on.
int CubicRoots(float a, float b, float c, float* roots) {
    const float p = (3.0f * b - a * a) * ONE_THIRD;
    const float q = (2.0f * a * a * a - 9.0f * a * b + 27.0f * c) * ONE_TWENTY_SEVENTH;
    const float disc = p * p * p * ONE_TWENTY_SEVENTH + q * q * 0.25f;
    const float shift = a * ONE_THIRD;

    if (disc < 0.0f) {
        // Three distinct real roots.
        const float h = std::sqrt(-p / 3.0f);
        const float t = std::sqrt(-disc);
        const float theta = std::atan2(t, -q / 2.0f) * ONE_THIRD;
        const float cosTheta = std::cos(theta);
        const float sinTheta = std::sin(theta);
        roots[0] = 2.0f * h * cosTheta - shift;
        roots[1] = -h * (cosTheta + SQRT_THREE * sinTheta) - shift;
        roots[2] = -h * (cosTheta - SQRT_THREE * sinTheta) - shift;
        return 3;
    }
    if (disc > 0.0f) {
        // One real root (Cardano).
        const float s = std::sqrt(disc);
        const float u = s - q / 2.0f;
        const float v = -q / 2.0f - s;
        roots[0] = CubeRoot(u) + CubeRoot(v) - shift;
        return 1;
    }
    // A double root, reported twice.
    const float halfQ = q / 2.0f;
    const float h = halfQ >= 0.0f ? -std::pow(halfQ, ONE_THIRD) : std::pow(-halfQ, ONE_THIRD);
    roots[0] = 2.0f * h - shift;
    roots[1] = -h - shift;
    roots[2] = -h - shift;
    return 3;
}

// Roots of x^4 + c3*x^3 + c2*x^2 + c1*x + c0 by Ferrari's method.
int QuarticRoots(float c3, float c2, float c1, float c0, float* roots) {
    // One real root of the resolvent cubic y^3 - c2*y^2 + (c1*c3 - 4c0)*y + (4c2*c0 - c1^2 - c3^2*c0).
    float resolvent[3];
    CubicRoots(-c2, c1 * c3 - 4.0f * c0, 4.0f * c2 * c0 - c1 * c1 - c3 * c3 * c0, resolvent);
    const float y = resolvent[0];

    const float t = c3 * 0.25f;
    const float u = t * c3 - c2 + y;
    if (u < 0.0f) {
        return 0;
    }

    int count = 0;
    if (u > 0.0f) {
        const float r = std::sqrt(u);
        const float e = (4.0f * c3 * c2 - 8.0f * c1 - c3 * c3 * c3) / (4.0f * r);
        const float b = 0.75f * c3 * c3 - r * r - 2.0f * c2;
        if (b + e >= 0.0f) {
            const float d = std::sqrt(b + e);
            roots[count++] = (d + r) * 0.5f - t;
            roots[count++] = (r - d) * 0.5f - t;
        }
        if (b - e >= 0.0f) {
            const float f = std::sqrt(b - e);
            roots[count++] = (f - r) * 0.5f - t;
            roots[count++] = -t - (f + r) * 0.5f;
        }
        return count;
    }

    const float a = y * y - 4.0f * c0;
    if (a < 0.0f) {
        return 0;
    }
    const float s = 2.0f * std::sqrt(a);
    const float c = 0.75f * c3 * c3 - 2.0f * c2;
    if (c + s >= 0.0f) {
        const float g = std::sqrt(c + s) * 0.5f;
        roots[count++] = g - t;
        roots[count++] = -t - g;
    }
    if (c - s >= 0.0f) {
        const float h = std::sqrt(c - s) * 0.5f;
        roots[count++] = h - t;
        roots[count++] = -t - h;
    }
    return count;
}

}  // namespace

zkPolynomial::zkPolynomial(int degree) {
    SetDegree(degree);
}

zkPolynomial::zkPolynomial(float a, float b) {
    SetDegree(1);
    coefficient[0] = a;
    coefficient[1] = b;
}

zkPolynomial::zkPolynomial(float a, float b, float c) {
    SetDegree(2);
    coefficient[0] = a;
    coefficient[1] = b;
    coefficient[2] = c;
}

zkPolynomial::zkPolynomial(float a, float b, float c, float d) {
    SetDegree(3);
    coefficient[0] = a;
    coefficient[1] = b;
    coefficient[2] = c;
    coefficient[3] = d;
}

zkPolynomial::zkPolynomial(float a, float b, float c, float d, float e) {
    SetDegree(4);
    coefficient[0] = a;
    coefficient[1] = b;
    coefficient[2] = c;
    coefficient[3] = d;
    coefficient[4] = e;
}

zkPolynomial::zkPolynomial(const zkPolynomial& p) {
    *this = p;
}

zkPolynomial& zkPolynomial::operator=(const zkPolynomial& p) {
    if (this == &p) {
        return *this;
    }
    SetDegree(p.degree);
    if (p.coefficient != nullptr) {
        std::memcpy(coefficient, p.coefficient, (p.degree + 1) * sizeof(float));
    }
    return *this;
}

zkPolynomial::~zkPolynomial() {
    Mem_Free16(coefficient);
}

void zkPolynomial::SetDegree(int newDegree) {
    // A negative degree would size the root finder's work arrays by a
    // negative count; refuse it before anything changes.
    if (newDegree < 0 || newDegree > MAX_DEGREE) {
        zkLib::FatalError("zkPolynomial::SetDegree: bad degree %d", newDegree);
    }
    const int kept = coefficient != nullptr ? std::min(degree, newDegree) + 1 : 0;
    const int needed = AllocationForDegree(newDegree);
    if (needed > allocated) {
        float* block = static_cast<float*>(Mem_Alloc16(needed * static_cast<int>(sizeof(float))));
        if (kept > 0) {
            std::memcpy(block, coefficient, kept * sizeof(float));
        }
        Mem_Free16(coefficient);
        coefficient = block;
        allocated = needed;
    }
    for (int i = kept; i <= newDegree; i++) {
        coefficient[i] = 0.0f;
    }
    degree = newDegree;
}

int zkPolynomial::RealRoots(float* roots) const {
    float c[4];
    switch (degree) {
        case 0:
            return 0;
        case 1:
            roots[0] = -coefficient[0] / coefficient[1];
            return 1;
        case 2:
            MonicCoefficients(coefficient, 2, c);
            return QuadraticRoots(c[1], c[0], roots);
        case 3:
            MonicCoefficients(coefficient, 3, c);
            return CubicRoots(c[2], c[1], c[0], roots);
        case 4:
            MonicCoefficients(coefficient, 4, c);
            return QuarticRoots(c[3], c[2], c[1], c[0], roots);
        default: {
            // Work space on the stack: the root finder never touches the heap.
            zkComplex* complexRoots = static_cast<zkComplex*>(alloca(degree * sizeof(zkComplex)));
            ComplexRoots(complexRoots);
            int count = 0;
            for (int i = 0; i < degree; i++) {
                if (complexRoots[i].i == 0.0f) {
                    roots[count++] = complexRoots[i].r;
                }
            }
            return count;
        }
    }
}

int zkPolynomial::ComplexRoots(zkComplex* roots) const {
    const int n = degree;
    if (n == 0) {
        return 0;
    }

    zkComplex* coef = static_cast<zkComplex*>(alloca((n + 1) * sizeof(zkComplex)));
    for (int i = 0; i <= n; i++) {
        coef[i] = zkComplex(coefficient[i], 0.0f);
    }

    // Find one root of the remaining polynomial from 0, then divide it out.
    for (int j = n - 1; j >= 0; j--) {
        zkComplex x(0.0f, 0.0f);
        PolishRoot(coef, j + 1, x);
        if (std::fabs(x.i) < REAL_ROOT_RATIO * std::fabs(x.r)) {
            x.i = 0.0f;
        }
        roots[j] = x;

        zkComplex b = coef[j + 1];
        for (int k = j; k >= 0; k--) {
            const zkComplex c = coef[k];
            coef[k] = b;
            b = x * b + c;
        }
    }

    // Deflation accumulates rounding: polish every root on the full polynomial.
    for (int i = 0; i <= n; i++) {
        coef[i] = zkComplex(coefficient[i], 0.0f);
    }
    for (int j = 0; j < n; j++) {
        PolishRoot(coef, n, roots[j]);
    }

    // Straight insertion by real part; equal real parts keep their order.
    for (int i = 1; i < n; i++) {
        const zkComplex x = roots[i];
        int j = i - 1;
        while (j >= 0 && roots[j].r > x.r) {
            roots[j + 1] = roots[j];
            j--;
        }
        roots[j + 1] = x;
    }
    return n;
}

void zkPolynomial::PolishRoot(const zkComplex* coef, int degree, zkComplex& x) {
    const int m = degree;
    for (int iter = 1; iter <= LAGUERRE_MAX_STEPS; iter++) {
        // Horner's scheme: b = p(x), d = p'(x), f = p''(x) / 2, with the
        // bound err of the rounding error in b.
        const float absX = x.Abs();
        zkComplex b = coef[m];
        float err = b.Abs();
        zkComplex d(0.0f, 0.0f);
        zkComplex f(0.0f, 0.0f);
        for (int j = m - 1; j >= 0; j--) {
            f = x * f + d;
            d = x * d + b;
            b = x * b + coef[j];
            err = b.Abs() + absX * err;
        }
        if (b.Abs() < LAGUERRE_CONVERGENCE * err) {
            return;
        }

        const zkComplex g = d / b;
        const zkComplex g2 = g * g;
        const zkComplex h = g2 - (2.0f * f) / b;
        const zkComplex s = (static_cast<float>(m - 1) * (static_cast<float>(m) * h - g2)).Sqrt();
        zkComplex gp = g + s;
        const zkComplex gm = g - s;
        const float absP = gp.Abs();
        const float absM = gm.Abs();
        if (absP < absM) {
            gp = gm;
        }

        zkComplex dx;
        if (std::max(absP, absM) > 0.0f) {
            dx = static_cast<float>(m) / gp;
        } else {
            // No usable step: jump to a point on a circle around x.
            const float angle = static_cast<float>(iter);
            dx = (1.0f + absX) * zkComplex(std::cos(angle), std::sin(angle));
        }

        const zkComplex x1 = x - dx;
        if (x1 == x) {
            return;
        }
        if (iter % LAGUERRE_STEPS_PER_FRACTION != 0) {
            x = x1;
        } else {
            x = x - LAGUERRE_FRACTIONS[iter / LAGUERRE_STEPS_PER_FRACTION] * dx;
        }
    }
}

void zkPolynomial::Test() {
    float roots[4];
    zkComplex complexRoots[3];

    zkPolynomial p(4.0f, -5.0f);
    p.RealRoots(roots);
    p = zkPolynomial(3.0f, 4.0f, -5.0f);
    p.RealRoots(roots);
    p = zkPolynomial(-2.0f, 3.0f, 4.0f, 1.0f);
    p.RealRoots(roots);
    p = zkPolynomial(-2.0f, 3.0f, 4.0f, 5.0f);
    p.RealRoots(roots);

    p = zkPolynomial(1.0f, 2.0f, 3.0f, 4.0f, -5.0f);
    p.RealRoots(roots);

    p = zkPolynomial(-2.0f, 3.0f, 4.0f, 1.0f);
    p.ComplexRoots(complexRoots);
    p = zkPolynomial(-2.0f, 3.0f, 4.0f, 5.0f);
    p.ComplexRoots(complexRoots);
}
