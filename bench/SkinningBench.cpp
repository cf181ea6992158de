// The generic skinning kernels (TransformVertsNew, TransformVertsAndTangents)
// on 20 000 vertices with one to four weights over 100 joints, and
// ComputeTangents on a 20 000-triangle mesh, against the straightforward
// scalar code a renderer would otherwise write, compiled at -O3 for AVX2.
// Prints kernel time / scalar time and the largest difference between the
// two results.
//
// The scalar tangent code normalises with an exact square root, the kernel
// with the fast reciprocal square root (one Newton step), so its difference
// shows the cost of that approximation, not a fault.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/math/Angles.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int VERTS = 20000;
constexpr int JOINTS = 100;
constexpr int MAX_WEIGHTS = 4;
constexpr int GRID = 101;  // 101 x 101 vertices: 100 x 100 cells, 20 000 triangles

// The library's test generator (seed 62303), so runs are repeatable.
class Random {
public:
    // Advances the seed by a linear congruential step that wraps modulo 2^32, then keeps the low
    // 15 bits, so the result is 0 to 32767. From the starting seed the first step gives 8238612,
    // whose low 15 bits are 13844.
    int NextInt() {
        seed = seed * 69069u + 1u;
        return static_cast<int>(seed & 0x7fff);
    }
    // Dividing by 32768 rather than 32767 keeps the result in [0, 1): the first value is 13844 /
    // 32768, about 0.4225.
    float NextFloat() { return static_cast<float>(NextInt()) / 32768.0f; }
    // Maps [0, 1) to [-1, 1), so 0.4225 becomes about -0.155 and exactly 1 is never returned.
    float NextSigned() { return 2.0f * (NextFloat() - 0.5f); }

private:
    uint32_t seed = 62303;
};

// Bounds as the kernels write them: min then max.
struct Bounds {
    zkVec3 min;
    zkVec3 max;
    // Lets a Bounds be passed where zkBounds& is expected, without a copy. This holds only while
    // zkBounds is laid out as two zkVec3, the minimum first.
    operator zkBounds&() { return *reinterpret_cast<zkBounds*>(this); }
};

// The same skin in the kernels' layout and in a plain layout.
struct Skin {
    // Used by both layouts, so the kernels and the scalar code read the very same matrices.
    std::vector<zkJointMat> joints;
    // Kernel layout.
    std::vector<vertexWeight_t> records;
    std::vector<zkVec4> offsets;  // weighted offsets, one per record
    std::vector<zkVec4> base;     // four vectors per vertex
    // Plain layout: per vertex a weight count, then joint numbers and weights.
    std::vector<int> weightCount;
    // One entry per weight for all vertices end to end, with no start position stored per vertex.
    // A reader must walk the vertices in order and carry a running index, advancing it by
    // weightCount each time.
    std::vector<int> jointIndex;
    std::vector<float> weight;
};

