// Render world timings on a generated map of 32 x 32 rooms (1024 areas, a
// portal between every two neighbours, a balanced area tree): loading the
// world file, point queries and box queries. No packaged library loads these
// files or answers these queries, so the numbers are printed for tracking
// only, without a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int GRID_ROOMS = 32;
constexpr int QUERIES = 4096;
constexpr float QUERY_BOX_HALF = 80.0f;
constexpr int MAX_QUERY_AREAS = 16;

TestModelManager& Models() {
    static TestModelManager models;
    return models;
}

// The same points for every run, spread over the whole grid.
const std::vector<zkVec3>& QueryPoints() {
    static const std::vector<zkVec3> points = [] {
        std::mt19937 random(20261214u);
        std::uniform_real_distribution<float> across(0.0f, GRID_ROOMS * ROOM_SIZE);
        std::uniform_real_distribution<float> height(0.0f, ROOM_SIZE);
        std::vector<zkVec3> result;
        for (int i = 0; i < QUERIES; i++) {
            result.emplace_back(across(random), across(random), height(random));
        }
        return result;
    }();
    return points;
}

zkRenderWorldLocal& LoadedWorld() {
    static zkRenderWorldLocal* world = [] {
        auto* loaded = new zkRenderWorldLocal;
        loaded->InitFromMap("maps/grid.map");
        return loaded;
    }();
    return *world;
}

void Prepare() {
    StartEngineCommandSystems();
    fileSystem = &TestHost().fileSystem;
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    R_InitTriSurfAllocators();
    renderModelManager = &Models();
    TestHost().fileSystem.AddFile("maps/grid.proc", ProcBuilder::Grid(GRID_ROOMS).Text());
    if (LoadedWorld().NumAreas() != GRID_ROOMS * GRID_ROOMS) {
        std::printf("the grid map did not load\n");
    }
}

void BM_LoadProc(benchmark::State& state) {
    long long stamp = 1;
    for (auto _ : state) {
        // A new time stamp each time, so the file is read again.
        TestHost().fileSystem.SetTimestamp("maps/grid.proc", ++stamp);
        zkRenderWorldLocal world;
        benchmark::DoNotOptimize(world.InitFromMap("maps/grid.map"));
    }
}

void BM_PointInArea(benchmark::State& state) {
    const zkRenderWorldLocal& world = LoadedWorld();
    for (auto _ : state) {
        for (const zkVec3& point : QueryPoints()) {
            benchmark::DoNotOptimize(world.PointInArea(point));
        }
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

void BM_BoundsInAreas(benchmark::State& state) {
    const zkRenderWorldLocal& world = LoadedWorld();
    const zkVec3 half(QUERY_BOX_HALF, QUERY_BOX_HALF, QUERY_BOX_HALF);
    int areas[MAX_QUERY_AREAS];
    for (auto _ : state) {
        for (const zkVec3& point : QueryPoints()) {
            benchmark::DoNotOptimize(world.BoundsInAreas(zkBounds(point - half, point + half), areas,
                                                         MAX_QUERY_AREAS));
        }
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

BENCHMARK(BM_LoadProc)->Name("load 32x32 .proc")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInArea)->Name("PointInArea");
BENCHMARK(BM_BoundsInAreas)->Name("BoundsInAreas");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        std::printf("  %-40s %8.2f ms\n", "load 32x32 .proc", times.Time("load 32x32 .proc"));
        for (const char* name : {"PointInArea", "BoundsInAreas"}) {
            std::printf("  %-40s %8.2f ns/query\n", name, times.Time(name) / QUERIES);
        }
    });
}
