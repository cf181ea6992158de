// MD3 models against assimp on generated files of 10k to 200k triangles:
// surfaces of 2000 triangles over 1000 vertices (the format's limits), two
// frames, read from memory.
//   zkRenderModelMD3::InitFromFile             vs  Assimp::Importer, no post-processing
//     (one importer for all iterations: its set-up is paid once, as ours has none)
//   InitFromFile + a blended instance          vs  Assimp::Importer with aiProcess_JoinIdenticalVertices
// Before timing, both sides are checked to read the same triangle count.
// Prints ms, MB/s and the time ratios.

#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>
#include <memory>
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
#include "renderer/model/RenderModelMD3.h"
#include "tests/renderer/modelformat/Md3Writer.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Registration, the triangle check and the report all loop over this list. Each entry must be a
// multiple of SURFACE_TRIANGLES, because File() divides by it and drops the remainder: 11000 would
// give five surfaces and only 10000 triangles.
constexpr int TRIANGLE_COUNTS[] = {10000, 50000, 200000};
constexpr int SURFACE_TRIANGLES = 2000;
constexpr int SURFACE_SIDE = 25;  // 25 × 40 = 1000 vertices, 24 × 39 quads ≈ 2000 triangles
constexpr int SURFACE_ROWS = 40;

// File() registers a model under this name and OurTriangles() opens it by the same one, so both
// have to build it here.
std::string FileName(int numTris) {
    std::string name = "models/bench";
    name += std::to_string(numTris);
    name += ".md3";
    return name;
}

// Builds one surface of exactly 2000 triangles with two frames. The index goes into the name and
// is added to x, so the surfaces of one file differ from each other.
md3TestSurface_t GridSurface(int index) {
    md3TestSurface_t surface;
    surface.name = "part" + std::to_string(index);
    for (int y = 0; y < SURFACE_ROWS; y++) {
        for (int x = 0; x < SURFACE_SIDE; x++) {
            surface.st.push_back({static_cast<float>(x) / SURFACE_SIDE, static_cast<float>(y) / SURFACE_ROWS});
        }
    }
    // The 24 by 39 quads give 936 * 2 = 1872 triangles, so with these sizes the count checks do
    // not cut the grid short. They would cap a larger grid, in steps of two triangles.
    for (int y = 0; y + 1 < SURFACE_ROWS && static_cast<int>(surface.triangles.size()) < SURFACE_TRIANGLES; y++) {
        for (int x = 0; x + 1 < SURFACE_SIDE && static_cast<int>(surface.triangles.size()) < SURFACE_TRIANGLES; x++) {
            const int a = y * SURFACE_SIDE + x;
            // The quad is split along the diagonal from a to a + 26, and both halves wind the same
            // way. For x = 1, y = 1, a is 26 and the triangles are 26 27 52 and 26 52 51.
            surface.triangles.push_back({a, a + 1, a + SURFACE_SIDE + 1});
            surface.triangles.push_back({a, a + SURFACE_SIDE + 1, a + SURFACE_SIDE});
        }
    }
    // Repeats one triangle for the 128 that the grid lacks, so that the total in the file equals
    // the benchmark's argument.
    while (static_cast<int>(surface.triangles.size()) < SURFACE_TRIANGLES) {
        surface.triangles.push_back({0, 1, SURFACE_SIDE});
    }
    // Frame 1 is frame 0 raised by 32 in z, which gives the blend something to interpolate. The
    // largest values, 24 * 64 + 99 = 1635 in x and 39 * 64 = 2496 in y, fit in int16_t.
    for (int f = 0; f < 2; f++) {
        std::vector<std::array<int16_t, 3>> frame;
        for (int y = 0; y < SURFACE_ROWS; y++) {
            for (int x = 0; x < SURFACE_SIDE; x++) {
                frame.push_back({static_cast<int16_t>(x * 64 + index), static_cast<int16_t>(y * 64),
                                 static_cast<int16_t>(f * 32 + (x * y) % 17)});
            }
        }
        surface.frames.push_back(frame);
    }
    return surface;
}

