// Cone and pyramid limits: when they add their one pushing row and what it
// holds, how the joints keep their one limit, and the limit records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Limits.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Checks cone and pyramid limits at two levels. Most tests set a limit up by hand, pose body a,
// call Add with the inverse step length and read back the row it built: J1, J2, c1, c2, lo, e and
// lm. Others go through a joint, which owns the limit and passes its anchor, bodies and shaft on
// to it, or step a whole figure and measure how far it swings. Poses are written straight into the
// bodies' current state, so in the direct tests nothing moves between two calls of Add.
constexpr float INV_STEP = 60.0f;
constexpr float DEG = 0.017453292f;

// The linear and angular parts of a constraint's first row.
zkVec3 Linear(const zkMatX& rows) { return zkVec3(rows[0][0], rows[0][1], rows[0][2]); }
// Columns 3 to 5 of a row are the angular part and 0 to 2 the linear one. Both helpers read row 0
// alone, so call them after an Add that returned true.
zkVec3 Angular(const zkMatX& rows) { return zkVec3(rows[0][3], rows[0][4], rows[0][5]); }

// Two unrotated boxes, a at the origin and b one unit above it. With both axes at identity, a
// direction reads the same in world space and in either body's frame, which lets the tests compare
// stored axes with the ones they passed in.
class AFLimit : public AFTest {
protected:
    void SetUp() override {
        AFTest::SetUp();
        a = AddBox("a", zkVec3(0, 0, 0), 0.5f);
        b = AddBox("b", zkVec3(0, 0, 1), 0.5f);
    }

    // Body a turned by the angle about the world axis.
    void Turn(const zkVec3& axis, float degrees) {
        // The orientation is replaced, not added to: a turn of 30 followed by a turn of 50 leaves
        // the body at 50 degrees, not 80. The origin stays where it is.
        a->current->worldAxis = zkRotation(vec3Zero, axis, degrees).ToMat3();
    }

    // Set anew by SetUp for each test, since gtest builds a fresh fixture object per test; no pose
    // leaks from one test into the next.
    zkAFBody* a = nullptr;
    zkAFBody* b = nullptr;
};

// The angle given to Setup is the full opening, so 90 degrees lets the direction swing 45 degrees
// to each side. The 30 degree pose is inside and the 50 degree pose is outside.
TEST_F(AFLimit, A90DegreeConeAddsARowOnlyPastItsHalfOpening) {
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 2), 90.0f, zkVec3(0, 0, 3));
    EXPECT_EQ(cone.GetAxis(), zkVec3(0, 0, 1)) << "axes are normalised";
    EXPECT_EQ(cone.GetEpsilon(), 0.0f);
    // A made-up force from an earlier step. Add has to clear it when the limit holds, or a reader
    // of lm would take the limit for one that still pushes.
    cone.lm[0] = 7.0f;
    Turn(zkVec3(1, 0, 0), 30.0f);
    EXPECT_FALSE(cone.Add(&Figure(), INV_STEP));
    EXPECT_EQ(cone.lm[0], 0.0f) << "a satisfied limit reports no force";

    // 50 degrees is 5 past the half opening of 45, so the right-hand side checked below is 32 *
    // -sin(5 deg) * 0.3 * 60, about -50.2.
    Turn(zkVec3(1, 0, 0), 50.0f);
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
    EXPECT_EQ(cone.GetNumRows(), 1);
    EXPECT_EQ(cone.lo[0], 0.0f) << "the row only pushes";
    EXPECT_EQ(cone.e[0], 1e-4f);
    // The direction is 5 degrees past the cone surface: a . n = -sin(5).
    EXPECT_NEAR(cone.c1[0], 32.0f * -std::sin(5.0f * DEG) * 0.3f * INV_STEP, 1e-2f);
    // The row only turns: it takes the limited direction back towards the
    // axis, about the normal of the plane of the axis and the direction, with
    // the lever of the limit point.
    EXPECT_EQ(Linear(cone.J1), vec3Zero);
    const zkVec3 turn = Angular(cone.J1);
    // The limited direction in world space: the body's own z axis after the turn.
    const zkVec3 a1 = zkVec3(0, 0, 1) * a->current->worldAxis;
    EXPECT_NEAR(turn.Length(), 32.0f, 1e-3f);
    // A turn about x swings the z axis inside the yz plane, whose normal is x. The sign is left
    // open here and settled by the next check.
    EXPECT_NEAR(std::fabs(turn.x), 32.0f, 1e-3f) << "about the normal of the yz plane";
    // The cross product of a turn and a direction is the velocity that the turn gives the
    // direction. A positive z component means that the direction moves back up towards the cone's
    // axis.
    EXPECT_GT(turn.Cross(a1) * zkVec3(0, 0, 1), 0.0f) << "towards the axis";
}

