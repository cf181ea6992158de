// The surface, lighting and shadow-volume kernels: the worked examples of
// their contract, and generated meshes against reference loops written here
// from the same definitions (fast reciprocal square root included), bit for
// bit.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Plane.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/KernelScratch.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/simd/KernelTestRandom.h"
#include "tests/baselib/simd/ProcessorScope.h"

namespace {

// Runs the surface, lighting and shadow-volume kernels on small inputs with results worked out by
// hand, and on generated Mesh grids whose results are recomputed by the reference functions. The
// kernels write into caller-owned arrays, so the tests copy a mesh before a call that changes it
// and derive the expected result from the untouched original. Sentinel values mark entries that a
// kernel must not write. Comparisons with the references are bit for bit, which makes the order of
// the float operations in the reference code part of what is tested. The last test covers the
// scratch buffer and needs no processor.
constexpr float SENTINEL_VALUE = -12345.0f;
// One Newton step leaves 1/sqrt within about 0.2% of the true value.
constexpr float NEWTON_STEP_ERROR = 0.002f;

// ---------------------------------------------------------------------------
// Reference definitions.

float ReferenceInvSqrt(float x) {
    // Shifting the bits right halves the exponent, and the subtraction negates it, which gives the
    // first guess; the next line is the Newton step. For x = 0 the guess is large but finite, so
    // the result is finite too.
    const float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(x) >> 1));
    return (1.5f - 0.5f * x * y * y) * y;
}

// A zero vector stays zero: its scale is finite, and zero times a finite number is zero. With an
// exact 1/sqrt the scale would be infinite and the result NaN.
zkVec3 ReferenceNormalize(const zkVec3& v) {
    const float scale = ReferenceInvSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return zkVec3(v.x * scale, v.y * scale, v.z * scale);
}

