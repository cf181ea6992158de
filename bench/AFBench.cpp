// Articulated figures against the Open Dynamics Engine and Eigen.
//
// 1. A figure of 15 boxes joined by ball joints, 10,000 steps of 1/60 s:
//    hanging from a world anchor without contacts, and lying on a floor
//    with collision included (our clip world against ODE's plane and box
//    collider). zkPhysics_AF::Evaluate against dWorldStep (on the floor
//    over the first 300 steps only, see below) and dWorldQuickStep (on the
//    floor also with the passes it needs to be as accurate as ours), with
//    the mean joint error of each.
// 2. The tree factorisation and solve of a chain of 15, 60 and 240 bodies
//    against Eigen's dense LDLT and SimplicialLDLT on the same J·M⁻¹·Jᵀ,
//    after checking that the forces agree to 1e-4 (the program fails
//    otherwise).

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Sparse>
#include <eigen3/Eigen/SparseCholesky>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/FigureCVars.h"
#include "bench/support/GameFloor.h"
#include "bench/support/OdeScene.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

// A hanging figure has 15 joints, since link 0 is tied to the world; a lying one has 14 and is
// tied to nothing.
constexpr int BODIES = 15;
constexpr int STEPS = 10000;
// The first steps of the lying figure, the settling that dWorldStep's dense
// LCP can be timed over (the whole run takes it some five minutes).
constexpr int FLOOR_START_STEPS = 300;
// dWorldQuickStep's passes over the constraints; on the floor it takes
// twice as many to be as accurate as our exact solve (its mean joint error
// 3.3e-5 against our 4.1e-5 over the whole run).
constexpr int QUICK_ITERATIONS = 32;
constexpr int QUICK_ITERATIONS_AS_ACCURATE = 64;
constexpr double STEP = 1.0 / 60.0;
// Boxes have edges of 8 and lie 10 apart, so neighbours in the lying figure start with a gap of 2
// between their faces.
constexpr float HALF = 4.0f;
constexpr float LINK = 10.0f;
constexpr float DENSITY = 0.01f;
constexpr float GRAVITY = 1066.0f;
constexpr float FLOOR = -128.0f;
#ifdef dDOUBLE
constexpr bool ODE_DOUBLE = true;
#else
constexpr bool ODE_DOUBLE = false;
#endif

// The entity holds the physics object by value, so the figure is created and destroyed with its
// owner.
class BenchFigureOwner : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchFigureOwner)

public:
    zkPhysics_AF af;
};

ZK_CLASS_DECLARATION(zkEntity, BenchFigureOwner)
ZK_END_CLASS

// The game on the test host with a closed room whose floor is at z = -128.
benchfloor::GameFloor& World() {
    // The static local is built on the first call, which main makes in its setup step, and not
    // during static initialisation.
    static benchfloor::GameFloor world;
    return world;
}

// Where link i of a figure starts: hanging along -z from z 0 or lying along x on the floor.
zkVec3 LinkCenter(int i, bool onFloor) {
    // Lying links run from x -70 to 70, with their undersides half a unit above the floor (centre
    // z -123.5). Hanging links start on a slant, from (1.5, 0, 295.25) down to (43.5, 0, 162.25),
    // so the figure swings once it is released.
    return onFloor ? zkVec3((i + 0.5f) * LINK - 75.0f, 0, FLOOR + HALF + 0.5f)
                   : zkVec3(0.3f * (i + 0.5f) * LINK, 0, -(i + 0.5f) * LINK * 0.95f + 300.0f);
}

// A joint sits midway between its link and the one before. Link 0 has no predecessor, so its point
// is half a spacing beyond it, away from link 1: hanging, (1.5, 0, 295.25) plus half of (-3, 0,
// 9.5) gives the world anchor (0, 0, 300).
zkVec3 JointPoint(int i, bool onFloor) {
    const zkVec3 a = LinkCenter(i, onFloor);
    return i == 0 ? a + (a - LinkCenter(1, onFloor)) * 0.5f : (a + LinkCenter(i - 1, onFloor)) * 0.5f;
}

