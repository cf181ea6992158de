/*
 * Tests 3D polygon windings on growing heap storage and on a fixed inline store of 64 points.
 * Helpers build polygons, snapshot their points and count overflow warnings recorded by the test
 * host; the tests then follow a winding through storage, creation from a plane, clipping,
 * splitting, queries and hull merging. A recurring theme is what happens when a result does not
 * fit: depending on the operation the winding stays as it was, ends up empty, or a fatal error is
 * raised. Heap results of Copy, ReversedCopy and the two-output Split belong to the caller, so the
 * tests delete them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "tests/baselib/geometry/GeometryTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

// Half the side of the square that InitFromPlane makes, and twice the 131072 limit at which IsHuge
// starts to answer true.
constexpr float HALF = 262144.0f;
// Compared with whole recorded lines, so it must match the printed warning character for
// character.
const char* const OVERFLOW_WARNING = "WARNING: zkFixedWinding -> MAX_POINTS_ON_WINDING overflowed";

// Gives point i the texture coordinates (i, 2i), so a test can see whether they travel with the
// position. numPoints is set last because reallocating without keeping the points resets the count
// to 0. A failed ASSERT here leaves this helper but not the test that called it.
void SetPoints(zkWinding& w, const std::vector<zkVec3>& points) {
    ASSERT_TRUE(w.Reallocate(int(points.size()), false));
    for (size_t i = 0; i < points.size(); i++) {
        w.p[i] = zkVec5(points[i], zkVec2(float(i), float(2 * i)));
    }
    w.numPoints = int(points.size());
}

// A regular polygon of n points in the plane z = 0, clockwise seen from +z
// (the standard order for a plane facing +z).
void RegularPolygon(zkWinding& w, int n, float radius) {
    std::vector<zkVec3> points;
    for (int i = 0; i < n; i++) {
        // Point 0 is at (radius, 0, 0), and the negative angle makes the order clockwise. Rounding
        // in cos and sin can leave points that should be on an axis a tiny distance off it, which
        // matters to tests with epsilon 0.
        const double a = -2.0 * M_PI * i / n;
        points.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)), 0.0f);
    }
    SetPoints(w, points);
}

// A non-convex zig-zag whose points alternate sides of the plane x = 0:
// every edge crosses it, so one side gets n / 2 points plus n crossings.
void ZigZag(zkWinding& w, int n) {
    // n must be even: then the last point has x = -1 and the closing edge back to point 0 crosses
    // the plane too. With n = 6, one side gets 3 points plus 6 crossings, 9 in all.
    std::vector<zkVec3> points;
    for (int i = 0; i < n; i++) {
        points.emplace_back(i % 2 == 0 ? 1.0f : -1.0f, float(i), 0.0f);
    }
    SetPoints(w, points);
}

// Tests compare the result with absolute counts, so the recorded lines must start out empty for
// each of them.
int OverflowWarnings() {
    int count = 0;
    for (const std::string& line : TestHost().common.lines) {
        if (line == OVERFLOW_WARNING) {
            count++;
        }
    }
    return count;
}

// The vector is a separate copy, so it still holds the old points after the winding is changed,
// emptied or reallocated.
std::vector<zkVec5> PointsOf(const zkWinding& w) {
    return std::vector<zkVec5>(w.p, w.p + w.numPoints);
}

// Compares all five components through BitsOf with no tolerance, texture coordinates included, so
// split points that are merely close do not pass.
bool SameBits(const zkVec5& a, const zkVec5& b) {
    for (int i = 0; i < 5; i++) {
        if (BitsOf(a[i]) != BitsOf(b[i])) {
            return false;
        }
    }
    return true;
}

// Points of `w` that are not points of `original`: the split points.
std::vector<zkVec5> NewPoints(const zkWinding& w, const zkWinding& original) {
    std::vector<zkVec5> result;
    for (int i = 0; i < w.numPoints; i++) {
        bool old = false;
        for (int j = 0; j < original.numPoints; j++) {
            old = old || SameBits(w.p[i], original.p[j]);
        }
        if (!old) {
            result.push_back(w.p[i]);
        }
    }
    return result;
}

bool ContainsBits(const std::vector<zkVec5>& points, const zkVec5& point) {
    for (const zkVec5& p : points) {
        if (SameBits(p, point)) {
            return true;
        }
    }
    return false;
}

// --- storage ---

TEST(WindingStorageTest, ReallocateRoundsUpToMultiplesOfFour) {
    zkWinding w;
    // A new winding has no storage; p stays null until the first Reallocate, and nothing may be
    // written through it before that.
    EXPECT_EQ(w.numPoints, 0);
    EXPECT_EQ(w.p, nullptr);
    EXPECT_TRUE(w.Reallocate(5, false));
    EXPECT_EQ(w.allocedSize, 8);
    EXPECT_TRUE(w.Reallocate(8, false));
    EXPECT_EQ(w.allocedSize, 8);
    EXPECT_TRUE(w.Reallocate(9, false));
    EXPECT_EQ(w.allocedSize, 12);
}

TEST(WindingStorageTest, ReallocateKeepsPointsOnlyWhenAsked) {
    zkWinding w;
    SetPoints(w, {zkVec3(1, 2, 3), zkVec3(4, 5, 6), zkVec3(7, 8, 9)});
    // Three points were stored in room for four, so asking for ten forces a move to a new store.
    // Point 2 had s = 2 from SetPoints, which shows that texture coordinates move along with
    // positions.
    ASSERT_TRUE(w.Reallocate(10, true));
    ASSERT_EQ(w.numPoints, 3);
    EXPECT_EQ(w.p[2].ToVec3(), zkVec3(7, 8, 9));
    EXPECT_EQ(w.p[2].s, 2.0f);

    ASSERT_TRUE(w.Reallocate(20, false));
    EXPECT_EQ(w.numPoints, 0);  // the old points are gone
}

TEST(WindingStorageTest, ShrinkingReallocateKeepsWhatFits) {
    zkWinding w;
    RegularPolygon(w, 10, 1.0f);
    const zkVec5 third = w.p[2];
    // The request for 3 is rounded up to 4 first, so four of the ten points survive rather than
    // three.
    ASSERT_TRUE(w.Reallocate(3, true));
    EXPECT_EQ(w.allocedSize, 4);
    EXPECT_EQ(w.numPoints, 4);
    EXPECT_EQ(w.p[2], third);
}

TEST(WindingStorageTest, ClearFreesTheHeapWindingButOnlyEmptiesTheFixedOne) {
    zkWinding w;
    RegularPolygon(w, 5, 1.0f);
    w.Clear();
    EXPECT_EQ(w.numPoints, 0);
    EXPECT_EQ(w.allocedSize, 0);
    EXPECT_EQ(w.p, nullptr);

    // Here p points into the object itself, so Clear may reset the count but must not free the
    // store or change p.
    zkFixedWinding f;
    EXPECT_EQ(f.p, f.data);
    EXPECT_EQ(f.allocedSize, MAX_POINTS_ON_WINDING);
    RegularPolygon(f, 5, 1.0f);
    f.Clear();
    EXPECT_EQ(f.numPoints, 0);
    EXPECT_EQ(f.p, f.data);
    EXPECT_EQ(f.allocedSize, MAX_POINTS_ON_WINDING);
}

TEST(WindingStorageTest, FixedWindingRefusesMoreThan64Points) {
    zkFixedWinding f;
    // 64 is exactly the capacity and passes silently; 65 is refused with one warning, and the
    // inline store stays in use.
    EXPECT_TRUE(f.Reallocate(64, true));
    EXPECT_EQ(OverflowWarnings(), 0);
    EXPECT_FALSE(f.Reallocate(65, true));
    EXPECT_EQ(OverflowWarnings(), 1);
    EXPECT_EQ(f.p, f.data);
    EXPECT_EQ(f.allocedSize, MAX_POINTS_ON_WINDING);
}

TEST(WindingStorageTest, DeletingAFixedWindingThroughTheBaseLeavesTheInlineStoreAlone) {
    // Deleting through the base pointer needs a virtual destructor, and the cleanup must not treat
    // the inline store as heap memory.
    zkWinding* w = new zkFixedWinding;
    RegularPolygon(*w, 8, 1.0f);
    delete w;  // ASan reports a bad free if the inline store were freed
}

TEST(WindingStorageTest, CopiesAreDeep) {
    zkWinding a;
    RegularPolygon(a, 6, 2.0f);
    zkWinding b(a);
    // The copy needs its own store; with a shared p, both destructors would free the same memory.
    ASSERT_NE(b.p, a.p);
    EXPECT_EQ(PointsOf(b), PointsOf(a));
    zkWinding c;
    c = a;
    EXPECT_EQ(PointsOf(c), PointsOf(a));

    zkFixedWinding f;
    f = a;
    EXPECT_EQ(f.p, f.data);
    EXPECT_EQ(PointsOf(f), PointsOf(a));
    // Copying the pointer itself would leave g reading the store inside f, so p has to be set to
    // g's own data.
    zkFixedWinding g(f);
    EXPECT_EQ(g.p, g.data);
    EXPECT_EQ(PointsOf(g), PointsOf(a));
}

TEST(WindingStorageTest, AssigningTooManyPointsToAFixedWindingLeavesItEmpty) {
    zkWinding big;
    RegularPolygon(big, 70, 1.0f);
    zkFixedWinding f;
    RegularPolygon(f, 3, 1.0f);
    // 70 points cannot fit into 64. The triangle held before is lost as well: the result is
    // neither the old polygon nor the first 64 points, but an empty winding.
    f = big;
    EXPECT_EQ(f.numPoints, 0);
    EXPECT_EQ(OverflowWarnings(), 1);
}

TEST(WindingStorageTest, CopyAndReversedCopyAreHeapWindings) {
    zkFixedWinding f;
    RegularPolygon(f, 5, 1.0f);
    // Both calls return new heap windings, even from a fixed one, and the caller must delete them.
    zkWinding* copy = f.Copy();
    zkWinding* reversed = f.ReversedCopy();
    EXPECT_EQ(copy->allocedSize, 8);  // 5 rounded up, on the heap
    EXPECT_EQ(PointsOf(*copy), PointsOf(f));
    ASSERT_EQ(reversed->numPoints, 5);
    for (int i = 0; i < 5; i++) {
        // Point i comes from point n - 1 - i, so the old last point becomes point 0. Reversing
        // again therefore restores the starting point as well as the direction.
        EXPECT_EQ(reversed->p[i], f.p[4 - i]);
    }
    reversed->ReverseInPlace();
    EXPECT_EQ(PointsOf(*reversed), PointsOf(f));
    delete copy;
    delete reversed;

    zkWinding empty;
    // Copying an empty winding still returns an object to delete, but that object has no storage.
    zkWinding* emptyCopy = empty.Copy();
    EXPECT_EQ(emptyCopy->numPoints, 0);
    EXPECT_EQ(emptyCopy->p, nullptr);
    delete emptyCopy;
}

// --- construction from a plane ---

TEST(WindingPlaneTest, InitFromPlaneMakesTheHugeSquareClockwiseFromTheFront) {
    zkWinding w;
    w.InitFromPlane(zkVec3(0, 0, 1), 0.0f);
    ASSERT_EQ(w.numPoints, 4);
    // The corners are HALF away from the plane's origin along both axes, with texture coordinates
    // 0. Going from (+, +) to (+, -) is clockwise seen from +z, which lets GetPlane give back the
    // same normal.
    EXPECT_EQ(w.p[0], zkVec5(HALF, HALF, 0, 0, 0));
    EXPECT_EQ(w.p[1], zkVec5(HALF, -HALF, 0, 0, 0));
    EXPECT_EQ(w.p[2], zkVec5(-HALF, -HALF, 0, 0, 0));
    EXPECT_EQ(w.p[3], zkVec5(-HALF, HALF, 0, 0, 0));
    zkPlane plane;
    w.GetPlane(plane);
    EXPECT_EQ(plane, zkPlane(0, 0, 1, 0));
}

TEST(WindingPlaneTest, InitFromPlaneLiesOnAnyPlaneAndGivesItBack) {
    GeometryRandom random(1234);
    for (int trial = 0; trial < 200; trial++) {
        const zkVec3 normal = random.UnitVector().ToVec3();
        const float dist = float(random.Uniform(-1000, 1000));
        zkFixedWinding w;
        w.InitFromPlane(normal, dist);
        ASSERT_EQ(w.numPoints, 4);
        // InitFromPlane takes dist with normal * x = dist, while zkPlane stores d with normal * x
        // + d = 0, hence the minus sign.
        const zkPlane plane(normal, -dist);
        for (int i = 0; i < 4; i++) {
            // Floats near 262144 are 1/32 apart, so corners cannot lie exactly on a slanted plane
            // and the tolerance has to cover several such steps.
            EXPECT_NEAR(plane.Distance(w.p[i].ToVec3()), 0.0, 0.1) << "trial " << trial;
            // The difference and length are taken in double, so the check does not add float
            // rounding of its own at this size.
            const dvec3 edge = dvec3(w.p[(i + 1) % 4].ToVec3()) - dvec3(w.p[i].ToVec3());
            EXPECT_NEAR(edge.Length(), 2.0 * HALF, 1.0);
        }
        zkPlane back;
        w.GetPlane(back);
        EXPECT_GT(back.Normal() * normal, 0.9999f) << "trial " << trial;
        EXPECT_NEAR(back.d, -dist, 0.1);
    }
}

// --- clipping ---

TEST(WindingClipTest, ClipInPlaceUsesExactCoordinatesOnAxialPlanes) {
    zkWinding w;
    w.InitFromPlane(zkVec3(0, 0, 1), 0.0f);
    // Two corners with x = HALF stay and two crossings are added. The crossings must have x equal
    // to 0, not just nearly so, which is why they are counted with ==.
    ASSERT_TRUE(w.ClipInPlace(zkPlane(1, 0, 0, 0), 0.1f, false));
    ASSERT_EQ(w.numPoints, 4);
    int onPlane = 0;
    for (int i = 0; i < 4; i++) {
        EXPECT_GE(w.p[i].x, 0.0f);
        if (w.p[i].x == 0.0f) {
            onPlane++;
        }
    }
    EXPECT_EQ(onPlane, 2);
    EXPECT_EQ(w.GetArea(), HALF * 2.0f * HALF);

    // A -1 component takes +d exactly.
    zkWinding v;
    v.InitFromPlane(zkVec3(0, 0, 1), 0.0f);
    // The plane keeps y <= 12345.678. Interpolating between -262144 and 262144 would round that
    // value, so equality holds only if the crossing takes its coordinate from the plane.
    ASSERT_TRUE(v.ClipInPlace(zkPlane(0, -1, 0, 12345.678f), 0.0f, false));
    for (int i = 0; i < v.numPoints; i++) {
        EXPECT_TRUE(v.p[i].y <= 12345.678f);
    }
    int exact = 0;
    for (int i = 0; i < v.numPoints; i++) {
        // The comparison adds 1 for a match and 0 otherwise.
        exact += v.p[i].y == 12345.678f;
    }
    EXPECT_EQ(exact, 2);
}

TEST(WindingClipTest, ClipInterpolatesTextureCoordinates) {
    zkWinding w;
    SetPoints(w, {zkVec3(0, 0, 0), zkVec3(4, 0, 0), zkVec3(4, -4, 0)});
    w.p[0].s = 0.0f;
    w.p[1].s = 8.0f;
    w.p[2].s = 8.0f;
    // The edge from x = 0 to x = 4 is cut at a quarter of its length, so s goes a quarter of the
    // way from 0 to 8, giving 2. The edge from (4, -4) back to the origin is cut at (1, -1).
    ASSERT_TRUE(w.ClipInPlace(zkPlane(-1, 0, 0, 1), 0.0f, false));  // keep x < 1
    ASSERT_EQ(w.numPoints, 3);
    EXPECT_EQ(w.p[0].ToVec3(), zkVec3(0, 0, 0));
    EXPECT_EQ(w.p[1].ToVec3(), zkVec3(1, 0, 0));
    EXPECT_EQ(w.p[1].s, 2.0f);
    EXPECT_EQ(w.p[2].ToVec3(), zkVec3(1, -1, 0));
}

TEST(WindingClipTest, PolygonInTheClippingPlane) {
    const zkPlane plane(0, 0, 1, 0);
    zkWinding w;
    RegularPolygon(w, 5, 3.0f);
    const std::vector<zkVec5> before = PointsOf(w);
    // Every point is within epsilon of the plane, so no side decides and the last argument does:
    // true keeps the polygon untouched, false empties it and makes the call return false.
    EXPECT_TRUE(w.ClipInPlace(plane, 0.1f, true));
    EXPECT_EQ(PointsOf(w), before);
    EXPECT_FALSE(w.ClipInPlace(plane, 0.1f, false));
    EXPECT_EQ(w.numPoints, 0);
}

TEST(WindingClipTest, WhollyInFrontStaysWhollyBehindEmpties) {
    zkWinding w;
    RegularPolygon(w, 5, 3.0f);
    const std::vector<zkVec5> before = PointsOf(w);
    // With radius 3 the distances run from about 7 to 13, so no point is near the plane and the
    // points must come back unchanged.
    EXPECT_TRUE(w.ClipInPlace(zkPlane(1, 0, 0, 10), 0.0f, false));
    EXPECT_EQ(PointsOf(w), before);
    // Behind, keepOn does not help.
    EXPECT_FALSE(w.ClipInPlace(zkPlane(1, 0, 0, -10), 0.0f, true));
    EXPECT_EQ(w.numPoints, 0);
}

TEST(WindingClipTest, ClipReturnsItselfOrDeletesItself) {
    // Clip may delete the winding it is called on, so the winding has to come from new, and w must
    // not be used after a null result.
    zkWinding* w = new zkWinding;
    RegularPolygon(*w, 6, 3.0f);
    zkWinding* same = w->Clip(zkPlane(1, 0, 0, 0), 0.0f, false);
    ASSERT_EQ(same, w);
    EXPECT_EQ(w->numPoints, 5);  // the three corners with x > 0 and two crossings
    EXPECT_EQ(w->Clip(zkPlane(1, 0, 0, -100), 0.0f, false), nullptr);  // ASan reports a leak if not deleted
}

TEST(WindingClipTest, ClipNeedingMoreThanFourExtraPointsLeavesTheWindingUnchanged) {
    zkWinding w;
    ZigZag(w, 12);  // front part: 6 points + 12 crossings > 16
    const std::vector<zkVec5> before = PointsOf(w);
    // The limit is the old count plus four, 16 here, against 18 needed. The call still returns
    // true, so its result says that points remain, not that the clip was carried out.
    EXPECT_TRUE(w.ClipInPlace(zkPlane(1, 0, 0, 0), 0.0f, false));
    EXPECT_EQ(PointsOf(w), before);

    zkWinding small;
    ZigZag(small, 6);  // 3 points + 6 crossings <= 10
    EXPECT_TRUE(small.ClipInPlace(zkPlane(1, 0, 0, 0), 0.0f, false));
    EXPECT_EQ(small.numPoints, 9);
}

TEST(WindingClipTest, FixedWindingClippedPast64PointsWarnsOnceAndKeepsItsPoints) {
    zkFixedWinding f;
    RegularPolygon(f, 64, 100.0f);
    const std::vector<zkVec5> before = PointsOf(f);
    // Cutting off one corner removes 1 point and adds 2.
    ASSERT_TRUE(f.ClipInPlace(zkPlane(-1, 0, 0, 99.9f), 0.0f, false));
    EXPECT_EQ(PointsOf(f), before);
    EXPECT_EQ(OverflowWarnings(), 1);

    // A clip that fits works on the fixed winding as on any other.
    ASSERT_TRUE(f.ClipInPlace(zkPlane(-1, 0, 0, 0), 0.0f, false));
    // Points 17 to 47 have x < 0, and rounding in cos puts point 48 just below 0 and point 16 just
    // above. That keeps 32 points, and two crossings make 34.
    EXPECT_EQ(f.numPoints, 34);
    EXPECT_EQ(f.p, f.data);
}

TEST(WindingClipTest, LongWindingsClipThroughTheHeapScratch) {
    zkWinding w;
    RegularPolygon(w, 300, 100.0f);
    const float area = w.GetArea();
    ASSERT_TRUE(w.ClipInPlace(zkPlane(1, 0, 0, 0), 0.0f, false));
    // The plane passes through the centre, so symmetry leaves half the area. The tolerance is
    // relative because the area is above 31000.
    EXPECT_NEAR(w.GetArea(), area / 2.0f, area * 1e-4f);
    for (int i = 0; i < w.numPoints; i++) {
        EXPECT_GE(w.p[i].x, 0.0f);
    }
}

// --- splitting ---

TEST(WindingSplitTest, CrossingSplitGivesBothHalves) {
    zkWinding w;
    RegularPolygon(w, 8, 10.0f);
    const zkPlane plane(0.6f, 0.8f, 0.0f, -2.0f);
    zkWinding* front;
    zkWinding* back;
    // The plane is 2 units from the centre of a polygon of radius 10, so it must cross. Both
    // outputs are new heap windings, and w itself is not changed.
    ASSERT_EQ(w.Split(plane, 0.0f, &front, &back), PLANESIDE_CROSS);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(front->GetArea() + back->GetArea(), w.GetArea(), 1e-3f);
    // Computed crossings can lie a rounding error off the slanted plane; with epsilon 0 that error
    // could turn either answer into a crossing.
    EXPECT_EQ(front->SideOfPlane(plane, 1e-4f), PLANESIDE_FRONT);
    EXPECT_EQ(back->SideOfPlane(plane, 1e-4f), PLANESIDE_BACK);
    // Both halves keep the winding's orientation.
    zkPlane frontPlane, backPlane;
    front->GetPlane(frontPlane);
    back->GetPlane(backPlane);
    EXPECT_EQ(frontPlane.Normal(), zkVec3(0, 0, 1));
    EXPECT_EQ(backPlane.Normal(), zkVec3(0, 0, 1));
    delete front;
    delete back;
}

TEST(WindingSplitTest, OneSidedSplitsCopyTheWinding) {
    zkWinding w;
    RegularPolygon(w, 5, 1.0f);
    zkWinding* front;
    zkWinding* back;
    // Distances run from about 4 to 6, all in front. The front output is a full copy and the back
    // output is set to null, so callers must check before using either.
    ASSERT_EQ(w.Split(zkPlane(1, 0, 0, 5), 0.0f, &front, &back), PLANESIDE_FRONT);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(PointsOf(*front), PointsOf(w));
    delete front;
    ASSERT_EQ(w.Split(zkPlane(1, 0, 0, -5), 0.0f, &front, &back), PLANESIDE_BACK);
    EXPECT_EQ(front, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PointsOf(*back), PointsOf(w));
    delete back;
}

TEST(WindingSplitTest, PolygonInTheSplitPlaneGoesToTheSideItFaces) {
    zkWinding w;
    RegularPolygon(w, 5, 1.0f);  // faces +z
    zkWinding* front;
    zkWinding* back;
    // All points are on the plane, so the winding's own normal decides: +z agrees with the plane's
    // normal and gives front, while the flipped plane below gives back.
    ASSERT_EQ(w.Split(zkPlane(0, 0, 1, 0), 0.1f, &front, &back), PLANESIDE_FRONT);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back, nullptr);
    delete front;
    ASSERT_EQ(w.Split(zkPlane(0, 0, -1, 0), 0.1f, &front, &back), PLANESIDE_BACK);
    EXPECT_EQ(front, nullptr);
    ASSERT_NE(back, nullptr);
    delete back;

    // A sliver with no area faces nowhere along the plane: its snapped normal
    // (0, 0, -1) is perpendicular to x = 0, so it goes to the back.
    zkWinding sliver;
    SetPoints(sliver, {zkVec3(0, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 2, 0)});
    ASSERT_EQ(sliver.Split(zkPlane(1, 0, 0, 0), 0.1f, &front, &back), PLANESIDE_BACK);
    EXPECT_EQ(front, nullptr);
    ASSERT_NE(back, nullptr);
    delete back;
}

// Two polygons that share an edge walk it in opposite directions. Their crossings on that edge
// must match bit for bit, or a crack opens between the split pieces, so the result may not depend
// on which end comes first.
TEST(WindingSplitTest, SplitPointsAreIdenticalForTheReversedWinding) {
    GeometryRandom random(77);
    for (int trial = 0; trial < 100; trial++) {
        zkWinding w;
        std::vector<zkVec3> square;
        const zkVec3 c = random.Point(50);
        const float r = float(random.Uniform(1, 20));
        // The small z offsets take the square slightly out of one plane, so interpolated z values
        // are tested as well.
        square = {c + zkVec3(r, r, 0.3f), c + zkVec3(r, -r, -0.2f), c + zkVec3(-r, -r, 0.1f), c + zkVec3(-r, r, 0)};
        SetPoints(w, square);
        zkWinding* reversed = w.ReversedCopy();
        const zkVec3 n = random.UnitVector().ToVec3();
        // Without the random term the plane would pass through the centre c; the term shifts it by
        // at most r / 2.
        const zkPlane plane(n, -(n * c) + float(random.Uniform(-r / 2, r / 2)));

        zkWinding *f1, *b1, *f2, *b2;
        const int side1 = w.Split(plane, 0.0f, &f1, &b1);
        const int side2 = reversed->Split(plane, 0.0f, &f2, &b2);
        ASSERT_EQ(side1, side2);
        if (side1 == PLANESIDE_CROSS) {
            const std::vector<zkVec5> mids1 = NewPoints(*f1, w);
            const std::vector<zkVec5> mids2 = NewPoints(*f2, w);
            ASSERT_EQ(mids1.size(), 2u) << "trial " << trial;
            ASSERT_EQ(mids2.size(), 2u);
            for (const zkVec5& mid : mids1) {
                EXPECT_TRUE(ContainsBits(mids2, mid)) << "trial " << trial;
                EXPECT_TRUE(ContainsBits(PointsOf(*b1), mid));  // the back half shares it
            }
        }
        delete f1;
        delete b1;
        delete f2;
        delete b2;

        // The in-place split of the fixed winding follows the same rule.
        zkFixedWinding fw, fwBack, rev, revBack;
        // This form of Split changes the winding it is called on, so it works on copies and w
        // remains available for NewPoints to compare with.
        fw = w;
        rev = *reversed;
        ASSERT_EQ(fw.Split(&fwBack, plane, 0.0f), side1);
        ASSERT_EQ(rev.Split(&revBack, plane, 0.0f), side1);
        if (side1 == PLANESIDE_CROSS) {
            const std::vector<zkVec5> mids1 = NewPoints(fw, w);
            const std::vector<zkVec5> mids2 = NewPoints(rev, w);
            ASSERT_EQ(mids1.size(), 2u);
            for (const zkVec5& mid : mids1) {
                EXPECT_TRUE(ContainsBits(mids2, mid)) << "trial " << trial;
                EXPECT_TRUE(ContainsBits(PointsOf(fwBack), mid));
            }
        }
        delete reversed;
    }
}

TEST(WindingSplitTest, SplitNeedingMoreThanFourExtraPointsIsFatal) {
    zkWinding w;
    ZigZag(w, 10);  // 5 points + 10 crossings > 14
    // Both pointers start as non-null, so finding null afterwards proves that Split wrote them
    // before it raised the error.
    zkWinding* front = &w;
    zkWinding* back = &w;
    // The limit is again the old count plus four: 15 points are needed and 14 allowed. Where
    // ClipInPlace would leave the winding alone, this Split raises a fatal error, which the test
    // host turns into an exception.
    EXPECT_THROW(w.Split(zkPlane(1, 0, 0, 0), 0.0f, &front, &back), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkWinding::Split: points exceeded estimate.");
    EXPECT_EQ(front, nullptr);  // both halves were freed (ASan would report them leaked)
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(w.numPoints, 10);
}

TEST(WindingSplitTest, HeapScratchSplit) {
    zkWinding w;
    RegularPolygon(w, 300, 100.0f);
    zkWinding *front, *back;
    ASSERT_EQ(w.Split(zkPlane(0, 1, 0, 0), 0.0f, &front, &back), PLANESIDE_CROSS);
    // The total area is about 31000, so the relative tolerance allows a difference of about 0.3.
    EXPECT_NEAR(front->GetArea() + back->GetArea(), w.GetArea(), w.GetArea() * 1e-5f);
    delete front;
    delete back;
}

TEST(FixedWindingSplitTest, SidesWithoutSplitting) {
    zkFixedWinding empty, back;
    // With no points there is nothing on either side, so the answer is on.
    EXPECT_EQ(empty.Split(&back, zkPlane(1, 0, 0, 0), 0.0f), PLANESIDE_ON);

    zkFixedWinding w;
    RegularPolygon(w, 6, 1.0f);
    const std::vector<zkVec5> before = PointsOf(w);
    EXPECT_EQ(w.Split(&back, zkPlane(1, 0, 0, 5), 0.0f), PLANESIDE_FRONT);
    EXPECT_EQ(w.Split(&back, zkPlane(1, 0, 0, -5), 0.0f), PLANESIDE_BACK);
    // Unlike the Split with two outputs, this one reports a polygon lying in the plane as on and
    // does not look at which way it faces.
    EXPECT_EQ(w.Split(&back, zkPlane(0, 0, 1, 0), 0.0f), PLANESIDE_ON);
    EXPECT_EQ(PointsOf(w), before);
    EXPECT_EQ(back.numPoints, 0);
}

TEST(FixedWindingSplitTest, CrossingKeepsTheFrontHereAndWritesTheBack) {
    zkFixedWinding w, back;
    RegularPolygon(back, 3, 1.0f);  // emptied first
    // The on point (0, 1) goes to both halves.
    SetPoints(w, {zkVec3(-1, 1, 0), zkVec3(0, 1, 0), zkVec3(1, 1, 0), zkVec3(1, -1, 0), zkVec3(-1, -1, 0)});
    ASSERT_EQ(w.Split(&back, zkPlane(1, 0, 0, 0), 0.0f), PLANESIDE_CROSS);
    ASSERT_EQ(w.numPoints, 4);
    EXPECT_EQ(w.p[0].ToVec3(), zkVec3(0, 1, 0));
    EXPECT_EQ(w.p[1].ToVec3(), zkVec3(1, 1, 0));
    EXPECT_EQ(w.p[2].ToVec3(), zkVec3(1, -1, 0));
    EXPECT_EQ(w.p[3].ToVec3(), zkVec3(0, -1, 0));
    ASSERT_EQ(back.numPoints, 4);
    EXPECT_EQ(back.p[0].ToVec3(), zkVec3(-1, 1, 0));
    EXPECT_EQ(back.p[1].ToVec3(), zkVec3(0, 1, 0));
    EXPECT_EQ(back.p[2].ToVec3(), zkVec3(0, -1, 0));
    EXPECT_EQ(back.p[3].ToVec3(), zkVec3(-1, -1, 0));
}

TEST(FixedWindingSplitTest, OverflowStopsWithFrontAndLeavesTheWindingUnchanged) {
    zkFixedWinding w, back;
    RegularPolygon(w, 64, 100.0f);
    const std::vector<zkVec5> before = PointsOf(w);
    // The front part would hold 63 points plus two crossings.
    EXPECT_EQ(w.Split(&back, zkPlane(-1, 0, 0, 99.9f), 0.0f), PLANESIDE_FRONT);
    EXPECT_EQ(PointsOf(w), before);
    EXPECT_EQ(OverflowWarnings(), 1);
    EXPECT_LE(back.numPoints, MAX_POINTS_ON_WINDING);
}

// --- questions ---

TEST(WindingQueryTest, AreaBoundsAndCenter) {
    zkWinding w;
    SetPoints(w, {zkVec3(0, 2, 1), zkVec3(4, 2, 1), zkVec3(4, -1, 1), zkVec3(0, -1, 1)});
    // The rectangle is 4 wide and 3 high.
    EXPECT_EQ(w.GetArea(), 12.0f);
    zkBounds b;
    w.GetBounds(b);
    EXPECT_EQ(b.min, zkVec3(0, -1, 1));
    EXPECT_EQ(b.max, zkVec3(4, 2, 1));
    EXPECT_EQ(w.GetCenter(), zkVec3(2, 0.5f, 1));

    zkWinding two;
    SetPoints(two, {zkVec3(0, 0, 0), zkVec3(5, 5, 5)});
    // Fewer than three points span no triangle, so the area is 0.
    EXPECT_EQ(two.GetArea(), 0.0f);

    zkWinding empty;
    empty.GetBounds(b);
    // Bounds without points stay inverted, minimum above maximum, so they must be checked with
    // IsCleared before use. The centre has no such marker and is simply the origin.
    EXPECT_TRUE(b.IsCleared());
    EXPECT_EQ(b.min, zkVec3(1e30f, 1e30f, 1e30f));
    EXPECT_EQ(b.max, zkVec3(-1e30f, -1e30f, -1e30f));
    EXPECT_EQ(empty.GetCenter(), zkVec3(0, 0, 0));
}

TEST(WindingQueryTest, TriangleArea) {
    EXPECT_EQ(zkWinding::TriangleArea(zkVec3(0, 0, 0), zkVec3(1, 0, 0), zkVec3(0, 1, 0)), 0.5f);
    // A right triangle with legs 3 and 4, away from the origin.
    EXPECT_EQ(zkWinding::TriangleArea(zkVec3(1, 1, 1), zkVec3(1, 1, 4), zkVec3(1, 5, 1)), 6.0f);
}

TEST(WindingQueryTest, GetPlane) {
    zkWinding collinear;
    SetPoints(collinear, {zkVec3(0, 0, 5), zkVec3(1, 0, 5), zkVec3(2, 0, 5)});
    zkPlane plane;
    collinear.GetPlane(plane);
    // Points on one line give no usable normal, and the result falls back to (0, 0, -1). d is
    // still fitted to the points: -5 + 5 = 0 at z = 5.
    EXPECT_EQ(plane, zkPlane(0, 0, -1, 5));

    zkWinding two;
    SetPoints(two, {zkVec3(0, 0, 5), zkVec3(1, 0, 5)});
    two.GetPlane(plane);
    // With fewer than three points the plane is all zeros, so its normal has no length and must
    // not be used as a direction.
    EXPECT_EQ(plane, zkPlane(0, 0, 0, 0));

    // Clockwise seen from +x (where +y is to the right): the plane faces +x.
    zkWinding w;
    SetPoints(w, {zkVec3(3, 1, 1), zkVec3(3, 1, -1), zkVec3(3, -1, -1), zkVec3(3, -1, 1)});
    w.GetPlane(plane);
    EXPECT_EQ(plane, zkPlane(1, 0, 0, -3));
    w.ReverseInPlace();
    w.GetPlane(plane);
    // Reversing the order flips the normal, and d has to change sign with it to describe the same
    // set of points.
    EXPECT_EQ(plane, zkPlane(-1, 0, 0, 3));
}

TEST(WindingQueryTest, IsHugeAtTheWorldLimit) {
    zkWinding w;
    SetPoints(w, {zkVec3(0, 0, 0), zkVec3(131071.9f, 0, 0), zkVec3(0, -131071.9f, 0)});
    EXPECT_FALSE(w.IsHuge());
    // The limit itself already counts as huge, while 131071.9 does not.
    w.p[1].x = 131072.0f;
    EXPECT_TRUE(w.IsHuge());
    // Moving point 1 back leaves the z coordinate of point 2 as the sole cause, which shows that
    // negative values and the third axis are tested too.
    w.p[1].x = 0.0f;
    w.p[2].z = -131072.0f;
    EXPECT_TRUE(w.IsHuge());
    EXPECT_FALSE(zkWinding().IsHuge());
}

TEST(WindingQueryTest, IsTinyCountsEdgesLongerThanAFifth) {
    zkWinding triangle;
    SetPoints(triangle, {zkVec3(0, 0, 0), zkVec3(1, 0, 0), zkVec3(1, 0.1f, 0)});
    // Edges 1, 0.1 and about 1.005: only two long edges.
    EXPECT_TRUE(triangle.IsTiny());
    zkWinding square;
    SetPoints(square, {zkVec3(0, 0, 0), zkVec3(0, 1, 0), zkVec3(1, 1, 0), zkVec3(1, 0, 0)});
    // Four edges of length 1 pass the threshold, and three are enough for a winding not to be
    // tiny.
    EXPECT_FALSE(square.IsTiny());
    zkWinding small;
    // These edges are about 0.2 long, and an edge must be longer than that to count.
    SetPoints(small, {zkVec3(0, 0, 0), zkVec3(0, 0.2f, 0), zkVec3(0.2f, 0.2f, 0), zkVec3(0.2f, 0, 0)});
    EXPECT_TRUE(small.IsTiny());
    EXPECT_TRUE(zkWinding().IsTiny());
}

TEST(WindingQueryTest, SideOfPlane) {
    zkWinding w;
    RegularPolygon(w, 4, 1.0f);  // (1,0), (0,-1), (-1,0), (0,1)
    EXPECT_EQ(zkWinding().SideOfPlane(zkPlane(1, 0, 0, 0), 0.0f), PLANESIDE_ON);
    EXPECT_EQ(w.SideOfPlane(zkPlane(1, 0, 0, 2), 0.0f), PLANESIDE_FRONT);
    EXPECT_EQ(w.SideOfPlane(zkPlane(1, 0, 0, -2), 0.0f), PLANESIDE_BACK);
    EXPECT_EQ(w.SideOfPlane(zkPlane(1, 0, 0, 0), 0.0f), PLANESIDE_CROSS);
    EXPECT_EQ(w.SideOfPlane(zkPlane(0, 0, 1, 0), 0.0f), PLANESIDE_ON);
    // Touching within epsilon does not cross.
    EXPECT_EQ(w.SideOfPlane(zkPlane(1, 0, 0, 1.05f), 0.1f), PLANESIDE_FRONT);
}

TEST(WindingQueryTest, RayIntersectionAndBackFaceCulling) {
    zkWinding w;
    w.InitFromPlane(zkVec3(0, 0, 1), 2.0f);  // z = 2, facing +z
    zkPlane plane;
    // The caller passes the winding's plane to RayIntersection, so it must be the plane of this
    // same polygon.
    w.GetPlane(plane);
    float scale = -1.0f;

    // From the front: a hit without culling, none with it.
    EXPECT_TRUE(w.RayIntersection(plane, zkVec3(5, 5, 10), zkVec3(0, 0, -2), scale, false));
    // The scale counts lengths of the direction vector, not units of distance: from z = 10 to z =
    // 2 is 8 units, and the direction covers 2 of them, giving 4.
    EXPECT_EQ(scale, 4.0f);
    EXPECT_FALSE(w.RayIntersection(plane, zkVec3(5, 5, 10), zkVec3(0, 0, -2), scale, true));
    // From behind: a hit either way.
    EXPECT_TRUE(w.RayIntersection(plane, zkVec3(5, 5, -2), zkVec3(0, 0, 1), scale, true));
    EXPECT_EQ(scale, 4.0f);
    // Outside the polygon.
    EXPECT_FALSE(w.RayIntersection(plane, zkVec3(300000, 0, 10), zkVec3(0, 0, -1), scale, false));
    // The whole line counts: a polygon behind the start is hit at a negative scale.
    EXPECT_TRUE(w.RayIntersection(plane, zkVec3(0, 0, 10), zkVec3(0, 0, 1), scale, false));
    EXPECT_EQ(scale, -8.0f);
    EXPECT_FALSE(zkWinding().RayIntersection(plane, zkVec3(0, 0, 10), zkVec3(0, 0, -1), scale, false));
}

// --- hull merging ---

class MergeIntoHullTest : public testing::Test {
protected:
    void SetUp() override {
        SetPoints(hull, {zkVec3(1, 1, 0), zkVec3(1, -1, 0), zkVec3(-1, -1, 0), zkVec3(-1, 1, 0)});
    }
    // Wraps a single point in a winding, since MergeIntoHull takes its points in that form. The
    // normal matches the square's clockwise order, and points within 0.1 of an edge count as not
    // outside.
    void Merge(const zkVec3& point) {
        zkWinding w;
        SetPoints(w, {point});
        hull.MergeIntoHull(&w, zkVec3(0, 0, 1), 0.1f);
    }
    // Leaves out the texture coordinates, so tests compare geometry alone.
    std::vector<zkVec3> Positions() const {
        std::vector<zkVec3> result;
        for (int i = 0; i < hull.numPoints; i++) {
            result.push_back(hull.p[i].ToVec3());
        }
        return result;
    }
    zkWinding hull;
};

TEST_F(MergeIntoHullTest, PointInsideChangesNothing) {
    Merge(zkVec3(0.5f, 0, 0));
    EXPECT_EQ(Positions(), (std::vector<zkVec3>{zkVec3(1, 1, 0), zkVec3(1, -1, 0), zkVec3(-1, -1, 0), zkVec3(-1, 1, 0)}));
}

TEST_F(MergeIntoHullTest, PointBeyondOneEdgeIsInsertedThere) {
    Merge(zkVec3(3, 0, 0));
    // The point lies outside the edge from (1, 1) to (1, -1) alone, so no corner is lost. The list
    // is rotated to begin with the new point, followed by the end of that edge.
    EXPECT_EQ(Positions(), (std::vector<zkVec3>{zkVec3(3, 0, 0), zkVec3(1, -1, 0), zkVec3(-1, -1, 0), zkVec3(-1, 1, 0),
                                                zkVec3(1, 1, 0)}));
}

TEST_F(MergeIntoHullTest, EnclosedCornerIsDropped) {
    Merge(zkVec3(3, 3, 0));
    // (3, 3) is outside both edges that meet at (1, 1), which puts that corner inside the new
    // hull. One point comes and one goes, so the count stays at 4.
    EXPECT_EQ(Positions(), (std::vector<zkVec3>{zkVec3(3, 3, 0), zkVec3(1, -1, 0), zkVec3(-1, -1, 0), zkVec3(-1, 1, 0)}));
}

TEST_F(MergeIntoHullTest, NullAndSelfChangeNothing) {
    hull.MergeIntoHull(nullptr, zkVec3(0, 0, 1), 0.1f);
    // The points of a hull lie on its own outline, so none is outside and the hull is not modified
    // while it is being read.
    hull.MergeIntoHull(&hull, zkVec3(0, 0, 1), 0.0f);
    EXPECT_EQ(hull.numPoints, 4);
}

TEST_F(MergeIntoHullTest, HullOfRandomPointsContainsThemAll) {
    GeometryRandom random(5);
    zkWinding points;
    std::vector<zkVec3> list;
    for (int i = 0; i < 200; i++) {
        list.emplace_back(float(random.Uniform(-10, 10)), float(random.Uniform(-10, 10)), 0.0f);
    }
    SetPoints(points, list);
    // Epsilon 0 means no outside point may be skipped, so the check below needs to allow for
    // rounding alone.
    hull.MergeIntoHull(&points, zkVec3(0, 0, 1), 0.0f);
    for (const zkVec3& p : list) {
        for (int j = 0; j < hull.numPoints; j++) {
            const zkVec3 a = hull.p[j].ToVec3();
            const zkVec3 b = hull.p[(j + 1) % hull.numPoints].ToVec3();
            // Clockwise seen from +z: inside is to the right of every edge.
            const float cross = (b - a).Cross(p - a).z;
            EXPECT_LE(cross, 1e-4f);
        }
    }
}

TEST_F(MergeIntoHullTest, FixedHullThatCannotGrowStaysUnchanged) {
    zkFixedWinding fixed;
    RegularPolygon(fixed, 64, 1.0f);
    const std::vector<zkVec5> before = PointsOf(fixed);
    zkWinding far;
    SetPoints(far, {zkVec3(5, 0, 0)});
    // The far point encloses many corners, so the finished hull would have fewer than 64 points.
    // The merge still reports an overflow, and then it must leave the old polygon complete rather
    // than partly changed.
    fixed.MergeIntoHull(&far, zkVec3(0, 0, 1), 0.1f);
    EXPECT_EQ(PointsOf(fixed), before);
    EXPECT_EQ(OverflowWarnings(), 1);
}

}  // namespace
