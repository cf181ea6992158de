#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/extras/LCP_Symmetric.h"
#include "baselib/math/Math.h"
#include "framework/CVar.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

namespace {

constexpr float INF = zkLCP::LCP_INFINITY;

// One problem in caller order, with storage the solver views.
struct Problem {
    int n = 0;
    int stride = 0;
    std::vector<float> a;  // n x stride, row-major
    std::vector<float> b, lo, hi;
    std::vector<int> findex;

    explicit Problem(int size, int rowStride = 0) : n(size), stride(rowStride > 0 ? rowStride : size) {
        a.assign(static_cast<size_t>(n) * stride + 4, 0.0f);
        b.assign(n, 0.0f);
        lo.assign(n, -INF);
        hi.assign(n, INF);
        findex.assign(n, -1);
    }
    float& A(int r, int c) { return a[static_cast<size_t>(r) * stride + c]; }
};

// A = (M·Mᵀ + diagonal·n·I) / n: symmetric positive definite, moderately
// conditioned. All of M is drawn by `entry` first, then b row by row by `rhs`.
template <class Entry, class Rhs>
Problem SymmetricSystem(int n, bool padRows, double diagonal, Entry&& entry, Rhs&& rhs) {
    Problem p(n, padRows ? (n + 3) & ~3 : n);
    std::vector<float> m(static_cast<size_t>(n) * n);
    for (float& v : m) {
        v = entry();
    }
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            double sum = r == c ? diagonal * n : 0.0;
            for (int k = 0; k < n; k++) {
                sum += m[r * n + k] * m[c * n + k];
            }
            p.A(r, c) = static_cast<float>(sum / n);
        }
        p.b[r] = rhs();
    }
    return p;
}

Problem RandomSPD(std::mt19937& random, int n, bool padRows) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    return SymmetricSystem(
        n, padRows, 0.5, [&] { return normal(random); }, [&] { return normal(random) * 2.0f; });
}

// Unbounded rows, plain boxes, one-sided contacts and friction pairs.
void AddBounds(std::mt19937& random, Problem& p) {
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<float> size(0.05f, 2.0f);
    for (int i = 0; i < p.n; i++) {
        switch (kind(random)) {
            case 0:
                break;
            case 1:
                p.lo[i] = -size(random);
                p.hi[i] = size(random);
                break;
            case 2:
                p.lo[i] = 0.0f;
                p.hi[i] = INF;
                break;
            default:
                if (i > 0 && p.lo[i - 1] == 0.0f && p.hi[i - 1] == INF) {
                    p.lo[i] = -0.5f;
                    p.hi[i] = 0.5f;
                    p.findex[i] = i - 1;
                } else {
                    p.lo[i] = 0.0f;
                    p.hi[i] = INF;
                }
                break;
        }
    }
}

struct Outcome {
    bool result = false;
    std::vector<float> x;
};

Outcome SolveProblem(zkLCP& solver, Problem& p, bool useFindex) {
    zkMatX A(p.n, p.stride, p.a.data());
    zkVecX x(p.n);
    zkVecX b(p.n, p.b.data());
    zkVecX lo(p.n, p.lo.data());
    zkVecX hi(p.n, p.hi.data());
    Outcome out;
    out.result = solver.Solve(A, x, b, lo, hi, useFindex ? p.findex.data() : nullptr);
    out.x.assign(x.p, x.p + p.n);
    return out;
}

double Residual(Problem& p, const std::vector<float>& x, int i) {
    double w = -p.b[i];
    for (int k = 0; k < p.n; k++) {
        w += static_cast<double>(p.A(i, k)) * x[k];
    }
    return w;
}

