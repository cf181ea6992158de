// The occluder optimiser and the shadow cleanup, driven as the renderer's
// shadow builder drives them: casters below a light at the origin, facing
// away from it, projected onto a far plane.

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "baselib/memory/Heap.h"
#include "mapcompiler/ShadowOptimizer.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

const zkPlane FAR_PLANE(0, 0, 1, 1000);  // z = -1000
const zkVec3 LIGHT(0, 0, 0);

class ShadowOptimizerTest : public DmapTest {
protected:
    void SetUp() override {
        DmapTest::SetUp();
        ResetCompilerGlobals();
    }
    void TearDown() override {
        Mem_Free(result.verts);
        Mem_Free(result.indexes);
        DmapTest::TearDown();
    }

    // A caster seen from the light: corners listed clockwise seen from above,
    // so its plane faces away from the light.
    void AddTri(const zkVec3& a, const zkVec3& b, const zkVec3& c) {
        for (const zkVec3& p : {a, c, b}) {
            indexes.push_back(static_cast<int>(verts.size()));
            verts.push_back(zkVec4(p.x, p.y, p.z, 1));
        }
    }
    // The square x0..x1, y0..y1 at height z, as two casters.
    void AddSquare(float x0, float y0, float x1, float y1, float z) {
        AddTri(zkVec3(x0, y0, z), zkVec3(x1, y0, z), zkVec3(x1, y1, z));
        AddTri(zkVec3(x0, y0, z), zkVec3(x1, y1, z), zkVec3(x0, y1, z));
    }
    void Optimize(int level) {
        dmapGlobals.shadowOptLevel = level;
        Mem_Free(result.verts);
        Mem_Free(result.indexes);
        result = SuperOptimizeOccluders(verts.data(), indexes.data(), static_cast<int>(indexes.size()), FAR_PLANE,
                                        LIGHT);
    }
    // Summed area of the front caps lying at height z.
    float FrontCapAreaAt(float z) const {
        float sum = 0;
        for (int i = 0; i < result.numFrontCapIndexes; i += 3) {
            const zkVec3& a = result.verts[result.indexes[i]];
            const zkVec3& b = result.verts[result.indexes[i + 1]];
            const zkVec3& c = result.verts[result.indexes[i + 2]];
            if (std::fabs(a.z - z) < 0.01f && std::fabs(b.z - z) < 0.01f && std::fabs(c.z - z) < 0.01f) {
                sum += 0.5f * std::fabs((b - a).Cross(c - a).z);
            }
        }
        return sum;
    }
    // The directed edges of the front caps.
    std::set<std::pair<int, int>> CapEdges() const {
        std::set<std::pair<int, int>> edges;
        for (int i = 0; i < result.numFrontCapIndexes; i += 3) {
            for (int k = 0; k < 3; k++) {
                edges.insert({result.indexes[i + k], result.indexes[i + (k + 1) % 3]});
            }
        }
        return edges;
    }
    std::string OptimizeError(int level) {
        try {
            Optimize(level);
        } catch (const zkException& e) {
            return e.error;
        }
        return "";
    }

    std::vector<zkVec4> verts;
    std::vector<int> indexes;
    optimizedShadow_t result;
};

TEST_F(ShadowOptimizerTest, CoplanarCastersSharingAnEdgeHaveNoWallThere) {
    AddSquare(-10, -10, 10, 10, -50);
    Optimize(1);  // no re-triangulation: the shared diagonal stays in the caps
    EXPECT_EQ(result.numFrontCapIndexes, 6);
    EXPECT_EQ(result.numRearCapIndexes, 6);
    EXPECT_EQ(result.numSilPlaneIndexes, 4 * 6) << "the four outline edges only";
    EXPECT_EQ(result.totalIndexes, 6 + 6 + 24);
    const int near = result.numVerts / 2;
    EXPECT_EQ(near, 4);
    // Every wall runs along an outline edge, its far corners the projections.
    const std::set<std::pair<int, int>> caps = CapEdges();
    for (int i = 12; i < result.totalIndexes; i += 6) {
        const int a = result.indexes[i];
        const int b = result.indexes[i + 1];
        EXPECT_TRUE(caps.count({b, a}) == 1 || caps.count({a, b}) == 1);
        EXPECT_FALSE(caps.count({a, b}) == 1 && caps.count({b, a}) == 1) << "a shared edge has no wall";
        EXPECT_EQ(result.indexes[i + 2], near + b);
        EXPECT_EQ(result.indexes[i + 3], near + a);
    }
    for (int i = 0; i < near; i++) {
        const zkVec3& far = result.verts[near + i];
        EXPECT_NEAR(far.z, -1000.0f, 1e-2f);
        EXPECT_NEAR(far.x, result.verts[i].x * 20.0f, 1e-2f) << "projected from the light";
    }
}

