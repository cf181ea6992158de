// Matrix inversion against Eigen 3.4 on the same well-conditioned matrices:
// the fixed-size InvertSelf of zkMat2 … zkMat6 against Eigen's fixed-size
// inverse(), and zkMatX's LU factorisation (with pivoting) and InvertSelf
// against Eigen's PartialPivLU and inverse(), plus the solver's L·D·Lᵀ
// kernel against Eigen's LDLT, at n = 8, 16, 32 and 64. Prints time ours /
// Eigen and the largest |A·A⁻¹ − I| of each.

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/math/MatX.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/VecX.h"
#include "baselib/simd/SIMDProcessor.h"
#include "bench/support/BenchSupport.h"

namespace {

using EigenMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
// These sizes have to match the Arg() lists of the registrations below: main builds names such as
// BM_LDLT_Ours/16 from this array to look up the times.
const int SIZES[] = {8, 16, 32, 64};

// Diagonally heavy random values, the same for every caller of one size.
std::vector<float> Values(int n, bool symmetric) {
    // The seed depends only on the arguments, so separate calls give both libraries identical
    // input: n = 8 starts from 837832, or from 837833 when symmetric.
    uint32_t seed = 104729u * static_cast<uint32_t>(n) + (symmetric ? 1u : 0u);
    std::vector<float> m(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            seed = seed * 69069u + 1u;
            // The low 15 bits give an off-diagonal value in [-0.5, 0.5), and the diagonal gets n/2
            // on top. At n = 8 the diagonal lies in [3.5, 4.5), while the seven other entries of a
            // row add up to at most 3.5 in magnitude, so the diagonal is never outweighed.
            m[r * n + c] = static_cast<float>(seed & 0x7fff) / 32768.0f - 0.5f + (r == c ? 0.5f * n : 0.0f);
        }
    }
    if (symmetric) {
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < r; c++) {
                // Mirrors the upper triangle into the lower one. Each copied entry stays within
                // the same range, so the bound on the diagonal still holds.
                m[r * n + c] = m[c * n + r];
            }
        }
    }
    return m;
}

// N must be the order of Mat: the copy writes N·N floats through ToFloatPtr, and nothing checks
// the pair given at registration.
template <class Mat, int N>
void BM_Fixed_Ours(benchmark::State& state) {
    const std::vector<float> values = Values(N, false);
    Mat m;
    for (auto _ : state) {
        // InvertSelf overwrites m, so without this copy each pass would invert the result of the
        // one before. The copy is part of the measured time, as is the assignment to m in the
        // Eigen version.
        std::memcpy(m.ToFloatPtr(), values.data(), sizeof(float) * N * N);
        benchmark::DoNotOptimize(m.InvertSelf());
        benchmark::ClobberMemory();
    }
}

template <int N>
void BM_Fixed_Eigen(benchmark::State& state) {
    const std::vector<float> values = Values(N, false);
    using Fixed = Eigen::Matrix<float, N, N, Eigen::RowMajor>;
    Fixed m;
    Fixed inverse;
    for (auto _ : state) {
        // Map only views the row-major values; the assignment to m is what copies them.
        m = Eigen::Map<const Fixed>(values.data());
        inverse = m.inverse();
        // Only the pointer is passed on, so ClobberMemory is needed as well to make the compiler
        // really write the elements behind it.
        benchmark::DoNotOptimize(inverse.data());
        benchmark::ClobberMemory();
    }
}

// The template arguments become part of the benchmark's name, here BM_Fixed_Ours<zkMat2, 2>. The
// strings in main must spell them the same way.
BENCHMARK_TEMPLATE(BM_Fixed_Ours, zkMat2, 2);
BENCHMARK_TEMPLATE(BM_Fixed_Ours, zkMat3, 3);
BENCHMARK_TEMPLATE(BM_Fixed_Ours, zkMat4, 4);
BENCHMARK_TEMPLATE(BM_Fixed_Ours, zkMat5, 5);
BENCHMARK_TEMPLATE(BM_Fixed_Ours, zkMat6, 6);
BENCHMARK_TEMPLATE(BM_Fixed_Eigen, 2);
BENCHMARK_TEMPLATE(BM_Fixed_Eigen, 3);
BENCHMARK_TEMPLATE(BM_Fixed_Eigen, 4);
BENCHMARK_TEMPLATE(BM_Fixed_Eigen, 5);
BENCHMARK_TEMPLATE(BM_Fixed_Eigen, 6);

void BM_LUFactor_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> values = Values(n, false);
    zkMatX m(n, n);
    std::vector<int> index(n);
    for (auto _ : state) {
        // Restores the input that the factorisation in place destroyed. One memcpy is enough only
        // because the n·n floats of m.mat lie row after row without padding.
        std::memcpy(m.mat, values.data(), values.size() * sizeof(float));
        benchmark::DoNotOptimize(m.LUFactor(index.data()));
        benchmark::ClobberMemory();
    }
}

