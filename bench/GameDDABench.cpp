// The difficulty manager's survival chance (a normal distribution function
// from a three-term polynomial raised to the -16th power) against the C
// library's erfc doing the same job, 1 - erfc(-z / sqrt 2) / 2, over channel
// values from six deviations below the mean to six above. Prints the largest
// difference between the two, where it falls, and the time ratio per call
// (above 1 means the polynomial is slower).

#include <cmath>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "game/specific/ai/DDAManager.h"

namespace {

constexpr float MEAN = 50.0f;
constexpr float DEVIATION = 1000.0f;  // one health point is a thousandth of a deviation
constexpr int SPAN = 6000;            // six deviations each way
constexpr double SQRT_2 = 1.4142135623730951;

// The channel values the benchmarks walk through, spread over the span.
std::vector<int> Values() {
    std::vector<int> values;
    for (int v = -SPAN; v <= SPAN; v += 7) {
        values.push_back(static_cast<int>(MEAN) + v);
    }
    return values;
}

ddaEntry_t Channel() {
    ddaEntry_t entry;
    entry.damageMean = MEAN;
    entry.damageDeviation = DEVIATION;
    return entry;
}

float ChanceErfc(int value) {
    const double z = (static_cast<double>(value) - MEAN) / DEVIATION;
    return static_cast<float>(1.0 - 0.5 * std::erfc(z / SQRT_2));
}

void ReportLargestError() {
    ddaEntry_t entry = Channel();
    double largest = 0.0;
    int where = 0;
    for (int v = -SPAN; v <= SPAN; v++) {
        const int value = static_cast<int>(MEAN) + v;
        const double error = std::fabs(static_cast<double>(wqDDAManager::ProbabilityForValue(entry, value)) -
                                       static_cast<double>(ChanceErfc(value)));
        if (error > largest) {
            largest = error;
            where = v;
        }
    }
    std::printf("largest difference from erfc: %.6f at %+.3f deviations\n", largest,
                static_cast<double>(where) / DEVIATION);
}

void BM_ChancePolynomial(benchmark::State& state) {
    const std::vector<int> values = Values();
    ddaEntry_t entry = Channel();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wqDDAManager::ProbabilityForValue(entry, values[i]));
        i = i + 1 < values.size() ? i + 1 : 0;
    }
}

void BM_ChanceErfc(benchmark::State& state) {
    const std::vector<int> values = Values();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChanceErfc(values[i]));
        i = i + 1 < values.size() ? i + 1 : 0;
    }
}

BENCHMARK(BM_ChancePolynomial)->Name("Chance/polynomial");
BENCHMARK(BM_ChanceErfc)->Name("Chance/erfc");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, ReportLargestError, [](const zkBenchTimes& times) {
        std::printf("time per call: polynomial %.1f ns, erfc %.1f ns\n", times.Time("Chance/polynomial"),
                    times.Time("Chance/erfc"));
        std::printf("polynomial / erfc time ratio:\n");
        times.PrintRatio("survival chance", "Chance/polynomial", "Chance/erfc");
    });
}