// --- ours ---

BenchFigureOwner* MakeOurs(bool onFloor) {
    auto* owner = static_cast<BenchFigureOwner*>(gameLocal.SpawnEntityType(BenchFigureOwner::Type));
    zkPhysics_AF& af = owner->af;
    af.SetSelf(owner);
    af.SetGravity(zkVec3(0, 0, -GRAVITY));
    af.SetClipMask(onFloor ? 1 : 0);
    af.comeToRest = false;
    // Evaluate is given whole milliseconds, 16 a step. The scale of about 1.0417 stretches them to
    // 16.667 ms, the 1/60 s that ODE steps by; without it the two engines would simulate different
    // spans.
    af.timeScale = static_cast<float>(STEP / 0.016);
    zkAFBody* previous = nullptr;
    for (int i = 0; i < BODIES; i++) {
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-HALF, -HALF, -HALF), zkVec3(HALF, HALF, HALF)));
        auto* model = new zkClipModel(trm);
        model->SetPosition(LinkCenter(i, onFloor), mat3Identity);
        auto* body = new zkAFBody(zkStr(("link" + std::to_string(i)).c_str()), model, DENSITY);
        af.AddBody(body);
        // Only link 0 has no previous body. Hanging, its joint is made with a null second body,
        // which ties it to the world; lying, the joint is left out and the figure is free.
        if (previous != nullptr || !onFloor) {
            auto* joint = new zkAFConstraint_BallAndSocketJoint(zkStr(("joint" + std::to_string(i)).c_str()), body,
                                                                previous);
            af.AddConstraint(joint);
            joint->SetAnchor(JointPoint(i, onFloor));
        }
        previous = body;
    }
    af.UpdateClipModels();
    return owner;
}

// Mean distance between each joint's centre and its world anchor, 0 when every joint holds
// exactly. The cast relies on MakeOurs adding ball joints only, and the division on there being at
// least one.
double OurJointError(const zkPhysics_AF& af) {
    double sum = 0.0;
    for (int i = 0; i < af.GetNumConstraints(); i++) {
        auto* joint = static_cast<zkAFConstraint_BallAndSocketJoint*>(af.GetConstraint(i));
        zkVec3 center;
        joint->GetCenter(center);
        sum += (center - joint->GetWorldAnchor()).Length();
    }
    return sum / af.GetNumConstraints();
}

// Returns the joint error averaged over joints and then over steps. Building the figure, measuring
// the error and deleting the owner all fall inside the benchmark's time, as their counterparts do
// in RunOde.
double RunOurs(bool onFloor, int steps) {
    BenchFigureOwner* owner = MakeOurs(onFloor);
    double error = 0.0;
    // The clock is a local copy moved on by 16 ms a step; gameLocal.time itself is not changed
    // here, so each run begins at the game's current time.
    int time = gameLocal.time;
    for (int step = 0; step < steps; step++) {
        time += 16;
        owner->af.Evaluate(16, time);
        error += OurJointError(owner->af);
    }
    delete owner;
    return error / steps;
}

// --- ODE ---

using odebench::OdeScene;

