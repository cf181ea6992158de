// Contacts and friction: the contact row, the pool, duplicate contacts,
// friction rows and scales, impulse friction, separation after
// integration, and hits that stop a figure.

#include <gtest/gtest.h>

#include "game/physics/af/AF_Contact.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Height of the floor's surface. A box of half size h rests with its origin at FLOOR + h, so at
// -124 for h = 4.
constexpr float FLOOR = -128.0f;

using AFContact = AFTest;

TEST_F(AFContact, TangentsOfAVerticalNormalAreTheXAxisAndMinusY) {
    zkVec3 t1;
    zkVec3 t2;
    AFContactTangents(zkVec3(0, 0, 1), t1, t2);
    EXPECT_EQ(t1, zkVec3(1, 0, 0));
    // Here the second tangent is the first crossed with the normal: x cross z is -y. The signs
    // matter, since friction rows are built on a fixed pair of directions.
    EXPECT_EQ(t2, zkVec3(0, -1, 0));
    AFContactTangents(zkVec3(1, 0, 0), t1, t2);
    EXPECT_EQ(t1, zkVec3(0, 1, 0));
    EXPECT_NEAR(t1 * zkVec3(1, 0, 0), 0.0f, 1e-7f);
}

TEST_F(AFContact, ABodyBouncesOnlyWhenItApproachesFasterThanTwoUnitsPerSecond) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    a->bounciness = 0.5f;
    contactPoint_t contact{};
    contact.point = zkVec3(0, 0, -4);
    contact.normal = zkVec3(0, 0, 1);
    zkAFConstraint_Contact row;
    struct Case {
        float u;
        float c1;
    };
    for (const Case& c : {Case{3.0f, -1.5f}, Case{2.0f, 0.0f}}) {
        a->current->spatialVelocity = zkVec6(0, 0, c.u, 0, 0, 0);
        // The same row is set up for both cases, so Setup has to overwrite what the previous
        // contact left. Speed 3 gives -0.5 * 3 = -1.5; a speed of exactly 2 does not exceed the
        // limit and must bring the value back to 0.
        row.Setup(a, nullptr, contact);
        EXPECT_EQ(row.c1[0], c.c1) << c.u;
    }
    // A lower bound of zero lets the contact push but not pull.
    EXPECT_EQ(row.lo[0], 0.0f);
    EXPECT_EQ(row.e[0], 1e-6f);
    EXPECT_EQ(row.boxIndex[0], -1);
}

TEST_F(AFContact, TheJointFrictionCoefficientChainAndTheDent) {
    EXPECT_FLOAT_EQ(Figure().JointFrictionCoefficient(0.25f), 0.25f) << "no scale set: the joint's own";
    jointFrictionScale.Set("2");
    EXPECT_FLOAT_EQ(Figure().JointFrictionCoefficient(0.25f), 0.5f);
    Figure().jointFrictionScale = 3.0f;
    // The figure's 3 replaces the 2 set before it: 0.25 * 3 = 0.75, where multiplying both would
    // give 1.5. The forced 0.3 below is likewise used as it is and not scaled.
    EXPECT_FLOAT_EQ(Figure().JointFrictionCoefficient(0.25f), 0.75f) << "the figure's scale comes first";
    forceFriction.Set("0.3");
    EXPECT_FLOAT_EQ(Figure().JointFrictionCoefficient(0.25f), 0.3f) << "a forced value replaces everything";

    AFFrictionDent_t dent;
    dent.dent = 0.1f;
    dent.start = 0.2f;
    dent.end = 1.2f;
    EXPECT_NEAR(dent.ScaleAt(0.2001f), 1.0f, 1e-3f);
    // Halfway between 0.2 and 1.2 the scale reaches its lowest value, the dent's 0.1, and it
    // climbs back to 1 at either end.
    EXPECT_NEAR(dent.ScaleAt(0.7f), 0.1f, 1e-5f);
    EXPECT_NEAR(dent.ScaleAt(1.1999f), 1.0f, 1e-3f);
    // The start itself lies outside the dent. Zero is the answer outside the range, so it must not
    // be mistaken for a scale that removes the friction.
    EXPECT_EQ(dent.ScaleAt(0.2f), 0.0f);
    EXPECT_EQ(dent.ScaleAt(1.3f), 0.0f);
}

