// One simulation step of a figure, apart from the auxiliary solve and the
// collision sweep: contacts, spatial inertias, constraint equations,
// friction and integration.

#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Contact.h"
#include "game/physics/af/AF_Dense.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"

namespace {

constexpr float CONTACT_DEPTH = 2.0f;
constexpr float DUPLICATE_DISTANCE_SQR = 4.0f;  // contacts closer than 2 units are one
// A dot of 0.9 is an angle of about 26 degrees, so normals that close to parallel, or to exactly
// opposite, count as lying in one plane.
constexpr float PLANAR_DOT = 0.9f;
constexpr int MAX_PLANAR_CONTACTS = 3;
// Turns an approaching normal velocity into a slightly separating one.
constexpr float SEPARATION_FACTOR = 1.0001f;
constexpr int CONTACT_POOL_GRANULARITY = 16;

void SetBlock(zkMatX& m, int row, int column, const zkMat3& block) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            m[row + i][column + j] = block[i][j];
        }
    }
}

void SetDiagonalBlock(zkMatX& m, int row, float value) {
    for (int i = 0; i < 3; i++) {
        m[row + i][row + i] = value;
    }
}

// Row r dotted with a vector x gives component r of v cross x: for v = (0, 0, 1) the rows are (0,
// -1, 0), (1, 0, 0) and (0, 0, 0), which turn x = (1, 0, 0) into (0, 1, 0). The transpose is the
// negated matrix.
zkMat3 Skew(const zkVec3& v) {
    return zkMat3(0.0f, -v.z, v.y, v.z, 0.0f, -v.x, -v.y, v.x, 0.0f);
}

// The linear and angular halves are scaled apart from each other, so a fast spin does not drown a
// slow movement. A half that is zero stays zero.
void NormalizeHalves(zkVec6& v) {
    for (int h = 0; h < 2; h++) {
        zkVec3& half = v.SubVec3(h);
        if (half.LengthSqr() != 0.0f) {
            half.Normalize();
        }
    }
}

// Row 0 normalised, row 2 = row 0 x row 1, row 1 = row 2 x row 0, each normalised.
void Orthonormalize(zkMat3& axis) {
    // Row 0 keeps its direction and the other two rows absorb the error. Integrate calls this for
    // each new axis, since repeated matrix products would otherwise drift away from a pure
    // rotation through rounding.
    axis[0].Normalize();
    axis[2] = axis[0].Cross(axis[1]);
    axis[2].Normalize();
    axis[1] = axis[2].Cross(axis[0]);
    axis[1].Normalize();
}

// A limit of zero or less means no limit. Otherwise the direction is kept and only the length
// shrinks.
void ClampLength(zkVec3& v, float maxLength) {
    if (maxLength > 0.0f && v.LengthSqr() > maxLength * maxLength) {
        v *= maxLength / v.Length();
    }
}

}  // namespace

// PrepareBodies comes before the collision check, so the world inertias are rebuilt even for a
// figure that collides with nothing. The result tells whether any contact was stored.
bool zkPhysics_AF::EvaluateContacts() {
    PrepareBodies();
    ClearContacts();
    // contactBodies runs parallel to contacts: entry k is the index of the body that found contact
    // k. Both must be emptied together or the indices would no longer match.
    while (contactBodies.Num() > 0) {
        contactBodies.RemoveIndex(contactBodies.Num() - 1);
    }
    if (!enableCollision) {
        return false;
    }
    for (int i = 0; i < bodies.Num(); i++) {
        if (bodies[i]->clipMask != 0) {
            GatherBodyContacts(i);
        }
    }
    AddContactEntitiesForContacts();
    return contacts.Num() > 0;
}

void zkPhysics_AF::GatherBodyContacts(int bodyIndex) {
    zkAFBody* body = bodies[bodyIndex];
    const zkEntity* passEntity = PrepareBodyCollision(body);
    // The direction the body is heading: its velocity plus what the external force adds over a step.
    zkVec6 dir(0, 0, 0, 0, 0, 0);
    body->InverseInertiaTimes(body->current->externalForce.ToFloatPtr(), dir.ToFloatPtr());
    // The product above left the acceleration from the external force in dir. With an acceleration
    // of 100 and a last step of 0.016, 1.6 is added to the current velocity. If the last step was
    // 0, the velocity alone decides.
    for (int k = 0; k < 6; k++) {
        dir[k] = dir[k] * current.lastTimeStep + body->current->spatialVelocity[k];
    }
    NormalizeHalves(dir);
    contactPoint_t found[MAX_BODY_CONTACTS];
    const int num = gameLocal.clip.Contacts(found, MAX_BODY_CONTACTS, body->current->worldOrigin, dir, CONTACT_DEPTH,
                                            body->clipModel, body->current->worldAxis, body->clipMask, passEntity);
    for (int j = 0; j < num; j++) {
        // Each accepted contact is stored before the next is tested, so contacts from the same
        // query are also checked against each other.
        if (!IsDuplicateContact(bodyIndex, found[j])) {
            contacts.Append(found[j]);
            contactBodies.Append(bodyIndex);
        }
    }
}

