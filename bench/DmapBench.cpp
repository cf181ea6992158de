// The map compiler against meshoptimizer, and its stages on generated maps.
//   ShareMapTriVerts  vs  meshopt_generateVertexRemap
//     (triangle lists of 10k to 1M corners where every vertex appears in six
//     corners as exact copies; the vertex counts are checked equal first)
//   generated maps of 10, 100 and 1000 rooms joined by area-portal doors,
//   a light in each: the seconds of each stage, for tracking.
// Prints corners per second and the time ratios.

#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "mapcompiler/ShareVerts.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Corner counts are cut down to whole triangles by Tris, so 10000 gives 3333 triangles and 9999
// corners.
constexpr int CORNER_COUNTS[] = {10000, 100000, 1000000};
constexpr int ROOM_COUNTS[] = {10, 100, 1000};

// A height field's triangles, each corner a copy of its grid vertex.
const triList_t& Tris(int corners) {
    // Each size is built once and kept. The returned reference points into this vector, so it
    // holds until a call with a new count adds an entry and may move the others; callers use one
    // list at a time.
    static std::vector<std::pair<int, triList_t>> lists;
    for (const auto& entry : lists) {
        if (entry.first == corners) {
            return entry.second;
        }
    }
    triList_t tris;
    const int numTris = corners / 3;
    int side = 1;
    // Finds the smallest square grid whose two triangles per cell cover the count. For 3333
    // triangles, side 40 gives 3200, too few, and side 41 gives 3362, so the last row stays partly
    // empty.
    while (side * side * 2 < numTris) {
        side++;
    }
    // A vertex depends on x and y alone, so each corner at one grid point gets the same values.
    // meshoptimizer compares all the bytes of a vertex, so the members not set here must agree
    // between copies too, hence the braces on v.
    auto vertex = [side](int x, int y) {
        zkDrawVert v{};
        v.xyz.Set(static_cast<float>(x), static_cast<float>(y), std::sin(x * 0.1f) * std::cos(y * 0.1f));
        v.normal.Set(0, 0, 1);
        v.st.Set(static_cast<float>(x) / side, static_cast<float>(y) / side);
        return v;
    };
    for (int t = 0; t < numTris; t++) {
        // Two triangles in a row share one cell. With side 41, t = 85 gives q = 42, cell (1, 1),
        // and as t is odd the half (1,1), (2,2), (1,2). Both halves keep the same winding and
        // share the diagonal from (x, y) to (x + 1, y + 1).
        const int q = t / 2;
        const int x = q % side;
        const int y = q / side;
        dmapTri_t tri;
        if (t % 2 == 0) {
            tri.v[0] = vertex(x, y);
            tri.v[1] = vertex(x + 1, y);
            tri.v[2] = vertex(x + 1, y + 1);
        } else {
            tri.v[0] = vertex(x, y);
            tri.v[1] = vertex(x + 1, y + 1);
            tri.v[2] = vertex(x, y + 1);
        }
        tris.push_back(tri);
    }
    lists.emplace_back(corners, std::move(tris));
    return lists.back().second;
}

// The corners as one flat array, the input meshoptimizer takes.
std::vector<zkDrawVert> Corners(const triList_t& tris) {
    std::vector<zkDrawVert> corners;
    for (const dmapTri_t& tri : tris) {
        corners.insert(corners.end(), tri.v, tri.v + 3);
    }
    return corners;
}

// The surface is built and destroyed inside the loop, so its allocations count towards the time.
// The remap benchmark reuses one buffer and produces just the index table, which matters when
// reading the ratio.
void BM_ShareMapTriVerts(benchmark::State& state) {
    const triList_t& tris = Tris(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zkDmapTriSurface surface = ShareMapTriVerts(tris);
        benchmark::DoNotOptimize(surface.verts.data());
    }
    // Counts the corners really processed, 9999 for the argument 10000, as the remap benchmark
    // does.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size()) * 3);
}

