// Skeletal meshes: loading generated .md5mesh files of 10k and 50k vertices
// (a 64-joint chain, one to four weights per vertex, a triangle grid) with
// our reader, which also builds the bind-pose topology, against assimp's MD5
// importer; and skinning 10k to 50k vertices with the weighted transform
// kernel against a plain loop compiled at -O3, after checking that both give
// the same positions to 1e-5. Prints milliseconds, vertices per second and
// the ratios.

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/simd/SIMDProcessor.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/ModelBench.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMd5.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Nominal vertex counts for the load test. They are also the keys of Texts() and part of the file
// names, so the arguments of the two load benchmarks must be the same numbers.
constexpr int SIZES[] = {10000, 50000};
constexpr int NUM_JOINTS = 64;
constexpr int MAX_WEIGHTS = 4;
// Absolute limit for each coordinate. The skinned x goes past 100, where neighbouring floats lie
// about 7.6e-6 apart, so there the two results may differ by a single rounding step.
constexpr float TOLERANCE = 1e-5f;

// A grid of about `verts` vertices on a chain of joints along x; vertex i
// has 1 + i % 4 weights.
std::string GridMd5(int verts) {
    // The root is cut to a whole number, so the grid can be smaller than asked: 10000 gives 100 *
    // 100 vertices, but 50000 gives 223 * 223 = 49729.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(verts)));
    std::ostringstream out;
    // Fixed notation keeps small floats from being written with an exponent.
    out.setf(std::ios::fixed);
    out.precision(6);
    out << "MD5Version 10\ncommandline \"generated\"\nnumJoints " << NUM_JOINTS << "\nnumMeshes 1\njoints {\n";
    for (int j = 0; j < NUM_JOINTS; j++) {
        // Joint 0 gets parent -1, which marks the root, and every other joint hangs from the one
        // before it. The file holds only x, y and z of the rotation quaternion, and the reader
        // derives w. The largest z is 0.63, which leaves room for a unit length.
        out << "\t\"j" << j << "\" " << j - 1 << " ( " << j * 2.0f << " 0 0 ) ( 0 0 " << 0.01f * j << " )\n";
    }
    out << "}\nmesh {\n\tshader \"textures/grid\"\n\tnumverts " << side * side << "\n";
    // Running index of the next free weight. Vertices 0 to 3 have 1, 2, 3 and 4 weights, so they
    // start at 0, 1, 3 and 6, and vertex 4 starts at 10.
    int weight = 0;
    for (int i = 0; i < side * side; i++) {
        const int count = 1 + i % MAX_WEIGHTS;
        out << "\tvert " << i << " ( " << (i % side) / static_cast<float>(side) << " "
            << (i / side) / static_cast<float>(side) << " ) " << weight << " " << count << "\n";
        weight += count;
    }
    // Must equal the number of tri lines written below, two per quad: 99 * 99 * 2 = 19602 for a
    // side of 100.
    out << "\tnumtris " << (side - 1) * (side - 1) * 2 << "\n";
    int t = 0;
    for (int y = 0; y + 1 < side; y++) {
        for (int x = 0; x + 1 < side; x++) {
            const int a = y * side + x;
            out << "\ttri " << t++ << " " << a << " " << a + side << " " << a + 1 << "\n";
            out << "\ttri " << t++ << " " << a + 1 << " " << a + side << " " << a + side + 1 << "\n";
        }
    }
    out << "\tnumweights " << weight << "\n";
    // Starts again from 0 and walks the vertices with the same counts as above, so that each
    // weight gets the index its vert line refers to. The two count formulas must stay the same.
    weight = 0;
    for (int i = 0; i < side * side; i++) {
        const int count = 1 + i % MAX_WEIGHTS;
        for (int k = 0; k < count; k++) {
            // Weights stay on the first joints: assimp 5.2's MD5 importer reads
            // past a zero-sized array (and crashes) when a mesh's weights
            // spread over the whole chain.
            const int joint = k;
            // A vertex's weights share the influence equally, so they add up to 1 apart from the
            // rounding to six decimals: with three weights each is written as 0.333333.
            out << "\tweight " << weight++ << " " << joint << " " << 1.0f / count << " ( " << (k + 1) * 0.5f << " "
                << (i / side) * 0.25f << " " << k * 0.1f << " )\n";
        }
    }
    out << "}\n";
    return out.str();
}

// Generated files by size. Prepare() must fill the map before the benchmarks run, because
// operator[] silently adds an empty text for an unknown size. References into a map survive later
// insertions, so a benchmark can hold one.
std::map<int, std::string>& Texts() {
    static std::map<int, std::string> texts;
    return texts;
}

std::string FileName(int size) {
    return "models/grid" + std::to_string(size) + ".md5mesh";
}