// Compares only with stored contacts on the same entity and between the same two bodies. A contact
// is dropped if it lies near a stored one, or if three stored ones already share its plane,
// however far away they are.
bool zkPhysics_AF::IsDuplicateContact(int bodyIndex, const contactPoint_t& contact) const {
    int planar = 0;
    for (int k = 0; k < contacts.Num(); k++) {
        const contactPoint_t& stored = contacts[k];
        if (stored.entityNum != contact.entityNum) {
            continue;
        }
        // Two bodies of one figure can find each other from both sides. If body 2 stored a contact
        // with body 5, a later contact of body 5 with body 2 matches through the first half of
        // this test.
        const bool samePair = (stored.contactId == bodyIndex && contactBodies[k] == contact.contactId) ||
                              (contactBodies[k] == bodyIndex && stored.contactId == contact.contactId);
        if (!samePair) {
            continue;
        }
        if ((stored.point - contact.point).LengthSqr() < DUPLICATE_DISTANCE_SQR) {
            return true;
        }
        const float dot = stored.normal * contact.normal;
        if (dot > PLANAR_DOT || dot < -PLANAR_DOT) {
            planar++;
        }
    }
    return planar >= MAX_PLANAR_CONTACTS;
}

void zkPhysics_AF::PrepareBodies() {
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        const zkMat3& axis = body->current->worldAxis;
        // The rows of the axis are the body's axes in world space, so this product turns the
        // body's own inertia tensor into world space. It has to be redone whenever the body turns.
        const zkMat3 worldInertia = axis.Transpose() * body->inertiaTensor * axis;
        AFZeroMatrix(body->articulatedInertia, 6, 6);
        AFZeroMatrix(body->inverseWorldSpatialInertia, 6, 6);
        SetDiagonalBlock(body->articulatedInertia, 0, body->mass);
        SetBlock(body->articulatedInertia, 3, 3, worldInertia);
        const zkVec3& com = body->centerOfMass;
        // With the centre of mass at the origin, linear and angular motion do not couple. The
        // inverse is then just the inverses of the two diagonal blocks, and no 6 by 6 inversion is
        // needed.
        if (zkAFBody::CenterOfMassAtOrigin(com)) {
            SetDiagonalBlock(body->inverseWorldSpatialInertia, 0, body->inverseMass);
            SetBlock(body->inverseWorldSpatialInertia, 3, 3, axis.Transpose() * body->inverseInertiaTensor * axis);
            body->fl.sparseSpatialInertia = true;
        } else {
            zkMat3 coupling = Skew(com);
            for (int r = 0; r < 3; r++) {
                coupling[r] *= body->mass;
            }
            SetBlock(body->articulatedInertia, 0, 3, coupling);
            // The transpose in the opposite corner keeps the spatial inertia symmetric.
            SetBlock(body->articulatedInertia, 3, 0, coupling.Transpose());
            // InvertSelf works in place, so it is given a copy and articulatedInertia keeps the
            // inertia itself.
            AFDense::Copy(body->inverseWorldSpatialInertia, body->articulatedInertia);
            body->inverseWorldSpatialInertia.InvertSelf();
            body->fl.sparseSpatialInertia = false;
        }
        AFZeroVector(body->auxiliaryForce, 6);
    }
}

// The pool of contact constraints grows but does not shrink here. Only the first
// numContactConstraints entries belong to the current contacts; later ones may still hold data
// from an earlier step.
void zkPhysics_AF::SetupContactConstraints() {
    const int num = contacts.Num();
    if (contactConstraints.Num() < num) {
        // Rounds up to a multiple of 16: 17 contacts give (17 + 15) / 16 * 16 = 32, while 16 stay
        // 16.
        const int grown = (num + CONTACT_POOL_GRANULARITY - 1) / CONTACT_POOL_GRANULARITY * CONTACT_POOL_GRANULARITY;
        while (contactConstraints.Num() < grown) {
            contactConstraints.Append(new zkAFConstraint_Contact());
        }
    }
    numContactConstraints = num;
    for (int i = 0; i < num; i++) {
        zkAFConstraint_Contact* contact = contactConstraints[i];
        contact->physics = this;
        zkAFBody* body2 = nullptr;
        const int touched = contacts[i].contactId;
        // contactId is used as a body index only when the contact is with this figure itself and
        // the index is in range. In other cases body2 stays null and the contact constrains one
        // body.
        if (self != nullptr && contacts[i].entityNum == self->entityNumber && touched >= 0 && touched < bodies.Num()) {
            body2 = bodies[touched];
        }
        contact->Setup(bodies[contactBodies[i]], body2, contacts[i]);
    }
}

