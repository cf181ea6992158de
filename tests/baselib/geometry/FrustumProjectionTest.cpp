#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Winding.h"
#include "tests/baselib/geometry/GeometryTestSupport.h"

namespace {

constexpr float INF = 1e30f;

// The projection of a world point into a frustum, when it lies in the
// pyramid of the side planes clearly in front of the apex.
bool ProjectPoint(const zkFrustum& f, const dvec3& world, dvec3& projected) {
    const dvec3 local = FrustumLocal(f, world);
    if (local.x < 0.01 * f.farDist) {
        return false;  // near the apex the side coordinates are ill-conditioned
    }
    const double y = f.farDist * local.y / (f.farLeft * local.x);
    const double z = f.farDist * local.z / (f.farUp * local.x);
    if (std::fabs(y) > 1.0 || std::fabs(z) > 1.0) {
        return false;
    }
    projected = dvec3(local.x, y, z);
    return true;
}

// Accumulates the projections of sampled points and checks a projection
// result against them: every sample inside, and (when tight) every side of
// the bounds reached by some sample.
class ProjectionSampler {
public:
    explicit ProjectionSampler(const zkFrustum& f) : frustum(f) {}

    void Add(const dvec3& world) {
        dvec3 p;
        if (!ProjectPoint(frustum, world, p)) {
            return;
        }
        count++;
        lo = dvec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = dvec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }

    // Every sampled point lies inside the bounds.
    void Check(bool result, const zkBounds& b, int trial) const {
        if (count == 0) {
            return;
        }
        ASSERT_TRUE(result) << "trial " << trial << ": sampled points lie inside";
        const double depthTol = 1e-3 * frustum.farDist;
        const double sideTol = 1e-3;
        EXPECT_LE(b.min.x, lo.x + depthTol) << "trial " << trial;
        EXPECT_GE(b.max.x, hi.x - depthTol) << "trial " << trial;
        EXPECT_LE(b.min.y, lo.y + sideTol) << "trial " << trial;
        EXPECT_GE(b.max.y, hi.y - sideTol) << "trial " << trial;
        EXPECT_LE(b.min.z, lo.z + sideTol) << "trial " << trial;
        EXPECT_GE(b.max.z, hi.z - sideTol) << "trial " << trial;
    }

    int count = 0;

private:
    const zkFrustum& frustum;
    dvec3 lo = dvec3(1e300, 1e300, 1e300);
    dvec3 hi = dvec3(-1e300, -1e300, -1e300);
};

// The bounds equal the exact projection (computed in double from the
// clipped polytope), except the depth minimum, which may reach further
// towards the origin.
void ExpectExact(const zkFrustum& f, const zkBounds& b, const dvec3& lo, const dvec3& hi, int trial) {
    const double depthTol = 1e-4 * f.farDist;
    const double sideTol = 1e-3;
    EXPECT_LE(b.min.x, lo.x + depthTol) << "trial " << trial;
    EXPECT_GE(b.min.x, 0.0f) << "trial " << trial;
    EXPECT_NEAR(b.max.x, hi.x, depthTol) << "trial " << trial;
    EXPECT_NEAR(b.min.y, lo.y, sideTol) << "trial " << trial;
    EXPECT_NEAR(b.max.y, hi.y, sideTol) << "trial " << trial;
    EXPECT_NEAR(b.min.z, lo.z, sideTol) << "trial " << trial;
    EXPECT_NEAR(b.max.z, hi.z, sideTol) << "trial " << trial;
}

// A grid over the surface of the box and random points inside it.
void SampleBox(GeometryRandom& random, const zkBox& box, ProjectionSampler& sampler) {
    const int n = 24;
    for (int face = 0; face < 6; face++) {
        for (int i = 0; i <= n; i++) {
            for (int j = 0; j <= n; j++) {
                const double u = -1.0 + 2.0 * i / n, v = -1.0 + 2.0 * j / n, w = face % 2 == 0 ? -1.0 : 1.0;
                const int axis = face / 2;
                sampler.Add(axis == 0 ? BoxPoint(box, w, u, v) : axis == 1 ? BoxPoint(box, u, w, v)
                                                                           : BoxPoint(box, u, v, w));
            }
        }
    }
    for (int i = 0; i < 500; i++) {
        sampler.Add(BoxPoint(box, random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)));
    }
}