TEST_F(ShadowOptimizerTest, CasterHiddenBehindANearerOneIsInvisible) {
    AddSquare(-10, -10, 10, 10, -50);
    AddSquare(-5, -5, 5, 5, -100);  // wholly in the near square's shadow
    Optimize(3);
    EXPECT_TRUE(Printed("ClipOccluders: 4 triangles\n"));
    EXPECT_TRUE(Printed("2 triangles completely invisible\n")) << Output();
    EXPECT_TRUE(Printed("2 triangles completely visible\n"));
    EXPECT_FLOAT_EQ(FrontCapAreaAt(-100), 0.0f);
    EXPECT_NEAR(FrontCapAreaAt(-50), 400.0f, 1e-2f);
}

TEST_F(ShadowOptimizerTest, PartlyHiddenCasterIsWholeAtLevelTwoAndCutAtLevelThree) {
    AddSquare(-10, -10, 10, 10, -50);
    AddSquare(-40, -40, 40, 40, -100);  // the near square shadows its middle 40 x 40
    Optimize(2);
    EXPECT_TRUE(Printed("2 triangles fragmented\n")) << Output();
    EXPECT_NEAR(FrontCapAreaAt(-100), 80.0f * 80.0f, 1e-1f);
    Optimize(3);
    EXPECT_NEAR(FrontCapAreaAt(-100), 80.0f * 80.0f - 40.0f * 40.0f, 1e-1f);
    EXPECT_NEAR(FrontCapAreaAt(-50), 400.0f, 1e-2f);
}

TEST_F(ShadowOptimizerTest, CornersCloserThanATenthMerge) {
    AddTri(zkVec3(0, 0, -50), zkVec3(10, 0, -50), zkVec3(10, 10, -50));
    AddTri(zkVec3(0.05f, -0.05f, -50), zkVec3(10.05f, 10, -50.05f), zkVec3(0, 10, -50));
    Optimize(1);
    EXPECT_EQ(result.numVerts, 2 * 4) << "four near corners and their projections";
    EXPECT_EQ(result.numSilPlaneIndexes, 4 * 6) << "the merged diagonal is used both ways";
}

TEST_F(ShadowOptimizerTest, WallsPairTheRightCornersPastFifteenBitIndexes) {
    // Separate small casters, so every unique corner past 32767 is on one;
    // each caster's three edges are all silhouette edges.
    const int numTris = 11000;
    for (int i = 0; i < numTris; i++) {
        const float x = static_cast<float>(i % 110) * 4.0f - 220.0f;
        const float y = static_cast<float>(i / 110) * 4.0f - 200.0f;
        AddTri(zkVec3(x, y, -50), zkVec3(x + 2, y, -50), zkVec3(x, y + 2, -50));
    }
    Optimize(1);
    ASSERT_EQ(result.numVerts, 2 * 3 * numTris);
    ASSERT_EQ(result.numSilPlaneIndexes, 6 * 3 * numTris);
    const std::set<std::pair<int, int>> caps = CapEdges();
    const int walls = result.numFrontCapIndexes + result.numRearCapIndexes;
    int wrong = 0;
    for (int i = walls; i < result.totalIndexes; i += 6) {
        const int a = result.indexes[i];
        const int b = result.indexes[i + 1];
        wrong += caps.count({a, b}) + caps.count({b, a}) == 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ShadowOptimizerTest, WallsFromSilhouettePlanesLieInPlanesThroughTheLight) {
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        verts.clear();
        indexes.clear();
        AddSquare(-10, -10, 10, 10, -50);
        // Its right edge lies in the plane through the light and the near
        // square's right edge, so that plane holds two silhouette edges.
        AddSquare(-10, -40, 20, 40, -100);
        Optimize(level);
        ASSERT_GT(result.numSilPlaneIndexes, 0) << Output();
        const int walls = result.numFrontCapIndexes + result.numRearCapIndexes;
        EXPECT_EQ(result.totalIndexes, walls + result.numSilPlaneIndexes);
        float wallArea = 0;
        for (int i = walls; i < result.totalIndexes; i += 3) {
            const zkVec3& a = result.verts[result.indexes[i]];
            const zkVec3& b = result.verts[result.indexes[i + 1]];
            const zkVec3& c = result.verts[result.indexes[i + 2]];
            zkVec3 n = (b - a).Cross(c - a);
            const float area = 0.5f * n.Length();
            wallArea += area;
            ASSERT_GT(area, 0.0f);
            n.Normalize();
            EXPECT_NEAR(n * (a - LIGHT), 0.0f, 0.05f) << "a wall is part of a plane through the light";
        }
        EXPECT_GT(wallArea, 0.0f);
    }
}

