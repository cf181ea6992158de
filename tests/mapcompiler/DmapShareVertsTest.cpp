// Sharing the corners of a triangle list: the grid gives what a scan of all
// earlier vertices gives.

#include <random>

#include "mapcompiler/ShareVerts.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

bool Same(const zkDrawVert& a, const zkDrawVert& b) {
    for (int i = 0; i < 3; i++) {
        if (std::fabs(a.xyz[i] - b.xyz[i]) > 0.01f) {
            return false;
        }
    }
    if (std::fabs(a.st.x - b.st.x) > 0.001f || std::fabs(a.st.y - b.st.y) > 0.001f) {
        return false;
    }
    const bool zeroA = a.normal == zkVec3(0, 0, 0);
    const bool zeroB = b.normal == zkVec3(0, 0, 0);
    return (zeroA && zeroB) || a.normal * b.normal >= 0.999f;
}

// The reference: every corner scans all vertices made so far.
zkDmapTriSurface Scan(const triList_t& tris) {
    zkDmapTriSurface s;
    for (const dmapTri_t& tri : tris) {
        for (const zkDrawVert& corner : tri.v) {
            size_t j = 0;
            while (j < s.verts.size() && !Same(s.verts[j], corner)) {
                j++;
            }
            if (j == s.verts.size()) {
                zkDrawVert v = {};
                v.xyz = corner.xyz;
                v.normal = corner.normal;
                v.st = corner.st;
                s.verts.push_back(v);
            }
            s.indexes.push_back(static_cast<int>(j));
        }
    }
    return s;
}

TEST(DmapShareVertsTest, MatchesAScanOfAllEarlierVertices) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cell(-5, 5);
    std::uniform_int_distribution<int> jitter(-2, 2);
    std::uniform_int_distribution<int> pick(0, 3);
    const zkVec3 normals[4] = {zkVec3(0, 0, 1), zkVec3(0, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0.04f, 0.9992f)};
    triList_t tris(2000);
    for (dmapTri_t& tri : tris) {
        for (zkDrawVert& v : tri.v) {
            // Positions on a coarse lattice of whole and half units either
            // side of 0, with jitter of up to 0.012, so corners land on both
            // sides of the 0.01 tolerance and of cell edges.
            for (int i = 0; i < 3; i++) {
                v.xyz[i] = cell(random) * 0.5f + jitter(random) * 0.006f;
            }
            v.st = zkVec2(pick(random) * 0.0006f, 0);
            v.normal = normals[pick(random)];
        }
    }
    const zkDmapTriSurface grid = ShareMapTriVerts(tris);
    const zkDmapTriSurface scan = Scan(tris);
    EXPECT_EQ(grid.indexes, scan.indexes);
    ASSERT_EQ(grid.verts.size(), scan.verts.size());
    EXPECT_LT(grid.verts.size(), 6000u) << "some corners must be shared for the comparison to mean anything";
    for (size_t i = 0; i < grid.verts.size(); i++) {
        EXPECT_EQ(grid.verts[i].xyz, scan.verts[i].xyz);
    }
}

}  // namespace