// A box somewhere around the frustum's view: often straddling side planes.
zkBox BoxAroundView(GeometryRandom& random, const zkFrustum& f) {
    const double depth = random.Uniform(-0.2, 1.0) * f.farDist;
    const double side = std::max(depth, 1.0);
    const dvec3 center = FrustumWorld(f, dvec3(depth, random.Uniform(-1.5, 1.5) * f.farLeft * side / f.farDist,
                                               random.Uniform(-1.5, 1.5) * f.farUp * side / f.farDist));
    zkBox box = random.Box(0, 0.02 * f.farDist, 0.4 * f.farDist);
    box.center = center.ToVec3();
    return box;
}

// --- corner rays against a box ---

TEST(FrustumClipRaysTest, RaysLeaveAnEnclosingBoxThroughItsFaces) {
    const zkFrustum f = ExampleFrustum();
    const zkBox box(zkVec3(0, 0, 0), zkVec3(80, 1000, 1000), mat3Identity);
    float fractions[4];
    int planes[4];
    f.ClipRaysToBox(box, fractions, planes);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(fractions[i], 0.8f);
        EXPECT_EQ(planes[i], BOXFACE_MAX_X);
    }
    // Narrow in y: the left corners leave through max y, the right ones through min y.
    const zkBox narrow(zkVec3(0, 0, 0), zkVec3(1000, 20, 1000), mat3Identity);
    f.ClipRaysToBox(narrow, fractions, planes);
    const int expectedPlanes[4] = {BOXFACE_MAX_Y, BOXFACE_MIN_Y, BOXFACE_MIN_Y, BOXFACE_MAX_Y};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(fractions[i], 0.4f);
        EXPECT_EQ(planes[i], expectedPlanes[i]);
    }
}

TEST(FrustumClipRaysTest, NoFractionBelowTheNearPlanePlusOne) {
    zkFrustum f = ExampleFrustum();
    f.nearDist = 3.0f;
    const zkBox tiny(zkVec3(0, 0, 0), zkVec3(0.5f, 0.5f, 0.5f), mat3Identity);
    float fractions[4];
    int planes[4];
    f.ClipRaysToBox(tiny, fractions, planes);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(fractions[i], (3.0f + 1.0f) * f.invFarDist);
    }
}

TEST(FrustumClipRaysTest, AZeroComponentSkipsThatAxis) {
    const zkFrustum f = ExampleFrustum();
    // Box axis 2 is perpendicular to the corner vector (100, 50, 25) of loop
    // corner 0 (bit for bit: 50k and 25 * 2k round alike), and the frustum
    // origin lies beyond the box's +z face, where a division by the zero
    // component would win with -infinity.
    const float k = 1.0f / std::sqrt(5.0f);
    const zkMat3 axis(1, 0, 0, 0, 2 * k, k, 0, k, -2 * k);
    const zkBox box(zkVec3(0, 0, 0) - axis[2] * 30.0f, zkVec3(200, 200, 10), axis);
    float fractions[4];
    int planes[4];
    f.ClipRaysToBox(box, fractions, planes);
    EXPECT_TRUE(planes[0] == BOXFACE_MAX_X || planes[0] == BOXFACE_MAX_Y) << planes[0];
    EXPECT_TRUE(std::isfinite(fractions[0]));
    EXPECT_EQ(planes[1] & (BOXFACE_MIN_Z | BOXFACE_MAX_Z), planes[1]);  // the others cross the z slab
}

