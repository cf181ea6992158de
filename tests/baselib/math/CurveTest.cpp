// Time-keyed curves: key insertion and lookup, the step curve, boundary
// modes, the five spline kinds' values and derivatives, and the playback
// curves (uniform cubic B-splines over vectors and angles).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "baselib/math/Angles.h"
#include "baselib/math/Curve.h"
#include "baselib/math/Vector.h"

namespace {

zkVec3 Point(float a, float b, float c) {
    return zkVec3(a, b, c);
}

zkVec3 V(float x) {
    return zkVec3(x, 2.0f * x, -x);
}

// Key i sits at time i with value V(i). A uniform cubic B-spline reproduces a straight line, so
// between keys the curve at time t should be V(t), which gives callers exact expected values
// without a second implementation.
zkCurve_UniformCubicBSpline<zkVec3> LinearSpline(int keys) {
    zkCurve_UniformCubicBSpline<zkVec3> spline;
    for (int i = 0; i < keys; i++) {
        spline.InsertKey(static_cast<float>(i), V(static_cast<float>(i)));
    }
    return spline;
}

// A smooth-ish set of control points, keys every `step` from time 0.
template <class Curve>
void FillKeys(Curve& curve, int count, float step) {
    for (int i = 0; i < count; i++) {
        const float f = static_cast<float>(i);
        curve.InsertKey(f * step, Point(f * f * 0.5f, std::sin(f) * 10.0f, 3.0f - f));
    }
}

// A tolerance of 0 turns this into an exact comparison, since EXPECT_NEAR then accepts only a
// difference of 0. The time goes into the message because callers sweep many times in one loop.
void ExpectVecNear(const zkVec3& a, const zkVec3& b, float tolerance, const char* what, float time) {
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(a[k], b[k], tolerance) << what << " component " << k << " at " << time;
    }
}

// Derivatives against central differences of the value (first) and of the
// first derivative (second), at times strictly inside spans.
void ExpectDerivativesMatchDifferences(const zkCurve<zkVec3>& curve, float from, float to) {
    const double h = 0.01;
    // The step of 7.3 does not divide a key spacing of 10, so samples fall at different places
    // within the spans: 1.1, 8.4, 15.7, 23.0 and so on. A sample within h of a key would mix two
    // spans in one difference, and a Catmull-Rom second derivative can jump there.
    for (float t = from; t <= to; t += 7.3f) {
        const zkVec3 up = curve.ValueAt(t + h);
        const zkVec3 down = curve.ValueAt(t - h);
        const zkVec3 slope = (up - down) * static_cast<float>(1.0 / (2.0 * h));
        const zkVec3 first = curve.FirstDerivativeAt(t);
        // Small derivatives are held to an absolute error of 0.02, while longer ones get a
        // tolerance that grows with their length. Without the floor of 1, a derivative near zero
        // would leave no room for rounding in the differences, which are multiplied by 50.
        const float scale1 = std::max(1.0f, first.Length());
        ExpectVecNear(first, slope, 2e-2f * scale1, "first derivative", t);
        const zkVec3 bend = (curve.FirstDerivativeAt(t + h) - curve.FirstDerivativeAt(t - h)) *
                            static_cast<float>(1.0 / (2.0 * h));
        const zkVec3 second = curve.SecondDerivativeAt(t);
        ExpectVecNear(second, bend, 2e-3f * std::max(1.0f, second.Length()), "second derivative", t);
    }
}

}  // namespace

TEST(CurveTest, PlainCurveIsAStepFunction) {
    zkCurve<zkVec3> curve;
    curve.InsertKey(0.0f, Point(1, 0, 0));
    curve.InsertKey(100.0f, Point(2, 0, 0));
    EXPECT_EQ(curve.ValueAt(-50.0f).x, 1.0f);
    EXPECT_EQ(curve.ValueAt(0.0f).x, 1.0f);
    // The lookup picks the first key whose time is not below the query, so just past time 0 the
    // value is already that of the key at 100. Past the last key there is none to find, and the
    // last value holds.
    EXPECT_EQ(curve.ValueAt(0.5f).x, 2.0f);
    EXPECT_EQ(curve.ValueAt(100.0f).x, 2.0f);
    EXPECT_EQ(curve.ValueAt(500.0f).x, 2.0f);
    EXPECT_EQ(curve.FirstDerivativeAt(50.0f), Point(0, 0, 0));
    EXPECT_FALSE(curve.HasEnded(99.0f));
    EXPECT_TRUE(curve.HasEnded(100.0f));
}

