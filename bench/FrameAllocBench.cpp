// Per-frame allocation through R_FrameAlloc against libstdc++'s
// std::pmr::monotonic_buffer_resource doing the same job: one recorded-like
// trace of a frame's allocations (view records, surface pointer arrays,
// register blocks, commands) replayed, then everything released for the next
// frame. The frame pool keeps its blocks from frame to frame, so the
// resource keeps its memory too: it starts on one buffer that holds the
// whole frame, which release() hands back untouched, instead of returning
// heap blocks on every release (what a resource with only an initial block
// size does). Prints ns per allocation and the time ratio.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <memory_resource>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "renderer/FrameMemory.h"

namespace {

constexpr int TRACE_ALLOCATIONS = 20000;
constexpr size_t ALIGNMENT = 16;

// Mostly small records with a tail of larger arrays; a few MiB per frame,
// so the pool walks several blocks.
const std::vector<int>& Trace() {
    static const std::vector<int> trace = [] {
        std::mt19937 random(20261214u);
        std::uniform_int_distribution<int> small(8, 256);
        std::uniform_int_distribution<int> medium(256, 4096);
        std::uniform_int_distribution<int> large(16384, 131072);
        std::uniform_int_distribution<int> pick(0, 99);
        std::vector<int> sizes;
        for (int i = 0; i < TRACE_ALLOCATIONS; i++) {
            const int p = pick(random);
            sizes.push_back(p < 85 ? small(random) : p < 99 ? medium(random) : large(random));
        }
        return sizes;
    }();
    return trace;
}

void BM_FrameAlloc(benchmark::State& state) {
    R_InitFrameData();
    const std::vector<int>& trace = Trace();
    for (auto _ : state) {
        for (int size : trace) {
            benchmark::DoNotOptimize(R_FrameAlloc(size));
        }
        R_BeginFrameMemory();
    }
    R_FreeFrameMemory();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(trace.size()));
}

void BM_MonotonicResource(benchmark::State& state) {
    const std::vector<int>& trace = Trace();
    size_t frameBytes = 0;
    for (int size : trace) {
        frameBytes += static_cast<size_t>(size) + ALIGNMENT;
    }
    std::vector<std::byte> frame(frameBytes);
    std::pmr::monotonic_buffer_resource resource(frame.data(), frame.size());
    for (auto _ : state) {
        for (int size : trace) {
            benchmark::DoNotOptimize(resource.allocate(static_cast<size_t>(size), ALIGNMENT));
        }
        resource.release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(trace.size()));
}

BENCHMARK(BM_FrameAlloc)->Name("R_FrameAlloc");
BENCHMARK(BM_MonotonicResource)->Name("monotonic_buffer_resource");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        const double allocations = static_cast<double>(Trace().size());
        for (const char* name : {"R_FrameAlloc", "monotonic_buffer_resource"}) {
            std::printf("  %-40s %8.2f ns/allocation\n", name, times.Time(name) / allocations);
        }
        times.PrintRatio("R_FrameAlloc / monotonic_buffer_resource", "R_FrameAlloc", "monotonic_buffer_resource");
    });
}
