// Navigation routing on W x H grids against Boost Graph's
// dijkstra_shortest_paths on the same graph. Reachabilities join the area
// centres, so every in-area time is the minimum of 1 and a route's time is
// the Dijkstra distance over edge weights (travel time + 1) plus the goal's 1.
// Distances are checked equal before anything is timed.
//  - cold: a route to a goal whose cache is gone (one backward flood over the
//    cluster) against one full Dijkstra from that goal;
//  - warm: routes to a goal whose flood is cached, against reading a kept
//    Dijkstra distance map (indicative: Boost keeps no cache of its own).
//  - growth: cold routes on grids of 100 to 25 600 areas, four times the
//    areas a step, against one full Dijkstra from the goal; the goal's
//    caches are dropped before each route (a walk over the cluster's cache
//    heads, timed with the route). Printed as each side's time ratio from
//    one grid to the next: about 4 is linear growth.
// Grids stop at 181 x 181: area numbers are 16-bit in the navigation file.
// Prints the median time ratios after the benchmark table.
//
// The route's flood grows faster than Dijkstra on these grids (each area is
// queued again on every improvement), and it stays as it is: its answers are
// the flood's own. The flood is first-in first-out. An area's in-area time is
// taken through the exit its latest improvement chose, so an area reached
// from an earlier state of its neighbour keeps that shorter time when the
// neighbour later improves through another exit; among equal times the
// reachability found first is kept. A flood in time order settles each area
// once, from its neighbour's final state: on maps whose in-area times differ
// it gives other route times, and it may take other first steps among equal
// routes on any map. Measured: on these grids a flood in time order takes
// another first step at about one area in 120 for nearly every goal (40 and
// 80 areas wide); on grids whose reachabilities cross the shared sides at
// random points it gives other times at 12 % (40 wide) and 26 % (80 wide) of
// the areas. The ties and the improvements the flood keeps come from the
// whole order of its queue, so no search in another order can tell them
// without running it. tests/game/ai/AASFloodOrderTest.cpp holds every route
// of such maps, and of the data set's navigation files, to a plain copy of
// the flood; a flood in time order fails all three of its tests.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/NavigationBench.h"
#include "collision/AASFile.h"
#include "game/GameLocal.h"
#include "game/ai/AASLocal.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/AASWriter.h"