TEST(CurveTest, InsertKeyKeepsTimesSortedAndPutsEqualTimesFirst) {
    zkCurve<zkVec3> curve;
    curve.InsertKey(10.0f, Point(1, 0, 0));
    curve.InsertKey(0.0f, Point(0, 0, 0));
    EXPECT_TRUE(curve.modified);
    // An equal time goes in before the existing key, so the order becomes 0, 10 (value 9), 10
    // (value 1), and the returned index is the new key's position.
    EXPECT_EQ(curve.InsertKey(10.0f, Point(9, 0, 0)), 1);
    ASSERT_EQ(curve.GetNumKeys(), 3);
    EXPECT_EQ(curve.GetKeyValue(1).x, 9.0f);
    EXPECT_EQ(curve.GetKeyValue(2).x, 1.0f);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.GetKeyTime(0), 10.0f);
    curve.Clear();
    EXPECT_EQ(curve.GetNumKeys(), 0);
    EXPECT_EQ(curve.cachedIndex, -1);
}

TEST(CurveTest, CachedIndexAgreesWithAFreshSearchOnRandomSweeps) {
    std::mt19937 random(51);
    std::uniform_real_distribution<float> gap(0.5f, 20.0f);
    zkCurve<zkVec3> curve;
    float time = -30.0f;
    for (int i = 0; i < 37; i++) {
        curve.InsertKey(time, Point(0, 0, 0));
        time += gap(random);
    }
    std::vector<float> times;
    for (int i = 0; i < curve.GetNumKeys(); i++) {
        times.push_back(curve.GetKeyTime(i));
    }
    std::uniform_real_distribution<float> probe(-60.0f, time + 30.0f);
    std::uniform_real_distribution<float> nudge(-3.0f, 12.0f);
    float t = -60.0f;
    for (int step = 0; step < 4000; step++) {
        // Mostly small forward steps (the cache's case), sometimes jumps, sometimes exact key times.
        const int kind = step % 7;
        // Of every seven steps, one jumps anywhere in the probe range, one lands exactly on a key
        // time, where that key's own index is expected, and the other five move by -3 to 12 from
        // the last time.
        t = kind == 0 ? probe(random) : (kind == 1 ? times[random() % times.size()] : t + nudge(random));
        // lower_bound gives the first key time not less than t, and the list size of 37 when t
        // lies past the last key. KeyIndexAt must return the same, whatever index the previous
        // lookup left behind.
        const int expected = static_cast<int>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
        EXPECT_EQ(curve.KeyIndexAt(t), expected) << "time " << t;
    }
}

