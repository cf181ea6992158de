/*
 * Turns a contact point into solver rows: one along the normal that can push but not pull, and
 * friction across it. Setup writes the normal row from the bodies' current poses and velocities,
 * so it has to run before ApplyFriction. ApplyFriction then either changes body 1's velocity at
 * once or fills a separate friction constraint that joins the figure for the step. That constraint
 * reads the point and normal through a pointer to its contact, which owns and deletes it.
 */
#include "game/physics/af/AF_Contact.h"

#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/Physics_AF.h"
#include "game/EngineAccess.h"
#include "renderer/RenderWorld.h"

namespace {

constexpr float CONTACT_SOFTNESS = 1e-6f;
// A body bounces only above this approach speed.
constexpr float BOUNCE_MIN_SPEED = 2.0f;

float RowDot(const float* row, const zkVec6& v) {
    float sum = 0.0f;
    for (int i = 0; i < 6; i++) {
        sum += row[i] * v[i];
    }
    return sum;
}

// d without its component along n, normalised (a zero vector stays zero).
zkVec3 InPlane(zkVec3 d, const zkVec3& n) {
    // n must have unit length, or a part along n is left behind. With d = (1, 0, 1) and n = (0, 0,
    // 1) the result is (1, 0, 0).
    d -= n * (d * n);
    d.Normalize();
    return d;
}

}  // namespace

void AFContactTangents(const zkVec3& normal, zkVec3& t1, zkVec3& t2) {
    const float q = normal.x * normal.x + normal.y * normal.y;
    // A normal along z leaves nothing to divide by, so it takes a fixed tangent. For n = (0.6, 0,
    // 0.8), q is 0.36 and the tangents are (0, 1, 0) and (0.8, 0, -0.6).
    if (q == 0.0f) {
        t1 = zkVec3(1, 0, 0);
    } else {
        const float inv = 1.0f / std::sqrt(q);
        t1 = zkVec3(-normal.y * inv, normal.x * inv, 0.0f);
    }
    t2 = t1.Cross(normal);
}

zkAFConstraint_Contact::zkAFConstraint_Contact() {
    type = CONSTRAINT_CONTACT;
    name = "contact";
    InitSize(1);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

zkAFConstraint_Contact::~zkAFConstraint_Contact() {
    delete frictionConstraint;
}

void zkAFConstraint_Contact::Setup(zkAFBody* b1, zkAFBody* b2, const contactPoint_t& contactPoint) {
    body1 = b1;
    body2 = b2;
    contact = contactPoint;
    const zkVec3& p = contact.point;
    const zkVec3& n = contact.normal;
    // The angular part r x n makes row times velocity equal n * (v + w x r), the contact point's
    // speed along the normal.
    SetRow(J1, 0, n, (p - b1->current->worldOrigin).Cross(n));
    float u = RowDot(J1[0], b1->current->spatialVelocity);
    if (b2 != nullptr) {
        const zkVec3 minusN = -n;
        SetRow(J2, 0, minusN, (p - b2->current->worldOrigin).Cross(minusN));
        c2[0] = 0.0f;
        u += RowDot(J2[0], b2->current->spatialVelocity);
    }
    const float b = b1->bounciness;
    // With u = 5 and bounciness 0.5 the right-hand side is -2.5; u = 2 is not above the threshold
    // and gives 0.
    c1[0] = b > 0.0f && u > BOUNCE_MIN_SPEED ? -u * b : 0.0f;
    e[0] = CONTACT_SOFTNESS;
    // The zero lower bound keeps the normal force from pulling the bodies together, and box index
    // -1 ties the bounds to no other row.
    lo[0] = 0.0f;
    hi[0] = AF_NO_BOUND;
    boxConstraint = nullptr;
    boxIndex[0] = -1;
}

void zkAFConstraint_Contact::GetCenter(zkVec3& center) {
    center = contact.point;
}

void zkAFConstraint_Contact::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkVec3 t1;
    zkVec3 t2;
    AFContactTangents(contact.normal, t1, t2);
    const zkVec3& p = contact.point;
    RenderWorldDebugLine(gameRenderWorld, DEBUG_WHITE, p, p + contact.normal * 6.0f, 0, false);
    RenderWorldDebugLine(gameRenderWorld, DEBUG_WHITE, p - t1 * 2.0f, p + t1 * 2.0f, 0, false);
    RenderWorldDebugLine(gameRenderWorld, DEBUG_WHITE, p - t2 * 2.0f, p + t2 * 2.0f, 0, false);
}

void zkAFConstraint_Contact::ApplyFriction(float /*invTimeStep*/) {
    float friction = body1->contactFriction;
    if (body2 != nullptr && body2->contactFriction < friction) {
        friction = body2->contactFriction;
    }
    friction *= physics->ContactFrictionScale();
    // Written as a negated test so that a NaN coefficient leaves here too, along with zero and
    // negative ones.
    if (!(friction > 0.0f)) {
        return;
    }
    if (af_useImpulseFriction.GetBool()) {
        ApplyImpulseFriction(friction);
        return;
    }
    if (frictionConstraint == nullptr) {
        frictionConstraint = new zkAFConstraint_ContactFriction();
    }
    // Add reads the contact and both bodies, so they must be set first; the constraint is reused
    // from step to step.
    frictionConstraint->Setup(this);
    frictionConstraint->body1 = body1;
    frictionConstraint->body2 = body2;
    frictionConstraint->Add(physics);
}