// Returns the vertex count of the first mesh, or -1 when the model has none. The model lives only
// for this call, so its destruction is timed along with the load.
int LoadOurs(int size) {
    zkRenderModelMD5 model;
    model.InitFromFile(FileName(size).c_str());
    return model.NumMeshes() > 0 ? model.Mesh(0)->NumVerts() : -1;
}

// Flag 0 asks for no post-processing. The scene belongs to the caller and is released before
// returning, so freeing it is part of the time here too. A failed import returns -1.
int LoadAssimp(const std::string& text) {
    const aiScene* scene =
        aiImportFileFromMemory(text.data(), static_cast<unsigned>(text.size()), 0, "md5mesh");
    if (scene == nullptr) {
        return -1;
    }
    int verts = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; i++) {
        verts += static_cast<int>(scene->mMeshes[i]->mNumVertices);
    }
    aiReleaseImport(scene);
    return verts;
}

// Skinning input: weights and index pairs laid out as the loader lays them.
struct skinInput_t {
    int numVerts = 0;
    std::vector<zkJointMat> joints;
    // The xyz part is the offset from the joint already multiplied by the weight, and w is the
    // weight itself.
    std::vector<zkVec4> weights;
    // Two ints per weight: the byte offset of its joint matrix, then 1 on the last weight of a
    // vertex and 0 on the others.
    std::vector<int> index;
};

std::map<int, skinInput_t>& Skins() {
    static std::map<int, skinInput_t> skins;
    return skins;
}

// Builds the skinning arrays directly, without a model file. Unlike the generated mesh, this input
// spreads its weights over all 64 joints.
skinInput_t MakeSkin(int numVerts) {
    skinInput_t skin;
    skin.numVerts = numVerts;
    for (int j = 0; j < NUM_JOINTS; j++) {
        zkJointMat m;
        const float a = 0.05f * static_cast<float>(j);
        const float c = std::cos(a);
        const float s = std::sin(a);
        // Three rows of four: a rotation about z by 0.05 radians per joint, with the translation
        // in the last column.
        const float rows[3][4] = {{c, -s, 0, 2.0f * j}, {s, c, 0, 0.5f}, {0, 0, 1, -0.25f * j}};
        std::copy(&rows[0][0], &rows[0][0] + 12, m.mat);
        skin.joints.push_back(m);
    }
    for (int v = 0; v < numVerts; v++) {
        const int count = 1 + v % MAX_WEIGHTS;
        for (int k = 0; k < count; k++) {
            const float value = 1.0f / static_cast<float>(count);
            // Scaling the offset by the weight beforehand lets one multiplication by the 3x4
            // matrix apply both, as w scales the translation column. Vertex 1 has two weights of
            // 0.5, and its first entry is (0.25, 0.005, 0, 0.5).
            skin.weights.push_back(zkVec4(0.5f * value, (v % 97) * 0.01f * value, k * 0.1f * value, value));
            // A byte offset, not a joint number. The joint wraps at the end of the chain: vertex
            // 62 has three weights, on joints 62, 63 and 0.
            skin.index.push_back(((v + k) % NUM_JOINTS) * static_cast<int>(sizeof(zkJointMat)));
            skin.index.push_back(k == count - 1 ? 1 : 0);
        }
    }
    return skin;
}

// Compiles the loop at -O3 whatever level the rest of the file uses. Without noinline it could be
// merged into a caller built with other settings.
#define SCALAR_O3 __attribute__((noinline, optimize("O3")))

// The loop a renderer would write without the kernel.
SCALAR_O3 void SkinScalar(zkDrawVert* verts, const skinInput_t& skin) {
    const uint8_t* jointBytes = reinterpret_cast<const uint8_t*>(skin.joints.data());
    // Runs on through the weights of all vertices and is not reset for each one, since the weights
    // lie in vertex order.
    size_t k = 0;
    for (int v = 0; v < skin.numVerts; v++) {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        // Only the end flag stops this loop, so every vertex needs at least one weight and its
        // last one must carry the flag.
        for (;; k++) {
            const float* m = reinterpret_cast<const zkJointMat*>(jointBytes + skin.index[k * 2])->mat;
            const zkVec4& w = skin.weights[k];
            x += m[0] * w.x + m[1] * w.y + m[2] * w.z + m[3] * w.w;
            y += m[4] * w.x + m[5] * w.y + m[6] * w.z + m[7] * w.w;
            z += m[8] * w.x + m[9] * w.y + m[10] * w.z + m[11] * w.w;
            if (skin.index[k * 2 + 1] != 0) {
                // The break skips the loop's own increment, so k is moved here to the first weight
                // of the next vertex.
                k++;
                break;
            }
        }
        verts[v].xyz.Set(x, y, z);
    }
}

void SkinKernel(zkDrawVert* verts, const skinInput_t& skin) {
    simdProcessor->TransformVertsWeighted(verts, skin.numVerts, skin.joints.data(), skin.weights.data(),
                                          skin.index.data(), static_cast<int>(skin.weights.size()));
}