// Builds the same figure as MakeOurs from the same LinkCenter and JointPoint, so both engines
// start in the same pose. The pass count matters only to dWorldQuickStep.
OdeScene MakeOde(bool onFloor, int quickIterations) {
    OdeScene figure = odebench::NewOdeScene(GRAVITY, onFloor, FLOOR, dContactBounce);
    dWorldSetQuickStepNumIterations(figure.world, quickIterations);
    const double side = 2.0 * HALF;
    for (int i = 0; i < BODIES; i++) {
        dBodyID body = dBodyCreate(figure.world);
        dMass mass;
        // The total mass is density times volume: 0.01 * 8 * 8 * 8 = 5.12.
        dMassSetBoxTotal(&mass, DENSITY * side * side * side, side, side, side);
        dBodySetMass(body, &mass);
        const zkVec3 c = LinkCenter(i, onFloor);
        dBodySetPosition(body, c.x, c.y, c.z);
        if (onFloor) {
            // Only the lying figure gets collision shapes. Hanging bodies have none, so the
            // collision pass in RunOde can make no contacts for them.
            dGeomSetBody(dCreateBox(figure.space, side, side, side), body);
        }
        if (i > 0 || !onFloor) {
            dJointID joint = dJointCreateBall(figure.world, nullptr);
            // A null second body attaches the ball to the static environment. Otherwise back() is
            // the previous link, because this body is appended only at the end of the loop.
            dJointAttach(joint, body, i > 0 ? figure.bodies.back() : nullptr);
            const zkVec3 p = JointPoint(i, onFloor);
            dJointSetBallAnchor(joint, p.x, p.y, p.z);
            figure.balls.push_back(joint);
        }
        figure.bodies.push_back(body);
    }
    return figure;
}

double RunOde(bool onFloor, bool quick, int steps, int quickIterations = QUICK_ITERATIONS) {
    OdeScene figure = MakeOde(onFloor, quickIterations);
    double error = 0.0;
    for (int step = 0; step < steps; step++) {
        // Contacts have to exist before the step that resolves them, so collision comes first.
        // They describe this pose only, and the group is emptied after the step so that old
        // contacts do not pile up.
        dSpaceCollide(figure.space, &figure, &odebench::OdeNearCallback);
        if (quick) {
            dWorldQuickStep(figure.world, STEP);
        } else {
            dWorldStep(figure.world, STEP);
        }
        dJointGroupEmpty(figure.contacts);
        error += odebench::OdeBallError(figure);
    }
    odebench::DestroyOdeScene(figure);
    return error / steps;
}

// Arguments: 0 hanging, 1 lying on the floor, 2 the floor's first steps.
bool OnFloor(const benchmark::State& state) {
    // Arguments 1 and 2 are the same lying figure; they differ only in the number of steps.
    return state.range(0) != 0;
}

int Steps(const benchmark::State& state) {
    return state.range(0) == 2 ? FLOOR_START_STEPS : STEPS;
}

// Each run overwrites its entry, so the report shows the last one. Entry [1][1] stays 0, because
// dWorldStep is not registered for the whole floor run, and main does not print it.
double errors[3][3];  // [argument][ours, step, quickstep]
double accurateQuickError = 0.0;

void BM_Figure_Evaluate(benchmark::State& state) {
    for (auto _ : state) {
        errors[state.range(0)][0] = RunOurs(OnFloor(state), Steps(state));
    }
}

void BM_Figure_OdeStep(benchmark::State& state) {
    for (auto _ : state) {
        errors[state.range(0)][1] = RunOde(OnFloor(state), false, Steps(state));
    }
}

void BM_Figure_OdeQuickStep(benchmark::State& state) {
    for (auto _ : state) {
        errors[state.range(0)][2] = RunOde(OnFloor(state), true, Steps(state));
    }
}

// Its error has a variable of its own, since errors[1][2] already holds the run with the normal
// number of passes.
void BM_Figure_OdeQuickStepAsAccurate(benchmark::State& state) {
    for (auto _ : state) {
        accurateQuickError = RunOde(OnFloor(state), true, Steps(state), QUICK_ITERATIONS_AS_ACCURATE);
    }
}