// Builds the skin on the first call and returns the same object afterwards. The benchmarks call it
// before their timed loop, so building it is not measured. It has its own Random starting from the
// fixed seed, so the data does not depend on whether MeshData ran first.
const Skin& SkinData() {
    static const Skin skin = [] {
        Skin s;
        Random random;
        for (int j = 0; j < JOINTS; j++) {
            const zkAngles angles(random.NextSigned() * 180.0f, random.NextSigned() * 180.0f,
                                  random.NextSigned() * 180.0f);
            const zkMat3 m = angles.ToMat3();
            zkJointMat joint;
            for (int r = 0; r < 3; r++) {
                // The axes, which are the rows of m, become the columns of the joint matrix,
                // because the skinning code multiplies each matrix row by a column vector. The
                // fourth column holds the translation, which is below 20 units in size on each
                // axis.
                joint[r][0] = m[0][r];
                joint[r][1] = m[1][r];
                joint[r][2] = m[2][r];
                joint[r][3] = random.NextSigned() * 20.0f;
            }
            s.joints.push_back(joint);
        }
        for (int v = 0; v < VERTS; v++) {
            const int count = 1 + random.NextInt() % MAX_WEIGHTS;
            const zkVec3 position(random.NextSigned() * 50.0f, random.NextSigned() * 50.0f, random.NextSigned() * 50.0f);
            s.weightCount.push_back(count);
            float total = 0.0f;
            // The raw shares are drawn first because no weight can be normalised before the total
            // is known.
            std::vector<float> shares;
            for (int k = 0; k < count; k++) {
                // The 0.1 floor keeps every share, and so the total, above zero. No vertex gets a
                // zero weight and the division below is always defined.
                shares.push_back(0.1f + random.NextFloat());
                total += shares.back();
            }
            for (int k = 0; k < count; k++) {
                // Joints are drawn independently, so one vertex may name the same joint twice. The
                // two weights then simply add up.
                const int joint = random.NextInt() % JOINTS;
                const float w = shares[k] / total;
                s.jointIndex.push_back(joint);
                s.weight.push_back(w);
                // The joint is stored as a byte offset into the matrix array, not as an index. The
                // last field counts the bytes from this record to the next vertex's first one: a
                // vertex with three weights stores 3, 2 and 1 times VERTEX_WEIGHT_BYTES, so 1
                // marks its last weight.
                s.records.push_back({w, joint * static_cast<int>(sizeof(zkJointMat)),
                                     (count - k) * VERTEX_WEIGHT_BYTES});
                // The weight is multiplied in beforehand, in w too, so one matrix product gives
                // the weighted rotation plus the weighted translation. With weight 0.25 and x = 8
                // the entry holds x = 2 and w = 0.25, and the loop that sums the joints needs no
                // further multiply by the weight.
                s.offsets.push_back(zkVec4(position.x * w, position.y * w, position.z * w, w));
            }
            // w = 1 makes the position take the joint's translation. The three vectors after it
            // have w = 0, so they are only rotated.
            s.base.push_back(zkVec4(position.x, position.y, position.z, 1.0f));
            for (int t = 0; t < 3; t++) {
                // These stand for the normal and the two tangents, in that order. They are not
                // unit length, which does not matter because ScalarSkinTangents does not normalise
                // its results.
                s.base.push_back(zkVec4(random.NextSigned(), random.NextSigned(), random.NextSigned(), 0.0f));
            }
        }
        return s;
    }();
    return skin;
}

struct Mesh {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
};

// Builds a jittered height field once: 101 x 101 = 10201 vertices and 100 x 100 x 6 = 60000
// indexes. The mesh is shared and const, so anything that computes tangents in place must copy the
// vertices first.
const Mesh& MeshData() {
    static const Mesh mesh = [] {
        Mesh m;
        Random random;
        for (int y = 0; y < GRID; y++) {
            for (int x = 0; x < GRID; x++) {
                zkDrawVert v;
                // Zeroes the whole vertex, since only the position and texture coordinates are set
                // below and the rest would otherwise be indeterminate.
                std::memset(&v, 0, sizeof(v));
                v.xyz.Set(x + random.NextSigned() * 0.3f, y + random.NextSigned() * 0.3f, random.NextSigned() * 4.0f);
                v.st.Set(x / 16.0f, y / 16.0f);
                m.verts.push_back(v);
            }
        }
        for (int y = 0; y + 1 < GRID; y++) {
            for (int x = 0; x + 1 < GRID; x++) {
                const int c = y * GRID + x;
                // Splits the cell into two triangles along the diagonal from c + 1 to c + GRID.
                // Cell 0 gives 0, 1, 101 and 1, 102, 101. An inner vertex ends up in six
                // triangles.
                m.indexes.insert(m.indexes.end(), {c, c + 1, c + GRID, c + 1, c + GRID + 1, c + GRID});
            }
        }
        return m;
    }();
    return mesh;
}

// --- the straightforward scalar code, auto-vectorised for AVX2 ---

#define SCALAR_AVX2 __attribute__((noinline, optimize("O3"), target("avx2")))

