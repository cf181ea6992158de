// The solver's equalities: the tree solve against the LCP of all rows, the
// symmetric matrix against the full one, and what happens without rows or
// when the LCP fails.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/game/physics/af/AFFixture.h"

namespace {

// Compares solver settings on one figure. StepVelocities builds the figure, steps it once and
// returns its velocities, so the cvars under test have to be set before the call. Equal arguments
// give the same start, which leaves the cvars as the only difference between two runs.
class AFSolver : public AFTest {
protected:
    // Next velocities of every body after one step of a fresh copy of the figure.
    std::vector<float> StepVelocities(int links, bool loop, unsigned seed) {
        // A new entity for each call keeps anything the solver stored during an earlier step out
        // of the comparison.
        auto* other = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
        other->af.SetSelf(other);
        other->af.SetClipMask(CONTENTS_SOLID);
        other->af.SetGravity(zkVec3(0, 0, -GRAVITY));
        BuildRandomFigure(other->af, links, loop, seed);
        Step(1, &other->af);
        std::vector<float> velocities;
        // Six values per body in body order: 7 links give 42, and a reported component 13 is value
        // 1 of body 2. They are copied out before the owner is deleted.
        for (int i = 0; i < other->af.GetNumBodies(); i++) {
            for (int k = 0; k < 6; k++) {
                velocities.push_back(other->af.GetBody(i)->current->spatialVelocity[k]);
            }
        }
        delete other;
        return velocities;
    }

    // Lays the links out as a chain: link i sits at x = 60 - 8i and drifts by up to 3 units in y
    // and z from the link before it. Every link is the first body of its joint to the previous
    // link; link 0 is joined to the world instead, 4 units further along x.
    void BuildRandomFigure(zkPhysics_AF& figure, int links, bool loop, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
        std::vector<zkAFBody*> bodies;
        zkVec3 position(60, 0, 60);
        for (int i = 0; i < links; i++) {
            const std::string name = "b" + std::to_string(i);
            zkAFBody* body = AddBox(name.c_str(), position, 2.0f + spread(random), &figure);
            body->current->spatialVelocity = zkVec6(20 * spread(random), 20 * spread(random), 20 * spread(random),
                                                    spread(random), spread(random), spread(random));
            // An empty mask selects no contents, which keeps collisions out of the comparison and
            // leaves the joints to decide it.
            body->clipMask = 0;
            const zkVec3 next = position + zkVec3(-8.0f, 3.0f * spread(random), 3.0f * spread(random));
            if (i > 0) {
                AddBall(("j" + std::to_string(i)).c_str(), body, bodies.back(),
                        (position + bodies.back()->current->worldOrigin) * 0.5f, &figure);
            } else {
                AddBall("root", body, nullptr, position + zkVec3(4, 0, 0), &figure);
            }
            bodies.push_back(body);
            position = next;
        }
        // Ties the last link back to one near the middle: with 7 links body 6 to body 2, with 4
        // links body 3 to body 1. No tree can hold every joint of such a ring. Two links are left
        // out because the extra joint would only repeat j1, so for them both values of loop build
        // the same figure.
        if (loop && links > 2) {
            AddBall("loop", bodies.back(), bodies[links / 2 - 1],
                    (bodies.back()->current->worldOrigin + bodies[links / 2 - 1]->current->worldOrigin) * 0.5f,
                    &figure);
        }
    }
};

TEST_F(AFSolver, TheMirroredLowerTriangleGivesTheSameVelocitiesAsTheFullMatrix) {
    for (int links : {2, 4, 7}) {
        for (bool loop : {false, true}) {
            for (const char* linear : {"1", "0"}) {
                useLinearTime.Set(linear);
                useSymmetry.Set("1");
                const std::vector<float> mirrored = StepVelocities(links, loop, 11u + links);
                useSymmetry.Set("0");
                const std::vector<float> full = StepVelocities(links, loop, 11u + links);
                for (size_t i = 0; i < full.size(); i++) {
                    // The margin grows with the value: at a speed of 20 it is 0.00021, near zero
                    // it stays at 0.00001.
                    EXPECT_NEAR(mirrored[i], full[i], 1e-5f * (1.0f + std::fabs(full[i])))
                        << links << " links, loop " << loop << ", linear time " << linear << ", component " << i;
                }
            }
        }
    }
}

// The two solvers reach the result by different arithmetic, so the margin is a hundred times that
// of the symmetry test: about 0.021 at a speed of 20.
TEST_F(AFSolver, TreesAndTheFullLcpGiveTheSameNextVelocities) {
    for (int links : {2, 3, 5, 8}) {
        for (bool loop : {false, true}) {
            useLinearTime.Set("1");
            const std::vector<float> tree = StepVelocities(links, loop, 7u + links);
            useLinearTime.Set("0");
            const std::vector<float> lcp = StepVelocities(links, loop, 7u + links);
            ASSERT_EQ(tree.size(), lcp.size());
            for (size_t i = 0; i < tree.size(); i++) {
                EXPECT_NEAR(tree[i], lcp[i], 1e-3f * (1.0f + std::fabs(lcp[i])))
                    << links << " links, loop " << loop << ", component " << i;
            }
        }
    }
}

}  // namespace