BENCHMARK(BM_Figure_Evaluate)->Arg(0)->Arg(1)->Arg(2)->Apply(WholeRuns);
// dWorldStep's dense LCP takes some 30 ms a step over the lying figure's
// sixty frictional contacts (five minutes a whole run, with LCP errors): on
// the floor it is timed over the first steps only.
BENCHMARK(BM_Figure_OdeStep)->Arg(0)->Arg(2)->Apply(WholeRuns);
BENCHMARK(BM_Figure_OdeQuickStep)->Arg(0)->Arg(1)->Arg(2)->Apply(WholeRuns);
BENCHMARK(BM_Figure_OdeQuickStepAsAccurate)->Arg(1)->Apply(WholeRuns);

// --- tree factor and solve against Eigen ---

using DenseMatrix = Eigen::MatrixXd;
using SparseMatrix = Eigen::SparseMatrix<double>;

// A free chain, every joint primary, with its step inputs prepared by hand
// (what the figure's step sets before factoring) and saved for resets.
struct TreeProblem {
    // Stays with the problem in Problem's static map, so that the chain can be solved again and
    // again.
    BenchFigureOwner* owner = nullptr;
    // Each entry is a 6x3 matrix stored row by row in 18 floats. Entry 0 stays empty, because the
    // root has no primary constraint.
    std::vector<std::vector<float>> jacobians;  // J1^T of each body's primary constraint
    int rows = 0;
    SparseMatrix J;
    // The diagonal of M⁻¹, six values a body: the inverse mass three times, then the three inverse
    // moments of inertia.
    Eigen::VectorXd invMass;
    Eigen::VectorXd rhs;

    zkPhysics_AF& Figure() const { return owner->af; }
    zkAFTree* Tree() const { return owner->af.GetTree(0); }
};

// Puts back the matrices that Factor starts from. OurSolve calls it before every factorisation, so
// each solve begins with the same inputs and the copying counts in our time.
void ResetInputs(TreeProblem& p) {
    zkPhysics_AF& af = p.Figure();
    for (int i = 0; i < af.GetNumBodies(); i++) {
        zkAFBody* body = af.GetBody(i);
        body->articulatedInertia.SetSize(6, 6);
        for (int r = 0; r < 6; r++) {
            for (int c = 0; c < 6; c++) {
                // Mass on the first three diagonal places, moments of inertia on the last three,
                // zero elsewhere: [1][1] is the mass and [4][4] is inertiaTensor[1][1]. The
                // diagonal is enough because the bodies are unrotated cubes.
                body->articulatedInertia[r][c] = r != c ? 0.0f : r < 3 ? body->mass : body->inertiaTensor[r - 3][r - 3];
            }
        }
        if (body->primaryConstraint != nullptr) {
            body->jacobian.SetSize(6, 3);
            std::copy(p.jacobians[i].begin(), p.jacobians[i].end(), body->jacobian.mat);
            zkAFConstraint* pc = body->primaryConstraint;
            pc->J.SetSize(3, 6);
            // J starts as a copy of J2, the block for the parent body; 18 is its 3 rows times 6
            // columns. The size is set first so that the copy has room.
            std::copy(pc->J2.mat, pc->J2.mat + 18, pc->J.mat);
        }
    }
}