void BM_LUFactor_Eigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Values returns a temporary that dies at the end of this statement. It is safe to map because
    // a is a matrix with its own storage; a Map kept here would dangle.
    const EigenMatrix a = Eigen::Map<const EigenMatrix>(Values(n, false).data(), n, n);
    Eigen::PartialPivLU<EigenMatrix> lu(n);
    for (auto _ : state) {
        // compute copies a into storage that lu reserved at construction, so a stays intact, and
        // the copy is timed here too.
        lu.compute(a);
        benchmark::DoNotOptimize(lu.matrixLU().data());
        benchmark::ClobberMemory();
    }
}

void BM_InvertX_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> values = Values(n, false);
    zkMatX m(n, n);
    for (auto _ : state) {
        std::memcpy(m.mat, values.data(), values.size() * sizeof(float));
        benchmark::DoNotOptimize(m.InvertSelf());
        benchmark::ClobberMemory();
    }
}

void BM_InvertX_Eigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const EigenMatrix a = Eigen::Map<const EigenMatrix>(Values(n, false).data(), n, n);
    EigenMatrix inverse(n, n);
    for (auto _ : state) {
        // a is const and the result goes to a separate matrix already sized n×n, so nothing has to
        // be restored between passes.
        inverse = a.inverse();
        benchmark::DoNotOptimize(inverse.data());
        benchmark::ClobberMemory();
    }
}

void BM_LDLT_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> values = Values(n, true);
    zkMatX m(n, n);
    // Receives the reciprocals of the pivots in D. It is allocated once and overwritten in each
    // pass, which keeps the allocation out of the timing.
    zkVecX invDiag(n);
    for (auto _ : state) {
        std::memcpy(m.mat, values.data(), values.size() * sizeof(float));
        benchmark::DoNotOptimize(simdProcessor->MatXFactorLDLT(m, invDiag, n));
        benchmark::ClobberMemory();
    }
}

void BM_LDLT_Eigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const EigenMatrix a = Eigen::Map<const EigenMatrix>(Values(n, true).data(), n, n);
    Eigen::LDLT<EigenMatrix> ldlt(n);
    for (auto _ : state) {
        ldlt.compute(a);
        benchmark::DoNotOptimize(ldlt.info());
        benchmark::ClobberMemory();
    }
}

// Each Arg is appended to the name after a slash, as in BM_LUFactor_Ours/8.
BENCHMARK(BM_LUFactor_Ours)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_LUFactor_Eigen)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_InvertX_Ours)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_InvertX_Eigen)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_LDLT_Ours)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_LDLT_Eigen)->Arg(8)->Arg(16)->Arg(32)->Arg(64);

// max |A·inverse − I| for our zkMatX inverse and Eigen's.
void PrintErrors() {
    std::printf("largest |A·A⁻¹ − I| (ours, Eigen):\n");
    for (const int n : SIZES) {
        const std::vector<float> values = Values(n, false);
        zkMatX m(n, n);
        // InvertSelf works in place, so m gets a copy and values stays available as the A of the
        // product below.
        std::memcpy(m.mat, values.data(), values.size() * sizeof(float));
        m.InvertSelf();
        const EigenMatrix a = Eigen::Map<const EigenMatrix>(values.data(), n, n);
        const EigenMatrix theirs = a.inverse();
        const EigenMatrix ours = Eigen::Map<const EigenMatrix>(m.mat, n, n);
        const EigenMatrix identity = EigenMatrix::Identity(n, n);
        // The product is formed in double, so the rounding of the check itself stays far below the
        // float error being measured. The result is the largest single entry, not a norm.
        const double errorOurs = (a.cast<double>() * ours.cast<double>() - identity.cast<double>()).cwiseAbs().maxCoeff();
        const double errorTheirs =
            (a.cast<double>() * theirs.cast<double>() - identity.cast<double>()).cwiseAbs().maxCoeff();
        std::printf("  n = %2d: %10.3g %10.3g\n", n, errorOurs, errorTheirs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, PrintErrors, [](const zkBenchTimes& times) {
        std::printf("time ours / Eigen:\n");
        // Entry i belongs to order i + 2: for i = 2 the pair compared is BM_Fixed_Ours<zkMat4, 4>
        // and BM_Fixed_Eigen<4>.
        const char* fixed[] = {"zkMat2, 2", "zkMat3, 3", "zkMat4, 4", "zkMat5, 5", "zkMat6, 6"};
        for (int i = 0; i < 5; i++) {
            const std::string n = std::to_string(i + 2);
            times.PrintRatio("InvertSelf " + n + "x" + n, std::string("BM_Fixed_Ours<") + fixed[i] + ">",
                             "BM_Fixed_Eigen<" + n + ">");
        }
        for (const int n : SIZES) {
            const std::string size = std::to_string(n);
            times.PrintRatio("zkMatX LUFactor n = " + size, "BM_LUFactor_Ours/" + size, "BM_LUFactor_Eigen/" + size);
            times.PrintRatio("zkMatX InvertSelf n = " + size, "BM_InvertX_Ours/" + size, "BM_InvertX_Eigen/" + size);
            times.PrintRatio("L·D·Lᵀ factor n = " + size, "BM_LDLT_Ours/" + size, "BM_LDLT_Eigen/" + size);
        }
    });
}
