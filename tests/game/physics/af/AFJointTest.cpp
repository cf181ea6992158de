// Fixed, ball-and-socket, universal and slider joints: their rows for
// hand-set poses of two unit boxes, and that they hold a hanging body.

#include <gtest/gtest.h>

#include <cmath>

#include "game/physics/af/AF_Fixed.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/AF_Slider.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Builds the constraint rows of joints between two boxes at poses set by hand and compares them
// with worked values, then simulates hanging bodies to see that the joints hold. Evaluate takes
// the inverse step, here 60 steps per second, and fills c1 with the correcting velocities and J1
// and J2 with the rows for each body. A pose change shows in them only after another Evaluate.
// Errors are corrected by half per step, so an offset counts 0.5 * 60 = 30 times in c1.
constexpr float INV_STEP = 60.0f;

// Both boxes have a half size of 0.5 and stand 1 apart on z, so they touch at z 0.5, the point
// used as the anchor between them.
class AFJoint : public AFTest {
protected:
    void SetUp() override {
        AFTest::SetUp();
        a = AddBox("a", zkVec3(0, 0, 0), 0.5f);
        b = AddBox("b", zkVec3(0, 0, 1), 0.5f);
    }

    zkAFBody* a = nullptr;
    zkAFBody* b = nullptr;
};

// Compares exactly with zero, since the rows for an absent second body must be cleared and not
// merely small. A matrix without elements counts as zero.
bool AllZero(const zkMatX& m) {
    for (int r = 0; r < m.GetNumRows(); r++) {
        for (int c = 0; c < m.GetNumColumns(); c++) {
            if (m[r][c] != 0.0f) {
                return false;
            }
        }
    }
    return true;
}

// An offset of 2 gives 30 * 2 = 60. An offset of 1000 would give 30000 and is held to 256, with
// the sign kept.
TEST_F(AFJoint, BallErrorIsHalfTheOffsetPerStepClampedTo256) {
    auto* joint = AddBall("ball", a, b, zkVec3(0, 0, 0.5f));
    const struct {
        float moveX;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {2.0f, 60.0f}, {1000.0f, 256.0f}, {-1000.0f, -256.0f}};
    for (const auto& c : cases) {
        // Only body a moves, so the gap between the two anchor points equals moveX.
        a->current->worldOrigin = zkVec3(c.moveX, 0, 0);
        joint->Evaluate(INV_STEP);
        EXPECT_EQ(joint->c1[0], c.expected) << "moved " << c.moveX;
        EXPECT_EQ(joint->c1[1], 0.0f);
        EXPECT_EQ(joint->c1[2], 0.0f);
    }
}

// The pair is built in one of two ways, chosen by the size of z, so that the vector being
// normalised is never close to zero. For (0.6, 0, 0.8), z is over 0.7 and the pair is (0.8, 0,
// -0.6) and (0, 1, 0).
TEST_F(AFJoint, PerpendicularPairUsesThe07Threshold) {
    const struct {
        zkVec3 x;
        zkVec3 first;
        zkVec3 second;
    } cases[] = {
        {zkVec3(0.6f, 0, 0.8f), zkVec3(0.8f, 0, -0.6f), zkVec3(0, 1, 0)},
        {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)},
        {zkVec3(0, 0, 1), zkVec3(1, 0, 0), zkVec3(0, 1, 0)},
        // |z| = 0.71 is above 0.7 (though below 1/sqrt(2)): the yz branch.
        {zkVec3(0.70420164f, 0, 0.71f), zkVec3(0.71f, 0, -0.70420164f), zkVec3(0, 1, 0)},
    };
    for (const auto& c : cases) {
        zkVec3 first;
        zkVec3 second;
        AFPerpendicularPair(c.x, first, second);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(first[i], c.first[i], 1e-5f) << c.x.ToString(2);
            EXPECT_NEAR(second[i], c.second[i], 1e-5f) << c.x.ToString(2);
        }
        // The order of the pair matters: first cross second must give the direction back, or the
        // frame would be left-handed.
        EXPECT_NEAR((first.Cross(second) - c.x).Length(), 0.0f, 1e-5f);
    }
    // Filled with ones so that a zero read afterwards must have been written by the call.
    zkVec3 first(1, 1, 1);
    zkVec3 second(1, 1, 1);
    AFPerpendicularPair(vec3Zero, first, second);
    EXPECT_EQ(first, vec3Zero) << "a zero direction gives no NaN";
}

