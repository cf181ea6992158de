// Hinges with their limit and steering, springs and wheel suspensions: their
// rows for hand-set poses, a door that swings on a limited hinge, and a
// four-wheel body that stands on the floor and drives on its motor rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Limits.h"
#include "game/physics/af/AF_Spring.h"
#include "game/physics/af/AF_Suspension.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Rows evaluated by hand use 60 steps per second. Step() runs at 16 ms and does not use this
// value.
constexpr float INV_STEP = 60.0f;
// Radians per degree: the rows are in radians, while the hinge calls take and return degrees.
constexpr float DEG = 0.017453292f;
constexpr float FLOOR_Z = -128.0f;

// Two unit cubes stacked along z, with centres at 0 and 1. They touch at z = 0.5, where AddHinge
// puts its anchor. Most tests set poses by hand and evaluate one constraint directly, so no solver
// step disturbs the numbers.
class AFHinge : public AFTest {
protected:
    void SetUp() override {
        AFTest::SetUp();
        a = AddBox("a", zkVec3(0, 0, 0), 0.5f);
        b = AddBox("b", zkVec3(0, 0, 1), 0.5f);
    }

    // Body a is the first body of each hinge made here. A null body2 hinges it to the world.
    zkAFConstraint_Hinge* AddHinge(zkAFBody* body2, const zkVec3& axis) {
        auto* hinge = new zkAFConstraint_Hinge("hinge", a, body2);
        Figure().AddConstraint(hinge);
        hinge->SetAnchor(zkVec3(0, 0, 0.5f));
        hinge->SetAxis(axis);
        return hinge;
    }

    // Sets the orientation outright and does not add to an earlier turn: 35 degrees followed by
    // -20 leaves -20. The origin of the body stays where it was.
    void Turn(zkAFBody* body, const zkVec3& axis, float degrees) {
        body->current->worldAxis = zkRotation(vec3Zero, axis, degrees).ToMat3();
    }

    zkAFBody* a = nullptr;
    zkAFBody* b = nullptr;
};

TEST_F(AFHinge, TurningAboutTheHingeAxisBreaksNoRowAndTheAngularRowsArePerpendicularToIt) {
    // Already of unit length, since 0.36 + 0.64 = 1, so the angles below need no scaling.
    const zkVec3 axis = zkVec3(0.6f, 0, 0.8f);
    auto* hinge = AddHinge(b, axis);
    Turn(a, axis, 35.0f);
    hinge->Evaluate(INV_STEP);
    EXPECT_NEAR(hinge->c1[3], 0.0f, 1e-5f);
    EXPECT_NEAR(hinge->c1[4], 0.0f, 1e-5f);
    for (int r = 3; r < 5; r++) {
        // Columns 3 to 5 of a row hold its angular part.
        const zkVec3 angular(hinge->J1[r][3], hinge->J1[r][4], hinge->J1[r][5]);
        EXPECT_NEAR(angular * axis, 0.0f, 1e-5f) << "row " << r;
        // The opposite sign on body 2 makes the row act on the relative turn, so two bodies
        // turning together do not break it.
        EXPECT_EQ(hinge->J2[r][3], -hinge->J1[r][3]);
    }
    EXPECT_NEAR(hinge->GetAngle(), 35.0f, 1e-2f);
    Turn(a, axis, -20.0f);
    EXPECT_NEAR(hinge->GetAngle(), -20.0f, 1e-2f) << "the sign follows the hinge axis";
    // Bending off the axis shows in the angular rows.
    Turn(a, zkVec3(0, 1, 0), 10.0f);
    hinge->Evaluate(INV_STEP);
    // The absolute values are summed because the bend can split between the two rows in any
    // proportion, depending on which perpendicular directions the hinge picked.
    EXPECT_GT(std::fabs(hinge->c1[3]) + std::fabs(hinge->c1[4]), 1.0f);
}