TEST_F(AFLimit, TheRowIsTheSameWhereverTheBodiesLie) {
    zkAFConstraint_ConeLimit cone;
    // The anchor is in b's frame: b stands at z 1, so -0.5 puts the apex at z 0.5, halfway between
    // the bodies.
    cone.Setup(a, b, zkVec3(0, 0, -0.5f), zkVec3(0, 0, 1), 90.0f, zkVec3(0, 0, 1));
    Turn(zkVec3(1, 0, 0), 50.0f);
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
    const zkVec3 turn = Angular(cone.J1);
    // Kept so that each move below starts from the same place and the second does not add to the
    // first.
    const zkVec3 startA = a->current->worldOrigin;
    const zkVec3 startB = b->current->worldOrigin;
    // Body a a little off the joint point; both bodies moved far together.
    const zkVec3 moves[][2] = {{zkVec3(0.3f, -0.2f, 0.1f), vec3Zero}, {zkVec3(40, 0, 0), zkVec3(40, 0, 0)}};
    for (const auto& move : moves) {
        a->current->worldOrigin = startA + move[0];
        b->current->worldOrigin = startB + move[1];
        // Add rebuilds the row from the current poses on each call, so one limit can be tried in
        // several places.
        ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
        EXPECT_EQ(Linear(cone.J1), vec3Zero);
        EXPECT_EQ(Linear(cone.J2), vec3Zero);
        EXPECT_TRUE(Angular(cone.J1).Compare(turn, 1e-4f));
        EXPECT_TRUE(Angular(cone.J2).Compare(-turn, 1e-4f)) << "body 2 turns the other way";
        // The whole right-hand side sits in c1; adding a share for body 2 would count the
        // correction twice.
        EXPECT_EQ(cone.c2[0], 0.0f);
    }
}

// With no second body the axis belongs to the master's frame. The cone opens 20 degrees to each
// side of the master's x axis, which the quarter turn has carried 90 degrees away from body a's x
// axis, so the unturned body is 70 degrees outside.
TEST_F(AFLimit, WithoutBody2ALimitIsReadInTheMastersFrameAndGetsNoBody2Row) {
    auto* master = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    const zkMat3 quarter = zkRotation(vec3Zero, zkVec3(0, 0, 1), 90.0f).ToMat3();
    master->GetPhysics()->SetOrigin(zkVec3(10, 0, 0));
    master->GetPhysics()->SetAxis(quarter);
    owner->bindMaster = master;
    Figure().SetMaster(master);
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(1, 0, 0), 40.0f, zkVec3(1, 0, 0));
    a->current->worldAxis = mat3Identity;
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP)) << "the master's x axis is a quarter turn from body 1's";
    // All six columns are checked, linear and angular, because a push on the master would have no
    // body in this figure to act on.
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(cone.J2[0][k], 0.0f) << "the master body gets no row";
    }
    EXPECT_EQ(cone.c2[0], 0.0f);
    // Giving the body the master's own orientation lines the two x axes up again, and the same
    // limit is satisfied without having been changed.
    a->current->worldAxis = quarter;
    EXPECT_FALSE(cone.Add(&Figure(), INV_STEP)) << "turned with the master, body 1 is on the axis";
    // Both links to the master are cut before it is deleted, so neither the owner nor the figure
    // is left holding a pointer to it during tear-down.
    owner->bindMaster = nullptr;
    Figure().SetMaster(nullptr);
    delete master;
}