zkVec3 Cross(const zkVec3& a, const zkVec3& b) {
    return zkVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const zkVec3& a, const zkVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// d is chosen so that n * p + d is zero at the point `a`. For n = (0, 0, -1) and a = (0, 0, 5), d
// is 5.
zkPlane PlaneOf(const zkVec3& n, const zkVec3& a) {
    return zkPlane(n.x, n.y, n.z, -Dot(n, a));
}

// Writes one plane per triangle and sums the triangle vectors at the vertices without normalizing
// the sums. Planes are appended, so the caller passes an empty vector, and the number of indexes
// must be a multiple of three.
void ReferenceTangents(std::vector<zkPlane>& planes, std::vector<zkDrawVert>& verts, const std::vector<int>& indexes) {
    std::vector<bool> used(verts.size(), false);
    for (size_t i = 0; i < indexes.size(); i += 3) {
        const int a = indexes[i], b = indexes[i + 1], c = indexes[i + 2];
        const zkVec3 d0 = verts[b].xyz - verts[a].xyz;
        const zkVec3 d1 = verts[c].xyz - verts[a].xyz;
        const float ds0 = verts[b].st.x - verts[a].st.x;
        const float dt0 = verts[b].st.y - verts[a].st.y;
        const float ds1 = verts[c].st.x - verts[a].st.x;
        const float dt1 = verts[c].st.y - verts[a].st.y;
        // The second edge comes first in the cross product. A triangle that runs counter-clockwise
        // in the xy plane therefore gets a normal along -z; swapping the operands would flip each
        // normal and plane.
        const zkVec3 n = ReferenceNormalize(Cross(d1, d0));
        planes.push_back(PlaneOf(n, verts[a].xyz));
        // Takes the sign bit instead of comparing with zero, so an area of -0.0 gives -1 and +0.0
        // gives 1. For the mirrored coordinates (0,0), (0,1), (1,0) the area is 0 * 0 - 1 * 1 =
        // -1.
        const float sigma = std::signbit(ds0 * dt1 - ds1 * dt0) ? -1.0f : 1.0f;
        // The sign undoes the flip of a mirrored mapping. With edges (1, 0, 0) and (0, 1, 0) and
        // those mirrored coordinates, the bracket is (0, -1, 0), and times -1 it is (0, 1, 0), the
        // direction in which s grows.
        const zkVec3 t0 = ReferenceNormalize(zkVec3(d0.x * dt1 - d1.x * dt0, d0.y * dt1 - d1.y * dt0,
                                                    d0.z * dt1 - d1.z * dt0)) *
                          sigma;
        const zkVec3 t1 = ReferenceNormalize(zkVec3(d1.x * ds0 - d0.x * ds1, d1.y * ds0 - d0.y * ds1,
                                                    d1.z * ds0 - d0.z * ds1)) *
                          sigma;
        for (const int v : {a, b, c}) {
            // The first triangle at a vertex overwrites the old vectors and later ones add to
            // them. Old contents thus don't leak into the sums, no clearing pass is needed, and
            // vertices without a triangle keep what they had. Triangles must be taken in index
            // order, since float sums depend on the order.
            if (used[v]) {
                verts[v].normal += n;
                verts[v].tangents[0] += t0;
                verts[v].tangents[1] += t1;
            } else {
                verts[v].normal = n;
                verts[v].tangents[0] = t0;
                verts[v].tangents[1] = t1;
                used[v] = true;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Data.

zkDrawVert Vertex(float x, float y, float z, float s = 0.0f, float t = 0.0f) {
    zkDrawVert v;
    // Clears the whole record, including bytes that are not set below, because some tests compare
    // vertex arrays with memcmp. It has to come before the fields are set.
    std::memset(&v, 0, sizeof(v));
    v.xyz.Set(x, y, z);
    v.st.Set(s, t);
    // The vectors start as sentinels, so a test can tell whether a kernel wrote them.
    v.normal.Set(SENTINEL_VALUE, SENTINEL_VALUE, SENTINEL_VALUE);
    v.tangents[0] = v.normal;
    v.tangents[1] = v.normal;
    return v;
}

// A jittered grid of vertices with texture coordinates, two triangles per
// cell (so inner vertices are shared by six triangles), and a few vertices
// at the end that no triangle uses.
struct Mesh {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
    static constexpr int UNUSED = 3;

    // Width and height count vertices, not cells: Mesh(9, 7) has 63 grid vertices plus 3 unused
    // ones, and 8 * 6 * 2 = 96 triangles. The generator is created here with its default seed.
    Mesh(int width, int height) {
        zkKernelTestRandom random;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const float jx = random.NextSignedFloat() * 0.3f;
                const float jy = random.NextSignedFloat() * 0.3f;
                const float z = random.NextSignedFloat() * 2.0f;
                // Mirrored texture mapping on odd rows flips the area sign.
                const float s = (y % 2 ? -1.0f : 1.0f) * (x + random.NextSignedFloat() * 0.2f) / width;
                const float t = (y + random.NextSignedFloat() * 0.2f) / height;
                zkDrawVert v = Vertex(x + jx, y + jy, z, s, t);
                // Replaces the sentinels with generated vectors. The light tests need them as
                // input, and the tangent tests show that they are discarded at vertices used by a
                // triangle.
                for (int k = 0; k < 3; k++) {
                    v.tangents[0][k] = random.NextSignedFloat();
                    v.tangents[1][k] = random.NextSignedFloat();
                    v.normal[k] = random.NextSignedFloat();
                }
                verts.push_back(v);
            }
        }
        // The last row and column start no cell; they only serve as the far corners of their
        // neighbours.
        for (int y = 0; y + 1 < height; y++) {
            for (int x = 0; x + 1 < width; x++) {
                const int corner = y * width + x;
                // Both triangles of a cell wind the same way. With a width of 9, the cell at
                // corner 0 gives 0, 1, 9 and 1, 10, 9.
                indexes.insert(indexes.end(), {corner, corner + 1, corner + width});
                indexes.insert(indexes.end(), {corner + 1, corner + width + 1, corner + width});
            }
        }
        // Appended after the grid, so the grid indexes stay valid and none of them refers to these
        // vertices.
        for (int u = 0; u < UNUSED; u++) {
            verts.push_back(Vertex(100.0f + u, 0, 0));
        }
    }
    int NumVerts() const { return static_cast<int>(verts.size()); }
    int NumIndexes() const { return static_cast<int>(indexes.size()); }
};

// Uses EXPECT, so a mismatch in one component doesn't hide the others. `index` serves only the
// failure message.
void ExpectSameVec3(const zkVec3& expected, const zkVec3& actual, const char* what, int index) {
    for (int c = 0; c < 3; c++) {
        EXPECT_TRUE(SameFloatBits(expected[c], actual[c])) << what << " " << index << " component " << c;
    }
}

class SurfaceKernelTest : public testing::Test {
protected:
    zkProcessorScope processor;
    zkSIMDProcessor& simd() { return *simdProcessor; }
};

// ---------------------------------------------------------------------------
// Culling.

TEST_F(SurfaceKernelTest, DecalBitsComeFromTheSignOfTheDistance) {
    // Plane 0 passes through the origin; the vertex at (+0, +0, +0) lies on it
    // at +0.0, the vertex at (-0, -0, -0) at -0.0 (every term negative zero).
    zkPlane planes[6];
    planes[0] = zkPlane(1, 1, 1, 0);
    for (int k = 1; k < 6; k++) {
        planes[k] = zkPlane(0, 0, 1, k % 2 ? 10.0f : -10.0f);  // in front of odd planes only
    }
    const zkDrawVert verts[2] = {Vertex(0, 0, 0), Vertex(-0.0f, -0.0f, -0.0f)};
    // The 0xff bytes make sure that cleared bits are really written, and the last byte shows a
    // write past the end.
    uint8_t bits[3] = {0xff, 0xff, 0xee};
    planes[0].d = 0.0f;
    simd().CullPointsForDecal(bits, planes, verts, 1);
    // Planes 1, 3 and 5 have distance +10 and set bits 1, 3 and 5; planes 2 and 4 have -10 and
    // leave theirs clear. Plane 0 gives +0.0, whose clear sign bit counts as in front.
    EXPECT_EQ(bits[0], 0x01 | 0x02 | 0x08 | 0x20);
    // A sum is -0.0 only if each of its terms is -0.0, so the plane offset has to be negative zero
    // as well as the products.
    planes[0].d = -0.0f;
    simd().CullPointsForDecal(bits + 1, planes, verts + 1, 1);
    EXPECT_EQ(bits[1], 0x02 | 0x08 | 0x20);
    EXPECT_EQ(bits[2], 0xee) << "nothing written past numVerts";

    for (zkPlane& plane : planes) {
        plane = zkPlane(0, 0, 1, 10.0f);
    }
    simd().CullPointsForDecal(bits, planes, verts, 1);
    // There are six planes, so bits 6 and 7 stay clear even when the vertex is in front of them
    // all.
    EXPECT_EQ(bits[0], 0x3f);
}

TEST_F(SurfaceKernelTest, TraceBitsWidenThePlanesByTheRadius) {
    // Four planes facing +x at x = 0, 1, 2 and 3; the vertex is at x = 1.5.
    zkPlane planes[4];
    for (int k = 0; k < 4; k++) {
        planes[k] = zkPlane(1, 0, 0, -static_cast<float>(k));
    }
    const zkDrawVert vert = Vertex(1.5f, 0, 0);
    uint8_t bits = 0;
    uint8_t totalOr = 0;
    // Radius 0: in front of planes 0 and 1 (bits 0, 1), behind 2 and 3 (bits 6, 7).
    simd().CullPointsForTrace(&bits, totalOr, 0.0f, planes, &vert, 1);
    EXPECT_EQ(bits, 0x01 | 0x02 | 0x40 | 0x80);
    EXPECT_EQ(totalOr, bits);
    // Radius 0.75: plane 2 is within reach from behind (bit 2), plane 1 from
    // the front (bit 5).
    simd().CullPointsForTrace(&bits, totalOr, 0.75f, planes, &vert, 1);
    // The distances are 1.5, 0.5, -0.5 and -1.5. Adding 0.75 leaves the first three positive,
    // which sets bits 0 to 2; subtracting 0.75 makes the last three negative, which sets bits 5 to
    // 7.
    EXPECT_EQ(bits, 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x80);

    const zkDrawVert verts[2] = {Vertex(-5, 0, 0), Vertex(10, 0, 0)};
    uint8_t two[2];
    simd().CullPointsForTrace(two, totalOr, 0.0f, planes, verts, 2);
    EXPECT_EQ(two[0], 0xf0);
    EXPECT_EQ(two[1], 0x0f);
    EXPECT_EQ(totalOr, 0xff);

    // The kernel starts the union from zero on each call instead of adding to the caller's value,
    // so the old 0x5a must be gone.
    totalOr = 0x5a;
    simd().CullPointsForTrace(two, totalOr, 0.0f, planes, verts, 0);
    EXPECT_EQ(totalOr, 0) << "written even without vertices";
}

TEST_F(SurfaceKernelTest, OverlayCoordinatesAndRangeBits) {
    // These planes give s = 0.5 * x + 0.5 and t = 0.25 * y. Bits 0 and 1 report s and t below 0,
    // bits 2 and 3 report s and t above 1; exactly 1 is still in range.
    const zkPlane planes[2] = {zkPlane(0.5f, 0, 0, 0.5f), zkPlane(0, 0.25f, 0, 0)};
    const struct {
        float x, y;
        uint8_t bits;
    } cases[] = {
        {0.0f, 2.0f, 0x00},   // s 0.5, t 0.5
        {-3.0f, 2.0f, 0x01},  // s -1
        {0.0f, -1.0f, 0x02},  // t -0.25
        {2.0f, 2.0f, 0x04},   // s 1.5
        {0.0f, 8.0f, 0x08},   // t 2
        {1.0f, 4.0f, 0x00},   // s 1, t 1: on the far edges
        {-2.0f, -4.0f, 0x03},
    };
    for (const auto& c : cases) {
        const zkDrawVert vert = Vertex(c.x, c.y, 0);
        uint8_t bits = 0xff;
        zkVec2 st;
        simd().CullPointsForOverlay(&bits, &st, planes, &vert, 1);
        EXPECT_EQ(st.x, 0.5f * c.x + 0.5f);
        EXPECT_EQ(st.y, 0.25f * c.y);
        EXPECT_EQ(bits, c.bits) << "vertex " << c.x << ", " << c.y;
    }
}

// ---------------------------------------------------------------------------
// Planes, normals and tangents.

TEST_F(SurfaceKernelTest, TrianglePlaneNormalIsTheCrossOfTheSecondAndFirstEdges) {
    const zkDrawVert verts[3] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    const int indexes[3] = {0, 1, 2};
    zkPlane planes[2];
    planes[1] = zkPlane(SENTINEL_VALUE, 0, 0, 0);
    simd().ComputeTrianglePlanes(planes, verts, 3, indexes, 3);
    // The edges are (1, 0, 0) and (0, 1, 0), and second times first gives (0, 0, -1). The single
    // Newton step leaves the length slightly off 1, hence the tolerance here and the exact check
    // against the reference below.
    EXPECT_NEAR(planes[0].c, -1.0f, NEWTON_STEP_ERROR);
    // Equality treats -0.0 and 0.0 as the same, so these three checks don't depend on the sign of
    // a zero.
    EXPECT_EQ(planes[0].a, 0.0f);
    EXPECT_EQ(planes[0].b, 0.0f);
    EXPECT_EQ(planes[0].d, 0.0f);
    EXPECT_TRUE(SameFloatBits(-ReferenceInvSqrt(1.0f), planes[0].c));
    EXPECT_EQ(planes[1].a, SENTINEL_VALUE);
}

TEST_F(SurfaceKernelTest, TrianglePlanesOfAMeshMatchTheReference) {
    const Mesh mesh(9, 7);
    // One plane more than there are triangles, to catch a write past the end.
    std::vector<zkPlane> planes(mesh.indexes.size() / 3 + 1, zkPlane(SENTINEL_VALUE, 0, 0, 0));
    simd().ComputeTrianglePlanes(planes.data(), mesh.verts.data(), mesh.NumVerts(), mesh.indexes.data(),
                                 mesh.NumIndexes());
    for (size_t t = 0; t < mesh.indexes.size() / 3; t++) {
        const zkVec3& a = mesh.verts[mesh.indexes[t * 3]].xyz;
        const zkVec3& b = mesh.verts[mesh.indexes[t * 3 + 1]].xyz;
        const zkVec3& c = mesh.verts[mesh.indexes[t * 3 + 2]].xyz;
        const zkPlane expected = PlaneOf(ReferenceNormalize(Cross(c - a, b - a)), a);
        for (int k = 0; k < 4; k++) {
            EXPECT_TRUE(SameFloatBits(expected[k], planes[t][k])) << "triangle " << t;
        }
    }
    EXPECT_EQ(planes.back().a, SENTINEL_VALUE);
}

TEST_F(SurfaceKernelTest, TangentsFollowTheTextureAxes) {
    const struct {
        zkVec2 st[3];
        zkVec3 first;
        zkVec3 second;
    } cases[] = {
        {{zkVec2(0, 0), zkVec2(1, 0), zkVec2(0, 1)}, zkVec3(1, 0, 0), zkVec3(0, 1, 0)},
        // Mirrored mapping: the area sign is -1.
        {{zkVec2(0, 0), zkVec2(0, 1), zkVec2(1, 0)}, zkVec3(0, 1, 0), zkVec3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        zkDrawVert verts[3] = {Vertex(0, 0, 0, c.st[0].x, c.st[0].y), Vertex(1, 0, 0, c.st[1].x, c.st[1].y),
                               Vertex(0, 1, 0, c.st[2].x, c.st[2].y)};
        const int indexes[3] = {0, 1, 2};
        zkPlane plane;
        simd().ComputeTangents(&plane, verts, 3, indexes, 3);
        EXPECT_NEAR(plane.c, -1.0f, NEWTON_STEP_ERROR);
        for (const zkDrawVert& v : verts) {
            for (int k = 0; k < 3; k++) {
                // Each vertex belongs to this one triangle, so its normal is a plain copy of the
                // plane normal and can be compared exactly.
                EXPECT_EQ(v.normal[k], plane.Normal()[k]);
                EXPECT_NEAR(v.tangents[0][k], c.first[k], NEWTON_STEP_ERROR);
                EXPECT_NEAR(v.tangents[1][k], c.second[k], NEWTON_STEP_ERROR);
            }
        }
    }
}

TEST_F(SurfaceKernelTest, SharedVerticesSumTheirTrianglesAndUnusedOnesKeepTheirVectors) {
    // Two triangles sharing the edge 1-2, and vertex 4 in no triangle.
    zkDrawVert verts[5] = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 1, 0), Vertex(0, 1, 0, 0, 1),
                           Vertex(1, 1, 1, 1, 1), Vertex(7, 7, 7)};
    const int indexes[6] = {0, 1, 2, 1, 3, 2};
    zkPlane planes[2];
    simd().ComputeTangents(planes, verts, 5, indexes, 6);
    const zkVec3 n0 = planes[0].Normal();
    const zkVec3 n1 = planes[1].Normal();
    ExpectSameVec3(n0 + n1, verts[1].normal, "shared vertex", 1);
    ExpectSameVec3(n0 + n1, verts[2].normal, "shared vertex", 2);
    ExpectSameVec3(n0, verts[0].normal, "single vertex", 0);
    ExpectSameVec3(n1, verts[3].normal, "single vertex", 3);
    EXPECT_EQ(verts[4].normal, zkVec3(SENTINEL_VALUE, SENTINEL_VALUE, SENTINEL_VALUE));
    EXPECT_EQ(verts[4].tangents[0], zkVec3(SENTINEL_VALUE, SENTINEL_VALUE, SENTINEL_VALUE));
    EXPECT_EQ(verts[4].tangents[1], zkVec3(SENTINEL_VALUE, SENTINEL_VALUE, SENTINEL_VALUE));
}

// The kernel updates its vertices in place, so it and the reference each work on their own copy of
// the mesh.
void CheckTangentsOfMesh(zkSIMDProcessor& simd, const Mesh& mesh) {
    std::vector<zkDrawVert> verts = mesh.verts;
    std::vector<zkPlane> planes(mesh.indexes.size() / 3);
    simd.ComputeTangents(planes.data(), verts.data(), mesh.NumVerts(), mesh.indexes.data(), mesh.NumIndexes());

    std::vector<zkDrawVert> expected = mesh.verts;
    std::vector<zkPlane> expectedPlanes;
    ReferenceTangents(expectedPlanes, expected, mesh.indexes);
    for (size_t t = 0; t < planes.size(); t++) {
        for (int k = 0; k < 4; k++) {
            ASSERT_TRUE(SameFloatBits(expectedPlanes[t][k], planes[t][k])) << "plane " << t;
        }
    }
    // Compares whole records, so positions, texture coordinates and the unused vertices must be
    // unchanged too.
    ASSERT_EQ(std::memcmp(expected.data(), verts.data(), verts.size() * sizeof(zkDrawVert)), 0);
}

TEST_F(SurfaceKernelTest, TangentsOfAMeshMatchTheReference) {
    CheckTangentsOfMesh(simd(), Mesh(12, 9));
}

TEST_F(SurfaceKernelTest, TangentsOfAMeshLargerThanTheStackScratch) {
    // 20 000 vertices: the used flags no longer fit the stack buffer.
    CheckTangentsOfMesh(simd(), Mesh(200, 100));
}

TEST_F(SurfaceKernelTest, DominantTriangleTangentsUseTheScalesInsteadOfSquareRoots) {
    zkDrawVert verts[3] = {Vertex(0, 0, 0, 5, 0), Vertex(2, 0, 0, 9, 0), Vertex(0, 3, 0, 9, 1)};
    const zkDrawVert before = verts[0];
    // Vertex 0 takes vertices 1 and 2 as its corners. The first scale belongs to the first
    // tangent, the second to the second tangent and the third to the normal.
    const dominantTriangle_t tris[1] = {{1, 2, {0.5f, 2.0f, 0.25f}}};
    simd().ComputeTangentsFromDominantTris(verts, tris, 1);
    // d0 = (2, 0, 0), d1 = (0, 3, 0), dt0 = 0, dt1 = 1 (s is not used).
    const zkVec3 n = zkVec3(0, 0, -6) * 0.25f;
    const zkVec3 t0 = zkVec3(2, 0, 0) * 0.5f;
    EXPECT_EQ(verts[0].normal, n);
    EXPECT_EQ(verts[0].tangents[0], t0);
    // By numbers: n = (0, 0, -1.5) and t0 = (1, 0, 0), so the cross product is (0, 1.5, 0) and the
    // second tangent (0, 3, 0).
    EXPECT_EQ(verts[0].tangents[1], Cross(t0, n) * 2.0f);
    EXPECT_EQ(verts[0].xyz, before.xyz);
    EXPECT_EQ(verts[0].st, before.st);
    EXPECT_EQ(verts[1].normal, zkVec3(SENTINEL_VALUE, SENTINEL_VALUE, SENTINEL_VALUE)) << "one vertex only";
}

TEST_F(SurfaceKernelTest, DominantTriangleTangentsOfAMeshMatchTheReference) {
    const Mesh mesh(8, 8);
    zkKernelTestRandom random(7);
    std::vector<dominantTriangle_t> tris(mesh.verts.size());
    for (size_t v = 0; v < tris.size(); v++) {
        // The corners are picked at random, so triangles can be degenerate or share corners. That
        // does no harm here, because the vectors are scaled by given factors instead of being
        // normalized.
        tris[v].cornerA = random.NextInt() % mesh.NumVerts();
        tris[v].cornerB = random.NextInt() % mesh.NumVerts();
        for (float& scale : tris[v].scales) {
            scale = random.NextFloat() + 0.5f;
        }
    }
    std::vector<zkDrawVert> verts = mesh.verts;
    simd().ComputeTangentsFromDominantTris(verts.data(), tris.data(), mesh.NumVerts());
    std::vector<zkDrawVert> expected = mesh.verts;
    for (size_t i = 0; i < expected.size(); i++) {
        // Updating the array while reading corners from it is fine: only positions and texture
        // coordinates are read, and the loop writes only normals and tangents.
        zkDrawVert& v = expected[i];
        const zkDrawVert& a = expected[tris[i].cornerA];
        const zkDrawVert& b = expected[tris[i].cornerB];
        const zkVec3 d0 = a.xyz - v.xyz;
        const zkVec3 d1 = b.xyz - v.xyz;
        const float dt0 = a.st.y - v.st.y;
        const float dt1 = b.st.y - v.st.y;
        const zkVec3 n = Cross(d1, d0) * tris[i].scales[2];
        const zkVec3 t0 = zkVec3(d0.x * dt1 - d1.x * dt0, d0.y * dt1 - d1.y * dt0, d0.z * dt1 - d1.z * dt0) *
                          tris[i].scales[0];
        v.normal = n;
        v.tangents[0] = t0;
        v.tangents[1] = Cross(t0, n) * tris[i].scales[1];
    }
    EXPECT_EQ(std::memcmp(expected.data(), verts.data(), verts.size() * sizeof(zkDrawVert)), 0);
}

TEST_F(SurfaceKernelTest, NormalizingMakesTheTangentsOrthogonalToTheNormal) {
    zkDrawVert vert = Vertex(0, 0, 0);
    vert.normal.Set(0, 0, 2);
    vert.tangents[0].Set(1, 0, 1);
    vert.tangents[1].Set(0, 3, -1);
    simd().NormalizeVertexTangents(&vert, 1);
    // The first tangent (1, 0, 1) has a part of 1 along the normal and becomes (1, 0, 0). The
    // second, (0, 3, -1), has -1 along it, becomes (0, 3, 0) and then unit length.
    const zkVec3 expected[3] = {zkVec3(0, 0, 1), zkVec3(1, 0, 0), zkVec3(0, 1, 0)};
    const zkVec3* actual[3] = {&vert.normal, &vert.tangents[0], &vert.tangents[1]};
    for (int v = 0; v < 3; v++) {
        for (int k = 0; k < 3; k++) {
            // The tolerance is doubled because the error of the normalized normal also enters the
            // projection that is taken off the tangents.
            EXPECT_NEAR((*actual[v])[k], expected[v][k], 2 * NEWTON_STEP_ERROR) << "vector " << v;
        }
    }
}

TEST_F(SurfaceKernelTest, NormalizingMatchesTheReferenceAndKeepsZeroVectorsZero) {
    Mesh mesh(6, 5);
    mesh.verts[0].normal.Zero();
    mesh.verts[1].tangents[0].Zero();
    std::vector<zkDrawVert> verts = mesh.verts;
    simd().NormalizeVertexTangents(verts.data(), mesh.NumVerts());
    for (int i = 0; i < mesh.NumVerts(); i++) {
        const zkVec3 n = ReferenceNormalize(mesh.verts[i].normal);
        ExpectSameVec3(n, verts[i].normal, "normal", i);
        for (int t = 0; t < 2; t++) {
            const zkVec3& old = mesh.verts[i].tangents[t];
            // Uses the normal after normalizing. With the old one the projection would be scaled
            // by the squared length of the normal and leave the tangent tilted. A zero normal
            // makes this 0, so the tangent is then only normalized.
            const float along = Dot(old, n);
            const zkVec3 expected = ReferenceNormalize(old - zkVec3(n.x * along, n.y * along, n.z * along));
            ExpectSameVec3(expected, verts[i].tangents[t], "tangent", i);
        }
    }
    EXPECT_EQ(verts[0].normal, zkVec3(0, 0, 0));
    EXPECT_EQ(verts[1].tangents[0], zkVec3(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Light vectors.

TEST_F(SurfaceKernelTest, LightVectorsOnlyForVerticesOfTheIndexList) {
    const Mesh mesh(5, 4);
    const zkVec3 light(3, -2, 7);
    // The first two triangles only.
    const int numIndexes = 6;
    // The two triangles use vertices 0, 1, 5 and 6 of the five-wide grid, so the other entries
    // must keep the sentinel.
    std::vector<zkVec3> vectors(mesh.verts.size(), zkVec3(SENTINEL_VALUE, 0, 0));
    simd().ComputeLightVectors(vectors.data(), light, mesh.verts.data(), mesh.NumVerts(), mesh.indexes.data(),
                               numIndexes);
    std::vector<bool> used(mesh.verts.size(), false);
    for (int i = 0; i < numIndexes; i++) {
        used[mesh.indexes[i]] = true;
    }
    for (int i = 0; i < mesh.NumVerts(); i++) {
        if (!used[i]) {
            EXPECT_EQ(vectors[i].x, SENTINEL_VALUE) << "vertex " << i << " is not written";
            continue;
        }
        const zkDrawVert& v = mesh.verts[i];
        const zkVec3 d = light - v.xyz;
        // The vector to the light is expressed along the first tangent, the second tangent and the
        // normal, in that order, and is not normalized.
        ExpectSameVec3(zkVec3(Dot(d, v.tangents[0]), Dot(d, v.tangents[1]), Dot(d, v.normal)), vectors[i],
                       "light vector", i);
    }
}

TEST_F(SurfaceKernelTest, SpecularTexCoordsAreTheHalfAngleInTangentSpace) {
    const Mesh mesh(5, 4);
    const zkVec3 light(3, -2, 7);
    const zkVec3 view(-6, 1, 4);
    const int numIndexes = 9;
    std::vector<zkVec4> coords(mesh.verts.size(), zkVec4(SENTINEL_VALUE, 0, 0, 0));
    simd().ComputeSpecularTexCoords(coords.data(), light, view, mesh.verts.data(), mesh.NumVerts(),
                                    mesh.indexes.data(), numIndexes);
    std::vector<bool> used(mesh.verts.size(), false);
    for (int i = 0; i < numIndexes; i++) {
        used[mesh.indexes[i]] = true;
    }
    for (int i = 0; i < mesh.NumVerts(); i++) {
        if (!used[i]) {
            EXPECT_EQ(coords[i].x, SENTINEL_VALUE) << "vertex " << i << " is not written";
            continue;
        }
        const zkDrawVert& v = mesh.verts[i];
        // The sum of the two unit directions is used as it is, without normalizing it again. Both
        // directions have to be normalized first, or the farther of light and view would dominate.
        const zkVec3 h = ReferenceNormalize(light - v.xyz) + ReferenceNormalize(view - v.xyz);
        ExpectSameVec3(zkVec3(Dot(h, v.tangents[0]), Dot(h, v.tangents[1]), Dot(h, v.normal)), coords[i].ToVec3(),
                       "half angle", i);
        EXPECT_EQ(coords[i].w, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Shadow volumes.

TEST_F(SurfaceKernelTest, ShadowCacheTakesTheVerticesMarkedZero) {
    const zkDrawVert verts[4] = {Vertex(1, 2, 3), Vertex(4, 5, 6), Vertex(7, 8, 9), Vertex(10, 11, 12)};
    // On input 0 marks a vertex to be taken and -1 one to be skipped. On return a taken vertex
    // holds the index of its first cache entry, so vertex 3 changes from 0 to 2.
    int remap[4] = {-1, 0, -1, 0};
    zkVec4 cache[5];
    cache[4].Set(SENTINEL_VALUE, 0, 0, 0);
    const zkVec3 light(1, 1, 1);
    EXPECT_EQ(simd().BuildShadowCache(cache, remap, light, verts, 4), 4);
    EXPECT_EQ(remap[0], -1);
    EXPECT_EQ(remap[1], 0);
    EXPECT_EQ(remap[2], -1);
    EXPECT_EQ(remap[3], 2);
    EXPECT_EQ(cache[0], zkVec4(4, 5, 6, 1));
    // The second entry of a pair is the position minus the light, with w = 0: (4, 5, 6) - (1, 1,
    // 1) = (3, 4, 5). The return value counts entries, two per taken vertex.
    EXPECT_EQ(cache[1], zkVec4(3, 4, 5, 0));
    EXPECT_EQ(cache[2], zkVec4(10, 11, 12, 1));
    EXPECT_EQ(cache[3], zkVec4(9, 10, 11, 0));
    EXPECT_EQ(cache[4].x, SENTINEL_VALUE);
}

TEST_F(SurfaceKernelTest, VertexProgramShadowCacheTakesEveryVertex) {
    const zkDrawVert verts[2] = {Vertex(1, 2, 3), Vertex(4, 5, 6)};
    zkVec4 cache[4];
    EXPECT_EQ(simd().BuildVertexProgramShadowCache(cache, verts, 2), 4);
    EXPECT_EQ(cache[0], zkVec4(1, 2, 3, 1));
    // No light is passed in; the second entry repeats the position and differs only in w. Vertex i
    // lands in entries 2 * i and 2 * i + 1.
    EXPECT_EQ(cache[1], zkVec4(1, 2, 3, 0));
    EXPECT_EQ(cache[2], zkVec4(4, 5, 6, 1));
    EXPECT_EQ(cache[3], zkVec4(4, 5, 6, 0));
    EXPECT_EQ(simd().BuildVertexProgramShadowCache(cache, verts, 0), 0);
}

TEST_F(SurfaceKernelTest, FacingTrianglesAreCountedAndCulledOnesMarked) {
    uint8_t facing[4] = {1, 0, 1, 0};
    EXPECT_EQ(simd().CountFacingTris(facing, 4), 2);
    EXPECT_EQ(simd().CountFacingTris(facing, 0), 0);

    // Triangle 1 shares cull bit 0 across its vertices; triangle 3 does not.
    const uint8_t cullBits[7] = {0x01, 0x03, 0x05, 0x01, 0x02, 0x04, 0x00};
    const int indexes[12] = {6, 6, 6, 0, 1, 2, 6, 6, 6, 3, 4, 5};
    // The cull bytes of a triangle's three vertices are combined with AND. Triangle 1 gives 0x01 &
    // 0x03 & 0x05 = 0x01, so its facing byte is set to 1 and it is counted; triangle 3 gives 0x01
    // & 0x02 & 0x04 = 0 and stays 0.
    EXPECT_EQ(simd().CountFacingTrisCulled(facing, 4, indexes, cullBits), 3);
    EXPECT_EQ(facing[0], 1);
    EXPECT_EQ(facing[1], 1);
    EXPECT_EQ(facing[2], 1);
    EXPECT_EQ(facing[3], 0);
}

TEST_F(SurfaceKernelTest, SilhouetteQuadsWindTowardsTheFacingTriangle) {
    const uint8_t facing[3] = {1, 0, 1};
    // In each edge the first two numbers index `facing` and the last two are vertices. Edge 2
    // joins triangles 0 and 2, whose facing bytes are equal.
    const silhouetteEdge_t edges[3] = {{0, 1, 3, 5}, {1, 0, 3, 5}, {0, 2, 3, 5}};
    int indexes[13];
    indexes[12] = -99;
    EXPECT_EQ(simd().BuildSilhouetteTris(indexes, facing, edges, 3), 12);
    // Vertices 3 and 5 become the cache pairs 6, 7 and 10, 11. Edge 1 has its triangles swapped
    // compared with edge 0, so the same quad comes out with the opposite winding.
    const int expected[12] = {6, 11, 10, 6, 7, 11, 6, 10, 11, 7, 6, 11};
    EXPECT_EQ(std::memcmp(indexes, expected, sizeof(expected)), 0);
    EXPECT_EQ(indexes[12], -99) << "equal facing bytes add nothing";
}

TEST_F(SurfaceKernelTest, CapsAreBuiltForTrianglesFacingAway) {
    const int tris[6] = {1, 2, 3, 4, 5, 6};
    int indexes[12];
    indexes[6] = -99;
    const uint8_t facing[2] = {0, 1};
    EXPECT_EQ(simd().BuildCapTris(indexes, facing, tris, 6), 6);
    // Triangle 1, 2, 3 gives one cap from the even entries in reverse order, 6, 4, 2, and one from
    // the odd entries in the original order, 3, 5, 7, so the two caps wind in opposite directions.
    const int expected[6] = {6, 4, 2, 3, 5, 7};
    EXPECT_EQ(std::memcmp(indexes, expected, sizeof(expected)), 0);
    EXPECT_EQ(indexes[6], -99);

    const uint8_t facingAll[1] = {1};
    EXPECT_EQ(simd().BuildCapTris(indexes, facingAll, tris, 3), 0);
}

// ---------------------------------------------------------------------------
// Scratch.

TEST(KernelScratchTest, SmallRequestsStayOnTheStackAndLargeOnesUseTheHeap) {
    // The limit is inclusive: 64 elements with a capacity of 64 stay on the stack, and 65 move to
    // the heap.
    zkKernelScratch<uint8_t, 64> small(64);
    EXPECT_TRUE(small.OnStack());
    zkKernelScratch<uint8_t, 64> none(0);
    EXPECT_TRUE(none.OnStack());
    zkKernelScratch<float, 64> large(65);
    EXPECT_FALSE(large.OnStack());
    // The heap block must keep the 16-byte alignment that aligned SSE loads and stores require.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large.Get()) % 16, 0u);
    // The whole heap block is usable (AddressSanitizer checks the bounds).
    for (int i = 0; i < 65; i++) {
        large.Get()[i] = static_cast<float>(i);
    }
    EXPECT_EQ(large.Get()[64], 64.0f);
}

}  // namespace