TEST_F(AFHinge, WithoutBody2TheAngleIsMeasuredFromTheWorldPoseAtConstruction) {
    Turn(a, zkVec3(0, 0, 1), 10.0f);
    // The hinge is made after the turn of 10 degrees, so that pose counts as 0 and a later turn to
    // 40 reads as 30.
    auto* hinge = AddHinge(nullptr, zkVec3(0, 0, 1));
    EXPECT_NEAR(hinge->GetAngle(), 0.0f, 1e-3f);
    Turn(a, zkVec3(0, 0, 1), 40.0f);
    EXPECT_NEAR(hinge->GetAngle(), 30.0f, 1e-2f);
    hinge->SetSteerAngle(50.0f);
    hinge->Evaluate(INV_STEP);
    const zkAFConstraint_HingeSteering* steering = hinge->GetSteering();
    // The hinge stands at 30 of the 50 degrees asked for. The remaining 20 times DEG and 60 steps
    // per second give about 20.9 radians per second.
    EXPECT_NEAR(steering->c1[0], 20.0f * DEG * INV_STEP, 1e-3f);
    EXPECT_EQ(steering->J1[0][5], 1.0f) << "the row turns body 1 about the hinge axis";
}

TEST_F(AFHinge, SteeringReplacesTheLimitAndAsksForAtMostItsSpeedPerStep) {
    auto* hinge = AddHinge(b, zkVec3(0, 0, 1));
    // A speed set before any angle must not create the steering by itself.
    hinge->SetSteerSpeed(5.0f);
    EXPECT_EQ(hinge->GetSteering(), nullptr) << "no steering until an angle is set";
    hinge->SetLimit(zkVec3(1, 0, 0), 20.0f, zkVec3(1, 0, 0));
    ASSERT_NE(hinge->GetConeLimit(), nullptr);
    hinge->SetSteerAngle(30.0f);
    EXPECT_EQ(hinge->GetConeLimit(), nullptr) << "a steered hinge has no limit";
    // The hinge stays at 0 with a target of 30. Speed 5 caps the request at 5 degrees, 50 leaves
    // the full 30, and 0 means no cap.
    const struct {
        float speed;
        float expected;
    } cases[] = {{5.0f, 5.0f}, {0.0f, 30.0f}, {50.0f, 30.0f}};
    for (const auto& c : cases) {
        hinge->SetSteerSpeed(c.speed);
        hinge->Evaluate(INV_STEP);
        EXPECT_NEAR(hinge->GetSteering()->c1[0], c.expected * DEG * INV_STEP, 1e-4f) << "speed " << c.speed;
        EXPECT_EQ(hinge->GetSteering()->J2[0][5], -1.0f);
    }
    // The steering is not held to the joints' 256 bound.
    hinge->SetSteerSpeed(0.0f);
    // 300 degrees in one step is about 314 radians per second, above 256, so a bound at that value
    // would show up here.
    hinge->SetSteerAngle(300.0f);
    hinge->Evaluate(INV_STEP);
    EXPECT_NEAR(hinge->GetSteering()->c1[0], 300.0f * DEG * INV_STEP, 1e-2f);
    // A later limit exists but is not applied: its row is never written.
    hinge->SetLimit(zkVec3(1, 0, 0), 20.0f, zkVec3(1, 0, 0));
    // 60 degrees is well past the limit, so its row would hold an error if the hinge evaluated it.
    Turn(a, zkVec3(0, 0, 1), 60.0f);
    hinge->Evaluate(INV_STEP);
    EXPECT_EQ(hinge->GetConeLimit()->c1[0], 0.0f);
    // The unused limit is still attached to the figure.
    EXPECT_EQ(hinge->GetConeLimit()->GetPhysics(), &Figure());
}