void BM_GenerateVertexRemap(benchmark::State& state) {
    // The flat copy is made before the loop, so flattening is not part of the measured time.
    const std::vector<zkDrawVert> corners = Corners(Tris(static_cast<int>(state.range(0))));
    std::vector<unsigned> remap(corners.size());
    for (auto _ : state) {
        // The null index pointer means an unindexed list, so the index count equals the vertex
        // count and remap needs one entry per corner.
        const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, corners.size(), corners.data(),
                                                          corners.size(), sizeof(zkDrawVert));
        benchmark::DoNotOptimize(unique);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corners.size()));
}

// Rooms of 256 x 256 x 128 in a square grid, 16-unit walls, a 64-unit door
// filled by an area-portal brush towards the east neighbour, and towards the
// north one along the first column: one door fewer than rooms, so 1000 rooms
// stay inside the 1024 inter-area portals a world may have.
std::string Box(float x0, float y0, float z0, float x1, float y1, float z1, const char* m) {
    std::ostringstream out;
    // Ends with the opening quote of the material name; each use below closes it after m.
    const char* t = " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"";
    out << "{\n brushDef3\n {\n";
    // Planes are written as a normal pointing out of the box and a distance d, with n·p + d = 0 on
    // the face. A ceiling from z 128 to 144 gives ( 0 0 1 -144 ) and ( 0 0 -1 128 ). The first
    // corner must be the lower one on each axis, or the box has no inside.
    out << "  ( 0 0 1 " << -z1 << " )" << t << m << "\"\n  ( 0 0 -1 " << z0 << " )" << t << m << "\"\n";
    out << "  ( 0 1 0 " << -y1 << " )" << t << m << "\"\n  ( 0 -1 0 " << y0 << " )" << t << m << "\"\n";
    out << "  ( 1 0 0 " << -x1 << " )" << t << m << "\"\n  ( -1 0 0 " << x0 << " )" << t << m << "\"\n";
    out << " }\n}\n";
    return out.str();
}

std::string RoomsMap(int rooms) {
    const char* w = "textures/wall";
    const char* p = "textures/portal";
    // Rounding up makes the grid large enough: 10 rooms take 4 columns in rows of 4, 4 and 2, and
    // 1000 rooms take 32 columns.
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
    std::string world = "Version 3\n{\n\"classname\" \"worldspawn\"\n";
    std::string entities;
    for (int r = 0; r < rooms; r++) {
        const float x = (r % cols) * 272.0f;
        const float y = (r / cols) * 272.0f;
        // A door needs a room behind it, so the last room has a solid east wall even in mid-row.
        // For 10 rooms this gives 7 east doors and 2 north doors, 9 in all, and one route between
        // any two rooms.
        const bool east = r % cols != cols - 1 && r + 1 < rooms;
        const bool north = r + cols < rooms && r % cols == 0;
        // Floor and ceiling reach 16 units past the room on each side, under and over the walls,
        // so neighbouring slabs overlap and leave no slit.
        world += Box(x - 16, y - 16, -16, x + 272, y + 272, 0, w) + Box(x - 16, y - 16, 128, x + 272, y + 272, 144, w);
        // The west and south walls are the neighbours' east and north walls, doors included.
        if (r % cols == 0) {
            world += Box(x - 16, y - 16, 0, x, y + 272, 128, w);
        }
        if (r < cols) {
            world += Box(x, y - 16, 0, x + 256, y, 128, w);
        }
        if (east) {
            // Two side pieces and a lintel leave an opening from y + 96 to y + 160, 96 high. The
            // portal brush must fill it exactly, through the whole wall depth, or the rooms would
            // be joined around it.
            world += Box(x + 256, y, 0, x + 272, y + 96, 128, w) + Box(x + 256, y + 160, 0, x + 272, y + 256, 128, w) +
                     Box(x + 256, y + 96, 96, x + 272, y + 160, 128, w) +
                     Box(x + 256, y + 96, 0, x + 272, y + 160, 96, p);
        } else {
            world += Box(x + 256, y, 0, x + 272, y + 256, 128, w);
        }
        if (north) {
            world += Box(x, y + 256, 0, x + 96, y + 272, 128, w) + Box(x + 160, y + 256, 0, x + 256, y + 272, 128, w) +
                     Box(x + 96, y + 256, 96, x + 160, y + 272, 128, w) +
                     Box(x + 96, y + 256, 0, x + 160, y + 272, 96, p);
        } else {
            world += Box(x, y + 256, 0, x + 256, y + 272, 128, w);
        }
        std::ostringstream light;
        // The light sits in the middle of its room. Its radius of 200 passes the walls, 128 away,
        // so it also reaches into neighbouring rooms.
        light << "{\n\"classname\" \"light\"\n\"name\" \"light_" << r << "\"\n\"origin\" \"" << x + 128 << " "
              << y + 128 << " 64\"\n\"light_radius\" \"200 200 100\"\n}\n";
        entities += light.str();
    }
    world += "}\n";
    // The worldspawn entity has to come first, because CompileRooms takes entity 0 as the world.
    // The player start lies inside room 0.
    return world + "{\n\"classname\" \"info_player_start\"\n\"origin\" \"64 64 64\"\n}\n" + entities;
}

