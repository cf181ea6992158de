// The generic MatXFactorLDLT at orders 6, 12 and 32 against Eigen's LDLT on
// the same symmetric positive definite matrices. Both copy the matrix before
// factoring it (the kernel works in place, Eigen keeps its own copy). Prints
// kernel time / Eigen time and, for the solve x of A·x = b through each
// factorisation, the largest difference relative to the largest |x|, plus the
// kernel's own reconstruction error max |L·D·Lᵀ - A| / max |A|.
//
// Eigen's LDLT pivots on the diagonal; the kernel does not (its callers hand
// it positive definite or carefully ordered matrices), so their factors
// differ while their solutions agree.

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/RandomSPD.h"

namespace {

using EigenMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using EigenVector = Eigen::VectorXf;

const int ORDERS[] = {6, 12, 32};

constexpr uint32_t SEED = 62303;

// B·Bᵀ + n·I, full (both triangles), row-major.
std::vector<float> PositiveDefinite(int n) {
    zkBenchRandom random(SEED);
    return RandomPositiveDefinite(random, n, n, 1.0);
}

const std::vector<float>& Matrix(int n) {
    static std::map<int, std::vector<float>> matrices;
    auto it = matrices.find(n);
    if (it == matrices.end()) {
        it = matrices.emplace(n, PositiveDefinite(n)).first;
    }
    return it->second;
}

void BM_FactorLDLT_Kernel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float>& a = Matrix(n);
    zkMatX m(n, n);
    zkVecX invDiag(n);
    for (auto _ : state) {
        std::memcpy(m.mat, a.data(), a.size() * sizeof(float));
        benchmark::DoNotOptimize(simdProcessor->MatXFactorLDLT(m, invDiag, n));
        benchmark::ClobberMemory();
    }
}

void BM_FactorLDLT_Eigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const EigenMatrix a = Eigen::Map<const EigenMatrix>(Matrix(n).data(), n, n);
    Eigen::LDLT<EigenMatrix> ldlt(n);
    for (auto _ : state) {
        ldlt.compute(a);
        benchmark::DoNotOptimize(ldlt.info());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FactorLDLT_Kernel)->Arg(6)->Arg(12)->Arg(32);
BENCHMARK(BM_FactorLDLT_Eigen)->Arg(6)->Arg(12)->Arg(32);

void PrintErrors() {
    std::printf("\nagreement with Eigen (solve of A x = b) and reconstruction error of the kernel's factors:\n");
    for (const int n : ORDERS) {
        const std::vector<float>& a = Matrix(n);
        zkMatX m(n, n);
        std::memcpy(m.mat, a.data(), a.size() * sizeof(float));
        zkVecX invDiag(n);
        if (!simdProcessor->MatXFactorLDLT(m, invDiag, n)) {
            std::printf("  n = %2d: the kernel found a zero pivot\n", n);
            continue;
        }

        std::vector<float> b(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            b[i] = static_cast<float>(i % 7) - 3.0f;
        }
        // x = L^-T · D^-1 · L^-1 · b, the way the symmetric solver uses the factors.
        std::vector<float> y(static_cast<size_t>(n));
        simdProcessor->MatXLowerTriangularSolve(m, y.data(), b.data(), n, 0);
        simdProcessor->Mul(y.data(), y.data(), invDiag.p, n);
        std::vector<float> x(static_cast<size_t>(n));
        simdProcessor->MatXLowerTriangularSolveTranspose(m, x.data(), y.data(), n);

        const EigenMatrix ea = Eigen::Map<const EigenMatrix>(a.data(), n, n);
        const EigenVector eb = Eigen::Map<const EigenVector>(b.data(), n);
        const EigenVector ex = ea.ldlt().solve(eb);

        double largestX = 0.0;
        double solveError = 0.0;
        for (int i = 0; i < n; i++) {
            largestX = std::max(largestX, std::fabs(static_cast<double>(ex[i])));
            solveError = std::max(solveError, std::fabs(static_cast<double>(x[i]) - ex[i]));
        }

        double largestA = 0.0;
        double reconstruction = 0.0;
        for (int r = 0; r < n; r++) {
            for (int c = 0; c <= r; c++) {
                double sum = 0.0;
                for (int k = 0; k <= c; k++) {
                    const double lr = k == r ? 1.0 : m[r][k];
                    const double lc = k == c ? 1.0 : m[c][k];
                    sum += lr * m[k][k] * lc;
                }
                largestA = std::max(largestA, std::fabs(static_cast<double>(a[r * n + c])));
                reconstruction = std::max(reconstruction, std::fabs(sum - a[r * n + c]));
            }
        }
        std::printf("  n = %2d: solve difference %.3g, reconstruction error %.3g\n", n, solveError / largestX,
                    reconstruction / largestA);
    }
}


}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("kernel time / Eigen LDLT time:\n");
        for (const int n : ORDERS) {
            const std::string order = std::to_string(n);
            times.PrintRatio("n = " + order, "BM_FactorLDLT_Kernel/" + order, "BM_FactorLDLT_Eigen/" + order);
        }
        PrintErrors();
    });
}
