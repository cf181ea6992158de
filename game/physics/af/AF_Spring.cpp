/*
 * Adds a spring force straight to the bodies and, outside the length limits, gives the solver one
 * row that brings the length back. Evaluate finds both anchors in the world, derives length,
 * direction and damping once, and hands them to ApplyForce and SetLimitRow. The force goes into
 * the bodies' external forces, while the limit only fills the constraint's own row.
 */
#include "game/physics/af/AF_Spring.h"

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

namespace {

constexpr int DEBUG_CIRCLE_STEPS = 10;
constexpr float DEBUG_REST_RADIUS = 1.0f;
constexpr float DEBUG_LIMIT_RADIUS = 2.0f;

void ReceiveForce(zkAFBody* body, const zkVec3& point, const zkVec3& force) {
    body->current->externalForce.SubVec3(0) += force;
    // A force off the body's origin also turns it: a lever of (2,0,0) and a force of (0,3,0) add a
    // torque of (0,0,6).
    body->current->externalForce.SubVec3(1) += (point - body->current->worldOrigin).Cross(force);
}

// A circle of line segments about `centre`, facing `dir`.
void DrawCircle(const zkVec4& colour, const zkVec3& centre, const zkVec3& dir, float radius) {
    zkVec3 first;
    zkVec3 second;
    AFPerpendicularPair(dir, first, second);
    zkVec3 previous = centre + first * radius;
    for (int i = 1; i <= DEBUG_CIRCLE_STEPS; i++) {
        // Ten steps of 36 degrees; the last one ends at 360 and closes the circle.
        const float angle = static_cast<float>(i) * (360.0f / DEBUG_CIRCLE_STEPS) * AF_DEG2RAD;
        const zkVec3 next = centre + (first * std::cos(angle) + second * std::sin(angle)) * radius;
        RenderWorldDebugLine(gameRenderWorld, colour, previous, next, 0, false);
        previous = next;
    }
}

}  // namespace

zkAFConstraint_Spring::zkAFConstraint_Spring(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    type = CONSTRAINT_SPRING;
    name = newName;
    body1 = b1;
    body2 = b2;
    InitSize(1);
    // The limit row comes and goes with the spring's length, so the constraint stays out of the
    // primary set.
    fl.allowPrimary = false;
}

void zkAFConstraint_Spring::SetAnchor(const zkVec3& worldAnchor1, const zkVec3& worldAnchor2) {
    anchor1 = AFToFrame(worldAnchor1 - body1->current->worldOrigin, body1->current->worldAxis);
    anchor2 = body2 != nullptr ? AFToFrame(worldAnchor2 - body2->current->worldOrigin, body2->current->worldAxis)
                               : worldAnchor2;
}

void zkAFConstraint_Spring::SetSpring(float stretch, float compress, float newDamping, float rest) {
    stretchStiffness = stretch;
    compressStiffness = compress;
    damping = newDamping;
    restLength = rest;
}

void zkAFConstraint_Spring::SetLimit(float minimum, float maximum) {
    minLength = minimum;
    maxLength = maximum;
}

void zkAFConstraint_Spring::WorldAnchors(zkVec3& a1, zkVec3& a2) const {
    a1 = body1->current->worldOrigin + anchor1 * body1->current->worldAxis;
    const zkAFBody* frame = AFSecondFrame(*this);
    // Without a second frame anchor2 is read as a world point.
    a2 = frame != nullptr ? frame->current->worldOrigin + anchor2 * frame->current->worldAxis : anchor2;
}

void zkAFConstraint_Spring::Evaluate(float invTimeStep) {
    zkVec3 a1;
    zkVec3 a2;
    WorldAnchors(a1, a2);
    const zkAFBody* frame = AFSecondFrame(*this);
    const zkVec3 v1 = body1->GetPointVelocity(a1);
    const zkVec3 v2 = frame != nullptr ? frame->GetPointVelocity(a2) : vec3Zero;
    const zkVec3 f = a2 - a1;
    const float q = f * f;
    // The relative speed along f, divided by the length: f = (2,0,0), a relative velocity of
    // (3,0,0) and damping 1 give 6 / 4 = 1.5. The q test keeps coincident anchors from dividing by
    // zero; u is then zero too, and with it the force.
    const float dampingForce = q != 0.0f ? damping * std::fabs((v2 - v1) * f) / q : 0.0f;
    const float length = q != 0.0f ? std::sqrt(q) : 0.0f;
    const zkVec3 u = q != 0.0f ? f * (1.0f / length) : vec3Zero;
    ApplyForce(a1, a2, u, length, dampingForce);
    SetLimitRow(a1, a2, u, length, invTimeStep);
}

