/*
 * Checks box overlap, swept bounds, line, ray and plane queries and box silhouettes against
 * answers worked out by hand or in a second way. The random tests derive theirs from plain
 * geometry: projected corners, positions sampled along a turn, or the arc rule written out per
 * axis. They then compare with a tolerance or bit for bit. Each random test has its own generator
 * with a fixed seed, so tests do not influence each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Box.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Rotation.h"

namespace {

zkMat3 RandomAxis(std::mt19937& random) {
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    return zkAngles(angle(random), angle(random), angle(random)).ToMat3();
}

zkVec3 RandomVec(std::mt19937& random, float range) {
    std::uniform_real_distribution<float> value(-range, range);
    return zkVec3(value(random), value(random), value(random));
}

bool Contains(const zkBounds& b, const zkVec3& p, float tolerance) {
    for (int i = 0; i < 3; i++) {
        if (p[i] < b.min[i] - tolerance || p[i] > b.max[i] + tolerance) {
            return false;
        }
    }
    return true;
}

// Gap along `axis` between the two boxes' corner projections (negative when
// they overlap on it).
float GapOnAxis(const zkVec3 a[8], const zkVec3 b[8], zkVec3 axis) {
    // The cross product of two nearly parallel axes is close to zero and has no usable direction.
    // Returning -1e30 lets a real gap win the caller's fmax, so such an axis has no say.
    if (axis.Normalize() < 1e-4f) {
        return -1e30f;
    }
    float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
    for (int i = 0; i < 8; i++) {
        minA = std::fmin(minA, a[i] * axis);
        maxA = std::fmax(maxA, a[i] * axis);
        minB = std::fmin(minB, b[i] * axis);
        maxB = std::fmax(maxB, b[i] * axis);
    }
    // With a on [0, 2] and b on [3, 5] the differences are 1 and -5, so the gap is 1; with b on
    // [1, 5] they are -1 and -5, and the result -1 is an overlap.
    return std::fmax(minB - maxA, minA - maxB);
}

}  // namespace

TEST(BoundsSweepTest, IntersectsBoxAgreesWithBruteForceSeparatingAxes) {
    std::mt19937 random(104);
    std::uniform_real_distribution<float> size(0.1f, 3.0f);
    int decided = 0;
    int overlapping = 0;
    for (int trial = 0; trial < 10000; trial++) {
        const zkBox a(RandomVec(random, 4.0f), zkVec3(size(random), size(random), size(random)), RandomAxis(random));
        const zkBox b(RandomVec(random, 4.0f), zkVec3(size(random), size(random), size(random)), RandomAxis(random));
        zkVec3 ca[8], cb[8];
        a.ToPoints(ca);
        b.ToPoints(cb);
        float gap = -1e30f;
        // Two boxes are apart exactly when a face normal or a cross product of their edges
        // separates them: 3 + 3 + 9 = 15 candidate axes. The sign of the largest gap therefore
        // decides.
        for (int i = 0; i < 3; i++) {
            gap = std::fmax(gap, GapOnAxis(ca, cb, a.axis[i]));
            gap = std::fmax(gap, GapOnAxis(ca, cb, b.axis[i]));
            for (int j = 0; j < 3; j++) {
                gap = std::fmax(gap, GapOnAxis(ca, cb, a.axis[i].Cross(b.axis[j])));
            }
        }
        if (std::fabs(gap) < 1e-3f) {
            continue;  // too close to call in single precision
        }
        decided++;
        overlapping += gap < 0.0f;
        EXPECT_EQ(a.IntersectsBox(b), gap < 0.0f) << "trial " << trial << " gap " << gap;
        EXPECT_EQ(b.IntersectsBox(a), gap < 0.0f) << "trial " << trial;
    }
    // At most 99 trials may be skipped as too close, and both answers must come up at least 900
    // times, or the agreement above would prove little.
    EXPECT_GT(decided, 9900);
    EXPECT_GT(overlapping, 1000);
    EXPECT_LT(overlapping, 9000);
}

TEST(BoundsSweepTest, RotatedSweepsEncloseTheSampledPath) {
    std::mt19937 random(106);
    std::uniform_real_distribution<float> angle(-179.0f, 179.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    for (int trial = 0; trial < 300; trial++) {
        const zkVec3 half(size(random), size(random), size(random));
        const zkVec3 center = RandomVec(random, 3.0f);
        const zkBounds bounds(center - half, center + half);
        const zkVec3 origin = RandomVec(random, 5.0f);
        const zkMat3 axis = RandomAxis(random);
        zkVec3 rotationAxis = RandomVec(random, 1.0f);
        rotationAxis.Normalize();
        // Every third trial turns a full circle or more about a point off the coordinate origin.
        const float turn = trial % 3 == 0 ? 360.0f + angle(random) * 0.5f : angle(random);
        // turn lies between 270.5 and 449.5 degrees in every third trial and within 179 either way
        // in the others.
        const zkRotation rotation(RandomVec(random, 5.0f), rotationAxis, turn);
        zkBounds swept;
        swept.FromRotatedBoundsSweep(bounds, origin, axis, rotation);
        zkVec3 corners[8];
        zkMat3 identity;
        identity.Identity();
        BoxCornerPoints(center, half, identity, corners);
        for (const zkVec3& corner : corners) {
            const zkVec3 start = corner * axis + origin;
            zkBounds pointSweep;
            pointSweep.FromPointRotation(start, rotation);
            for (int step = 0; step <= 32; step++) {
                // Each partial turn covers step / 32 of the angle about the same centre and axis.
                // Testing corners is enough, because a turned box stays within the hull of its
                // turned corners.
                const zkRotation partial(rotation.GetOrigin(), rotationAxis, turn * step / 32.0f);
                const zkVec3 moved = (start - rotation.GetOrigin()) * partial.ToMat3() + rotation.GetOrigin();
                ASSERT_TRUE(Contains(swept, moved, 1e-3f)) << "trial " << trial << " step " << step;
                ASSERT_TRUE(Contains(pointSweep, moved, 1e-3f)) << "trial " << trial << " step " << step;
            }
        }
    }
}

// The arc's bounds worked out axis by axis as the rule reads, with the
// library's fmin and fmax: the sweeps pick their sides without branches and
// must still give these very bits.
zkBounds ArcBoundsByTheRule(const zkVec3& p, const zkRotation& rotation) {
    const zkVec3& o = rotation.GetOrigin();
    const zkVec3& v = rotation.GetVec();
    // k is the foot of the perpendicular from p to the rotation axis, hence the centre of p's
    // circle; this needs v of length 1. Rearranging these expressions can change their rounding
    // and break the bit comparison.
    const zkVec3 k = o + v * (v * (p - o));
    const zkVec3 r = p - k;
    const float radiusSqr = r * r;
    const zkVec3 q = (p - o) * rotation.ToMat3() + o;
    const zkVec3 a1 = r.Cross(v);
    const zkVec3 a2 = (q - k).Cross(v);
    zkBounds b;
    for (int i = 0; i < 3; i++) {
        b.min[i] = std::fmin(p[i], q[i]);
        b.max[i] = std::fmax(p[i], q[i]);
        // Up to a common sign, a1 and a2 are the directions of motion at the start and the end.
        // Opposite signs mean the coordinate turned back on the way, so its extreme lies inside
        // the arc. This relies on turns under half a circle, where a coordinate turns back at most
        // once.
        if ((a1[i] > 0.0f && a2[i] < 0.0f) || (a1[i] < 0.0f && a2[i] > 0.0f)) {
            // About the z axis through the coordinate origin, p = (0.8, -0.6, 0) and q = (0.8,
            // 0.6, 0) give a1.x = -0.6, a2.x = 0.6 and h = 1; the midpoint 0.8 is positive, so
            // max.x becomes 1. The test against 1 keeps rounding from putting a negative number
            // under the root.
            const float h = v[i] * v[i] >= 1.0f ? 0.0f : std::sqrt((1.0f - v[i] * v[i]) * radiusSqr);
            if ((p[i] + q[i]) * 0.5f - k[i] > 0.0f) {
                b.max[i] = k[i] + h;
            } else {
                b.min[i] = k[i] - h;
            }
        }
    }
    return b;
}

// Stricter than a float ==: 0 and -0 count as different.
bool SameBits(const zkVec3& a, const zkVec3& b) { return std::memcmp(&a, &b, sizeof(zkVec3)) == 0; }

TEST(BoundsSweepTest, ArcBoundsAreTheRulesBitForBit) {
    std::mt19937 random(1295);
    std::uniform_real_distribution<float> angle(-179.0f, 179.0f);
    // Axes along a coordinate axis too, where the sides meet at the circle's centre.
    const zkVec3 alongAxes[3] = {zkVec3(1, 0, 0), zkVec3(0, -1, 0), zkVec3(0, 0, 1)};
    int extremes = 0;
    for (int trial = 0; trial < 3000; trial++) {
        zkVec3 axis = trial % 4 == 0 ? alongAxes[trial / 4 % 3] : RandomVec(random, 1.0f);
        axis.Normalize();
        // Staying within 179 degrees keeps the arc under half a circle, as ArcBoundsByTheRule
        // needs.
        const zkRotation rotation(RandomVec(random, 50.0f), axis, angle(random));
        const zkVec3 point = RandomVec(random, 100.0f);
        zkBounds b;
        b.FromPointRotationArc(point, rotation);
        const zkBounds expected = ArcBoundsByTheRule(point, rotation);
        ASSERT_TRUE(SameBits(b.min, expected.min) && SameBits(b.max, expected.max)) << "trial " << trial;
        const zkVec3 end = (point - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
        for (int i = 0; i < 3; i++) {
            extremes += b.min[i] < std::fmin(point[i], end[i]) || b.max[i] > std::fmax(point[i], end[i]) ? 1 : 0;
        }
    }
    EXPECT_GT(extremes, 1000) << "the cases must reach past their ends on both sides";
}

// The corners are the bounds' own coordinates: a sweep by no turn gives the
// bounds back bit for bit, never a float step inside them.
TEST(BoundsSweepTest, SweepByNoTurnGivesBackTheBounds) {
    const zkBounds cases[] = {
        zkBounds(zkVec3(0.1f, 0.1f, 0.1f), zkVec3(0.7f, 0.7f, 0.7f)),
        zkBounds(zkVec3(0.1f, -3.3f, 0.2f), zkVec3(13.37f, 5.7f, 0.3f)),
        zkBounds(zkVec3(-47.3f, 0.1f, -0.9f), zkVec3(100.1f, 2.9f, 1.1f)),
    };
    zkVec3 diagonal(1.0f, 1.0f, 1.0f);
    diagonal.Normalize();
    const zkVec3 turningAxes[] = {zkVec3(0, 0, 1), zkVec3(1, 0, 0), diagonal};
    zkMat3 identity;
    identity.Identity();
    for (const zkBounds& bounds : cases) {
        for (const zkVec3& turningAxis : turningAxes) {
            // With no turn, no offset and an identity axis, only rounding inside the sweep could
            // change the bounds. Rebuilding a corner from centre and half size could do that for
            // coordinates like 0.1 and 13.37.
            const zkRotation none(vec3Zero, turningAxis, 0.0f);
            zkBounds swept;
            swept.FromRotatedBoundsSweep(bounds, vec3Zero, identity, none);
            EXPECT_TRUE(SameBits(swept.min, bounds.min)) << swept.min.ToString(9) << " " << bounds.min.ToString(9);
            EXPECT_TRUE(SameBits(swept.max, bounds.max)) << swept.max.ToString(9) << " " << bounds.max.ToString(9);
        }
    }
}

TEST(BoundsSweepTest, PointOnTheRotationAxisSweepsNothing) {
    const zkRotation rotation(zkVec3(1, 2, 3), zkVec3(0, 0, 1), 90.0f);
    zkBounds b;
    // The point is (0, 0, 7) from the rotation's origin, parallel to the axis, so its circle has
    // radius zero and the result must be the point itself, exactly.
    b.FromPointRotationArc(zkVec3(1, 2, 10), rotation);
    EXPECT_TRUE(b.min == zkVec3(1, 2, 10));
    EXPECT_TRUE(b.max == zkVec3(1, 2, 10));
}

TEST(BoundsSweepTest, TranslatedSweeps) {
    const zkBounds box(zkVec3(-1, -1, -1), zkVec3(1, 2, 3));
    zkMat3 identity;
    identity.Identity();
    zkBounds b;
    // The placed box spans y -1 to 2 and z -1 to 3. Moving -5 in y lowers only min.y, to -6, and
    // +2 in z raises only max.z, to 5.
    b.FromTranslatedBoundsSweep(box, zkVec3(10, 0, 0), identity, zkVec3(0, -5, 2));
    EXPECT_TRUE(b.min == zkVec3(9, -6, -1));
    EXPECT_TRUE(b.max == zkVec3(11, 2, 5));
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    zkBounds transformed;
    transformed.FromTransformedBounds(box, zkVec3(1, 1, 1), turned);
    b.FromTranslatedBoundsSweep(box, zkVec3(1, 1, 1), turned, zkVec3(0, 0, 0));
    EXPECT_TRUE(b.min == transformed.min && b.max == transformed.max);
    EXPECT_NEAR(transformed.min.x, -1.0f, 1e-5f);  // y extent [-1, 2] turned onto -x
    EXPECT_NEAR(transformed.max.x, 2.0f, 1e-5f);
    b.FromPointTranslation(zkVec3(1, 1, 1), zkVec3(-2, 0, 3));
    EXPECT_TRUE(b.min == zkVec3(-1, 1, 1));
    EXPECT_TRUE(b.max == zkVec3(1, 1, 4));
}

TEST(BoundsSweepTest, LineRayPlaneAndRadius) {
    const zkBounds box(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));
    EXPECT_TRUE(box.LineIntersection(zkVec3(-5, 0, 0), zkVec3(5, 0.5f, 0)));
    EXPECT_FALSE(box.LineIntersection(zkVec3(-5, 3, 0), zkVec3(5, 3, 0)));
    EXPECT_FALSE(box.LineIntersection(zkVec3(2, 2, 0), zkVec3(3, 0, 0)));
    EXPECT_TRUE(box.LineIntersection(zkVec3(2, 0, 1), zkVec3(0, 2, 1)));  // touches the edge

    float scale = -1.0f;
    EXPECT_TRUE(box.RayIntersection(zkVec3(0.5f, 0, 0), zkVec3(1, 0, 0), scale));
    EXPECT_EQ(scale, 0.0f);
    // The scale counts direction lengths, not units: the face is 4 away and the direction is 2
    // long, so the result is 2.
    EXPECT_TRUE(box.RayIntersection(zkVec3(-5, 0.5f, 0), zkVec3(2, 0, 0), scale));
    EXPECT_FLOAT_EQ(scale, 2.0f);
    EXPECT_FALSE(box.RayIntersection(zkVec3(-5, 3, 0), zkVec3(1, 0, 0), scale));
    // The farthest entering face decides: x enters at 4, y at 1.
    EXPECT_TRUE(box.RayIntersection(zkVec3(-5, -2, 0), zkVec3(1, 0.25f, 0), scale));
    EXPECT_FLOAT_EQ(scale, 4.0f);

    const zkPlane plane(zkVec3(1, 0, 0), -1.0005f);  // x = 1.0005
    // The box comes closest at x = 1, a distance of -0.0005 from the plane: an epsilon of 0.001
    // makes that a crossing, 0.0001 leaves the box behind.
    EXPECT_EQ(box.PlaneSide(plane, 0.001f), PLANESIDE_CROSS);
    EXPECT_EQ(box.PlaneSide(plane, 0.0001f), PLANESIDE_BACK);
    EXPECT_EQ(box.PlaneSide(zkPlane(zkVec3(1, 0, 0), 3.0f), 0.1f), PLANESIDE_FRONT);

    // The radius is measured from the coordinate origin, not the box's centre: the farthest corner
    // (-3, 4, 0) is 5 away.
    EXPECT_FLOAT_EQ(zkBounds(zkVec3(-3, 0, 0), zkVec3(1, 4, 0)).GetRadius(), 5.0f);
}

TEST(BoundsSweepTest, ParallelSilhouettes) {
    zkMat3 identity;
    identity.Identity();
    const zkBox box(zkVec3(0, 0, 0), zkVec3(1, 2, 3), identity);
    zkVec3 outline[6];
    const struct {
        zkVec3 dir;
        int count;
    } cases[] = {{zkVec3(1, 0, 0), 4}, {zkVec3(0, -1, 0), 4}, {zkVec3(1, 1, 0), 6},
                 {zkVec3(1, -1, 1), 6}, {zkVec3(0, 0, 0), 0}};
    for (const auto& c : cases) {
        // A direction along one axis outlines a single face with 4 corners; two or three nonzero
        // components give 6. For the zero direction count is 0 and the loop below does not run, so
        // % count never divides by zero.
        const int count = box.ParallelSilhouetteVerts(c.dir, outline);
        EXPECT_EQ(count, c.count);
        // Consecutive outline corners share an edge of the box: they differ
        // along exactly one axis.
        for (int k = 0; k < count; k++) {
            const zkVec3 step = outline[(k + 1) % count] - outline[k];
            const int changed = (step.x != 0.0f) + (step.y != 0.0f) + (step.z != 0.0f);
            EXPECT_EQ(changed, 1) << "corner " << k;
        }
    }
}
