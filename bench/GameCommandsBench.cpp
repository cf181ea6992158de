// The developer commands over a full map, timed for tracking (no packaged
// library lists game entities or writes this map format, so there is
// nothing to compare with): a map of 4063 entities (every automatically
// numbered slot) is started, then
//  - listEntities prints every entity with its spawn-argument memory;
//  - MapWriteFile writes the level map file back out.
// Prints the median times in milliseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/FullMapGame.h"
#include "game/GameCommands.h"
#include "game/edit/GameEdit.h"

namespace {

constexpr double NANOSECONDS_PER_MILLISECOND = 1.0e6;

FullMapGame fullMap;

void BM_ListEntities4063(benchmark::State& state) {
    for (auto _ : state) {
        ListEntitiesMatching("");
        state.PauseTiming();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
}

void BM_MapWriteFile4063(benchmark::State& state) {
    for (auto _ : state) {
        if (!gameEditLocal.MapWriteFile("maps/full_out")) {
            state.SkipWithError("the map must be written");
            break;
        }
    }
    TestHost().common.Clear();
}

}  // namespace

BENCHMARK(BM_ListEntities4063)->Apply(MediansOfRepetitions);
BENCHMARK(BM_MapWriteFile4063)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { fullMap.Start(); }, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_ListEntities4063", "BM_MapWriteFile4063"}) {
            std::printf("  %-40s %10.2f ms\n", name, times.Time(name) / NANOSECONDS_PER_MILLISECOND);
        }
    });
}
