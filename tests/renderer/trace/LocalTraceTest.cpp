// Rays against one triangle surface: front faces only, the nearest hit,
// parallel rays and rays ending on the plane, the radius around edges and
// corners, and agreement with a plain ray-triangle test on a random mesh.
// A surface traced again gets a triangle tree: it answers exactly as the
// scan of every triangle, tests few triangles, and is dropped when the
// positions move.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "renderer/trace/LocalTrace.h"
#include "tests/renderer/geometry/GeometryFixture.h"

namespace {

// Allowance for fractions and hit points. Normals get a wider one where they are checked.
constexpr float LOCAL_TRACE_EPSILON = 1e-4f;

class LocalTrace : public GeometryTest {
protected:
    // The right triangle (0,0) (0,10) (10,0) on the plane z = height, facing +z.
    triSurface_t* Floor(std::initializer_list<float> heights) {
        // Every height adds three vertices of its own, so the first index of a hit names the
        // triangle: 0 for the first height, 3 for the second.
        std::vector<testVert_t> verts;
        std::vector<int> indexes;
        for (const float z : heights) {
            const int base = static_cast<int>(verts.size());
            verts.push_back({0, 0, z, 0, 0});
            verts.push_back({0, 10, z, 0, 1});
            verts.push_back({10, 0, z, 1, 0});
            // Seen from +z this order runs clockwise, which is the front side here. Reversing it
            // would turn each downward ray into a miss.
            indexes.insert(indexes.end(), {base, base + 1, base + 2});
        }
        return Surface(verts, indexes);
    }

