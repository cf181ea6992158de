// Triangle-surface derivation against meshoptimizer on seam-split meshes: a
// grid whose every quad has its own four vertices (as texture seams leave
// it), 10k to 500k triangles, 64-byte vertices.
//   R_MapEqualPositions + R_BuildSilRemap  vs  meshopt_generateShadowIndexBuffer
//     (position bytes only, stride 64; the index arrays are checked equal first)
//   R_FindSilhouetteEdges                  vs  meshopt_generateAdjacencyIndexBuffer
//     (4k and 40k triangles: our edge table holds at most 65536 edges, so
//     only meshes whose every edge fits are compared; checked before timing)
// Prints triangles per second and the time ratios.

#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/SeamMesh.h"
#include "framework/CVar.h"
#include "tests/support/EngineCommandSystems.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/TriSurfacePools.h"

namespace {

constexpr int TRIANGLE_COUNTS[] = {10000, 100000, 500000};
// Meshes whose silhouette edges all fit in the table.
constexpr int EDGE_TRIANGLE_COUNTS[] = {4000, 40000};

void BM_SilRemap(benchmark::State& state) {
    triSurface_t tri = SeamSurface(SeamMesh(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        R_BuildSilRemap(&tri);
        benchmark::DoNotOptimize(tri.silRemap);
    }
    R_FreeTriSurfSilRemap(&tri);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ShadowIndexBuffer(benchmark::State& state) {
    const seamMesh_t& mesh = SeamMesh(static_cast<int>(state.range(0)));
    std::vector<unsigned> out(mesh.indexes.size());
    for (auto _ : state) {
        meshopt_generateShadowIndexBuffer(out.data(), reinterpret_cast<const unsigned*>(mesh.indexes.data()),
                                          mesh.indexes.size(), mesh.verts.data(), mesh.verts.size(),
                                          sizeof(zkVec3), sizeof(zkDrawVert));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SilEdges(benchmark::State& state) {
    triSurface_t tri = SeamSurface(SeamMesh(static_cast<int>(state.range(0))));
    R_BuildSilRemap(&tri);
    for (auto _ : state) {
        R_FindSilhouetteEdges(&tri);
        benchmark::DoNotOptimize(tri.silhouetteEdges);
        triSurfacePools.silEdges.Free(tri.silhouetteEdges);
        tri.silhouetteEdges = nullptr;
    }
    R_FreeTriSurfSilRemap(&tri);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AdjacencyIndexBuffer(benchmark::State& state) {
    const seamMesh_t& mesh = SeamMesh(static_cast<int>(state.range(0)));
    std::vector<unsigned> out(mesh.indexes.size() * 2);
    for (auto _ : state) {
        meshopt_generateAdjacencyIndexBuffer(out.data(), reinterpret_cast<const unsigned*>(mesh.indexes.data()),
                                             mesh.indexes.size(), &mesh.verts[0].xyz.x, mesh.verts.size(),
                                             sizeof(zkDrawVert));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("R_BuildSilRemap", BM_SilRemap)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("meshopt_generateShadowIndexBuffer", BM_ShadowIndexBuffer)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
    for (const int count : EDGE_TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("R_FindSilhouetteEdges", BM_SilEdges)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("meshopt_generateAdjacencyIndexBuffer", BM_AdjacencyIndexBuffer)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
}

// Every edge of the compared meshes is recorded: stops the program when the
// table filled up, since a capped edge set is a smaller job.
void CheckEdgesFit() {
    for (const int count : EDGE_TRIANGLE_COUNTS) {
        triSurface_t tri = SeamSurface(SeamMesh(count));
        R_BuildSilRemap(&tri);
        R_FindSilhouetteEdges(&tri);
        std::printf("%6d triangles: %d silhouette edges\n", count, tri.numSilEdges);
        if (tri.numSilEdges >= MAX_SIL_EDGES) {
            std::printf("the edge table is full: the comparison would not be like with like\n");
            std::exit(1);
        }
        triSurfacePools.silEdges.Free(tri.silhouetteEdges);
        R_FreeTriSurfSilRemap(&tri);
    }
}

// Both remaps name the first vertex of each position.
void CheckSameRemap() {
    CheckEdgesFit();
    for (const int count : TRIANGLE_COUNTS) {
        const seamMesh_t& mesh = SeamMesh(count);
        triSurface_t tri = SeamSurface(mesh);
        R_BuildSilRemap(&tri);
        std::vector<unsigned> theirs(mesh.indexes.size());
        meshopt_generateShadowIndexBuffer(theirs.data(), reinterpret_cast<const unsigned*>(mesh.indexes.data()),
                                          mesh.indexes.size(), mesh.verts.data(), mesh.verts.size(),
                                          sizeof(zkVec3), sizeof(zkDrawVert));
        for (size_t i = 0; i < theirs.size(); i++) {
            if (static_cast<unsigned>(tri.silRemap[i]) != theirs[i]) {
                std::printf("remaps differ at %zu for %d triangles: %d, %u\n", i, count, tri.silRemap[i], theirs[i]);
                std::exit(1);
            }
        }
        R_FreeTriSurfSilRemap(&tri);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The remap reads r_useSilRemap (on by default).
    StartEngineCommandSystems();
    triSurfacePools.Init();
    R_InitSilEdgeTable();
    Register();
    return RunBenchmarks(argc, argv, CheckSameRemap, [](const zkBenchTimes& times) {
        for (const int count : {4000, 10000, 40000, 100000, 500000}) {
            const std::string arg = "/" + std::to_string(count);
            for (const char* name : {"R_BuildSilRemap", "meshopt_generateShadowIndexBuffer", "R_FindSilhouetteEdges",
                                     "meshopt_generateAdjacencyIndexBuffer"}) {
                const double ms = times.Time(name + arg);
                if (ms > 0.0) {
                    std::printf("  %-40s %7d tris %10.2f Mtris/s\n", name, count, count / ms * 1e-3);
                }
            }
            times.PrintRatio("R_BuildSilRemap / shadow index" + arg, "R_BuildSilRemap" + arg,
                             "meshopt_generateShadowIndexBuffer" + arg);
            times.PrintRatio("R_FindSilhouetteEdges / adjacency" + arg, "R_FindSilhouetteEdges" + arg,
                             "meshopt_generateAdjacencyIndexBuffer" + arg);
        }
    });
}