TEST(FrustumClipRaysTest, ExitPointsLieOnTheReportedFaces) {
    GeometryRandom random(101);
    int checked = 0;
    for (int trial = 0; trial < 1000; trial++) {
        const zkFrustum f = random.Frustum(20);
        zkBox box = random.Box(0, 5, 150);
        // The box contains the frustum's origin.
        box.center = (dvec3(f.origin) + dvec3(random.Point(1)) * (0.9 * std::min({box.extents.x, box.extents.y, box.extents.z}))).ToVec3();
        float fractions[4];
        int planes[4];
        f.ClipRaysToBox(box, fractions, planes);
        const double signY[4] = {1, -1, -1, 1};
        const double signZ[4] = {1, 1, -1, -1};
        const float minFraction = (f.nearDist + 1.0f) * f.invFarDist;
        for (int i = 0; i < 4; i++) {
            ASSERT_GE(fractions[i], minFraction);
            if (fractions[i] == minFraction) {
                continue;
            }
            checked++;
            const dvec3 local(f.farDist, signY[i] * f.farLeft, signZ[i] * f.farUp);
            const dvec3 exit = FrustumWorld(f, local * fractions[i]);
            const dvec3 inBox = FrustumLocal(MakeFrustum(box.center, box.axis, 0, 1, 1, 1), exit);
            const int axis = planes[i] == 1 || planes[i] == 2 ? 0 : planes[i] == 4 || planes[i] == 8 ? 1 : 2;
            const double face = (planes[i] & 0x2A) ? box.extents[axis] : -box.extents[axis];
            const double tol = 1e-3 * (1 + box.extents.Length());
            EXPECT_NEAR(inBox[axis], face, tol) << "trial " << trial << " corner " << i;
            for (int k = 0; k < 3; k++) {
                EXPECT_LE(std::fabs(inBox[k]), box.extents[k] + tol) << "trial " << trial << " corner " << i;
            }
        }
    }
    EXPECT_GT(checked, 3000);
}

// --- segments ---

TEST(FrustumSegmentTest, SegmentBehindTheOriginAddsNoPoints) {
    const zkFrustum f = ExampleFrustum();
    zkBounds b;
    b.Clear();
    int startCull, endCull;
    f.AddSegmentToProjection(zkVec3(-5, 1, 1), zkVec3(-2, -3, 0), startCull, endCull, b);
    EXPECT_NE(startCull, 0);
    EXPECT_NE(endCull, 0);
    EXPECT_EQ(b.min, zkVec3(0, INF, INF));
    EXPECT_EQ(b.max, zkVec3(-INF, -INF, -INF));
}

TEST(FrustumSegmentTest, NegativeZeroPlaneValuesCountAsBeyondThePlane) {
    const zkFrustum f = ExampleFrustum();
    zkBounds b;
    b.Clear();
    int startCull, endCull;
    // At x = -0 the left and up values are -0 (beyond), right and down +0.
    f.AddSegmentToProjection(zkVec3(-0.0f, 0, 0), zkVec3(0.0f, 0, 0), startCull, endCull, b);
    EXPECT_EQ(startCull, FRUSTUM_CULL_LEFT | FRUSTUM_CULL_UP);
    EXPECT_EQ(endCull, 0);
}

TEST(FrustumSegmentTest, SegmentCrossingTheLeftPlane) {
    const zkFrustum f = ExampleFrustum();
    zkBounds b;
    b.Clear();
    int startCull, endCull;
    // From inside to beyond the left plane (y = x / 2) at depth 40.
    f.AddSegmentToProjection(zkVec3(40, 0, 5), zkVec3(40, 40, 5), startCull, endCull, b);
    EXPECT_EQ(startCull, 0);
    EXPECT_EQ(endCull, FRUSTUM_CULL_LEFT);
    EXPECT_EQ(b.min, zkVec3(40, 0, 0.5f));
    EXPECT_EQ(b.max, zkVec3(40, 1, 0.5f));

    // Only the planes whose bits differ are tested.
    zkBounds c;
    c.Clear();
    f.AddCulledSegmentToProjection(zkVec3(40, 0, 5), zkVec3(40, 40, 5), 0, 0, c);
    EXPECT_TRUE(c.IsCleared());
    f.AddCulledSegmentToProjection(zkVec3(40, 0, 5), zkVec3(40, 40, 5), 0, FRUSTUM_CULL_LEFT, c);
    EXPECT_EQ(c.min, zkVec3(40, 1, 0.5f));
    EXPECT_EQ(c.max, zkVec3(40, 1, 0.5f));
}