// Every variable at a bound with the right residual sign, or inside with a
// zero residual. A friction variable's bounds are scaled by its normal
// force as it stood when the friction variables were reached, which later
// pivots may still move; for those the force must oppose the residual.
void ExpectComplementary(Problem& p, const std::vector<float>& x, float tolerance) {
    for (int i = 0; i < p.n; i++) {
        const double w = Residual(p, x, i);
        const bool inside = std::fabs(w) <= tolerance;
        if (p.findex[i] >= 0) {
            const bool opposes = (x[i] >= 0.0f && w <= tolerance) || (x[i] <= 0.0f && w >= -tolerance);
            EXPECT_TRUE(inside || opposes) << "friction variable " << i << ": x " << x[i] << ", w " << w;
            continue;
        }
        const float lo = p.lo[i];
        const float hi = p.hi[i];
        const float tol = tolerance * std::max(1.0f, std::fabs(x[i]));
        ASSERT_GE(x[i], lo - tol) << "variable " << i;
        ASSERT_LE(x[i], hi + tol) << "variable " << i;
        const bool atLow = lo != -INF && std::fabs(x[i] - lo) <= tol && w >= -tolerance;
        const bool atHigh = hi != INF && std::fabs(x[i] - hi) <= tol && w <= tolerance;
        EXPECT_TRUE(atLow || atHigh || inside)
            << "variable " << i << ": x " << x[i] << " in [" << lo << ", " << hi << "], w " << w;
    }
}

// Stands in for the registered record of "lcp_showFailures".
class SwitchRecord : public zkCVar {
public:
    explicit SwitchRecord(bool on) { parsedInt = on ? 1 : 0; }
};

class LCPTest : public testing::Test {
protected:
    void TearDown() override { lcp_showFailures.SetInternalVar(&lcp_showFailures); }
    // Solves with the failure switch on or off and returns what was printed.
    std::string PrintedWithSwitch(bool show, Problem& p, Outcome& out) {
        TestHost().Reset();
        SwitchRecord record(show);
        lcp_showFailures.SetInternalVar(&record);
        out = SolveProblem(*solver, p, false);
        lcp_showFailures.SetInternalVar(&lcp_showFailures);
        return TestHost().common.Output();
    }
    std::unique_ptr<zkLCP> solver{zkLCP::CreateSymmetric()};
};

}  // namespace

TEST_F(LCPTest, CreateSymmetricSetsTheDefaultIterationLimit) {
    EXPECT_EQ(solver->GetMaxIterations(), 32);
    solver->SetMaxIterations(7);
    EXPECT_EQ(solver->GetMaxIterations(), 7);
}

TEST_F(LCPTest, EmptyProblemIsSolved) {
    Problem p(0);
    zkMatX A(0, 0, p.a.data());
    zkVecX x;
    zkVecX none;
    EXPECT_TRUE(solver->Solve(A, x, none, none, none));
    EXPECT_EQ(x.size, 0);
}

TEST_F(LCPTest, AllUnboundedIsTheLinearSolve) {
    std::mt19937 random(7);
    Problem p = RandomSPD(random, 9, false);
    const std::vector<float> before = p.a;
    const Outcome out = SolveProblem(*solver, p, false);
    ASSERT_TRUE(out.result);
    for (int i = 0; i < p.n; i++) {
        double w = -p.b[i];
        for (int k = 0; k < p.n; k++) {
            w += p.A(i, k) * out.x[k];
        }
        EXPECT_NEAR(w, 0.0, 1e-4) << "row " << i;
    }
    EXPECT_EQ(std::memcmp(before.data(), p.a.data(), before.size() * sizeof(float)), 0);
    EXPECT_TRUE(TestHost().common.lines.empty());
}

TEST_F(LCPTest, RandomBoxProblemsAreComplementaryAndLeaveTheMatrixAlone) {
    std::mt19937 random(51);
    for (int trial = 0; trial < 60; trial++) {
        const int n = 1 + trial % 48;
        Problem p = RandomSPD(random, n, trial % 2 == 1);
        AddBounds(random, p);
        const std::vector<float> before = p.a;
        const bool friction = trial % 3 != 0;
        if (!friction) {
            std::fill(p.findex.begin(), p.findex.end(), -1);
        }
        const Outcome out = SolveProblem(*solver, p, friction);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n);
        ASSERT_TRUE(out.result);
        EXPECT_EQ(static_cast<zkLCP_Symmetric&>(*solver).GetUnsolvedCount(), 0);
        EXPECT_EQ(static_cast<zkLCP_Symmetric&>(*solver).GetIgnoredCount(), 0);
        ExpectComplementary(p, out.x, 1e-4f);
        EXPECT_EQ(std::memcmp(before.data(), p.a.data(), before.size() * sizeof(float)), 0);
    }
}

