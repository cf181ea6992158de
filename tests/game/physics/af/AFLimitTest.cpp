// Cone and pyramid limits: when they add their one pushing row and what it
// holds, how the joints keep their one limit, and the limit records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/physics/af/AF_Limits.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

constexpr float INV_STEP = 60.0f;
constexpr float DEG = 0.017453292f;

class AFLimit : public AFTest {
protected:
    void SetUp() override {
        AFTest::SetUp();
        a = AddBox("a", zkVec3(0, 0, 0), 0.5f);
        b = AddBox("b", zkVec3(0, 0, 1), 0.5f);
    }

    // Body a turned by the angle about the world axis.
    void Turn(const zkVec3& axis, float degrees) {
        a->current->worldAxis = zkRotation(vec3Zero, axis, degrees).ToMat3();
    }

    zkAFBody* a = nullptr;
    zkAFBody* b = nullptr;
};

TEST_F(AFLimit, A90DegreeConeAddsARowOnlyPastItsHalfOpening) {
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 2), 90.0f, zkVec3(0, 0, 3));
    EXPECT_EQ(cone.GetAxis(), zkVec3(0, 0, 1)) << "axes are normalised";
    EXPECT_EQ(cone.GetEpsilon(), 0.0f);
    cone.lm[0] = 7.0f;
    Turn(zkVec3(1, 0, 0), 30.0f);
    EXPECT_FALSE(cone.Add(&Figure(), INV_STEP));
    EXPECT_EQ(cone.lm[0], 0.0f) << "a satisfied limit reports no force";

    Turn(zkVec3(1, 0, 0), 50.0f);
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
    EXPECT_EQ(cone.GetNumRows(), 1);
    EXPECT_EQ(cone.lo[0], 0.0f) << "the row only pushes";
    EXPECT_EQ(cone.e[0], 1e-4f);
    // The direction is 5 degrees past the cone surface: a . n = -sin(5).
    EXPECT_NEAR(cone.c1[0], 32.0f * -std::sin(5.0f * DEG) * 0.3f * INV_STEP, 1e-2f);
    // The row's linear part points back towards the axis, perpendicular to the cone surface.
    const zkVec3 n(cone.J1[0][0], cone.J1[0][1], cone.J1[0][2]);
    const zkVec3 a1 = zkVec3(0, 0, 1) * a->current->worldAxis;
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    EXPECT_LT(n * a1, 0.0f);
    EXPECT_NEAR(n * zkVec3(1, 0, 0), 0.0f, 1e-5f) << "in the plane of the axis and the direction";
}

TEST_F(AFLimit, SkippingLimitsClearsTheForceWhateverThePose) {
    skipLimits.Set("1");
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 1), 10.0f, zkVec3(0, 0, 1));
    zkAFConstraint_PyramidLimit pyramid;
    pyramid.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 1), zkVec3(1, 0, 0), 10.0f, 10.0f, zkVec3(0, 0, 1));
    Turn(zkVec3(1, 0, 0), 90.0f);
    cone.lm[0] = 3.0f;
    pyramid.lm[0] = 3.0f;
    EXPECT_FALSE(cone.Add(&Figure(), INV_STEP));
    EXPECT_FALSE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_EQ(cone.lm[0], 0.0f);
    EXPECT_EQ(pyramid.lm[0], 0.0f);
}

