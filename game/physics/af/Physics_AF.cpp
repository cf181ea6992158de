/*
 * Builds and edits an articulated figure, picks its friction scales and answers the physics
 * interface's queries for single bodies or the whole figure. A body's id is its index in the
 * bodies list and is repeated in its clip model, so whatever reorders the list must renumber the
 * clip models too. Edits to bodies and constraints set the changed flag. In the getters an id
 * outside the list mostly means the whole figure or a neutral default, while lookups meant to
 * succeed raise an error.
 */
#include "game/physics/af/Physics_AF.h"

#include "baselib/extras/LCP.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Contact.h"
#include "game/physics/af/AF_Statistics.h"
#include "game/physics/af/AF_Tree.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics_Base, zkPhysics_AF)
ZK_END_CLASS

namespace {

void RemoveFrom(zkList<zkAFConstraint*>& list, zkAFConstraint* constraint) {
    list.RemoveIndex(list.FindIndex(constraint));
}

}  // namespace

zkPhysics_AF::zkPhysics_AF() {
    trees.SetGranularity(16);
    bodies.SetGranularity(16);
    constraints.SetGranularity(16);
    primaryConstraints.SetGranularity(16);
    auxiliaryConstraints.SetGranularity(16);
    frameConstraints.SetGranularity(16);
    contactConstraints.SetGranularity(16);
    contactBodies.SetGranularity(16);
    collisions.SetGranularity(16);
    // Gives RestoreState a defined figure state even before the first SaveState.
    saved = current;
    lcp = zkLCP::CreateSymmetric();
    AFStatistics().lastResetTime = 0;
}

zkPhysics_AF::~zkPhysics_AF() {
    // The figure owns its bodies, constraints and contact constraints and deletes them here. The
    // frame constraints are left alone, since others own them: a universal joint, for instance,
    // deletes its own friction helper.
    DeleteTrees();
    for (int i = 0; i < bodies.Num(); i++) {
        delete bodies[i];
    }
    for (int i = 0; i < constraints.Num(); i++) {
        delete constraints[i];
    }
    // Runs over the whole list and not just the first numContactConstraints entries, which are the
    // ones in use.
    for (int i = 0; i < contactConstraints.Num(); i++) {
        delete contactConstraints[i];
    }
    delete lcp;
    delete masterBody;
    delete[] arena;
    delete[] arenaIndexes;
}

// --- building ---

int zkPhysics_AF::AddBody(zkAFBody* body) {
    // The checks here rely on gameLocal.Error not returning, as the code after them uses the clip
    // model without testing it again.
    if (body->clipModel == nullptr) {
        gameLocal.Error("zkPhysics_AF::AddBody: body '%s' has no clip model.", body->GetName());
    }
    if (bodies.FindIndex(body) >= 0) {
        gameLocal.Error("zkPhysics_AF::AddBody: body '%s' added twice.", body->GetName());
    }
    // Names are compared without regard to case, so "Head" and "head" clash.
    if (FindBody(body->GetName()) != nullptr) {
        gameLocal.Error("zkPhysics_AF::AddBody: a body with the name '%s' already exists.", body->GetName());
    }
    const int id = bodies.Num();
    body->clipModel->SetId(id);
    // A negative linear friction marks all three coefficients as unset; the angular and contact
    // values are not tested by themselves. The defaults are copied at this moment, so a later
    // SetDefaultFriction does not reach bodies already added.
    if (body->linearFriction < 0.0f) {
        body->linearFriction = linearFriction;
        body->angularFriction = angularFriction;
        body->contactFriction = contactFriction;
    }
    if (body->bounciness < 0.0f) {
        body->bounciness = defaultBounciness;
    }
    if (!body->fl.clipMaskSet) {
        body->clipMask = clipMask;
    }
    bodies.Append(body);
    changed = true;
    return id;
}

void zkPhysics_AF::RequireFirstBody(const zkAFBody* body1, const char* constraintName) {
    if (body1 == nullptr) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: body1 == NULL on constraint '%s'.", constraintName);
    }
}

