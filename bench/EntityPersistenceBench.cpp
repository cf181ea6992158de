// Saving and restoring a full game, timed for tracking (no packaged library
// saves these entities, so there is nothing to compare with): a map of 4063
// entities (every automatically numbered slot) is started, then
//  - the game is written to a save in memory;
//  - that save is restored into a fresh game.
// Prints the median times in milliseconds and the save's size after the benchmark table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "baselib/file/File_Memory.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/FullMapGame.h"

namespace {

constexpr double NANOSECONDS_PER_MILLISECOND = 1.0e6;

FullMapGame fullMap;
std::string savedBytes;

std::string Save() {
    zkFile_Memory file("save");
    gameLocal.WriteSaveGame(&file);
    return std::string(file.GetDataPtr(), file.Length());
}

void BM_Save4063(benchmark::State& state) {
    for (auto _ : state) {
        savedBytes = Save();
        benchmark::DoNotOptimize(savedBytes.data());
    }
}

void BM_Restore4063(benchmark::State& state) {
    if (savedBytes.empty()) {
        savedBytes = Save();
    }
    for (auto _ : state) {
        zkFile_Memory file("save", savedBytes.data(), static_cast<int>(savedBytes.size()));
        if (!gameLocal.InitFromSaveGame("maps/full", &fullMap.renderWorld, &fullMap.soundWorld, &file)) {
            state.SkipWithError("the save must load");
            break;
        }
    }
    TestHost().common.Clear();
}

}  // namespace

BENCHMARK(BM_Save4063)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Restore4063)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { fullMap.Start(); }, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_Save4063", "BM_Restore4063"}) {
            std::printf("  %-40s %10.2f ms\n", name, times.Time(name) / NANOSECONDS_PER_MILLISECOND);
        }
        std::printf("  %-40s %10zu bytes\n", "save size", savedBytes.size());
    });
}
