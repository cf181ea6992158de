// The potentially visible set's build time on grids of rooms (each room a
// 100-unit cube with a doorway in every wall it shares), tracked on its
// own: no packaged library computes portal visibility. Each grid's table is
// first checked against the plain reference build of the tests. Prints
// microseconds per build, the areas visible on average, the portal pairs
// the passages test and let through (counted by the reference: they grow
// faster than the rooms, since a passage between two doorways looks out
// over a wedge of the map that widens with it) and the time per pair
// tested, and the build time's growth from one grid to the next beside the
// growth of the rooms and of the pairs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "game/GameLocal.h"
#include "game/ai/PVS.h"
#include "tests/game/GameBinding.h"
#include "tests/game/ai/PVSDoorwayGrid.h"
#include "tests/game/ai/PVSReference.h"

namespace {
constexpr int SIDES[] = {4, 8, 12};

bool SameAsReference(const PVSDoorwayGrid& rooms, zkPVS& pvs) {
    pvs.Init(rooms);
    const PVSReference reference(rooms);
    for (int a = 0; a < pvs.NumAreas(); a++) {
        for (int b = 0; b < pvs.NumAreas(); b++) {
            if (pvs.AreaSees(a, b) != reference.AreaSees(a, b)) {
                return false;
            }
        }
    }
    return true;
}

void BM_PVSBuild(benchmark::State& state) {
    const PVSDoorwayGrid rooms(SIDES[state.range(0)]);
    zkPVS pvs;
    static bool checked[std::size(SIDES)] = {};
    if (!checked[state.range(0)]) {
        if (!SameAsReference(rooms, pvs)) {
            state.SkipWithError("the area table differs from the reference build's");
            return;
        }
        checked[state.range(0)] = true;
    }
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
            long long tested[std::size(SIDES)] = {};
            for (size_t i = 0; i < std::size(SIDES); i++) {
                const PVSDoorwayGrid rooms(SIDES[i]);
                zkPVS pvs;
                pvs.Init(rooms);
                int visible = 0;
                for (int a = 0; a < pvs.NumAreas(); a++) {
                    for (int b = 0; b < pvs.NumAreas(); b++) {
                        visible += pvs.AreaSees(a, b) ? 1 : 0;
                    }
                }
                const PVSReference reference(rooms);
                tested[i] = reference.PairsTested();
                const double time = times.Time("BM_PVSBuild/" + std::to_string(i));
                std::printf("  %2d x %-2d rooms: %10.1f us per build, %d areas visible on average\n", SIDES[i],
                            SIDES[i], time / NANOSECONDS_PER_MICROSECOND, visible / pvs.NumAreas());
                std::printf("                  %d portals, %d passages, %lld portal pairs tested, %lld let through, "
                            "%.1f ns per pair tested\n",
                            pvs.NumPortals(), reference.Passages(), reference.PairsTested(),
                            reference.PairsVisible(), time / static_cast<double>(reference.PairsTested()));
            }
            std::printf("  build time growth (the rooms grow x4, then x2.25; the pairs tested x%.1f, then x%.1f):\n",
                        static_cast<double>(tested[1]) / static_cast<double>(tested[0]),
                        static_cast<double>(tested[2]) / static_cast<double>(tested[1]));
            for (int i = 1; i < 3; i++) {
                const int rooms = SIDES[i] * SIDES[i];
                const int fewer = SIDES[i - 1] * SIDES[i - 1];
                times.PrintRatio(std::to_string(fewer) + " -> " + std::to_string(rooms) + " rooms",
                                 "BM_PVSBuild/" + std::to_string(i), "BM_PVSBuild/" + std::to_string(i - 1));
            }
        });
}