int zkPhysics_AF::AddConstraint(zkAFConstraint* constraint) {
    if (constraints.FindIndex(constraint) >= 0) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: constraint '%s' added twice.", constraint->GetName());
    }
    if (FindConstraint(constraint->GetName()) != nullptr) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: a constraint with the name '%s' already exists.",
                        constraint->GetName());
    }
    // Must come before the membership tests, which need a first body. A null body2 is allowed and
    // ties the constraint to the world.
    RequireFirstBody(constraint->body1, constraint->GetName());
    if (bodies.FindIndex(constraint->body1) < 0) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: body1 of constraint '%s' is not part of the articulated figure.",
                        constraint->GetName());
    }
    // Both bodies have to be added to the figure before the constraint that joins them.
    if (constraint->body2 != nullptr && bodies.FindIndex(constraint->body2) < 0) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: body2 of constraint '%s' is not part of the articulated figure.",
                        constraint->GetName());
    }
    if (constraint->body1 == constraint->body2) {
        gameLocal.Error("zkPhysics_AF::AddConstraint: body1 and body2 of constraint '%s' are the same.",
                        constraint->GetName());
    }
    const int index = constraints.Append(constraint);
    constraint->physics = this;
    changed = true;
    return index;
}

// Unlike AddConstraint, this makes no checks, takes no ownership and leaves the changed flag
// alone.
int zkPhysics_AF::AddFrameConstraint(zkAFConstraint* constraint) {
    const int index = frameConstraints.Append(constraint);
    constraint->physics = this;
    return index;
}

// Only unhooks the constraint from its bodies and from the solver's lists. The caller must still
// delete it and take it out of constraints, and must call this first, because the constraint's
// body pointers are read here.
void zkPhysics_AF::ForgetConstraint(zkAFConstraint* constraint) {
    RemoveFrom(constraint->body1->constraints, constraint);
    if (constraint->body2 != nullptr) {
        RemoveFrom(constraint->body2->constraints, constraint);
    }
    RemoveFrom(primaryConstraints, constraint);
    RemoveFrom(auxiliaryConstraints, constraint);
}

void zkPhysics_AF::DeleteBody(int id) {
    if (id < 0 || id >= bodies.Num()) {
        gameLocal.Error("DeleteBody: no body with id %d.", id);
    }
    zkAFBody* body = bodies[id];
    // The constraints go before the body, since unhooking them edits the constraint lists of both
    // bodies. The index advances only when nothing was removed, because another constraint has
    // moved into the freed place.
    for (int i = 0; i < constraints.Num();) {
        zkAFConstraint* constraint = constraints[i];
        if (constraint->body1 == body || constraint->body2 == body) {
            ForgetConstraint(constraint);
            delete constraint;
            constraints.RemoveIndex(i);
        } else {
            i++;
        }
    }
    delete body;
    bodies.RemoveIndex(id);
    // Bodies behind the gap have moved down, so clip model ids are written anew: after deleting 1
    // of 0, 1, 2, the old body 2 answers to id 1. Ids a caller kept from before may now name a
    // different body.
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->clipModel->SetId(i);
    }
    changed = true;
}

void zkPhysics_AF::DeleteConstraint(int id) {
    if (id < 0 || id >= constraints.Num()) {
        gameLocal.Error("DeleteConstraint: no constraint with id %d.", id);
    }
    ForgetConstraint(constraints[id]);
    delete constraints[id];
    constraints.RemoveIndex(id);
    changed = true;
}

void zkPhysics_AF::DeleteConstraint(const char* constraintName) {
    for (int i = 0; i < constraints.Num(); i++) {
        // AddConstraint keeps names unique without regard to case, so the first match is the only
        // one.
        if (zkStr::CompareNoCase(constraints[i]->GetName(), constraintName) == 0) {
            DeleteConstraint(i);
            return;
        }
    }
    // An unknown name only warns, whereas an unknown id is an error. The figure may have no entity
    // yet, hence the empty strings.
    gameLocal.Warning(
        "DeleteConstraint: no constriant found in the articulated figure with the name '%s' for entity '%s' type "
        "'%s'.",
        constraintName, self != nullptr ? self->GetName() : "", self != nullptr ? self->GetClassname() : "");
}

zkAFBody* zkPhysics_AF::GetBody(int id) const {
    if (id < 0 || id >= bodies.Num()) {
        gameLocal.Error("GetBody: no body with id %d exists\n", id);
    }
    return bodies[id];
}

// Returns null for an unknown name, which AddBody uses to test for duplicates; GetBodyIdByName
// raises an error instead.
zkAFBody* zkPhysics_AF::FindBody(const char* bodyName) const {
    for (int i = 0; i < bodies.Num(); i++) {
        if (zkStr::CompareNoCase(bodies[i]->GetName(), bodyName) == 0) {
            return bodies[i];
        }
    }
    return nullptr;
}

