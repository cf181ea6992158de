// The wall edges an avoiding monster collects near itself, on navigation
// grids of 1 024, 4 096 and 16 384 areas. The search is the same on each
// grid: a corner area and bounds over its 3 x 3 neighbourhood, so the walk
// and the edges found do not change with the map; only the file grows.
// Prints the time ratio from one grid to the next: about 1 is a search that
// costs what it walks, about 4 one that costs what the map holds.
// Then the chaining of 64, 256 and 1 024 edges in pairs that meet from the
// two ends of the array: about 4 from one size to the next is a cost that
// follows the edges (a scan that restarts after each join gives about 64).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/NavigationBench.h"
#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"
#include "game/ai/ObstacleAvoidance.h"
#include "game/ai/WallChains.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/AASWriter.h"

namespace {

constexpr float CELL = 64.0f;
constexpr int WIDTHS[] = {32, 64, 128};
constexpr int NUM_GRIDS = static_cast<int>(std::size(WIDTHS));
// The corner's two outer sides over three cells each.
constexpr int EXPECTED_EDGES = 6;

std::unique_ptr<zkAASLocal> grids[NUM_GRIDS];

const zkBounds SEARCH(zkVec3(1.0f, 1.0f, -8.0f), zkVec3(CELL * 3.0f - 1.0f, CELL * 3.0f - 1.0f, 64.0f));

void Load(int index) {
    const int width = WIDTHS[index];
    const std::string name = "maps/walls" + std::to_string(width) + ".aas48";
    TestHost().fileSystem.AddFile(name, zkAASWriter::Grid(width, width, CELL).Text(0));
    grids[index] = std::make_unique<zkAASLocal>();
    if (!grids[index]->Init(name.c_str(), 0)) {
        std::fprintf(stderr, "the %d x %d grid did not load\n", width, width);
        std::exit(1);
    }
}

void BM_CollectWallEdges(benchmark::State& state) {
    const zkAASLocal& aas = *grids[state.range(0)];
    int edges[MAX_AVOID_OBSTACLES];
    for (auto _ : state) {
        const int count = aas.CollectWallEdges(1, SEARCH, AAS_TFL_WALK, edges, MAX_AVOID_OBSTACLES);
        if (count != EXPECTED_EDGES) {
            state.SkipWithError("the corner's wall edges differ");
            break;
        }
        aas.SortWallEdges(edges, count);
        benchmark::DoNotOptimize(edges[0]);
    }
}

constexpr int CHAIN_SIZES[] = {64, 256, 1024};
constexpr int NUM_CHAIN_SIZES = static_cast<int>(std::size(CHAIN_SIZES));

// Pairs of edges that meet, the first pair at the two ends of the array, the next one further in.
std::vector<wallEdgeEnds_t> PairsFromBothEnds(int count) {
    std::vector<wallEdgeEnds_t> edges(count);
    for (int pair = 0; pair < count / 2; pair++) {
        edges[pair] = {3 * pair, 3 * pair + 1};
        edges[count - 1 - pair] = {3 * pair + 1, 3 * pair + 2};
    }
    return edges;
}

void BM_ChainWallEdges(benchmark::State& state) {
    const std::vector<wallEdgeEnds_t> edges = PairsFromBothEnds(CHAIN_SIZES[state.range(0)]);
    for (auto _ : state) {
        const std::vector<int> order = OrderWallEdgeChains(edges);
        benchmark::DoNotOptimize(order.data());
    }
}

}  // namespace

BENCHMARK(BM_CollectWallEdges)->DenseRange(0, NUM_GRIDS - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ChainWallEdges)->DenseRange(0, NUM_CHAIN_SIZES - 1)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartBenchNavigation();
            for (int i = 0; i < NUM_GRIDS; i++) {
                Load(i);
            }
        },
        [](const zkBenchTimes& times) {
            for (int i = 1; i < NUM_GRIDS; i++) {
                const std::string step = std::to_string(WIDTHS[i - 1] * WIDTHS[i - 1]) + " -> " +
                                         std::to_string(WIDTHS[i] * WIDTHS[i]) + " areas";
                times.PrintRatio(step, "BM_CollectWallEdges/" + std::to_string(i),
                                 "BM_CollectWallEdges/" + std::to_string(i - 1));
            }
            for (int i = 1; i < NUM_CHAIN_SIZES; i++) {
                const std::string step = std::to_string(CHAIN_SIZES[i - 1]) + " -> " +
                                         std::to_string(CHAIN_SIZES[i]) + " paired edges";
                times.PrintRatio(step, "BM_ChainWallEdges/" + std::to_string(i),
                                 "BM_ChainWallEdges/" + std::to_string(i - 1));
            }
        });
}