TEST_F(AFContact, JointFrictionJoinsTheStepOnlyOnceTheJointHasCarriedAForce) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    auto* hinge = AddBall("ab", a, b, zkVec3(5, 0, 0));
    AddBall("hang", b, nullptr, zkVec3(15, 0, 0));
    hinge->SetFriction(0.5f);
    // Keeps the figure from coming to rest, so that each Step really solves and the row counts
    // belong to that step.
    Figure().comeToRest = false;
    Step();
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 3) << "no force in the joint yet: no friction rows";
    Step(3);
    // Three rows were there without friction, and the hinge adds three more now that earlier steps
    // have left a force in it.
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 6);
    useJointImpulseFriction.Set("1");
    Step();
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 3) << "impulse friction adds no rows";
}

TEST_F(AFContact, ImpulseJointFrictionTradesAngularVelocityByInverseMass) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    auto* between = AddBall("ab", a, b, zkVec3(5, 0, 0));
    auto* toWorld = AddBall("world", b, nullptr, zkVec3(15, 0, 0));
    between->SetFriction(0.5f);
    toWorld->SetFriction(0.5f);
    // Either switch alone must select the impulse path, so each is turned on by itself and put
    // back to 0 before the next pass.
    for (AFCVarRecord* impulse : {&useJointImpulseFriction, &useImpulseFriction}) {
        impulse->Set("1");
        a->current->spatialVelocity = zkVec6(0, 0, 0, 0, 0, 4);
        b->current->spatialVelocity = zkVec6(0, 0, 0, 0, 0, 0);
        between->ApplyFriction(60.0f);
        // Equal masses: each side takes half of f times the difference.
        EXPECT_FLOAT_EQ(a->current->spatialVelocity[5], 3.0f) << impulse->GetName();
        EXPECT_FLOAT_EQ(b->current->spatialVelocity[5], 1.0f) << impulse->GetName();
        toWorld->ApplyFriction(60.0f);
        EXPECT_FLOAT_EQ(b->current->spatialVelocity[5], 0.5f) << "alone, the body loses f of its turn";
        impulse->Set("0");
    }
}

TEST_F(AFContact, ImpulseContactFrictionSlowsTheSlidingPointByItsFrictionShare) {
    useImpulseFriction.Set("1");
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    Figure().EvaluateContacts();
    a->contactFriction = 0.25f;
    a->current->spatialVelocity = zkVec6(3, 0, 0, 0, 0, 0);
    contactPoint_t contact{};
    contact.point = zkVec3(0, 0, -4);
    contact.normal = zkVec3(0, 0, 1);
    zkAFConstraint_Contact row;
    // This row is made by hand and does not come from the figure's pool, so it has to be told
    // which figure it belongs to.
    row.SetPhysics(&Figure());
    row.Setup(a, nullptr, contact);
    row.ApplyFriction(60.0f);
    const zkVec3 pointVelocity = a->GetPointVelocity(contact.point);
    // The point slows from 3 to 2.25. The spin takes up part of that change, so the body's linear
    // speed falls by less than 0.75.
    EXPECT_NEAR(pointVelocity.x, 3.0f * (1.0f - 0.25f), 1e-4f) << "the linear push and the spin it gives together";
    EXPECT_LT(a->current->spatialVelocity[0], 3.0f);
    EXPECT_NE(a->current->spatialVelocity[4], 0.0f) << "a push below the centre turns the body";
    EXPECT_EQ(row.GetFrictionConstraint(), nullptr);
}

class AFFloor : public AFTest {
protected:
    // A box resting `gap` units above the floor.
    // A box `gap` units above the floor, settling onto it at 1 unit/s.
    zkAFBody* BoxOnFloor(const char* name, float half, float gap = 0.5f, const zkVec3& at = zkVec3(0, 0, 0)) {
        // Only x and y of the given place are used; its z is ignored, as the height follows from
        // the size and the gap. With half 4 and gap 0.5 the origin is at -123.5 and the underside
        // at -127.5.
        zkAFBody* body = AddBox(name, zkVec3(at.x, at.y, FLOOR + half + gap), half);
        body->current->spatialVelocity = zkVec6(0, 0, -1, 0, 0, 0);
        return body;
    }
};

