// Building a figure: adding, finding and deleting bodies and constraints,
// default frictions, the time step, rest and wake.

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

using AFFigure = AFTest;

// Tries each refusal against a figure of two bodies and one joint, then checks that the counts are
// still 2 and 1, so a refused object leaves nothing behind.
TEST_F(AFFigure, EveryRefusedAddIsAGameErrorNamingTheObject) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(20, 0, 0));
    AddBall("j", a, b, zkVec3(10, 0, 0));

    auto* noModel = new zkAFBody();
    EXPECT_THROW(Figure().AddBody(noModel), zkException);
    EXPECT_NE(Output().find("zkPhysics_AF::AddBody: body 'noname' has no clip model."), std::string::npos);
    // A refused body still belongs to the caller, so the test deletes it here and does the same
    // with the other two at the end.
    delete noModel;
    // Body a also clashes with its own name, yet the message expected is the one for a repeated
    // object.
    EXPECT_THROW(Figure().AddBody(a), zkException);
    EXPECT_NE(Output().find("body 'a' added twice."), std::string::npos);
    // 'A' differs from the existing 'a' only in case, which is enough to clash.
    zkAFBody* sameName = NewBox("A", zkVec3(0, 40, 0), zkVec3(2, 2, 2));
    EXPECT_THROW(Figure().AddBody(sameName), zkException);
    EXPECT_NE(Output().find("a body with the name 'A' already exists."), std::string::npos);

    zkAFBody* outsider = NewBox("outsider", zkVec3(0, 60, 0), zkVec3(2, 2, 2));
    struct Case {
        zkAFBody* body1;
        zkAFBody* body2;
        const char* name;
        const char* message;
    };
    // Each row breaks one rule. The first has valid bodies and a taken name, and the others have
    // unused names, so only their bodies can be the cause of the refusal.
    const Case cases[] = {
        {a, b, "J", "a constraint with the name 'J' already exists."},
        {nullptr, b, "c1", "body1 == NULL on constraint 'c1'."},
        {outsider, b, "c2", "body1 of constraint 'c2' is not part of the articulated figure."},
        {a, outsider, "c3", "body2 of constraint 'c3' is not part of the articulated figure."},
        {a, a, "c4", "body1 and body2 of constraint 'c4' are the same."},
    };
    for (const Case& c : cases) {
        // The joint lives on the stack and is destroyed at the end of each pass, so the figure
        // must not have kept a pointer to it when it threw.
        zkAFConstraint_BallAndSocketJoint joint{zkStr(c.name), c.body1, c.body2};
        EXPECT_THROW(Figure().AddConstraint(&joint), zkException) << c.name;
        EXPECT_NE(Output().find(c.message), std::string::npos) << c.message;
    }
    // Passes the very joint the figure already holds, to get the message for a repeated object and
    // not the one for a taken name.
    EXPECT_THROW(Figure().AddConstraint(Figure().GetConstraint(0)), zkException);
    EXPECT_NE(Output().find("constraint 'j' added twice."), std::string::npos);
    EXPECT_EQ(Figure().GetNumBodies(), 2);
    EXPECT_EQ(Figure().GetNumConstraints(), 1);
    delete sameName;
    delete outsider;
}