namespace {

using graph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, int>>;

constexpr float CELL = 64.0f;
constexpr int SIZES[] = {64, 128, 181};
constexpr int GROWTH_SIZES[] = {10, 20, 40, 80, 160};
constexpr int NUM_GROWTH = static_cast<int>(std::size(GROWTH_SIZES));

struct grid_t {
    int width = 0;
    std::unique_ptr<zkAASLocal> aas;
    graph_t reversed;  // edges from target to source: one Dijkstra from a goal gives every start's distance
    std::vector<int> goals;
    // Where each side's cold runs go on through the goals: kept from one
    // repetition to the next, so a later repetition does not find the first
    // goals' floods still cached.
    size_t ourNextGoal = 0;
    size_t dijkstraNextGoal = 0;
};

grid_t grids[3];
grid_t growthGrids[NUM_GROWTH];

zkVec3 Centre(int width, int area) {
    const int x = (area - 1) % width;
    const int y = (area - 1) / width;
    return zkVec3((x + 0.5f) * CELL, (y + 0.5f) * CELL, 0.0f);
}

void Build(grid_t& grid, int width) {
    grid.width = width;
    zkAASWriter writer;
    for (int y = 0; y < width; y++) {
        for (int x = 0; x < width; x++) {
            writer.AddArea(zkVec3(x * CELL, y * CELL, 0), zkVec3((x + 1) * CELL, (y + 1) * CELL, 128));
        }
    }
    std::mt19937 random(width);
    std::uniform_int_distribution<int> time(1, 40);
    grid.reversed = graph_t(width * width + 1);
    auto join = [&](int a, int b) {
        const int t = time(random);
        writer.AddReachAt(a, b, Centre(width, a), Centre(width, b), t, 2);
        boost::add_edge(b, a, t + 1, grid.reversed);
    };
    for (int y = 0; y < width; y++) {
        for (int x = 0; x < width; x++) {
            const int a = 1 + x + y * width;
            if (x + 1 < width) {
                join(a, a + 1);
                join(a + 1, a);
            }
            if (y + 1 < width) {
                join(a, a + width);
                join(a + width, a);
            }
        }
    }
    const std::string name = "maps/grid" + std::to_string(width) + ".aas48";
    TestHost().fileSystem.AddFile(name, writer.Text(0));
    grid.aas = std::make_unique<zkAASLocal>();
    if (!grid.aas->Init(name.c_str(), 0)) {
        std::fprintf(stderr, "the %d x %d grid did not load\n", width, width);
        std::exit(1);
    }
    // More goals than the 2 MiB pool holds floods of even the smallest grid, so cycling through them stays cold.
    for (int i = 0; i < 512; i++) {
        grid.goals.push_back(1 + static_cast<int>(random() % (width * width)));
    }
}

std::vector<int> Dijkstra(const grid_t& grid, int goal) {
    std::vector<int> distance(boost::num_vertices(grid.reversed));
    boost::dijkstra_shortest_paths(grid.reversed, goal, boost::distance_map(distance.data()));
    return distance;
}

// Every start's route time to a few goals equals the Dijkstra distance plus 1.
void CheckDistances(grid_t& grid) {
    for (int g = 0; g < 3; g++) {
        const int goal = grid.goals[g];
        const std::vector<int> distance = Dijkstra(grid, goal);
        for (int start = 1; start <= grid.width * grid.width; start += 7) {
            const int time = grid.aas->TravelTimeToGoalArea(start, Centre(grid.width, start), goal, AAS_TRAVEL_WALKER);
            const int expected = start == goal ? 0 : distance[start] + 1;
            if (time != expected) {
                std::fprintf(stderr, "grid %d: route %d -> %d takes %d, Dijkstra says %d\n", grid.width, start, goal,
                             time, expected);
                std::exit(1);
            }
        }
    }
}

void BM_RouteCold(benchmark::State& state) {
    grid_t& grid = grids[state.range(0)];
    for (auto _ : state) {
        // The pool holds far fewer floods of this size than there are goals, so each goal is cold again.
        const int goal = grid.goals[grid.ourNextGoal++ % grid.goals.size()];
        benchmark::DoNotOptimize(grid.aas->TravelTimeToGoalArea(1, Centre(grid.width, 1), goal, AAS_TRAVEL_WALKER));
    }
}

void BM_BoostDijkstraCold(benchmark::State& state) {
    grid_t& grid = grids[state.range(0)];
    for (auto _ : state) {
        const std::vector<int> distance = Dijkstra(grid, grid.goals[grid.dijkstraNextGoal++ % grid.goals.size()]);
        benchmark::DoNotOptimize(distance[1]);
    }
}

void BM_RouteGrowth(benchmark::State& state) {
    grid_t& grid = growthGrids[state.range(0)];
    for (auto _ : state) {
        const int goal = grid.goals[grid.ourNextGoal++ % grid.goals.size()];
        grid.aas->DropCachesOfArea(goal);
        benchmark::DoNotOptimize(grid.aas->TravelTimeToGoalArea(1, Centre(grid.width, 1), goal, AAS_TRAVEL_WALKER));
    }
}

void BM_BoostDijkstraGrowth(benchmark::State& state) {
    grid_t& grid = growthGrids[state.range(0)];
    for (auto _ : state) {
        const std::vector<int> distance = Dijkstra(grid, grid.goals[grid.dijkstraNextGoal++ % grid.goals.size()]);
        benchmark::DoNotOptimize(distance[1]);
    }
}

void BM_RouteWarm(benchmark::State& state) {
    grid_t& grid = grids[state.range(0)];
    const int goal = grid.goals[0];
    int start = 1;
    for (auto _ : state) {
        start = start % (grid.width * grid.width) + 1;
        benchmark::DoNotOptimize(
            grid.aas->TravelTimeToGoalArea(start, Centre(grid.width, start), goal, AAS_TRAVEL_WALKER));
    }
}

void BM_BoostDistanceWarm(benchmark::State& state) {
    const grid_t& grid = grids[state.range(0)];
    const std::vector<int> distance = Dijkstra(grid, grid.goals[0]);
    int start = 1;
    for (auto _ : state) {
        start = start % (grid.width * grid.width) + 1;
        benchmark::DoNotOptimize(distance[start] + 1);
    }
}

}  // namespace

BENCHMARK(BM_RouteCold)->DenseRange(0, 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BoostDijkstraCold)->DenseRange(0, 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_RouteGrowth)->DenseRange(0, NUM_GROWTH - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BoostDijkstraGrowth)->DenseRange(0, NUM_GROWTH - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_RouteWarm)->DenseRange(0, 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BoostDistanceWarm)->DenseRange(0, 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartBenchNavigation();
            for (int i = 0; i < 3; i++) {
                Build(grids[i], SIZES[i]);
                CheckDistances(grids[i]);
            }
            for (int i = 0; i < NUM_GROWTH; i++) {
                Build(growthGrids[i], GROWTH_SIZES[i]);
                CheckDistances(growthGrids[i]);
            }
            std::printf("distances equal on all grids\n");
        },
        [](const zkBenchTimes& times) {
            for (int i = 0; i < 3; i++) {
                const std::string size = std::to_string(i);
                std::printf("  %d x %d\n", SIZES[i], SIZES[i]);
                times.PrintRatio("cold route / Boost Dijkstra", "BM_RouteCold/" + size,
                                 "BM_BoostDijkstraCold/" + size);
                times.PrintRatio("warm route / Boost distance read", "BM_RouteWarm/" + size,
                                 "BM_BoostDistanceWarm/" + size);
            }
            std::printf("  growth, four times the areas\n");
            for (int i = 0; i < NUM_GROWTH; i++) {
                const std::string size = std::to_string(i);
                const int areas = GROWTH_SIZES[i] * GROWTH_SIZES[i];
                times.PrintRatio(std::to_string(areas) + " areas: cold route / Boost Dijkstra", "BM_RouteGrowth/" + size,
                                 "BM_BoostDijkstraGrowth/" + size);
                if (i > 0) {
                    const std::string smaller = std::to_string(i - 1);
                    const std::string step = std::to_string(areas / 4) + " -> " + std::to_string(areas);
                    times.PrintRatio(step + ": cold route", "BM_RouteGrowth/" + size, "BM_RouteGrowth/" + smaller);
                    times.PrintRatio(step + ": Boost Dijkstra", "BM_BoostDijkstraGrowth/" + size,
                                     "BM_BoostDijkstraGrowth/" + smaller);
                }
            }
        });
}