// The time step must not be 0, as its inverse goes into each Evaluate call.
// SetupContactConstraints has to run first, because it sets how many contact constraints are added
// below.
void zkPhysics_AF::SetupConstraintEquations(float timeStep) {
    const float invStep = 1.0f / timeStep;
    for (int i = 0; i < primaryConstraints.Num(); i++) {
        zkAFConstraint* constraint = primaryConstraints[i];
        constraint->Evaluate(invStep);
        AFDense::Copy(constraint->J, constraint->J2);
    }
    for (int i = 0; i < auxiliaryConstraints.Num(); i++) {
        auxiliaryConstraints[i]->Evaluate(invStep);
    }
    for (int i = 0; i < numContactConstraints; i++) {
        AddFrameConstraint(contactConstraints[i]);
    }
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        if (body->primaryConstraint == nullptr) {
            continue;
        }
        const zkMatX& j1 = body->primaryConstraint->J1;
        // The body's jacobian is J1 transposed: a primary constraint with 3 rows gives a 6 by 3
        // matrix. A body without a primary constraint is skipped.
        body->jacobian.SetSize(6, j1.numRows);
        for (int r = 0; r < j1.numRows; r++) {
            for (int c = 0; c < 6; c++) {
                body->jacobian[c][r] = j1[r][c];
            }
        }
    }
}

void zkPhysics_AF::ApplyFriction(float timeStep, int endTimeMSec) {
    if (af_skipFriction.GetBool()) {
        return;
    }
    // The dents are evaluated at the end of the step, in seconds: 1500 ms become 1.5. Both scales
    // are set before the constraints apply friction, so a constraint that reads them sees this
    // step's values.
    const float t = static_cast<float>(endTimeMSec) * 0.001f;
    jointFrictionDent.scale = jointFrictionDent.ScaleAt(t);
    contactFrictionDent.scale = contactFrictionDent.ScaleAt(t);
    const float invStep = 1.0f / timeStep;
    for (int i = 0; i < primaryConstraints.Num(); i++) {
        primaryConstraints[i]->ApplyFriction(invStep);
    }
    for (int i = 0; i < auxiliaryConstraints.Num(); i++) {
        auxiliaryConstraints[i]->ApplyFriction(invStep);
    }
    // Friction appended while walking is visited too (and does nothing).
    for (int i = 0; i < frameConstraints.Num(); i++) {
        frameConstraints[i]->ApplyFriction(invStep);
    }
}

// Puts the frame constraints at the tail of the auxiliary list. RemoveFrameConstraints relies on
// that position, so neither list may change in length or order between the two calls.
void zkPhysics_AF::AppendFrameConstraints() {
    for (int i = 0; i < frameConstraints.Num(); i++) {
        auxiliaryConstraints.Append(frameConstraints[i]);
    }
}

void zkPhysics_AF::RemoveFrameConstraints() {
    // With 10 auxiliary constraints of which 4 are frame constraints, 6 are kept and the last 4
    // are popped. Without a preceding AppendFrameConstraints this would remove lasting constraints
    // instead.
    const int keep = auxiliaryConstraints.Num() - frameConstraints.Num();
    while (auxiliaryConstraints.Num() > keep) {
        auxiliaryConstraints.RemoveIndex(auxiliaryConstraints.Num() - 1);
    }
    while (frameConstraints.Num() > 0) {
        frameConstraints.RemoveIndex(frameConstraints.Num() - 1);
    }
}

