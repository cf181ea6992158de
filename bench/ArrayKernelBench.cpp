// The generic array kernels DotSum, MulAdd and MinMaxFloat over 10^6 floats,
// against the plain loop a caller would otherwise write, once compiled with
// this file's flags and once with AVX2 at -O3 (what -O3 -march=native
// auto-vectorisation gives). Prints kernel time / loop time per kernel.
//
// The plain DotSum loop keeps one float running sum, so it is neither as
// precise as the kernel nor free to reorder; the comparison shows what the
// kernel's four double partial sums cost.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int ELEMENTS = 1000000;

struct Arrays {
    std::vector<float> a;
    std::vector<float> b;
    std::vector<float> dst;
};

const Arrays& Data() {
    static const Arrays arrays = [] {
        Arrays data;
        std::mt19937 engine(4242);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        data.a.resize(ELEMENTS);
        data.b.resize(ELEMENTS);
        data.dst.assign(ELEMENTS, 0.0f);
        for (int i = 0; i < ELEMENTS; i++) {
            data.a[static_cast<size_t>(i)] = value(engine);
            data.b[static_cast<size_t>(i)] = value(engine);
        }
        return data;
    }();
    return arrays;
}

// --- the plain loops, with this file's flags ---

__attribute__((noinline)) float PlainDotSum(const float* a, const float* b, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; i++) {
        sum += a[i] * b[i];
    }
    return sum;
}

__attribute__((noinline)) void PlainMulAdd(float* dst, const float* a, const float* b, int count) {
    for (int i = 0; i < count; i++) {
        dst[i] += a[i] * b[i];
    }
}

__attribute__((noinline)) void PlainMinMax(float& min, float& max, const float* src, int count) {
    float lo = 1e30f;
    float hi = -1e30f;
    for (int i = 0; i < count; i++) {
        if (lo > src[i]) {
            lo = src[i];
        }
        if (src[i] > hi) {
            hi = src[i];
        }
    }
    min = lo;
    max = hi;
}

// --- the same loops, auto-vectorised for AVX2 ---

#define VECTORISED __attribute__((noinline, target("avx2"), optimize("O3")))

VECTORISED float VectorisedDotSum(const float* a, const float* b, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; i++) {
        sum += a[i] * b[i];
    }
    return sum;
}

VECTORISED void VectorisedMulAdd(float* dst, const float* a, const float* b, int count) {
    for (int i = 0; i < count; i++) {
        dst[i] += a[i] * b[i];
    }
}

VECTORISED void VectorisedMinMax(float& min, float& max, const float* src, int count) {
    float lo = 1e30f;
    float hi = -1e30f;
    for (int i = 0; i < count; i++) {
        if (lo > src[i]) {
            lo = src[i];
        }
        if (src[i] > hi) {
            hi = src[i];
        }
    }
    min = lo;
    max = hi;
}

#undef VECTORISED

// --- benchmarks ---

void BM_DotSum_Kernel(benchmark::State& state) {
    const Arrays& d = Data();
    for (auto _ : state) {
        float dot;
        simdProcessor->DotSum(dot, d.a.data(), d.b.data(), ELEMENTS);
        benchmark::DoNotOptimize(dot);
    }
}

void BM_DotSum_Plain(benchmark::State& state) {
    const Arrays& d = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainDotSum(d.a.data(), d.b.data(), ELEMENTS));
    }
}

void BM_DotSum_AVX2(benchmark::State& state) {
    const Arrays& d = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorisedDotSum(d.a.data(), d.b.data(), ELEMENTS));
    }
}

template <void (*Run)(float*, const float*, const float*, int)>
void MulAddBench(benchmark::State& state) {
    const Arrays& d = Data();
    std::vector<float> dst = d.dst;
    for (auto _ : state) {
        Run(dst.data(), d.a.data(), d.b.data(), ELEMENTS);
        benchmark::ClobberMemory();
    }
}

void KernelMulAdd(float* dst, const float* a, const float* b, int count) {
    simdProcessor->MulAdd(dst, a, b, count);
}

template <void (*Run)(float&, float&, const float*, int)>
void MinMaxBench(benchmark::State& state) {
    const Arrays& d = Data();
    for (auto _ : state) {
        float min;
        float max;
        Run(min, max, d.a.data(), ELEMENTS);
        benchmark::DoNotOptimize(min);
        benchmark::DoNotOptimize(max);
    }
}

void KernelMinMax(float& min, float& max, const float* src, int count) {
    simdProcessor->MinMaxFloat(min, max, src, count);
}

BENCHMARK(BM_DotSum_Kernel);
BENCHMARK(BM_DotSum_Plain);
BENCHMARK(BM_DotSum_AVX2);
BENCHMARK(MulAddBench<KernelMulAdd>)->Name("BM_MulAdd_Kernel");
BENCHMARK(MulAddBench<PlainMulAdd>)->Name("BM_MulAdd_Plain");
BENCHMARK(MulAddBench<VectorisedMulAdd>)->Name("BM_MulAdd_AVX2");
BENCHMARK(MinMaxBench<KernelMinMax>)->Name("BM_MinMax_Kernel");
BENCHMARK(MinMaxBench<PlainMinMax>)->Name("BM_MinMax_Plain");
BENCHMARK(MinMaxBench<VectorisedMinMax>)->Name("BM_MinMax_AVX2");

// Keeps the time per iteration of every benchmark for the ratio table: the
// median when repetitions are asked for, otherwise the single run.

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("kernel time / plain loop time (same flags), kernel time / AVX2 -O3 loop time:\n");
        for (const std::string kernel : {"DotSum", "MulAdd", "MinMax"}) {
            const std::string name = "BM_" + kernel;
            times.PrintRatio(kernel + " vs plain", name + "_Kernel", name + "_Plain");
            times.PrintRatio(kernel + " vs AVX2", name + "_Kernel", name + "_AVX2");
        }
    });
}
