// Spline paths: the length measured at spawn and the point at a distance
// along the curve.

#include <gtest/gtest.h>

#include "game/movers/SplinePath.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using SplinePaths = MapLogicTest;

constexpr const char* STRAIGHT = "3 ( 0 0 0 100 0 0 200 0 0 )";

TEST_F(SplinePaths, AStraightPathMeasuresItsLength) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", STRAIGHT}});
    EXPECT_NEAR(path->GetSplineLength(), 200.0f, 0.5f);
}

TEST_F(SplinePaths, AnEntityWithoutACurveKeepsTheLengthZero) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"origin", "5 6 7"}});
    EXPECT_EQ(path->GetSplineLength(), 0.0f);
    EXPECT_EQ(path->PositionForLength(10.0f), zkVec3(5.0f, 6.0f, 7.0f));
}

TEST_F(SplinePaths, PositionsAlongThePathAreClampedToItsEnds) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", STRAIGHT}});
    const struct {
        float length;
        float x;
        float tolerance;
    } cases[] = {{-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {50.0f, 50.0f, 0.2f}, {150.0f, 150.0f, 0.2f},
                 {500.0f, 200.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(path->PositionForLength(c.length).x, c.x, c.tolerance) << c.length;
    }
}

TEST_F(SplinePaths, TimesForLengthsInvertTheLengths) {
    zkCurve_CatmullRomSpline<zkVec3> curve;
    curve.SetBoundaryMode(BoundaryClamp);
    curve.InsertKey(0.0f, zkVec3(0, 0, 0));
    curve.InsertKey(100.0f, zkVec3(100, 40, 0));
    curve.InsertKey(200.0f, zkVec3(150, 0, 30));
    for (float t : {10.0f, 99.0f, 150.0f}) {
        const float length = zkSplinePath::LengthForTime(curve, t);
        const float back = zkSplinePath::TimeForLength(curve, length);
        EXPECT_NEAR(zkSplinePath::LengthForTime(curve, back), length, zkSplinePath::LENGTH_TOLERANCE) << t;
    }
}

}  // namespace