// Both limits open 5 degrees to each side and the body is turned by 90, so the cvar is the one
// thing that can keep Add from making a row. The forces start at 3 to show that they are cleared
// on this path too.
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
    // The base direction (1, 0, 0.5) loses its part along the axis, 0.5 * (0, 0, 1), and becomes
    // (1, 0, 0). The second basis row is the first crossed with the axis, which gives (0, -1, 0).
    EXPECT_EQ(pyramid.GetBasis()[0], zkVec3(1, 0, 0)) << "the base is made perpendicular to the axis";
    EXPECT_EQ(pyramid.GetBasis()[1], zkVec3(0, -1, 0));
    Turn(zkVec3(0, 1, 0), 20.0f);
    EXPECT_FALSE(pyramid.Add(&Figure(), INV_STEP));
    // 40 degrees in the xz plane: past the first half angle (30), inside the second.
    Turn(zkVec3(0, 1, 0), 40.0f);
    // 40 degrees is 10 past the half angle of 30, so c1 is 32 * -sin(10 deg) * 0.3 * 60, about
    // -100.
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_EQ(Linear(pyramid.J1), vec3Zero) << "the row only turns";
    EXPECT_NEAR(Angular(pyramid.J1).x, 0.0f, 1e-5f) << "about the normal of the xz plane";
    EXPECT_NEAR(Angular(pyramid.J1).z, 0.0f, 1e-5f);
    EXPECT_NEAR(pyramid.c1[0], 32.0f * -std::sin(10.0f * DEG) * 0.3f * INV_STEP, 1e-2f);
    EXPECT_EQ(Angular(pyramid.J2), -Angular(pyramid.J1)) << "body 2 gets the opposite row";
    // About x instead: only the second angle is violated and the row turns about x.
    Turn(zkVec3(1, 0, 0), 40.0f);
    // The mirror of the case above: the direction now leans in the yz plane, so the y and z parts
    // of the turn must vanish instead of x and z.
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_NEAR(Angular(pyramid.J1).y, 0.0f, 1e-5f);
    EXPECT_NEAR(Angular(pyramid.J1).z, 0.0f, 1e-5f);
    // Past both: the row turns about an axis off both.
    a->current->worldAxis =
        zkRotation(vec3Zero, zkVec3(1, 0, 0), 40.0f).ToMat3() * zkRotation(vec3Zero, zkVec3(0, 1, 0), 40.0f).ToMat3();
    // After both turns the direction leans 40 degrees in one of the two planes and about 48 in the
    // other, so both half angles of 30 are exceeded and one row has to correct both.
    ASSERT_TRUE(pyramid.Add(&Figure(), INV_STEP));
    EXPECT_GT(std::fabs(Angular(pyramid.J1).x), 3.0f);
    EXPECT_GT(std::fabs(Angular(pyramid.J1).y), 3.0f);
}

// A joint holds a single limit, so setting one kind drops the other. Later changes to the joint
// have to reach the limit as well, or it would go on limiting about the old apex or shaft.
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
    // The cone was set while the shaft pointed along z. Turning the shaft to x must carry the
    // limited direction along, without a second call to SetConeLimit.
    universal->SetShafts(zkVec3(1, 0, 0), zkVec3(-1, 0, 0));
    EXPECT_EQ(universal->GetConeLimit()->GetBody1Axis(), zkVec3(1, 0, 0));
}

// Uses the plain fixture, so that no other boxes are in the figure.
TEST_F(AFTest, ALimitedBallJointHoldsItsBodyInsideTheCone) {
    zkAFBody* standing = AddBox("standing", zkVec3(0, 0, 24), 2.0f);
    // With nothing to collide with, the cone alone can stop the fall.
    standing->clipMask = 0;
    Figure().comeToRest = false;
    // Upright above its anchor; the cone allows 20 degrees off vertical each way.
    auto* ball = AddBall("ball", standing, nullptr, zkVec3(0, 0, 16));
    ball->SetConeLimit(zkVec3(0, 0, 1), 40.0f, zkVec3(0, 0, 1));
    // The last three numbers are angular: 0.5 rad/s about x tips the body out of its upright
    // balance, which it might otherwise keep for the whole run.
    standing->current->spatialVelocity = zkVec6(0, 0, 0, 0.5f, 0, 0);
    float worst = 0.0f;
    for (int i = 0; i < 120; i++) {
        Step();
        const zkVec3 up = zkVec3(0, 0, 1) * standing->current->worldAxis;
        // Rounding can push up.z slightly above 1, where acos gives NaN, hence the cap.
        worst = std::max(worst, std::acos(std::min(1.0f, up.z)) / DEG);
    }
    EXPECT_GT(worst, 15.0f) << "it fell over towards the limit";
    // The row appears once the cone is passed, so some overshoot is normal: 6 degrees beyond the
    // 20 are allowed.
    EXPECT_LT(worst, 26.0f) << "and the cone stopped it";
}

