// The per-frame evaluation of a figure: time step, master tracking, the
// simulated step with its bookkeeping, coming to rest and waking up.

#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Statistics.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"

namespace {

// Takes a figure through one frame. Evaluate scales the time step, follows the master and, if the
// figure is awake and not carried, runs Simulate to fill the next states and FinishStep to clip
// them, swap them in, answer hits and test for rest. The two states of a body change roles at the
// swap, so what comes before and after it cannot be exchanged. A negative current.atRest means
// awake, any other value at rest; Activate and PutToRest move the figure between the two.
bool PoseDiffers(const AFBodyState_t& state, const zkVec3& origin, const zkMat3& axis) {
    return state.worldOrigin != origin || state.worldAxis != axis;
}

bool IsZero(const zkVec6& v) {
    for (int i = 0; i < 6; i++) {
        if (v[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace

float zkPhysics_AF::StepSeconds(int timeStepMSec, int endTimeMSec) const {
    const float t = static_cast<float>(endTimeMSec) * MS_TO_SECONDS;
    const float step = static_cast<float>(timeStepMSec) * MS_TO_SECONDS;
    // Within the ramp the step grows from nothing to full size: with a ramp from 2 to 4 seconds, a
    // 16 ms step at 2.5 seconds becomes 4 ms. Both comparisons are strict, so a ramp of zero
    // length is never entered and cannot divide by zero.
    if (timeScaleRampStart < t && t < timeScaleRampEnd) {
        return step * (t - timeScaleRampStart) / (timeScaleRampEnd - timeScaleRampStart);
    }
    // A console value of exactly 1 counts as unset and lets the figure's own timeScale apply;
    // another value replaces it.
    if (af_timeScale.GetFloat() != 1.0f) {
        return step * af_timeScale.GetFloat();
    }
    return step * timeScale;
}

void zkPhysics_AF::TrackMaster(bool& carried) {
    carried = false;
    if (masterBody == nullptr || self == nullptr) {
        return;
    }
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    // The shift is measured against the master pose of the previous call, so it has to be applied
    // before that pose is overwritten below.
    if (carriedByMaster) {
        const zkVec3 delta = masterOrigin - masterBody->current->worldOrigin;
        for (int i = 0; i < bodies.Num(); i++) {
            bodies[i]->current->worldOrigin += delta;
        }
    }
    // A resting figure wakes when its master has moved or turned at all; the comparison is exact
    // and needs the old pose too.
    if (IsAtRest() && PoseDiffers(*masterBody->current, masterOrigin, masterAxis)) {
        Activate();
    }
    masterBody->current->worldOrigin = masterOrigin;
    masterBody->current->worldAxis = masterAxis;
    carried = carriedByMaster;
}

bool zkPhysics_AF::Evaluate(int timeStepMSec, int endTimeMSec) {
    const float timeStep = StepSeconds(timeStepMSec, endTimeMSec);
    current.lastTimeStep = timeStep;
    // Activate also restarts the stillness clock, so a figure bound to a moving master does not
    // come to rest through lack of movement.
    if (current.atRest != 0 && masterBody != nullptr && self != nullptr && self->GetBindMaster() != nullptr &&
        !self->GetBindMaster()->GetPhysics()->IsAtRest()) {
        Activate();
    }
    // Changes to the figure just set a flag, and the trees are rebuilt here once, before the
    // simulation uses them.
    if (changed || linearTime != af_useLinearTime.GetBool()) {
        BuildTrees();
        changed = false;
        linearTime = af_useLinearTime.GetBool();
    }
    bool carried;
    TrackMaster(carried);
    // A carried figure has already been moved with its master; it skips the simulation and still
    // reports that it moved.
    if (carried) {
        return true;
    }
    if (current.atRest >= 0 || timeStep <= 0.0f) {
        DebugDraw();
        return false;
    }
    // The push is taken out for the duration of the step, and FinishStep puts it back. A body at
    // 30 with a push of 10 is simulated at 20 and gets the 10 again afterwards.
    zkVec6 removal;
    for (int i = 0; i < 6; i++) {
        removal[i] = -current.pushVelocity[i];
    }
    AddPushVelocity(removal);
    AFStatistics().total.Start();
    Simulate(timeStep, endTimeMSec);
    FinishStep(timeStep);
    AFStatistics().total.Stop();
    PrintTimings(endTimeMSec);
    return true;
}

void zkPhysics_AF::Simulate(float timeStep, int endTimeMSec) {
    AFStatistics_t& statistics = AFStatistics();
    statistics.collision.Start();
    EvaluateContacts();
    // The contact constraints are built from the contacts just gathered, so these two calls must
    // keep their order.
    SetupContactConstraints();
    statistics.collision.Stop();
    SetupConstraintEquations(timeStep);
    ApplyFriction(timeStep, endTimeMSec);
    // These constraints last for this step; FinishStep removes them again.
    AppendFrameConstraints();
    statistics.primary.Start();
    for (int i = 0; i < trees.Num(); i++) {
        trees[i]->Factor();
    }
    // The forces are worked out from the factored trees, and the auxiliary solve further down
    // follows once the tree forces are there.
    for (int i = 0; i < trees.Num(); i++) {
        trees[i]->CalculateForces(timeStep);
    }
    statistics.primary.Stop();
    statistics.auxiliary.Start();
    SolveAuxiliaryConstraints(timeStep);
    statistics.auxiliary.Stop();
    Integrate(timeStep);
    // The check comes before collision detection and the swap, so that a value that is not finite
    // cannot reach the clip world or become the current state.
    if (!NextStateIsFinite()) {
        DiscardStep();
    }
}

void zkPhysics_AF::FinishStep(float timeStep) {
    // Drawing happens before the swap and so shows the poses from the start of the step.
    DebugDraw();
    // The forces have been used up by the simulation. Both states are cleared because the swap is
    // about to make the other one current.
    ClearExternalForces();
    RemoveFrameConstraints();
    AFStatistics().collision.Start();
    DetectCollisions(timeStep);
    AFStatistics().collision.Stop();
    SwapStates();
    // The self-collision sweeps leave some of the figure's clip models enabled; they are switched
    // off again here.
    if (selfCollision && !af_skipSelfCollision.GetBool()) {
        DisableClip();
    }
    ProcessCollisions(timeStep);
    // A hit that stopped the figure has set atRest and comeToRest by now, which makes TestRest
    // agree at once.
    if (comeToRest && TestRest(timeStep)) {
        PutToRest();
    } else {
        ActivateContactEntities();
    }
    // Gravity is stored as force for the next step. Added before the clearing it would be lost,
    // and before the swap it would land in the state that is about to be replaced.
    AddGravityForces();
    AddPushVelocity(current.pushVelocity);
    current.pushVelocity.Zero();
    if (IsOutsideWorld()) {
        gameLocal.Warning("articulated figure moved outside world bounds for entity '%s' type '%s' at (%s)",
                          self != nullptr ? self->GetName() : "", self != nullptr ? self->GetClassname() : "",
                          bodies.Num() > 0 ? bodies[0]->current->worldOrigin.ToString(0) : "");
        PutToRest();
    }
}

void zkPhysics_AF::ProcessCollisions(float timeStep) {
    for (int i = 0; i < collisions.Num(); i++) {
        // The first hit that the owner accepts ends the loop, and the remaining hits give no
        // impulse.
        if (ApplyCollisionImpulse(timeStep, collisions[i].body, collisions[i].trace)) {
            current.atRest = gameLocal.time;
            comeToRest = true;
            return;
        }
    }
}

void zkPhysics_AF::ClearExternalForces() {
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->current->externalForce.Zero();
        bodies[i]->next->externalForce.Zero();
    }
}

void zkPhysics_AF::SwapStates() {
    for (int i = 0; i < bodies.Num(); i++) {
        // Pointers change places and nothing is copied, so a pointer to a body's current state
        // taken before the swap refers to its next state afterwards.
        AFBodyState_t* swap = bodies[i]->current;
        bodies[i]->current = bodies[i]->next;
        bodies[i]->next = swap;
    }
}

void zkPhysics_AF::AddPushVelocity(const zkVec6& velocity) {
    if (IsZero(velocity)) {
        return;
    }
    for (int i = 0; i < bodies.Num(); i++) {
        for (int k = 0; k < 6; k++) {
            bodies[i]->current->spatialVelocity[k] += velocity[k];
        }
    }
}

void zkPhysics_AF::AddGravityForces() {
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->current->externalForce.SubVec3(0) += gravityVector * bodies[i]->mass;
    }
}

void zkPhysics_AF::Activate() {
    if (current.atRest >= 0) {
        AddGravityForces();
        current.activateTime = 0.0f;
    }
    // For a figure that is already awake, the call just restarts the stillness clock and leaves
    // activateTime running.
    current.atRest = -1;
    current.noMoveTime = 0.0f;
    if (self != nullptr) {
        self->BecomeActive(THINK_PHYSICS);
    }
}

void zkPhysics_AF::PutToRest() {
    current.atRest = gameLocal.time;
    for (int i = 0; i < bodies.Num(); i++) {
        // Velocity is dropped along with the force, so a figure that wakes later does not resume
        // its old motion.
        bodies[i]->current->spatialVelocity.Zero();
        bodies[i]->current->externalForce.Zero();
    }
    if (self != nullptr) {
        self->BecomeInactive(THINK_PHYSICS);
    }
}

// --- rest ---

bool zkPhysics_AF::HardlyMoved() {
    float maxDistSqr = 0.0f;
    float maxAngle = 0.0f;
    for (int i = 0; i < bodies.Num(); i++) {
        const zkAFBody* body = bodies[i];
        const float distSqr = (body->current->worldOrigin - body->restOrigin).LengthSqr();
        if (distSqr > maxDistSqr) {
            maxDistSqr = distSqr;
        }
        const float angle = (body->restAxis.Transpose() * body->current->worldAxis).ToRotation().GetAngle();
        if (angle > maxAngle) {
            maxAngle = angle;
        }
    }
    // The largest shift and turn decide, so one restless body keeps the figure awake. Distances
    // are compared squared: a limit of 2 is tested as 4.
    if (maxDistSqr < noMoveTranslation * noMoveTranslation && maxAngle < noMoveRotation) {
        if (g_debugAFs.GetInteger() != 0) {
            gameLocal.Printf("7 Rested due to little movement (Trans: %.2f, Rot: %.2f) after %.2f secs (%.2f)",
                             std::sqrt(maxDistSqr), maxAngle, noMoveTime, current.noMoveTime);
        }
        return true;
    }
    return false;
}

bool zkPhysics_AF::MovingFast() const {
    const bool debug = g_debugAFs.GetInteger() != 0;
    for (int i = 0; i < bodies.Num(); i++) {
        const zkAFBody* body = bodies[i];
        // Values, limits and reasons share one order: linear and angular velocity, then linear and
        // angular acceleration. A change to one table has to be made in all three.
        const float values[4] = {
            body->current->spatialVelocity.SubVec3(0).LengthSqr(),
            body->current->spatialVelocity.SubVec3(1).LengthSqr(),
            zkVec3(body->acceleration[0], body->acceleration[1], body->acceleration[2]).LengthSqr(),
            zkVec3(body->acceleration[3], body->acceleration[4], body->acceleration[5]).LengthSqr()};
        const float limits[4] = {suspendVelocity.x, suspendVelocity.y, suspendAcceleration.x, suspendAcceleration.y};
        static const char* const reasons[4] = {
            "1 Going because Linear Vel %.2f > %.2f\n", "2 Going because Angular Vel %.2f > %.2f\n",
            "3 Going because Linear Acc %.2f > %.2f\n", "4 Going because Angular Acc %.2f > %.2f\n"};
        for (int k = 0; k < 4; k++) {
            // Squares are compared to save the root: a speed of 25 against a limit of 20 is 625
            // against 400. One value over its limit on one body is enough.
            if (values[k] > limits[k] * limits[k]) {
                if (debug) {
                    gameLocal.Printf(reasons[k], std::sqrt(values[k]), limits[k]);
                }
                return true;
            }
        }
    }
    return false;
}

bool zkPhysics_AF::TestRest(float timeStep) {
    if (current.atRest >= 0) {
        return true;
    }
    if (carriedByMaster) {
        return false;
    }
    current.activateTime += timeStep;
    // A zero or negative limit turns this test off, as it does for maxMoveTime below. Until the
    // minimum has passed, no reference pose is taken either.
    if (minMoveTime > 0.0f && current.activateTime < minMoveTime) {
        return false;
    }
    if (maxMoveTime > 0.0f && current.activateTime > maxMoveTime) {
        return true;
    }
    // Zero means that no reference pose is held, so the present one is stored. With a noMoveTime
    // of 1 second and steps of 0.016, the sum reaches 1.008 after 63 calls and the 64th compares
    // the poses.
    if (current.noMoveTime == 0.0f) {
        for (int i = 0; i < bodies.Num(); i++) {
            bodies[i]->restOrigin = bodies[i]->current->worldOrigin;
            bodies[i]->restAxis = bodies[i]->current->worldAxis;
        }
        current.noMoveTime += timeStep;
    } else if (current.noMoveTime > noMoveTime) {
        // If the figure did move, the zero makes the next call store a new reference pose, so
        // drift is measured afresh in each interval.
        current.noMoveTime = 0.0f;
        if (HardlyMoved()) {
            return true;
        }
    } else {
        current.noMoveTime += timeStep;
    }
    // This test does not wait for the stillness interval: a figure whose bodies are all within the
    // limits rests straight away.
    if (MovingFast()) {
        return false;
    }
    if (g_debugAFs.GetInteger() != 0) {
        gameLocal.Printf("5 Came to rest due to min specs met\n");
    }
    return true;
}