void zkAFConstraint_Spring::ApplyForce(const zkVec3& a1, const zkVec3& a2, const zkVec3& u, float length,
                                       float dampingForce) {
    zkVec3 force;
    // Both forces grow with the square of the length change. With rest length 8, stiffness 5 and a
    // damping force of 3, a length of 10 pulls body 1 towards a2 with 2 * 2 * 5 - 3 = 17, and a
    // length of 6 pushes it away with 17.
    if (length > restLength) {
        // A stiffness of zero switches this side off completely, damping included.
        if (!(stretchStiffness > 0.0f)) {
            return;
        }
        const float stretch = length - restLength;
        force = u * (stretch * stretch * stretchStiffness - dampingForce);
    } else {
        if (!(compressStiffness > 0.0f)) {
            return;
        }
        const float compression = restLength - length;
        force = u * -(compression * compression * compressStiffness - dampingForce);
    }
    ReceiveForce(body1, a1, force);
    // The master body only carries the master's pose: it is never stepped
    // and its forces are never cleared, so the reaction stays off it.
    if (body2 != nullptr) {
        ReceiveForce(body2, a2, -force);
    }
}

void zkAFConstraint_Spring::SetLimitRow(const zkVec3& a1, const zkVec3& a2, const zkVec3& u, float length,
                                        float invTimeStep) {
    zkVec3 n;
    float error;
    // n points the way body 1 has to move: away from a2 when the spring is too short, towards it
    // when too long. With a minimum of 2 and a length of 1.5, n is -u and the error is 0.5.
    if (length < minLength) {
        n = -u;
        error = minLength - length;
    } else if (maxLength > 0.0f && length > maxLength) {
        n = u;
        error = length - maxLength;
    } else {
        // Zero rows take the limit out of this step; otherwise the row of an earlier step would
        // keep acting.
        AFZeroMatrix(J1, 0, 0);
        AFZeroMatrix(J2, 0, 0);
        return;
    }
    AFZeroMatrix(J1, 1, 6);
    AFZeroMatrix(J2, 1, 6);
    SetRow(J1, 0, n, (a1 - body1->current->worldOrigin).Cross(n));
    if (body2 != nullptr) {
        SetRow(J2, 0, -n, (a2 - body2->current->worldOrigin).Cross(-n));
    }
    c1[0] = AFClampCorrection(-(AF_ERROR_REDUCTION * invTimeStep) * error);
    // The row may push along n but not pull against it, so the spring is free to move back into
    // its range.
    lo[0] = 0.0f;
}

void zkAFConstraint_Spring::GetCenter(zkVec3& center) {
    zkVec3 a1;
    zkVec3 a2;
    WorldAnchors(a1, a2);
    center = (a1 + a2) * 0.5f;
}

void zkAFConstraint_Spring::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkVec3 a1;
    zkVec3 a2;
    WorldAnchors(a1, a2);
    zkVec3 dir = a2 - a1;
    // The midpoint has to be taken first, because Normalize scales dir to unit length in place and
    // returns the old length.
    const zkVec3 mid = a1 + dir * 0.5f;
    const float length = dir.Normalize();
    const zkVec4 white(1, 1, 1, 1);
    RenderWorldDebugLine(gameRenderWorld, zkVec4(0, 1, 0, 1), a1, a2, 0, false);
    const zkVec3 p = dir * (restLength * 0.5f);
    DrawCircle(white, mid + p, dir, DEBUG_REST_RADIUS);
    DrawCircle(white, mid - p, dir, DEBUG_REST_RADIUS);
    // A spring shorter than its rest length ends inside the two rest circles, so these lines
    // bridge the gaps.
    if (restLength > length) {
        RenderWorldDebugLine(gameRenderWorld, white, a2, mid + p, 0, false);
        RenderWorldDebugLine(gameRenderWorld, white, a1, mid - p, 0, false);
    }
    if (minLength > 0.0f) {
        DrawCircle(zkVec4(0, 0, 1, 1), mid + dir * (minLength * 0.5f), dir, DEBUG_LIMIT_RADIUS);
        DrawCircle(zkVec4(0, 0, 1, 1), mid - dir * (minLength * 0.5f), dir, DEBUG_LIMIT_RADIUS);
    }
    if (maxLength > 0.0f) {
        DrawCircle(zkVec4(1, 0, 0, 1), mid + dir * (maxLength * 0.5f), dir, DEBUG_LIMIT_RADIUS);
        DrawCircle(zkVec4(1, 0, 0, 1), mid - dir * (maxLength * 0.5f), dir, DEBUG_LIMIT_RADIUS);
    }
}

void zkAFConstraint_Spring::Translate(const zkVec3& translation) {
    if (body2 == nullptr) {
        anchor2 += translation;
    }
}

void zkAFConstraint_Spring::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        anchor2 = AFRotatePoint(anchor2, rotation);
    }
}

void zkAFConstraint_Spring::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(anchor1);
    savefile->WriteVec3(anchor2);
    // Restore reads these six in the same order, so a change here needs the same change there.
    for (const float value : {stretchStiffness, compressStiffness, damping, restLength, minLength, maxLength}) {
        savefile->WriteFloat(value);
    }
}

void zkAFConstraint_Spring::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    AFReadFinite(savefile, anchor1);
    AFReadFinite(savefile, anchor2);
    for (float* value : {&stretchStiffness, &compressStiffness, &damping, &restLength, &minLength, &maxLength}) {
        AFReadFinite(savefile, *value);
    }
}