// Builds each file once and keeps it for the whole run. The result refers into a growing vector,
// so adding another size can invalidate references returned earlier. CheckSameTriangles() asks for
// every size before the timed loops, and later calls just look them up.
const std::string& File(int numTris) {
    static std::vector<std::pair<int, std::string>> files;
    for (const auto& entry : files) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    std::vector<md3TestSurface_t> surfaces;
    for (int s = 0; s < numTris / SURFACE_TRIANGLES; s++) {
        surfaces.push_back(GridSurface(s));
    }
    files.emplace_back(numTris, Md3File(surfaces, 2));
    // InitFromFile() finds the model by name in the test file system, while assimp is handed the
    // bytes directly.
    TestHost().fileSystem.AddFile(FileName(numTris), files.back().second);
    return files.back().second;
}

// Loads a fresh model on every call, so construction and destruction are part of the time. Without
// an instance the result is the number of surfaces, not of triangles, and serves only as a value
// for the benchmark to keep. Compare counts only with instantiate set.
int OurTriangles(int numTris, bool instantiate) {
    zkRenderModelMD3 model;
    model.InitFromFile(FileName(numTris).c_str());
    if (!instantiate) {
        return model.NumMD3Surfaces();
    }
    // The unique_ptr takes ownership of the instance, which is blended halfway between frames 0
    // and 1.
    std::unique_ptr<zkRenderModelStatic> instance(model.InstantiateFrames({0, 1, 0.5f}));
    int triangles = 0;
    for (int s = 0; s < instance->NumSurfaces(); s++) {
        triangles += instance->Surface(s)->geometry->numIndexes / 3;
    }
    return triangles;
}

// The importer owns the scene: the pointer holds until its next read or its destruction, and is
// null when reading fails. Bytes in memory have no file extension, so the hint names the format.
const aiScene* AssimpRead(Assimp::Importer& importer, const std::string& file, unsigned int flags) {
    return importer.ReadFileFromMemory(file.data(), file.size(), flags, "md3");
}

void BM_MD3InitFromFile(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    // Fetched before the loop to keep building the file out of the timing. The string is used here
    // only for its size.
    const std::string& file = File(numTris);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OurTriangles(numTris, false));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_MD3Instantiate(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    const std::string& file = File(numTris);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OurTriangles(numTris, true));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_AssimpRead(benchmark::State& state) {
    const std::string& file = File(static_cast<int>(state.range(0)));
    // Each read first frees the scene of the one before, so that cost is inside the loop as well.
    Assimp::Importer importer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssimpRead(importer, file, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_AssimpJoin(benchmark::State& state) {
    const std::string& file = File(static_cast<int>(state.range(0)));
    Assimp::Importer importer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssimpRead(importer, file, aiProcess_JoinIdenticalVertices));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// Counts our triangles through an instance, since only that path returns triangles. A failed
// assimp read counts as 0 faces. A mismatch is printed but does not stop the benchmarks.
void CheckSameTriangles() {
    for (const int count : TRIANGLE_COUNTS) {
        const std::string& file = File(count);
        const int ours = OurTriangles(count, true);
        Assimp::Importer importer;
        const aiScene* scene = AssimpRead(importer, file, 0);
        unsigned int faces = 0;
        for (unsigned int m = 0; scene != nullptr && m < scene->mNumMeshes; m++) {
            faces += scene->mMeshes[m]->mNumFaces;
        }
        std::printf("%7d tris: ours %d, assimp %u%s\n", count, ours, faces,
                    static_cast<unsigned int>(ours) == faces ? "" : "  (DIFFERENT TRIANGLE COUNTS)");
    }
}

// The library appends the argument to the name, as in MD3InitFromFile/10000. The report in main()
// looks times up by these strings, so a name has to change in both places.
void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("MD3InitFromFile", BM_MD3InitFromFile)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("assimp_read", BM_AssimpRead)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MD3InitFromFile+instance", BM_MD3Instantiate)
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
            // Model loading has to be set up first, because the check already loads models.
            StartModelLoading("materials/bench.mtr", "textures/plain { }\n");
            CheckSameTriangles();
        },
        [](const zkBenchTimes& times) {
            for (const int count : TRIANGLE_COUNTS) {
                std::string arg = "/";
                arg += std::to_string(count);
                const double megabytes = static_cast<double>(File(count).size()) / (1024.0 * 1024.0);
                PrintLoadTimes(times,
                               {"MD3InitFromFile", "assimp_read", "MD3InitFromFile+instance", "assimp_read+join"},
                               count, megabytes, 28);
                times.PrintRatio("read / assimp read" + arg, "MD3InitFromFile" + arg, "assimp_read" + arg);
                times.PrintRatio("read+instance / assimp join" + arg, "MD3InitFromFile+instance" + arg,
                                 "assimp_read+join" + arg);
            }
        });
}