    // side x side squares of two triangles each on z = wave(x, y), facing
    // +z; the wave is flat (z = 0) where x < side / 4.
    triSurface_t* Grid(int side) {
        std::vector<testVert_t> verts;
        std::vector<int> indexes;
        for (int y = 0; y <= side; y++) {
            for (int x = 0; x <= side; x++) {
                // The flat quarter gives tests a known height and several triangles that meet at
                // exactly the same z. The rest varies by up to 2 either way.
                const float z = x < side / 4 ? 0.0f : 2.0f * std::sin(0.3f * x) * std::cos(0.2f * y);
                verts.push_back({static_cast<float>(x), static_cast<float>(y), z, 0, 0});
            }
        }
        for (int y = 0; y < side; y++) {
            for (int x = 0; x < side; x++) {
                // A row holds side + 1 points. With side 2, the square at (1, 0) has corner 1 and
                // the point above it is 1 + 3 = 4.
                const int corner = y * (side + 1) + x;
                const int above = corner + side + 1;
                // Both triangles are wound clockwise seen from +z, like the floor, and share the
                // diagonal from corner + 1 to above.
                indexes.insert(indexes.end(), {corner, above, corner + 1, corner + 1, above, above + 1});
            }
        }
        return Surface(verts, indexes);
    }
};

// The answer of a trace that scans every triangle: deriving the planes again
// drops the surface's tree and its count of traces.
localTrace_t ScannedTrace(const zkVec3& start, const zkVec3& end, float radius, triSurface_t* tri) {
    tri->planesDone = false;
    const localTrace_t result = R_TraceLocalSurface(start, end, radius, tri);
    // The statistics describe the most recent trace only, so they are read before anything else is
    // traced.
    EXPECT_FALSE(R_LastLocalTraceStats().usedTree);
    return result;
}

// Compares exactly, without an allowance, because tree and scan should come to the same numbers.
// After a miss only the fraction is compared; the point, normal and indexes count only for a hit.
void ExpectSameTrace(const localTrace_t& a, const localTrace_t& b, const std::string& what) {
    EXPECT_EQ(a.fraction, b.fraction) << what;
    if (a.fraction < 1.0f && b.fraction < 1.0f) {
        EXPECT_EQ(a.point, b.point) << what;
        EXPECT_EQ(a.normal, b.normal) << what;
        EXPECT_EQ((std::vector<int>{a.indexes[0], a.indexes[1], a.indexes[2]}),
                  (std::vector<int>{b.indexes[0], b.indexes[1], b.indexes[2]}))
            << what;
    }
}

TEST_F(LocalTrace, ARayThroughTheFrontFaceHitsWithItsPlane) {
    triSurface_t* tri = Floor({0.0f});
    EXPECT_EQ(tri->triPlanes, nullptr);
    // The ray runs 20 units down and meets z = 0 after 10, hence the fraction 0.5.
    const localTrace_t hit = R_TraceLocalSurface(zkVec3(2, 2, 10), zkVec3(2, 2, -10), 0.0f, tri);
    EXPECT_TRUE(tri->planesDone) << "missing face planes are derived first";
    EXPECT_NEAR(hit.fraction, 0.5f, LOCAL_TRACE_EPSILON);
    EXPECT_TRUE(hit.point.Compare(zkVec3(2, 2, 0), LOCAL_TRACE_EPSILON));
    // Face planes are normalised with the fast reciprocal square root.
    EXPECT_TRUE(hit.normal.Compare(zkVec3(0, 0, 1), 1e-2f)) << hit.normal.z;
    EXPECT_EQ((std::vector<int>{hit.indexes[0], hit.indexes[1], hit.indexes[2]}), (std::vector<int>{0, 1, 2}));
}

TEST_F(LocalTrace, MissesLeaveTheFractionAtOne) {
    triSurface_t* tri = Floor({0.0f});
    // A miss is a fraction of exactly 1. A ray that ends on the plane would also reach it at 1, so
    // it counts as a miss. The point (6, 6) is outside because 6 + 6 exceeds the 10 of the long
    // edge.
    const struct {
        const char* name;
        zkVec3 start, end;
    } cases[] = {
        {"from behind", zkVec3(2, 2, -10), zkVec3(2, 2, 10)},
        {"parallel in the plane", zkVec3(-5, 2, 0), zkVec3(15, 2, 0)},
        {"parallel above", zkVec3(-5, 2, 1), zkVec3(15, 2, 1)},
        {"ending exactly on the plane", zkVec3(2, 2, 10), zkVec3(2, 2, 0)},
        {"stopping short", zkVec3(2, 2, 10), zkVec3(2, 2, 1)},
        {"outside an edge", zkVec3(6, 6, 10), zkVec3(6, 6, -10)},
        {"far to the side", zkVec3(100, 100, 10), zkVec3(100, 100, -10)},
        {"no length", zkVec3(2, 2, 0), zkVec3(2, 2, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R_TraceLocalSurface(c.start, c.end, 0.0f, tri).fraction, 1.0f) << c.name;
    }
    // The end lies 0.001 below the plane, so the fraction is 10 / 10.001, about 0.9999: close to 1
    // but below it.
    EXPECT_NEAR(R_TraceLocalSurface(zkVec3(2, 2, 10), zkVec3(2, 2, -1e-3f), 0.0f, tri).fraction, 1.0f, 1e-3f)
        << "just past the plane hits";
    EXPECT_LT(R_TraceLocalSurface(zkVec3(2, 2, 10), zkVec3(2, 2, -1e-3f), 0.0f, tri).fraction, 1.0f);
}

TEST_F(LocalTrace, TheNearestTriangleWinsWhateverItsOrder) {
    // The same two floors in both orders. From z = 10 to -10 the upper one at 5 is met after 5 of
    // 20 units, so the answer is 0.25 either way and only the index changes.
    for (const auto& heights : {std::vector<float>{0.0f, 5.0f}, std::vector<float>{5.0f, 0.0f}}) {
        triSurface_t* tri = Floor({heights[0], heights[1]});
        const localTrace_t hit = R_TraceLocalSurface(zkVec3(2, 2, 10), zkVec3(2, 2, -10), 0.0f, tri);
        EXPECT_NEAR(hit.fraction, 0.25f, LOCAL_TRACE_EPSILON);
        EXPECT_EQ(hit.indexes[0], heights[0] == 5.0f ? 0 : 3);
    }
}

TEST_F(LocalTrace, ARadiusWidensEdgesAndRoundsCorners) {
    triSurface_t* tri = Floor({0.0f});
    // The rays are vertical, so only the distance in x and y matters. The corner case with radius
    // 2.5 shows the rounding: the ray is 2 from both edge lines, within the radius, but 2.83 from
    // the corner itself, so it misses.
    const struct {
        const char* name;
        float x, y, radius;
        bool hits;
    } cases[] = {
        {"beside the long edge, within", 6.0f, 6.0f, 1.5f, true},      // 1.41 from the edge
        {"beside the long edge, beyond", 6.0f, 6.0f, 1.3f, false},
        {"beside a short edge", -1.0f, 5.0f, 1.5f, true},
        {"beyond a corner, within", -2.0f, -2.0f, 3.0f, true},          // 2.83 from the corner
        {"beyond a corner, beyond", -2.0f, -2.0f, 2.5f, false},
        {"beyond a corner without radius", -0.1f, -0.1f, 0.0f, false},
    };
    for (const auto& c : cases) {
        const localTrace_t hit = R_TraceLocalSurface(zkVec3(c.x, c.y, 10), zkVec3(c.x, c.y, -10), c.radius, tri);
        EXPECT_EQ(hit.fraction < 1.0f, c.hits) << c.name;
    }
}

// Front-facing ray-triangle intersection by barycentric coordinates.
float PlainTrace(const zkVec3& start, const zkVec3& end, const zkVec3& a, const zkVec3& b, const zkVec3& c) {
    // A separate method from the one under test: it solves for the two edge weights and the ray
    // fraction directly and uses no stored planes.
    const zkVec3 dir = end - start;
    const zkVec3 e1 = b - a;
    const zkVec3 e2 = c - a;
    // The cross product is taken as e2 x e1 because the front side is clockwise; e1 x e2 would
    // point out of the back.
    const zkVec3 normal = e2.Cross(e1);
    // Rejects rays from behind and parallel ones. The value is the same triple product as det
    // below, so this also keeps the divisions away from zero.
    if (dir * normal >= 0.0f) {
        return 1.0f;
    }
    const zkVec3 p = dir.Cross(e2);
    const float det = e1 * p;
    const zkVec3 s = start - a;
    const float u = (s * p) / det;
    const zkVec3 q = s.Cross(e1);
    const float v = (dir * q) / det;
    const float t = (e2 * q) / det;
    // u and v are the weights of b and c; the hit is inside when both are at least 0 and sum to at
    // most 1. t = 1 is a miss, matching the rule for rays that end on the plane.
    if (u < 0.0f || v < 0.0f || u + v > 1.0f || t < 0.0f || t >= 1.0f) {
        return 1.0f;
    }
    return t;
}

TEST_F(LocalTrace, AgreesWithAPlainRayTriangleTestOnARandomMesh) {
    // A fixed seed, so a failing ray number can be traced again.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::vector<testVert_t> verts;
    std::vector<int> indexes;
    for (int t = 0; t < 200; t++) {
        // Centres lie within 50 of the origin on each axis and corners within 10 of their centre,
        // giving many small triangles in random directions, some facing away from a ray.
        const zkVec3 centre(coordinate(random), coordinate(random), coordinate(random));
        for (int k = 0; k < 3; k++) {
            verts.push_back({centre.x + coordinate(random) / 5, centre.y + coordinate(random) / 5,
                             centre.z + coordinate(random) / 5, 0, 0});
            // No vertex is shared, and index i is simply vertex i. The loop over the plain test
            // below relies on that when it reads verts[i] without going through the indexes.
            indexes.push_back(static_cast<int>(indexes.size()));
        }
    }
    triSurface_t* tri = Surface(verts, indexes);
    int hits = 0;
    for (int r = 0; r < 400; r++) {
        const zkVec3 start(coordinate(random) * 2, coordinate(random) * 2, coordinate(random) * 2);
        const zkVec3 end(coordinate(random) * 2, coordinate(random) * 2, coordinate(random) * 2);
        // The nearest hit over all triangles, or 1 when none is hit, which is the answer a trace
        // of the whole surface must give.
        float expected = 1.0f;
        for (int i = 0; i < tri->numIndexes; i += 3) {
            expected = std::min(expected, PlainTrace(start, end, tri->verts[i].xyz, tri->verts[i + 1].xyz,
                                                     tri->verts[i + 2].xyz));
        }
        const float fraction = R_TraceLocalSurface(start, end, 0.0f, tri).fraction;
        EXPECT_NEAR(fraction, expected, LOCAL_TRACE_EPSILON) << "ray " << r;
        hits += expected < 1.0f ? 1 : 0;
    }
    EXPECT_GT(hits, 20) << "the mesh is hit often enough for the comparison to mean something";
}

TEST_F(LocalTrace, TheTreeAnswersExactlyAsTheScan) {
    constexpr int SIDE = 40;
    // Two equal surfaces are needed: a forced scan drops the tree of the surface it runs on, so
    // sharing one would never let the tree answer.
    triSurface_t* treeSurface = Grid(SIDE);
    triSurface_t* scanSurface = Grid(SIDE);
    std::mt19937 random(99);
    // Reaches 2 units past the grid on each side, so some rays start or end outside it.
    std::uniform_real_distribution<float> across(-2.0f, SIDE + 2.0f);
    std::uniform_int_distribution<int> gridPoint(0, SIDE / 4 - 1);
    int hits = 0;
    int treeTraces = 0;
    for (int r = 0; r < 600; r++) {
        zkVec3 start(across(random), across(random), 4.0f);
        zkVec3 end(across(random), across(random), -4.0f);
        if (r % 3 == 0) {
            // Straight down onto a shared corner of the flat part: several
            // triangles are hit at the same fraction and the first one wins.
            start.Set(static_cast<float>(gridPoint(random)), static_cast<float>(gridPoint(random)), 4.0f);
            end.Set(start.x, start.y, -4.0f);
        }
        // Every fourth ray has no radius. The others vary from 0.25 to 2.25; ray 5 gets 0.25 * (1
        // + 5) = 1.5.
        const float radius = r % 4 == 0 ? 0.0f : 0.25f * static_cast<float>(r % 4 + (r % 7));
        const localTrace_t fromTree = R_TraceLocalSurface(start, end, radius, treeSurface);
        // Must be read before the scan below, which replaces the statistics.
        treeTraces += R_LastLocalTraceStats().usedTree ? 1 : 0;
        const localTrace_t fromScan = ScannedTrace(start, end, radius, scanSurface);
        ExpectSameTrace(fromTree, fromScan, "ray " + std::to_string(r) + " radius " + std::to_string(radius));
        hits += fromScan.fraction < 1.0f ? 1 : 0;
    }
    // Of the 600 traces the first is a scan, so 599 can use the tree.
    EXPECT_GE(treeTraces, 598) << "the tree is built on the second trace";
    EXPECT_GT(hits, 300);
}

TEST_F(LocalTrace, ATracedSurfaceTestsOnlyTheTrianglesNearTheRay) {
    std::vector<int> boxes;
    // Side 32 gives 2048 triangles and side 100 gives 20000, nearly ten times as many.
    for (const int side : {32, 100}) {
        triSurface_t* tri = Grid(side);
        const int numTris = tri->numIndexes / 3;
        // Lies past the flat quarter and away from the grid lines: (19.5, 9.9) for side 32.
        const zkVec3 start(side * 0.6f + 0.3f, side * 0.3f + 0.3f, 10.0f);
        const zkVec3 end(side * 0.6f + 0.3f, side * 0.3f + 0.3f, -10.0f);
        const localTrace_t scanned = R_TraceLocalSurface(start, end, 0.5f, tri);
        EXPECT_FALSE(R_LastLocalTraceStats().usedTree) << "one trace does not pay for a tree";
        EXPECT_EQ(R_LastLocalTraceStats().trianglesTested, numTris);
        // The first pass builds the tree and the second uses it again; both must stay within the
        // same limits.
        for (int pass = 0; pass < 2; pass++) {
            const localTrace_t walked = R_TraceLocalSurface(start, end, 0.5f, tri);
            ExpectSameTrace(walked, scanned, "side " + std::to_string(side));
            const localTraceStats_t& stats = R_LastLocalTraceStats();
            EXPECT_TRUE(stats.usedTree);
            EXPECT_LE(stats.trianglesTested, 48) << numTris << " triangles";
            EXPECT_LT(stats.boxesTested, 120) << numTris << " triangles";
            boxes.push_back(stats.boxesTested);
        }
    }
    // Compares the last count of the large grid with the first of the small one. A walk whose cost
    // grew with the triangle count would exceed the factor of 3.
    EXPECT_LT(boxes.back(), 3 * boxes.front()) << "about ten times the triangles, not ten times the boxes";
}

TEST_F(LocalTrace, MovedPositionsDropTheTree) {
    triSurface_t* tri = Grid(20);
    // The ray goes down in the flat part (x below 5), so the expected fraction is exact: 10 of 20
    // units.
    const zkVec3 start(2.5f, 2.2f, 10.0f);
    const zkVec3 end(2.5f, 2.2f, -10.0f);
    // Three traces: a scan, one that builds the tree, and one that uses it again.
    for (int pass = 0; pass < 3; pass++) {
        EXPECT_NEAR(R_TraceLocalSurface(start, end, 0.0f, tri).fraction, 0.5f, LOCAL_TRACE_EPSILON);
    }
    ASSERT_TRUE(R_LastLocalTraceStats().usedTree);
    for (int v = 0; v < tri->numVerts; v++) {
        tri->verts[v].xyz.z += 5.0f;
    }
    // Whoever moves the vertices has to clear this flag. It makes the next trace derive the planes
    // again and drop the tree, whose boxes and planes belong to the old positions.
    tri->planesDone = false;
    const localTrace_t moved = R_TraceLocalSurface(start, end, 0.0f, tri);
    // The count of traces starts over too, so the first trace after the move is a scan and the
    // second builds a new tree. The floor is now at z = 5, giving 5 / 20 = 0.25 both times.
    EXPECT_FALSE(R_LastLocalTraceStats().usedTree);
    EXPECT_NEAR(moved.fraction, 0.25f, LOCAL_TRACE_EPSILON);
    EXPECT_NEAR(R_TraceLocalSurface(start, end, 0.0f, tri).fraction, 0.25f, LOCAL_TRACE_EPSILON) << "the rebuilt tree";
    EXPECT_TRUE(R_LastLocalTraceStats().usedTree);
}

}  // namespace