TEST_F(AFFloor, CornersWithinTwoUnitsCountOnceAndAFourthParallelContactIsDropped) {
    BoxOnFloor("small", 0.5f);
    Figure().EvaluateContacts();
    EXPECT_EQ(Figure().GetNumContacts(), 1) << "four corners a unit apart";
    // Without removing the small box its contact would be added to the count for the big one.
    Figure().DeleteBody(0);
    BoxOnFloor("big", 8.0f);
    Figure().EvaluateContacts();
    // These corners are 16 units apart, so none merge as near duplicates. The fourth goes because
    // three contacts with the same normal already hold the plane.
    EXPECT_EQ(Figure().GetNumContacts(), 3) << "four corners on one plane keep three";
}

TEST_F(AFFloor, ContactFrictionRowsFollowTheDirectionsOfTheBody) {
    zkAFBody* plain = BoxOnFloor("plain", 4.0f, 0.5f, zkVec3(-40, 0, 0));
    zkAFBody* driven = BoxOnFloor("driven", 4.0f, 0.5f, zkVec3(0, 0, 0));
    // The boxes stand 40 units apart, so each touches the floor and not its neighbour.
    zkAFBody* steered = BoxOnFloor("steered", 4.0f, 0.5f, zkVec3(40, 0, 0));
    driven->SetContactMotionDirection(zkVec3(1, 0, 0));
    driven->contactMotionVelocity = 10.0f;
    driven->contactMotionMaxForce = 100.0f;
    steered->SetContactMotionDirection(zkVec3(1, 0, 0));
    steered->contactMotionMaxForce = 100.0f;
    steered->SetFrictionDirection(zkVec3(0, 1, 0));
    Figure().comeToRest = false;
    Step();
    const struct {
        zkAFBody* body;
        // A motion direction adds one row to the two tangents, 2 + 1 = 3. A friction direction
        // takes the place of both tangents, so together with the motion row that makes 1 + 1 = 2.
        int rows;
    } cases[] = {{plain, 2}, {driven, 3}, {steered, 2}};
    for (const auto& c : cases) {
        zkAFConstraint_Contact* contacts[4];
        const int num = Figure().GetBodyContactConstraints(Figure().GetBodyId(c.body), contacts, 4);
        ASSERT_GT(num, 0) << c.body->GetName();
        ASSERT_NE(contacts[0]->GetFrictionConstraint(), nullptr);
        EXPECT_EQ(contacts[0]->GetFrictionConstraint()->GetNumRows(), c.rows) << c.body->GetName();
    }
    useImpulseFriction.Set("1");
    const int before = Figure().GetLastAuxiliaryRows();
    Step();
    EXPECT_LT(Figure().GetLastAuxiliaryRows(), before) << "impulse friction adds no friction rows";
    // With no joints in the figure and no friction rows, one row for each contact is what remains.
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), Figure().GetNumContactConstraints());
}

TEST_F(AFFloor, TouchingBodiesOfOneFigureKeepEachContactOnceWithASecondBody) {
    zkAFBody* a = BoxOnFloor("a", 4.0f, 40.0f, zkVec3(0, 0, 0));
    // Centres 8.5 apart with half sizes of 4 leave a gap of 0.5, and the speeds below close it at
    // 10 units per second. The height of 40 keeps the floor out of the contact count.
    zkAFBody* b = BoxOnFloor("b", 4.0f, 40.0f, zkVec3(8.5f, 0, 0));
    // The default contents are added so that the bodies can hit each other as well as solid world
    // geometry.
    a->clipMask = b->clipMask = CONTENTS_SOLID | zkClipModel::CONTENTS_DEFAULT;
    a->current->spatialVelocity = zkVec6(5, 0, 0, 0, 0, 0);
    b->current->spatialVelocity = zkVec6(-5, 0, 0, 0, 0, 0);
    Figure().UpdateClipModels();
    Figure().comeToRest = false;
    Step();
    // Each body reports the other's face; the second report of a point is
    // dropped, and so is a fourth contact on the same plane.
    ASSERT_EQ(Figure().GetNumContactConstraints(), 3);
    for (int i = 0; i < 3; i++) {
        const zkAFConstraint_Contact* contact = Figure().GetContactConstraint(i);
        EXPECT_EQ(contact->GetContact().entityNum, owner->entityNumber);
        EXPECT_EQ(contact->body1, a) << "all from the first body's side";
        EXPECT_EQ(contact->body2, b);
    }
}