// Sums each vertex over its weights from the pre-weighted offsets. It only writes to verts, so
// repeated runs do identical work.
SCALAR_AVX2 void ScalarSkinPositions(zkDrawVert* verts, Bounds& bounds, const Skin& skin) {
    const zkJointMat* joints = skin.joints.data();
    const zkVec4* offsets = skin.offsets.data();
    int k = 0;
    // The box starts at the origin, so it contains the origin whatever the vertices are.
    zkVec3 lo(0, 0, 0);
    zkVec3 hi(0, 0, 0);
    for (int v = 0; v < VERTS; v++) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        // k is not reset between vertices: it runs through the flat weight arrays while n counts
        // the weights of this vertex. Skipping a vertex would misalign all later ones.
        for (int n = 0; n < skin.weightCount[v]; n++, k++) {
            const float* m = joints[skin.jointIndex[k]].mat;
            const zkVec4& o = offsets[k];
            for (int r = 0; r < 3; r++) {
                p[r] += m[r * 4] * o.x + m[r * 4 + 1] * o.y + m[r * 4 + 2] * o.z + m[r * 4 + 3] * o.w;
            }
        }
        verts[v].xyz.Set(p[0], p[1], p[2]);
        for (int r = 0; r < 3; r++) {
            lo[r] = std::min(lo[r], p[r]);
            hi[r] = std::max(hi[r], p[r]);
        }
    }
    bounds.min = lo;
    bounds.max = hi;
}

// Blends the joint matrices by weight first, then transforms all four vectors with the one blended
// matrix. The position equals the one from ScalarSkinPositions apart from rounding, but the
// weights are walked once instead of four times.
SCALAR_AVX2 void ScalarSkinTangents(zkDrawVert* verts, Bounds& bounds, const Skin& skin) {
    const zkJointMat* joints = skin.joints.data();
    int k = 0;
    zkVec3 lo(0, 0, 0);
    zkVec3 hi(0, 0, 0);
    for (int v = 0; v < VERTS; v++) {
        float blended[12] = {};
        for (int n = 0; n < skin.weightCount[v]; n++, k++) {
            const float* m = joints[skin.jointIndex[k]].mat;
            for (int e = 0; e < 12; e++) {
                blended[e] += skin.weight[k] * m[e];
            }
        }
        // The order must match the four base vectors stored per vertex: position, normal, first
        // tangent, second tangent.
        zkVec3* outputs[4] = {&verts[v].xyz, &verts[v].normal, &verts[v].tangents[0], &verts[v].tangents[1]};
        for (int which = 0; which < 4; which++) {
            const zkVec4& b = skin.base[v * 4 + which];
            for (int r = 0; r < 3; r++) {
                (*outputs[which])[r] = blended[r * 4] * b.x + blended[r * 4 + 1] * b.y + blended[r * 4 + 2] * b.z +
                                       blended[r * 4 + 3] * b.w;
            }
        }
        for (int r = 0; r < 3; r++) {
            lo[r] = std::min(lo[r], verts[v].xyz[r]);
            hi[r] = std::max(hi[r], verts[v].xyz[r]);
        }
    }
    bounds.min = lo;
    bounds.max = hi;
}

SCALAR_AVX2 zkVec3 Normalized(const zkVec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged instead of being divided by zero, so a triangle without
    // area adds nothing to the sums of its corners.
    return length > 0.0f ? v / length : v;
}

// Expects numIndexes to be a multiple of three and room for one plane per triangle. Vertex normals
// and tangents are left as plain sums over the triangles, not normalised.
SCALAR_AVX2 void ScalarTangents(zkPlane* planes, zkDrawVert* verts, int numVerts, const int* indexes, int numIndexes) {
    for (int v = 0; v < numVerts; v++) {
        // The sums are accumulated in place, so they must start from zero on every call. Without
        // this, repeated benchmark iterations would keep adding to the previous result.
        verts[v].normal.Zero();
        verts[v].tangents[0].Zero();
        verts[v].tangents[1].Zero();
    }
    for (int i = 0; i < numIndexes; i += 3) {
        zkDrawVert& a = verts[indexes[i]];
        zkDrawVert& b = verts[indexes[i + 1]];
        zkDrawVert& c = verts[indexes[i + 2]];
        const zkVec3 d0 = b.xyz - a.xyz;
        const zkVec3 d1 = c.xyz - a.xyz;
        const float ds0 = b.st.x - a.st.x, dt0 = b.st.y - a.st.y;
        const float ds1 = c.st.x - a.st.x, dt1 = c.st.y - a.st.y;
        // The operand order decides the facing. For a flat cell with d0 = (1, 0, 0) and d1 = (0,
        // 1, 0) the normal is (0, 0, -1).
        const zkVec3 n = Normalized(d1.Cross(d0));
        // The fourth plane value is minus the distance along n, so n * p plus that value is zero
        // for points in the triangle.
        planes[i / 3] = zkPlane(n, -(n * a.xyz));
        // Solving for the tangents would divide by this texture area. Normalising removes its size
        // but not its sign, so only the sign is kept. In the flat cell ds0 = dt1 = 1/16 and ds1 =
        // dt0 = 0, the area is 1/256, and the tangents come out as (1, 0, 0) and (0, 1, 0).
        const float sign = ds0 * dt1 - ds1 * dt0 < 0.0f ? -1.0f : 1.0f;
        const zkVec3 t0 = Normalized(d0 * dt1 - d1 * dt0) * sign;
        const zkVec3 t1 = Normalized(d1 * ds0 - d0 * ds1) * sign;
        for (zkDrawVert* v : {&a, &b, &c}) {
            v->normal += n;
            v->tangents[0] += t0;
            v->tangents[1] += t1;
        }
    }
}