// Builds the chain of n bodies on the first request and returns the same one afterwards. Map
// references stay valid when other sizes are added, so callers may keep theirs.
TreeProblem& Problem(int n) {
    static std::map<int, TreeProblem> problems;
    auto it = problems.find(n);
    if (it != problems.end()) {
        return it->second;
    }
    TreeProblem& p = problems[n];
    p.owner = static_cast<BenchFigureOwner*>(gameLocal.SpawnEntityType(BenchFigureOwner::Type));
    zkPhysics_AF& af = p.owner->af;
    af.SetSelf(p.owner);
    zkAFBody* previous = nullptr;
    for (int i = 0; i < n; i++) {
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-HALF, -HALF, -HALF), zkVec3(HALF, HALF, HALF)));
        auto* model = new zkClipModel(trm);
        model->SetPosition(zkVec3(i * LINK, 0.5f * std::sin(0.7f * i), 0), mat3Identity);
        // Densities cycle through 1.0 to 1.4 times the base value, and positions, velocities and
        // anchors vary with i too, so the system is not the same block repeated.
        auto* body = new zkAFBody(zkStr(("b" + std::to_string(i)).c_str()), model, DENSITY * (1.0f + 0.1f * (i % 5)));
        body->current->spatialVelocity = zkVec6(std::sin(1.3f * i), std::cos(0.9f * i), 0.5f, 0.1f * i, 0, -0.2f);
        body->current->externalForce = zkVec6(0, 0, -GRAVITY * body->mass, 0, 0, 0);
        af.AddBody(body);
        if (previous != nullptr) {
            auto* joint = new zkAFConstraint_BallAndSocketJoint(zkStr(("j" + std::to_string(i)).c_str()), body,
                                                                previous);
            af.AddConstraint(joint);
            joint->SetAnchor((body->current->worldOrigin + previous->current->worldOrigin) * 0.5f +
                             zkVec3(0, 0, 0.3f * std::cos(1.1f * i)));
        }
        previous = body;
    }
    // The trees have to be built before the loops below: these read each body's primaryConstraint,
    // and Tree() fetches tree 0.
    af.BuildTrees();
    const float invStep = static_cast<float>(1.0 / STEP);
    p.jacobians.resize(n);
    // Three rows for each of the n - 1 joints: 15 bodies give 42 rows, and J has 6 * 15 = 90
    // columns.
    p.rows = 3 * (n - 1);
    p.invMass.resize(6 * n);
    std::vector<Eigen::Triplet<double>> entries;
    p.rhs.resize(p.rows);
    for (int i = 0; i < n; i++) {
        zkAFBody* body = af.GetBody(i);
        AFZeroMatrix(body->inverseWorldSpatialInertia, 6, 6);
        for (int k = 0; k < 6; k++) {
            const float inv = k < 3 ? body->inverseMass : body->inverseInertiaTensor[k - 3][k - 3];
            body->inverseWorldSpatialInertia[k][k] = inv;
            p.invMass[6 * i + k] = inv;
        }
        body->fl.sparseSpatialInertia = true;
        // The right-hand side below counts external forces only, so the auxiliary ones are cleared
        // to give the tree the same problem.
        AFZeroVector(body->auxiliaryForce, 6);
    }
    for (int i = 1; i < n; i++) {
        zkAFBody* body = af.GetBody(i);
        zkAFConstraint* pc = body->primaryConstraint;
        // Evaluate comes first because the Jacobians J1 and J2 and the errors c1 and c2 are read
        // from the constraint below.
        pc->Evaluate(invStep);
        p.jacobians[i].resize(18);
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 6; c++) {
                // Stores the transpose: J1's row 2, column 4 goes to index 4 * 3 + 2 = 14.
                p.jacobians[i][c * 3 + r] = pc->J1[r][c];
            }
        }
        const int row = 3 * (i - 1);
        for (int r = 0; r < 3; r++) {
            // The joints ask for J·v' = -(c1 + c2) after the step, where v' = v + h·M⁻¹·(f +
            // Jᵀ·λ). Dividing by the step h leaves J·M⁻¹·Jᵀ·λ = -((c1 + c2)/h + J·(M⁻¹·f + v/h)).
            // The loop sums the bracket and the sign is turned when it is stored.
            double value = (pc->c1[r] + pc->c2[r]) * invStep;
            for (int c = 0; c < 6; c++) {
                // The columns assume that body1 is link i and body2 link i - 1, the order in which
                // the joints were created. Body 2's joint fills rows 3 to 5, with J1 in columns 12
                // to 17 and J2 in 6 to 11.
                entries.emplace_back(row + r, 6 * i + c, pc->J1[r][c]);
                entries.emplace_back(row + r, 6 * (i - 1) + c, pc->J2[r][c]);
                const zkAFBody* b1 = pc->body1;
                const zkAFBody* b2 = pc->body2;
                const double a1 = b1->inverseWorldSpatialInertia[c][c] * b1->current->externalForce[c] +
                                  b1->current->spatialVelocity[c] * invStep;
                const double a2 = b2->inverseWorldSpatialInertia[c][c] * b2->current->externalForce[c] +
                                  b2->current->spatialVelocity[c] * invStep;
                value += pc->J1[r][c] * a1 + pc->J2[r][c] * a2;
            }
            p.rhs[row + r] = -value;
        }
    }
    p.J.resize(p.rows, 6 * n);
    p.J.setFromTriplets(entries.begin(), entries.end());
    return p;
}

