// Breakable glass, timed for tracking (no packaged library cuts a game
// pane into linked shards, so there is nothing to compare with):
//  - spawning a square pane of 64 to 1024 units (cutting, clip models,
//    neighbour linking), with the shard area scaled so a pane keeps to the
//    pieces its static physics holds;
//  - linking the shards of panes of 64 to 1024 units cut into pieces below
//    200 square units, through the edge grid and through the pairwise scan
//    every pair of shards would need.
// Before timing, the grid must find the same links as the pairwise scan on
// the smaller panes. Prints the median times (the benchmarks run in
// milliseconds), the pairwise / grid ratios and the grid link's growth from
// one pane to the next (four times the shards: about 4 is linear).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "game/props/BrittleFracture.h"
#include "game/props/FractureLinks.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr float LINK_SHARD_AREA = 200.0f;
// Spawned panes aim at about this many shards of their side squared.
constexpr float SPAWN_SHARDS = 120.0f;
const int SIDES[] = {64, 128, 256, 512, 1024};

// A square pane of two triangles in the model's x-z plane.
class PaneModel : public animtest::SkeletonModel {
public:
    explicit PaneModel(float side) : SkeletonModel("models/pane", {}) {
        const zkVec3 corners[4] = {zkVec3(0, 0, 0), zkVec3(side, 0, 0), zkVec3(side, 0, side), zkVec3(0, 0, side)};
        for (int i = 0; i < 4; i++) {
            verts[i] = zkDrawVert{};
            verts[i].xyz = corners[i];
        }
        tri.numVerts = 4;
        tri.verts = verts;
        tri.numIndexes = 6;
        tri.indexes = indexes;
        surface = renderModelSurface_t{0, nullptr, &tri};
    }
    int NumSurfaces() const override { return 1; }
    const renderModelSurface_t* Surface(int) const override { return &surface; }

private:
    zkDrawVert verts[4];
    int indexes[6] = {0, 1, 2, 0, 2, 3};
    triSurface_t tri{};
    renderModelSurface_t surface{};
};

animtest::SkeletonModels paneModels;

void BM_PaneSpawn(benchmark::State& state) {
    const float side = static_cast<float>(state.range(0));
    paneModels.models["models/pane"] = std::make_unique<PaneModel>(side);
    zkDict args;
    args.Set("model", "models/pane");
    args.Set("maxShardArea", std::to_string(side * side / SPAWN_SHARDS).c_str());
    int shards = 0;
    for (auto _ : state) {
        ResetEntityTable();
        gameLocal.random = 1;
        auto* pane = static_cast<zkBrittleFracture*>(gameLocal.SpawnEntityType(zkBrittleFracture::Type, &args));
        shards = pane->GetNumShards();
    }
    state.counters["shards"] = shards;
    if (shards < 2) {
        state.SkipWithError("the pane must be cut");
    }
    ResetEntityTable();
}

// A square cut by random lines through each piece's centre until every piece is below the area.
std::vector<fractureShardPoints_t> CutPane(float side, float maxArea) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0.0f, zkMath::TWO_PI);
    std::vector<fractureShardPoints_t> pieces;
    std::vector<zkFixedWinding> work(1);
    const zkVec3 corners[4] = {zkVec3(0, 0, 0), zkVec3(0, 0, side), zkVec3(side, 0, side), zkVec3(side, 0, 0)};
    work[0].numPoints = 4;
    for (int i = 0; i < 4; i++) {
        work[0].p[i] = zkVec5(corners[i], zkVec2(0, 0));
    }
    while (!work.empty()) {
        zkFixedWinding piece = work.back();
        work.pop_back();
        if (piece.GetArea() < maxArea) {
            pieces.emplace_back();
            for (int i = 0; i < piece.numPoints; i++) {
                pieces.back().push_back(piece.p[i].ToVec3());
            }
            continue;
        }
        const float a = angle(random);
        const zkVec3 normal(std::cos(a), 0.0f, std::sin(a));
        zkFixedWinding back;
        if (piece.Split(&back, zkPlane(normal, -(normal * piece.GetCenter())), 0.1f) == PLANESIDE_CROSS) {
            work.push_back(back);
        }
        work.push_back(piece);
    }
    return pieces;
}

