// Building a map's collision models: a generated world of 1000 overlapping
// box brushes, built from the map (forced, with chopping, merging and the
// tree), read back from the ".cm" file the build wrote, and, for scale,
// Bullet's btBvhTriangleMeshShape built over the same brushes' triangles.
// The jobs differ: ours chops the overlapping brushes' faces, merges
// coplanar polygons, marks internal edges and sorts brushes and polygons
// into an axial tree; Bullet only builds a bounding-volume tree over the
// triangles it is given. The build ratios are printed for scale under that
// label, not as a like-with-like comparison. Freeing a map is timed at three
// grid sizes (216, 1000 and 4096 brushes) against deleting Bullet's mesh and
// tree of the same boxes, with the growth per size step beside the growth in
// polygons: about equal when freeing is linear. A floor of flat patch tiles
// that no brush splits, so that all of it is one leaf of the tree, is built
// at three sizes against Bullet's tree over the tiles' triangles: merging
// the tiles and marking their internal edges grow about as the tiles do.
// Prints milliseconds and the ratios.

#include <btBulletCollisionCommon.h>

#include <iterator>
#include <map>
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
constexpr int FREE_GRIDS[] = {6, 10, 16};
constexpr int FREE_ITERATIONS = 20;
constexpr float SPACING = 56.0f;     // boxes of 64 overlap their neighbours by 8
constexpr float BOX_SIZE = 64.0f;

struct box_t {
    float min[3];
    float max[3];
};

std::vector<box_t> Boxes(int grid = GRID) {
    std::vector<box_t> boxes;
    uint32_t state = 1;
    for (int i = 0; i < grid * grid * grid; i++) {
        state = state * 69069u + 1u;
        const float jitter = static_cast<float>(state >> 28);  // 0..15: unequal sizes
        box_t box;
        const int cell[3] = {i % grid, (i / grid) % grid, i / (grid * grid)};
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

// Flat patch tiles of 16 units, one in eleven raised by 4 so that merging
// leaves several polygons.
constexpr int TILE_GRIDS[] = {16, 32, 64};
constexpr float TILE_SIZE = 16.0f;

float TileHeight(int a, int b) {
    return (a * 7 + b * 3) % 11 == 0 ? 4.0f : 0.0f;
}

std::string TileMapText(int tiles) {
    std::ostringstream out;
    out << "Version 3\n{\n\"classname\" \"worldspawn\"\n";
    for (int a = 0; a < tiles; a++) {
        for (int b = 0; b < tiles; b++) {
            out << "{\n patchDef3\n {\n  \"textures/solid\"\n  ( 3 3 1 1 0 0 0 )\n  (\n";
            for (int i = 0; i < 3; i++) {
                out << "   (";
                for (int j = 0; j < 3; j++) {
                    out << " ( " << (a + i * 0.5f) * TILE_SIZE << " " << (b + j * 0.5f) * TILE_SIZE << " "
                        << TileHeight(a, b) << " 0 0 )";
                }
                out << " )\n";
            }
            out << "  )\n }\n}\n";
        }
    }
    out << "}\n";
    return out.str();
}

zkMapFile* benchMap = nullptr;
std::map<int, zkMapFile*> tileMaps;
// The maps freed at each grid size, and the polygons their worlds hold.
std::map<int, zkMapFile*> freeMaps;
std::map<int, int> freePolygons;

zkMapFile* ParsedMap(const std::string& name, const std::vector<box_t>& boxes) {
    TestHost().fileSystem.AddFile(name.c_str(), MapText(boxes));
    auto* map = new zkMapFile;
    map->Parse(name.c_str());
    return map;
}

// Each size is built once, which writes the ".cm" file the timed loads read.
void PrepareFreeMaps() {
    for (const int grid : FREE_GRIDS) {
        zkMapFile* map = ParsedMap("maps/bench_free_" + std::to_string(grid) + ".map", Boxes(grid));
        collisionModelManagerLocal.LoadMap(map, true);
        freePolygons[grid] = collisionModelManagerLocal.Model(0)->numPolygons;
        collisionModelManagerLocal.FreeMap();
        freeMaps[grid] = map;
    }
}

void Prepare() {
    StartEngineCommandSystems();
    TestHost().fileSystem.AddFile("materials/bench.mtr", "_tracemodel { }\ntextures/solid { }\n");
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    benchMap = ParsedMap("maps/bench.map", Boxes());
    collisionModelManagerLocal.LoadMap(benchMap, true);
    const zkCollisionModelLocal* world = collisionModelManagerLocal.Model(0);
    std::printf("built: %d polygons, %d brushes, %d nodes, %d merged, %d removed\n", world->numPolygons,
                world->numBrushes, world->numNodes, world->numMergedPolygons, world->numRemovedPolygons);
    collisionModelManagerLocal.FreeMap();
    PrepareFreeMaps();
    for (const int tiles : TILE_GRIDS) {
        const std::string name = "maps/bench_tiles_" + std::to_string(tiles) + ".map";
        TestHost().fileSystem.AddFile(name.c_str(), TileMapText(tiles));
        auto* map = new zkMapFile;
        map->Parse(name.c_str());
        tileMaps[tiles] = map;
    }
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

void BM_CollisionFreeMap(benchmark::State& state) {
    zkMapFile* map = freeMaps[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        collisionModelManagerLocal.LoadMap(map, false);
        TestHost().common.Clear();
        state.ResumeTiming();
        collisionModelManagerLocal.FreeMap();
    }
}

void BM_CollisionTileFloorBuild(benchmark::State& state) {
    zkMapFile* map = tileMaps[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        collisionModelManagerLocal.LoadMap(map, true);
        state.PauseTiming();
        collisionModelManagerLocal.FreeMap();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
}

// The tiles as two triangles each.
void BM_BulletTileFloorBuild(benchmark::State& state) {
    const int tiles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto mesh = std::make_unique<btTriangleMesh>();
        for (int a = 0; a < tiles; a++) {
            for (int b = 0; b < tiles; b++) {
                const float z = TileHeight(a, b);
                const btVector3 c0(a * TILE_SIZE, b * TILE_SIZE, z);
                const btVector3 c1((a + 1) * TILE_SIZE, b * TILE_SIZE, z);
                const btVector3 c2((a + 1) * TILE_SIZE, (b + 1) * TILE_SIZE, z);
                const btVector3 c3(a * TILE_SIZE, (b + 1) * TILE_SIZE, z);
                mesh->addTriangle(c0, c1, c2, true);
                mesh->addTriangle(c0, c2, c3, true);
            }
        }
        btBvhTriangleMeshShape shape(mesh.get(), true, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
}

// The same brushes as triangles, two per face, outward facing.
std::vector<btVector3> Triangles(int grid = GRID) {
    std::vector<btVector3> triangles;
    for (const box_t& b : Boxes(grid)) {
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

// Bullet's side of freeing a map: its triangle mesh and the volume tree over it, built from the same boxes
// (untimed), then deleted.
void BM_BulletFreeMap(benchmark::State& state) {
    const std::vector<btVector3> triangles = Triangles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* mesh = new btTriangleMesh();
        for (size_t i = 0; i < triangles.size(); i += 3) {
            mesh->addTriangle(triangles[i], triangles[i + 1], triangles[i + 2], true);
        }
        auto* shape = new btBvhTriangleMeshShape(mesh, true, true);
        state.ResumeTiming();
        delete shape;
        delete mesh;
    }
}

}  // namespace

BENCHMARK(BM_CollisionForcedBuild)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_CollisionFileRead)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletBvhTriangleMeshBuild)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
// A fixed count of frees: each needs a load first, which takes far longer than the free.
BENCHMARK(BM_CollisionFreeMap)
    ->Arg(6)
    ->Arg(10)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FREE_ITERATIONS)
    ->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletFreeMap)
    ->Arg(6)
    ->Arg(10)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FREE_ITERATIONS)
    ->Apply(MediansOfRepetitions);