TEST_F(AFHinge, HingeRecordsKeepSteeringAndDropAMissingLimit) {
    auto* hinge = AddHinge(b, zkVec3(0, 0, 1));
    hinge->SetSteerAngle(12.0f);
    hinge->SetSteerSpeed(3.0f);
    const std::string steered = AFSaveBytes([&](zkSaveGame* f) { hinge->Save(f); });

    auto* rebuilt = new zkAFConstraint_Hinge("rebuilt", a, b);
    Figure().AddConstraint(rebuilt);
    // The rebuilt hinge starts with a limit and no steering, the reverse of the saved one. The
    // restore has to remove the one and create the other.
    rebuilt->SetLimit(zkVec3(1, 0, 0), 20.0f, zkVec3(1, 0, 0));
    EXPECT_EQ(AFRestoreBytes(steered, [&](zkRestoreGame* f) { rebuilt->Restore(f); }), 0);
    EXPECT_EQ(rebuilt->GetConeLimit(), nullptr);
    ASSERT_NE(rebuilt->GetSteering(), nullptr);
    EXPECT_EQ(rebuilt->GetSteering()->GetSteerAngle(), 12.0f);
    EXPECT_EQ(rebuilt->GetSteering()->GetSteerSpeed(), 3.0f);
    EXPECT_EQ(rebuilt->GetSteering()->body2, b) << "the steering is attached to the hinge's bodies";
    // Saving the restored hinge again must give the same bytes, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(AFSaveBytes([&](zkSaveGame* f) { rebuilt->Save(f); }), steered);
    rebuilt->Evaluate(INV_STEP);
    // The saved speed is in force again: 3 of the 12 degrees are asked for in this step.
    EXPECT_NEAR(rebuilt->GetSteering()->c1[0], 3.0f * DEG * INV_STEP, 1e-4f);
}

TEST_F(AFHinge, ADoorSwingsOnItsLimitedHingeAndStopsAtTheLimit) {
    // The higher identifier goes first, because deleting body 0 would turn body 1 into body 0.
    Figure().DeleteBody(1);
    Figure().DeleteBody(0);
    // A 32 x 2 x 48 door hinged on its left edge to the world, about the vertical.
    zkAFBody* door = NewBox("door", zkVec3(16, 0, 0), zkVec3(16, 1, 24));
    Figure().AddBody(door);
    // Set after the body is added, since adding gives the figure's mask to a body that has not
    // marked its own.
    door->clipMask = 0;
    auto* hinge = new zkAFConstraint_Hinge("hinge", door, nullptr);
    Figure().AddConstraint(hinge);
    // The door is centred at x = 16 with a half width of 16, so x = 0 is its left edge.
    hinge->SetAnchor(zkVec3(0, 0, 0));
    hinge->SetAxis(zkVec3(0, 0, 1));
    // The door's width direction may turn 45 degrees either way.
    hinge->SetLimit(zkVec3(1, 0, 0), 90.0f, zkVec3(1, 0, 0));
    // The two parts agree with the hinge: turning at 1 radian per second, a centre 16 units from
    // the axis moves at 16 units per second. Other values would tug at the joint from the first
    // step.
    door->current->spatialVelocity = zkVec6(0, 16, 0, 0, 0, 1.0f);
    float widest = 0.0f;
    float worstSag = 0.0f;
    // 150 steps are 2.4 seconds. Turning freely at 1 radian per second the door would reach about
    // 137 degrees, so staying below 50 shows that the limit acted.
    for (int i = 0; i < 150; i++) {
        Step();
        widest = std::max(widest, std::fabs(hinge->GetAngle()));
        zkVec3 centre;
        hinge->GetCenter(centre);
        // The anchor is the world origin, so the length of the hinge point is its drift.
        worstSag = std::max(worstSag, centre.Length());
    }
    EXPECT_GT(widest, 40.0f) << "the door swung open";
    EXPECT_LT(widest, 50.0f) << "the limit stopped it near 45 degrees";
    EXPECT_LT(worstSag, 1.0f) << "the hinge point stays put under gravity";
    // Multiplying by the axis takes the door's own up direction into the world. A z above 0.999
    // allows a tilt of about 2.5 degrees.
    const zkVec3 up = zkVec3(0, 0, 1) * door->current->worldAxis;
    EXPECT_GT(up.z, 0.999f) << "the door turns only about the hinge axis";
}

