#ifndef BENCH_SUPPORT_RANDOMSPD_H
#define BENCH_SUPPORT_RANDOMSPD_H

// Reproducible random problems for the linear-algebra benchmarks: a small
// linear congruential generator (same numbers on every machine and run) and
// a maker of symmetric positive definite matrices from it.

#include <cstddef>
#include <cstdint>
#include <vector>

class zkBenchRandom {
public:
    explicit zkBenchRandom(uint32_t seed) : seed(seed) {}

    // Uniform in [-1, 1).
    float NextSigned() {
        seed = seed * 69069u + 1u;
        return 2.0f * (static_cast<float>(seed & 0x7fff) / 32768.0f - 0.5f);
    }

private:
    uint32_t seed;
};

// (B·Bᵀ + diagonal·I) / scale with B an n×n matrix of random entries, full
// (both triangles), row-major. Sums run in double so both triangles come out
// bit-identical; diagonal > 0 keeps the matrix well away from singular.
inline std::vector<float> RandomPositiveDefinite(zkBenchRandom& random, int n, double diagonal, double scale) {
    const size_t count = static_cast<size_t>(n) * n;
    std::vector<float> b(count);
    for (float& value : b) {
        value = random.NextSigned();
    }
    std::vector<float> a(count);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            double sum = r == c ? diagonal : 0.0;
            for (int k = 0; k < n; k++) {
                sum += static_cast<double>(b[r * n + k]) * b[c * n + k];
            }
            a[r * n + c] = static_cast<float>(sum / scale);
        }
    }
    return a;
}

#endif
