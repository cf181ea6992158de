// Spline paths: the length measured at spawn and the point at a distance
// along the curve, as scripts read them and as a save keeps the length.

#include <gtest/gtest.h>

#include "game/gamesys/Event.h"
#include "game/movers/SplinePath.h"
#include "game/script/Program.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using SplinePaths = MapLogicTest;

// Three knots 100 units apart on the x axis. Along this line the distance travelled equals the x
// coordinate, so the tests can state expected points directly, and the whole path is 200 long.
constexpr const char* STRAIGHT = "3 ( 0 0 0 100 0 0 200 0 0 )";

TEST_F(SplinePaths, AStraightPathMeasuresItsLength) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", STRAIGHT}});
    EXPECT_NEAR(path->GetSplineLength(), 200.0f, 0.5f);
}

// With no curve to follow, any distance gives the entity's own origin.
TEST_F(SplinePaths, AnEntityWithoutACurveKeepsTheLengthZero) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"origin", "5 6 7"}});
    EXPECT_EQ(path->GetSplineLength(), 0.0f);
    EXPECT_EQ(path->PositionForLength(10.0f), zkVec3(5.0f, 6.0f, 7.0f));
}

TEST_F(SplinePaths, PositionsAlongThePathAreClampedToItsEnds) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", STRAIGHT}});
    // Distances before the start or past the end must give the end knots exactly, hence the zero
    // tolerance: -5 gives x = 0 and 500 gives x = 200. Points in between are found numerically and
    // may be 0.2 off.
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

// What a script reads back from an event: the program's return value.
float ReturnedFloat() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }

// A vector return value lies as three floats in a row. Read it right after the event, before
// another one returns something.
zkVec3 ReturnedVector() {
    const float* value = gameLocal.program.GetReturnDef()->value.floatPtr;
    return zkVec3(value[0], value[1], value[2]);
}

TEST_F(SplinePaths, ScriptsReadTheLengthAndPointsAlongThePathAndTheLengthSurvivesASave) {
    StartTinyMap();
    SpawnClass<zkSplinePath>({{"name", "rail"}, {"curve_CatmullRomSpline", STRAIGHT}});
    // The events are looked up by the names scripts use, so renaming either one fails here.
    const zkEventDef* length = zkEventDef::FindEvent("getSplineLength");
    const zkEventDef* position = zkEventDef::FindEvent("getPositionForLength");
    ASSERT_NE(length, nullptr);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(LoadError(Save()), "");
    Frame();
    // Fetched again after the load, which replaces the entity spawned above.
    auto* path = static_cast<zkSplinePath*>(gameLocal.FindEntity("rail"));
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->GetSplineLength(), 200.0f, 0.5f) << "restored, not measured again as zero";
    path->ProcessEvent(length);
    EXPECT_EQ(ReturnedFloat(), path->GetSplineLength());
    path->ProcessEvent(position, 150.0f);
    EXPECT_NEAR(ReturnedVector().x, 150.0f, 0.2f);
    path->ProcessEvent(position, 900.0f);
    EXPECT_EQ(ReturnedVector(), zkVec3(200.0f, 0.0f, 0.0f)) << "the last knot past the end";
}

TEST_F(SplinePaths, TimesForLengthsInvertTheLengths) {
    // The knots bend and are unevenly spaced, so time and length differ: the straight distances
    // are about 107.7 and 70.7 units, each over 100 units of time.
    zkCurve_CatmullRomSpline<zkVec3> curve;
    curve.SetBoundaryMode(BoundaryClamp);
    curve.InsertKey(0.0f, zkVec3(0, 0, 0));
    curve.InsertKey(100.0f, zkVec3(100, 40, 0));
    curve.InsertKey(200.0f, zkVec3(150, 0, 30));
    for (float t : {10.0f, 99.0f, 150.0f}) {
        const float length = zkSplinePath::LengthForTime(curve, t);
        const float back = zkSplinePath::TimeForLength(curve, length);
        // Compares lengths, not times, because the search's tolerance is a length.
        EXPECT_NEAR(zkSplinePath::LengthForTime(curve, back), length, zkSplinePath::LENGTH_TOLERANCE) << t;
    }
}

}  // namespace