TEST_F(AFHinge, SpringsPushAndPullByTheSquareOfTheirStretch) {
    auto* spring = new zkAFConstraint_Spring("spring", a, b);
    Figure().AddConstraint(spring);
    // The last argument is the rest length of 10. A length of 12 stretches the spring by 2 and
    // pulls with 2 * 2 = 4, and 8 pushes with the same amount.
    spring->SetSpring(1.0f, 1.0f, 1.0f, 10.0f);
    const struct {
        float length;
        float forceOnA;  // along +x, towards b
    } cases[] = {{12.0f, 4.0f}, {8.0f, -4.0f}, {10.0f, 0.0f}};
    for (const auto& c : cases) {
        a->current->worldOrigin = vec3Zero;
        b->current->worldOrigin = zkVec3(c.length, 0, 0);
        spring->SetAnchor(vec3Zero, zkVec3(c.length, 0, 0));
        // Clears both forces so that each case measures only what its own evaluation applies.
        a->current->externalForce.Zero();
        b->current->externalForce.Zero();
        spring->Evaluate(INV_STEP);
        EXPECT_NEAR(a->current->externalForce[0], c.forceOnA, 1e-4f) << "length " << c.length;
        EXPECT_NEAR(b->current->externalForce[0], -c.forceOnA, 1e-4f);
        EXPECT_EQ(spring->GetNumRows(), 0) << "no length limit row inside the limits";
    }
}

TEST_F(AFHinge, ASpringAddsOnePushingRowOnlyOutsideItsLengthLimits) {
    auto* spring = new zkAFConstraint_Spring("spring", a, nullptr);
    Figure().AddConstraint(spring);
    // With the spring constants at 0 there is no spring force, which leaves the length limits
    // alone.
    spring->SetSpring(0.0f, 0.0f, 0.0f, 4.0f);
    // The minimum is 5, and a maximum of 0 means there is none.
    spring->SetLimit(5.0f, 0.0f);
    spring->SetAnchor(vec3Zero, zkVec3(0, 0, 3));
    spring->Evaluate(INV_STEP);
    ASSERT_EQ(spring->GetNumRows(), 1);
    // The spring is 3 long and so 2 short of the minimum. Half of that error is to be corrected in
    // one step, which gives -(0.5 * 60) * 2 = -60.
    EXPECT_EQ(spring->c1[0], -(0.5f * INV_STEP) * 2.0f);
    // A lower bound of 0 lets the row act in one direction only, so it cannot hold the spring at
    // its limit length.
    EXPECT_EQ(spring->lo[0], 0.0f);
    EXPECT_EQ(spring->J1[0][2], -1.0f) << "pushes body 1 away from the other end";
    spring->SetAnchor(vec3Zero, zkVec3(0, 0, 7));
    spring->Evaluate(INV_STEP);
    EXPECT_EQ(spring->GetNumRows(), 0) << "no maximum while it is 0";
    // A length of 7 now exceeds the maximum by 1, and the row turns round to pull.
    spring->SetLimit(5.0f, 6.0f);
    spring->Evaluate(INV_STEP);
    ASSERT_EQ(spring->GetNumRows(), 1);
    EXPECT_EQ(spring->J1[0][2], 1.0f) << "pulls back past the maximum";
    // The length is 0, which is under the minimum but gives no direction to push in. Normalising
    // it without a check would divide by zero.
    spring->SetAnchor(vec3Zero, vec3Zero);
    spring->Evaluate(INV_STEP);
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(spring->J1[0][k], 0.0f) << "coincident anchors give a zero row, not NaN";
    }
}

// A suspension on body a, wheel half size 2, mounted at `mount` with travel 10 up and 10 down.
class AFSuspension : public AFHinge {
protected:
    // Clip models go before the trace-model cache does.
    void TearDown() override {
        wheels.clear();
        AFHinge::TearDown();
    }

    zkAFConstraint_Suspension* Mount(const zkVec3& mount, const zkMat3& axis = mat3Identity) {
        // The suspension gets a bare pointer, so the model has to outlive its use. Holding it
        // through unique_ptr keeps its address when the vector grows.
        wheels.push_back(std::make_unique<zkClipModel>(Box(2.0f)));
        auto* suspension = new zkAFConstraint_Suspension();
        suspension->Setup("suspension0", a, mount, axis, wheels.back().get());
        // The arguments are travel up, travel down, spring, damping and friction. The tests below
        // find the 3 and the 0.5 again in the row bounds.
        suspension->SetSuspension(10.0f, 10.0f, 3.0f, 1.0f, 0.5f);
        Figure().AddConstraint(suspension);
        return suspension;
    }