// A light neck between a heavy upper body and a head, both its ball joints
// limited by cones: a spine of two universal joints over a pelvis held in
// the air, every body swung sideways at the start, so that the fall and the
// swing drive neck and head hard into their cones.
class AFLightNeck : public AFTest {
protected:
    void SetUp() override {
        AFTest::SetUp();
        Figure().SetClipMask(0);
        Figure().comeToRest = false;
        // A 16 ms frame divided by 0.96 is 0.016667 s, one sixtieth of a second.
        Figure().timeScale = 1.0f / 0.96f;  // steps of 1/60 s
        zkAFBody* pelvis = AddBox("pelvis", zkVec3(0, 0, 0), zkVec3(5, 8, 4));
        zkAFBody* waist = AddBox("waist", zkVec3(0, 0, 8), zkVec3(4.5f, 7, 4));
        zkAFBody* chest = AddBox("chest", zkVec3(0, 0, 18), zkVec3(5, 9, 6));
        // The sizes are half extents and the bodies stack face to face: the neck spans z 24 to 29,
        // which is where its two joints sit. Its volume is 1/48 of the chest's, the mass ratio
        // that makes this joint chain hard to solve. Changing a size means moving the joint
        // heights with it.
        neck = AddBox("neck", zkVec3(0, 0, 26.5f), zkVec3(1.5f, 1.5f, 2.5f));
        zkAFBody* head = AddBox("head", zkVec3(0, 0, 33), zkVec3(4, 4, 4));
        AddBall("hold", pelvis, nullptr, zkVec3(0, 0, 0));
        AddSpine("lowerSpine", waist, pelvis, 4.0f);
        AddSpine("upperSpine", chest, waist, 12.0f);
        joints[0] = AddBall("neckJoint", neck, chest, zkVec3(0, 0, 24));
        joints[1] = AddBall("headJoint", head, neck, zkVec3(0, 0, 29));
        for (auto* joint : joints) {
            joint->SetConeLimit(zkVec3(0, 0, 1), 60.0f, zkVec3(0, 0, 1));
        }
        // Speeds come from the body index, so the run repeats exactly while neighbours start in
        // different directions. The neck is body 3 and gets about (-6.9, -7.6, 5).
        for (int i = 0; i < Figure().GetNumBodies(); i++) {
            const float f = static_cast<float>(i);
            Figure().GetBody(i)->current->spatialVelocity.SubVec3(0) =
                zkVec3(10.0f * std::sin(1.3f * f), 15.0f * std::cos(0.7f * f), 5.0f);
        }
    }

    void AddSpine(const char* name, zkAFBody* body, zkAFBody* below, float height) {
        auto* joint = new zkAFConstraint_UniversalJoint(name, body, below);
        Figure().AddConstraint(joint);
        joint->SetAnchor(zkVec3(0, 0, height));
        joint->SetShafts(zkVec3(0, 0, 1), zkVec3(0, 0, -1));
    }

    // The neck's spin about its own long axis, rad/s.
    float NeckTwist() const {
        // The axis has unit length, so its product with the angular velocity is the spin rate
        // itself; swinging of the neck to the side drops out.
        const zkVec3 along = zkVec3(0, 0, 1) * neck->current->worldAxis;
        return std::fabs(neck->current->spatialVelocity.SubVec3(1) * along);
    }

    // How far the neck's two joints have come apart.
    float WorstJointGap() const {
        float worst = 0.0f;
        for (auto* joint : joints) {
            zkVec3 centre;
            // The centre is the joint's point on body 1 and the world anchor the same point on the
            // other side; a perfect joint has them coincide.
            joint->GetCenter(centre);
            worst = std::max(worst, (centre - joint->GetWorldAnchor()).Length());
        }
        return worst;
    }

    zkAFBody* neck = nullptr;
    zkAFConstraint_BallAndSocketJoint* joints[2] = {};
};