template <fractureLinks_t (*Link)(const std::vector<fractureShardPoints_t>&)>
void BM_Link(benchmark::State& state) {
    const std::vector<fractureShardPoints_t> shards = CutPane(static_cast<float>(state.range(0)), LINK_SHARD_AREA);
    size_t links = 0;
    for (auto _ : state) {
        const fractureLinks_t result = Link(shards);
        links = 0;
        for (const std::vector<int>& neighbours : result.neighbours) {
            links += neighbours.size();
        }
        benchmark::DoNotOptimize(links);
    }
    state.counters["shards"] = static_cast<double>(shards.size());
    if (links == 0) {
        state.SkipWithError("shards of a cut pane must have neighbours");
    }
}

// The grid's links are the pairwise scan's (each shard's neighbours in any
// order) on the panes up to 256 units, where the scan takes little time.
bool GridLinksAsPairwise() {
    constexpr int LARGEST_CHECKED_SIDE = 256;
    for (int side : SIDES) {
        if (side > LARGEST_CHECKED_SIDE) {
            break;
        }
        const std::vector<fractureShardPoints_t> shards = CutPane(static_cast<float>(side), LINK_SHARD_AREA);
        fractureLinks_t grid = LinkSharedEdges(shards);
        fractureLinks_t pairwise = LinkSharedEdgesPairwise(shards);
        for (fractureLinks_t* links : {&grid, &pairwise}) {
            for (std::vector<int>& neighbours : links->neighbours) {
                std::sort(neighbours.begin(), neighbours.end());
            }
        }
        if (grid.neighbours != pairwise.neighbours || grid.edgeShared != pairwise.edgeShared ||
            grid.touchesBorder != pairwise.touchesBorder) {
            std::printf("pane %d: the grid's links differ from the pairwise scan's\n", side);
            return false;
        }
        std::printf("pane %d: %zu shards linked alike by the grid and the pairwise scan\n", side, shards.size());
    }
    return true;
}

void BM_LinkGrid(benchmark::State& state) { BM_Link<LinkSharedEdges>(state); }
void BM_LinkPairwise(benchmark::State& state) { BM_Link<LinkSharedEdgesPairwise>(state); }

void Sides(benchmark::internal::Benchmark* bench) {
    for (int side : SIDES) {
        bench->Arg(side);
    }
    bench->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions(3))->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_PaneSpawn)->Apply(Sides);
BENCHMARK(BM_LinkGrid)->Apply(Sides);
BENCHMARK(BM_LinkPairwise)->Apply(Sides)->Iterations(1);

int main(int argc, char** argv) {
    FakeRenderWorld world;
    return RunBenchmarks(
        argc, argv,
        [&world] {
            StartGameClasses(&world);
            renderModelManager = &paneModels;
            // Shard clip models are made from trace models by the engine's collision manager.
            collisionModelManager =
                StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
            if (!GridLinksAsPairwise()) {
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            for (int side : SIDES) {
                const std::string arg = "/" + std::to_string(side);
                std::printf("  pane %4d: spawn %9.3f ms, grid link %9.3f ms, pairwise link %10.3f ms\n", side,
                            times.Time("BM_PaneSpawn" + arg), times.Time("BM_LinkGrid" + arg),
                            times.Time("BM_LinkPairwise" + arg));
                times.PrintRatio("pairwise / grid at " + std::to_string(side), "BM_LinkPairwise" + arg,
                                 "BM_LinkGrid" + arg);
            }
            std::printf("  grid link growth, four times the shards a step:\n");
            for (size_t i = 1; i < std::size(SIDES); i++) {
                const std::string larger = std::to_string(SIDES[i]);
                const std::string smaller = std::to_string(SIDES[i - 1]);
                times.PrintRatio("pane " + smaller + " -> " + larger, "BM_LinkGrid/" + larger,
                                 "BM_LinkGrid/" + smaller);
            }
        });
}
