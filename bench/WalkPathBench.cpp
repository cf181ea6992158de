// Whole walk paths through a grid of rooms against Detour's findPath +
// findStraightPath on an equivalent navigation mesh (one square polygon per
// free cell, joined to its free 4-neighbours). Our path is the chain of move
// goals: WalkPathToGoal from the start, then from each move goal, until the
// goal origin is reached. Indicative only: Detour searches A* over polygon
// edges and keeps no cache; we route over cached floods and look ahead along
// the route with area traces.
//  - cold: every query has a goal whose flood is not cached (more goals than
//    the 2 MiB pool holds);
//  - warm: a few goals, whose floods stay cached.
// Both sides must reach every goal, and the path lengths are compared, before
// anything is timed. Prints the median time ratios after the benchmark table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/NavigationBench.h"
#include "bench/support/RoomGrid.h"
#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/AASWriter.h"

namespace {

using roomgrid::ToDetour;
constexpr int SIZES[] = {64, 128};
constexpr int NUM_SIZES = 2;
constexpr int COLD_QUERIES = 512;       // more goals than the pool holds floods of even the small grid
constexpr int WARM_QUERIES = 8;
constexpr int MAX_PATH_POINTS = 1024;
constexpr int MAX_WALK_STEPS = 1024;
constexpr double MAX_LENGTH_RATIO = 1.1;

struct query_t {
    int startCell;
    int goalCell;
};

struct grid_t {
    int width = 0;
    std::vector<int> cellArea;              // area number per cell, 0 for a wall
    std::vector<int> freeCells;
    std::unique_ptr<zkAASLocal> aas;
    roomgrid::DetourGrid detour;
    dtQueryFilter filter;
    std::vector<query_t> cold;
    std::vector<query_t> warm;
    // Where each side goes on through its queries: kept from one repetition
    // to the next, so a later cold repetition does not find the first
    // queries' floods still cached.
    size_t ourNext = 0;
    size_t detourNext = 0;
};

grid_t grids[NUM_SIZES];

zkVec3 CellCentre(const grid_t& grid, int cell) { return roomgrid::CellCentre(grid.width, cell); }

void BuildNavigationFile(grid_t& grid) {
    zkAASWriter writer;
    const int w = grid.width;
    grid.cellArea = roomgrid::AddGridAreas(writer, w, zkAASWriter::WALK_AREA, 1);
    grid.freeCells = roomgrid::FreeCells(w);
    const std::string name = "maps/rooms" + std::to_string(w) + ".aas48";
    TestHost().fileSystem.AddFile(name, writer.Text(0));
    grid.aas = std::make_unique<zkAASLocal>();
    if (!grid.aas->Init(name.c_str(), 0)) {
        std::fprintf(stderr, "the %d x %d rooms did not load\n", w, w);
        std::exit(1);
    }
}

// Detour's corners from the start centre to the goal centre; 0 when it found no complete path.
int DetourPath(grid_t& grid, const query_t& q, float* straight) {
    float start[3];
    float goal[3];
    ToDetour(CellCentre(grid, q.startCell), start);
    ToDetour(CellCentre(grid, q.goalCell), goal);
    dtPolyRef corridor[MAX_PATH_POINTS];
    int corridorCount = 0;
    const roomgrid::DetourGrid& mesh = grid.detour;
    const dtStatus status = mesh.query->findPath(mesh.PolyRef(q.startCell), mesh.PolyRef(q.goalCell), start, goal,
                                                 &grid.filter, corridor, &corridorCount, MAX_PATH_POINTS);
    if (dtStatusFailed(status) || (status & DT_PARTIAL_RESULT) != 0) {
        return 0;
    }
    int count = 0;
    mesh.query->findStraightPath(start, goal, corridor, corridorCount, straight, nullptr, nullptr, &count,
                                 MAX_PATH_POINTS);
    return count;
}

// Our corners: the move goals from the start centre until the goal centre; 0 when the walk did not get there.
int WalkPath(grid_t& grid, const query_t& q, zkVec3* points) {
    const int goalArea = grid.cellArea[q.goalCell];
    const zkVec3 goal = CellCentre(grid, q.goalCell);
    zkVec3 at = CellCentre(grid, q.startCell);
    int area = grid.cellArea[q.startCell];
    int count = 0;
    points[count++] = at;
    for (int step = 0; step < MAX_WALK_STEPS && count < MAX_PATH_POINTS; step++) {
        aasPathResult_t path;
        if (!grid.aas->WalkPathToGoal(path, area, at, goalArea, goal, AAS_TRAVEL_WALKER) || path.moveGoal == at) {
            return 0;
        }
        at = path.moveGoal;
        area = path.moveAreaNum;
        points[count++] = at;
        if (area == goalArea && at == goal) {
            return count;
        }
    }
    return 0;
}

float Length(const zkVec3* points, int count) {
    float length = 0.0f;
    for (int i = 1; i < count; i++) {
        length += (points[i] - points[i - 1]).Length();
    }
    return length;
}

float DetourLength(const float* straight, int count) {
    float length = 0.0f;
    for (int i = 1; i < count; i++) {
        const float dx = straight[3 * i] - straight[3 * i - 3];
        const float dz = straight[3 * i + 2] - straight[3 * i - 1];
        length += std::sqrt(dx * dx + dz * dz);
    }
    return length;
}

// Both reach every goal; prints how long the paths are against each other.
void CheckPaths(grid_t& grid) {
    std::vector<zkVec3> ours(MAX_PATH_POINTS);
    std::vector<float> theirs(3 * MAX_PATH_POINTS);
    double ourLength = 0.0;
    double theirLength = 0.0;
    int ourPoints = 0;
    int theirPoints = 0;
    for (const query_t& q : grid.cold) {
        const int n = WalkPath(grid, q, ours.data());
        const int m = DetourPath(grid, q, theirs.data());
        if (n == 0 || m == 0) {
            std::fprintf(stderr, "grid %d: cell %d to cell %d: walk path %s, Detour path %s\n", grid.width,
                         q.startCell, q.goalCell, n != 0 ? "found" : "missing", m != 0 ? "found" : "missing");
            std::exit(1);
        }
        ourLength += Length(ours.data(), n);
        theirLength += DetourLength(theirs.data(), m);
        ourPoints += n;
        theirPoints += m;
    }
    const double queries = static_cast<double>(grid.cold.size());
    // Both follow shortest-looking ways through the same doors; a mesh Detour misread would go zigzag.
    if (ourLength > theirLength * MAX_LENGTH_RATIO || theirLength > ourLength * MAX_LENGTH_RATIO) {
        std::fprintf(stderr, "grid %d: total path lengths differ too much: %.0f vs %.0f\n", grid.width, ourLength,
                     theirLength);
        std::exit(1);
    }
    std::printf("%d x %d rooms: every goal reached by both; mean length %.0f (ours) vs %.0f (Detour), "
                "mean points %.1f vs %.1f\n",
                grid.width, grid.width, ourLength / queries, theirLength / queries, ourPoints / queries,
                theirPoints / queries);
}

void Build(grid_t& grid, int width) {
    grid.width = width;
    BuildNavigationFile(grid);
    grid.detour = roomgrid::BuildDetourGrid(width, grid.freeCells, 16.0f, 72.0f);
    std::mt19937 random(width);
    std::uniform_int_distribution<size_t> pick(0, grid.freeCells.size() - 1);
    for (int i = 0; i < COLD_QUERIES; i++) {
        grid.cold.push_back({grid.freeCells[pick(random)], grid.freeCells[pick(random)]});
    }
    grid.warm.assign(grid.cold.begin(), grid.cold.begin() + WARM_QUERIES);
    CheckPaths(grid);
}

void RunWalkPaths(benchmark::State& state, const std::vector<query_t> grid_t::*queries) {
    grid_t& grid = grids[state.range(0)];
    const std::vector<query_t>& list = grid.*queries;
    std::vector<zkVec3> points(MAX_PATH_POINTS);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WalkPath(grid, list[grid.ourNext++ % list.size()], points.data()));
    }
}