// One compile of the generated map with the time of each stage.
struct stageTimes_t {
    // Stages in the order they ran. The names are kept as bare pointers, so pass string literals.
    std::vector<std::pair<const char*, double>> seconds;
    int areas = 0;
    int portals = 0;
    // Calls the stage at once on the same thread, so lambdas may capture locals by reference.
    template <typename Stage>
    void Run(const char* name, Stage&& stage) {
        const auto start = std::chrono::steady_clock::now();
        stage();
        seconds.emplace_back(name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

// Works on the compiler's global state, so compiles must not overlap, and each stage uses what
// earlier ones left in the world entity. Writing the map text lies outside the stage times but
// inside the time of BM_CompileRooms.
stageTimes_t CompileRooms(int rooms) {
    TestHost().fileSystem.AddFile("maps/rooms.map", RoomsMap(rooms));
    stageTimes_t t;
    // Clears what an earlier compile left; the options are set after it so that they apply to this
    // one.
    ResetCompilerGlobals();
    dmapGlobals.carveAll = true;
    dmapGlobals.noOptimize = true;
    zkStr::Copynz(dmapGlobals.mapFileBase, "maps/rooms", compilerGlobals_t::MAP_FILE_BASE_SIZE);
    t.Run("load", [] { LoadDMapFile("maps/rooms.map"); });
    // Taken after the load, which fills the entity list. The stages below share this reference, so
    // the entry must stay in place until the final reset.
    dmapEntity_t& world = dmapGlobals.entities[0];
    t.Run("FaceBSP", [&world] { world.tree = FaceBSP(BuildStructuralFaceList(world.primitives)); });
    t.Run("MakeTreePortals", [&world] { MakeTreePortals(*world.tree); });
    t.Run("FilterBrushesIntoTree", [&world] { FilterBrushesIntoTree(world); });
    t.Run("FloodEntities+FillOutside", [&world] {
        // The outside is filled only if the flood returns true; otherwise this time covers the
        // flood alone and the later stages run on the unfilled tree.
        if (FloodEntities(*world.tree)) {
            FillOutside(world);
        }
    });
    t.Run("ClipSidesByTree", [&world] { ClipSidesByTree(world); });
    t.Run("FloodAreas", [&world] { FloodAreas(world); });
    // Both counts are copied out before the reset at the end clears the globals.
    t.areas = world.numAreas;
    t.portals = static_cast<int>(dmapGlobals.interAreaPortals.size());
    t.Run("PutPrimitivesInAreas", [&world] { PutPrimitivesInAreas(world); });
    t.Run("FixEntityAreaTjunctions", [&world] { FixEntityAreaTjunctions(world); });
    t.Run("FixGlobalTjunctions", [&world] { FixGlobalTjunctions(world); });
    t.Run("WriteOutputFile", [] { WriteOutputFile(); });
    ResetCompilerGlobals();
    return t;
}

void BM_CompileRooms(benchmark::State& state) {
    for (auto _ : state) {
        const stageTimes_t t = CompileRooms(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(t.seconds.data());
    }
}

// The library appends the argument to the name, as in "ShareMapTriVerts/10000". The summary in
// main looks times up by these strings, so change both together.
void Register() {
    for (const int count : CORNER_COUNTS) {
        benchmark::RegisterBenchmark("ShareMapTriVerts", BM_ShareMapTriVerts)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("meshopt_generateVertexRemap", BM_GenerateVertexRemap)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
    for (const int rooms : ROOM_COUNTS) {
        benchmark::RegisterBenchmark("CompileRooms", BM_CompileRooms)->Arg(rooms)->Unit(benchmark::kMillisecond);
    }
}

// Both find the same number of distinct vertices.
void CheckSameCounts() {
    for (const int count : CORNER_COUNTS) {
        const triList_t& tris = Tris(count);
        const std::vector<zkDrawVert> corners = Corners(tris);
        std::vector<unsigned> remap(corners.size());
        const size_t theirs = meshopt_generateVertexRemap(remap.data(), nullptr, corners.size(), corners.data(),
                                                          corners.size(), sizeof(zkDrawVert));
        const size_t ours = ShareMapTriVerts(tris).verts.size();
        if (ours != theirs) {
            std::printf("vertex counts differ for %d corners: %zu, %zu\n", count, ours, theirs);
            // A mismatch ends the program, since a time ratio between different results would mean
            // nothing.
            std::exit(1);
        }
    }
}

void StartDeclarations() {
    // The two names must match the materials RoomsMap gives its brushes. The file is added before
    // the declaration manager starts.
    TestHost().fileSystem.AddFile("materials/bench.mtr",
                                  "textures/wall { forceOpaque { } }\ntextures/portal { areaportal noShadows }\n");
    InstallEngineDeclTypes();
    declManagerLocal.Init();
}

}  // namespace

int main(int argc, char** argv) {
    StartEngineCommandSystems();
    Register();
    return RunBenchmarks(
        argc, argv,
        [] {
            CheckSameCounts();
            StartDeclarations();
        },
        [](const zkBenchTimes& times) {
            for (const int count : CORNER_COUNTS) {
                const std::string arg = "/" + std::to_string(count);
                for (const char* name : {"ShareMapTriVerts", "meshopt_generateVertexRemap"}) {
                    const double ms = times.Time(name + arg);
                    // A benchmark with no time gets no line, which also keeps the division below
                    // from dividing by zero.
                    if (ms > 0.0) {
                        // Corners per millisecond times 1e-3 is millions per second: 1000000
                        // corners in 50 ms are 20000 per ms, or 20 Mcorners/s.
                        std::printf("  %-40s %8d corners %10.2f Mcorners/s\n", name, count, count / ms * 1e-3);
                    }
                }
                times.PrintRatio("ShareMapTriVerts / vertex remap" + arg, "ShareMapTriVerts" + arg,
                                 "meshopt_generateVertexRemap" + arg);
            }
            for (const int rooms : ROOM_COUNTS) {
                // The stage table comes from one extra compile per size, not from the benchmark's
                // iterations. It needs the declarations, so they are shut down after the last one.
                const stageTimes_t t = CompileRooms(rooms);
                std::printf("  %d rooms (%d areas, %d area portals):\n", rooms, t.areas, t.portals);
                for (const auto& [stage, seconds] : t.seconds) {
                    std::printf("    %-28s %8.3f s\n", stage, seconds);
                }
            }
            declManagerLocal.Shutdown();
        });
}
