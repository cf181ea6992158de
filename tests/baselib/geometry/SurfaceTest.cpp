/*
 * Tests how zkSurface derives edges from triangle indexes and how it copies itself. A small
 * subclass fills the vertex and index lists, then BuildEdges produces two linked results: an edge
 * list with a dummy at 0, and one signed edge number for each index position. The sign tells in
 * which direction the triangle runs along the edge, and since 0 has no sign, real edges start at
 * 1. The tests look edges up by vertex pair, so they do not depend on the order in which edges are
 * numbered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/geometry/Surface.h"

namespace {

// A surface whose triangles a test sets directly.
class TriangleSurface : public zkSurface {
public:
    // Replaces the vertices and indexes but leaves the edges alone, so BuildEdges has to run
    // afterwards before edges are read. Three consecutive indexes form one triangle. Vertex n sits
    // at x = n, which gives each vertex its own position for the copy test.
    void SetTriangles(int vertexCount, const std::vector<int>& triangleIndexes) {
        SetListCount(vertices, vertexCount);
        for (int n = 0; n < vertexCount; n++) {
            vertices[n].xyz.Set(static_cast<float>(n), 0.0f, 0.0f);
        }
        SetListCount(indexes, 0);
        for (int index : triangleIndexes) {
            indexes.Append(index);
        }
    }
    const zkList<zkDrawVert>& Vertices() const { return vertices; }
    const zkList<int>& Indexes() const { return indexes; }
};

// The edge joining two vertices, or 0.
int FindEdge(const zkSurface& surface, int v0, int v1) {
    // Starting at 1 skips the dummy, which leaves 0 free to mean "not found".
    for (int e = 1; e < surface.GetNumEdges(); e++) {
        const zkSurfaceEdge& edge = surface.GetEdge(e);
        if ((edge.vertices[0] == v0 && edge.vertices[1] == v1) || (edge.vertices[0] == v1 && edge.vertices[1] == v0)) {
            return e;
        }
    }
    return 0;
}

TEST(SurfaceEdges, TwoTrianglesSharingASide) {
    // Triangles 0-1-2 and 2-1-3 share the side 1-2, run in opposite directions.
    TriangleSurface surface;
    surface.SetTriangles(4, {0, 1, 2, 2, 1, 3});
    surface.BuildEdges();

    ASSERT_EQ(surface.GetNumEdges(), 6);  // the dummy and five real edges
    const zkSurfaceEdge& dummy = surface.GetEdge(0);
    EXPECT_EQ(dummy.vertices[0], 0);
    EXPECT_EQ(dummy.vertices[1], 0);
    EXPECT_EQ(dummy.triangles[0], 0);
    EXPECT_EQ(dummy.triangles[1], 0);

    ASSERT_EQ(surface.GetNumIndexes(), 6);
    for (int e = 1; e < surface.GetNumEdges(); e++) {
        // The smaller vertex comes first in a stored edge; the signs checked below rely on this.
        EXPECT_LT(surface.GetEdge(e).vertices[0], surface.GetEdge(e).vertices[1]);
    }

    const int shared = FindEdge(surface, 1, 2);
    // Stops here if the side is missing, as the checks below would otherwise read the dummy edge.
    ASSERT_NE(shared, 0);
    // Triangle 0 runs 1 -> 2 (smaller first), triangle 3 runs 2 -> 1.
    EXPECT_EQ(surface.GetEdge(shared).triangles[0], 0);
    // The 3 is the index position where the second triangle starts, not a triangle number.
    EXPECT_EQ(surface.GetEdge(shared).triangles[1], 3);
    // The side starting at index position 1 (1 -> 2) and the one at 3 (2 -> 1).
    EXPECT_EQ(surface.GetEdgeIndex(1), shared);
    EXPECT_EQ(surface.GetEdgeIndex(3), -shared);

    // Outer edges have one triangle; the sign follows the run direction.
    const int e01 = FindEdge(surface, 0, 1);
    EXPECT_EQ(surface.GetEdge(e01).triangles[0], 0);
    EXPECT_EQ(surface.GetEdge(e01).triangles[1], -1);
    EXPECT_EQ(surface.GetEdgeIndex(0), e01);
    // Side (a, c) of the first triangle: the corner at position 2 is vertex 2,
    // the larger one, so the entry is negative.
    const int e02 = FindEdge(surface, 0, 2);
    EXPECT_EQ(surface.GetEdgeIndex(2), -e02);
    // Triangle 0 runs 2 -> 0 here, larger vertex first, so it is stored in slot 1 rather than slot
    // 0.
    EXPECT_EQ(surface.GetEdge(e02).triangles[1], 0);
    const int e13 = FindEdge(surface, 1, 3);
    const int e23 = FindEdge(surface, 2, 3);
    // Second triangle 2-1-3: side (2,1) at 3, side (1,3) at 4 runs 1 -> 3, side (2,3) at 5 starts at 3.
    EXPECT_EQ(surface.GetEdgeIndex(4), e13);
    EXPECT_EQ(surface.GetEdgeIndex(5), -e23);
}

TEST(SurfaceEdges, RebuildingReplacesThePreviousEdges) {
    TriangleSurface surface;
    surface.SetTriangles(4, {0, 1, 2, 2, 1, 3});
    surface.BuildEdges();
    surface.SetTriangles(3, {0, 1, 2});
    surface.BuildEdges();
    // The dummy plus three sides; edges kept from the first build would raise this above 4.
    EXPECT_EQ(surface.GetNumEdges(), 4);
    EXPECT_EQ(surface.GetNumIndexes(), 3);
    for (int position = 0; position < 3; position++) {
        EXPECT_NE(surface.GetEdgeIndex(position), 0);
    }
}

TEST(SurfaceEdges, AThirdTriangleOnAnEdgeOverwritesTheStoredPosition) {
    TriangleSurface surface;
    surface.SetTriangles(5, {0, 1, 2, 0, 1, 3, 0, 1, 4});
    surface.BuildEdges();
    const int e01 = FindEdge(surface, 0, 1);
    // The triangles start at positions 0, 3 and 6 and each runs 0 -> 1, so they compete for slot 0
    // and the last one wins. Slot 1 stays at -1 because no triangle runs 1 -> 0.
    EXPECT_EQ(surface.GetEdge(e01).triangles[0], 6);
    EXPECT_EQ(surface.GetEdge(e01).triangles[1], -1);
    // One edge per vertex pair: 0-1 once, plus 0-2, 1-2, 0-3, 1-3, 0-4, 1-4.
    EXPECT_EQ(surface.GetNumEdges(), 8);
}

TEST(SurfaceCopy, AssignmentCopiesTheFourListsAndStaysIndependent) {
    TriangleSurface source;
    source.SetTriangles(4, {0, 1, 2, 2, 1, 3});
    source.BuildEdges();

    TriangleSurface copy;
    // Gives the target other contents first, so the assignment has to replace 7 vertices with 4
    // and 3 indexes with 6.
    copy.SetTriangles(7, {0, 1, 2});
    static_cast<zkSurface&>(copy) = source;

    EXPECT_EQ(copy.GetNumVertices(), source.GetNumVertices());
    EXPECT_EQ(copy.Vertices().Allocated(), source.Vertices().Allocated());
    EXPECT_EQ(copy.Vertices().Granularity(), source.Vertices().Granularity());
    EXPECT_EQ(copy.Indexes().Allocated(), source.Indexes().Allocated());
    ASSERT_EQ(copy.GetNumIndexes(), source.GetNumIndexes());
    ASSERT_EQ(copy.GetNumEdges(), source.GetNumEdges());
    for (int n = 0; n < source.GetNumIndexes(); n++) {
        EXPECT_EQ(copy.GetIndex(n), source.GetIndex(n));
        EXPECT_EQ(copy.GetEdgeIndex(n), source.GetEdgeIndex(n));
    }
    for (int e = 0; e < source.GetNumEdges(); e++) {
        EXPECT_EQ(copy.GetEdge(e).vertices[1], source.GetEdge(e).vertices[1]);
        EXPECT_EQ(copy.GetEdge(e).triangles[1], source.GetEdge(e).triangles[1]);
    }
    for (int n = 0; n < source.GetNumVertices(); n++) {
        EXPECT_EQ(copy[n].xyz, source[n].xyz);
    }

    // A list shared between the two surfaces would show this write in the source as well.
    copy[0].xyz.Set(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(source[0].xyz, zkVec3(0.0f, 0.0f, 0.0f));

    // Self-assignment keeps everything.
    zkSurface& alias = copy;
    alias = static_cast<const zkSurface&>(copy);
    EXPECT_EQ(copy.GetNumEdges(), source.GetNumEdges());
    EXPECT_EQ(copy[0].xyz, zkVec3(9.0f, 9.0f, 9.0f));

    const zkSurface constructed(source);
    EXPECT_EQ(constructed.GetNumEdges(), source.GetNumEdges());
    EXPECT_EQ(constructed.GetNumIndexes(), source.GetNumIndexes());
}

}  // namespace