TEST_F(AFFigure, IdentifiersAndNamesOutsideTheFigureAreGameErrorsNeverAnIndexPastAList) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    // A null body2 ties the joint to the world and is accepted, unlike a null body1.
    AddBall("j", a, nullptr, zkVec3(10, 0, 0));
    struct Case {
        // Lambdas without captures convert to this plain function pointer, which is why each takes
        // the figure as an argument.
        void (*call)(zkPhysics_AF&);
        const char* message;
    };
    // With one body and one constraint the only valid identifier is 0. So 1 is the first value
    // past the end and -1 the first one below the start.
    const Case cases[] = {
        {[](zkPhysics_AF& f) { f.GetBody(1); }, "GetBody: no body with id 1 exists"},
        {[](zkPhysics_AF& f) { f.GetBody(-1); }, "GetBody: no body with id -1 exists"},
        {[](zkPhysics_AF& f) { f.GetConstraint(1); }, "GetConstraint: no constraint with id 1 exists"},
        {[](zkPhysics_AF& f) { f.DeleteBody(1); }, "DeleteBody: no body with id 1."},
        {[](zkPhysics_AF& f) { f.DeleteConstraint(-1); }, "DeleteConstraint: no constraint with id -1."},
        {[](zkPhysics_AF& f) { f.GetBodyIdByName("nobody"); },
         "GetBodyId: no body with the name 'nobody' is not part of the articulated figure."},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.call(Figure()), zkException) << c.message;
        EXPECT_NE(Output().find(c.message), std::string::npos) << c.message;
    }
    zkAFBody* outsider = NewBox("outsider", zkVec3(0, 60, 0), zkVec3(2, 2, 2));
    EXPECT_THROW(Figure().GetBodyId(outsider), zkException);
    EXPECT_NE(Output().find("GetBodyId: body 'outsider' is not part of the articulated figure."), std::string::npos);
    // The two calls separate the two checks: first a body of the figure with a bad identifier,
    // then a foreign body with a valid one.
    EXPECT_THROW(Figure().ForceBodyId(a, 1), zkException);
    EXPECT_NE(Output().find("ForceBodyId: no body with id 1."), std::string::npos);
    EXPECT_THROW(Figure().ForceBodyId(outsider, 0), zkException);
    EXPECT_NE(Output().find("ForceBodyId: body 'outsider' is not part of the articulated figure."), std::string::npos);
    delete outsider;
    // Unlike the calls above, these lookups report a miss through their result: -1 for a null
    // body, a null pointer for an unknown name.
    EXPECT_EQ(Figure().GetBodyId(nullptr), -1);
    EXPECT_EQ(Figure().FindBody("nobody"), nullptr);
    EXPECT_EQ(Figure().FindConstraint("none"), nullptr);
    EXPECT_EQ(Figure().GetBodyIdByName("A"), 0) << "names ignore case";
    // The array can stay uninitialised because both calls must return 0: one has a body identifier
    // out of range, the other has no room in the list.
    zkAFConstraint_Contact* list[4];
    EXPECT_EQ(Figure().GetBodyContactConstraints(5, list, 4), 0);
    EXPECT_EQ(Figure().GetBodyContactConstraints(0, list, 0), 0);
}

// The three joints form a ring. Deleting a takes "ab" and "ca" with it and leaves "bc", while b
// moves from identifier 1 to 0 and c from 2 to 1.
TEST_F(AFFigure, DeletingBodyZeroDeletesItsConstraintsAndRenumbersTheClipModels) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(20, 0, 0));
    zkAFBody* c = AddBox("c", zkVec3(40, 0, 0));
    AddBall("ab", a, b, zkVec3(10, 0, 0));
    AddBall("bc", b, c, zkVec3(30, 0, 0));
    AddBall("ca", c, a, zkVec3(20, 10, 0));
    // Stepping first builds the trees over all three bodies, so the delete has to undo something
    // and not just shorten a list.
    Step();
    Figure().DeleteBody(0);
    ASSERT_EQ(Figure().GetNumBodies(), 2);
    EXPECT_EQ(Figure().GetBody(0), b);
    EXPECT_EQ(Figure().GetBody(1), c);
    EXPECT_EQ(b->GetClipModel()->GetId(), 0);
    EXPECT_EQ(c->GetClipModel()->GetId(), 1);
    ASSERT_EQ(Figure().GetNumConstraints(), 1);
    EXPECT_STREQ(Figure().GetConstraint(0)->GetName(), "bc");
    // 2 was the identifier of c before the delete and now equals the count.
    EXPECT_THROW(Figure().DeleteBody(2), zkException) << "an identifier equal to the count is out of range";
    Step();
    // One joint between the two remaining bodies is all their tree needs, hence one primary
    // constraint.
    EXPECT_EQ(Figure().GetNumPrimaryConstraints(), 1) << "the trees are rebuilt after a delete";
}