// The product is formed anew on each call, so both Eigen timings include assembling the matrix.
// Joints share a body only with their neighbours in the chain, so the result is block tridiagonal,
// which the sparse solver can exploit.
SparseMatrix EffectiveMass(const TreeProblem& p) {
    return p.J * p.invMass.asDiagonal() * SparseMatrix(p.J.transpose());
}

// The order is fixed: restore the inputs, factor, then solve with the factors. The forces end up
// in lm of each body's primary constraint.
void OurSolve(TreeProblem& p) {
    ResetInputs(p);
    p.Tree()->Factor();
    p.Tree()->CalculateForces(static_cast<float>(STEP));
}

void BM_Tree_FactorSolve(benchmark::State& state) {
    TreeProblem& p = Problem(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OurSolve(p);
        benchmark::DoNotOptimize(p.Figure().GetBody(1)->primaryConstraint->lm[0]);
    }
}

void BM_Tree_EigenLDLT(benchmark::State& state) {
    TreeProblem& p = Problem(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The dense copy is made inside the loop and timed; for 240 bodies it is 717 x 717.
        const DenseMatrix k = DenseMatrix(EffectiveMass(p));
        Eigen::VectorXd x = k.ldlt().solve(p.rhs);
        benchmark::DoNotOptimize(x.data());
    }
}

void BM_Tree_EigenSimplicialLDLT(benchmark::State& state) {
    TreeProblem& p = Problem(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The constructor does both the symbolic analysis and the numeric factorisation, so the
        // analysis is paid for on every pass.
        Eigen::SimplicialLDLT<SparseMatrix> solver(EffectiveMass(p));
        Eigen::VectorXd x = solver.solve(p.rhs);
        benchmark::DoNotOptimize(x.data());
    }
}

// The arguments become part of the benchmark names, such as BM_Tree_FactorSolve/15, and main looks
// the times up by that text. The two lists have to change together.
BENCHMARK(BM_Tree_FactorSolve)->Arg(15)->Arg(60)->Arg(240)->Repetitions(BenchRepetitions(5));
BENCHMARK(BM_Tree_EigenLDLT)->Arg(15)->Arg(60)->Arg(240)->Repetitions(BenchRepetitions(5));
BENCHMARK(BM_Tree_EigenSimplicialLDLT)->Arg(15)->Arg(60)->Arg(240)->Repetitions(BenchRepetitions(5));

// The tree's forces against Eigen's dense solve, relative to the largest
// force: true when they agree to 1e-4 on every chain.
bool CheckForces() {
    bool agree = true;
    for (int n : {15, 60, 240}) {
        TreeProblem& p = Problem(n);
        OurSolve(p);
        const Eigen::VectorXd x = DenseMatrix(EffectiveMass(p)).ldlt().solve(p.rhs);
        double largest = 0.0;
        double difference = 0.0;
        for (int i = 1; i < n; i++) {
            for (int r = 0; r < 3; r++) {
                // Body i's three forces match rows 3 * (i - 1) onward of Eigen's solution, the
                // same numbering Problem uses for J and rhs.
                const double ours = p.Figure().GetBody(i)->primaryConstraint->lm[r];
                largest = std::max(largest, std::fabs(x[3 * (i - 1) + r]));
                difference = std::max(difference, std::fabs(ours - x[3 * (i - 1) + r]));
            }
        }
        // Requiring a force above zero keeps an all-zero solution from counting as agreement.
        const bool within = largest > 0.0 && difference / largest <= 1e-4;
        std::printf("  %3d bodies: forces differ from Eigen's by %.2g of the largest (%s 1e-4)\n", n,
                    difference / largest, within ? "within" : "NOT within");
        // The loop goes on after a mismatch, so the figures for every chain length are printed
        // before main gives up.
        agree = agree && within;
    }
    return agree;
}

}  // namespace

