/*
 * Checks cleared and zero bounds, the scales at which a line enters and leaves a box, and the
 * fixed order of a box's eight corners. Small cases have answers worked out by hand, while the
 * random line test recomputes them in double. The corner tests hold ToPoints, BoxCornerPoints and
 * the boxCornerFaces table to one shared order, so changing one of them alone fails here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Box.h"
#include "baselib/geometry/Sphere.h"
#include "tests/baselib/geometry/GeometryTestSupport.h"

namespace {

// A finite value, not floating-point infinity; cleared bounds and a missed line are compared with
// it exactly.
constexpr float INF = 1e30f;

TEST(BoundsTest, ClearedBoundsBecomeTheFirstPoint) {
    zkBounds b;
    b.Clear();
    EXPECT_TRUE(b.IsCleared());
    EXPECT_EQ(b.min, zkVec3(INF, INF, INF));
    EXPECT_EQ(b.max, zkVec3(-INF, -INF, -INF));
    // Cleared bounds are inside out, with min above max, so the first point has to replace both.
    b.AddPoint(zkVec3(3, -4, 5));
    EXPECT_FALSE(b.IsCleared());
    EXPECT_EQ(b.min, zkVec3(3, -4, 5));
    EXPECT_EQ(b.max, zkVec3(3, -4, 5));
    b.AddPoint(zkVec3(-1, 2, 5));
    EXPECT_EQ(b.min, zkVec3(-1, -4, 5));
    EXPECT_EQ(b.max, zkVec3(3, 2, 5));
}

TEST(BoundsTest, BoundsZeroIsThePointAtTheOrigin) {
    EXPECT_FALSE(boundsZero.IsCleared());
    EXPECT_EQ(boundsZero.min, zkVec3(0, 0, 0));
    EXPECT_EQ(boundsZero.max, zkVec3(0, 0, 0));
}

TEST(BoundsTest, LineScalesOfTheExamples) {
    const zkBounds cube(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));
    float s1, s2;
    // The line reaches x = -1 after 4 direction lengths and x = 1 after 6. A miss shows as s1
    // above s2, as in the second case.
    cube.LineScales(zkVec3(-5, 0, 0), zkVec3(1, 0, 0), s1, s2);
    EXPECT_EQ(s1, 4.0f);
    EXPECT_EQ(s2, 6.0f);
    // Parallel to the x faces, crossing the y faces at x = -5: a miss.
    cube.LineScales(zkVec3(-5, 0, 0), zkVec3(0, 1, 0), s1, s2);
    EXPECT_EQ(s1, INF);
    EXPECT_EQ(s2, -INF);
}

TEST(BoundsTest, LineScalesCountsEdgesAndCrossingsBehindTheStart) {
    const zkBounds cube(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));
    float s1, s2;
    // Along the edge y = 1, z = 1: inclusive face tests.
    cube.LineScales(zkVec3(-5, 1, 1), zkVec3(2, 0, 0), s1, s2);
    EXPECT_EQ(s1, 2.0f);
    EXPECT_EQ(s2, 3.0f);
    cube.LineScales(zkVec3(-5, 1.0001f, 0), zkVec3(2, 0, 0), s1, s2);
    // The line passes 0.0001 outside the face y = 1. Only the order of the scales marks the miss;
    // their values are left open.
    EXPECT_GT(s1, s2);
    // Both crossings behind the start are reported as they are.
    cube.LineScales(zkVec3(5, 0, 0), zkVec3(1, 0, 0), s1, s2);
    // From x = 5 the faces lie at (-1 - 5) / 1 = -6 and (1 - 5) / 1 = -4, so a caller who wants
    // only hits ahead must look at the signs.
    EXPECT_EQ(s1, -6.0f);
    EXPECT_EQ(s2, -4.0f);
}

TEST(BoundsTest, LineScalesAgreesWithSlabsOnRandomLines) {
    GeometryRandom random(2024);
    int hits = 0;
    for (int trial = 0; trial < 2000; trial++) {
        const zkVec3 a = random.Point(10), b = random.Point(10);
        const zkBounds bounds(zkVec3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                              zkVec3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
        const zkVec3 start = random.Point(20);
        // Every other line aims at a point near the box.
        const zkVec3 dir = trial % 2 == 0 ? random.Point(10) : (a + b) * 0.5f + random.Point(2) - start;
        // Slabs in double: the parameter range inside the box.
        double t0 = -1e300, t1 = 1e300;
        double margin = 1e300;
        for (int k = 0; k < 3; k++) {
            const double lo = (double(bounds.min[k]) - start[k]) / dir[k];
            const double hi = (double(bounds.max[k]) - start[k]) / dir[k];
            // A negative direction component swaps the near and far faces, so each pair is sorted
            // before it narrows the range.
            t0 = std::max(t0, std::min(lo, hi));
            t1 = std::min(t1, std::max(lo, hi));
        }
        margin = t1 - t0;
        float s1, s2;
        bounds.LineScales(start, dir, s1, s2);
        // A margin within 0.001 of zero means the line grazes the box, where float and double may
        // disagree, so neither branch checks it.
        if (margin > 1e-3) {
            hits++;
            EXPECT_NEAR(s1, t0, 1e-3 * (1 + std::fabs(t0))) << "trial " << trial;
            EXPECT_NEAR(s2, t1, 1e-3 * (1 + std::fabs(t1))) << "trial " << trial;
        } else if (margin < -1e-3) {
            EXPECT_GT(s1, s2) << "trial " << trial;
        }
    }
    EXPECT_GT(hits, 500);
}

TEST(BoxTest, CornersOfTheExample) {
    const zkBox box(zkVec3(0, 0, 0), zkVec3(1, 2, 3), mat3Identity);
    zkVec3 points[8];
    box.ToPoints(points);
    EXPECT_EQ(points[0], zkVec3(-1, -2, -3));
    EXPECT_EQ(points[2], zkVec3(1, 2, -3));
    EXPECT_EQ(points[6], zkVec3(1, 2, 3));
    EXPECT_EQ(points[7], zkVec3(-1, 2, 3));
}

TEST(BoxTest, CornerOrderAndFaceTableAgreeOnARotatedBox) {
    GeometryRandom random(9);
    const zkBox box = random.Box(10, 1, 5);
    zkVec3 points[8];
    box.ToPoints(points);
    for (int i = 0; i < 8; i++) {
        // The face bits say on which side of each axis the corner lies.
        const int faces = boxCornerFaces[i];
        const double sx = (faces & BOXFACE_MAX_X) ? 1 : -1;
        const double sy = (faces & BOXFACE_MAX_Y) ? 1 : -1;
        const double sz = (faces & BOXFACE_MAX_Z) ? 1 : -1;
        EXPECT_EQ(faces & (BOXFACE_MIN_X | BOXFACE_MAX_X), sx > 0 ? BOXFACE_MAX_X : BOXFACE_MIN_X);
        const dvec3 expected = BoxPoint(box, sx, sy, sz);
        EXPECT_NEAR(points[i].x, expected.x, 1e-4) << "corner " << i;
        EXPECT_NEAR(points[i].y, expected.y, 1e-4) << "corner " << i;
        EXPECT_NEAR(points[i].z, expected.z, 1e-4) << "corner " << i;
    }
    // The two loops run in the same rotational order: every listed edge
    // joins corners that share exactly two faces.
    for (int i = 0; i < 4; i++) {
        const int edges[3][2] = {{i, i + 4}, {i, (i + 1) % 4}, {4 + i, 4 + (i + 1) % 4}};
        for (const auto& e : edges) {
            // In the example box above, corners 2 and 6 are (1, 2, -3) and (1, 2, 3) and share max
            // x and max y. Three pairs for each i cover all 12 edges.
            EXPECT_EQ(__builtin_popcount(boxCornerFaces[e[0]] & boxCornerFaces[e[1]]), 2);
        }
    }
    zkVec3 parts[8];
    BoxCornerPoints(box.center, box.extents, box.axis, parts);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(parts[i], points[i]);
    }
}

TEST(BoxTest, ConstantsAndLayouts) {
    EXPECT_EQ(boxZero.center, zkVec3(0, 0, 0));
    EXPECT_EQ(boxZero.extents, zkVec3(0, 0, 0));
    EXPECT_EQ(boxZero.axis, mat3Identity);
    EXPECT_EQ(sphereZero.origin, zkVec3(0, 0, 0));
    EXPECT_EQ(sphereZero.radius, 0.0f);
    // These sizes are 6, 15 and 4 floats without padding. The check runs while compiling, so an
    // added data member stops the build.
    static_assert(sizeof(zkBounds) == 24 && sizeof(zkBox) == 60 && sizeof(zkSphere) == 16);
}

}  // namespace