// The cross axis normally stands at right angles to both shafts, but parallel shafts have a zero
// cross product and give no direction. The first vector of the perpendicular pair is used instead,
// so a shaft along z gets the cross axis x.
TEST_F(AFJoint, ParallelShaftsTakeTheCardanAxisFromThePerpendicularPair) {
    const struct {
        zkVec3 shaft;
        zkVec3 cardan;
    } cases[] = {{zkVec3(0, 0, 1), zkVec3(1, 0, 0)}, {zkVec3(1, 0, 0), zkVec3(0, 1, 0)}};
    for (const auto& c : cases) {
        zkAFConstraint_UniversalJoint joint("u", a, b);
        joint.SetAnchor(zkVec3(0, 0, 0.5f));
        joint.SetShafts(c.shaft, c.shaft);
        EXPECT_EQ(joint.GetCardanAxis1(), c.cardan);
        EXPECT_EQ(joint.GetCardanAxis2(), c.cardan);
    }
    zkAFConstraint_UniversalJoint zeroShaft("z", a, b);
    zeroShaft.SetShafts(vec3Zero, zkVec3(0, 0, 1));
    EXPECT_EQ(zeroShaft.GetCardanAxis1(), vec3Zero) << "a zero shaft leaves the cross axis zero, not NaN";
}

// Rows 0 to 2 hold the anchor and row 3 stops the twist about the shafts. The shafts point in
// opposite directions in the rest pose, which is why the angular z entries of J1 and J2 are 1 and
// -1.
TEST_F(AFJoint, UniversalTwistRowCatchesTwistButNotBending) {
    auto* joint = new zkAFConstraint_UniversalJoint("u", a, b);
    Figure().AddConstraint(joint);
    joint->SetAnchor(zkVec3(0, 0, 0.5f));
    joint->SetShafts(zkVec3(0, 0, 1), zkVec3(0, 0, -1));
    joint->Evaluate(INV_STEP);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(joint->c1[i], 0.0f, 1e-5f) << "row " << i;
    }
    EXPECT_EQ(joint->J1[3][5], 1.0f) << "the twist row is the first shaft";
    EXPECT_EQ(joint->J2[3][5], -1.0f) << "and the second shaft with its own sign";
    // Twisting body 1 by 10 degrees about the shaft.
    a->current->worldAxis = zkRotation(vec3Zero, zkVec3(0, 0, 1), 10.0f).ToMat3();
    joint->Evaluate(INV_STEP);
    EXPECT_GT(std::fabs(joint->c1[3]), 1.0f);
    // Bending instead keeps the twist row at zero.
    a->current->worldAxis = zkRotation(vec3Zero, zkVec3(1, 0, 0), 20.0f).ToMat3();
    // Body a turns about its own origin, which also shifts its anchor, so only the twist row is
    // checked here.
    joint->Evaluate(INV_STEP);
    EXPECT_NEAR(joint->c1[3], 0.0f, 1e-4f);
}

// Without a second body the anchor is kept in the master's frame. Moving the master from x 10 to
// 12 carries the anchor 2 along x while body a stays, which gives -30 * 2 = -60. The master is no
// body that the solver moves, so J2 has to stay zero.
TEST_F(AFJoint, WithAMasterButNoBody2TheErrorFollowsTheMasterAndJ2StaysZero) {
    auto* master = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    master->GetPhysics()->SetOrigin(zkVec3(10, 0, 0));
    auto* joint = AddBall("ball", a, nullptr, zkVec3(0, 0, 0.5f));
    auto* fixed = new zkAFConstraint_Fixed("fixed", b, nullptr);
    Figure().AddConstraint(fixed);
    owner->bindMaster = master;
    Figure().SetMaster(master);
    joint->Evaluate(INV_STEP);
    fixed->Evaluate(INV_STEP);
    EXPECT_EQ(joint->c1[0], 0.0f) << "the anchor moved into the master's frame";
    EXPECT_TRUE(AllZero(joint->J2));
    EXPECT_TRUE(AllZero(fixed->J2));
    master->GetPhysics()->SetOrigin(zkVec3(12, 0, 0));
    // No step runs between the evaluations, so SetMaster is called again to bring in the master's
    // new place.
    Figure().SetMaster(master);
    joint->Evaluate(INV_STEP);
    EXPECT_EQ(joint->c1[0], -(0.5f * INV_STEP) * 2.0f) << "the master moved 2 along +x";
    EXPECT_TRUE(AllZero(joint->J2));
    owner->bindMaster = nullptr;
    Figure().SetMaster(nullptr);
    delete master;
}

