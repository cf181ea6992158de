// Tangent derivation against assimp on seam-split meshes (10k to 500k
// triangles): R_DeriveTriSurfTangents vs assimp's aiProcess_CalcTangentSpace
// applied to the same mesh read from OBJ text. Only the derivation is timed;
// assimp's import and release happen with the clock stopped. Before timing,
// every corner's first tangent is compared with assimp's: the share within
// 1 degree is printed (assimp keeps one vertex per corner, ours shares a
// quad's corners, so a curved quad's shared corners may differ slightly).
// Prints triangles per second and the time ratios.

#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/SeamMesh.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/TriSurfacePools.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Runs two tangent routines over the same generated mesh at several sizes and reports how far they
// agree and how fast each is. The engine side works on a copy of the mesh's vertices; the assimp
// side gets the mesh as OBJ text, built once per size and imported afresh for each use. Face order
// ties the two together: corner i of the import belongs to entry i of the mesh's index list. Main
// sets up the engine systems first, then registers the runs, and looks the times up by the same
// names and counts.
constexpr int TRIANGLE_COUNTS[] = {10000, 100000, 500000};
// Corners beyond this angle lower the printed share but do not stop the run.
constexpr float MAX_DEGREES = 1.0f;

// Texts are kept per triangle count, so repeated imports do not pay for formatting again. The
// reference points into the vector and may dangle once a call with a new count makes it grow;
// ImportObj uses it up at once.
const std::string& ObjText(int numTris) {
    static std::vector<std::pair<int, std::string>> texts;
    for (const auto& entry : texts) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    const seamMesh_t& mesh = SeamMesh(numTris);
    // The stream keeps its default six significant digits, so assimp sees slightly rounded
    // coordinates.
    std::ostringstream out;
    for (const zkDrawVert& v : mesh.verts) {
        out << "v " << v.xyz.x << ' ' << v.xyz.y << ' ' << v.xyz.z << '\n';
    }
    for (const zkDrawVert& v : mesh.verts) {
        out << "vt " << v.st.x << ' ' << v.st.y << '\n';
    }
    // The grid's surface is z = k x y: its normal is (-k y, -k x, 1).
    const float k = mesh.verts[2].xyz.z / (mesh.verts[2].xyz.x * mesh.verts[2].xyz.y);
    // Normals are written out because the tangent step needs them along with the texture
    // coordinates. With k = 0.5, the vertex at x = 2, y = 4 gets (-2, -1, 1) before normalizing.
    for (const zkDrawVert& v : mesh.verts) {
        zkVec3 n(-k * v.xyz.y, -k * v.xyz.x, 1.0f);
        n.Normalize();
        out << "vn " << n.x << ' ' << n.y << ' ' << n.z << '\n';
    }
    for (size_t i = 0; i + 2 < mesh.indexes.size(); i += 3) {
        out << 'f';
        for (size_t c = 0; c < 3; c++) {
            // OBJ counts from 1, hence the + 1. One number serves position, texture coordinate and
            // normal because the three lists were written in the same vertex order: index 0
            // becomes 1/1/1.
            const int n = mesh.indexes[i + c] + 1;
            out << ' ' << n << '/' << n << '/' << n;
        }
        out << '\n';
    }
    texts.emplace_back(numTris, out.str());
    return texts.back().second;
}

// Flags of 0 leave out all post-processing, so vertices are not joined and the tangent step
// remains for the caller to run. The hint names the format, since a memory block has no file
// extension. The caller releases the scene.
const aiScene* ImportObj(int numTris) {
    const std::string& text = ObjText(numTris);
    return aiImportFileFromMemory(text.data(), static_cast<unsigned>(text.size()), 0, "obj");
}