namespace {

// J1 v1 + J2 v2 + c1 + c2 of every row of the figure's first `count`
// constraints (all by default), with the rows of the last step and the
// velocities it produced.
float WorstRowResidual(const zkPhysics_AF& figure, int count = -1) {
    float worst = 0.0f;
    // A limited count lets a caller check the leading constraints while later ones are known not
    // to hold.
    const int num = count < 0 ? figure.GetNumConstraints() : count;
    for (int i = 0; i < num; i++) {
        const zkAFConstraint* c = figure.GetConstraint(i);
        for (int r = 0; r < c->J1.GetNumRows(); r++) {
            // A row holds when its sum is zero. c1 always counts, while c2 and J2 count only with
            // a second body, since a joint to the world has no second velocity to add.
            float sum = c->c1[r];
            for (int k = 0; k < 6; k++) {
                sum += c->J1[r][k] * c->body1->current->spatialVelocity[k];
            }
            if (c->body2 != nullptr) {
                sum += c->c2[r];
                for (int k = 0; k < 6; k++) {
                    sum += c->J2[r][k] * c->body2->current->spatialVelocity[k];
                }
            }
            worst = std::max(worst, std::fabs(sum));
        }
    }
    return worst;
}

TEST_F(AFSolver, EveryJointRowHoldsForTheVelocitiesOfTheStep) {
    for (const char* linear : {"1", "0"}) {
        useLinearTime.Set(linear);
        auto* other = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
        other->af.SetSelf(other);
        other->af.SetGravity(zkVec3(0, 0, -GRAVITY));
        other->af.SetDefaultFriction(0.0f, 0.0f, 0.0f);
        // Six links with the loop joint, so the linear-time run has to satisfy a ring as well as a
        // chain.
        BuildRandomFigure(other->af, 6, true, 3u);
        // The bodies move between steps, so each round checks rows evaluated for another pose.
        for (int step = 0; step < 5; step++) {
            Step(1, &other->af);
            EXPECT_LT(WorstRowResidual(other->af), 1e-2f) << "linear time " << linear << ", step " << step;
        }
        delete other;
    }
}

}  // namespace