void zkPhysics_AF::Integrate(float timeStep) {
    // Dividing by the step makes the setting a limit on movement per step: a value of 10 at a step
    // of 0.016 allows a speed of 625, which is 10 units in that step. A setting of 0 turns the
    // limit off in ClampLength.
    const float maxLinear = af_maxLinearVelocity.GetFloat() / timeStep;
    const float maxAngular = af_maxAngularVelocity.GetFloat() / timeStep;
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        // A body whose product is skipped gets no acceleration, not a stale one.
        AFZeroVector(body->acceleration, 6);
        body->InverseInertiaTimes(body->totalForce.ToFloatPtr(), body->acceleration.ToFloatPtr());
        for (int k = 0; k < 6; k++) {
            body->next->spatialVelocity[k] = body->current->spatialVelocity[k] + timeStep * body->acceleration[k];
        }
        ClampLength(body->next->spatialVelocity.SubVec3(0), maxLinear);
        ClampLength(body->next->spatialVelocity.SubVec3(1), maxAngular);
    }
    // Runs after the speed limits and before positions are computed, so a body does not move into
    // a surface it touches. With d1 = -10, 10.001 is added along the normal, leaving a separating
    // speed of 0.001.
    for (int i = 0; i < numContactConstraints; i++) {
        const zkAFConstraint_Contact* contact = contactConstraints[i];
        const zkVec3& n = contact->GetContact().normal;
        zkVec3& v1 = contact->body1->next->spatialVelocity.SubVec3(0);
        const float d1 = v1 * n;
        if (d1 <= 0.0f) {
            v1 -= n * (SEPARATION_FACTOR * d1);
        }
        if (contact->body2 != nullptr) {
            zkVec3& v2 = contact->body2->next->spatialVelocity.SubVec3(0);
            // The normal is reversed for the second body, which separates by moving the other way.
            const float d2 = v2 * -n;
            if (d2 <= 0.0f) {
                v2 += n * (SEPARATION_FACTOR * d2);
            }
        }
    }
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        // The new velocity, not the old one, moves the body, so the contact corrections above take
        // effect in this very step.
        body->next->worldOrigin = body->current->worldOrigin + body->next->spatialVelocity.SubVec3(0) * timeStep;
        const zkVec3& w = body->next->spatialVelocity.SubVec3(1);
        const float speed = w.Length();
        // A body that does not spin has no rotation axis, and 1 / speed would divide by zero.
        if (speed != 0.0f) {
            // The angle is in degrees: a spin of 2 radians per second over 0.016 seconds is 0.032
            // radians, or about 1.83 degrees.
            zkRotation rotation(vec3Zero, w * (1.0f / speed), -timeStep * speed * zkMath::RAD2DEG_FLOAT_PI);
            rotation.Normalize180();
            body->next->worldAxis = body->current->worldAxis * rotation.ToMat3();
        } else {
            body->next->worldAxis = body->current->worldAxis;
        }
        Orthonormalize(body->next->worldAxis);
        // Friction comes after the move, so it affects only the velocity carried into the next
        // step. It is a fraction per step, not per second: 0.01 keeps 99 percent each time.
        body->next->spatialVelocity.SubVec3(0) -= body->next->spatialVelocity.SubVec3(0) * body->linearFriction;
        body->next->spatialVelocity.SubVec3(1) -= body->next->spatialVelocity.SubVec3(1) * body->angularFriction;
    }
}

// Checks what a step produced: the next state of each body and the forces of each constraint. One
// infinite or undefined number is enough to fail the whole step.
bool zkPhysics_AF::NextStateIsFinite() const {
    for (int i = 0; i < bodies.Num(); i++) {
        const AFBodyState_t& next = *bodies[i]->next;
        if (!next.worldOrigin.IsFinite() || !next.worldAxis[0].IsFinite() || !next.worldAxis[1].IsFinite() ||
            !next.worldAxis[2].IsFinite() || !AllFinite(next.spatialVelocity.ToFloatPtr(), 6)) {
            return false;
        }
    }
    for (int i = 0; i < constraints.Num(); i++) {
        if (!AllFinite(constraints[i]->lm.ToFloatPtr(), constraints[i]->lm.GetSize())) {
            return false;
        }
    }
    return true;
}

// A step whose numbers overflowed leaves no trace: the figure stays where it was, still, without constraint
// forces, so it never carries a value that its own save could not load back.
void zkPhysics_AF::DiscardStep() {
    gameLocal.DWarning("zkPhysics_AF: step of entity '%s' was not finite and is discarded",
                       self != nullptr ? self->GetName() : "");
    // Overwriting next is enough to undo the movement, because Integrate leaves current untouched.
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        body->next->worldOrigin = body->current->worldOrigin;
        body->next->worldAxis = body->current->worldAxis;
        body->next->spatialVelocity.Zero();
        AFZeroVector(body->totalForce, 6);
        AFZeroVector(body->acceleration, 6);
    }
    for (int i = 0; i < constraints.Num(); i++) {
        AFZeroVector(constraints[i]->lm, constraints[i]->lm.GetSize());
    }
}
