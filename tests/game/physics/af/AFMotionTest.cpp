// Figures of box bodies that swing and hang: the pendulum period, a chain's
// joint error and energy, integration of the orientation.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/physics/af/AFFixture.h"

namespace {

// Steps small figures and compares their motion with known mechanics. Each test adds bodies,
// switches off whatever would blur the result (rest, friction, gravity or collision, as the case
// needs), steps and reads the bodies' current state. The chain test sums energy and joint gaps
// with the fixture's two helpers, and the pendulum test times zero crossings. Velocities are six
// numbers, linear first and angular second, and a plain step lasts 16 ms unless UseSixtiethSteps
// has stretched it.
class AFMotion : public AFTest {
protected:
    // h = 1/60 from 16 ms frames.
    void UseSixtiethSteps() { Figure().timeScale = (1.0f / 60.0f) / 0.016f; }

    // Kinetic plus potential energy (zero at z 120) of every body.
    float Energy() {
        float energy = 0.0f;
        for (int i = 0; i < Figure().GetNumBodies(); i++) {
            const zkAFBody* body = Figure().GetBody(i);
            const zkVec3& v = body->current->spatialVelocity.SubVec3(0);
            const zkVec3& w = body->current->spatialVelocity.SubVec3(1);
            const zkMat3& axis = body->current->worldAxis;
            // The inertia tensor belongs to the body's own frame, so the angular velocity is
            // brought there before the two are multiplied.
            const zkVec3 localW = axis * w;
            energy += 0.5f * body->mass * (v * v) + 0.5f * (localW * (body->inertiaTensor * localW)) +
                      body->mass * Gravity() * (body->current->worldOrigin.z - 120.0f);
        }
        return energy;
    }

    // The largest distance between the two ends of any ball joint.
    float JointError() {
        float worst = 0.0f;
        for (int i = 0; i < Figure().GetNumConstraints(); i++) {
            // The cast is unchecked: call this on figures whose constraints are all ball joints.
            auto* joint = static_cast<zkAFConstraint_BallAndSocketJoint*>(Figure().GetConstraint(i));
            zkVec3 onBody1;
            joint->GetCenter(onBody1);
            worst = std::max(worst, (onBody1 - joint->GetWorldAnchor()).Length());
        }
        return worst;
    }
};

// The 10 degree swing lengthens the true period by about 0.2 percent over the small-angle formula,
// well within the 2 percent allowed.
TEST_F(AFMotion, APendulumOfLength64SwingsWithTheTextbookPeriod) {
    UseSixtiethSteps();
    const float length = 64.0f;
    const float angle = 10.0f * 3.14159265f / 180.0f;
    const zkVec3 pivot(0, 0, 100);
    zkAFBody* bob = AddBox("bob", pivot + zkVec3(length * std::sin(angle), 0, -length * std::cos(angle)), 1.0f);
    AddBall("pivot", bob, nullptr, pivot);
    Figure().comeToRest = false;
    const float h = 1.0f / 60.0f;
    float previousX = bob->current->worldOrigin.x;
    float firstCrossing = -1.0f;
    float lastCrossing = -1.0f;
    int crossings = 0;
    for (int step = 1; step <= 600; step++) {
        Step();
        const float x = bob->current->worldOrigin.x;
        // Going from positive to zero or below happens once per period, as the way back is not
        // counted. With x falling from 0.3 to -0.1, the crossing lies 0.75 of the way into the
        // step.
        if (previousX > 0.0f && x <= 0.0f) {
            // Downward crossing, interpolated within the step.
            const float t = (step - 1 + previousX / (previousX - x)) * h;
            // -1 marks that no crossing has been seen; real times are not negative.
            if (firstCrossing < 0.0f) {
                firstCrossing = t;
            }
            lastCrossing = t;
            crossings++;
        }
        previousX = x;
    }
    ASSERT_GE(crossings, 3);
    // n crossings enclose n - 1 periods. The check above demands three, which also keeps the
    // divisor from being zero.
    const float measured = (lastCrossing - firstCrossing) / static_cast<float>(crossings - 1);
    const float expected = 2.0f * 3.14159265f * std::sqrt(length / Gravity());
    EXPECT_NEAR(measured, expected, 0.02f * expected) << "gravity " << Gravity();
}

TEST_F(AFMotion, ATenLinkChainHangsForTenSecondsWithSmallJointErrorAndNoEnergyGain) {
    UseSixtiethSteps();
    // Released straight, 15 degrees off the vertical: it swings and settles to hang.
    const float tilt = 15.0f * 3.14159265f / 180.0f;
    BuildChain(10, zkVec3(0, 0, 120), 10.0f, 4.0f, zkVec3(std::sin(tilt), 0, -std::cos(tilt)));
    Figure().comeToRest = false;
    // The first step runs before the energy baseline is taken.
    Step();
    float energy = Energy();
    float worstError = 0.0f;
    for (int step = 0; step < 600; step++) {
        Step();
        worstError = std::max(worstError, JointError());
        const float now = Energy();
        // What a float sum of this size can be off by.
        ASSERT_LE(now, energy + 1e-6f * std::fabs(energy)) << "step " << step;
        // Each step is compared with the one before it, so even a small gain in mid-swing fails,
        // though the total may still be below the start.
        energy = now;
    }
    EXPECT_LT(worstError, 0.1f);
    // The last link's centre starts 95 * sin(15 deg), about 24.6, to the side, so staying within 5
    // means that the swing has died down.
    EXPECT_LT(std::fabs(Figure().GetBody(9)->current->worldOrigin.x), 5.0f) << "hanging below the anchor";
}

TEST_F(AFMotion, IntegrationTurnsTheBodyAxesAboutTheAngularVelocityAndKeepsThemOrthonormal) {
    zkAFBody* a = AddBox("spinner", zkVec3(0, 0, 0));
    Figure().SetGravity(vec3Zero);
    Figure().comeToRest = false;
    a->angularFriction = 0.0f;
    a->current->spatialVelocity.SubVec3(1) = zkVec3(0, 0, 1.0f);
    Step();
    const zkMat3& axis = a->current->worldAxis;
    // A turn of 0.016 rad about +z carries the body's x axis towards +y.
    EXPECT_NEAR(axis[0].x, std::cos(0.016f), 1e-5f);
    EXPECT_NEAR(axis[0].y, std::sin(0.016f), 1e-5f);
    EXPECT_NEAR(axis[1].x, -std::sin(0.016f), 1e-5f);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(axis[i].Length(), 1.0f, 1e-6f);
    }
    // Unit rows alone would also fit a sheared matrix; this product shows that the axes are still
    // at right angles.
    EXPECT_NEAR(axis[0] * axis[1], 0.0f, 1e-6f);
    // About +x the body's y axis turns towards +z, from any starting orientation.
    a->current->worldAxis = mat3Identity;
    a->current->spatialVelocity.SubVec3(1) = zkVec3(1.0f, 0, 0);
    Step();
    EXPECT_NEAR(a->current->worldAxis[1].z, std::sin(0.016f), 1e-5f);
    const zkVec3 w = zkVec3(1, 2, 3) * (1.0f / zkVec3(1, 2, 3).Length());
    // The rows are the y, z and x axes, a proper rotation that is far from identity.
    a->current->worldAxis = zkMat3(0, 1, 0, 0, 0, 1, 1, 0, 0);
    a->current->spatialVelocity.SubVec3(1) = w;
    const zkVec3 before = a->current->worldAxis[0];
    Step();
    const zkVec3 moved = a->current->worldAxis[0] - before;
    // The first-order change for a turn at 1 rad/s. The part it leaves out reaches about 9e-5
    // here, just inside the tolerance, so a longer step or a faster spin would need a looser one.
    const zkVec3 expected = w.Cross(before) * 0.016f;
    EXPECT_NEAR(moved.x, expected.x, 1e-4f);
    EXPECT_NEAR(moved.y, expected.y, 1e-4f);
    EXPECT_NEAR(moved.z, expected.z, 1e-4f);
}

