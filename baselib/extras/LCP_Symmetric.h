#ifndef BASELIB_EXTRAS_LCP_SYMMETRIC_H
#define BASELIB_EXTRAS_LCP_SYMMETRIC_H

// An active-set pivoting solver for symmetric box LCPs. Variables are
// visited one by one; the "clamped" ones (inside their bounds, residual held
// at zero) form a block whose L·D·Lᵀ factor is extended one row at a time
// (AddClamped) and shrunk by a rank-two update (RemoveClamped) instead of
// being refactored.
//
// All work storage of one call comes from a bounded stack buffer that falls
// back to the heap for large problems: the factor alone is n × stride
// floats, and sizing a stack array by n was rejected because a large figure
// would overflow the stack. The numbers are the same either way.
//
// A is used in place: rows are permuted through pointers and columns are
// exchanged in storage, then exchanged back before every return.

#include "baselib/extras/LCP.h"
#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"

class zkLCP_Symmetric : public zkLCP {
public:
    static constexpr float BOUND_EPSILON = 1e-5f;   // a bound or residual this close to zero counts as zero
    static constexpr float STEP_EPSILON = 1e-9f;    // smaller changes along a direction are ignored

    bool Solve(zkMatX& A, zkVecX& x, const zkVecX& b, const zkVecX& lo, const zkVecX& hi,
               const int* boundScaleIndex = nullptr) override;

    // Bounded variables the last Solve left at zero because the iteration
    // limit ran out (the failing one included); 0 when it settled them all.
    int GetUnsolvedCount() const { return unsolvedCount; }
    // Bounded variables the last Solve set aside because no step was possible.
    int GetIgnoredCount() const { return ignoredCount; }

private:
    struct Step {
        float step;
        int limit;
        int side;
    };

    void AddClamped(int r, bool useCache);
    void RemoveClamped(int r);
    Step LimitStep(int d, float dir) const;
    bool ClampedStep(int k, Step& step) const;
    void LimitClamped(Step& result) const;
    void SwapVariables(int i, int j);
    void SolveFactored(float* dst, const float* row);

    // Drives variable i to a bound or to a zero residual; false when the
    // iteration limit ran out.
    bool DriveVariable(int i);
    void ApplyBoundScales(zkVecX& x, int scaledStart, int n);
    void RestoreMatrix(int n);
    bool RankTwoUpdate(int r, int m, float* y, float* z);
    static void SwapColumns(zkMatX& mat, int rows, int i, int j);

    zkMatX matrix;
    zkVecX rhs;
    zkVecX lowBound;
    zkVecX highBound;
    zkVecX solution;
    zkVecX residual;
    zkVecX solutionStep;
    zkVecX residualStep;
    zkMatX factor;
    zkVecX invDiagonal;
    zkVecX forwardCache;
    zkVecX scaledCache;
    int unboundedCount = 0;
    int clampedCount = 0;
    int factorChangeStart = 0;
    float** rowPointers = nullptr;
    int* boundScaleIndex = nullptr;
    int* boundSide = nullptr;
    int* permutation = nullptr;
    float* work = nullptr;  // n floats of scratch for the factor updates
    float* workY = nullptr;
    float* workZ = nullptr;
    int ignoredCount = 0;
    int unsolvedCount = 0;
};

#endif
