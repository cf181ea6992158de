// Building a map's collision models: a generated world of 1000 overlapping
// box brushes, built from the map (forced, with chopping, merging and the
// tree), read back from the ".cm" file the build wrote, and, for scale,
// Bullet's btBvhTriangleMeshShape built over the same brushes' triangles.
// The jobs differ: ours chops the overlapping brushes' faces, merges
// coplanar polygons, marks internal edges and sorts brushes and polygons
// into an axial tree; Bullet only builds a bounding-volume tree over the
// triangles it is given. The build ratios are printed for scale under that
// label, not as a like-with-like comparison. Prints milliseconds and the
// ratios.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <sstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "baselib/mapfile/MapFile.h"
#include "collision/CollisionModelManagerLocal.h"
#include "tests/support/EngineCommandSystems.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"

namespace {

constexpr int GRID = 10;             // 10 x 10 x 10 brushes
constexpr float SPACING = 56.0f;     // boxes of 64 overlap their neighbours by 8
constexpr float BOX_SIZE = 64.0f;

struct box_t {
    float min[3];
    float max[3];
};

std::vector<box_t> Boxes() {
    std::vector<box_t> boxes;
    uint32_t state = 1;
    for (int i = 0; i < GRID * GRID * GRID; i++) {
        state = state * 69069u + 1u;
        const float jitter = static_cast<float>(state >> 28);  // 0..15: unequal sizes
        box_t box;
        const int cell[3] = {i % GRID, (i / GRID) % GRID, i / (GRID * GRID)};
        for (int a = 0; a < 3; a++) {
            box.min[a] = cell[a] * SPACING;
            box.max[a] = box.min[a] + BOX_SIZE - (a == 2 ? jitter : 0.0f);
        }
        boxes.push_back(box);
    }
    return boxes;
}

std::string MapText(const std::vector<box_t>& boxes) {
    std::ostringstream out;
    out << "Version 3\n{\n\"classname\" \"worldspawn\"\n";
    for (const box_t& b : boxes) {
        out << "{\n brushDef3\n {\n";
        out << "  ( 0 0 1 " << -b.max[2] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( 0 0 -1 " << b.min[2] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( 0 1 0 " << -b.max[1] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( 0 -1 0 " << b.min[1] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( 1 0 0 " << -b.max[0] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( -1 0 0 " << b.min[0] << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << " }\n}\n";
    }
    out << "}\n";
    return out.str();
}

zkMapFile* benchMap = nullptr;

void Prepare() {
    StartEngineCommandSystems();
    TestHost().fileSystem.AddFile("materials/bench.mtr", "_tracemodel { }\ntextures/solid { }\n");
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    TestHost().fileSystem.AddFile("maps/bench.map", MapText(Boxes()));
    benchMap = new zkMapFile;
    benchMap->Parse("maps/bench.map");
    collisionModelManagerLocal.LoadMap(benchMap, true);
    const zkCollisionModelLocal* world = collisionModelManagerLocal.Model(0);
    std::printf("built: %d polygons, %d brushes, %d nodes, %d merged, %d removed\n", world->numPolygons,
                world->numBrushes, world->numNodes, world->numMergedPolygons, world->numRemovedPolygons);
    collisionModelManagerLocal.FreeMap();
}

void BM_CollisionForcedBuild(benchmark::State& state) {
    for (auto _ : state) {
        collisionModelManagerLocal.LoadMap(benchMap, true);
        state.PauseTiming();
        collisionModelManagerLocal.FreeMap();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
}

void BM_CollisionFileRead(benchmark::State& state) {
    for (auto _ : state) {
        collisionModelManagerLocal.LoadMap(benchMap, false);
        state.PauseTiming();
        collisionModelManagerLocal.FreeMap();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
}

// The same brushes as triangles, two per face, outward facing.
std::vector<btVector3> Triangles() {
    std::vector<btVector3> triangles;
    for (const box_t& b : Boxes()) {
        btVector3 c[8];
        for (int i = 0; i < 8; i++) {
            c[i] = btVector3((i & 1) ? b.max[0] : b.min[0], (i & 2) ? b.max[1] : b.min[1],
                             (i & 4) ? b.max[2] : b.min[2]);
        }
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads) {
            triangles.insert(triangles.end(), {c[q[0]], c[q[1]], c[q[2]], c[q[0]], c[q[2]], c[q[3]]});
        }
    }
    return triangles;
}

void BM_BulletBvhTriangleMeshBuild(benchmark::State& state) {
    const std::vector<btVector3> triangles = Triangles();
    for (auto _ : state) {
        auto mesh = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i < triangles.size(); i += 3) {
            mesh->addTriangle(triangles[i], triangles[i + 1], triangles[i + 2], true);
        }
        btBvhTriangleMeshShape shape(mesh.get(), true, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
}

}  // namespace

BENCHMARK(BM_CollisionForcedBuild)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_CollisionFileRead)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletBvhTriangleMeshBuild)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians of five repetitions, in milliseconds (the benchmarks' unit).
        for (const char* name : {"BM_CollisionForcedBuild", "BM_CollisionFileRead", "BM_BulletBvhTriangleMeshBuild"}) {
            std::printf("  %-40s %8.2f ms\n", name, times.Time(name));
        }
        times.PrintRatio("forced build / bullet bvh build (different jobs)", "BM_CollisionForcedBuild", "BM_BulletBvhTriangleMeshBuild");
        times.PrintRatio(".cm read / bullet bvh build (different jobs)", "BM_CollisionFileRead", "BM_BulletBvhTriangleMeshBuild");
        times.PrintRatio("forced build / .cm read", "BM_CollisionForcedBuild", "BM_CollisionFileRead");
    });
}
