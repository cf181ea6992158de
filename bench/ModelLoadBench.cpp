// Loading ASE meshes: generated grids of 10k, 50k and 200k triangles with
// texture coordinates, each vertex written once per face that uses it as a
// welding input, parsed and converted into model surfaces (welding and
// vertex sharing, without the tangent derivation that FinishSurfaces adds),
// and the same text read by assimp's ASE importer with its identical-vertex
// join. Prints milliseconds, megabytes per second and the ratios.

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/ModelBench.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelAse.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/RenderModel.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Times two ASE loaders on the same text held in memory. Prepare builds one text per size through
// GridAse, keeps it in the map behind Texts and runs both loaders once to print their vertex
// counts. The benchmarks then fetch a text by their argument, which has to be one of these sizes,
// because the map would insert an empty text for an unknown key. The report finds each result by
// benchmark name plus size and works out the throughput from the length of the stored text.
constexpr int SIZES[] = {10000, 50000, 200000};

// A square grid of about `triangles` triangles on a gentle wave; corners are
// written per face (no shared vertex list), so both importers must weld.
std::string GridAse(int triangles) {
    // Two triangles fill a cell and the side is rounded down, so the mesh stays at or just under
    // the requested size: 10000 gives sqrt(5000) = 70.7, a side of 70 and 9800 triangles.
    const int side = static_cast<int>(std::sqrt(triangles / 2.0));
    // Six corners per cell: a side of 70 writes 29400 vertices for only 71 x 71 = 5041 different
    // grid points.
    const int numVerts = side * side * 6;
    std::ostringstream out;
    out << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"generated grid\"\n";
    out << "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"grid\"\n"
           "\t\t*MATERIAL_CLASS \"Standard\"\n\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"grid\"\n"
           "\t\t\t*BITMAP \"textures/grid.tga\"\n\t\t\t*UVW_U_OFFSET 0.0\n\t\t\t*UVW_V_OFFSET 0.0\n"
           "\t\t\t*UVW_U_TILING 1.0\n\t\t\t*UVW_V_TILING 1.0\n\t\t\t*UVW_ANGLE 0.0\n\t\t}\n\t}\n}\n";
    out << "*GEOMOBJECT {\n\t*NODE_NAME \"grid\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"grid\"\n"
           "\t\t*TM_ROW0 1.0 0.0 0.0\n\t\t*TM_ROW1 0.0 1.0 0.0\n\t\t*TM_ROW2 0.0 0.0 1.0\n\t\t*TM_ROW3 0.0 0.0 0.0\n\t}\n";
    out << "\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX " << numVerts << "\n\t\t*MESH_NUMFACES "
        << side * side * 2 << "\n\t\t*MESH_VERTEX_LIST {\n";
    // A corner shared by several cells is computed from the same integers each time, so with fixed
    // formatting it prints the same digits and the copies can be welded.
    out.setf(std::ios::fixed);
    out.precision(4);
    int v = 0;
    const auto height = [](int x, int y) { return std::sin(x * 0.1f) * std::cos(y * 0.1f) * 8.0f; };
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            // Corners 0-2 and 3-5 are the cell's two triangles, split along the diagonal from (x,
            // y) to (x + 1, y + 1). The texture list below must walk cells and corners in this
            // same order, because both face lists use the same indices.
            const int corners[6][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y}, {x + 1, y + 1}, {x, y + 1}};
            for (const auto& c : corners) {
                out << "\t\t\t*MESH_VERTEX " << v++ << "\t" << c[0] * 4.0f << "\t" << c[1] * 4.0f << "\t"
                    << height(c[0], c[1]) << "\n";
            }
        }
    }
    out << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int f = 0; f < side * side * 2; f++) {
        // Face f takes three consecutive vertices starting at 3f: face 1 uses 3, 4 and 5, the
        // second triangle of the first cell.
        out << "\t\t\t*MESH_FACE " << f << ":    A: " << f * 3 << " B: " << f * 3 + 1 << " C: " << f * 3 + 2
            << " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
    }
    out << "\t\t}\n\t\t*MESH_NUMTVERTEX " << numVerts << "\n\t\t*MESH_TVERTLIST {\n";
    v = 0;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            const int corners[6][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y}, {x + 1, y + 1}, {x, y + 1}};
            for (const auto& c : corners) {
                // The coordinates run from 0 to 1 over the whole grid, so a shared corner has one
                // texture coordinate and no seam splits it. Without the cast, integer division
                // would give 0 everywhere except at the far edge.
                out << "\t\t\t*MESH_TVERT " << v++ << "\t" << static_cast<float>(c[0]) / side << "\t"
                    << static_cast<float>(c[1]) / side << "\t0.0000\n";
            }
        }
    }
    out << "\t\t}\n\t\t*MESH_NUMTVFACES " << side * side * 2 << "\n\t\t*MESH_TFACELIST {\n";
    for (int f = 0; f < side * side * 2; f++) {
        out << "\t\t\t*MESH_TFACE " << f << "\t" << f * 3 << "\t" << f * 3 + 1 << "\t" << f * 3 + 2 << "\n";
    }
    out << "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n\t*MATERIAL_REF 0\n}\n";
    return out.str();
}

