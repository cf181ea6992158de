/*
 * Grows convex hulls in the plane z = 0 one point at a time, and thins out points of a winding
 * that lie too close together. The hull tests check properties rather than exact corner lists:
 * clockwise order about the normal, corners that all turn the same way, and added points lying
 * within a tolerance of the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "baselib/geometry/Winding.h"

namespace {

const zkVec3 up(0, 0, 1);

zkVec3 At(float x, float y) {
    return zkVec3(x, y, 0);
}

}  // namespace

TEST(WindingHull, FirstPointsAndDuplicates) {
    zkWinding w;  // no storage yet: the hull takes what it needs
    w.AddPointToHull(At(0, 0), up, 0.1f);
    w.AddPointToHull(At(0.05f, 0), up, 0.1f);  // within epsilon of point 0
    EXPECT_EQ(w.numPoints, 1);
    w.AddPointToHull(At(1, 0), up, 0.1f);
    EXPECT_EQ(w.numPoints, 2);
    w.AddPointToHull(At(2, 0), up, 0.1f);  // on the line: no area
    // About 0.064 from (1, 0), so it is dropped as a duplicate of that point.
    w.AddPointToHull(At(0.96f, 0.05f), up, 0.1f);
    EXPECT_EQ(w.numPoints, 2);
    w.AddPointToHull(At(0, 1), up, 0.1f);
    ASSERT_EQ(w.numPoints, 3);
    // Clockwise about the normal, whatever order the points came in.
    const zkVec3 e1 = w.p[1].ToVec3() - w.p[0].ToVec3();
    const zkVec3 e2 = w.p[2].ToVec3() - w.p[0].ToVec3();
    EXPECT_LT(e1.Cross(e2) * up, 0.0f);
    // These corners arrive clockwise already, while the ones above arrived counter-clockwise and
    // had to be reordered.
    zkWinding other;
    other.AddPointToHull(At(0, 0), up, 0.1f);
    other.AddPointToHull(At(0, 1), up, 0.1f);
    other.AddPointToHull(At(1, 0), up, 0.1f);
    ASSERT_EQ(other.numPoints, 3);
    EXPECT_LT((other.p[1].ToVec3() - other.p[0].ToVec3()).Cross(other.p[2].ToVec3() - other.p[0].ToVec3()) * up,
              0.0f);
}

TEST(WindingHull, RandomPointsGiveAConvexHullHoldingThemAll) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int trial = 0; trial < 20; trial++) {
        zkFixedWinding hull;
        std::vector<zkVec3> points;
        for (int i = 0; i < 60; i++) {
            points.push_back(At(coordinate(random), coordinate(random)));
            hull.AddPointToHull(points.back(), up, 0.1f);
        }
        ASSERT_GE(hull.numPoints, 3);
        for (const zkVec3& point : points) {
            // Wider than the 0.1 used for building, because a point slightly outside the hull may
            // be skipped rather than added.
            EXPECT_TRUE(hull.PointInsideHull(up, point, 0.2f));
        }
        for (int i = 0; i < hull.numPoints; i++) {
            const zkVec3 a = hull.p[i].ToVec3();
            const zkVec3 b = hull.p[(i + 1) % hull.numPoints].ToVec3();
            const zkVec3 c = hull.p[(i + 2) % hull.numPoints].ToVec3();
            EXPECT_LE((b - a).Cross(c - b) * up, 1e-3f) << "corner " << i;  // clockwise, convex
        }
        const int before = hull.numPoints;
        hull.AddPointToHull(At(0, 0), up, 0.1f);  // inside: no change
        EXPECT_EQ(hull.numPoints, before);
        EXPECT_FALSE(hull.PointInsideHull(up, At(100, 0), 0.1f));
    }
}

TEST(WindingHull, RemoveClosePointsComparesPointZeroWithTheLast) {
    zkWinding w;
    // The loop below writes through p directly, so the storage must exist first.
    w.Reallocate(8, false);
    const float xs[] = {0.05f, 1.0f, 1.02f, 2.0f, 3.0f, 0.0f};
    for (float x : xs) {
        w.p[w.numPoints++] = zkVec5(At(x, 0), zkVec2(0, 0));
    }
    w.RemoveClosePoints(0.1f);
    ASSERT_EQ(w.numPoints, 4);
    // 0.05 goes because the last point, 0.0, is its neighbour around the loop; 1.02 goes because
    // 1.0 precedes it.
    EXPECT_EQ(w.p[0].x, 1.0f);
    EXPECT_EQ(w.p[1].x, 2.0f);
    EXPECT_EQ(w.p[2].x, 3.0f);
    EXPECT_EQ(w.p[3].x, 0.0f);
}