TEST(FrustumSegmentTest, ClipSegmentToTheSidePlanes) {
    const zkFrustum f = ExampleFrustum();
    const zkVec3 local[3] = {zkVec3(40, 0, 0), zkVec3(40, 40, 0), zkVec3(40, -40, 0)};
    const zkVec3 other[3] = {zkVec3(0, 0, 0), zkVec3(10, 0, 0), zkVec3(-10, 0, 0)};
    zkVec3 start, end;
    int startPlane, endPlane;
    // Inside to beyond the left plane at y = 20: the end is cut, 1/2 of the way.
    ASSERT_TRUE(f.ClipSegment(local, other, 0, 1, start, end, startPlane, endPlane));
    EXPECT_EQ(start, other[0]);
    EXPECT_EQ(startPlane, -1);
    EXPECT_EQ(end, zkVec3(5, 0, 0));
    EXPECT_EQ(endPlane, FRUSTUM_PLANE_LEFT);
    // Right to left across the whole pyramid: both ends cut.
    ASSERT_TRUE(f.ClipSegment(local, other, 2, 1, start, end, startPlane, endPlane));
    EXPECT_EQ(start, zkVec3(-5, 0, 0));
    EXPECT_EQ(startPlane, FRUSTUM_PLANE_RIGHT);
    EXPECT_EQ(end, zkVec3(5, 0, 0));
    EXPECT_EQ(endPlane, FRUSTUM_PLANE_LEFT);
    // Wholly inside: unchanged, no planes.
    const zkVec3 inside[2] = {zkVec3(40, 1, 1), zkVec3(60, -1, 2)};
    ASSERT_TRUE(f.ClipSegment(inside, other, 0, 1, start, end, startPlane, endPlane));
    EXPECT_EQ(start, other[0]);
    EXPECT_EQ(end, other[1]);
    EXPECT_EQ(startPlane, -1);
    EXPECT_EQ(endPlane, -1);
    // Passing beside the pyramid.
    const zkVec3 beside[2] = {zkVec3(40, 30, -100), zkVec3(40, 30, 100)};
    EXPECT_FALSE(f.ClipSegment(beside, other, 0, 1, start, end, startPlane, endPlane));
}

// --- boxes ---

