#include <gtest/gtest.h>

#include <cmath>

#include "baselib/geometry/TraceModel.h"

namespace {

const zkBounds BOX(zkVec3(-1, -2, -3), zkVec3(4, 5, 6));

TEST(TraceModel, StartsEmptyWithZeroBounds) {
    zkTraceModel trm;
    EXPECT_EQ(trm.type, TRM_INVALID);
    EXPECT_EQ(trm.numVerts + trm.numEdges + trm.numPolys, 0);
    EXPECT_EQ(trm.bounds.min, zkVec3(0, 0, 0));
    EXPECT_TRUE(trm.IsEmpty());
}

TEST(TraceModel, TheBoxConstructorFitsTheBoxToTheBounds) {
    zkTraceModel trm(BOX);
    EXPECT_EQ(trm.type, TRM_BOX);
    EXPECT_EQ(trm.numVerts, 8);
    EXPECT_EQ(trm.numEdges, 12);
    EXPECT_EQ(trm.numPolys, 6);
    EXPECT_TRUE(trm.isConvex);
    EXPECT_FALSE(trm.IsEmpty());
    EXPECT_EQ(trm.offset, zkVec3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(trm.verts[0], zkVec3(-1, -2, -3));
    EXPECT_EQ(trm.verts[1], zkVec3(4, -2, -3));
    EXPECT_EQ(trm.verts[2], zkVec3(4, 5, -3));
    EXPECT_EQ(trm.verts[3], zkVec3(-1, 5, -3));
    EXPECT_EQ(trm.verts[6], zkVec3(4, 5, 6));
    const float dists[6] = {3, 6, 2, 4, 5, 1};
    for (int i = 0; i < 6; i++) {
        const zkTraceModelPolygon& poly = trm.polys[i];
        EXPECT_EQ(poly.dist, dists[i]) << i;
        // Every corner of the face lies on its plane.
        for (int j = 0; j < poly.numEdges; j++) {
            const int e = poly.edges[j];
            const zkVec3& start = trm.verts[trm.edges[std::abs(e)].v[e < 0 ? 1 : 0]];
            EXPECT_FLOAT_EQ(poly.normal * start, poly.dist) << i << " " << j;
        }
    }
    EXPECT_EQ(trm.polys[0].bounds.max.z, -3.0f);
    EXPECT_EQ(trm.polys[3].bounds.min.x, 4.0f);
    EXPECT_EQ(trm.polys[5].bounds.max.x, -1.0f);
}

TEST(TraceModel, BoxEdgesJoinTwoPerpendicularFacesWithoutSharpEdges) {
    zkTraceModel trm;
    trm.InitBoxTopology();
    EXPECT_EQ(trm.ComputeEdgeNormals(), 0);
    // Faces -z and -y meet at edge 1: the normal is their sum.
    EXPECT_EQ(trm.edges[1].normal, zkVec3(0, -1, -1));
    for (int i = 1; i <= 12; i++) {
        EXPECT_FLOAT_EQ(trm.edges[i].normal.Length(), std::sqrt(2.0f)) << i;
    }
}

TEST(TraceModel, OppositeFacesMakeSharpEdgesOfLengthTenThirds) {
    // A triangle and its back face share all three edges.
    zkTraceModel trm;
    trm.type = TRM_CUSTOM;
    trm.numVerts = 3;
    trm.verts[0] = zkVec3(0, 0, 0);
    trm.verts[1] = zkVec3(1, 0, 0);
    trm.verts[2] = zkVec3(0, 1, 0);
    trm.numEdges = 3;
    for (int i = 0; i < 3; i++) {
        trm.edges[i + 1].v[0] = i;
        trm.edges[i + 1].v[1] = (i + 1) % 3;
    }
    trm.numPolys = 2;
    trm.polys[0].normal = zkVec3(0, 0, 1);
    trm.polys[0].numEdges = 3;
    trm.polys[1].normal = zkVec3(0, 0, -1);
    trm.polys[1].numEdges = 3;
    for (int i = 0; i < 3; i++) {
        trm.polys[0].edges[i] = i + 1;
        trm.polys[1].edges[i] = -(3 - i);
    }
    EXPECT_EQ(trm.GenerateEdgeNormals(), 3);
    for (int i = 1; i <= 3; i++) {
        EXPECT_NEAR(trm.edges[i].normal.Length(), 10.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(trm.edges[i].normal.z, 0.0f, 1e-6f);
    }
    // Edge 1 runs along +x at y = 0: its normal points away from the triangle.
    EXPECT_LT(trm.edges[1].normal.y, 0.0f);
}

TEST(TraceModel, SetupBoxKeepsTheTopologyAndMovesTheShape) {
    zkTraceModel trm(BOX);
    const zkVec3 normal = trm.edges[5].normal;
    trm.SetupBox(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 1, 1)));
    EXPECT_EQ(trm.edges[5].normal, normal);
    EXPECT_EQ(trm.verts[7], zkVec3(0, 1, 1));
    EXPECT_EQ(trm.polys[1].dist, 1.0f);
    zkTraceModel copy = trm;
    EXPECT_EQ(copy.verts[7], trm.verts[7]);
}

TEST(TraceModel, EmptyMeansNoExtentOnAnyAxis) {
    zkTraceModel trm;
    trm.bounds = zkBounds(zkVec3(1, 1, 1), zkVec3(1, 1, 1));
    EXPECT_TRUE(trm.IsEmpty());
    trm.bounds.max.z = 2;
    EXPECT_FALSE(trm.IsEmpty());
}

}  // namespace