TEST_F(AFMotion, SpeedsAboveTheCvarLimitsAreClampedAndAZeroLimitClampsNothing) {
    zkAFBody* a = AddBox("fast", zkVec3(0, 0, 0));
    Figure().SetGravity(vec3Zero);
    a->linearFriction = 0.0f;
    a->angularFriction = 0.0f;
    a->clipMask = 0;
    a->current->spatialVelocity.SubVec3(1) = zkVec3(0, 0, 500.0f);
    Step();
    // The limit is an angle per step: 1.57 rad in 0.016 s is about 98 rad/s, far below the 500
    // asked for.
    EXPECT_NEAR(a->current->spatialVelocity.SubVec3(1).Length(), 1.57f / 0.016f, 0.01f);
    maxAngularVelocity.Set("0");
    // Set again because the step before has cut the speed down. Friction is zero, so 500 must come
    // through unchanged.
    a->current->spatialVelocity.SubVec3(1) = zkVec3(0, 0, 500.0f);
    Step();
    EXPECT_FLOAT_EQ(a->current->spatialVelocity.SubVec3(1).Length(), 500.0f);
}

}  // namespace

namespace {

TEST_F(AFMotion, ABodyWithoutSparseInertiaWarnsAndGetsNoAccelerationNotAnotherBodysValue) {
    zkAFBody* sparse = AddBox("sparse", zkVec3(0, 0, 0));
    zkAFBody* offset = AddBox("offset", zkVec3(30, 0, 0));
    sparse->clipMask = offset->clipMask = 0;
    sparse->linearFriction = offset->linearFriction = 0.0f;
    // Moving the centre of mass off the body's origin is what makes its spatial inertia
    // non-sparse.
    offset->centerOfMass = zkVec3(1, 0, 0);
    offset->current->spatialVelocity = zkVec6(0, 0, 7, 0, 0, 0);
    Figure().comeToRest = false;
    Step(2);
    EXPECT_NE(Output().find("spatial inertia is not sparse for body offset"), std::string::npos);
    EXPECT_LT(sparse->current->spatialVelocity[2], -1.0f) << "the sparse body falls";
    EXPECT_EQ(offset->current->spatialVelocity[2], 7.0f) << "the skipped product leaves its velocity alone";
    // The sparse body comes first and does accelerate, so a value left over from it would show up
    // here.
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(offset->acceleration[k], 0.0f);
    }
}

}  // namespace