TEST_F(AFFloor, AFallingBoxNeverLeavesAStepApproachingTheFloor) {
    zkAFBody* box = BoxOnFloor("box", 4.0f, 30.0f);
    box->current->spatialVelocity = zkVec6(0, 0, -300, 0, 0, 0);
    Figure().comeToRest = false;
    int stepsWithContacts = 0;
    for (int step = 0; step < 60; step++) {
        Step();
        for (int i = 0; i < Figure().GetNumContactConstraints(); i++) {
            const zkAFConstraint_Contact* contact = Figure().GetContactConstraint(i);
            // The normal points from the floor to the body, so a negative product would mean that
            // the body still moves into the floor after the step that was meant to stop it.
            EXPECT_GE(contact->body1->current->spatialVelocity.SubVec3(0) * contact->GetContact().normal, 0.0f)
                << "step " << step;
            stepsWithContacts++;
        }
    }
    // Guards against a pass in which no contact was made and the check inside the loop did not
    // run.
    EXPECT_GT(stepsWithContacts, 0);
    EXPECT_GT(box->current->worldOrigin.z, FLOOR + 4.0f - 0.5f) << "resting on the floor, not in it";
    EXPECT_LT(box->current->worldOrigin.z, FLOOR + 4.0f + 2.0f);
}

TEST_F(AFFloor, AnOwnerThatSaysStopPutsTheFigureToRestAtTheHit) {
    zkAFBody* box = BoxOnFloor("box", 4.0f, 5.0f);
    box->current->spatialVelocity = zkVec6(0, 0, -1000, 0, 0, 0);
    owner->stopOnCollide = true;
    // At 1000 units per second the gap of 5 is crossed in 5 ms, so five steps are ample. The loop
    // leaves straight after the step that came to rest, which the comparison of the rest time
    // below relies on.
    for (int step = 0; step < 5 && !Figure().IsAtRest(); step++) {
        Step();
    }
    EXPECT_GE(owner->collides, 1);
    EXPECT_TRUE(Figure().IsAtRest());
    EXPECT_EQ(Figure().GetRestStartTime(), gameLocal.time);
    EXPECT_GE(box->current->worldOrigin.z, FLOOR + 4.0f - 0.1f) << "stopped at the hit";
}

}  // namespace

namespace {

TEST_F(AFFloor, ADroppedFigureSettlesOnTheFloorRestsAndWakesWhenPushed) {
    zkAFBody* a = BoxOnFloor("a", 4.0f, 20.0f);
    zkAFBody* b = BoxOnFloor("b", 4.0f, 20.0f, zkVec3(10, 0, 0));
    // Both origins start at FLOOR + 24, so the joint sits midway between them and begins without
    // any error to correct.
    AddBall("ab", a, b, zkVec3(5, 0, FLOOR + 24.0f));
    // Woken from rest, as an owner wakes its ragdoll: gravity acts from the first step.
    Figure().PutToRest();
    Figure().Activate();
    int steps = 0;
    // The cap turns a figure that keeps jittering into a failed assertion instead of an endless
    // loop.
    while (!Figure().IsAtRest() && steps < 600) {
        Step();
        steps++;
    }
    ASSERT_TRUE(Figure().IsAtRest()) << "still moving after " << steps << " steps";
    EXPECT_NEAR(a->current->worldOrigin.z, FLOOR + 4.0f, 1.0f);
    EXPECT_NEAR(b->current->worldOrigin.z, FLOOR + 4.0f, 1.0f);
    const zkVec3 rested = a->current->worldOrigin;
    Figure().SetLinearVelocity(zkVec3(0, 0, 200), 0);
    // Checked before the next step, so it is setting the velocity that wakes the figure and not
    // the solving that follows.
    EXPECT_FALSE(Figure().IsAtRest());
    Step();
    EXPECT_GT(a->current->worldOrigin.z, rested.z) << "woken and moving";
}

}  // namespace