// 600 steps are ten seconds. Joint gaps count from step 300, after five seconds, while the spin is
// watched from the first step.
TEST_F(AFLightNeck, ConesStopTheSwingWithoutSpinningTheNeckOrOpeningItsJoints) {
    float worstTwist = 0.0f;
    float lateGap = 0.0f;
    int pushes = 0;
    for (int step = 0; step < 600; step++) {
        Step();
        worstTwist = std::max(worstTwist, NeckTwist());
        if (step >= 300) {
            lateGap = std::max(lateGap, WorstJointGap());
        }
        // Adds one for a step in which at least one of the two cones pushes, and still one if both
        // do. The count keeps the other checks from passing on a neck that hardly touches its
        // limits.
        pushes += joints[0]->GetConeLimit()->lm[0] > 0.0f || joints[1]->GetConeLimit()->lm[0] > 0.0f;
    }
    EXPECT_GT(pushes, 50) << "the swing and the fall drove the neck into its cones";
    EXPECT_LT(worstTwist, 1.0f) << "a limit that stops a swing gives the neck no spin";
    EXPECT_LT(lateGap, 0.5f) << "the neck's joints stay together once the swing is over";
}

TEST_F(AFLimit, MovingTheFigureMovesOnlyLimitsWithoutABody2) {
    zkAFConstraint_ConeLimit world;
    world.Setup(a, nullptr, zkVec3(1, 2, 3), zkVec3(1, 0, 0), 30.0f, zkVec3(1, 0, 0));
    zkAFConstraint_PyramidLimit attached;
    attached.Setup(a, b, zkVec3(1, 2, 3), zkVec3(1, 0, 0), zkVec3(0, 1, 0), 30.0f, 30.0f, zkVec3(1, 0, 0));
    // The rotation's axis runs through (1, 2, 3) along z. The world limit, already raised to (1,
    // 2, 13), lies on that line, so the turn changes its axis and leaves its anchor in place.
    const zkRotation quarter(zkVec3(1, 2, 3), zkVec3(0, 0, 1), 90.0f);
    world.Translate(zkVec3(0, 0, 10));
    attached.Translate(zkVec3(0, 0, 10));
    world.Rotate(quarter);
    attached.Rotate(quarter);
    EXPECT_NEAR((world.GetAnchor() - zkVec3(1, 2, 13)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(world.GetAxis().y), 1.0f, 1e-5f) << "turned a quarter about z";
    // The attached limit is stored relative to b, so it follows b by itself; moving it here too
    // would shift it twice.
    EXPECT_EQ(attached.GetAnchor(), zkVec3(1, 2, 3));
    EXPECT_EQ(attached.GetBasis()[2], zkVec3(1, 0, 0));
}

TEST_F(AFLimit, RecordsRestoreEveryValueExactlyAndJointsKeepTheKindOfLimit) {
    zkAFConstraint_PyramidLimit pyramid;
    pyramid.Setup(a, b, zkVec3(1, 2, 3), zkVec3(0.3f, 0.1f, 1), zkVec3(1, 0.2f, 0), 33.0f, 71.0f, zkVec3(0, 1, 1));
    const std::string bytes = AFSaveBytes([&](zkSaveGame* f) { pyramid.Save(f); });
    zkAFConstraint_PyramidLimit copy;
    EXPECT_EQ(AFRestoreBytes(bytes, [&](zkRestoreGame* f) { copy.Restore(f); }), 0);
    // Saving the copy again and comparing bytes covers all the fields in the record at once,
    // including ones without a getter.
    EXPECT_EQ(AFSaveBytes([&](zkSaveGame* f) { copy.Save(f); }), bytes);
    EXPECT_EQ(copy.GetBasis(), pyramid.GetBasis());

    auto* ball = AddBall("ball", a, b, zkVec3(0, 0, 0.5f));
    ball->SetPyramidLimit(zkVec3(0, 0, 1), zkVec3(1, 0, 0), 30, 50, zkVec3(0, 0, 1));
    const std::string withPyramid = AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); });
    ball->SetNoLimit();
    const std::string without = AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); });
    // The cone gives the record without a limit something to delete. The record with a pyramid is
    // then loaded into a joint that has no limit, so Restore has to create one.
    ball->SetConeLimit(zkVec3(0, 0, 1), 45.0f, zkVec3(0, 0, 1));
    EXPECT_EQ(AFRestoreBytes(without, [&](zkRestoreGame* f) { ball->Restore(f); }), 0);
    EXPECT_EQ(ball->GetConeLimit(), nullptr) << "a record without a limit deletes the joint's";
    EXPECT_EQ(AFRestoreBytes(withPyramid, [&](zkRestoreGame* f) { ball->Restore(f); }), 0);
    ASSERT_NE(ball->GetPyramidLimit(), nullptr);
    EXPECT_EQ(ball->GetPyramidLimit()->body1, a) << "a restored limit gets the joint's bodies";
    EXPECT_EQ(ball->GetPyramidLimit()->GetPhysics(), &Figure());
    EXPECT_EQ(AFSaveBytes([&](zkSaveGame* f) { ball->Save(f); }), withPyramid);
}