// Two casters on either side of the plane y = 0 through the light, each with
// an edge in it. The ray through the second caster's corner c crosses the
// first caster's far edge so close to the projection of its corner n1 that
// the cut lands within a tenth of n1 on the near edge: the wall piece left
// has n1 as both its near corners, and still closes the wall out to the far
// plane.
TEST_F(ShadowOptimizerTest, AWallPieceWhoseNearCornersMergedStillReachesTheFarPlane) {
    const zkVec3 n0(-100, 0, -1);
    const zkVec3 n1(1, 0, -10);
    AddTri(n0, n1, zkVec3(-10, 5, -5));
    const auto onRay = [](float angle) { return zkVec3(5 * std::sin(angle), 0, -5 * std::cos(angle)); };
    AddTri(onRay(0.0697f), onRay(0.15f), zkVec3(0.5f, -3, -5));
    Optimize(4);
    ASSERT_GT(result.numSilPlaneIndexes, 0) << Output();
    const zkVec3 far1 = n1 * 100.0f;  // n1 projected onto z = -1000
    const auto at = [this](int index, const zkVec3& p) { return (result.verts[index] - p).Length() < 0.01f; };
    bool closing = false;
    for (int i = result.numFrontCapIndexes + result.numRearCapIndexes; i < result.totalIndexes; i += 3) {
        const int* t = result.indexes + i;
        const zkVec3& cut = result.verts[t[0]];
        if (at(t[1], n1) && at(t[2], far1) && std::fabs(cut.z + 1000.0f) < 0.01f && std::fabs(cut.y) < 0.01f) {
            closing = closing || cut.x < far1.x - 1.0f;  // where the ray through c meets the far plane
        }
    }
    EXPECT_TRUE(closing) << "the far corners of the merged piece, from the cut to far1, have their wall";
}

TEST_F(ShadowOptimizerTest, NoCastersGiveAnEmptyVolume) {
    Optimize(3);
    EXPECT_EQ(result.totalIndexes, 0);
    EXPECT_EQ(result.numVerts, 0);
}

// A volume record over test-owned arrays, as the renderer hands it over.
class ShadowCleanupTest : public DmapTest {
protected:
    void SetUp() override {
        DmapTest::SetUp();
        ResetCompilerGlobals();
        surface = {};
    }
    void Use(std::vector<shadowVertex_t> v, std::vector<int> idx, int noCaps, int noFrontCaps) {
        shadowVerts = std::move(v);
        indexes = std::move(idx);
        surface.numVerts = static_cast<int>(shadowVerts.size());
        surface.shadowVertexes = shadowVerts.data();
        surface.numIndexes = static_cast<int>(indexes.size());
        surface.indexes = indexes.data();
        surface.shadowIndexesWithoutCaps = noCaps;
        surface.shadowIndexesWithoutFrontCap = noFrontCaps;
    }
    std::string CleanupError() {
        try {
            CleanupOptimizedShadowTris(&surface);
        } catch (const zkException& e) {
            return e.error;
        }
        return "";
    }
    std::vector<shadowVertex_t> shadowVerts;
    std::vector<int> indexes;
    triSurface_t surface;
};

TEST_F(ShadowCleanupTest, IndexOutsideTheVerticesStopsTheCompile) {
    Use({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {0, 1, 3}, 0, 0);
    EXPECT_EQ(CleanupError(), "CleanupOptimizedShadowTris: index out of range");
    Use({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {0, -1, 2}, 0, 0);
    EXPECT_EQ(CleanupError(), "CleanupOptimizedShadowTris: index out of range");
}

TEST_F(ShadowCleanupTest, CoincidentVerticesMergeAndIndexesFollow) {
    Use({{0, 0, 0, 0}, {10, 0, 0, 1}, {0.05f, 0.05f, 0, 1}, {0, 10, 0, 1}}, {0, 1, 3, 2, 1, 3}, 0, 0);
    EXPECT_EQ(CleanupError(), "");
    EXPECT_EQ(surface.numVerts, 3);
    EXPECT_EQ(indexes[0], indexes[3]) << "the two close corners became one";
    EXPECT_EQ(surface.shadowVertexes[0].w, 1.0f);
    EXPECT_EQ(surface.numIndexes, 6);
}

TEST_F(ShadowCleanupTest, CancellingWallsAndDegenerateTrianglesAdjustTheCounts) {
    std::vector<shadowVertex_t> v;
    for (int i = 0; i < 6; i++) {
        v.push_back({static_cast<float>(i) * 10.0f, 0, static_cast<float>(i % 2), 1});
    }
    // Near corners 0, 1, 2 with far copies 3, 4, 5.
    const std::vector<int> idx = {
        0, 1, 4, 3, 0, 4,  // wall over 0 -> 1
        1, 2, 5, 4, 1, 5,  // wall over 1 -> 2, kept
        1, 0, 3, 4, 1, 3,  // wall over 1 -> 0: cancels the first
        2, 2, 5,           // degenerate side triangle
        3, 4, 5,           // rear cap
        3, 3, 4,           // degenerate rear cap
        2, 1, 0,           // front cap
        0, 0, 1,           // degenerate front cap
    };
    Use(v, idx, 21, 27);
    EXPECT_EQ(CleanupError(), "");
    EXPECT_EQ(surface.shadowIndexesWithoutCaps, 6);
    EXPECT_EQ(surface.shadowIndexesWithoutFrontCap, 9);
    EXPECT_EQ(surface.numIndexes, 12);
    const std::vector<int> expected = {1, 2, 5, 4, 1, 5, 3, 4, 5, 2, 1, 0};
    EXPECT_EQ(std::vector<int>(indexes.begin(), indexes.begin() + 12), expected);
    EXPECT_TRUE(Printed("removed 3 degenerate triangles from shadow\n"));
}

}  // namespace
