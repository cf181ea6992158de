/*
 * Checks zkFrustum's containment, corner, far-plane fitting, plane-side, clipping, overlap and
 * box-projection methods against hand-worked values and against slower reference answers computed
 * in double. The randomized tests share a pattern: a seeded generator builds a frustum, a
 * reference answer is worked out from its planes or corners, and the float result has to agree.
 * Cases too close to a boundary for float to decide are skipped or left unjudged. Where outcomes
 * are counted, a closing minimum makes sure that enough cases of the wanted kind were really
 * tested. In the frustum's own frame x is depth, y is left and z is up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "baselib/geometry/Frustum.h"
#include "tests/baselib/geometry/GeometryTestSupport.h"

namespace {

// A finite marker and not an IEEE infinity. LocalLineScales is expected to give it back exactly,
// so the value has to match the one used there.
constexpr float INF = 1e30f;

// --- shape and corners ---

TEST(FrustumShapeTest, PointInsideOfTheExamples) {
    const zkFrustum f = ExampleFrustum();
    // A point exactly on the far plane counts as inside, so the plane comparisons have to include
    // equality.
    EXPECT_TRUE(f.PointInside(zkVec3(100, 0, 0)));
    // At depth 50 the half width is 50 * 50 / 100 = 25 and the half height 25 * 50 / 100 = 12.5,
    // so this point sits on an edge.
    EXPECT_TRUE(f.PointInside(zkVec3(50, 25, 12.5f)));  // on the left and up planes
    EXPECT_FALSE(f.PointInside(zkVec3(0.5f, 0, 0)));
    EXPECT_FALSE(f.PointInside(zkVec3(101, 0, 0)));
    EXPECT_FALSE(f.PointInside(zkVec3(50, 25.01f, 0)));
    EXPECT_FALSE(f.PointInside(zkVec3(50, 0, -12.51f)));
}

TEST(FrustumShapeTest, PointInsideAgreesWithThePlanesOnRandomFrusta) {
    GeometryRandom random(31);
    int inside = 0;
    for (int trial = 0; trial < 3000; trial++) {
        const zkFrustum f = random.Frustum(100);
        // The ranges reach past the frustum on each axis, and y and z are not scaled down with
        // depth, so samples fall both inside and outside.
        const dvec3 local(random.Uniform(-0.2, 1.2) * f.farDist, random.Uniform(-1.2, 1.2) * f.farLeft,
                          random.Uniform(-1.2, 1.2) * f.farUp);
        const dvec3 world = FrustumWorld(f, local);
        // The margin is taken from the position after rounding to float, because that is the point
        // PointInside receives. It is positive inside and negative outside.
        const double margin = FrustumMargin(f, FrustumLocal(f, dvec3(world.ToVec3())));
        // Near a plane, float rounding alone could flip the answer, so such points prove nothing.
        if (std::fabs(margin) < 1e-3 * f.farDist) {
            continue;
        }
        inside += margin > 0;
        EXPECT_EQ(f.PointInside(world.ToVec3()), margin > 0) << "trial " << trial;
    }
    EXPECT_GT(inside, 300);
}

// Pins down the two corner orders. In the indexed order bit 0 picks the sign of up and bit 1 the
// sign of left, with i + 4 as the far corner of near corner i. For example, index 1 is (-left,
// +up) and index 2 is (+left, -up). The loop order walks around the rectangle instead, so
// neighbours in it share an edge.
TEST(FrustumShapeTest, CornerOrdersOfTheExample) {
    const zkFrustum f = ExampleFrustum();
    zkVec3 loop[8];
    f.ToPoints(loop);
    EXPECT_EQ(loop[0], zkVec3(1, 0.5f, 0.25f));
    EXPECT_EQ(loop[6], zkVec3(100, -50, -25));

    zkVec3 indexed[8], vecs[4];
    f.IndexedCornerPoints(indexed, vecs);
    EXPECT_EQ(indexed[3], zkVec3(1, 0.5f, 0.25f));
    EXPECT_EQ(indexed[4], zkVec3(100, -50, -25));
    // The example frustum has its origin at zero, so these vectors coincide with indexed corners 4
    // to 7.
    EXPECT_EQ(vecs[0], zkVec3(100, -50, -25));
    EXPECT_EQ(vecs[1], zkVec3(100, -50, 25));
    EXPECT_EQ(vecs[2], zkVec3(100, 50, -25));
    EXPECT_EQ(vecs[3], zkVec3(100, 50, 25));

    // Loop corner i is the index corner with the same signs.
    const int loopToIndex[4] = {3, 1, 0, 2};
    // Loop corner 1 is (-left, +up), which has only bit 0 set and so maps to index 1. Loop corner
    // 3 is (+left, -up) and maps to index 2.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(loop[i], indexed[loopToIndex[i]]);
        EXPECT_EQ(loop[i + 4], indexed[loopToIndex[i] + 4]);
    }
}

TEST(FrustumShapeTest, CornersOfARotatedFrustumLieOnItsPlanes) {
    GeometryRandom random(8);
    for (int trial = 0; trial < 50; trial++) {
        const zkFrustum f = random.Frustum(50);
        zkVec3 points[8];
        f.ToPoints(points);
        // Signs of left and up in loop order, repeated for the near four and the far four corners.
        const double signY[4] = {1, -1, -1, 1};
        const double signZ[4] = {1, 1, -1, -1};
        for (int i = 0; i < 8; i++) {
            const dvec3 local = FrustumLocal(f, dvec3(points[i]));
            const double depth = i < 4 ? f.nearDist : f.farDist;
            // Rounding error in a world position grows with the size of its coordinates, so the
            // tolerance scales with the origin as well as with the depth.
            const double tol = 1e-4 * (std::fabs(f.origin.x) + std::fabs(f.origin.y) + std::fabs(f.origin.z) + depth + 1);
            EXPECT_NEAR(local.x, depth, tol);
            // The cross-section grows linearly from zero at the origin, so the half width at a
            // given depth is farLeft * depth / farDist.
            EXPECT_NEAR(local.y, signY[i % 4] * f.farLeft * depth / f.farDist, tol);
            EXPECT_NEAR(local.z, signZ[i % 4] * f.farUp * depth / f.farDist, tol);
        }
    }
}

TEST(FrustumShapeTest, ClippedCornerPointsScaleTheFarCorners) {
    const zkFrustum f = ExampleFrustum();
    // The last fraction is above 1 to show that the corner is extended past the far plane and not
    // clamped to it.
    const float fractions[4] = {1.0f, 0.5f, 0.25f, 2.0f};
    zkVec3 clipped[8], loop[8];
    f.ClippedCornerPoints(fractions, clipped);
    f.ToPoints(loop);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(clipped[i], loop[i]);
        // Scaling the corner position itself is valid here because the origin is zero. Corner 5 is
        // (100, -50, 25) * 0.5 = (50, -25, 12.5).
        EXPECT_EQ(clipped[i + 4], loop[i + 4] * fractions[i]);
    }
}

// --- far plane fitting ---

TEST(FrustumFitTest, BoundsBeforeTheNearPlaneGiveNearPlusOne) {
    zkFrustum f = ExampleFrustum();
    f.nearDist = 10.0f;
    const zkBounds bounds(zkVec3(2, -1, -1), zkVec3(5, 1, 1));
    EXPECT_FALSE(f.FitFarToBounds(bounds));
    // The deepest corner is at x = 5, in front of the near plane at 10, so the far plane falls
    // back to 10 + 1 = 11.
    EXPECT_EQ(f.farDist, 11.0f);
    EXPECT_EQ(f.invFarDist, 1.0f / 11.0f);
    // The side planes must keep their slope when the far plane moves, so the half width shrinks
    // from 50 to about 5.5. The ratio is formed first, as the exact comparison depends on the
    // order of the float operations.
    EXPECT_EQ(f.farLeft, 50.0f * (11.0f / 100.0f));
    EXPECT_EQ(f.farUp, 25.0f * (11.0f / 100.0f));

    // Bounds reaching exactly the near plane still leave room beyond it: a far
    // plane on the near plane would make an empty frustum.
    zkFrustum touching = ExampleFrustum();
    touching.nearDist = 5.0f;
    EXPECT_FALSE(touching.FitFarToBounds(bounds));
    EXPECT_EQ(touching.farDist, 6.0f);
}

TEST(FrustumFitTest, FarPlaneMovesToTheDeepestCorner) {
    GeometryRandom random(41);
    for (int trial = 0; trial < 500; trial++) {
        zkFrustum f = random.Frustum(20);
        // Taken before the fit, which changes the frustum in place, so that the opening angle can
        // be compared afterwards.
        const float slopeLeft = f.farLeft / f.farDist;
        const bool useBox = trial % 2 == 1;
        const zkBox box = random.Box(60, 0.5, 20);
        const zkVec3 a = random.Point(60), b = random.Point(60);
        // Sorting the two random points per component gives bounds with min <= max on each axis.
        const zkBounds bounds(zkVec3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                              zkVec3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
        std::array<dvec3, 8> corners;
        if (useBox) {
            corners = BoxCornersDouble(box);
        } else {
            // Written as an unrotated box with centre and half size, the bounds can use the same
            // double-precision corner helper as the box case.
            corners = BoxCornersDouble(zkBox((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f, mat3Identity));
        }
        double deepest = -1e300;
        for (const dvec3& c : corners) {
            deepest = std::max(deepest, FrustumLocal(f, c).x);
        }
        const float nearDist = f.nearDist;
        const bool fitted = useBox ? f.FitFarToBox(box) : f.FitFarToBounds(bounds);
        const double tol = 1e-3 * (1 + std::fabs(deepest));
        // When the deepest corner lies within the tolerance of the near plane, either return value
        // is accepted. The checks on the inverse distance and the slope below still apply.
        if (deepest > nearDist + tol) {
            EXPECT_TRUE(fitted) << "trial " << trial;
            EXPECT_NEAR(f.farDist, deepest, tol) << "trial " << trial;
        } else if (deepest < nearDist - tol) {
            EXPECT_FALSE(fitted) << "trial " << trial;
            EXPECT_EQ(f.farDist, nearDist + 1.0f);
        }
        EXPECT_EQ(f.invFarDist, 1.0f / f.farDist);
        EXPECT_NEAR(f.farLeft / f.farDist, slopeLeft, 1e-5 * slopeLeft);
    }
}

// --- plane side ---

TEST(FrustumPlaneSideTest, Examples) {
    const zkFrustum f = ExampleFrustum();
    // Distances to this plane run from 1 - 200 = -199 at the near end to 100 - 200 = -100 at the
    // far end, so the whole frustum is behind it.
    EXPECT_EQ(f.PlaneSide(zkPlane(1, 0, 0, -200), 0.0f), PLANESIDE_BACK);
    EXPECT_EQ(f.PlaneSide(zkPlane(1, 0, 0, -0.5f), 0.0f), PLANESIDE_FRONT);
    EXPECT_EQ(f.PlaneSide(zkPlane(1, 0, 0, -50), 0.0f), PLANESIDE_CROSS);
    // A plane facing away: the frustum is behind it.
    EXPECT_EQ(f.PlaneSide(zkPlane(-1, 0, 0, 0.5f), 0.0f), PLANESIDE_BACK);
    // Epsilon is compared as given on both sides.
    EXPECT_EQ(f.PlaneSide(zkPlane(1, 0, 0, -0.5f), 1.0f), PLANESIDE_CROSS);
    // With distances from -199 to -100, the largest is not below -101, so the result is a
    // crossing. Comparing the back side with a negated epsilon would report it as behind.
    EXPECT_EQ(f.PlaneSide(zkPlane(1, 0, 0, -200), -101.0f), PLANESIDE_CROSS);
}

TEST(FrustumPlaneSideTest, SignBitCornerChoiceFindsTheExtremeCorners) {
    GeometryRandom random(51);
    // Indexed directly by the returned side, so the PLANESIDE values used here have to stay within
    // 0 to 3.
    int counts[4] = {0, 0, 0, 0};
    for (int trial = 0; trial < 3000; trial++) {
        const zkFrustum f = random.Frustum(100);
        zkVec3 points[8], vecs[4];
        f.IndexedCornerPoints(points, vecs);
        // Some planes are exactly axial in the frustum's frame, so that
        // products of exactly zero (and their signs) take part.
        zkVec3 normal = random.UnitVector().ToVec3();
        if (trial % 4 == 0) {
            normal = f.axis[random.Int(0, 2)] * (random.Int(0, 1) ? 1.0f : -1.0f);
        }
        // Planes pass near a corner of the frustum, so that all three results turn up often enough
        // for the counts at the end.
        const zkVec3 through = points[random.Int(0, 7)] + random.Point(20);
        const zkPlane plane(normal, -(normal * through));
        const float epsilon = trial % 3 == 0 ? 0.5f : 0.0f;
        double lo = 1e300, hi = -1e300;
        for (const zkVec3& p : points) {
            // The reference takes the smallest and largest distance over all eight corners, while
            // PlaneSide is meant to find the same extremes by choosing corners from sign bits.
            const double d = double(plane.a) * p.x + double(plane.b) * p.y + double(plane.c) * p.z + plane.d;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // The plane's d can be large next to the distances it is added to, and its rounding error
        // grows with it, so the skipped band does too.
        const double tol = 1e-3 * (1 + std::fabs(plane.d));
        if (std::fabs(lo - epsilon) < tol || std::fabs(hi - epsilon) < tol) {
            continue;
        }
        const int expected = lo > epsilon ? PLANESIDE_FRONT : (hi < epsilon ? PLANESIDE_BACK : PLANESIDE_CROSS);
        const int side = f.PlaneSide(plane, epsilon);
        counts[side]++;
        EXPECT_EQ(side, expected) << "trial " << trial;
    }
    EXPECT_GT(counts[PLANESIDE_FRONT], 100);
    EXPECT_GT(counts[PLANESIDE_BACK], 100);
    EXPECT_GT(counts[PLANESIDE_CROSS], 100);
}

// --- segments and lines in local space ---

// Whether the segment a-b meets the frustum with its planes moved by
// `offset` (positive moves them inwards), in double.
bool SegmentMeets(const zkFrustum& f, const dvec3& a, const dvec3& b, double offset, bool line = false) {
    std::vector<dplane> planes = FrustumLocalPlanes(f);
    // Inside is where normal * p + d >= 0, so lowering d moves a plane inwards. The normals need
    // not be unit length: for one of length 2, an offset of 0.5 must lower d by 1 to move the
    // plane by 0.5.
    for (dplane& p : planes) {
        p.d -= offset * p.normal.Length();
    }
    double t0 = line ? -1e300 : 0.0, t1 = line ? 1e300 : 1.0;
    // With b - a as the direction, t = 0 is a and t = 1 is b. Clipping narrows that range plane by
    // plane and reports whether anything is left.
    return ClipLineToPlanes(planes, a, b - a, t0, t1);
}

TEST(FrustumLocalTest, SegmentTouchesAgreesWithClippingInDouble) {
    GeometryRandom random(61);
    int touching = 0, missing = 0;
    for (int trial = 0; trial < 4000; trial++) {
        zkFrustum f = random.Frustum(0);
        auto localPoint = [&]() {
            return dvec3(random.Uniform(-0.3, 1.3) * f.farDist, random.Uniform(-1.5, 1.5) * f.farLeft,
                         random.Uniform(-1.5, 1.5) * f.farUp);
        };
        const zkVec3 a = localPoint().ToVec3();
        // Short and long segments, some wholly inside.
        const zkVec3 b = trial % 3 == 0 ? a + random.Point(f.farDist * 0.05) : localPoint().ToVec3();
        const double tol = 1e-3 * f.farDist;
        const bool result = f.LocalSegmentTouches(a, b);
        // A segment that meets even the frustum shrunk by the tolerance has to touch, and one that
        // misses even the enlarged frustum has to miss. Results in between are not judged, as
        // float may go either way there.
        if (SegmentMeets(f, dvec3(a), dvec3(b), tol)) {
            touching++;
            EXPECT_TRUE(result) << "trial " << trial;
        } else if (!SegmentMeets(f, dvec3(a), dvec3(b), -tol)) {
            missing++;
            EXPECT_FALSE(result) << "trial " << trial;
        }
    }
    EXPECT_GT(touching, 500);
    EXPECT_GT(missing, 500);
}

// A near distance of zero extends the volume to its apex: the segment from depth 0.5 to 0.6 then
// lies inside, while one behind the apex still has to miss.
TEST(FrustumLocalTest, SegmentTouchesWithoutANearPlane) {
    zkFrustum f = ExampleFrustum();
    f.nearDist = 0.0f;
    EXPECT_TRUE(f.LocalSegmentTouches(zkVec3(0.5f, 0, 0), zkVec3(0.6f, 0, 0)));
    EXPECT_FALSE(f.LocalSegmentTouches(zkVec3(-1, 0, 0), zkVec3(-0.5f, 0, 0)));
    // With a near plane the same short segment before it misses.
    f.nearDist = 1.0f;
    EXPECT_FALSE(f.LocalSegmentTouches(zkVec3(0.5f, 0, 0), zkVec3(0.6f, 0, 0)));
    EXPECT_TRUE(f.LocalSegmentTouches(zkVec3(0.5f, 0, 0), zkVec3(1.5f, 0, 0)));
}

TEST(FrustumLocalTest, LineScalesSkipTheMissingNearPlane) {
    zkFrustum f = ExampleFrustum();
    float s1, s2;
    f.LocalLineScales(zkVec3(-10, 0, 0), zkVec3(1, 0, 0), s1, s2);
    // The scales are multiples of the direction vector: from x = -10 the near plane is (1 + 10) /
    // 1 = 11 steps away and the far plane (100 + 10) / 1 = 110.
    EXPECT_EQ(s1, 11.0f);  // the near plane at x = 1
    EXPECT_EQ(s2, 110.0f);
    f.nearDist = 0.0f;
    f.LocalLineScales(zkVec3(-10, 0, 0), zkVec3(1, 0, 0), s1, s2);
    EXPECT_EQ(s1, 10.0f);  // the side planes meet at the apex
    EXPECT_EQ(s2, 110.0f);
    f.LocalLineScales(zkVec3(-10, 200, 0), zkVec3(1, 0, 0), s1, s2);
    // At y = 200 the line would pass the left plane only at depth 400, beyond the far plane at
    // 100, so nothing is left of it. A miss is reported as an inverted range, with s1 greater than
    // s2.
    EXPECT_EQ(s1, INF);
    EXPECT_EQ(s2, -INF);
}

TEST(FrustumLocalTest, LineScalesAgreeWithClippingInDouble) {
    GeometryRandom random(71);
    int hits = 0;
    for (int trial = 0; trial < 2000; trial++) {
        zkFrustum f = random.Frustum(0);
        const dvec3 a(random.Uniform(-0.5, 1.5) * f.farDist, random.Uniform(-2, 2) * f.farLeft,
                      random.Uniform(-2, 2) * f.farUp);
        // Aiming at a point around the middle of the frustum makes enough of the lines hit it.
        const dvec3 target(random.Uniform(0, 1) * f.farDist, random.Uniform(-0.5, 0.5) * f.farLeft,
                           random.Uniform(-0.5, 0.5) * f.farUp);
        const zkVec3 start = a.ToVec3();
        // The direction is left unnormalized, so the double-precision t values and the returned
        // scales are in the same unit and can be compared directly.
        const zkVec3 dir = (target - a).ToVec3();
        double t0 = -1e300, t1 = 1e300;
        // Lines that only graze the frustum are dropped too, since their entry and exit points
        // shift a lot with small rounding errors.
        if (!ClipLineToPlanes(FrustumLocalPlanes(f), dvec3(start), dvec3(dir), t0, t1) || t1 - t0 < 1e-3) {
            continue;
        }
        hits++;
        float s1, s2;
        f.LocalLineScales(start, dir, s1, s2);
        EXPECT_NEAR(s1, t0, 1e-4 * (1 + std::fabs(t0))) << "trial " << trial;
        EXPECT_NEAR(s2, t1, 1e-4 * (1 + std::fabs(t1))) << "trial " << trial;
    }
    EXPECT_GT(hits, 1000);
}

// --- frustum against frustum ---

TEST(FrustumTouchTest, CrossingThinFrustaTouchWithoutCornersInside) {
    // Two long, thin frusta crossing like the arms of a plus sign.
    const zkFrustum a = MakeFrustum(zkVec3(-100, 0, 0), mat3Identity, 1, 200, 1, 1);
    const zkMat3 alongY(0, 1, 0, -1, 0, 0, 0, 0, 1);
    const zkFrustum b = MakeFrustum(zkVec3(0, -100, 0), alongY, 1, 200, 1, 1);
    zkVec3 pa[8], pb[8];
    a.ToPoints(pa);
    b.ToPoints(pb);
    for (int i = 0; i < 8; i++) {
        // Asserts the premise of the test: with no corner of either inside the other, checking
        // corners alone cannot find the contact.
        ASSERT_FALSE(b.PointInside(pa[i]));
        ASSERT_FALSE(a.PointInside(pb[i]));
    }
    EXPECT_TRUE(a.TouchesFrustum(b));
    EXPECT_TRUE(b.TouchesFrustum(a));

    // Lifted clear of the first, the second no longer touches it.
    const zkFrustum above = MakeFrustum(zkVec3(0, -100, 5), alongY, 1, 200, 1, 1);
    EXPECT_FALSE(a.TouchesFrustum(above));
    EXPECT_FALSE(above.TouchesFrustum(a));
}

TEST(FrustumTouchTest, FrustumBeyondOneSidePlaneIsOutside) {
    const zkFrustum f = ExampleFrustum();
    // Looking along +x from beside the left plane, wholly beyond it.
    const zkFrustum beside = MakeFrustum(zkVec3(10, 60, 0), mat3Identity, 1, 50, 5, 5);
    EXPECT_FALSE(f.TouchesFrustum(beside));
    // Wholly contained, so no edges cross a surface. Containment has to count as touching
    // whichever frustum is asked.
    const zkFrustum inside = MakeFrustum(zkVec3(10, 0, 0), mat3Identity, 1, 50, 5, 5);
    EXPECT_TRUE(f.TouchesFrustum(inside));
    EXPECT_TRUE(inside.TouchesFrustum(f));
}

// Separation of two frusta along the separating-axis candidates (face
// normals and edge-direction cross products), in double: positive when
// separated by that much, negative when overlapping on every axis.
double FrustumSeparation(const zkFrustum& a, const zkFrustum& b) {
    const std::array<dvec3, 8> ca = FrustumCornersDouble(a);
    const std::array<dvec3, 8> cb = FrustumCornersDouble(b);
    auto edgeDirs = [](const std::array<dvec3, 8>& c) {
        // Index order: corners i and i + 4 are a side edge; 0-1 is along z, 0-2 along y.
        return std::vector<dvec3>{c[4] - c[0], c[5] - c[1], c[6] - c[2], c[7] - c[3], c[5] - c[4], c[6] - c[4]};
    };
    // Face normals from a side edge and a far edge each, so that frusta
    // without a near plane (all near corners at the apex) keep them.
    auto faceNormals = [](const std::array<dvec3, 8>& c) {
        return std::vector<dvec3>{
            (c[5] - c[4]).Cross(c[6] - c[4]),  // near and far
            (c[5] - c[4]).Cross(c[4] - c[0]),  // -y
            (c[7] - c[6]).Cross(c[6] - c[2]),  // +y
            (c[6] - c[4]).Cross(c[4] - c[0]),  // -z
            (c[7] - c[5]).Cross(c[5] - c[1]),  // +z
        };
    };
    // Two convex polyhedra are disjoint exactly when one of these axes separates them: 5 face
    // normals from each frustum and 6 * 6 = 36 edge cross products, 46 candidates in total.
    std::vector<dvec3> axes = faceNormals(ca);
    for (const dvec3& n : faceNormals(cb)) {
        axes.push_back(n);
    }
    for (const dvec3& ea : edgeDirs(ca)) {
        for (const dvec3& eb : edgeDirs(cb)) {
            axes.push_back(ea.Cross(eb));
        }
    }
    double separation = -1e300;
    for (const dvec3& axis : axes) {
        const double len = axis.Length();
        // Parallel edges have a cross product of about zero, which gives no direction and would
        // make the divisions below meaningless.
        if (len < 1e-9) {
            continue;
        }
        double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
        for (const dvec3& p : ca) {
            // Dividing by the axis length turns the projections into real distances, so that
            // results from different axes can be compared.
            minA = std::min(minA, p.Dot(axis) / len);
            maxA = std::max(maxA, p.Dot(axis) / len);
        }
        for (const dvec3& p : cb) {
            minB = std::min(minB, p.Dot(axis) / len);
            maxB = std::max(maxB, p.Dot(axis) / len);
        }
        // At most one of the two differences is positive, so the sign of an axis does not matter.
        // Intervals 0 to 4 and 6 to 9 give max(6 - 4, 0 - 9) = 2, a gap of 2. The maximum over the
        // axes is kept because a single separating axis is enough.
        separation = std::max(separation, std::max(minB - maxA, minA - maxB));
    }
    return separation;
}

TEST(FrustumTouchTest, AgreesWithSeparatingAxesOnRandomFrusta) {
    GeometryRandom random(81);
    int touching = 0, apart = 0;
    for (int trial = 0; trial < 3000; trial++) {
        const zkFrustum a = random.Frustum(150);
        const zkFrustum b = random.Frustum(150);
        const double separation = FrustumSeparation(a, b);
        if (std::fabs(separation) < 0.05) {
            continue;
        }
        const bool expected = separation < 0.0;
        touching += expected;
        apart += !expected;
        EXPECT_EQ(a.TouchesFrustum(b), expected) << "trial " << trial << " separation " << separation;
        // The overlap is symmetric, so the answer must not depend on which frustum makes the call.
        EXPECT_EQ(b.TouchesFrustum(a), expected) << "trial " << trial;
    }
    EXPECT_GT(touching, 500);
    EXPECT_GT(apart, 500);
}

// --- frustum around a box ---

TEST(FrustumFromBoxTest, AxialBoxOnTheViewAxis) {
    zkFrustum f;
    const zkBox box(zkVec3(10, 0, 0), zkVec3(1, 2, 3), mat3Identity);
    ASSERT_TRUE(f.FromBoxProjection(box, zkVec3(0, 0, 0), 100.0f));
    EXPECT_EQ(f.origin, zkVec3(0, 0, 0));
    EXPECT_EQ(f.axis, mat3Identity);
    // The box's nearest face is at 10 - 1 = 9. The steepest slopes to its corners occur there, 2 /
    // 9 to the left and 3 / 9 up, and are carried out to the far distance of 100.
    EXPECT_EQ(f.nearDist, 9.0f);
    EXPECT_EQ(f.farDist, 100.0f);
    EXPECT_EQ(f.invFarDist, 1.0f / 100.0f);
    EXPECT_EQ(f.farLeft, 100.0f * (2.0f / 9.0f));
    EXPECT_EQ(f.farUp, 100.0f * (3.0f / 9.0f));
}

TEST(FrustumFromBoxTest, FailsForOriginsInsideOrTooCloseToTheBox) {
    const zkBox box(zkVec3(10, 5, 0), zkVec3(0.5f, 0.5f, 0.5f), mat3Identity);
    // Starts from a filled-in frustum so that the zeros below show that a failed call resets these
    // fields and does not leave old values behind.
    zkFrustum f = ExampleFrustum();
    EXPECT_FALSE(f.FromBoxProjection(box, box.center, 100.0f));
    EXPECT_EQ(f.nearDist, 0.0f);
    EXPECT_EQ(f.farDist, 0.0f);
    EXPECT_EQ(f.invFarDist, 0.0f);
    EXPECT_FALSE(f.FromBoxProjection(box, box.center + zkVec3(0.2f, 0, 0), 100.0f));
    // The nearest corner at depth 0.9, then 1.5.
    EXPECT_FALSE(f.FromBoxProjection(box, box.center - zkVec3(1.4f, 0, 0), 100.0f));
    EXPECT_TRUE(f.FromBoxProjection(box, box.center - zkVec3(2.0f, 0, 0), 100.0f));
    EXPECT_FLOAT_EQ(f.nearDist, 1.5f);
}

TEST(FrustumFromBoxTest, EnclosesRandomBoxesTightly) {
    GeometryRandom random(91);
    int built = 0;
    for (int trial = 0; trial < 1000; trial++) {
        const zkBox box = random.Box(50, 0.5, 15);
        // Distances start at 5, which can be inside or close to a larger box, so the failure
        // branch may be taken as well.
        const zkVec3 origin = box.center + (random.UnitVector() * random.Uniform(5, 200)).ToVec3();
        zkFrustum f;
        if (!f.FromBoxProjection(box, origin, 500.0f)) {
            // Only when some corner comes within 1 unit of depth along the
            // direction to the box; the corners in double tell.
            double nearest = 1e300;
            const dvec3 dir = dvec3(box.center - origin) * (1.0 / dvec3(box.center - origin).Length());
            for (const dvec3& c : BoxCornersDouble(box)) {
                nearest = std::min(nearest, (c - dvec3(origin)).Dot(dir));
            }
            // The limit has slack that grows with the box: half sizes of 5, 5 and 5 allow a
            // nearest depth of up to 1 + 0.2 * 15 = 4.
            EXPECT_LT(nearest, 1.0 + 0.2 * (box.extents.x + box.extents.y + box.extents.z)) << "trial " << trial;
            // A failed build leaves farDist at zero, so the slopes below could not be computed.
            continue;
        }
        built++;
        double minDepth = 1e300, maxSlopeY = 0, maxSlopeZ = 0;
        for (const dvec3& c : BoxCornersDouble(box)) {
            const dvec3 local = FrustumLocal(f, c);
            minDepth = std::min(minDepth, local.x);
            maxSlopeY = std::max(maxSlopeY, std::fabs(local.y / local.x));
            maxSlopeZ = std::max(maxSlopeZ, std::fabs(local.z / local.x));
        }
        // Matching the extremes of the corners from both sides checks two things at once: the
        // frustum is large enough to hold the box, and no wider or nearer than it needs to be.
        EXPECT_NEAR(f.nearDist, minDepth, 1e-3 * (1 + minDepth)) << "trial " << trial;
        EXPECT_NEAR(f.farLeft / f.farDist, maxSlopeY, 1e-4 * (1 + maxSlopeY)) << "trial " << trial;
        EXPECT_NEAR(f.farUp / f.farDist, maxSlopeZ, 1e-4 * (1 + maxSlopeZ)) << "trial " << trial;
        // The frame is orthonormal.
        EXPECT_NEAR(f.axis[0] * f.axis[1], 0.0f, 1e-5f);
        EXPECT_NEAR(f.axis[2].Length(), 1.0f, 1e-5f);
    }
    EXPECT_GT(built, 500);
}

}  // namespace