namespace {

// Two equal unbounded rows without softness asking the body to rise at 100
// units/s: a matrix the LCP cannot factor.
class SingularRows : public zkAFConstraint {
public:
    explicit SingularRows(zkAFBody* body) {
        name = "singular";
        body1 = body;
        InitSize(2);
        // Both rows act on velocity component 2 alone, so all four entries of their 2x2 matrix are
        // the same number m and its determinant m*m - m*m is zero. With e at zero nothing is added
        // to the diagonal to make it solvable.
        for (int r = 0; r < 2; r++) {
            J1[r][2] = 1.0f;
            c1[r] = -100.0f / 60.0f;
            e[r] = 0.0f;
        }
    }
};

// Replaces the running clock with one that advances on each read. A timer that was started and
// stopped then shows a time above zero, and one printed as 0.0000 was never run.
class AFSolverTimings : public AFSolver {
protected:
    void SetUp() override {
        AFSolver::SetUp();
        zkTimer::ResetBaseClockTicks();
        // Every timer read moves the clock by 1 ms.
        TestHost().sys.counterStep = TestHost().sys.processorHz * 0.001;
    }
    void TearDown() override {
        // The step goes back to zero before the timer base is reset, so that no base is taken from
        // the stepped clock.
        TestHost().sys.counterStep = 0.0;
        zkTimer::ResetBaseClockTicks();
        AFSolver::TearDown();
    }
};

TEST_F(AFSolverTimings, AFigureWithoutAuxiliaryRowsNeverStartsTheLcp) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(10, 0, 0));
    zkAFBody* c = AddBox("c", zkVec3(20, 0, 0));
    AddBall("ab", a, b, zkVec3(5, 0, 0));
    AddBall("bc", b, c, zkVec3(15, 0, 0));
    for (zkAFBody* body : {a, b, c}) {
        body->clipMask = 0;
    }
    Figure().comeToRest = false;
    showTimings.Set("1");
    Step();
    EXPECT_EQ(Figure().GetNumAuxiliaryConstraints(), 0);
    EXPECT_NE(Output().find("ac  0 "), std::string::npos) << Output();
    EXPECT_NE(Output().find(" lcp 0.0000 "), std::string::npos) << Output();
    // Without this check a clock standing still would also print zero for the LCP and the test
    // would prove nothing.
    EXPECT_EQ(Output().find("t 0.0000"), std::string::npos) << "the clock moved for the other timers";
    // The chain already forms a tree, and this joint to the world adds its three rows as auxiliary
    // ones, which need the LCP.
    AddBall("world", a, nullptr, zkVec3(-5, 0, 0));
    Step();
    EXPECT_NE(Output().find("ac  3 "), std::string::npos) << Output();
    // The output holds the text of both steps. First and last match being the same place means
    // that only the first step printed a zero LCP time.
    EXPECT_EQ(Output().rfind(" lcp 0.0000 "), Output().find(" lcp 0.0000 ")) << "the second step ran the LCP";
}

TEST_F(AFSolver, AFailedLcpAppliesNoAuxiliaryForceAndKeepsThePrimaryForces) {
    std::vector<float> velocities[2];
    for (int failing = 0; failing < 2; failing++) {
        auto* other = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
        other->af.SetSelf(other);
        other->af.SetGravity(zkVec3(0, 0, -GRAVITY));
        zkAFBody* a = AddBox("a", zkVec3(0, 0, 0), 4.0f, &other->af);
        zkAFBody* b = AddBox("b", zkVec3(10, 0, 0), 4.0f, &other->af);
        AddBall("ab", a, b, zkVec3(5, 0, 0), &other->af);
        // Only one of the two joined bodies moves, so the joint has to pass a force for its rows
        // to hold.
        a->current->spatialVelocity = zkVec6(0, 0, 50, 0, 0, 0);
        a->clipMask = b->clipMask = 0;
        // Added after the ball joint, which therefore stays constraint 0, the only one the
        // residual check below looks at. The figure takes over the new constraint; the test does
        // not delete it.
        if (failing != 0) {
            other->af.AddConstraint(new SingularRows(b));
        }
        Step(1, &other->af);
        // Two rows in the failing run show that the singular pair did reach the LCP and was not
        // dropped earlier.
        EXPECT_EQ(other->af.GetLastAuxiliaryRows(), 2 * failing);
        for (int i = 0; i < 2; i++) {
            for (int k = 0; k < 6; k++) {
                velocities[failing].push_back(other->af.GetBody(i)->current->spatialVelocity[k]);
            }
        }
        EXPECT_LT(WorstRowResidual(other->af, 1), 1e-3f) << "the primary joint still holds";
        delete other;
    }
    // Compared without a margin: a failed LCP has to leave no trace at all, not merely a small
    // one.
    EXPECT_EQ(velocities[0], velocities[1]);
    EXPECT_NE(Output().find("unbounded factorization failed"), std::string::npos);
}

}  // namespace