int main(int argc, char** argv) {
    // ODE has to be initialised before its first world is made and closed only after the last one
    // is gone, so the pair encloses the whole benchmark run.
    dInitODE2(0);
    FigureBenchCVars figureSettings;
    const int result = RunBenchmarks(
        argc, argv,
        [] {
            // The room comes before CheckForces, which already spawns entities. Its floor height
            // has to equal FLOOR, which places the links and ODE's floor.
            World().StartBoxRoom("benchroom", 1024, 1024, -128, 1024);
            std::printf("ODE is a %s-precision build\n", ODE_DOUBLE ? "double" : "single");
            std::printf("tree forces against Eigen's LDLT:\n");
            if (!CheckForces()) {
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("15-box figure, steps of 1/60 s; Evaluate time / ODE time:\n");
            const char* cases[3] = {"hanging from a world anchor, no contacts",
                                    "lying on a floor (collision included in both)",
                                    "lying on a floor, only the first steps"};
            for (int arg = 0; arg < 3; arg++) {
                const std::string name = std::to_string(arg);
                std::printf(" %s, %d steps\n", cases[arg], arg == 2 ? FLOOR_START_STEPS : STEPS);
                // False only for the whole floor run, which has no dWorldStep timing; that case is
                // compared with the 64-pass quick step instead.
                const bool exact = arg != 1;
                if (exact) {
                    times.PrintRatio("vs dWorldStep", "BM_Figure_Evaluate/" + name, "BM_Figure_OdeStep/" + name);
                }
                times.PrintRatio("vs dWorldQuickStep", "BM_Figure_Evaluate/" + name, "BM_Figure_OdeQuickStep/" + name);
                if (exact) {
                    std::printf("  mean joint error: ours %.4g, dWorldStep %.4g, dWorldQuickStep %.4g\n",
                                errors[arg][0], errors[arg][1], errors[arg][2]);
                } else {
                    std::printf("  mean joint error: ours %.4g, dWorldQuickStep %.4g\n", errors[arg][0],
                                errors[arg][2]);
                    char label[64];
                    std::snprintf(label, sizeof(label), "vs dWorldQuickStep, %d passes", QUICK_ITERATIONS_AS_ACCURATE);
                    times.PrintRatio(label, "BM_Figure_Evaluate/" + name, "BM_Figure_OdeQuickStepAsAccurate/" + name);
                    std::printf("  mean joint error of dWorldQuickStep with %d passes %.4g\n",
                                QUICK_ITERATIONS_AS_ACCURATE, accurateQuickError);
                }
            }
            std::printf("tree factor and solve time / Eigen time:\n");
            for (const char* n : {"15", "60", "240"}) {
                const double ours = times.Time(std::string("BM_Tree_FactorSolve/") + n);
                const double dense = times.Time(std::string("BM_Tree_EigenLDLT/") + n);
                const double sparse = times.Time(std::string("BM_Tree_EigenSimplicialLDLT/") + n);
                // A ratio is printed only when all three times are positive, which also rules out
                // a division by zero.
                if (ours > 0.0 && dense > 0.0 && sparse > 0.0) {
                    std::printf("  n = %3s: vs LDLT %.3g, vs SimplicialLDLT %.3g\n", n, ours / dense, ours / sparse);
                }
            }
        });
    dCloseODE();
    return result;
}
