// Time-keyed curves: key insertion and lookup, the step curve, boundary
// modes and the uniform cubic B-spline's value and derivatives.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "framework/decl/types/Curve.h"

namespace {

// The three components differ for any x other than 0, so mixed-up components would show wherever
// more than x is compared.
zkVec3 V(float x) {
    return zkVec3(x, 2.0f * x, -x);
}

// Key i lies at time i with value V(i), so the curve should give V(t) at time t. A uniform cubic
// B-spline reproduces a straight line exactly, apart from rounding.
zkCurve_UniformCubicBSpline<zkVec3> LinearSpline(int keys) {
    zkCurve_UniformCubicBSpline<zkVec3> spline;
    for (int i = 0; i < keys; i++) {
        spline.InsertKey(static_cast<float>(i), V(static_cast<float>(i)));
    }
    return spline;
}

TEST(Curve, StepCurveTakesTheFirstKeyAtOrAfterTheTime) {
    zkCurve<zkVec3> curve;
    // The later key is inserted first to show that keys are ordered by time, not by insertion.
    curve.InsertKey(1.0f, V(2.0f));
    curve.InsertKey(0.0f, V(1.0f));
    // Just after time 0 the curve already has the value of the key at 1. Times before the first
    // key take the first value and times after the last key take the last one.
    const struct {
        float time;
        float expected;
    } cases[] = {{-5.0f, 1.0f}, {0.0f, 1.0f}, {0.001f, 2.0f}, {1.0f, 2.0f}, {9.0f, 2.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(curve.ValueAt(c.time).x, c.expected) << c.time;
    }
    EXPECT_EQ(curve.FirstDerivativeAt(0.5f).LengthSqr(), 0.0f);
    EXPECT_FALSE(curve.HasEnded(0.5f));
    // The end counts as reached at the time of the last key itself, not only after it.
    EXPECT_TRUE(curve.HasEnded(1.0f));
}

TEST(Curve, AKeyAtAnExistingTimeGoesInFront) {
    zkCurve<zkVec3> curve;
    curve.InsertKey(0.0f, V(0.0f));
    curve.InsertKey(1.0f, V(1.0f));
    curve.InsertKey(2.0f, V(2.0f));
    // The return value is the index of the new key; the older key with the same time moves from 1
    // to 2. Removing index 1 brings it back, and removing 17, which is out of range, leaves the
    // count at 3.
    EXPECT_EQ(curve.InsertKey(1.0f, V(7.0f)), 1);
    EXPECT_EQ(curve.GetKeyValue(1).x, 7.0f);
    EXPECT_EQ(curve.GetKeyValue(2).x, 1.0f);
    curve.RemoveKey(1);
    curve.RemoveKey(17);
    EXPECT_EQ(curve.GetNumKeys(), 3);
    EXPECT_EQ(curve.GetKeyValue(1).x, 1.0f);
}

TEST(Curve, LookupsWithAndWithoutTheCacheAgree) {
    zkCurve<zkVec3> curve;
    // The keys run from 0 to 18 in steps of 0.5, which floats hold exactly. The lookup at 18.0
    // therefore hits index 36, and 40.0 gives 37, the number of keys, meaning that no key is late
    // enough.
    for (int i = 0; i < 37; i++) {
        curve.InsertKey(static_cast<float>(i) * 0.5f, V(static_cast<float>(i)));
    }
    // Rising, falling and jumping times all find the first key not below the time.
    const float times[] = {-1.0f, 0.0f, 0.1f, 0.5f, 0.6f, 0.9f, 1.2f, 17.9f, 3.3f, 3.2f, 18.0f, 40.0f, 0.2f};
    // The curve is not rebuilt between lookups, so whatever one of them remembers is carried into
    // the next. The expected index comes from a plain scan that remembers nothing.
    for (float time : times) {
        int expected = 0;
        while (expected < curve.GetNumKeys() && curve.GetKeyTime(expected) < time) {
            expected++;
        }
        EXPECT_EQ(curve.FindKeyIndex(time), expected) << time;
    }
}

TEST(Curve, UniformCubicBSplineOnALine) {
    zkCurve_UniformCubicBSpline<zkVec3> spline = LinearSpline(4);
    EXPECT_NEAR(spline.ValueAt(1.5f).x, 1.5f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(1.5f).y, 3.0f, 1e-5f);
    EXPECT_NEAR(spline.FirstDerivativeAt(1.5f).x, 1.0f, 1e-5f);
    EXPECT_NEAR(spline.SecondDerivativeAt(1.5f).x, 0.0f, 1e-5f);
    // The key before the first continues the first segment (value -1).
    EXPECT_NEAR(spline.ValueAt(0.5f).x, 0.5f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(-1.0f).x, -1.0f, 1e-5f);
    // The line also goes on past the last key at time 3, so the missing keys there are
    // extrapolated too.
    EXPECT_NEAR(spline.ValueAt(4.5f).x, 4.5f, 1e-5f);
}

TEST(Curve, UniformCubicBSplineSmoothsACorner) {
    zkCurve_UniformCubicBSpline<zkVec3> spline;
    const float values[] = {0.0f, 0.0f, 6.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; i++) {
        spline.InsertKey(static_cast<float>(i), zkVec3(values[i], 0.0f, 0.0f));
    }
    // At a key the weights are 1/6, 4/6, 1/6 of that key and its neighbours.
    EXPECT_NEAR(spline.ValueAt(2.0f).x, 4.0f, 1e-5f);
    EXPECT_NEAR(spline.ValueAt(3.0f).x, 1.0f, 1e-5f);
    // With unit spacing the slope at a key is half the difference of its neighbours: (0 - 0) / 2
    // at 2 and (0 - 6) / 2 = -3 at 3. The second derivative at 2 is 0 - 2 * 6 + 0 = -12.
    EXPECT_NEAR(spline.FirstDerivativeAt(2.0f).x, 0.0f, 1e-5f);
    EXPECT_NEAR(spline.FirstDerivativeAt(3.0f).x, -3.0f, 1e-5f);
    EXPECT_NEAR(spline.SecondDerivativeAt(2.0f).x, -12.0f, 1e-4f);
    // Derivatives scale with the key spacing.
    zkCurve_UniformCubicBSpline<zkVec3> slow;
    for (int i = 0; i < 5; i++) {
        slow.InsertKey(static_cast<float>(i) * 2.0f, zkVec3(values[i], 0.0f, 0.0f));
    }
    EXPECT_NEAR(slow.ValueAt(4.0f).x, 4.0f, 1e-5f);
    // Doubled spacing divides the slope by 2, from -3 to -1.5, and the second derivative by 4,
    // from -12 to -3.
    EXPECT_NEAR(slow.FirstDerivativeAt(6.0f).x, -1.5f, 1e-5f);
    EXPECT_NEAR(slow.SecondDerivativeAt(4.0f).x, -3.0f, 1e-4f);
}

TEST(Curve, BoundaryModes) {
    zkCurve_UniformCubicBSpline<zkVec3> spline = LinearSpline(4);
    spline.SetBoundaryMode(CURVE_BOUNDARY_CLAMPED);
    // Clamping moves a time outside the keys to the nearest end, so the results are identical and
    // can be compared without a tolerance.
    EXPECT_EQ(spline.ValueAt(-3.0f).x, spline.ValueAt(0.0f).x);
    EXPECT_EQ(spline.ValueAt(9.0f).x, spline.ValueAt(3.0f).x);
    EXPECT_EQ(spline.GetCloseTime(), 0.0f);
    EXPECT_TRUE(spline.HasEnded(3.0f));

    spline.SetBoundaryMode(CURVE_BOUNDARY_CLOSED);
    // The close time is the gap between the last key and the return to the first. A closed curve
    // repeats, so it has not ended even at 100.
    spline.SetCloseTime(1.0f);
    EXPECT_EQ(spline.GetCloseTime(), 1.0f);
    EXPECT_FALSE(spline.HasEnded(100.0f));
    // Closed: the key before the first is the last key and the one after
    // the last is the first, so the loop's middle is symmetric.
    const float atStart = spline.ValueAt(0.0f).x;
    EXPECT_NEAR(atStart, (3.0f + 4.0f * 0.0f + 1.0f) / 6.0f, 1e-5f);
    // The order is the degree plus one, the number of keys that go into one value.
    EXPECT_EQ(spline.GetOrder(), 4);
}

TEST(Curve, SingleKeysAnglesAndEqualTimes) {
    zkCurve_UniformCubicBSpline<zkAngles> angles;
    angles.InsertKey(2.0f, zkAngles(10.0f, 20.0f, 30.0f));
    // One key gives no segment to interpolate, so its value holds at any time and the derivative
    // is zero.
    EXPECT_EQ(angles.ValueAt(-4.0f), zkAngles(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(angles.FirstDerivativeAt(2.0f), zkAngles(0.0f, 0.0f, 0.0f));
    angles.InsertKey(3.0f, zkAngles(20.0f, 40.0f, 60.0f));
    EXPECT_NEAR(angles.ValueAt(2.5f).yaw, 30.0f, 1e-4f);

    zkCurve_UniformCubicBSpline<zkVec3> twins;
    // Two keys at one time have a spacing of zero. The curve must not divide by it: the value has
    // to be finite and the derivative zero.
    twins.InsertKey(1.0f, V(1.0f));
    twins.InsertKey(1.0f, V(2.0f));
    const zkVec3 value = twins.ValueAt(1.0f);
    EXPECT_TRUE(std::isfinite(value.x));
    EXPECT_EQ(twins.FirstDerivativeAt(1.0f).LengthSqr(), 0.0f);
}

}  // namespace