#undef SCALAR_AVX2

// --- benchmarks ---

void BM_SkinPositions_Kernel(benchmark::State& state) {
    const Skin& skin = SkinData();
    std::vector<zkDrawVert> verts(VERTS);
    Bounds bounds;
    for (auto _ : state) {
        simdProcessor->TransformVertsNew(verts.data(), VERTS, bounds, skin.joints.data(), skin.offsets.data(),
                                         skin.records.data(), static_cast<int>(skin.records.size()));
        // Makes the compiler treat the written vertices as observed, so the work cannot be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
}

void BM_SkinPositions_Scalar(benchmark::State& state) {
    const Skin& skin = SkinData();
    std::vector<zkDrawVert> verts(VERTS);
    Bounds bounds;
    for (auto _ : state) {
        ScalarSkinPositions(verts.data(), bounds, skin);
        benchmark::ClobberMemory();
    }
}

void BM_SkinTangents_Kernel(benchmark::State& state) {
    const Skin& skin = SkinData();
    std::vector<zkDrawVert> verts(VERTS);
    Bounds bounds;
    for (auto _ : state) {
        simdProcessor->TransformVertsAndTangents(verts.data(), VERTS, bounds, skin.joints.data(), skin.base.data(),
                                                 skin.records.data(), static_cast<int>(skin.records.size()));
        benchmark::ClobberMemory();
    }
}

void BM_SkinTangents_Scalar(benchmark::State& state) {
    const Skin& skin = SkinData();
    std::vector<zkDrawVert> verts(VERTS);
    Bounds bounds;
    for (auto _ : state) {
        ScalarSkinTangents(verts.data(), bounds, skin);
        benchmark::ClobberMemory();
    }
}

void BM_ComputeTangents_Kernel(benchmark::State& state) {
    const Mesh& mesh = MeshData();
    // A private copy, because the call writes normals and tangents into the vertices while reading
    // their positions and texture coordinates.
    std::vector<zkDrawVert> verts = mesh.verts;
    std::vector<zkPlane> planes(mesh.indexes.size() / 3);
    for (auto _ : state) {
        simdProcessor->ComputeTangents(planes.data(), verts.data(), static_cast<int>(verts.size()),
                                       mesh.indexes.data(), static_cast<int>(mesh.indexes.size()));
        benchmark::ClobberMemory();
    }
}

void BM_ComputeTangents_Scalar(benchmark::State& state) {
    const Mesh& mesh = MeshData();
    std::vector<zkDrawVert> verts = mesh.verts;
    std::vector<zkPlane> planes(mesh.indexes.size() / 3);
    for (auto _ : state) {
        ScalarTangents(planes.data(), verts.data(), static_cast<int>(verts.size()), mesh.indexes.data(),
                       static_cast<int>(mesh.indexes.size()));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SkinPositions_Kernel);
BENCHMARK(BM_SkinPositions_Scalar);
BENCHMARK(BM_SkinTangents_Kernel);
BENCHMARK(BM_SkinTangents_Scalar);
BENCHMARK(BM_ComputeTangents_Kernel);
BENCHMARK(BM_ComputeTangents_Scalar);

// --- agreement ---

float LargestDifference(const zkVec3& a, const zkVec3& b) {
    // The largest absolute difference on any one axis, not a distance and not relative to the size
    // of the values.
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// Runs each kernel and its scalar counterpart once more on the same input, outside any timing, and
// keeps the worst difference of each pair.
void PrintDifferences() {
    const Skin& skin = SkinData();
    std::vector<zkDrawVert> kernel(VERTS);
    std::vector<zkDrawVert> scalar(VERTS);
    Bounds kernelBounds;
    Bounds scalarBounds;

    simdProcessor->TransformVertsNew(kernel.data(), VERTS, kernelBounds, skin.joints.data(), skin.offsets.data(),
                                     skin.records.data(), static_cast<int>(skin.records.size()));
    ScalarSkinPositions(scalar.data(), scalarBounds, skin);
    // The bounds are folded into the positions figure here. The tangent pass below reuses the same
    // bounds variables but compares vertices only.
    float positions = std::max(LargestDifference(kernelBounds.min, scalarBounds.min),
                               LargestDifference(kernelBounds.max, scalarBounds.max));
    for (int v = 0; v < VERTS; v++) {
        positions = std::max(positions, LargestDifference(kernel[v].xyz, scalar[v].xyz));
    }

    simdProcessor->TransformVertsAndTangents(kernel.data(), VERTS, kernelBounds, skin.joints.data(), skin.base.data(),
                                             skin.records.data(), static_cast<int>(skin.records.size()));
    ScalarSkinTangents(scalar.data(), scalarBounds, skin);
    float tangents = 0.0f;
    for (int v = 0; v < VERTS; v++) {
        tangents = std::max({tangents, LargestDifference(kernel[v].xyz, scalar[v].xyz),
                             LargestDifference(kernel[v].normal, scalar[v].normal),
                             LargestDifference(kernel[v].tangents[0], scalar[v].tangents[0]),
                             LargestDifference(kernel[v].tangents[1], scalar[v].tangents[1])});
    }

    const Mesh& mesh = MeshData();
    std::vector<zkDrawVert> kernelMesh = mesh.verts;
    std::vector<zkDrawVert> scalarMesh = mesh.verts;
    std::vector<zkPlane> kernelPlanes(mesh.indexes.size() / 3);
    std::vector<zkPlane> scalarPlanes(mesh.indexes.size() / 3);
    simdProcessor->ComputeTangents(kernelPlanes.data(), kernelMesh.data(), static_cast<int>(kernelMesh.size()),
                                   mesh.indexes.data(), static_cast<int>(mesh.indexes.size()));
    ScalarTangents(scalarPlanes.data(), scalarMesh.data(), static_cast<int>(scalarMesh.size()), mesh.indexes.data(),
                   static_cast<int>(mesh.indexes.size()));
    float planes = 0.0f;
    for (size_t t = 0; t < kernelPlanes.size(); t++) {
        // Covers the three normal components and the plane distance. The distance multiplies the
        // normal by coordinates of up to about 100, so a small error in the normal shows up larger
        // there.
        for (int k = 0; k < 4; k++) {
            planes = std::max(planes, std::fabs(kernelPlanes[t][k] - scalarPlanes[t][k]));
        }
    }
    float sums = 0.0f;
    for (size_t v = 0; v < kernelMesh.size(); v++) {
        sums = std::max({sums, LargestDifference(kernelMesh[v].normal, scalarMesh[v].normal),
                         LargestDifference(kernelMesh[v].tangents[0], scalarMesh[v].tangents[0]),
                         LargestDifference(kernelMesh[v].tangents[1], scalarMesh[v].tangents[1])});
    }

    std::printf("largest difference, kernel against scalar:\n");
    std::printf("  skinned positions and bounds      %.3g\n", positions);
    std::printf("  skinned positions and tangents    %.3g\n", tangents);
    std::printf("  triangle planes                   %.3g\n", planes);
    std::printf("  summed normals and tangents       %.3g (up to 6 unit vectors per vertex)\n", sums);
}

// Keeps the time per iteration of every benchmark for the ratio table.

}  // namespace

int main(int argc, char** argv) {
    // No preparation step is passed: the skin and the mesh build themselves on first use.
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("kernel time / scalar AVX2 -O3 time:\n");
        // Each name must match a registered _Kernel and _Scalar pair. The loop variable is a
        // std::string because two string literals cannot be joined with +.
        for (const std::string name : {"SkinPositions", "SkinTangents", "ComputeTangents"}) {
            times.PrintRatio(name, "BM_" + name + "_Kernel", "BM_" + name + "_Scalar");
        }
        PrintDifferences();
    });
}
