// The potentially visible set's build time on grids of rooms (each room a
// 100-unit cube with a doorway in every wall it shares), tracked on its
// own: no packaged library computes portal visibility. Prints microseconds
// per build, the areas visible on average and the build time's growth from
// one grid to the next beside the growth of the rooms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "game/GameLocal.h"
#include "game/ai/PVS.h"
#include "tests/game/GameBinding.h"
#include "tests/game/ai/PVSDoorwayGrid.h"

namespace {

constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;
constexpr int SIDES[] = {4, 8, 12};

void BM_PVSBuild(benchmark::State& state) {
    const PVSDoorwayGrid rooms(SIDES[state.range(0)]);
    zkPVS pvs;
    for (auto _ : state) {
        pvs.Init(rooms);
    }
}

}  // namespace

BENCHMARK(BM_PVSBuild)->DenseRange(0, 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { BindGameToTestHost(); },
        [](const zkBenchTimes& times) {
            for (int i = 0; i < 3; i++) {
                const PVSDoorwayGrid rooms(SIDES[i]);
                zkPVS pvs;
                pvs.Init(rooms);
                int visible = 0;
                for (int a = 0; a < pvs.NumAreas(); a++) {
                    for (int b = 0; b < pvs.NumAreas(); b++) {
                        visible += pvs.AreaSees(a, b) ? 1 : 0;
                    }
                }
                std::printf("  %2d x %-2d rooms: %10.1f us per build, %d areas visible on average\n", SIDES[i],
                            SIDES[i], times.Time("BM_PVSBuild/" + std::to_string(i)) / NANOSECONDS_PER_MICROSECOND,
                            visible / pvs.NumAreas());
            }
            std::printf("  build time growth (the rooms grow x4, then x2.25):\n");
            for (int i = 1; i < 3; i++) {
                const int rooms = SIDES[i] * SIDES[i];
                const int fewer = SIDES[i - 1] * SIDES[i - 1];
                times.PrintRatio(std::to_string(fewer) + " -> " + std::to_string(rooms) + " rooms",
                                 "BM_PVSBuild/" + std::to_string(i), "BM_PVSBuild/" + std::to_string(i - 1));
            }
        });
}