int zkPhysics_AF::GetBodyId(const zkAFBody* body) const {
    // A null body gives -1 without an error; only a body foreign to the figure is treated as a
    // mistake.
    if (body == nullptr) {
        return -1;
    }
    const int id = bodies.FindIndex(const_cast<zkAFBody*>(body));
    if (id < 0) {
        gameLocal.Error("GetBodyId: body '%s' is not part of the articulated figure.\n", body->GetName());
    }
    return id;
}

int zkPhysics_AF::GetBodyIdByName(const char* bodyName) const {
    for (int i = 0; i < bodies.Num(); i++) {
        if (zkStr::CompareNoCase(bodies[i]->GetName(), bodyName) == 0) {
            return i;
        }
    }
    gameLocal.Error("GetBodyId: no body with the name '%s' is not part of the articulated figure.\n", bodyName);
}

zkAFConstraint* zkPhysics_AF::GetConstraint(int id) const {
    if (id < 0 || id >= constraints.Num()) {
        gameLocal.Error("GetConstraint: no constraint with id %d exists\n", id);
    }
    return constraints[id];
}

zkAFConstraint* zkPhysics_AF::FindConstraint(const char* constraintName) const {
    for (int i = 0; i < constraints.Num(); i++) {
        if (zkStr::CompareNoCase(constraints[i]->GetName(), constraintName) == 0) {
            return constraints[i];
        }
    }
    return nullptr;
}

int zkPhysics_AF::GetBodyContactConstraints(int id, zkAFConstraint_Contact* list[], int maxContacts) const {
    if (id < 0 || id >= bodies.Num() || maxContacts < 1) {
        return 0;
    }
    const zkAFBody* body = bodies[id];
    int count = 0;
    // Only the first numContactConstraints entries are current; the list may hold more. The search
    // stops once the caller's array is full, so the count never exceeds maxContacts.
    for (int i = 0; i < numContactConstraints && count < maxContacts; i++) {
        zkAFConstraint_Contact* contact = contactConstraints[i];
        if (contact->body1 == body || contact->body2 == body) {
            list[count++] = contact;
        }
    }
    return count;
}

void zkPhysics_AF::ForceBodyId(zkAFBody* body, int newId) {
    const int id = bodies.FindIndex(body);
    if (id < 0) {
        gameLocal.Error("ForceBodyId: body '%s' is not part of the articulated figure.\n", body->GetName());
    }
    if (newId < 0 || newId >= bodies.Num()) {
        gameLocal.Error("ForceBodyId: no body with id %d.", newId);
    }
    // The two bodies trade places and all others keep their ids: forcing body 0 to id 3 gives the
    // former body 3 id 0.
    if (id != newId) {
        zkAFBody* other = bodies[newId];
        bodies[newId] = body;
        bodies[id] = other;
        // Traces and contacts report the clip model's identifier as the body
        // hit, and every body lookup takes it as an index: it moves with the
        // body, as after a deletion.
        body->clipModel->SetId(newId);
        other->clipModel->SetId(id);
        changed = true;
    }
}

void zkPhysics_AF::UpdateClipModels() {
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        // Links each clip model at its body's current pose, under the id that traces will report.
        body->clipModel->Link(gameLocal.clip, self, body->clipModel->GetId(), body->current->worldOrigin,
                              body->current->worldAxis);
    }
}

// --- settings ---

void zkPhysics_AF::SetDefaultFriction(float linear, float angular, float contact) {
    // All or nothing: one value outside 0 to 1 rejects the call, so (0.5, 0.5, 1.5) leaves the old
    // defaults in place.
    if (linear < 0.0f || linear > 1.0f || angular < 0.0f || angular > 1.0f || contact < 0.0f || contact > 1.0f) {
        return;
    }
    linearFriction = linear;
    angularFriction = angular;
    contactFriction = contact;
}

void zkPhysics_AF::SetRestSpeedLimits(float linearVelocity, float angularVelocity, float linearAcceleration,
                                      float angularAcceleration) {
    // In both pairs x is the linear limit and y the angular one.
    suspendVelocity = zkVec2(linearVelocity, angularVelocity);
    suspendAcceleration = zkVec2(linearAcceleration, angularAcceleration);
}

