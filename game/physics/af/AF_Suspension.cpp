/*
 * Models a sprung wheel that has no body of its own: Evaluate sweeps the wheel's clip model along
 * the mount's up direction and turns a hit into constraint rows on the vehicle body. Setup must
 * come first, as it supplies the body and the model. SetGroundRows sizes the matrix for two or
 * three rows, so it runs before SetMotorRow fills the third. The trace is kept for the getters and
 * the debug drawing.
 */
#include "game/physics/af/AF_Suspension.h"

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int CONTENTS_SOLID_AND_FORCEFIELD = CONTENTS_SOLID | CONTENTS_FORCEFIELD;
constexpr float GROUND_SOFTNESS = 1e-4f;
constexpr float DEBUG_UP = 6.0f;
constexpr float DEBUG_FORWARD = 4.0f;
constexpr float DEBUG_SIDE = 2.0f;

// The part of v in the plane of the unit normal n, normalised.
zkVec3 InPlane(const zkVec3& v, const zkVec3& n) {
    // With n = (0,0,1), v = (3,4,12) loses its part along n, becomes (3,4,0) and is scaled to
    // (0.6,0.8,0).
    return AFNormalized(v - n * (v * n));
}

}  // namespace

zkAFConstraint_Suspension::zkAFConstraint_Suspension() {
    type = CONSTRAINT_SUSPENSION;
    name = "suspension";
    InitSize(3);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

void zkAFConstraint_Suspension::Setup(const char* newName, zkAFBody* body, const zkVec3& worldOrigin,
                                      const zkMat3& worldAxis, zkClipModel* clipModel) {
    name = newName;
    body1 = body;
    body2 = nullptr;
    mountOrigin = AFToFrame(worldOrigin - body1->current->worldOrigin, body1->current->worldAxis);
    // The transpose of a rotation is its inverse, so multiplying by the body's axis later gives
    // the mount's world axis back.
    mountAxis = worldAxis * body1->current->worldAxis.Transpose();
    wheelModel = clipModel;
}

void zkAFConstraint_Suspension::SetSuspension(float up, float down, float newStiffness, float newDamping,
                                              float newFriction) {
    travelUp = up;
    travelDown = down;
    stiffness = newStiffness;
    damping = newDamping;
    friction = newFriction;
}

zkVec3 zkAFConstraint_Suspension::GetWheelOrigin() const {
    return body1->current->worldOrigin + wheelOffset * body1->current->worldAxis;
}

zkMat3 zkAFConstraint_Suspension::SteeredMount() const {
    const zkMat3 mount = mountAxis * body1->current->worldAxis;
    return mount * zkRotation(vec3Zero, mount[2], steerAngle).ToMat3();
}

void zkAFConstraint_Suspension::Evaluate(float /*invTimeStep*/) {
    const zkMat3 mount = mountAxis * body1->current->worldAxis;
    const zkVec3 centre = body1->current->worldOrigin + mountOrigin * body1->current->worldAxis;
    const zkVec3 start = centre + mount[2] * travelUp;
    const zkVec3 end = centre - mount[2] * travelDown;
    const zkMat3 steered = SteeredMount();
    gameLocal.clip.Translation(groundTrace, start, end, wheelModel, steered, CONTENTS_SOLID_AND_FORCEFIELD, nullptr);
    // Stored in the body's frame, so GetWheelOrigin follows the body once the step has moved it.
    // On a miss the wheel hangs at the lower end of its travel.
    wheelOffset = AFToFrame(groundTrace.endpos - body1->current->worldOrigin, body1->current->worldAxis);
    if (groundTrace.fraction >= 1.0f) {
        // A wheel off the ground adds no rows, and the rows of the last contact must not stay
        // behind.
        AFZeroMatrix(J1, 0, 6);
        return;
    }
    SetGroundRows(start, steered);
    if (motorEnabled) {
        SetMotorRow(steered);
    }
}

void zkAFConstraint_Suspension::SetGroundRows(const zkVec3& start, const zkMat3& steered) {
    const zkVec3& point = groundTrace.c.point;
    const zkVec3& n = groundTrace.c.normal;
    const zkVec3 r = point - body1->current->worldOrigin;
    const zkVec3 v1 = body1->GetPointVelocity(start);
    const float travel = travelUp + travelDown;
    const float springLength = groundTrace.fraction * travel;
    const zkVec3 springDir = groundTrace.endpos - start;
    // The 1 in the divisor keeps it above zero when the sweep is blocked at once and springLength
    // is 0.
    const float dampingForce = damping * std::fabs(-v1 * springDir) / (1.0f + springLength * springLength);
    const float compression = travel - springLength;
    // A travel of 4 up and 8 down with a fraction of 0.75 gives a spring length of 9 and a
    // compression of 3; stiffness 100 makes that 900 before damping.
    const float springForce = compression * compression * stiffness - dampingForce;

    const int rows = motorEnabled ? 3 : 2;
    AFZeroMatrix(J1, rows, 6);
    AFZeroVector(c1, rows);
    boxConstraint = nullptr;
    boxIndex[0] = -1;
    SetRow(J1, 0, n, r.Cross(n));
    // A negative c1 asks for speed along the normal, away from the ground, and hi caps the push at
    // the spring's force, so the row yields like a spring instead of stopping the wheel rigidly.
    c1[0] = -compression;
    e[0] = GROUND_SOFTNESS;
    lo[0] = 0.0f;
    hi[0] = springForce;

    const zkVec3 side = InPlane(steered[1], n);
    SetRow(J1, 1, side, r.Cross(side));
    const float bound = friction * physics->ContactFrictionScale();
    lo[1] = -bound;
    hi[1] = bound;
    boxConstraint = this;
    // Ties the bounds of this row to the force found for row 0, so the sideways grip follows the
    // load on the wheel. An index of -1 leaves a row without such a tie.
    boxIndex[1] = 0;
}

void zkAFConstraint_Suspension::SetMotorRow(const zkMat3& steered) {
    const zkVec3& point = groundTrace.c.point;
    const zkVec3 m = InPlane(steered[0], groundTrace.c.normal);
    // The negated direction matches the positive c1: -m * v + motorVelocity = 0 gives a speed of
    // motorVelocity along m, as far as motorForce can reach it.
    SetRow(J1, 2, -m, (point - body1->current->worldOrigin).Cross(-m));
    c1[2] = motorVelocity;
    lo[2] = -motorForce;
    hi[2] = motorForce;
    boxIndex[2] = -1;
}

void zkAFConstraint_Suspension::DebugDraw() {
    if (gameRenderWorld == nullptr || !(groundTrace.fraction < 1.0f)) {
        return;
    }
    const zkVec3& p = groundTrace.c.point;
    const zkMat3 steered = SteeredMount();
    const zkVec4 white(1, 1, 1, 1);
    RenderWorldDebugLine(gameRenderWorld, white, p, p + steered[2] * DEBUG_UP, 0, false);
    RenderWorldDebugLine(gameRenderWorld, white, p - steered[0] * DEBUG_FORWARD, p + steered[0] * DEBUG_FORWARD, 0,
                         false);
    RenderWorldDebugLine(gameRenderWorld, white, p - steered[1] * DEBUG_SIDE, p + steered[1] * DEBUG_SIDE, 0, false);
}
