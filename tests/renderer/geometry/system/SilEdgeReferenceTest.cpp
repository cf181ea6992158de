// Silhouette edges against a plain model of the edge table: entries made in
// triangle order, each new edge direction matched against the earlier
// entries of the same vertex pair newest first, duplicated directions and
// tripled edges counted on the way, the table full at MAX_SIL_EDGES, then a
// stable sort by (tri1, tri2). Meshes with shared, duplicated and tripled
// edges, and one that overflows the table, must give the same edges, hull
// flag and counts as the model, whatever the table hashes by.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/renderer/geometry/GeometryFixture.h"

namespace {

struct referenceEdges_t {
    std::vector<silhouetteEdge_t> edges;
    int duplicated = 0;
    int tripled = 0;
};

referenceEdges_t ReferenceEdges(const std::vector<int>& corners) {
    referenceEdges_t out;
    const int numTris = static_cast<int>(corners.size() / 3);
    std::map<std::pair<int, int>, std::vector<int>> entriesOfPair;
    auto add = [&](int a, int b, int t) {
        if (a == b) {
            return;
        }
        std::vector<int>& entries = entriesOfPair[{std::min(a, b), std::max(a, b)}];
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            silhouetteEdge_t& e = out.edges[static_cast<size_t>(*it)];
            if (e.vert1 == a && e.vert2 == b) {
                out.duplicated++;
            } else if (e.tri2 == numTris) {
                e.tri2 = t;
                return;
            } else {
                out.tripled++;
            }
        }
        if (out.edges.size() == static_cast<size_t>(MAX_SIL_EDGES)) {
            return;
        }
        entries.push_back(static_cast<int>(out.edges.size()));
        out.edges.push_back({t, numTris, a, b});
    };
    for (int t = 0; t < numTris; t++) {
        const int* c = &corners[static_cast<size_t>(3 * t)];
        add(c[0], c[1], t);
        add(c[1], c[2], t);
        add(c[2], c[0], t);
    }
    std::stable_sort(out.edges.begin(), out.edges.end(), [](const silhouetteEdge_t& a, const silhouetteEdge_t& b) {
        return a.tri1 != b.tri1 ? a.tri1 < b.tri1 : a.tri2 < b.tri2;
    });
    return out;
}

class SilEdgeReference : public GeometryTest {
protected:
    // Vertexes at distinct positions (the remap keeps every number).
    triSurface_t* Indexed(int numVerts, const std::vector<int>& indexes) {
        std::vector<testVert_t> verts;
        for (int v = 0; v < numVerts; v++) {
            verts.push_back({static_cast<float>(v), static_cast<float>(v % 7), static_cast<float>(v % 3), 0, 0});
        }
        return Surface(verts, indexes);
    }

    void ExpectSameAsReference(triSurface_t* tri, const std::string& name) {
        SCOPED_TRACE(name);
        R_BuildSilRemap(tri);
        R_FindSilhouetteEdges(tri);
        const referenceEdges_t expected =
            ReferenceEdges(std::vector<int>(tri->silRemap, tri->silRemap + tri->numIndexes));
        ASSERT_EQ(tri->numSilEdges, static_cast<int>(expected.edges.size()));
        for (int e = 0; e < tri->numSilEdges; e++) {
            const silhouetteEdge_t& got = tri->silhouetteEdges[e];
            const silhouetteEdge_t& want = expected.edges[static_cast<size_t>(e)];
            ASSERT_TRUE(got.tri1 == want.tri1 && got.tri2 == want.tri2 && got.vert1 == want.vert1 &&
                        got.vert2 == want.vert2)
                << "edge " << e << ": " << got.tri1 << " " << got.tri2 << " " << got.vert1 << " " << got.vert2
                << " instead of " << want.tri1 << " " << want.tri2 << " " << want.vert1 << " " << want.vert2;
        }
        const bool open = std::any_of(expected.edges.begin(), expected.edges.end(), [tri](const silhouetteEdge_t& e) {
            return e.tri2 == tri->numIndexes / 3;
        });
        EXPECT_EQ(tri->closedHull, !open);
        EXPECT_EQ(R_LastSilEdgeStats().numDuplicatedEdges, expected.duplicated);
        EXPECT_EQ(R_LastSilEdgeStats().numTripledEdges, expected.tripled);
    }
};

std::vector<int> RandomTriangles(int numVerts, int numTris, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> vertex(0, numVerts - 1);
    std::vector<int> indexes;
    for (int t = 0; t < numTris; t++) {
        indexes.insert(indexes.end(), {vertex(random), vertex(random), vertex(random)});
    }
    return indexes;
}

// side x side quads, two triangles each, sharing the grid's vertexes.
std::vector<int> GridTriangles(int side) {
    std::vector<int> indexes;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            const int corner = y * (side + 1) + x;
            const int above = corner + side + 1;
            indexes.insert(indexes.end(), {corner, above, corner + 1, corner + 1, above, above + 1});
        }
    }
    return indexes;
}

TEST_F(SilEdgeReference, MeshesGiveTheModelsEdgesHullAndCounts) {
    TestHost().common.developer = true;
    // Few vertexes and many triangles: edges met three, four and more times,
    // in both directions, and triangles with coincident corners.
    ExpectSameAsReference(Indexed(6, RandomTriangles(6, 60, 1)), "crowded random");
    ExpectSameAsReference(Indexed(40, RandomTriangles(40, 500, 2)), "sparse random");
    ExpectSameAsReference(Indexed(31 * 31, GridTriangles(30)), "open grid");
    ExpectSameAsReference(SeamedCube(), "seamed cube");
    std::vector<int> twice = GridTriangles(12);
    const std::vector<int> copy = twice;
    twice.insert(twice.end(), copy.begin(), copy.end());
    ExpectSameAsReference(Indexed(13 * 13, twice), "a grid twice over");
}

TEST_F(SilEdgeReference, ATableThatFillsUpKeepsTheModelsFirstEdges) {
    TestHost().common.developer = true;
    // About 1.5 edges per triangle on a grid: 200 x 200 quads give 120 400.
    triSurface_t* tri = Indexed(201 * 201, GridTriangles(200));
    ExpectSameAsReference(tri, "overfull grid");
    EXPECT_EQ(tri->numSilEdges, MAX_SIL_EDGES);
    EXPECT_FALSE(tri->closedHull);
}

}  // namespace