TEST_F(LCPTest, LargeProblemUsesTheHeapWithTheSameResult) {
    std::mt19937 random(3);
    Problem p = RandomSPD(random, 120, true);
    AddBounds(random, p);
    const std::vector<float> before = p.a;
    const Outcome out = SolveProblem(*solver, p, true);
    ASSERT_TRUE(out.result);
    ExpectComplementary(p, out.x, 1e-3f);
    EXPECT_EQ(std::memcmp(before.data(), p.a.data(), before.size() * sizeof(float)), 0);
}

TEST_F(LCPTest, ExactInfinityIsUnboundedButNearInfinityIsABound) {
    Problem p(1);
    p.A(0, 0) = 0.0f;
    p.b[0] = 1.0f;
    const std::vector<float> before = p.a;
    EXPECT_FALSE(SolveProblem(*solver, p, false).result);
    EXPECT_EQ(TestHost().common.Output(), "zkLCP_Symmetric::Solve: unbounded factorization failed\n");
    EXPECT_EQ(before, p.a);
    p.lo[0] = -1e29f;
    p.hi[0] = 1e29f;
    EXPECT_TRUE(SolveProblem(*solver, p, false).result);
}

TEST_F(LCPTest, FailingUnboundedBlockRestoresTheColumnOrder) {
    // Variable 2 is unbounded and moves to the front; its zero pivot fails.
    Problem p(3);
    const float values[3][3] = {{2, 1, 0}, {1, 3, 0}, {0, 0, 0}};
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            p.A(r, c) = values[r][c];
        }
    }
    p.lo[0] = p.lo[1] = 0.0f;
    p.hi[0] = p.hi[1] = 1.0f;
    const std::vector<float> before = p.a;
    EXPECT_FALSE(SolveProblem(*solver, p, false).result);
    EXPECT_EQ(before, p.a);
}

TEST_F(LCPTest, VariablesAlreadyAtRestNeverDrive) {
    // Low bound 0 with a non-negative residual, high bound 0 with a
    // non-positive residual, and a zero residual: none needs an iteration.
    Problem p(3);
    p.A(0, 0) = p.A(1, 1) = p.A(2, 2) = 1.0f;
    p.lo = {0.0f, -1.0f, -1.0f};
    p.hi = {1.0f, 0.0f, 1.0f};
    p.b = {-2.0f, 2.0f, 0.0f};
    solver->SetMaxIterations(0);
    const Outcome out = SolveProblem(*solver, p, false);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.x, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(static_cast<zkLCP_Symmetric&>(*solver).GetUnsolvedCount(), 0);
}