// The relative pose at creation is the target. An offset of 0.1 on y gives 30 * 0.1 = 3, and a
// turn of 3 degrees, about 0.0524 radians, gives about 1.57 in the row for z.
TEST_F(AFJoint, FixedJointCorrectsOffsetAndTurnAndRecapturesOnABodyChange) {
    auto* fixed = new zkAFConstraint_Fixed("fixed", a, b);
    Figure().AddConstraint(fixed);
    fixed->Evaluate(INV_STEP);
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(fixed->c1[i], 0.0f, 1e-6f);
        EXPECT_EQ(fixed->J1[i][i], 1.0f);
        EXPECT_EQ(fixed->J2[i][i], -1.0f);
    }
    // A skew matrix changes sign when its row and column are swapped; column 3 is the first
    // angular column.
    EXPECT_EQ(fixed->J2[0][4], -fixed->J2[1][3]) << "[-I | skew(a2)]";
    a->current->worldOrigin = zkVec3(0, 0.1f, 0);
    a->current->worldAxis = zkRotation(vec3Zero, zkVec3(0, 0, 1), 3.0f).ToMat3();
    fixed->Evaluate(INV_STEP);
    EXPECT_NEAR(fixed->c1[1], 0.5f * INV_STEP * 0.1f, 1e-4f);
    EXPECT_NEAR(std::fabs(fixed->c1[5]), 0.5f * INV_STEP * 3.0f * 0.017453292f, 1e-3f) << "turned 3 degrees about z";
    EXPECT_NEAR(fixed->c1[3], 0.0f, 1e-5f);
    EXPECT_NEAR(fixed->c1[4], 0.0f, 1e-5f);
    Figure().BuildTrees();
    zkAFBody* c = AddBox("c", zkVec3(5, 0, 0), 0.5f);
    // Setting another body captures the relative pose anew. Body a is still shifted and turned
    // here, so keeping the old target would leave errors in the rows.
    fixed->SetBody2(c);
    fixed->Evaluate(INV_STEP);
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(fixed->c1[i], 0.0f, 1e-5f) << "the new pose is the target";
    }
}

// Rows 3 and 4 measure the offset across the axis only. A slide of 7 along z leaves them at zero,
// while 0.5 along x gives 30 * 0.5 = 15.
TEST_F(AFJoint, SliderLeavesMotionAlongItsAxisFree) {
    auto* slider = new zkAFConstraint_Slider("slider", a, b);
    Figure().AddConstraint(slider);
    // The length of 2 shows that the axis is normalised; otherwise the error below could be scaled
    // by it.
    slider->SetAxis(zkVec3(0, 0, 2));
    a->current->worldOrigin = zkVec3(0, 0, -7);
    slider->Evaluate(INV_STEP);
    EXPECT_EQ(slider->c1[3], 0.0f);
    EXPECT_EQ(slider->c1[4], 0.0f);
    a->current->worldOrigin = zkVec3(0.5f, 0, -7);
    slider->Evaluate(INV_STEP);
    // The sum of sizes accepts the error in either row and with either sign, as the offset lies
    // along one of the two perpendicular directions.
    EXPECT_NEAR(std::fabs(slider->c1[3]) + std::fabs(slider->c1[4]), 0.5f * INV_STEP * 0.5f, 1e-4f);
    // The rows are perpendicular to the axis: a velocity along it breaks none.
    for (int r = 3; r < 5; r++) {
        EXPECT_NEAR(slider->J1[r][2], 0.0f, 1e-6f);
    }
}

// The body starts level with its anchor and 16 to the side, so gravity loads the joint at once.
// The ball and universal joints must let it swing while the anchor point holds; the fixed joint
// must keep it where it started.
TEST_F(AFJoint, EachJointHoldsAHangingBodyForThreeSeconds) {
    // A box hanging 16 units below a world anchor by each joint kind.
    const char* kinds[] = {"ball", "universal", "fixed"};
    for (const char* kind : kinds) {
        // Each joint kind gets a new owner with its own figure, so nothing carries over from the
        // run before.
        auto* other = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
        other->af.SetSelf(other);
        other->af.SetGravity(zkVec3(0, 0, -GRAVITY));
        // A figure at rest is no longer simulated, which would end the test of the joint early.
        other->af.comeToRest = false;
        zkAFBody* body = AddBox("hanging", zkVec3(16, 0, 40), 2.0f, &other->af);
        // Without a clip mask the body collides with nothing, so only the joint can hold it.
        body->clipMask = 0;
        const zkVec3 anchor(0, 0, 40);
        zkAFConstraint* joint;
        if (std::string(kind) == "ball") {
            joint = AddBall("j", body, nullptr, anchor, &other->af);
        } else if (std::string(kind) == "universal") {
            auto* u = new zkAFConstraint_UniversalJoint("j", body, nullptr);
            other->af.AddConstraint(u);
            u->SetAnchor(anchor);
            u->SetShafts(zkVec3(-1, 0, 0), zkVec3(1, 0, 0));
            joint = u;
        } else {
            joint = new zkAFConstraint_Fixed("j", body, nullptr);
            other->af.AddConstraint(joint);
        }
        // 180 steps at 60 per second make three seconds.
        Step(180, &other->af);
        zkVec3 centre;
        joint->GetCenter(centre);
        if (std::string(kind) == "fixed") {
            EXPECT_LT((body->current->worldOrigin - zkVec3(16, 0, 40)).Length(), 1.0f) << kind;
        } else {
            EXPECT_LT((centre - anchor).Length(), 1.0f) << kind << " anchor drifted";
            EXPECT_LT(body->current->worldOrigin.z, 40.0f - 8.0f) << kind << " the body swung down";
        }
        delete other;
    }
}

}  // namespace
