// Tree building: which constraint becomes primary, the order of bodies, one
// tree per body without the linear-time solver, the forced total mass, and
// body reordering.

#include <gtest/gtest.h>

#include "game/physics/af/AF_Tree.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Builds small figures and reads the resulting trees back. In a primary joint the first body
// becomes the child and the second its parent, so the argument order of AddBall decides which body
// ends up as the root.
class AFTrees : public AFTest {
protected:
    // Joins the names in solve order with single spaces, the root first, so that a whole ordering
    // can be compared as one string.
    std::string SortedNames(int tree) {
        std::string names;
        const zkAFTree* t = Figure().GetTree(tree);
        for (int i = 0; i < t->sortedBodies.Num(); i++) {
            names += std::string(names.empty() ? "" : " ") + t->sortedBodies[i]->GetName();
        }
        return names;
    }
};

// A is the first body of ab and B that of bc, so each gets a parent, while C is the first body of
// no joint and becomes the root.
TEST_F(AFTrees, AChainIsSortedFromItsRootAndALoopClosingJointIsAuxiliary) {
    zkAFBody* a = AddBox("A", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("B", zkVec3(10, 0, 0));
    zkAFBody* c = AddBox("C", zkVec3(20, 0, 0));
    zkAFConstraint* ab = AddBall("ab", a, b, zkVec3(5, 0, 0));
    zkAFConstraint* bc = AddBall("bc", b, c, zkVec3(15, 0, 0));
    Figure().BuildTrees();
    EXPECT_EQ(a->primaryConstraint, ab);
    EXPECT_EQ(a->parent, b);
    EXPECT_EQ(b->primaryConstraint, bc);
    EXPECT_EQ(b->parent, c);
    EXPECT_EQ(c->parent, nullptr);
    ASSERT_EQ(Figure().GetNumTrees(), 1);
    EXPECT_EQ(SortedNames(0), "C B A");
    EXPECT_EQ(Figure().GetNumAuxiliaryConstraints(), 0);
    EXPECT_TRUE(ab->fl.isPrimary);

    // C has no primary constraint yet, but taking this one would make A the parent of C and close
    // a ring without a root. It therefore stays auxiliary, and the two primary joints keep their
    // roles through the rebuild.
    zkAFConstraint* ca = AddBall("ca", c, a, zkVec3(10, 10, 0));
    Figure().BuildTrees();
    ASSERT_EQ(Figure().GetNumAuxiliaryConstraints(), 1);
    EXPECT_EQ(Figure().GetAuxiliaryConstraint(0), ca);
    EXPECT_FALSE(ca->fl.isPrimary);
    EXPECT_EQ(Figure().GetNumPrimaryConstraints(), 2);
    EXPECT_EQ(c->constraints.Num(), 2) << "every constraint is listed with both its bodies";
}

TEST_F(AFTrees, ChildrenComeLevelByLevelWithinEachBranch) {
    const char* names[] = {"R", "A", "B", "A1", "A2", "A11", "B1"};
    zkAFBody* body[7];
    for (int i = 0; i < 7; i++) {
        body[i] = AddBox(names[i], zkVec3(10.0f * i, 0, 0), 2.0f);
    }
    // Each pair is child, then parent, as indexes into names: {5, 3} hangs A11 under A1. All
    // joints share one anchor because only the connections matter here and no step is run.
    const int joints[][2] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 3}, {6, 2}};
    for (const auto& j : joints) {
        AddBall((std::string(names[j[0]]) + names[j[1]]).c_str(), body[j[0]], body[j[1]], zkVec3(0, 5, 0));
    }
    Figure().BuildTrees();
    ASSERT_EQ(Figure().GetNumTrees(), 1);
    // A body's children are appended together, then each child's branch is finished in turn. That
    // is why A11 comes before B1, where a plain breadth-first order would put B1 first. Either way
    // a parent always precedes its children.
    EXPECT_EQ(SortedNames(0), "R A B A1 A2 A11 B1");
}

TEST_F(AFTrees, SeparateGroupsWarnOncePerRebuildAndAreSolvedApart) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    zkAFBody* c = AddBox("c", zkVec3(40, 0, 0));
    zkAFBody* d = AddBox("d", zkVec3(50, 0, 0));
    AddBall("ab", a, b, zkVec3(5, 0, 0));
    AddBall("cd", c, d, zkVec3(45, 0, 0));
    Figure().BuildTrees();
    EXPECT_EQ(Figure().GetNumTrees(), 2);
    // Has to match the printed message letter for letter, spelling included.
    const std::string warning = "Articulated figure has multiple seperate tree structures for entity '";
    const size_t first = Output().find(warning);
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character after the first match, so any second warning would be
    // found.
    EXPECT_EQ(Output().find(warning, first + 1), std::string::npos);
    EXPECT_NE(Output().find("type 'AFOwner'."), std::string::npos);
}

TEST_F(AFTrees, WithoutTheLinearTimeSolverEveryBodyIsATreeAndEveryConstraintAuxiliary) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    zkAFBody* c = AddBox("c", zkVec3(20, 0, 0));
    AddBall("ab", a, b, zkVec3(5, 0, 0));
    AddBall("bc", b, c, zkVec3(15, 0, 0));
    // The joints are the same as in a sortable chain; the cvar alone turns three bodies into three
    // trees.
    useLinearTime.Set("0");
    Figure().BuildTrees();
    EXPECT_EQ(Figure().GetNumTrees(), 3);
    EXPECT_EQ(Figure().GetNumPrimaryConstraints(), 0);
    EXPECT_EQ(Figure().GetNumAuxiliaryConstraints(), 2);
    // Several trees are expected in this mode, so the warning for unjoined groups has to stay
    // silent.
    EXPECT_EQ(Output().find("multiple seperate tree"), std::string::npos);
    useLinearTime.Set("1");
    Figure().comeToRest = false;
    Step();
    EXPECT_EQ(Figure().GetNumPrimaryConstraints(), 2) << "switching the cvar rebuilds at the next step";
}