TEST_F(LCPTest, IterationFailureReturnsTrueAndCountsTheUnsolved) {
    const struct {
        bool show;
        const char* expected;
    } cases[] = {
        {false, ""},
        {true, "zkLCP_Symmetric::Solve: max iterations 0 (2 of 3 bounded variables ignored)\n"},
    };
    for (const auto& c : cases) {
        Problem p(3);
        p.A(0, 0) = p.A(1, 1) = p.A(2, 2) = 1.0f;
        p.lo = {0.0f, -1.0f, -1.0f};
        p.hi = {1.0f, 1.0f, 1.0f};
        p.b = {-1.0f, 0.5f, 0.5f};
        solver->SetMaxIterations(0);
        Outcome out;
        EXPECT_EQ(PrintedWithSwitch(c.show, p, out), c.expected);
        EXPECT_TRUE(out.result);
        EXPECT_EQ(out.x, (std::vector<float>{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(static_cast<zkLCP_Symmetric&>(*solver).GetUnsolvedCount(), 2);
    }
}

TEST_F(LCPTest, FrictionBoundsScaleWithTheNormalForce) {
    // Normal force 2 (decoupled), friction pushed hard: it stops at 0.5 · 2.
    Problem p(2);
    p.A(0, 0) = 1.0f;
    p.A(1, 1) = 1.0f;
    p.lo = {0.0f, -0.5f};
    p.hi = {INF, 0.5f};
    p.b = {2.0f, -10.0f};
    p.findex = {-1, 0};
    const Outcome out = SolveProblem(*solver, p, true);
    ASSERT_TRUE(out.result);
    EXPECT_FLOAT_EQ(out.x[0], 2.0f);
    EXPECT_FLOAT_EQ(out.x[1], -1.0f);
}

// Bounds are scaled once all unscaled variables are solved; a variable scaled
// by another scaled one reads what the caller's x held on entry, not the
// other's solution (which is not known yet).
TEST_F(LCPTest, ABoundScaledByAScaledVariableReadsTheEnteringValue) {
    Problem p(3);
    p.A(0, 0) = p.A(1, 1) = p.A(2, 2) = 1.0f;
    p.lo = {0.0f, -0.5f, -1.0f};
    p.hi = {INF, 0.5f, 1.0f};
    p.b = {2.0f, -10.0f, -10.0f};
    p.findex = {-1, 0, 1};
    zkMatX A(p.n, p.stride, p.a.data());
    zkVecX x(p.n);
    x.p[0] = 0.0f;
    x.p[1] = 3.0f;
    x.p[2] = 0.0f;
    zkVecX b(p.n, p.b.data());
    zkVecX lo(p.n, p.lo.data());
    zkVecX hi(p.n, p.hi.data());
    ASSERT_TRUE(solver->Solve(A, x, b, lo, hi, p.findex.data()));
    EXPECT_FLOAT_EQ(x.p[0], 2.0f);
    EXPECT_FLOAT_EQ(x.p[1], -1.0f);
    EXPECT_FLOAT_EQ(x.p[2], -3.0f);
}

TEST_F(LCPTest, BoxedDiagonalProblemClampsAtTheBounds) {
    Problem p(3);
    p.A(0, 0) = 2.0f;
    p.A(1, 1) = 4.0f;
    p.A(2, 2) = 1.0f;
    p.lo = {-1.0f, 0.0f, -0.25f};
    p.hi = {1.0f, INF, 0.25f};
    p.b = {1.0f, -8.0f, 3.0f};
    const Outcome out = SolveProblem(*solver, p, false);
    ASSERT_TRUE(out.result);
    EXPECT_FLOAT_EQ(out.x[0], 0.5f);
    EXPECT_FLOAT_EQ(out.x[1], 0.0f);
    EXPECT_FLOAT_EQ(out.x[2], 0.25f);
}

namespace {

// Uniform floats in [-1, 1) from the raw generator, so that the problems
// do not depend on a library's distributions.
float Uniform(std::mt19937& random) {
    return static_cast<float>(random() >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// A figure-like system: a few unbounded rows first, then contacts, each
// followed by two friction rows bounded by a share of its force.
Problem ContactSystem(uint32_t seed, int n) {
    std::mt19937 random(seed);
    Problem p = SymmetricSystem(
        n, true, 0.25, [&] { return Uniform(random); }, [&] { return 2.0f * Uniform(random) + 0.5f; });
    const int unbounded = n / 8;
    for (int i = unbounded; i < n; i++) {
        const int slot = (i - unbounded) % 3;
        if (slot == 0) {
            p.lo[i] = 0.0f;
        } else {
            p.lo[i] = -0.4f;
            p.hi[i] = 0.4f;
            p.findex[i] = i - slot;
        }
    }
    return p;
}

// Variables alike in everything: the first `clamped` settle inside their
// bounds with equal values, then the strong last one drives them all to
// their low bounds at the same step. The first to arrive is the lowest
// position; the others are then at their bound to rounding, no step is
// left and the last variable is set aside.
Problem AlikeVariables(int clamped) {
    const int n = clamped + 1;
    Problem p(n);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            p.A(r, c) = r == c ? 1.5f : 0.5f;
        }
        p.lo[r] = -1.0f;
        p.hi[r] = 1.0f;
        p.b[r] = 0.25f;
    }
    p.hi[clamped] = INF;
    p.b[clamped] = 20.0f;
    return p;
}

// A system an articulated figure of the data set handed its solver, from the
// test data folder: "rows stride", the matrix, b, lo, hi and the box indexes
// (a negative index for none), after comment lines starting with '#'.
Problem RecordedFigureSystem(const std::string& name) {
    std::istringstream file(testenvironment::ReadTestData("baselib/" + name));
    std::stringstream numbers;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            numbers << line << '\n';
        }
    }
    int n = 0, stride = 0;
    numbers >> n >> stride;
    Problem p(n, stride);
    const auto next = [&numbers] {
        std::string word;
        numbers >> word;
        return std::strtof(word.c_str(), nullptr);
    };
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            p.A(r, c) = next();
        }
    }
    for (std::vector<float>* values : {&p.b, &p.lo, &p.hi}) {
        for (float& v : *values) {
            v = next();
        }
    }
    for (int& index : p.findex) {
        numbers >> index;
    }
    return numbers.fail() ? Problem(0) : p;
}