TEST_F(AFFigure, DeletingAConstraintByNameIgnoresCaseAndAnUnknownNameOnlyWarns) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(20, 0, 0));
    AddBall("Hip", a, b, zkVec3(10, 0, 0));
    // An unknown name must not throw, whereas an unknown identifier does.
    Figure().DeleteConstraint("knee");
    // The text is matched letter for letter, so this string and the message it expects have to
    // change together.
    EXPECT_NE(Output().find("DeleteConstraint: no constriant found in the articulated figure with the name 'knee' "
                            "for entity '"),
              std::string::npos);
    EXPECT_EQ(Figure().GetNumConstraints(), 1);
    Figure().DeleteConstraint("hIP");
    EXPECT_EQ(Figure().GetNumConstraints(), 0);
}

TEST_F(AFFigure, AConstraintDeletedBetweenStepsNoLongerSteersTheContactSearch) {
    // Held to the world just above the floor: the joint lets the body's contact search pass through the world.
    zkAFBody* body = AddBox("crate", zkVec3(0, 0, -128 + 4 + 0.5f));
    // With a half size of 4 the underside of the crate is at -127.5, half a unit above the floor
    // and close enough to find it as a contact.
    AddBall("hook", body, nullptr, body->current->worldOrigin);
    zkAFBody* other = AddBox("other", zkVec3(60, 0, 0));
    AddBall("tie", other, nullptr, other->current->worldOrigin);
    // The step builds the trees while the hook exists. Without it the search below would not run
    // on data that knows the joint.
    Step();
    EXPECT_FALSE(Figure().EvaluateContacts());
    // A pusher or a state restore gathers contacts again before the next step rebuilds the trees.
    Figure().DeleteConstraint("hook");
    // Removes "other" together with its joint "tie", so the figure shrinks to the crate alone
    // before any new step.
    Figure().DeleteBody(1);
    EXPECT_TRUE(Figure().EvaluateContacts()) << "the crate sees the floor once the hook is gone";
    Figure().SaveState();
    Figure().RestoreState();
    Figure().Activate();
    Step();
    // Contacts are counted apart from the constraints that were added, so this count can be 0
    // while the crate has contacts.
    EXPECT_EQ(Figure().GetNumConstraints(), 0);
    EXPECT_GT(Figure().GetNumContactConstraints(), 0);
}

TEST_F(AFFigure, AddedBodiesTakeTheDefaultFrictionsUnlessTheyCarryTheirOwn) {
    // The two 0.5 values would be valid alone. One value out of range drops all three, so the body
    // keeps the frictions it was made with.
    Figure().SetDefaultFriction(0.5f, 1.5f, 0.5f);
    zkAFBody* first = AddBox("first", zkVec3(0, 0, 0));
    EXPECT_FLOAT_EQ(first->linearFriction, 0.005f) << "an angular default of 1.5 refuses all three";
    EXPECT_FLOAT_EQ(first->angularFriction, 0.005f);
    EXPECT_FLOAT_EQ(first->contactFriction, 0.8f);
    EXPECT_FLOAT_EQ(first->bounciness, 0.4f);
    EXPECT_EQ(first->clipMask, CONTENTS_SOLID) << "a new body takes the figure's clip mask";
    EXPECT_EQ(first->GetClipModel()->GetId(), 0);

    zkAFBody* own = NewBox("own", zkVec3(20, 0, 0), zkVec3(2, 2, 2));
    // The contact friction of 3 lies outside 0..1 and is still kept: the range check on the
    // defaults does not touch values a body brings itself.
    own->SetFriction(0.2f, 0.3f, 3.0f);
    own->clipMask = 4;
    // The flag marks the mask as the body's own. The body "first", which did not set it, was given
    // the figure's mask.
    own->fl.clipMaskSet = true;
    Figure().AddBody(own);
    EXPECT_FLOAT_EQ(own->linearFriction, 0.2f);
    EXPECT_FLOAT_EQ(own->angularFriction, 0.3f);
    EXPECT_FLOAT_EQ(own->contactFriction, 3.0f);
    EXPECT_EQ(own->clipMask, 4);
    EXPECT_EQ(own->GetClipModel()->GetId(), 1);

    // Defaults inside 0..1, the ends included, are taken by the next body that has none.
    Figure().SetDefaultFriction(0.1f, 0.0f, 1.0f);
    zkAFBody* later = AddBox("later", zkVec3(40, 0, 0));
    EXPECT_FLOAT_EQ(later->linearFriction, 0.1f);
    // 0 has to count as a real default and not as a mark for "not set".
    EXPECT_FLOAT_EQ(later->angularFriction, 0.0f);
    EXPECT_FLOAT_EQ(later->contactFriction, 1.0f);
}