// Skins the same input both ways into separate buffers and returns the largest gap in any one
// coordinate, not a distance between points.
float LargestDifference(const skinInput_t& skin) {
    std::vector<zkDrawVert> a(static_cast<size_t>(skin.numVerts));
    std::vector<zkDrawVert> b(static_cast<size_t>(skin.numVerts));
    SkinKernel(a.data(), skin);
    SkinScalar(b.data(), skin);
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); i++) {
        for (int c = 0; c < 3; c++) {
            largest = std::max(largest, std::fabs(a[i].xyz[c] - b[i].xyz[c]));
        }
    }
    return largest;
}

// Has to run before the benchmarks, which take their input from Texts() and Skins(). Model loading
// is set up first, and each file is registered before LoadOurs() opens it. Vertex counts and
// differences are only printed; none of them stops the run.
void Prepare() {
    StartModelLoading("materials/grid.mtr", "textures/grid { { map _white } }\n");
    for (int size : SIZES) {
        Texts()[size] = GridMd5(size);
        TestHost().fileSystem.AddFile(FileName(size), Texts()[size]);
        const int theirs = LoadAssimp(Texts()[size]);
        const int ours = LoadOurs(size);
        std::printf("%6d vertices, %5.1f MB: ours %d vertices, assimp %d vertices\n", size,
                    Texts()[size].size() / 1e6, ours, theirs);
    }
    // These sizes must cover the arguments of both skin benchmarks: for a missing one, Skins()
    // would create an empty input with no vertices to skin.
    for (int size : {10000, 25000, 50000}) {
        Skins()[size] = MakeSkin(size);
        const float difference = LargestDifference(Skins()[size]);
        std::printf("%6d vertices skinned: largest difference kernel / loop %g%s\n", size, difference,
                    difference <= TOLERANCE ? "" : "  ** ABOVE 1e-5 **");
    }
}

void BM_OursLoad(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadOurs(size));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_AssimpLoad(benchmark::State& state) {
    const std::string& text = Texts()[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadAssimp(text));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SkinKernel(benchmark::State& state) {
    const skinInput_t& skin = Skins()[static_cast<int>(state.range(0))];
    // Allocated once outside the loop, so that only the skinning is timed. ClobberMemory() then
    // keeps the compiler from dropping the vertex writes.
    std::vector<zkDrawVert> verts(static_cast<size_t>(skin.numVerts));
    for (auto _ : state) {
        SkinKernel(verts.data(), skin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * skin.numVerts);
}

void BM_SkinLoop(benchmark::State& state) {
    const skinInput_t& skin = Skins()[static_cast<int>(state.range(0))];
    std::vector<zkDrawVert> verts(static_cast<size_t>(skin.numVerts));
    for (auto _ : state) {
        SkinScalar(verts.data(), skin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * skin.numVerts);
}

}  // namespace

BENCHMARK(BM_OursLoad)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_AssimpLoad)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
// The report prints these times as milliseconds and computes rates from them, so the unit here and
// the formulas in main() belong together.
BENCHMARK(BM_SkinKernel)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(MediansOfRepetitions);
BENCHMARK(BM_SkinLoop)->Arg(10000)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians of five repetitions, in milliseconds.
        for (int size : SIZES) {
            // Must match the name the library builds from the function and its argument, such as
            // BM_OursLoad/10000.
            const std::string ours = "BM_OursLoad/" + std::to_string(size);
            const std::string theirs = "BM_AssimpLoad/" + std::to_string(size);
            const double oursMs = times.Time(ours);
            const double theirsMs = times.Time(theirs);
            // Both times are divisors below, so the line is left out unless both are above zero.
            if (oursMs > 0.0 && theirsMs > 0.0) {
                // Milliseconds times 1e3 are microseconds, and vertices per microsecond are
                // millions per second: 10000 vertices in 5 ms give 10000 / 5000 = 2 Mverts/s.
                std::printf("  load %6d verts: ours %8.2f ms (%5.2f Mverts/s), assimp %8.2f ms (%5.2f Mverts/s)\n",
                            size, oursMs, size / (oursMs * 1e3), theirsMs, size / (theirsMs * 1e3));
            }
            times.PrintRatio("load ours / assimp, " + std::to_string(size), ours, theirs);
        }
        for (int size : {10000, 25000, 50000}) {
            const std::string kernel = "BM_SkinKernel/" + std::to_string(size);
            const std::string loop = "BM_SkinLoop/" + std::to_string(size);
            const double kernelMs = times.Time(kernel);
            if (kernelMs > 0.0) {
                std::printf("  skin %6d verts: kernel %8.3f ms (%6.1f Mverts/s), loop %8.3f ms\n", size, kernelMs,
                            size / (kernelMs * 1e3), times.Time(loop));
            }
            times.PrintRatio("skin kernel / -O3 loop, " + std::to_string(size), kernel, loop);
        }
    });
}