TEST_F(AFLimit, APyramidViolatedInItsFirstAngleTurnsOnlyAboutBasisRow1) {
    zkAFConstraint_PyramidLimit pyramid;
    pyramid.Setup(a, b, vec3Zero, zkVec3(0, 0, 1), zkVec3(1, 0, 0.5f), 60.0f, 60.0f, zkVec3(0, 0, 1));
    EXPECT_EQ(pyramid.GetBasis()[0], zkVec3(1, 0, 0)) << "the base is made perpendicular to the axis";
    EXPECT_EQ(pyramid.GetBasis()[1], zkVec3(0, -1, 0));
    Turn(zkVec3(0, 1, 0), 20.0f);
    EXPECT_FALSE(pyramid.Add(&Figure(), INV_STEP));
    // 40 degrees in the xz plane: past the first half angle (30), inside the second.
    Turn(zkVec3(0, 1, 0), 40.0f);
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_NEAR(pyramid.J1[0][1], 0.0f, 1e-6f) << "the row stays in the xz plane";
    EXPECT_NEAR(pyramid.c1[0], 32.0f * -std::sin(10.0f * DEG) * 0.3f * INV_STEP, 1e-2f);
    EXPECT_EQ(pyramid.J2[0][0], -pyramid.J1[0][0]) << "body 2 gets the opposite row";
    // About x instead: only the second angle is violated and the row stays in the yz plane.
    Turn(zkVec3(1, 0, 0), 40.0f);
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_NEAR(pyramid.J1[0][0], 0.0f, 1e-6f);
    // Past both: the row leaves both planes.
    a->current->worldAxis =
        zkRotation(vec3Zero, zkVec3(1, 0, 0), 40.0f).ToMat3() * zkRotation(vec3Zero, zkVec3(0, 1, 0), 40.0f).ToMat3();
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_GT(std::fabs(pyramid.J1[0][0]), 0.1f);
    EXPECT_GT(std::fabs(pyramid.J1[0][1]), 0.1f);
}

TEST_F(AFLimit, AJointKeepsOneLimitThatFollowsItsAnchorAndShaft) {
    auto* ball = AddBall("ball", a, b, zkVec3(0, 0, 0.5f));
    ball->SetPyramidLimit(zkVec3(0, 0, 1), zkVec3(1, 0, 0), 30, 30, zkVec3(0, 0, 1));
    ball->SetConeLimit(zkVec3(0, 0, 1), 45.0f, zkVec3(0, 0, 1));
    EXPECT_NE(ball->GetConeLimit(), nullptr);
    EXPECT_EQ(ball->GetPyramidLimit(), nullptr) << "a cone replaces the pyramid";
    ball->SetAnchor(zkVec3(0, 0, 0.25f));
    EXPECT_EQ(ball->GetConeLimit()->GetAnchor(), ball->GetAnchor2()) << "the limit's apex moved with the anchor";
    ball->SetNoLimit();
    EXPECT_EQ(ball->GetConeLimit(), nullptr);

    auto* universal = new zkAFConstraint_UniversalJoint("u", b, nullptr);
    Figure().AddConstraint(universal);
    universal->SetAnchor(zkVec3(0, 0, 1.5f));
    universal->SetShafts(zkVec3(0, 0, 1), zkVec3(0, 0, -1));
    universal->SetConeLimit(zkVec3(0, 0, 1), 30.0f);
    universal->SetShafts(zkVec3(1, 0, 0), zkVec3(-1, 0, 0));
    EXPECT_EQ(universal->GetConeLimit()->GetBody1Axis(), zkVec3(1, 0, 0));
}

TEST_F(AFTest, ALimitedBallJointHoldsItsBodyInsideTheCone) {
    zkAFBody* standing = AddBox("standing", zkVec3(0, 0, 24), 2.0f);
    standing->clipMask = 0;
    Figure().comeToRest = false;
    // Upright above its anchor; the cone allows 20 degrees off vertical each way.
    auto* ball = AddBall("ball", standing, nullptr, zkVec3(0, 0, 16));
    ball->SetConeLimit(zkVec3(0, 0, 1), 40.0f, zkVec3(0, 0, 1));
    standing->current->spatialVelocity = zkVec6(0, 0, 0, 0.5f, 0, 0);
    float worst = 0.0f;
    for (int i = 0; i < 120; i++) {
        Step();
        const zkVec3 up = zkVec3(0, 0, 1) * standing->current->worldAxis;
        worst = std::max(worst, std::acos(std::min(1.0f, up.z)) / DEG);
    }
    EXPECT_GT(worst, 15.0f) << "it fell over towards the limit";
    EXPECT_LT(worst, 26.0f) << "and the cone stopped it";
}