void zkPhysics_AF::SetRestTolerance(float period, float translation, float rotation) {
    noMoveTime = period;
    noMoveTranslation = translation;
    noMoveRotation = rotation;
}

void zkPhysics_AF::SetMoveTimeLimits(float minimum, float maximum) {
    minMoveTime = minimum;
    maxMoveTime = maximum;
}

void zkPhysics_AF::SetTimeScaleRamp(float start, float end) {
    timeScaleRampStart = start;
    timeScaleRampEnd = end;
}

void zkPhysics_AF::SetJointFrictionDent(float dent, float start, float end) {
    // Sets only the shape of the dent; the scale that JointFrictionCoefficient reads is not
    // touched here.
    jointFrictionDent.dent = dent;
    jointFrictionDent.start = start;
    jointFrictionDent.end = end;
}

void zkPhysics_AF::SetContactFrictionDent(float dent, float start, float end) {
    contactFrictionDent.dent = dent;
    contactFrictionDent.start = start;
    contactFrictionDent.end = end;
}

float AFFrictionDent_t::ScaleAt(float t) const {
    // Zero stands for no dent, as the friction functions below skip a dent scale that is not above
    // zero. The strict comparisons also rule out start equal to end, which would make the divisor
    // half zero.
    if (!(start < t && t < end)) {
        return 0.0f;
    }
    // The scale falls in a line from 1 to dent at the middle and climbs back to 1 at the end. With
    // dent 0.2, start 1000 and end 3000, half is 1000: t = 1500 gives 0.6, t = 2000 gives 0.2 and
    // t = 2500 gives 0.6 again.
    const float half = (end - start) * 0.5f;
    if (t < start + half) {
        return 1.0f - (t - start) * (1.0f - dent) / half;
    }
    return (t - start - half) * (1.0f - dent) / half + dent;
}

float zkPhysics_AF::JointFrictionCoefficient(float jointFriction) const {
    // The forcing variable replaces the coefficient outright, so the joint's own friction and
    // every scale are ignored.
    if (af_forceFriction.GetFloat() > 0.0f) {
        return af_forceFriction.GetFloat();
    }
    float f = 1.0f;
    // The first positive scale wins and they are never multiplied together: the dent, then the
    // figure's own scale, then the console variable. A joint friction of 0.5 with a dent scale of
    // 0.2 and a figure scale of 2 gives 0.1.
    if (jointFrictionDent.scale > 0.0f) {
        f = jointFrictionDent.scale;
    } else if (jointFrictionScale > 0.0f) {
        f = jointFrictionScale;
    } else if (af_jointFrictionScale.GetFloat() > 0.0f) {
        f = af_jointFrictionScale.GetFloat();
    }
    return f * jointFriction;
}

float zkPhysics_AF::ContactFrictionScale() const {
    // The same order of preference as for joints, but there is no forcing variable and the bare
    // scale is returned.
    if (contactFrictionDent.scale > 0.0f) {
        return contactFrictionDent.scale;
    }
    if (contactFrictionScale > 0.0f) {
        return contactFrictionScale;
    }
    if (af_contactFrictionScale.GetFloat() > 0.0f) {
        return af_contactFrictionScale.GetFloat();
    }
    return 1.0f;
}

// --- interface slots ---

zkClipModel* zkPhysics_AF::GetClipModel(int id) const {
    return id >= 0 && id < bodies.Num() ? bodies[id]->clipModel : nullptr;
}

void zkPhysics_AF::SetMass(float mass, int id) {
    if (id < 0 || id >= bodies.Num()) {
        // An id outside the list addresses the figure as a whole. A mass of zero or less gives an
        // inverse of 1, which avoids the division.
        forceTotalMass = mass;
        impulseMassInverse = mass > 0.0f ? 1.0f / mass : 1.0f;
    }
    changed = true;
}

float zkPhysics_AF::GetMass(int id) const {
    return id >= 0 && id < bodies.Num() ? bodies[id]->mass : totalMass;
}