// Built on first use. Later inserts do not move a map's elements, so the references the benchmarks
// take stay valid.
std::map<int, std::string>& Texts() {
    static std::map<int, std::string> texts;
    return texts;
}

// Parse and convert; returns the output vertex count.
int LoadOurs(const std::string& text) {
    aseModel_t* ase = ParseAseText(text.c_str(), false);
    zkRenderModelStatic model;
    model.InitEmpty("models/grid.ase");
    ConvertASEToModelSurfaces(&model, ase);
    // The parsed tree is freed here by hand; the count below reads the model's surfaces instead.
    FreeAseModel(ase);
    int verts = 0;
    for (int i = 0; i < model.NumSurfaces(); i++) {
        verts += model.Surface(i)->geometry->numVerts;
    }
    return verts;
}

int LoadAssimp(const std::string& text) {
    // Text in memory has no file name, so the extension hint tells assimp which format to expect.
    const aiScene* scene = aiImportFileFromMemory(text.data(), static_cast<unsigned>(text.size()),
                                                  aiProcess_JoinIdenticalVertices, "ase");
    if (scene == nullptr) {
        // No vertex count is negative, so a failed import stands out in the line Prepare prints.
        return -1;
    }
    int verts = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; i++) {
        verts += static_cast<int>(scene->mMeshes[i]->mNumVertices);
    }
    aiReleaseImport(scene);
    return verts;
}

void Prepare() {
    StartModelLoading();
    for (int size : SIZES) {
        Texts()[size] = GridAse(size);
        // Both must weld the per-face corners back to the grid's shared vertices.
        std::printf("%7d triangles, %6.1f MB: ours %d vertices, assimp %d vertices\n", size,
                    Texts()[size].size() / 1e6, LoadOurs(Texts()[size]), LoadAssimp(Texts()[size]));
    }
}

void BM_OursParseAndConvert(benchmark::State& state) {
    const std::string& text = Texts()[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadOurs(text));
    }
    // Total bytes over all iterations, from which the library derives the bytes per second in its
    // table.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_AssimpImportJoined(benchmark::State& state) {
    const std::string& text = Texts()[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadAssimp(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

// The argument becomes part of the name, as in BM_OursParseAndConvert/10000, which is the key the
// report builds from SIZES. A size changed there has to change in both registrations too.
BENCHMARK(BM_OursParseAndConvert)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->Apply(MediansOfRepetitions);
BENCHMARK(BM_AssimpImportJoined)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians of five repetitions, in milliseconds, and the text throughput.
        for (int size : SIZES) {
            const std::string ours = "BM_OursParseAndConvert/" + std::to_string(size);
            const std::string theirs = "BM_AssimpImportJoined/" + std::to_string(size);
            const double megabytes = Texts()[size].size() / 1e6;
            const double oursMs = times.Time(ours);
            const double theirsMs = times.Time(theirs);
            // Both times are divisors below, so a row without two positive times is left out. As
            // an example, 5 MB in 50 ms is 5 / 0.05 = 100 MB/s.
            if (oursMs > 0.0 && theirsMs > 0.0) {
                std::printf("  %7d tris: ours %8.2f ms (%6.1f MB/s), assimp %8.2f ms (%6.1f MB/s)\n", size, oursMs,
                            megabytes / (oursMs * 1e-3), theirsMs, megabytes / (theirsMs * 1e-3));
            }
            times.PrintRatio("ours / assimp, " + std::to_string(size) + " tris", ours, theirs);
        }
    });
}