TEST_F(AFLimit, MovingTheFigureMovesOnlyLimitsWithoutABody2) {
    zkAFConstraint_ConeLimit world;
    world.Setup(a, nullptr, zkVec3(1, 2, 3), zkVec3(1, 0, 0), 30.0f, zkVec3(1, 0, 0));
    zkAFConstraint_PyramidLimit attached;
    attached.Setup(a, b, zkVec3(1, 2, 3), zkVec3(1, 0, 0), zkVec3(0, 1, 0), 30.0f, 30.0f, zkVec3(1, 0, 0));
    const zkRotation quarter(zkVec3(1, 2, 3), zkVec3(0, 0, 1), 90.0f);
    world.Translate(zkVec3(0, 0, 10));
    attached.Translate(zkVec3(0, 0, 10));
    world.Rotate(quarter);
    attached.Rotate(quarter);
    EXPECT_NEAR((world.GetAnchor() - zkVec3(1, 2, 13)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(world.GetAxis().y), 1.0f, 1e-5f) << "turned a quarter about z";
    EXPECT_EQ(attached.GetAnchor(), zkVec3(1, 2, 3));
    EXPECT_EQ(attached.GetBasis()[2], zkVec3(1, 0, 0));
}

TEST_F(AFLimit, RecordsRestoreEveryValueExactlyAndJointsKeepTheKindOfLimit) {
    zkAFConstraint_PyramidLimit pyramid;
    pyramid.Setup(a, b, zkVec3(1, 2, 3), zkVec3(0.3f, 0.1f, 1), zkVec3(1, 0.2f, 0), 33.0f, 71.0f, zkVec3(0, 1, 1));
    const std::string bytes = AFSaveBytes([&](zkSaveGame* f) { pyramid.Save(f); });
    zkAFConstraint_PyramidLimit copy;
    EXPECT_EQ(AFRestoreBytes(bytes, [&](zkRestoreGame* f) { copy.Restore(f); }), 0);
    EXPECT_EQ(AFSaveBytes([&](zkSaveGame* f) { copy.Save(f); }), bytes);
    EXPECT_EQ(copy.GetBasis(), pyramid.GetBasis());

    auto* ball = AddBall("ball", a, b, zkVec3(0, 0, 0.5f));
    ball->SetPyramidLimit(zkVec3(0, 0, 1), zkVec3(1, 0, 0), 30, 50, zkVec3(0, 0, 1));
    const std::string withPyramid = AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); });
    ball->SetNoLimit();
    const std::string without = AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); });
    ball->SetConeLimit(zkVec3(0, 0, 1), 45.0f, zkVec3(0, 0, 1));
    EXPECT_EQ(AFRestoreBytes(without, [&](zkRestoreGame* f) { ball->Restore(f); }), 0);
    EXPECT_EQ(ball->GetConeLimit(), nullptr) << "a record without a limit deletes the joint's";
    EXPECT_EQ(AFRestoreBytes(withPyramid, [&](zkRestoreGame* f) { ball->Restore(f); }), 0);
    ASSERT_NE(ball->GetPyramidLimit(), nullptr);
    EXPECT_EQ(ball->GetPyramidLimit()->body1, a) << "a restored limit gets the joint's bodies";
    EXPECT_EQ(ball->GetPyramidLimit()->GetPhysics(), &Figure());
    EXPECT_EQ(AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); }), withPyramid);
}

TEST_F(AFLimit, TheDebugLineNamesAMissingBody2World) {
    debugAFs.Set("2");
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 1), 10.0f, zkVec3(0, 0, 1));
    Turn(zkVec3(1, 0, 0), 30.0f);
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
    EXPECT_NE(Output().find("Constraint a => world"), std::string::npos) << Output();
    debugAFs.Set("1");
    const size_t before = Output().size();
    cone.Add(&Figure(), INV_STEP);
    EXPECT_EQ(Output().size(), before) << "only above 1";
}

}  // namespace