TEST_F(AFTrees, AForcedTotalMassScalesEveryBodyAndItsInertia) {
    // A box of 10 units a side has a volume of 1000, so a density of 10/1000 gives a mass of 10
    // and 30/1000 gives 30.
    zkAFBody* light = NewBox("light", zkVec3(0, 0, 0), zkVec3(5, 5, 5), 10.0f / 1000.0f);
    zkAFBody* heavy = NewBox("heavy", zkVec3(20, 0, 0), zkVec3(5, 5, 5), 30.0f / 1000.0f);
    Figure().AddBody(light);
    Figure().AddBody(heavy);
    ASSERT_FLOAT_EQ(light->mass, 10.0f);
    ASSERT_FLOAT_EQ(heavy->mass, 30.0f);
    const float inertia = light->inertiaTensor[0][0];
    // The bodies weigh 40 together, so the scale is 100 / 40 = 2.5: 10 becomes 25 and 30 becomes
    // 75. Inertia is linear in mass and takes the same factor, its inverse takes 1 / 2.5.
    Figure().SetMass(100.0f);
    Figure().BuildTrees();
    EXPECT_FLOAT_EQ(light->mass, 25.0f);
    EXPECT_FLOAT_EQ(heavy->mass, 75.0f);
    EXPECT_FLOAT_EQ(light->inverseMass, 1.0f / 25.0f);
    EXPECT_FLOAT_EQ(light->inertiaTensor[0][0], inertia * 2.5f);
    EXPECT_FLOAT_EQ(light->inverseInertiaTensor[0][0], 1.0f / (inertia * 2.5f));
    EXPECT_FLOAT_EQ(Figure().GetMass(), 100.0f);
    EXPECT_FLOAT_EQ(Figure().GetMass(1), 75.0f);
}

TEST_F(AFTrees, ATreeOfOneBodyAddsNoConstraintForceAndCopiesTheRowAsItsResponse) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    Figure().BuildTrees();
    zkAFTree* tree = Figure().GetTree(0);
    a->current->externalForce = zkVec6(1, 2, 3, 4, 5, 6);
    // The auxiliary force of 10 shows up in the sum, for example 1 + 10 = 11 for component 0. The
    // -7 is a marker that any write to the acceleration would replace.
    for (int k = 0; k < 6; k++) {
        a->auxiliaryForce[k] = 10.0f;
        a->acceleration[k] = -7.0f;
    }
    tree->CalculateForces(0.016f);
    for (int k = 0; k < 6; k++) {
        EXPECT_FLOAT_EQ(a->totalForce[k], 11.0f + k);
        EXPECT_FLOAT_EQ(a->acceleration[k], -7.0f) << "no acceleration is computed";
    }
    // This joint is never added to the figure. It only supplies an evaluated row to pass to
    // Response.
    zkAFConstraint_BallAndSocketJoint joint(zkStr("probe"), a, nullptr);
    joint.SetAnchor(zkVec3(3, 0, 0));
    joint.Evaluate(60.0f);
    float responses[2 * AF_RESPONSE_STRIDE];
    int indexes[2];
    a->responses = responses;
    a->responseIndexes = indexes;
    a->numResponses = 0;
    // Asks for the response to row 1 of the joint under auxiliary index 4. The body's buffer
    // receives the row unchanged and its index list receives the 4.
    tree->Response(&joint, 1, 4);
    ASSERT_EQ(a->numResponses, 1);
    EXPECT_EQ(indexes[0], 4);
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(responses[k], joint.J1[1][k]);
    }
    // The body outlives this function's arrays, so it must not keep pointers to them.
    a->responses = nullptr;
    a->responseIndexes = nullptr;
}

TEST_F(AFTrees, ForcingABodyToItsOwnIdentifierChangesNothing) {
    // Two unjoined bodies: every rebuild warns about the separate trees.
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(20, 0, 0));
    Figure().comeToRest = false;
    // Each rebuild prints the warning once, so the number of warnings in the collected output is
    // the number of rebuilds so far.
    const auto rebuilds = [this] {
        int count = 0;
        for (size_t at = Output().find("multiple seperate"); at != std::string::npos;
             at = Output().find("multiple seperate", at + 1)) {
            count++;
        }
        return count;
    };
    Step();
    ASSERT_EQ(rebuilds(), 1);
    // b was added second and already has index 1, so the trees stay valid.
    Figure().ForceBodyId(b, 1);
    Step();
    EXPECT_EQ(rebuilds(), 1) << "no rebuild";
    // b moves to the front and a takes index 1. Trees and clip model numbers depend on the order,
    // so the next step has to rebuild.
    Figure().ForceBodyId(b, 0);
    EXPECT_EQ(Figure().GetBody(0), b);
    EXPECT_EQ(Figure().GetBody(1), a);
    EXPECT_EQ(b->GetClipModel()->GetId(), 0) << "a clip model's identifier follows its body's index";
    EXPECT_EQ(a->GetClipModel()->GetId(), 1);
    Step();
    EXPECT_EQ(rebuilds(), 2);
}

}  // namespace