void RunDetourPaths(benchmark::State& state, const std::vector<query_t> grid_t::*queries) {
    grid_t& grid = grids[state.range(0)];
    const std::vector<query_t>& list = grid.*queries;
    std::vector<float> straight(3 * MAX_PATH_POINTS);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DetourPath(grid, list[grid.detourNext++ % list.size()], straight.data()));
    }
}

void BM_WalkPathCold(benchmark::State& state) { RunWalkPaths(state, &grid_t::cold); }
void BM_DetourPathCold(benchmark::State& state) { RunDetourPaths(state, &grid_t::cold); }
void BM_WalkPathWarm(benchmark::State& state) { RunWalkPaths(state, &grid_t::warm); }
void BM_DetourPathWarm(benchmark::State& state) { RunDetourPaths(state, &grid_t::warm); }

}  // namespace

BENCHMARK(BM_WalkPathCold)->DenseRange(0, NUM_SIZES - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_DetourPathCold)->DenseRange(0, NUM_SIZES - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_WalkPathWarm)->DenseRange(0, NUM_SIZES - 1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_DetourPathWarm)->DenseRange(0, NUM_SIZES - 1)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartBenchNavigation();
            for (int i = 0; i < NUM_SIZES; i++) {
                Build(grids[i], SIZES[i]);
            }
        },
        [](const zkBenchTimes& times) {
            for (int i = 0; i < NUM_SIZES; i++) {
                const std::string size = std::to_string(i);
                std::printf("  %d x %d rooms\n", SIZES[i], SIZES[i]);
                times.PrintRatio("cold walk path / Detour path", "BM_WalkPathCold/" + size,
                                 "BM_DetourPathCold/" + size);
                times.PrintRatio("warm walk path / Detour path", "BM_WalkPathWarm/" + size,
                                 "BM_DetourPathWarm/" + size);
            }
        });
}