const zkBounds& zkPhysics_AF::GetBounds(int id) const {
    // The whole-figure result lives in one static box shared by all figures, so the next such call
    // overwrites it; a caller that needs it longer must copy it.
    static zkBounds bounds;
    if (id >= 0 && id < bodies.Num()) {
        return bodies[id]->clipModel->GetBounds();
    }
    if (bodies.Num() == 0) {
        bounds = zkBounds(vec3Zero, vec3Zero);
        return bounds;
    }
    // Every body's bounds placed in the first body's frame.
    const AFBodyState_t* first = bodies[0]->current;
    // Multiplying by the transpose takes world vectors into the first body's frame. If neither
    // body is rotated, with the first at (10,0,0) and the second at (13,0,0), a second box
    // reaching 1 each way spans 2 to 4 in x.
    const zkMat3 firstAxisT = first->worldAxis.Transpose();
    bounds = bodies[0]->clipModel->GetBounds();
    for (int i = 1; i < bodies.Num(); i++) {
        const AFBodyState_t* state = bodies[i]->current;
        zkBounds placed;
        placed.FromTransformedBounds(bodies[i]->clipModel->GetBounds(),
                                     (state->worldOrigin - first->worldOrigin) * firstAxisT,
                                     state->worldAxis * firstAxisT);
        // Both boxes are axis aligned in the same frame, so adding two opposite corners is enough
        // to enclose the other box.
        bounds.AddPoint(placed.min);
        bounds.AddPoint(placed.max);
    }
    return bounds;
}

const zkBounds& zkPhysics_AF::GetAbsBounds(int id) const {
    static zkBounds absBounds;
    if (id >= 0 && id < bodies.Num()) {
        return bodies[id]->clipModel->GetAbsBounds();
    }
    absBounds = zkBounds(vec3Zero, vec3Zero);
    for (int i = 0; i < bodies.Num(); i++) {
        const zkBounds& b = bodies[i]->clipModel->GetAbsBounds();
        // The union starts from the first body's box; growing the zero box instead would always
        // pull in the world origin. A figure without bodies keeps the zero box.
        if (i == 0) {
            absBounds = b;
        } else {
            absBounds.AddPoint(b.min);
            absBounds.AddPoint(b.max);
        }
    }
    return absBounds;
}

const zkVec3& zkPhysics_AF::GetOrigin(int id) const {
    // An id outside the list gives the zero vector, not the first body's origin.
    return id >= 0 && id < bodies.Num() ? bodies[id]->current->worldOrigin : vec3Zero;
}

const zkMat3& zkPhysics_AF::GetAxis(int id) const {
    return id >= 0 && id < bodies.Num() ? bodies[id]->current->worldAxis : mat3Identity;
}

void zkPhysics_AF::SetLinearVelocity(const zkVec3& velocity, int id) {
    if (id >= 0 && id < bodies.Num()) {
        // The spatial velocity holds the linear part in its first three components and the angular
        // part in the last three. An id outside the list changes nothing and does not activate the
        // figure.
        bodies[id]->current->spatialVelocity.SubVec3(0) = velocity;
        Activate();
    }
}

void zkPhysics_AF::SetAngularVelocity(const zkVec3& velocity, int id) {
    if (id >= 0 && id < bodies.Num()) {
        bodies[id]->current->spatialVelocity.SubVec3(1) = velocity;
        Activate();
    }
}

const zkVec3& zkPhysics_AF::GetLinearVelocity(int id) const {
    // The reference points into the body's live state, so its value changes as the body's velocity
    // does.
    return id >= 0 && id < bodies.Num() ? bodies[id]->current->spatialVelocity.SubVec3(0) : vec3Zero;
}

const zkVec3& zkPhysics_AF::GetAngularVelocity(int id) const {
    return id >= 0 && id < bodies.Num() ? bodies[id]->current->spatialVelocity.SubVec3(1) : vec3Zero;
}

void zkPhysics_AF::DisableClip() {
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->clipModel->Disable();
    }
}

void zkPhysics_AF::EnableClip() {
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->clipModel->Enable();
    }
}

void zkPhysics_AF::SaveState() {
    saved = current;
    for (int i = 0; i < bodies.Num(); i++) {
        // Copies the state that current points to, not the pointer, so later changes to the body
        // leave the saved values alone.
        bodies[i]->saved = *bodies[i]->current;
    }
}

void zkPhysics_AF::RestoreState() {
    current = saved;
    for (int i = 0; i < bodies.Num(); i++) {
        *bodies[i]->current = bodies[i]->saved;
    }
    // Comes last because the contacts have to be found for the restored poses, not for those just
    // discarded.
    EvaluateContacts();
}