void zkAFConstraint_Contact::ApplyImpulseFriction(float friction) {
    const AFBodyState_t& state = *body1->current;
    const zkVec3 r = contact.point - state.worldOrigin;
    const zkVec3 vc = state.spatialVelocity.SubVec3(0) + state.spatialVelocity.SubVec3(1).Cross(r);
    const zkVec3 vt = -(vc - contact.normal * (vc * contact.normal));
    const float speed = vt.Length();
    const zkVec3 d = speed != 0.0f ? vt * (1.0f / speed) : vt;
    const zkVec3 k = body1->GetInverseWorldInertia() * r.Cross(d);
    // The divisor is the inverse mass felt at the contact point along d. With inverse mass 0.5, no
    // angular share, speed 4 and friction 0.5, j is 4 and the sliding speed drops by 2. At zero
    // speed d and j are zero, so the velocity stays as it was.
    const float j = speed * friction / (body1->inverseMass + d * k.Cross(r));
    zkVec6 impulse;
    impulse.SubVec3(0) = d * j;
    impulse.SubVec3(1) = r.Cross(d * j);
    zkVec6 delta(0, 0, 0, 0, 0, 0);
    body1->InverseInertiaTimes(impulse.ToFloatPtr(), delta.ToFloatPtr());
    for (int i = 0; i < 6; i++) {
        body1->current->spatialVelocity[i] += delta[i];
    }
}

zkAFConstraint_ContactFriction::zkAFConstraint_ContactFriction() {
    type = CONSTRAINT_FRICTION;
    name = "contactFriction";
    InitSize(2);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

void zkAFConstraint_ContactFriction::SetDirectionRow(int row, const zkVec3& d, bool sameSignForBody2) {
    const zkVec3& p = contactConstraint->GetContact().point;
    SetRow(J1, row, d, (p - body1->current->worldOrigin).Cross(d));
    c1[row] = 0.0f;
    if (body2 != nullptr) {
        // Opposite signs make the row measure how fast the two bodies slide over each other along
        // d.
        const zkVec3 d2 = sameSignForBody2 ? d : -d;
        SetRow(J2, row, d2, (p - body2->current->worldOrigin).Cross(d2));
        c2[row] = 0.0f;
    }
}

bool zkAFConstraint_ContactFriction::Add(zkPhysics_AF* figure) {
    physics = figure;
    float force = body1->contactFriction * figure->ContactFrictionScale();
    const zkVec3& n = contactConstraint->GetContact().normal;
    int rows;
    if (body1->fl.useFrictionDirection) {
        rows = 1;
        J1.ChangeSize(1, 6);
        J2.ChangeSize(1, 6);
        // The direction is stored in body 1's frame, so it is turned to world space and flattened
        // onto the contact plane. With this single row, sliding across that direction meets no
        // friction.
        SetDirectionRow(0, InPlane(body1->frictionDirection * body1->current->worldAxis, n), false);
    } else {
        rows = 2;
        J1.ChangeSize(2, 6);
        J2.ChangeSize(2, 6);
        zkVec3 t1;
        zkVec3 t2;
        AFContactTangents(n, t1, t2);
        SetDirectionRow(0, t1, false);
        SetDirectionRow(1, t2, false);
        if (body2 != nullptr && body2->contactFriction < force) {
            force = body2->contactFriction;
        }
    }
    // These bounds are coefficients: box index 0 points at the contact's normal row, so a value of
    // 0.5 under a normal force of 100 allows 50 either way.
    for (int i = 0; i < rows; i++) {
        lo[i] = -force;
        hi[i] = force;
        boxIndex[i] = 0;
    }
    boxConstraint = contactConstraint;
    if (body1->fl.useContactMotionDirection && body1->contactMotionMaxForce > 0.0f) {
        AddContactMotionRow(rows);
    }
    figure->AddFrameConstraint(this);
    return true;
}

void zkAFConstraint_ContactFriction::AddContactMotionRow(int row) {
    // The friction rows are already filled, so the resize has to keep their contents.
    J1.ChangeSize(row + 1, 6);
    J2.ChangeSize(row + 1, 6);
    c1.SetSize(row + 1);
    c2.SetSize(row + 1);
    s.SetSize(row + 1);
    lm.SetSize(row + 1);
    const zkVec3 d =
        InPlane(body1->contactMotionDirection * body1->current->worldAxis, contactConstraint->GetContact().normal);
    SetDirectionRow(row, -d, true);
    c1[row] = body1->contactMotionVelocity;
    // With box index -1 this limit is a force in its own right and does not grow with the normal
    // force.
    lo[row] = -body1->contactMotionMaxForce;
    hi[row] = body1->contactMotionMaxForce;
    boxIndex[row] = -1;
}
