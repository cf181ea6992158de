// zkLCP_Symmetric against Bullet's Dantzig solver (btSolveDantzigLCP, float
// build) on the same box LCPs: n = 12, 36, 72, 144 variables, a sixth of
// them unbounded and first, the rest contacts (normal in [0, inf)) each with
// two friction rows bounded by 0.5 × the normal force (findex). Both copy the
// problem before each solve (Bullet overwrites A, b and the bounds; ours
// permutes A in place and restores it). Prints time ours / Bullet and, for
// each solver, the worst complementarity residual of its answer.

#include <benchmark/benchmark.h>

#include <BulletDynamics/MLCPSolvers/btDantzigLCP.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/extras/LCP_Symmetric.h"
#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/RandomSPD.h"

namespace {

const int SIZES[] = {12, 36, 72, 144};
constexpr float FRICTION = 0.5f;
constexpr uint32_t SEED = 51;

struct Problem {
    int n = 0;
    int unbounded = 0;
    std::vector<float> a, b, lo, hi;
    std::vector<int> findex;
};

// A = J·Jᵀ / n + 0.1·I with J random: symmetric positive definite like a
// constraint system.
Problem Build(int n) {
    zkBenchRandom random(SEED);
    Problem p;
    p.n = n;
    p.unbounded = n / 6;
    p.a = RandomPositiveDefinite(random, n, 0.1 * n, n);
    p.b.resize(n);
    p.lo.resize(n);
    p.hi.resize(n);
    p.findex.assign(n, -1);
    for (int i = 0; i < n; i++) {
        p.b[i] = 2.0f * random.NextSigned() + 0.5f;
        if (i < p.unbounded) {
            p.lo[i] = -zkLCP::LCP_INFINITY;
            p.hi[i] = zkLCP::LCP_INFINITY;
            continue;
        }
        const int slot = (i - p.unbounded) % 3;
        if (slot == 0 || i + (3 - slot) > n) {
            p.lo[i] = 0.0f;
            p.hi[i] = zkLCP::LCP_INFINITY;
        } else {
            p.lo[i] = -FRICTION;
            p.hi[i] = FRICTION;
            p.findex[i] = i - slot;
        }
    }
    return p;
}

const Problem& Get(int n) {
    static std::map<int, Problem> problems;
    auto it = problems.find(n);
    if (it == problems.end()) {
        it = problems.emplace(n, Build(n)).first;
    }
    return it->second;
}

std::vector<float> SolveOurs(zkLCP& solver, const Problem& p, std::vector<float>& a) {
    std::memcpy(a.data(), p.a.data(), p.a.size() * sizeof(float));
    zkMatX A(p.n, p.n, a.data());
    std::vector<float> storage(static_cast<size_t>(p.n) + 4);
    zkVecX x(p.n, storage.data());
    std::vector<float> b = p.b, lo = p.lo, hi = p.hi;
    zkVecX vb(p.n, b.data()), vlo(p.n, lo.data()), vhi(p.n, hi.data());
    solver.Solve(A, x, vb, vlo, vhi, p.findex.data());
    return std::vector<float>(storage.begin(), storage.begin() + p.n);
}

// Bullet takes infinite bounds as BT_INFINITY and changes A, b and the bounds.
std::vector<float> SolveBullet(const Problem& p, btDantzigScratchMemory& scratch, std::vector<float>& a) {
    std::memcpy(a.data(), p.a.data(), p.a.size() * sizeof(float));
    std::vector<float> b = p.b, lo = p.lo, hi = p.hi, w(p.n, 0.0f), x(p.n, 0.0f);
    for (int i = 0; i < p.n; i++) {
        if (lo[i] == -zkLCP::LCP_INFINITY) lo[i] = -BT_INFINITY;
        if (hi[i] == zkLCP::LCP_INFINITY) hi[i] = BT_INFINITY;
    }
    std::vector<int> findex = p.findex;
    btSolveDantzigLCP(p.n, a.data(), x.data(), b.data(), w.data(), p.unbounded, lo.data(), hi.data(), findex.data(),
                      scratch);
    return x;
}

// Worst violation of complementarity. A friction row's bounds scale with
// its normal force as it stood when the solver reached the row, which later
// pivots may move; for those rows the force must oppose the residual.
double Residual(const Problem& p, const std::vector<float>& x) {
    double worst = 0.0;
    for (int i = 0; i < p.n; i++) {
        double w = -p.b[i];
        for (int k = 0; k < p.n; k++) {
            w += static_cast<double>(p.a[i * p.n + k]) * x[k];
        }
        double violation = std::fabs(w);
        if (p.findex[i] >= 0) {
            const double opposing = x[i] > 0.0f ? std::max(0.0, w) : (x[i] < 0.0f ? std::max(0.0, -w) : 0.0);
            worst = std::max(worst, std::min(violation, opposing));
            continue;
        }
        const double lo = p.lo[i], hi = p.hi[i];
        if (x[i] <= lo + 1e-5) violation = std::max(0.0, -w);
        if (x[i] >= hi - 1e-5) violation = std::min(violation, std::max(0.0, w));
        violation = std::max({violation, lo - x[i], x[i] - hi});
        worst = std::max(worst, violation);
    }
    return worst;
}

void BM_LCP_Symmetric(benchmark::State& state) {
    const Problem& p = Get(static_cast<int>(state.range(0)));
    std::unique_ptr<zkLCP> solver(zkLCP::CreateSymmetric());
    std::vector<float> a(p.a.size() + 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SolveOurs(*solver, p, a));
    }
}

void BM_LCP_BulletDantzig(benchmark::State& state) {
    const Problem& p = Get(static_cast<int>(state.range(0)));
    btDantzigScratchMemory scratch;
    std::vector<float> a(p.a.size() + 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SolveBullet(p, scratch, a));
    }
}

BENCHMARK(BM_LCP_Symmetric)->Arg(12)->Arg(36)->Arg(72)->Arg(144);
BENCHMARK(BM_LCP_BulletDantzig)->Arg(12)->Arg(36)->Arg(72)->Arg(144);

void PrintAgreement() {
    std::printf("worst complementarity residual (ours, Bullet) and largest |x_ours - x_Bullet|:\n");
    for (const int n : SIZES) {
        const Problem& p = Get(n);
        std::unique_ptr<zkLCP> solver(zkLCP::CreateSymmetric());
        std::vector<float> a(p.a.size() + 4);
        const std::vector<float> ours = SolveOurs(*solver, p, a);
        btDantzigScratchMemory scratch;
        const std::vector<float> bullet = SolveBullet(p, scratch, a);
        double difference = 0.0;
        for (int i = 0; i < n; i++) {
            difference = std::max(difference, std::fabs(static_cast<double>(ours[i]) - bullet[i]));
        }
        std::printf("  n = %3d: %10.3g %10.3g   %10.3g\n", n, Residual(p, ours), Residual(p, bullet), difference);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, PrintAgreement, [](const zkBenchTimes& times) {
        std::printf("time zkLCP_Symmetric / btSolveDantzigLCP:\n");
        for (const int n : SIZES) {
            const std::string size = std::to_string(n);
            times.PrintRatio("n = " + size, "BM_LCP_Symmetric/" + size, "BM_LCP_BulletDantzig/" + size);
        }
    });
}
