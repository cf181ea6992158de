#ifndef BASELIB_EXTRAS_LCP_H
#define BASELIB_EXTRAS_LCP_H

// Box-constrained linear complementarity problems with a symmetric matrix:
// find lo <= x <= hi with w = A x - b such that each variable is at its low
// bound with w >= 0, at its high bound with w <= 0, or inside with w = 0.
// The articulated-figure solver creates one solver and calls Solve once a
// step. A bound of exactly -LCP_INFINITY / +LCP_INFINITY means "none".

class zkMatX;
class zkVecX;

class zkLCP {
public:
    static constexpr float LCP_INFINITY = 1e30f;
    static constexpr int DEFAULT_MAX_ITERATIONS = 32;

    // A symmetric solver with the default iteration limit; the caller owns it.
    static zkLCP* CreateSymmetric();

    virtual ~zkLCP() = default;  // 0
    // Returns false only when the block of unbounded variables cannot be
    // factored; A comes back unchanged in every case.
    virtual bool Solve(zkMatX& A, zkVecX& x, const zkVecX& b, const zkVecX& lo, const zkVecX& hi,
                       const int* boundScaleIndex = nullptr) = 0;   // 1
    virtual void SetMaxIterations(int limit) { iterationLimit = limit; }  // 2
    virtual int GetMaxIterations() const { return iterationLimit; }       // 3

protected:
    int iterationLimit = 0;
};

#endif