void BM_DeriveTangents(benchmark::State& state) {
    const seamMesh_t& mesh = SeamMesh(static_cast<int>(state.range(0)));
    // The derivation writes into the vertices, so it gets a private copy and the shared mesh stays
    // as generated.
    std::vector<zkDrawVert> verts = mesh.verts;
    triSurface_t tri = SeamSurface(mesh);
    tri.verts = verts.data();
    for (auto _ : state) {
        // Cleared on each pass, so the surface is handed over as not yet derived.
        tri.tangentsDone = false;
        R_DeriveTriSurfTangents(&tri, false);
        benchmark::DoNotOptimize(verts.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CalcTangentSpace(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh scene for each pass: the step stores its tangents in the scene, so a second pass
        // over the same one would not start from the same state.
        const aiScene* scene = ImportObj(numTris);
        state.ResumeTiming();
        scene = aiApplyPostProcessing(scene, aiProcess_CalcTangentSpace);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        aiReleaseImport(scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The count given to Arg is appended to the name, as in "R_DeriveTriSurfTangents/10000", which is
// the key main uses to find the time.
void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("R_DeriveTriSurfTangents", BM_DeriveTangents)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("aiProcess_CalcTangentSpace", BM_CalcTangentSpace)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
}

// assimp's OBJ reader gives one vertex per face corner, in face order.
void CompareTangents() {
    for (const int count : TRIANGLE_COUNTS) {
        const seamMesh_t& mesh = SeamMesh(count);
        std::vector<zkDrawVert> verts = mesh.verts;
        triSurface_t tri = SeamSurface(mesh);
        tri.verts = verts.data();
        R_DeriveTriSurfTangents(&tri, false);
        const aiScene* scene = aiApplyPostProcessing(ImportObj(count), aiProcess_CalcTangentSpace);
        // The corner loop needs a single mesh with exactly one vertex per index, so 30000 indexes
        // must give 30000 vertices. Any other layout would pair unrelated corners, so the program
        // ends here.
        if (scene == nullptr || scene->mNumMeshes != 1 || scene->mMeshes[0]->mTangents == nullptr ||
            scene->mMeshes[0]->mNumVertices != mesh.indexes.size()) {
            std::printf("assimp did not give one tangent per corner for %d triangles\n", count);
            std::exit(1);
        }
        const aiMesh* theirs = scene->mMeshes[0];
        size_t within = 0;
        for (size_t corner = 0; corner < mesh.indexes.size(); corner++) {
            zkVec3 ours = verts[static_cast<size_t>(mesh.indexes[corner])].tangents[0];
            zkVec3 other(theirs->mTangents[corner].x, theirs->mTangents[corner].y, theirs->mTangents[corner].z);
            ours.Normalize();
            other.Normalize();
            // Rounding can lift the dot product of two unit vectors just above 1, where acos gives
            // NaN and a perfect match would fail the test; fmin caps it.
            const float degrees = std::acos(std::fmin(1.0f, ours * other)) * 180.0f / 3.14159265f;
            within += degrees <= MAX_DEGREES ? 1 : 0;
        }
        std::printf("  %7d tris: %.2f %% of corners within %.0f degree of assimp's tangent\n", count,
                    100.0 * static_cast<double>(within) / static_cast<double>(mesh.indexes.size()), MAX_DEGREES);
        aiReleaseImport(scene);
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartEngineCommandSystems();
    triSurfacePools.Init();
    Register();
    return RunBenchmarks(argc, argv, CompareTangents, [](const zkBenchTimes& times) {
        for (const int count : TRIANGLE_COUNTS) {
            const std::string arg = "/" + std::to_string(count);
            for (const char* name : {"R_DeriveTriSurfTangents", "aiProcess_CalcTangentSpace"}) {
                const double ms = times.Time(name + arg);
                // Keeps a zero time out of the division.
                if (ms > 0.0) {
                    // Triangles per millisecond times 1e-3 is millions per second: 100000
                    // triangles in 20 ms are 5000 per ms, or 5 Mtris/s.
                    std::printf("  %-40s %7d tris %10.2f Mtris/s\n", name, count, count / ms * 1e-3);
                }
            }
            times.PrintRatio("tangents / assimp" + arg, "R_DeriveTriSurfTangents" + arg,
                             "aiProcess_CalcTangentSpace" + arg);
        }
    });
}