TEST_F(AFLimit, AJointDrawsItsLimitOnlyWhileLimitsAreShown) {
    AFCVarRecord showLimits(af_showLimits, "0");
    const auto count = [this](const std::string& prefix) {
        int n = 0;
        for (const std::string& item : renderWorld.drawn) {
            // Searching backwards from position 0 can match at the very start alone, which makes
            // this a prefix test.
            n += item.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    };
    // Red, green, blue and alpha as the recorded lines spell them. The closing space makes the
    // prefix end on a whole number.
    const std::string blue = "line 0 0 1 1 ";
    const std::string green = "line 0 1 0 1 ";
    const std::string magenta = "line 1 0 1 1 ";
    auto* ball = AddBall("ball", a, b, zkVec3(0, 0, 0.5f));
    ball->SetConeLimit(zkVec3(0, 0, 1), 45.0f, zkVec3(0, 0, 1));
    auto* hinge = new zkAFConstraint_Hinge("hinge", a, nullptr);
    Figure().AddConstraint(hinge);
    hinge->SetAnchor(zkVec3(0, 0, -0.5f));
    hinge->SetAxis(zkVec3(1, 0, 0));
    hinge->SetLimit(zkVec3(0, 0, 1), 60.0f, zkVec3(0, 0, 1));
    const struct {
        zkAFConstraint* joint;
        const char* limits;
        int blueLines;
        int greenLines;
        int magentaLines;
    } cases[] = {
        {ball, "0", 3, 0, 0},
        {ball, "1", 3, 1, 16},  // the limited direction, eight spokes and an eight-segment circle
        {hinge, "0", 2, 0, 0},
        {hinge, "1", 2, 1, 16},
    };
    for (const auto& c : cases) {
        showLimits.Set(c.limits);
        // Drawn lines pile up in the list, so it is emptied to count one DebugDraw at a time.
        renderWorld.drawn.clear();
        c.joint->DebugDraw();
        EXPECT_EQ(count(blue), c.blueLines) << c.joint->GetName() << " limits " << c.limits;
        EXPECT_EQ(count(green), c.greenLines) << c.joint->GetName() << " limits " << c.limits;
        EXPECT_EQ(count(magenta), c.magentaLines) << c.joint->GetName() << " limits " << c.limits;
    }
    // Limits are still shown here, because the last case of the loop left the cvar at 1.
    ball->SetPyramidLimit(zkVec3(0, 0, 1), zkVec3(1, 0, 0), 30, 30, zkVec3(0, 0, 1));
    renderWorld.drawn.clear();
    ball->DebugDraw();
    EXPECT_EQ(count(magenta), 8) << "four edges from the apex and four between the corners";
}

TEST_F(AFLimit, TheDebugLineNamesAMissingBody2World) {
    debugAFs.Set("2");
    zkAFConstraint_ConeLimit cone;
    cone.Setup(a, nullptr, vec3Zero, zkVec3(0, 0, 1), 10.0f, zkVec3(0, 0, 1));
    // 25 degrees past the half opening of 5, so Add reaches the code that builds the row and
    // prints.
    Turn(zkVec3(1, 0, 0), 30.0f);
    ASSERT_TRUE(cone.Add(&Figure(), INV_STEP));
    EXPECT_NE(Output().find("Constraint a => world"), std::string::npos) << Output();
    debugAFs.Set("1");
    // The output only grows, so an unchanged length shows that this call printed nothing, while
    // the line from the first call is still in it.
    const size_t before = Output().size();
    cone.Add(&Figure(), INV_STEP);
    EXPECT_EQ(Output().size(), before) << "only above 1";
}

}  // namespace
