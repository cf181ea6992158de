/*
 * Exercises a 2D convex outline of fixed capacity: filling it, its bounds, point containment,
 * growing it by a distance or a box, and cutting it with a line. Most tests start from a clockwise
 * square and compare with numbers worked out by hand. Corner order matters throughout, because
 * edge normals must point outwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/geometry/Winding2D.h"

namespace {

// The unit square, clockwise (outward edge normals).
zkWinding2D Square(float size) {
    // Edge 0 is the side x = 0 and edge 2 the side x = size; the ray test depends on this order.
    zkWinding2D w;
    w.AddPoint(zkVec2(0, 0));
    w.AddPoint(zkVec2(0, size));
    w.AddPoint(zkVec2(size, size));
    w.AddPoint(zkVec2(size, 0));
    return w;
}

}  // namespace

TEST(Winding2DTest, PointsAndBounds) {
    zkWinding2D w;
    zkVec2 bounds[2];
    w.GetBounds(bounds);
    // With no points the bounds stay inverted, and with no edges nothing can reject a point.
    EXPECT_EQ(bounds[0].x, 1e30f);
    EXPECT_EQ(bounds[1].y, -1e30f);
    EXPECT_TRUE(w.PointInside(zkVec2(100, 100), 0.0f));
    for (int i = 0; i < zkWinding2D::MAX_POINTS; i++) {
        EXPECT_TRUE(w.AddPoint(zkVec2(static_cast<float>(i), 0)));
    }
    EXPECT_FALSE(w.AddPoint(zkVec2(0, 0)));
    w = Square(2);
    w.GetBounds(bounds);
    EXPECT_EQ(bounds[0].x, 0.0f);
    EXPECT_EQ(bounds[1].y, 2.0f);
    EXPECT_TRUE(w.PointInside(zkVec2(1, 1), 0.0f));
    // A point on an edge is inside even at epsilon 0; 2.05 lies 0.05 outside, within 0.1.
    EXPECT_TRUE(w.PointInside(zkVec2(2, 1), 0.0f));
    EXPECT_FALSE(w.PointInside(zkVec2(2.1f, 1), 0.0f));
    EXPECT_TRUE(w.PointInside(zkVec2(2.05f, 1), 0.1f));
}

TEST(Winding2DTest, ExpandMovesEdgesOut) {
    zkWinding2D w = Square(2);
    w.Expand(0.5f);
    EXPECT_FLOAT_EQ(w[0].x, -0.5f);
    EXPECT_FLOAT_EQ(w[0].y, -0.5f);
    EXPECT_FLOAT_EQ(w[2].x, 2.5f);
    EXPECT_FLOAT_EQ(w[2].y, 2.5f);
}

TEST(Winding2DTest, ExpandForAxialBoxIsTheMinkowskiSum) {
    zkWinding2D w = Square(2);
    // The square's 0 to 2 becomes -1 to 3 in x and -0.5 to 2.5 in y.
    const zkVec2 box[2] = {zkVec2(-1, -0.5f), zkVec2(1, 0.5f)};
    w.ExpandForAxialBox(box);
    ASSERT_EQ(w.GetNumPoints(), 4);
    zkVec2 bounds[2];
    w.GetBounds(bounds);
    EXPECT_NEAR(bounds[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(bounds[0].y, -0.5f, 1e-5f);
    EXPECT_NEAR(bounds[1].x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds[1].y, 2.5f, 1e-5f);
    // A diamond gets axial bevels where its normals change sign.
    zkWinding2D diamond;
    diamond.AddPoint(zkVec2(0, -1));
    diamond.AddPoint(zkVec2(-1, 0));
    diamond.AddPoint(zkVec2(0, 1));
    diamond.AddPoint(zkVec2(1, 0));
    diamond.ExpandForAxialBox(box);
    // Four slanted edges plus four bevels. Without bevels the corners would reach 2.5 in x and y
    // instead of 2 and 1.5.
    EXPECT_EQ(diamond.GetNumPoints(), 8);
    diamond.GetBounds(bounds);
    EXPECT_NEAR(bounds[1].x, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds[1].y, 1.5f, 1e-5f);
}

TEST(Winding2DTest, ExpandForAxialBoxNeverGrowsPastCapacity) {
    zkWinding2D circle;
    for (int i = 0; i < zkWinding2D::MAX_POINTS; i++) {
        const float a = -static_cast<float>(i) * 6.2831855f / zkWinding2D::MAX_POINTS + 0.1f;
        circle.AddPoint(zkVec2(10.0f * std::cos(a), 10.0f * std::sin(a)));
    }
    const zkVec2 box[2] = {zkVec2(-1, -1), zkVec2(1, 1)};
    circle.ExpandForAxialBox(box);
    // The winding was full before the call, so bevels cannot simply be appended.
    EXPECT_LE(circle.GetNumPoints(), zkWinding2D::MAX_POINTS);
    EXPECT_GE(circle.GetNumPoints(), 12);
}

TEST(Winding2DTest, RayIntersection) {
    const zkWinding2D w = Square(2);
    float s1 = -1, s2 = -1;
    int edges[2] = {-1, -1};
    ASSERT_TRUE(w.RayIntersection(zkVec2(-1, 1), zkVec2(1, 0), s1, s2, edges));
    EXPECT_FLOAT_EQ(s1, 1.0f);
    EXPECT_FLOAT_EQ(s2, 3.0f);
    EXPECT_EQ(edges[0], 0);
    EXPECT_EQ(edges[1], 2);
    EXPECT_TRUE(w.RayIntersection(zkVec2(1, 1), zkVec2(0, 2), s1, s2));
    // From the centre the line meets the edges at 0.5 and -0.5; either may come first.
    EXPECT_FLOAT_EQ(std::fabs(s1), 0.5f);
    // Touching only a vertex (within 0.1) is no intersection.
    EXPECT_FALSE(w.RayIntersection(zkVec2(-1, 1), zkVec2(1, -1), s1, s2, edges));
    EXPECT_FALSE(w.RayIntersection(zkVec2(-1, 5), zkVec2(1, 0), s1, s2));
}