TEST(FrustumProjectBoxTest, BoxAroundTheOriginCoversEverything) {
    const zkFrustum f = ExampleFrustum();
    const zkBox box(zkVec3(3, 1, 0), zkVec3(5, 2, 2), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(f.ProjectBox(box, b));
    EXPECT_EQ(b.min, zkVec3(-2, -1, -1));
    EXPECT_EQ(b.max, zkVec3(8, 1, 1));
}

TEST(FrustumProjectBoxTest, BoxBeyondTheLeftPlaneIsOutside) {
    const zkFrustum f = ExampleFrustum();
    const zkBox box(zkVec3(40, 40, 0), zkVec3(5, 5, 5), mat3Identity);
    zkBounds b;
    EXPECT_FALSE(f.ProjectBox(box, b));
}

TEST(FrustumProjectBoxTest, BoxInsideProjectsItsCorners) {
    const zkFrustum f = ExampleFrustum();
    const zkBox box(zkVec3(50, 5, -2), zkVec3(4, 3, 2), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(f.ProjectBox(box, b));
    EXPECT_FLOAT_EQ(b.min.x, 46.0f);
    EXPECT_FLOAT_EQ(b.max.x, 54.0f);
    EXPECT_FLOAT_EQ(b.max.y, 100.0f * 8 / (50 * 46.0f));
    EXPECT_FLOAT_EQ(b.min.y, 100.0f * 2 / (50 * 54.0f));
    EXPECT_FLOAT_EQ(b.max.z, 0.0f);
    EXPECT_FLOAT_EQ(b.min.z, 100.0f * -4 / (25 * 46.0f));
}

TEST(FrustumProjectBoxTest, BoxStraddlingTheLeftPlaneOnly) {
    const zkFrustum f = ExampleFrustum();
    const zkBox box(zkVec3(50, 25, 0), zkVec3(4, 4, 4), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(f.ProjectBox(box, b));
    EXPECT_EQ(b.max.y, 1.0f);
    EXPECT_LT(b.max.z, 1.0f);
    EXPECT_GT(b.min.z, -1.0f);
}

TEST(FrustumProjectBoxTest, CornerRaysBringInTheCornersOfTheView) {
    const zkFrustum f = ExampleFrustum();
    // A thin plate at depth 50 (where the view spans |y| <= 25, |z| <= 12.5)
    // covering y from 20 to 60 and z from -30 to 30: it straddles the left,
    // up and down planes, and only the left-up and left-down corner rays
    // reach its part on the left plane.
    const zkBox plate(zkVec3(50, 40, 0), zkVec3(0.1f, 20, 30), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(f.ProjectBox(plate, b));
    EXPECT_EQ(b.max.y, 1.0f);
    EXPECT_NEAR(b.min.y, 100.0 * 20 / (50 * 50.1), 1e-5);  // the plate's edge at y = 20, depth 50.1
    EXPECT_EQ(b.min.z, -1.0f);
    EXPECT_EQ(b.max.z, 1.0f);
    EXPECT_NEAR(b.min.x, 49.9f, 1e-4f);
    EXPECT_NEAR(b.max.x, 50.1f, 1e-4f);

    // A plate across the whole view: every corner of it lies outside and no
    // edge crosses a side plane within the view; all four rays pass through.
    const zkBox wall(zkVec3(50, 0, 0), zkVec3(0.1f, 100, 100), mat3Identity);
    ASSERT_TRUE(f.ProjectBox(wall, b));
    EXPECT_EQ(b.min.y, -1.0f);
    EXPECT_EQ(b.max.y, 1.0f);
    EXPECT_EQ(b.min.z, -1.0f);
    EXPECT_EQ(b.max.z, 1.0f);
    EXPECT_NEAR(b.max.x, 50.1f, 1e-4f);
}

TEST(FrustumProjectBoxTest, AgreesWithSampledPointsAndTheExactProjection) {
    GeometryRandom random(111);
    int visible = 0, outside = 0;
    for (int trial = 0; trial < 400; trial++) {
        const zkFrustum f = random.Frustum(50);
        const zkBox box = BoxAroundView(random, f);
        zkBounds b;
        const bool result = f.ProjectBox(box, b);
        ProjectionSampler sampler(f);
        SampleBox(random, box, sampler);
        sampler.Check(result, b, trial);

        const dvec3 originInBox = FrustumLocal(MakeFrustum(box.center, box.axis, 0, 1, 1, 1), dvec3(f.origin));
        if (std::fabs(originInBox.x) <= box.extents.x && std::fabs(originInBox.y) <= box.extents.y &&
            std::fabs(originInBox.z) <= box.extents.z) {
            EXPECT_TRUE(result);  // seen from inside: the whole view
            EXPECT_EQ(b.min.y, -1.0f);
            EXPECT_EQ(b.max.z, 1.0f);
            continue;
        }
        dvec3 lo, hi;
        if (ExactProjection(f, BoxFaces(box), {}, lo, hi)) {
            visible++;
            ASSERT_TRUE(result) << "trial " << trial;
            ExpectExact(f, b, lo, hi, trial);
        } else if (!result) {
            outside++;
        }
    }
    EXPECT_GT(visible, 150);
    EXPECT_GT(outside, 5);
}

// --- windings ---

// A convex polygon of n points on a random plane near the frustum's view.
void PolygonAroundView(GeometryRandom& random, const zkFrustum& f, int n, zkWinding& w) {
    const zkBox frame = BoxAroundView(random, f);
    const double radius = frame.extents.Length();
    w.Reallocate(n, false);
    for (int i = 0; i < n; i++) {
        const double a = 2.0 * M_PI * i / n;
        w.p[i] = zkVec5((dvec3(frame.center) + dvec3(frame.axis[1]) * (radius * std::cos(a)) +
                         dvec3(frame.axis[2]) * (radius * std::sin(a)))
                            .ToVec3(),
                        zkVec2(0, 0));
    }
    w.numPoints = n;
}

void SampleWinding(GeometryRandom& random, const zkWinding& w, ProjectionSampler& sampler) {
    const dvec3 center(w.GetCenter());
    for (int i = 0; i < w.numPoints; i++) {
        const dvec3 a(w.p[i].ToVec3());
        const dvec3 b(w.p[(i + 1) % w.numPoints].ToVec3());
        for (int s = 0; s <= 40; s++) {
            sampler.Add(a + (b - a) * (s / 40.0));
        }
    }
    for (int s = 0; s < 800; s++) {
        // Random points of the fan triangles.
        const int i = random.Int(0, w.numPoints - 1);
        double u = random.Uniform(0, 1), v = random.Uniform(0, 1);
        if (u + v > 1) {
            u = 1 - u;
            v = 1 - v;
        }
        const dvec3 a(w.p[i].ToVec3());
        const dvec3 b(w.p[(i + 1) % w.numPoints].ToVec3());
        sampler.Add(center + (a - center) * u + (b - center) * v);
    }
}

TEST(FrustumProjectWindingTest, AgreesWithSampledPointsAndTheExactProjection) {
    GeometryRandom random(121);
    int visible = 0, outside = 0;
    for (int trial = 0; trial < 400; trial++) {
        const zkFrustum f = random.Frustum(50);
        zkWinding w;
        PolygonAroundView(random, f, random.Int(3, 12), w);
        zkBounds b;
        const bool result = f.ProjectWinding(w, b);
        ProjectionSampler sampler(f);
        SampleWinding(random, w, sampler);
        sampler.Check(result, b, trial);

        std::vector<dvec3> polygon;
        bool inFront = true;
        for (int i = 0; i < w.numPoints; i++) {
            polygon.emplace_back(w.p[i].ToVec3());
            inFront = inFront && FrustumLocal(f, polygon.back()).x > 0;
        }
        dvec3 lo, hi;
        if (ExactProjection(f, {polygon}, {}, lo, hi)) {
            visible++;
            ASSERT_TRUE(result) << "trial " << trial;
            // Corner rays test the whole line through the polygon, so one
            // reaching behind the origin may widen the bounds.
            if (inFront) {
                ExpectExact(f, b, lo, hi, trial);
            }
        } else if (!result) {
            outside++;
        }
    }
    EXPECT_GT(visible, 150);
    EXPECT_GT(outside, 5);
}

TEST(FrustumProjectWindingTest, CornerRaysBringInTheCornersOfTheView) {
    const zkFrustum f = ExampleFrustum();
    // A rectangle at depth 60 (where the view spans |y| <= 30, |z| <= 15)
    // covering y from 24 to 72 and z from -36 to 36: only the left corner
    // rays reach its part on the left plane.
    zkWinding w;
    w.Reallocate(4, false);
    w.p[0] = zkVec5(60, 72, 36, 0, 0);
    w.p[1] = zkVec5(60, 72, -36, 0, 0);
    w.p[2] = zkVec5(60, 24, -36, 0, 0);
    w.p[3] = zkVec5(60, 24, 36, 0, 0);
    w.numPoints = 4;
    zkBounds b;
    ASSERT_TRUE(f.ProjectWinding(w, b));
    EXPECT_EQ(b.max.y, 1.0f);
    EXPECT_NEAR(b.min.y, 0.8f, 1e-5f);
    EXPECT_EQ(b.min.z, -1.0f);
    EXPECT_EQ(b.max.z, 1.0f);
    EXPECT_FLOAT_EQ(b.min.x, 60.0f);
    EXPECT_FLOAT_EQ(b.max.x, 60.0f);
    // The polygon's other face gives the same bounds (no back-face culling).
    w.ReverseInPlace();
    zkBounds reversed;
    ASSERT_TRUE(f.ProjectWinding(w, reversed));
    EXPECT_EQ(reversed.max.y, 1.0f);
    EXPECT_EQ(reversed.min.z, -1.0f);
}

TEST(FrustumProjectWindingTest, LongPolygonsAndTheEmptyWinding) {
    const zkFrustum f = ExampleFrustum();
    GeometryRandom random(131);
    zkWinding w;
    // More points than the stack scratch holds.
    w.Reallocate(200, false);
    for (int i = 0; i < 200; i++) {
        const double a = 2.0 * M_PI * i / 200;
        w.p[i] = zkVec5(50, float(10 * std::cos(a)), float(10 * std::sin(a)), 0, 0);
    }
    w.numPoints = 200;
    zkBounds b;
    ASSERT_TRUE(f.ProjectWinding(w, b));
    EXPECT_FLOAT_EQ(b.max.y, 100.0f * 10 / (50 * 50));
    EXPECT_FLOAT_EQ(b.min.z, -100.0f * 10 / (25 * 50));

    zkWinding empty;
    EXPECT_FALSE(f.ProjectWinding(empty, b));
}

// --- frusta clipped by a box ---

TEST(FrustumProjectClippedTest, ProjectingFromInsideTheClippedFrustum) {
    const zkFrustum p = ExampleFrustum();
    // A wide frustum from behind P's origin, clipped to a box from x = -20 to 40.
    zkFrustum f = MakeFrustum(zkVec3(-50, 0, 0), mat3Identity, 1, 300, 600, 600);
    const zkBox box(zkVec3(10, 0, 0), zkVec3(30, 500, 500), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(p.ProjectClippedFrustum(f, box, b));
    EXPECT_EQ(b.min, zkVec3(-20, -1, -1));  // the box starts before the frustum's near plane (-49)
    EXPECT_EQ(b.max, zkVec3(40, 1, 1));
    // With a short frustum, its far plane limits the depth.
    f = MakeFrustum(zkVec3(-50, 0, 0), mat3Identity, 1, 70, 140, 140);
    ASSERT_TRUE(p.ProjectClippedFrustum(f, box, b));
    EXPECT_EQ(b.max.x, 20.0f);
}

TEST(FrustumProjectClippedTest, BoxCuttingTheFarPartOfTheFrustum) {
    const zkFrustum p = ExampleFrustum();
    // Looking along +y from beside P's view; the box's max y face cuts it at
    // depth 40, so the clipped frustum is the frustum up to that depth.
    const zkMat3 alongY(0, 1, 0, -1, 0, 0, 0, 0, 1);
    const zkFrustum f = MakeFrustum(zkVec3(20, -30, 0), alongY, 1, 100, 20, 10);
    const zkBox box(zkVec3(20, -20, 0), zkVec3(50, 30, 50), mat3Identity);
    zkBounds b;
    ASSERT_TRUE(p.ProjectClippedFrustum(f, box, b));
    const zkFrustum truncated = MakeFrustum(f.origin, f.axis, 1, 40, 8, 4);
    dvec3 lo, hi;
    ASSERT_TRUE(ExactProjection(p, FrustumFaces(truncated), {}, lo, hi));
    ExpectExact(p, b, lo, hi, 0);
}

// When every corner ray leaves the box through the same face, the clipped
// frustum is the frustum cut by that face, and its projection is exact in
// the side coordinates. In depth the bounds may reach further: this
// frustum's corner rays add the whole range over which they cross the
// projected frustum once they meet the box.
TEST(FrustumProjectClippedTest, FrustumCutByOneFaceOfTheBox) {
    GeometryRandom random(141);
    int visible = 0;
    for (int trial = 0; trial < 500; trial++) {
        const zkFrustum p = random.Frustum(30);
        zkFrustum f = random.Frustum(0);
        f.origin = FrustumWorld(p, dvec3(random.Uniform(-0.3, 1.0) * p.farDist, random.Uniform(-1.5, 1.5) * p.farLeft,
                                         random.Uniform(-1.5, 1.5) * p.farUp)).ToVec3();
        // A box aligned with f, its far face across f at a random depth,
        // reaching wide of f's sides and behind its origin.
        const double cut = random.Uniform(f.nearDist + 2.0, f.farDist);
        const double back = random.Uniform(1, 50);
        const zkVec3 extents(float((cut + back) / 2), float(f.farLeft * random.Uniform(1.1, 3)),
                             float(f.farUp * random.Uniform(1.1, 3)));
        const zkBox box(FrustumWorld(f, dvec3((cut - back) / 2, 0, 0)).ToVec3(), extents, f.axis);
        float fractions[4];
        int planes[4];
        f.ClipRaysToBox(box, fractions, planes);
        ASSERT_TRUE(planes[0] == BOXFACE_MAX_X && planes[1] == BOXFACE_MAX_X && planes[2] == BOXFACE_MAX_X &&
                    planes[3] == BOXFACE_MAX_X);
        if (f.PointInside(p.origin)) {
            continue;
        }
        zkBounds b;
        const bool result = p.ProjectClippedFrustum(f, box, b);

        zkFrustum cutFrustum = f;
        cutFrustum.farDist = float(cut);
        cutFrustum.farLeft = float(f.farLeft * cut / f.farDist);
        cutFrustum.farUp = float(f.farUp * cut / f.farDist);
        ProjectionSampler sampler(p);
        for (int s = 0; s < 2000; s++) {
            const double x = random.Uniform(cutFrustum.nearDist, cutFrustum.farDist);
            const double u = s % 2 == 0 ? random.Uniform(-1, 1) : (random.Int(0, 1) ? 1 : -1);
            const double v = random.Uniform(-1, 1);
            const bool swap = s % 4 < 2;
            sampler.Add(FrustumWorld(cutFrustum, dvec3(x, (swap ? v : u) * cutFrustum.farLeft * x / cutFrustum.farDist,
                                                       (swap ? u : v) * cutFrustum.farUp * x / cutFrustum.farDist)));
        }
        sampler.Check(result, b, trial);

        dvec3 lo, hi;
        if (ExactProjection(p, FrustumFaces(cutFrustum), {}, lo, hi)) {
            visible++;
            ASSERT_TRUE(result) << "trial " << trial;
            EXPECT_LE(b.min.x, lo.x + 1e-4 * p.farDist) << "trial " << trial;
            EXPECT_GE(b.max.x, hi.x - 1e-4 * p.farDist) << "trial " << trial;
            EXPECT_NEAR(b.min.y, lo.y, 1e-3) << "trial " << trial;
            EXPECT_NEAR(b.max.y, hi.y, 1e-3) << "trial " << trial;
            EXPECT_NEAR(b.min.z, lo.z, 1e-3) << "trial " << trial;
            EXPECT_NEAR(b.max.z, hi.z, 1e-3) << "trial " << trial;
        }
    }
    EXPECT_GT(visible, 150);
}

}  // namespace