TEST_F(AFFigure, TheTimeStepFollowsTheRampTheCvarAndTheFigureScale) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    AddBall("hang", a, nullptr, zkVec3(0, 0, 8));
    // The ramp runs from 1 to 2 seconds. At 1500 ms it is half way, so a 16 ms step becomes 8 ms.
    Figure().SetTimeScaleRamp(1.0f, 2.0f);
    Figure().Evaluate(16, 1500);
    EXPECT_FLOAT_EQ(Figure().GetLastTimeStep(), 0.008f);
    Figure().Evaluate(16, 2000);
    EXPECT_FLOAT_EQ(Figure().GetLastTimeStep(), 0.016f) << "the ramp end is not inside the ramp";
    // 16 ms times 0.25 gives 4 ms, now that the ramp is over.
    Figure().timeScale = 0.25f;
    Figure().Evaluate(16, 2016);
    EXPECT_FLOAT_EQ(Figure().GetLastTimeStep(), 0.004f);
    // This is the fixture's cvar record, not the member of the figure set above. At 0.5 the step
    // is 8 ms, and multiplying both scales would have given 2 ms.
    timeScale.Set("0.5");
    Figure().Evaluate(16, 2032);
    EXPECT_FLOAT_EQ(Figure().GetLastTimeStep(), 0.008f) << "the cvar overrides the figure's scale";
    timeScale.Set("1");
    const zkVec3 before = a->current->worldOrigin;
    // The time given is 0 here, so the step is empty whatever the scales are.
    EXPECT_FALSE(Figure().Evaluate(0, 2048));
    EXPECT_EQ(a->current->worldOrigin, before) << "a zero step simulates nothing";
}

TEST_F(AFFigure, AStepScaledToZeroStillRebuildsTheTreesButSimulatesNothing) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    AddBall("hang", a, nullptr, zkVec3(0, 0, 8));
    // The frame still lasts 16 ms and only the scale makes the step 0, which is a different case
    // from evaluating 0 ms.
    Figure().timeScale = 0.0f;
    const zkVec3 before = a->current->worldOrigin;
    EXPECT_FALSE(Figure().Evaluate(16, 1016));
    EXPECT_EQ(a->current->worldOrigin, before);
    // The joint to the world is counted as auxiliary once the trees are built. No earlier step
    // ran, so the 1 must come from this call.
    EXPECT_EQ(Figure().GetNumAuxiliaryConstraints(), 1) << "the due rebuild comes before the step is skipped";
    EXPECT_FALSE(Figure().IsAtRest()) << "an active figure stays active";
}

TEST_F(AFFigure, TheFirstLastTimeStepIsSixteenMillisecondsSoARestoreBeforeAnyStepWeighsForceAndVelocityAlike) {
    EXPECT_FLOAT_EQ(Figure().GetState().lastTimeStep, 0.016f);
    // 1 unit above the floor, pushed down at 1000 units/s^2: over 16 ms that
    // adds 16 units/s downwards, so the contact search follows whichever of
    // push and velocity is larger (a 16-second step would always follow the push).
    zkAFBody* a = AddBox("a", zkVec3(0, 0, -123));
    struct Case {
        float upwardSpeed;
        bool findsFloor;
    };
    // At 20 upwards the velocity outweighs the 16 gained from the push, so the search looks away
    // from the floor. At 10 the push wins and the floor is found.
    for (const Case& c : {Case{20.0f, false}, Case{10.0f, true}}) {
        // Multiplying by the mass makes the acceleration 1000 whatever the body weighs.
        a->current->externalForce.SubVec3(0) = zkVec3(0, 0, -a->mass * 1000.0f);
        a->current->spatialVelocity.SubVec3(0) = zkVec3(0, 0, c.upwardSpeed);
        // No step has run yet, so the restore has to weigh the push with the initial step length.
        Figure().SaveState();
        Figure().RestoreState();
        EXPECT_EQ(Figure().GetNumContacts() > 0, c.findsFloor) << c.upwardSpeed;
    }
}

}  // namespace