    std::vector<std::unique_ptr<zkClipModel>> wheels;
};

TEST_F(AFSuspension, AWheelHalfWayDownItsTravelPushesWithTheSquareOfItsCompression) {
    a->current->worldOrigin = zkVec3(0, 0, -100);
    // The wheel's bottom meets the floor half way: centre 2 above it after 10 of 20 units.
    auto* suspension = Mount(zkVec3(0, 0, FLOOR_Z + 2.0f));
    // The wheel is mounted at z = -126 and swept from -116 down to -136. It meets the floor with
    // its centre at -126, half way along.
    suspension->Evaluate(INV_STEP);
    ASSERT_LT(suspension->GetGroundTrace().fraction, 1.0f);
    // The sweep stops a clip epsilon short of the floor.
    EXPECT_NEAR(suspension->GetGroundTrace().fraction, 0.5f, 0.02f);
    ASSERT_EQ(suspension->GetNumRows(), 2);
    // Compression is the part of the 20 units of travel that the wheel did not get to use.
    const float compression = 20.0f * (1.0f - suspension->GetGroundTrace().fraction);
    EXPECT_NEAR(compression, 10.0f, 0.4f);
    EXPECT_EQ(suspension->c1[0], -compression);
    // The upper bound is the spring force itself, about 10 * 10 * 3 = 300. Together with a lower
    // bound of 0 the ground can push the wheel but not pull it.
    EXPECT_EQ(suspension->hi[0], compression * compression * 3.0f) << "no velocity: no damping";
    EXPECT_EQ(suspension->e[0], 1e-4f);
    EXPECT_EQ(suspension->lo[0], 0.0f);
    EXPECT_EQ(suspension->lo[1], -0.5f);
    EXPECT_EQ(suspension->hi[1], 0.5f);
    // The friction row is bounded through row 0 of this same constraint, so its 0.5 is a factor on
    // the ground force and not a force.
    EXPECT_EQ(suspension->boxConstraint, suspension);
    EXPECT_EQ(suspension->boxIndex[1], 0) << "the friction bound scales with the ground force";
    EXPECT_NEAR(suspension->GetWheelOrigin().z, FLOOR_Z + 2.0f, 0.4f);

    suspension->EnableMotor(true);
    suspension->SetMotorForce(40.0f);
    suspension->SetMotorVelocity(7.0f);
    suspension->Evaluate(INV_STEP);
    ASSERT_EQ(suspension->GetNumRows(), 3);
    EXPECT_EQ(suspension->c1[2], 7.0f);
    EXPECT_EQ(suspension->lo[2], -40.0f);
    EXPECT_EQ(suspension->hi[2], 40.0f);
    // No other row scales the motor, so its bounds of 40 are plain forces.
    EXPECT_EQ(suspension->boxIndex[2], -1);

    // Lifting the body by 100 puts the whole sweep far above the floor. The old rows have to
    // disappear, the motor row included, although the motor is still on.
    a->current->worldOrigin = zkVec3(0, 0, 0);
    suspension->Evaluate(INV_STEP);
    EXPECT_EQ(suspension->GetNumRows(), 0) << "no ground below: no rows";
    // The mount moves with the body to -26, and the full 10 units of travel down put the wheel at
    // -36.
    EXPECT_NEAR(suspension->GetWheelOrigin().z, 100.0f + FLOOR_Z + 2.0f - 10.0f, 0.01f)
        << "the wheel hangs at the bottom of its travel";
}

TEST_F(AFSuspension, TheFrictionRowLiesInTheGroundPlaneWhenTheWheelIsTilted) {
    a->current->worldOrigin = zkVec3(0, 0, -100);
    // Tilting the mount by 20 degrees about x takes the wheel's own axes out of the level floor,
    // so using them unchanged would fail the test.
    const zkMat3 tilted = zkRotation(vec3Zero, zkVec3(1, 0, 0), 20.0f).ToMat3();
    auto* suspension = Mount(zkVec3(0, 0, FLOOR_Z + 3.0f), tilted);
    suspension->EnableMotor(true);
    suspension->Evaluate(INV_STEP);
    ASSERT_EQ(suspension->GetNumRows(), 3);
    const zkVec3 normal = suspension->GetGroundTrace().c.normal;
    // Row 0 pushes along the ground normal. Rows 1 and 2, friction and motor, have to lie in the
    // plane, and a length of 1 shows they were scaled back after being turned into it.
    for (int r = 1; r < 3; r++) {
        const zkVec3 direction(suspension->J1[r][0], suspension->J1[r][1], suspension->J1[r][2]);
        EXPECT_NEAR(direction * normal, 0.0f, 1e-5f) << "row " << r;
        EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
    }
}