TEST(CurveTest, ClosedKnotTimesUseTheFloorPeriod) {
    zkCurve_BSpline<zkVec3> curve;
    curve.InsertKey(0.0f, Point(0, 0, 0));
    curve.InsertKey(100.0f, Point(1, 0, 0));
    curve.InsertKey(200.0f, Point(2, 0, 0));
    curve.SetBoundaryMode(BoundaryClosed);
    // The period is the last key time plus the close time, 200 + 100 = 300, with three keys in
    // each. Index 5 is therefore key 2 one period on, 300 + 200 = 500, and index -4 is key 2 two
    // periods back, -600 + 200 = -400.
    curve.SetCloseTime(100.0f);
    EXPECT_EQ(curve.GetCloseTime(), 100.0f);
    // Index -3 is a whole number of periods back: the floor puts it on key 0
    // one period earlier (-300), where truncating the period would give -600.
    const struct {
        int index;
        float time;
    } cases[] = {{3, 300.0f}, {5, 500.0f}, {-1, -100.0f}, {-3, -300.0f}, {-4, -400.0f}, {-6, -600.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(curve.KnotTime(c.index), c.time) << "index " << c.index;
    }
    EXPECT_EQ(curve.ControlValue(-3).x, 0.0f);
    EXPECT_EQ(curve.ControlValue(4).x, 1.0f);
    EXPECT_EQ(curve.ControlValue(-1).x, 2.0f);
    EXPECT_FALSE(curve.HasEnded(1e6f));
    // In the open mode the close time reads as 0 and nothing wraps. Indices outside the keys
    // continue the end segments instead: knot -2 is 0 - 2 * 100 = -200, and control value 4 is 2 +
    // 2 * (2 - 1) = 4.
    curve.SetBoundaryMode(BoundaryOpen);
    EXPECT_EQ(curve.GetCloseTime(), 0.0f);
    EXPECT_EQ(curve.KnotTime(-2), -200.0f);
    EXPECT_EQ(curve.ControlValue(4).x, 4.0f);
}

TEST(CurveTest, SingleKeySplinesAreConstant) {
    // The splines are owned through base class pointers, so deleting them relies on a virtual
    // destructor in zkCurve.
    std::vector<std::unique_ptr<zkCurve<zkVec3>>> curves;
    curves.emplace_back(new zkCurve_BSpline<zkVec3>);
    curves.emplace_back(new zkCurve_CatmullRomSpline<zkVec3>);
    curves.emplace_back(new zkCurve_NonUniformBSpline<zkVec3>);
    curves.emplace_back(new zkCurve_NURBS<zkVec3>);
    curves.emplace_back(new zkCurve_UniformCubicBSpline<zkVec3>);
    for (auto& curve : curves) {
        curve->InsertKey(5.0f, Point(1, 2, 3));
        for (float t : {-10.0f, 5.0f, 40.0f}) {
            EXPECT_EQ(curve->ValueAt(t), Point(1, 2, 3));
            EXPECT_EQ(curve->FirstDerivativeAt(t), Point(0, 0, 0));
            EXPECT_EQ(curve->SecondDerivativeAt(t), Point(0, 0, 0));
        }
    }
}

TEST(CurveTest, ClampedCatmullRomHoldsTheEndValues) {
    zkCurve_CatmullRomSpline<zkVec3> curve;
    FillKeys(curve, 5, 100.0f);
    curve.SetBoundaryMode(BoundaryClamp);
    EXPECT_EQ(curve.ValueAt(-250.0f), curve.GetKeyValue(0));
    EXPECT_EQ(curve.ValueAt(400.0f), curve.GetKeyValue(4));
    EXPECT_EQ(curve.ValueAt(9000.0f), curve.GetKeyValue(4));
    ExpectVecNear(curve.ValueAt(200.0f), curve.GetKeyValue(2), 1e-5f, "key", 200.0f);
}

TEST(CurveTest, OpenCatmullRomPastTheEndFollowsTheLastSpan) {
    zkCurve_CatmullRomSpline<zkVec3> curve;
    curve.InsertKey(0.0f, Point(0, 0, 0));
    curve.InsertKey(100.0f, Point(10, 0, 0));
    curve.InsertKey(200.0f, Point(20, 0, 0));
    // Collinear keys at a constant pace: the extrapolated span stays on the line.
    EXPECT_NEAR(curve.ValueAt(250.0f).x, 25.0f, 1e-4f);
    EXPECT_NEAR(curve.FirstDerivativeAt(250.0f).x, 0.1f, 1e-6f);
}

TEST(CurveTest, SplineDerivativesMatchCentralDifferences) {
    std::vector<std::unique_ptr<zkCurve<zkVec3>>> curves;
    curves.emplace_back(new zkCurve_BSpline<zkVec3>);
    curves.emplace_back(new zkCurve_CatmullRomSpline<zkVec3>);
    curves.emplace_back(new zkCurve_NonUniformBSpline<zkVec3>);
    curves.emplace_back(new zkCurve_UniformCubicBSpline<zkVec3>);
    for (size_t c = 0; c < curves.size(); c++) {
        SCOPED_TRACE(testing::Message() << "curve kind " << c);
        FillKeys(*curves[c], 8, 10.0f);
        ExpectDerivativesMatchDifferences(*curves[c], 1.1f, 68.9f);
    }
    zkCurve_NURBS<zkVec3> nurbs;
    for (int i = 0; i < 8; i++) {
        const float f = static_cast<float>(i);
        // The weights cycle through 0.5, 0.75 and 1.0. Unequal weights make the rational curve's
        // denominator vary with time, so its derivatives enter the result; equal weights would
        // hide an error in those terms.
        nurbs.InsertWeightedKey(f * 10.0f, Point(f * f * 0.5f, std::sin(f) * 10.0f, 3.0f - f), 0.5f + 0.25f * (i % 3));
    }
    SCOPED_TRACE("weighted NURBS");
    ExpectDerivativesMatchDifferences(nurbs, 1.1f, 68.9f);
}

TEST(CurveTest, UnevenlySpacedKeysKeepExactDerivatives) {
    // Keys 5, 12 and 19 apart in turn: the derivative weights must divide
    // each lower-order basis by its own span.
    std::vector<std::unique_ptr<zkCurve<zkVec3>>> curves;
    curves.emplace_back(new zkCurve_BSpline<zkVec3>);
    curves.emplace_back(new zkCurve_NonUniformBSpline<zkVec3>);
    curves.emplace_back(new zkCurve_NURBS<zkVec3>);
    for (size_t c = 0; c < curves.size(); c++) {
        SCOPED_TRACE(testing::Message() << "curve kind " << c);
        float time = 0.0f;
        for (int i = 0; i < 8; i++) {
            const float f = static_cast<float>(i);
            curves[c]->InsertKey(time, Point(f * f * 0.5f, std::sin(f) * 10.0f, 3.0f - f));
            time += 5.0f + 7.0f * static_cast<float>(i % 3);
        }
        ExpectDerivativesMatchDifferences(*curves[c], 1.1f, 60.0f);
        for (float t = 0.5f; t < 60.0f; t += 4.1f) {
            // The three kinds are different ways to compute one curve, as InsertKey gives a NURBS
            // key weight 1, so each is compared with the plain B-spline in slot 0. The first pass
            // fills slot 0 before the others read it.
            ExpectVecNear(curves[c]->SecondDerivativeAt(t), curves[0]->SecondDerivativeAt(t), 1e-5f, "same curve", t);
        }
    }
}

TEST(CurveTest, NurbsWithUnitWeightsIsTheNonUniformBSpline) {
    zkCurve_NURBS<zkVec3> nurbs;
    zkCurve_NonUniformBSpline<zkVec3> nubs;
    FillKeys(nurbs, 7, 30.0f);
    FillKeys(nubs, 7, 30.0f);
    ASSERT_EQ(nurbs.keyWeights.Num(), 7);
    for (float t = -10.0f; t < 200.0f; t += 3.7f) {
        ExpectVecNear(nurbs.ValueAt(t), nubs.ValueAt(t), 1e-4f, "value", t);
        ExpectVecNear(nurbs.FirstDerivativeAt(t), nubs.FirstDerivativeAt(t), 1e-4f, "first", t);
        ExpectVecNear(nurbs.SecondDerivativeAt(t), nubs.SecondDerivativeAt(t), 1e-5f, "second", t);
    }
}

TEST(CurveTest, LowOrderNonUniformSplinesHaveZeroHigherDerivatives) {
    zkCurve_NURBS<zkVec3> nurbs;
    zkCurve_NonUniformBSpline<zkVec3> nubs;
    FillKeys(nurbs, 5, 20.0f);
    FillKeys(nubs, 5, 20.0f);
    const zkVec3 zero(0, 0, 0);
    // The braced list needs a single element type. Without the cast the elements would be pointers
    // to two different classes, and the loop would not compile.
    for (zkCurve_NonUniformBSpline<zkVec3>* curve : {static_cast<zkCurve_NonUniformBSpline<zkVec3>*>(&nurbs), &nubs}) {
        for (float t = 5.0f; t < 80.0f; t += 10.0f) {
            // The order is set on each pass because the previous one left the curve at order 2.
            // With order 1 at time 25, KeyIndexAt gives key 2 at time 40, and the curve must
            // return that key's value.
            curve->SetOrder(1);
            // Order 1 steps through the keys.
            ExpectVecNear(curve->ValueAt(t), curve->GetKeyValue(curve->KeyIndexAt(t)), 1e-5f, "value", t);
            ExpectVecNear(curve->FirstDerivativeAt(t), zero, 0.0f, "first", t);
            ExpectVecNear(curve->SecondDerivativeAt(t), zero, 0.0f, "second", t);
            curve->SetOrder(2);
            ExpectVecNear(curve->SecondDerivativeAt(t), zero, 0.0f, "second of order 2", t);
        }
    }
}

TEST(CurveTest, UniformCubicBSplineOnALine) {
    zkCurve_UniformCubicBSpline<zkAngles> curve;
    for (int i = 0; i < 4; i++) {
        const float f = static_cast<float>(i);
        curve.InsertKey(f, zkAngles(f, 2.0f * f, 0.0f));
    }
    EXPECT_NEAR(curve.ValueAt(1.5f).pitch, 1.5f, 1e-6f);
    EXPECT_NEAR(curve.ValueAt(1.5f).yaw, 3.0f, 1e-6f);
    EXPECT_NEAR(curve.FirstDerivativeAt(1.5f).pitch, 1.0f, 1e-6f);
    EXPECT_NEAR(curve.SecondDerivativeAt(1.5f).pitch, 0.0f, 1e-6f);
    EXPECT_NEAR(curve.ValueAt(0.5f).pitch, 0.5f, 1e-6f);
    curve.SetBoundaryMode(BoundaryClamp);
    EXPECT_EQ(curve.ValueAt(-4.0f).pitch, curve.ValueAt(0.0f).pitch);
}

TEST(CurveTest, NurbsKeepsWeightsWithTheirKeys) {
    zkCurve_NURBS<zkVec3> curve;
    // The keys arrive at times 10, 0 and 5 and sort to 0, 5, 10, so the weights must move with
    // them to 1, 2, 3. The plain InsertKey supplies the weight of 1.
    curve.InsertWeightedKey(10.0f, Point(1, 0, 0), 3.0f);
    curve.InsertKey(0.0f, Point(0, 0, 0));
    curve.InsertWeightedKey(5.0f, Point(0, 1, 0), 2.0f);
    ASSERT_EQ(curve.keyWeights.Num(), 3);
    EXPECT_EQ(curve.keyWeights[0], 1.0f);
    EXPECT_EQ(curve.keyWeights[1], 2.0f);
    EXPECT_EQ(curve.keyWeights[2], 3.0f);
    // Index -1 names no key and must leave both lists alone. The next call then removes the key at
    // time 5 together with its weight 2, leaving 1 and 3.
    curve.RemoveKey(-1);
    curve.RemoveKey(1);
    EXPECT_EQ(curve.keyWeights.Num(), 2);
    EXPECT_EQ(curve.keyWeights[1], 3.0f);
    EXPECT_FALSE(curve.modified);
    curve.Clear();
    EXPECT_EQ(curve.keyWeights.Num(), 0);
}

TEST(CurveTest, SmoothJoinContinuesTheLastSpan) {
    zkCurve_NonUniformBSpline<zkVec3> first;
    first.InsertKey(0.0f, Point(0, 0, 0));
    first.InsertKey(100.0f, Point(0, 10, 0));
    zkCurve_NURBS<zkVec3> second;
    second.InsertKey(0.0f, Point(5, 5, 5));
    second.InsertKey(100.0f, Point(5, 5, 8));
    EXPECT_TRUE(first.SmoothJoinTo(&second));
    EXPECT_EQ(second.GetKeyValue(0), Point(0, 10, 0));
    // The joined curve keeps the length of its own first segment but takes the direction of the
    // other curve's last one. Here the length is 3 and the direction (0, 1, 0), so key 1 becomes
    // (0, 10, 0) + 3 * (0, 1, 0) = (0, 13, 0).
    EXPECT_EQ(second.GetKeyValue(1), Point(0, 13, 0));
    EXPECT_FALSE(first.SmoothJoinTo(&second));
    zkCurve_CatmullRomSpline<zkVec3> other;
    other.InsertKey(0.0f, Point(1, 1, 1));
    other.InsertKey(1.0f, Point(2, 2, 2));
    EXPECT_FALSE(first.SmoothJoinTo(&other));
    EXPECT_EQ(other.GetKeyValue(0), Point(1, 1, 1));
}

TEST(CurveTest, StepCurveTakesTheFirstKeyAtOrAfterTheTime) {
    zkCurve<zkVec3> curve;
    curve.InsertKey(1.0f, V(2.0f));
    curve.InsertKey(0.0f, V(1.0f));
    const struct {
        float time;
        float expected;
    } cases[] = {{-5.0f, 1.0f}, {0.0f, 1.0f}, {0.001f, 2.0f}, {1.0f, 2.0f}, {9.0f, 2.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(curve.ValueAt(c.time).x, c.expected) << c.time;
    }
    EXPECT_EQ(curve.FirstDerivativeAt(0.5f).LengthSqr(), 0.0f);
    EXPECT_FALSE(curve.HasEnded(0.5f));
    EXPECT_TRUE(curve.HasEnded(1.0f));
}

TEST(CurveTest, AKeyAtAnExistingTimeGoesInFront) {
    zkCurve<zkVec3> curve;
    curve.InsertKey(0.0f, V(0.0f));
    curve.InsertKey(1.0f, V(1.0f));
    curve.InsertKey(2.0f, V(2.0f));
    EXPECT_EQ(curve.InsertKey(1.0f, V(7.0f)), 1);
    EXPECT_EQ(curve.GetKeyValue(1).x, 7.0f);
    EXPECT_EQ(curve.GetKeyValue(2).x, 1.0f);
    curve.RemoveKey(1);
    curve.RemoveKey(17);
    EXPECT_EQ(curve.GetNumKeys(), 3);
    EXPECT_EQ(curve.GetKeyValue(1).x, 1.0f);
}

TEST(CurveTest, LookupsWithAndWithoutTheCacheAgree) {
    zkCurve<zkVec3> curve;
    for (int i = 0; i < 37; i++) {
        curve.InsertKey(static_cast<float>(i) * 0.5f, V(static_cast<float>(i)));
    }
    // Rising, falling and jumping times all find the first key not below the time.
    const float times[] = {-1.0f, 0.0f, 0.1f, 0.5f, 0.6f, 0.9f, 1.2f, 17.9f, 3.3f, 3.2f, 18.0f, 40.0f, 0.2f};
    // One curve serves the whole list, so an index cached by one lookup is still there for the
    // next: 17.9 gives index 36, and the drop to 3.3 must still find 7.
    for (float time : times) {
        int expected = 0;
        while (expected < curve.GetNumKeys() && curve.GetKeyTime(expected) < time) {
            expected++;
        }
        EXPECT_EQ(curve.KeyIndexAt(time), expected) << time;
    }
}

TEST(CurveTest, UniformCubicBSplineOnALineExtendsTheEndSpans) {
    zkCurve_UniformCubicBSpline<zkVec3> spline = LinearSpline(4);
    EXPECT_NEAR(spline.ValueAt(1.5f).x, 1.5f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(1.5f).y, 3.0f, 1e-5f);
    EXPECT_NEAR(spline.FirstDerivativeAt(1.5f).x, 1.0f, 1e-5f);
    EXPECT_NEAR(spline.SecondDerivativeAt(1.5f).x, 0.0f, 1e-5f);
    // The key before the first continues the first segment (value -1).
    EXPECT_NEAR(spline.ValueAt(0.5f).x, 0.5f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(-1.0f).x, -1.0f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(4.5f).x, 4.5f, 1e-5f);
}

TEST(CurveTest, UniformCubicBSplineSmoothsACorner) {
    zkCurve_UniformCubicBSpline<zkVec3> spline;
    const float values[] = {0.0f, 0.0f, 6.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; i++) {
        spline.InsertKey(static_cast<float>(i), zkVec3(values[i], 0.0f, 0.0f));
    }
    // At a key the weights are 1/6, 4/6, 1/6 of that key and its neighbours.
    EXPECT_NEAR(spline.ValueAt(2.0f).x, 4.0f, 1e-5f);
    // Key 3 is 0 itself, but its left neighbour is 6, so the value is 6 / 6 = 1. The slope is half
    // the difference of the neighbours, (0 - 6) / 2 = -3, and the second derivative at key 2 is 0
    // - 2 * 6 + 0 = -12.
    EXPECT_NEAR(spline.ValueAt(3.0f).x, 1.0f, 1e-5f);
    EXPECT_NEAR(spline.FirstDerivativeAt(2.0f).x, 0.0f, 1e-5f);
    EXPECT_NEAR(spline.FirstDerivativeAt(3.0f).x, -3.0f, 1e-5f);
    EXPECT_NEAR(spline.SecondDerivativeAt(2.0f).x, -12.0f, 1e-4f);
    // Derivatives scale with the key spacing.
    zkCurve_UniformCubicBSpline<zkVec3> slow;
    for (int i = 0; i < 5; i++) {
        slow.InsertKey(static_cast<float>(i) * 2.0f, zkVec3(values[i], 0.0f, 0.0f));
    }
    EXPECT_NEAR(slow.ValueAt(4.0f).x, 4.0f, 1e-5f);
    // A spacing of 2 halves the first derivative, -3 / 2 = -1.5, and quarters the second, -12 / 4
    // = -3, while the value at the same key stays 4.
    EXPECT_NEAR(slow.FirstDerivativeAt(6.0f).x, -1.5f, 1e-5f);
    EXPECT_NEAR(slow.SecondDerivativeAt(4.0f).x, -3.0f, 1e-4f);
}

TEST(CurveTest, UniformCubicBSplineBoundaryModes) {
    zkCurve_UniformCubicBSpline<zkVec3> spline = LinearSpline(4);
    spline.SetBoundaryMode(BoundaryClamp);
    EXPECT_EQ(spline.ValueAt(-3.0f).x, spline.ValueAt(0.0f).x);
    EXPECT_EQ(spline.ValueAt(9.0f).x, spline.ValueAt(3.0f).x);
    EXPECT_EQ(spline.GetCloseTime(), 0.0f);
    EXPECT_TRUE(spline.HasEnded(3.0f));

    spline.SetBoundaryMode(BoundaryClosed);
    // A close time of 1 equals the key spacing, so the span from the last key back to the first is
    // as long as the others and the loop stays uniform.
    spline.SetCloseTime(1.0f);
    EXPECT_EQ(spline.GetCloseTime(), 1.0f);
    EXPECT_FALSE(spline.HasEnded(100.0f));
    // Closed: the key before the first is the last key and the one after
    // the last is the first, so the loop's middle is symmetric.
    const float atStart = spline.ValueAt(0.0f).x;
    EXPECT_NEAR(atStart, (3.0f + 4.0f * 0.0f + 1.0f) / 6.0f, 1e-5f);
    EXPECT_EQ(spline.GetOrder(), 4);
}

TEST(CurveTest, SingleKeysAnglesAndEqualTimes) {
    zkCurve_UniformCubicBSpline<zkAngles> angles;
    angles.InsertKey(2.0f, zkAngles(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(angles.ValueAt(-4.0f), zkAngles(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(angles.FirstDerivativeAt(2.0f), zkAngles(0.0f, 0.0f, 0.0f));
    angles.InsertKey(3.0f, zkAngles(20.0f, 40.0f, 60.0f));
    // With two keys both outer control points are extrapolated, so the curve is the straight line
    // between them and the yaw at the midpoint is (20 + 40) / 2 = 30.
    EXPECT_NEAR(angles.ValueAt(2.5f).yaw, 30.0f, 1e-4f);

    zkCurve_UniformCubicBSpline<zkVec3> twins;
    twins.InsertKey(1.0f, V(1.0f));
    twins.InsertKey(1.0f, V(2.0f));
    const zkVec3 value = twins.ValueAt(1.0f);
    // Two keys at the same time leave a span of length 0. Dividing by it would give infinity or
    // NaN, so the value must stay finite and both derivatives must be exactly 0.
    EXPECT_TRUE(std::isfinite(value.x));
    EXPECT_EQ(twins.FirstDerivativeAt(1.0f).LengthSqr(), 0.0f);
    EXPECT_EQ(twins.SecondDerivativeAt(1.0f).LengthSqr(), 0.0f);
}
