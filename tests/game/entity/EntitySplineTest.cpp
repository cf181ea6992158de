// The curve an entity builds from its "curve_" key.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/math/Curve.h"
#include "game/entity/Entity.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// Spawns entities with one curve key in their spawn arguments and checks which spline class
// GetSpline builds. Curve does the spawning and owns the result; the tests identify the class by
// dynamic_cast and read its order, key times and points. No key must give null, and a value that
// does not parse must raise zkException.
class EntitySplineTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
    }
    std::unique_ptr<zkCurve_Spline<zkVec3>> Curve(const char* key, const char* value) {
        // The counter gives each entity its own name, curved0, curved1 and so on, so one test can
        // build several curves.
        zkEntity* ent = SpawnNamed(("curved" + std::to_string(spawned++)).c_str());
        if (key != nullptr) {
            ent->spawnArgs.Set(key, value);
        }
        return std::unique_ptr<zkCurve_Spline<zkVec3>>(ent->GetSpline());
    }
    int spawned = 0;
};

TEST_F(EntitySplineTest, TheKeyNamesTheKindAndTheValueThePoints) {
    auto nurbs = Curve("curve_NURBS", "2 ( 0 0 0 10 20 30 )");
    auto* asNurbs = dynamic_cast<zkCurve_NURBS<zkVec3>*>(nurbs.get());
    ASSERT_NE(asNurbs, nullptr);
    EXPECT_EQ(asNurbs->GetOrder(), 4);
    EXPECT_EQ(nurbs->GetBoundaryMode(), 1);
    ASSERT_EQ(nurbs->GetNumKeys(), 2);
    EXPECT_EQ(nurbs->GetKeyTime(0), 0.0f);
    // The value holds points but no times: key 1 lands at 100 and, in the three-point curve below,
    // key 2 at 200.
    EXPECT_EQ(nurbs->GetKeyTime(1), 100.0f);
    EXPECT_EQ(nurbs->GetKeyValue(1), zkVec3(10.0f, 20.0f, 30.0f));

    EXPECT_NE(dynamic_cast<zkCurve_CatmullRomSpline<zkVec3>*>(Curve("curve_catmullromspline", "1 ( 1 2 3 )").get()),
              nullptr);
    auto nubs = Curve("curve_nubs", "1 ( 1 2 3 )");
    auto* asNubs = dynamic_cast<zkCurve_NonUniformBSpline<zkVec3>*>(nubs.get());
    ASSERT_NE(asNubs, nullptr);
    // dynamic_cast also succeeds on derived classes, so this second cast rules out a more
    // specialised kind.
    EXPECT_EQ(dynamic_cast<zkCurve_NURBS<zkVec3>*>(nubs.get()), nullptr);
    auto other = Curve("curve_anything", "3 ( 0 0 0 1 1 1 2 2 2 )");
    auto* asBSpline = dynamic_cast<zkCurve_BSpline<zkVec3>*>(other.get());
    ASSERT_NE(asBSpline, nullptr);
    EXPECT_EQ(dynamic_cast<zkCurve_NonUniformBSpline<zkVec3>*>(other.get()), nullptr);
    EXPECT_EQ(asBSpline->GetOrder(), 4);
    EXPECT_EQ(other->GetKeyTime(2), 200.0f);
}

TEST_F(EntitySplineTest, NoKeyNoCurveAndABadValueStops) {
    EXPECT_EQ(Curve(nullptr, nullptr), nullptr);
    std::string message;
    try {
        Curve("curve_nurbs", "2 0 0 0 1 1 1 )");
    } catch (const zkException& e) {
        message = e.error;
    }
    EXPECT_NE(message.find("file curve_, line 1: expected '(' but found '0'"), std::string::npos) << message;
}

}  // namespace