// A 32 x 16 x 8 body on four suspended wheels, each mounted below a corner.
class AFVehicle : public AFTest {
protected:
    void TearDown() override {
        wheels.clear();
        AFTest::TearDown();
    }

    void Build() {
        body = NewBox("chassis", zkVec3(0, 0, -90), zkVec3(16, 8, 4));
        Figure().AddBody(body);
        Figure().SetContents(0);
        // The corners are symmetric about the centre, so the load is shared evenly and the chassis
        // should stay level.
        const float corners[4][2] = {{12, 6}, {12, -6}, {-12, 6}, {-12, -6}};
        for (int i = 0; i < 4; i++) {
            wheels.push_back(std::make_unique<zkClipModel>(Box(2.0f)));
            auto* suspension = new zkAFConstraint_Suspension();
            const std::string name = "suspension" + std::to_string(i);
            suspension->Setup(name.c_str(), body, zkVec3(corners[i][0], corners[i][1], -100), mat3Identity,
                              wheels.back().get());
            // Each wheel travels from z = -96 down to -116, while the floor holds a wheel centre
            // at -126. The chassis therefore falls about 10 units before the wheels first touch.
            suspension->SetSuspension(4.0f, 16.0f, 400.0f, 40.0f, 2.0f);
            Figure().AddConstraint(suspension);
            // Kept only to reach the suspensions later. Nothing in this class deletes them.
            suspensions.push_back(suspension);
        }
    }

    zkAFBody* body = nullptr;
    std::vector<zkAFConstraint_Suspension*> suspensions;
    std::vector<std::unique_ptr<zkClipModel>> wheels;
};

TEST_F(AFVehicle, StandsOnTheFloorAndDrivesOnItsMotorRows) {
    Build();
    // Keeps the figure simulated however still it stands, so that it is still moving freely when
    // the motors start.
    Figure().comeToRest = false;
    Step(300);
    // The chassis is 4 units from centre to underside, so this is the height of its lowest face
    // while it is level.
    const float bottom = body->current->worldOrigin.z - 4.0f;
    EXPECT_GT(bottom, FLOOR_Z + 4.0f) << "the wheels hold the body off the floor";
    EXPECT_LT(body->current->spatialVelocity.SubVec3(0).Length(), 3.0f) << "and it has settled";
    const zkVec3 standing = body->current->worldOrigin;
    for (zkAFConstraint_Suspension* suspension : suspensions) {
        EXPECT_LT(suspension->GetGroundTrace().fraction, 1.0f) << "every wheel touches the floor";
        suspension->EnableMotor(true);
        suspension->SetMotorForce(2000.0f);
        // 60 steps last 0.96 seconds, so at 60 units per second the body could cover about 58
        // units. Asking for 20 leaves room for speeding up and slipping.
        suspension->SetMotorVelocity(60.0f);
    }
    Step(60);
    const zkVec3 moved = body->current->worldOrigin - standing;
    // Only the distance along x is checked, not which way a positive motor velocity drives.
    EXPECT_GT(std::fabs(moved.x), 20.0f) << "it drove along its forward axis";
    EXPECT_LT(std::fabs(moved.y), 0.2f * std::fabs(moved.x));
    EXPECT_GT(body->current->worldOrigin.z - 4.0f, FLOOR_Z + 4.0f);
    const zkVec3 up = zkVec3(0, 0, 1) * body->current->worldAxis;
    // 0.95 allows a lean of about 18 degrees.
    EXPECT_GT(up.z, 0.95f) << "and stayed upright";
}

}  // namespace