BENCHMARK(BM_CollisionTileFloorBuild)
    ->Arg(TILE_GRIDS[0])
    ->Arg(TILE_GRIDS[1])
    ->Arg(TILE_GRIDS[2])
    ->Unit(benchmark::kMillisecond)
    ->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletTileFloorBuild)
    ->Arg(TILE_GRIDS[0])
    ->Arg(TILE_GRIDS[1])
    ->Arg(TILE_GRIDS[2])
    ->Unit(benchmark::kMillisecond)
    ->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians of five repetitions, in milliseconds (the benchmarks' unit).
        for (const char* name : {"BM_CollisionForcedBuild", "BM_CollisionFileRead", "BM_BulletBvhTriangleMeshBuild"}) {
            std::printf("  %-40s %8.2f ms\n", name, times.Time(name));
        }
        times.PrintRatio("forced build / bullet bvh build (different jobs)", "BM_CollisionForcedBuild", "BM_BulletBvhTriangleMeshBuild");
        times.PrintRatio(".cm read / bullet bvh build (different jobs)", "BM_CollisionFileRead", "BM_BulletBvhTriangleMeshBuild");
        times.PrintRatio("forced build / .cm read", "BM_CollisionForcedBuild", "BM_CollisionFileRead");
        for (const int grid : FREE_GRIDS) {
            const std::string size = std::to_string(grid);
            times.PrintRatio("free map " + std::to_string(grid * grid * grid) + " brushes / bullet mesh delete",
                             "BM_CollisionFreeMap/" + size, "BM_BulletFreeMap/" + size);
        }
        // Freeing is linear when its time grows as the polygons do.
        for (size_t i = 1; i < std::size(FREE_GRIDS); i++) {
            const int small = FREE_GRIDS[i - 1];
            const int large = FREE_GRIDS[i];
            const std::string name = "BM_CollisionFreeMap/";
            std::printf("  free map %d -> %d brushes: time x%.2f, polygons x%.2f\n", small * small * small,
                        large * large * large, times.Time(name + std::to_string(large)) / times.Time(name + std::to_string(small)),
                        static_cast<double>(freePolygons[large]) / freePolygons[small]);
        }
        // Building one crowded leaf is linear when its time grows as the tiles do (x4 a step).
        for (size_t i = 0; i < std::size(TILE_GRIDS); i++) {
            const std::string size = std::to_string(TILE_GRIDS[i]);
            times.PrintRatio("tile floor " + size + "x" + size + " / bullet bvh build (different jobs)",
                             "BM_CollisionTileFloorBuild/" + size, "BM_BulletTileFloorBuild/" + size);
            if (i > 0) {
                const std::string smaller = std::to_string(TILE_GRIDS[i - 1]);
                std::printf("  tile floor %s -> %s: time x%.2f, tiles x4\n", smaller.c_str(), size.c_str(),
                            times.Time("BM_CollisionTileFloorBuild/" + size) /
                                times.Time("BM_CollisionTileFloorBuild/" + smaller));
            }
        }
    });
}
