// LightWave objects against assimp on generated LWO2 files: a bumpy grid of
// 10k to 200k triangles with one surface and a TXUV map, every quad with its
// own corners (as texture seams leave a mesh), read from memory.
//   LoadLightWaveObject                       vs  Assimp::Importer, no post-processing
//   LoadLightWaveObject + conversion (welding
//     and one vertex per distinct corner)     vs  Assimp::Importer with aiProcess_JoinIdenticalVertices
// Before timing, both sides are checked to read the same triangle count.
// Their vertex counts are printed, not compared: our conversion welds the
// separate points of neighbouring quads that lie within r_slopVertex (and
// their texture coordinates) into shared vertices, while assimp's join only
// merges vertices equal in every attribute, after its LightWave loader has
// given each face its own corners. Prints ms, MB/s and the time ratios.

#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/ModelBench.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/LwoConvert.h"
#include "renderer/model/LwoObject.h"
#include "renderer/model/RenderModel.h"
#include "tests/renderer/modelformat/LwoWriter.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int TRIANGLE_COUNTS[] = {10000, 50000, 200000};
constexpr const char* SURFACE_NAME = "models/bench/skin";

std::string FileName(int numTris) {
    return "models/bench" + std::to_string(numTris) + ".lwo";
}

// The grid's quads, each with its own four points, two triangles per quad.
std::string GridObject(int numTris) {
    const int numQuads = numTris / 2;
    int side = 1;
    while (side * side < numQuads) {
        side++;
    }
    LwoBytes points;
    LwoBytes polygons;
    LwoBytes uvs;
    polygons.Id("FACE");
    uvs.Id("TXUV").U2(2).S0("uv");
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < numQuads; q++) {
        const float x = static_cast<float>(q % side);
        const float y = static_cast<float>(q / side);
        const int base = q * 4;
        for (int k = 0; k < 4; k++) {
            const float px = x + corners[k][0];
            const float py = y + corners[k][1];
            points.Vec(px, 0.25f * px * py / static_cast<float>(side), py);
            uvs.VX(base + k).F4(px / static_cast<float>(side)).F4(py / static_cast<float>(side));
        }
        polygons.U2(3).VX(base).VX(base + 1).VX(base + 2);
        polygons.U2(3).VX(base).VX(base + 2).VX(base + 3);
    }
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({SURFACE_NAME}));
    chunks.Chunk("LAYR", LwoBytes().U2(0).U2(0).Vec(0, 0, 0).S0("grid"));
    chunks.Chunk("PNTS", points);
    chunks.Chunk("VMAP", uvs);
    chunks.Chunk("POLS", polygons);
    LwoBytes tags;
    tags.Id("SURF");
    for (int p = 0; p < numQuads * 2; p++) {
        tags.VX(p).VX(0);
    }
    chunks.Chunk("PTAG", tags);
    chunks.Chunk("SURF", LwoBytes().S0(SURFACE_NAME).S0("").Sub("COLR", LwoBytes().Vec(1, 1, 1).VX(0)));
    return LwoForm("LWO2", chunks);
}

const std::string& File(int numTris) {
    static std::vector<std::pair<int, std::string>> files;
    for (const auto& entry : files) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    files.emplace_back(numTris, GridObject(numTris));
    TestHost().fileSystem.AddFile(FileName(numTris), files.back().second);
    return files.back().second;
}

// Our reader and conversion: the converted surface's vertex and index counts.
struct convertedCounts_t {
    int verts = 0;
    int indexes = 0;
};

convertedCounts_t Convert(int numTris) {
    lwoObject_t* lwo = LoadLightWaveObject(FileName(numTris).c_str());
    zkRenderModelStatic model;
    model.InitEmpty(FileName(numTris).c_str());
    ConvertLWOToModelSurfaces(&model, lwo);
    FreeLightWaveObject(lwo);
    convertedCounts_t counts;
    for (int i = 0; i < model.NumSurfaces(); i++) {
        counts.verts += model.Surface(i)->geometry->numVerts;
        counts.indexes += model.Surface(i)->geometry->numIndexes;
    }
    return counts;
}

const aiScene* AssimpRead(Assimp::Importer& importer, const std::string& file, unsigned int flags) {
    return importer.ReadFileFromMemory(file.data(), file.size(), flags, "lwo");
}

void BM_LoadLightWaveObject(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    const std::string name = FileName(numTris);
    File(numTris);
    for (auto _ : state) {
        lwoObject_t* lwo = LoadLightWaveObject(name.c_str());
        benchmark::DoNotOptimize(lwo);
        FreeLightWaveObject(lwo);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(File(numTris).size()));
}

void BM_AssimpRead(benchmark::State& state) {
    const std::string& file = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(AssimpRead(importer, file, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_LoadAndConvert(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    const std::string& file = File(numTris);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Convert(numTris));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_AssimpJoin(benchmark::State& state) {
    const std::string& file = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(AssimpRead(importer, file, aiProcess_JoinIdenticalVertices));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// Both sides read the same triangles.
void CheckSameTriangles() {
    for (const int count : TRIANGLE_COUNTS) {
        const std::string& file = File(count);
        const convertedCounts_t ours = Convert(count);
        Assimp::Importer importer;
        const aiScene* scene = AssimpRead(importer, file, aiProcess_JoinIdenticalVertices);
        unsigned int verts = 0;
        unsigned int faces = 0;
        for (unsigned int m = 0; scene != nullptr && m < scene->mNumMeshes; m++) {
            verts += scene->mMeshes[m]->mNumVertices;
            faces += scene->mMeshes[m]->mNumFaces;
        }
        const bool same = static_cast<unsigned int>(ours.indexes / 3) == faces;
        std::printf("%7d tris: ours %d verts %d tris, assimp %u verts %u tris%s\n", count, ours.verts,
                    ours.indexes / 3, verts, faces, same ? "" : "  (DIFFERENT TRIANGLE COUNTS)");
    }
}

void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("LoadLightWaveObject", BM_LoadLightWaveObject)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("assimp_read", BM_AssimpRead)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("LoadLightWaveObject+convert", BM_LoadAndConvert)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("assimp_read+join", BM_AssimpJoin)->Arg(count)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    return RunBenchmarks(
        argc, argv,
        [] {
            StartModelLoading("materials/bench.mtr", std::string(SURFACE_NAME) + " { }\n");
            CheckSameTriangles();
        },
        [](const zkBenchTimes& times) {
            for (const int count : TRIANGLE_COUNTS) {
                std::string arg = "/";
                arg += std::to_string(count);
                const double megabytes = static_cast<double>(File(count).size()) / (1024.0 * 1024.0);
                const auto names = {"LoadLightWaveObject", "assimp_read", "LoadLightWaveObject+convert",
                                    "assimp_read+join"};
                PrintLoadTimes(times, names, count, megabytes, 30);
                times.PrintRatio("read / assimp read" + arg, "LoadLightWaveObject" + arg, "assimp_read" + arg);
                times.PrintRatio("read+convert / assimp join" + arg, "LoadLightWaveObject+convert" + arg,
                                 "assimp_read+join" + arg);
            }
        });
}