// FNV-1a over the bits of the solution and the two counts.
std::string Digest(const Outcome& out, const zkLCP_Symmetric& solver) {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint32_t bits) {
        for (int i = 0; i < 4; i++) {
            hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    };
    for (float v : out.x) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        mix(bits);
    }
    mix(static_cast<uint32_t>(solver.GetUnsolvedCount()));
    mix(static_cast<uint32_t>(solver.GetIgnoredCount()));
    char text[32];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

// Answers recorded from the solver's first form: the step limits and the
// factor updates may be reorganised, never to another bit of the answer.
TEST_F(LCPTest, RecordedProblemsKeepTheirSolutionsBitForBit) {
    struct Case {
        const char* name;
        Problem problem;
        bool friction;
        int ignored;
        const char* digest;
    };
    Case cases[] = {
        {"contacts, 27 rows", ContactSystem(3, 27), true, 0, "c312f719f72cea27"},
        {"contacts, 64 rows", ContactSystem(5, 64), true, 0, "57912e01898e9f6b"},
        {"contacts, 135 rows", ContactSystem(7, 135), true, 0, "3f409cb65a6b8224"},
        {"boxes without friction, 48 rows", ContactSystem(11, 48), false, 0, "2361560a4016745c"},
        {"five alike variables", AlikeVariables(5), false, 1, "3408b8dc3fc06473"},
        {"nine alike variables", AlikeVariables(9), false, 1, "39ef67f6dea0c023"},
    };
    auto& symmetric = static_cast<zkLCP_Symmetric&>(*solver);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = SolveProblem(*solver, c.problem, c.friction);
        ASSERT_TRUE(out.result);
        EXPECT_EQ(symmetric.GetIgnoredCount(), c.ignored);
        if (c.ignored == 0) {
            ExpectComplementary(c.problem, out.x, 1e-3f);
        }
        EXPECT_EQ(Digest(out, symmetric), c.digest);
    }
}

// The steam pipe figure on the consoles map reaches this system after 136 s of play, whatever the
// player does: the clamped block that takes in one of its joint frictions is singular to the last bit
// (its pivot in double precision, 4e-8, is below a unit in the last place of the diagonal, 0.675). The
// zero pivot is reported even with the failure switch off, and the solve goes on: the matrix comes back
// unchanged and every force is finite and, but for the frictions (whose bounds follow their normal
// forces), within its bounds. A system this close to singular leaves residuals no test of
// complementarity would pass.
TEST_F(LCPTest, AFiguresSystemSingularInSinglePrecisionReportsTheZeroPivotAndStillSolves) {
    Problem p = RecordedFigureSystem("lcp-steampipe-system.txt");
    ASSERT_EQ(p.n, 44) << "the recorded system did not load";
    SwitchRecord off(false);
    lcp_showFailures.SetInternalVar(&off);
    const std::vector<float> before = p.a;
    const Outcome out = SolveProblem(*solver, p, true);
    ASSERT_TRUE(out.result);
    EXPECT_EQ(TestHost().common.Output(), "zkLCP_Symmetric::AddClamped: updating factorization failed\n");
    EXPECT_EQ(before, p.a);
    for (int i = 0; i < p.n; i++) {
        ASSERT_TRUE(std::isfinite(out.x[i])) << "variable " << i;
        if (p.findex[i] < 0) {
            EXPECT_GE(out.x[i], p.lo[i]) << "variable " << i;
            EXPECT_LE(out.x[i], p.hi[i]) << "variable " << i;
        }
    }
}

// A variable whose step cannot be positive is set aside; the count is
// reported only with the failure switch on.
TEST_F(LCPTest, SetAsideVariablesAreReportedOnlyWhenAsked) {
    Problem p = AlikeVariables(5);
    Outcome out;
    EXPECT_EQ(PrintedWithSwitch(false, p, out), "");
    EXPECT_EQ(PrintedWithSwitch(true, p, out), "zkLCP_Symmetric::Solve: 1 of 6 bounded variables ignored\n");
    EXPECT_TRUE(out.result);
    EXPECT_EQ(static_cast<zkLCP_Symmetric&>(*solver).GetIgnoredCount(), 1);
}
