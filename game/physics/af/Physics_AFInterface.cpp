// The physics interface of a figure: a body identifier addresses one body,
// any other identifier the whole figure. Moving the figure moves its
// world-anchored constraints along unless they are locked.

#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/actors/AFEntity.h"
#include "game/entity/Entity.h"

namespace {

// Below this total mass an outside impulse moves the hit body by its own mass.
constexpr float IMPULSE_SCALE_MIN_MASS = 0.1f;
constexpr float OUTSIDE_IMPULSE_FACTOR = 2.0f;

void ClearTrace(traceResult_t& results) {
    results = traceResult_t{};
    // A fraction of 1 means the whole move is free, which is the starting point for finding an
    // earlier hit.
    results.fraction = 1.0f;
    results.endAxis = mat3Identity;
}

// Sweeps every body with a trace model and keeps the earliest hit in the results.
template <typename SweepBody>
void KeepEarliestBodyHit(const zkList<zkAFBody*>& bodies, traceResult_t& results, SweepBody&& sweep) {
    for (int i = 0; i < bodies.Num(); i++) {
        const zkAFBody* body = bodies[i];
        // A body without a trace model is passed over and cannot limit the move.
        if (!body->clipModel->IsTraceModel()) {
            continue;
        }
        traceResult_t trace;
        sweep(trace, *body, *body->current);
        // With equal fractions the body earlier in the list keeps its hit, and a sweep that ends
        // at fraction 1 leaves the cleared result in place.
        if (trace.fraction < results.fraction) {
            results = trace;
        }
    }
}

}  // namespace

bool zkPhysics_AF::IsBodyId(int id) const {
    return id >= 0 && id < bodies.Num();
}

void zkPhysics_AF::SetContents(int contents, int id) {
    for (int i = 0; i < bodies.Num(); i++) {
        // In a figure of 5 bodies, id 2 changes body 2 alone, while -1 or 5 changes them all.
        if (!IsBodyId(id) || id == i) {
            bodies[i]->clipModel->SetContents(contents);
            bodies[i]->clipModel->UpdateDynamicContents();
        }
    }
}

int zkPhysics_AF::GetContents(int id) const {
    if (IsBodyId(id)) {
        return bodies[id]->clipModel->GetContents();
    }
    // The whole figure answers with the union of its bodies' contents, so a set bit tells that at
    // least one body has it.
    int contents = 0;
    for (int i = 0; i < bodies.Num(); i++) {
        contents |= bodies[i]->clipModel->GetContents();
    }
    return contents;
}

int zkPhysics_AF::GetTime() const {
    return gameLocal.time;
}

void zkPhysics_AF::GetImpactInfo(int id, const zkVec3& point, impactInfo_t* info) const {
    if (!IsBodyId(id)) {
        ClearImpactInfo(info);
        return;
    }
    const zkAFBody* body = bodies[id];
    info->invMass = 1.0f / body->mass;
    info->invInertiaTensor = body->GetInverseWorldInertia();
    // The lever arm is measured from the body's origin, and the same arm serves the velocity
    // below: a point away from the origin also moves with the body's spin.
    info->position = point - body->current->worldOrigin;
    info->velocity = body->current->spatialVelocity.SubVec3(0) +
                     body->current->spatialVelocity.SubVec3(1).Cross(info->position);
}

bool zkPhysics_AF::IsOutsideImpulse() const {
    // The negated comparison also turns away a mass that is not a number. The type test has to
    // come before the cast below.
    if (!(GetMass(-1) > IMPULSE_SCALE_MIN_MASS) || self == nullptr || !self->IsType(zkAFEntity_Base::Type)) {
        return false;
    }
    return !static_cast<const zkAFEntity_Base*>(self)->WasSelfImpulse();
}

// A push that is not a number, at a point that is not one, or that overflows the body's velocity or force is
// ignored: the figure would carry a state that its own save could not load back.
void zkPhysics_AF::ApplyImpulse(int id, const zkVec3& point, const zkVec3& impulse) {
    // The lengths are compared squared: with a threshold of 5, an impulse of length 4 gives 25
    // against 16 and is dropped, while one of exactly 5 passes. An impulse that is not a number
    // fails the comparison, gets past this line and is caught by the finite test below.
    if (!IsBodyId(id) || noImpact || impulseThreshold * impulseThreshold > impulse.LengthSqr()) {
        return;
    }
    zkAFBody* body = bodies[id];
    const zkMat3 invWorldInertia = body->GetInverseWorldInertia();
    const zkVec3 r = point - body->current->worldOrigin;
    // By default the body reacts with its own mass; the branch below replaces both the linear and
    // the angular part.
    zkVec3 linearChange = impulse * body->inverseMass;
    zkVec3 angularImpulse = impulse;
    if (IsOutsideImpulse()) {
        // A value of 1 means that the inverse has not been worked out yet. It is kept after the
        // first use, so a later change of totalMass does not alter it here.
        if (impulseMassInverse == 1.0f && totalMass != 0.0f) {
            impulseMassInverse = 1.0f / totalMass;
        }
        // The hit body reacts as if it had half the mass of the whole figure: an impulse of 100 on
        // a figure of mass 50 changes its velocity by 100 * 2 / 50 = 4, whereas a body of mass 5
        // would gain 20 by itself.
        angularImpulse = impulse * (OUTSIDE_IMPULSE_FACTOR * impulseMassInverse);
        linearChange = angularImpulse;
    }
    // Both results are built aside and stored together once they prove finite, so a rejected
    // impulse changes neither velocity and does not wake the figure.
    const zkVec3 linear = body->current->spatialVelocity.SubVec3(0) + linearChange;
    const zkVec3 angular = body->current->spatialVelocity.SubVec3(1) + invWorldInertia * r.Cross(angularImpulse);
    if (!linear.IsFinite() || !angular.IsFinite()) {
        return;
    }
    body->current->spatialVelocity.SubVec3(0) = linear;
    body->current->spatialVelocity.SubVec3(1) = angular;
    Activate();
}

void zkPhysics_AF::AddForce(int id, const zkVec3& point, const zkVec3& force) {
    if (!IsBodyId(id) || noImpact) {
        return;
    }
    AFBodyState_t* state = bodies[id]->current;
    const zkVec3 linear = state->externalForce.SubVec3(0) + force;
    // A force off the body's origin also gives a torque. Both parts add to what is already there
    // and last until the next simulated step clears them.
    const zkVec3 angular = state->externalForce.SubVec3(1) + (point - state->worldOrigin).Cross(force);
    if (!linear.IsFinite() || !angular.IsFinite()) {
        return;
    }
    state->externalForce.SubVec3(0) = linear;
    state->externalForce.SubVec3(1) = angular;
    Activate();
}

bool zkPhysics_AF::IsPushable() const {
    // A figure bound to a master can be pushed only when forcePushable is set.
    return !noImpact && (masterBody == nullptr || forcePushable);
}

// --- placement ---

void zkPhysics_AF::SetOrigin(const zkVec3& origin, int /*id*/) {
    if (bodies.Num() == 0) {
        return;
    }
    zkVec3 target = origin;
    if (masterBody != nullptr) {
        // With a master the origin is given in the master's space: (10, 0, 0) under an unturned
        // master at (100, 0, 0) means (110, 0, 0) in the world.
        target = masterBody->current->worldOrigin + origin * masterBody->current->worldAxis;
    }
    // The first body lands on the target and the others shift by the same amount, so the figure
    // keeps its pose.
    Translate(target - bodies[0]->current->worldOrigin);
}

void zkPhysics_AF::SetAxis(const zkMat3& axis, int /*id*/) {
    if (bodies.Num() == 0) {
        return;
    }
    const AFBodyState_t* first = bodies[0]->current;
    const zkMat3 target = masterBody != nullptr ? axis * masterBody->current->worldAxis : axis;
    // This is the turn that brings the first body to the target axis. Turning about that body's
    // origin leaves it in place while the others swing around it.
    zkRotation rotation = (first->worldAxis.Transpose() * target).ToRotation();
    rotation.SetOrigin(first->worldOrigin);
    Rotate(rotation);
}

void zkPhysics_AF::Translate(const zkVec3& translation, int /*id*/) {
    // If the anchors stayed behind, the constraints would drag the figure back towards its old
    // place in the next step.
    if (!worldConstraintsLocked) {
        for (int i = 0; i < constraints.Num(); i++) {
            constraints[i]->Translate(translation);
        }
    }
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->current->worldOrigin += translation;
    }
    Activate();
    // The clip models are placed from the body poses, so this must follow the moves above.
    UpdateClipModels();
}

void zkPhysics_AF::Rotate(const zkRotation& rotation, int /*id*/) {
    if (!worldConstraintsLocked) {
        for (int i = 0; i < constraints.Num(); i++) {
            constraints[i]->Rotate(rotation);
        }
    }
    for (int i = 0; i < bodies.Num(); i++) {
        AFBodyState_t* state = bodies[i]->current;
        // The origin moves around the rotation's own centre, while the axis just takes on the
        // turn.
        state->worldOrigin = AFRotatePoint(state->worldOrigin, rotation);
        state->worldAxis = state->worldAxis * rotation.ToMat3();
    }
    Activate();
    UpdateClipModels();
}

// --- clipping ---

void zkPhysics_AF::ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                   const zkClipModel* model) const {
    ClearTrace(results);
    KeepEarliestBodyHit(bodies, results, [&](traceResult_t& trace, const zkAFBody& body, const AFBodyState_t& state) {
        const zkVec3 end = state.worldOrigin + translation;
        // A given model is tested by itself at its own pose; without one the sweep goes through
        // the clip world and passes over the figure's owner.
        if (model != nullptr) {
            gameLocal.clip.TranslationModel(trace, state.worldOrigin, end, body.clipModel, state.worldAxis,
                                            body.clipMask, model->Handle(), model->GetOrigin(), model->GetAxis());
        } else {
            gameLocal.clip.Translation(trace, state.worldOrigin, end, body.clipModel, state.worldAxis, body.clipMask,
                                       self);
        }
    });
    const zkVec3 origin = bodies.Num() > 0 ? bodies[0]->current->worldOrigin : vec3Zero;
    // The end position is that of the first body, even if another body was stopped: a move of 10
    // with a fraction of 0.4 puts it 4 units on. A figure without bodies reports the full move
    // from the world origin.
    results.endpos = origin + translation * results.fraction;
    results.endAxis = bodies.Num() > 0 ? bodies[0]->current->worldAxis : mat3Identity;
}

void zkPhysics_AF::ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const {
    ClearTrace(results);
    KeepEarliestBodyHit(bodies, results, [&](traceResult_t& trace, const zkAFBody& body, const AFBodyState_t& state) {
        if (model != nullptr) {
            gameLocal.clip.RotationModel(trace, state.worldOrigin, rotation, body.clipModel, state.worldAxis,
                                         body.clipMask, model->Handle(), model->GetOrigin(), model->GetAxis());
        } else {
            gameLocal.clip.Rotation(trace, state.worldOrigin, rotation, body.clipModel, state.worldAxis,
                                    body.clipMask, self);
        }
    });
    zkRotation partial = rotation;
    // The angle is shortened by the same fraction: a 90 degree turn stopped at 0.5 ends at 45. The
    // result again describes the first body.
    partial.SetAngle(rotation.GetAngle() * results.fraction);
    const zkVec3 origin = bodies.Num() > 0 ? bodies[0]->current->worldOrigin : vec3Zero;
    const zkMat3 axis = bodies.Num() > 0 ? bodies[0]->current->worldAxis : mat3Identity;
    results.endpos = AFRotatePoint(origin, partial);
    results.endAxis = axis * partial.ToMat3();
}

int zkPhysics_AF::ClipContents(const zkClipModel* model) const {
    int contents = 0;
    for (int i = 0; i < bodies.Num(); i++) {
        const zkAFBody* body = bodies[i];
        if (!body->clipModel->IsTraceModel()) {
            continue;
        }
        const AFBodyState_t* state = body->current;
        if (model != nullptr) {
            // A mask of -1 has all bits set, so no kind of contents is filtered out.
            contents |= gameLocal.clip.ContentsModel(state->worldOrigin, body->clipModel, state->worldAxis, -1,
                                                     model->Handle(), model->GetOrigin(), model->GetAxis());
        } else {
            contents |= gameLocal.clip.Contents(state->worldOrigin, body->clipModel, state->worldAxis, -1, nullptr);
        }
    }
    return contents;
}

void zkPhysics_AF::UnlinkClip() {
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->clipModel->Unlink();
    }
}

// --- master and pushing ---

void zkPhysics_AF::MoveWorldConstraintsIntoMaster(const zkVec3& masterOrigin, const zkMat3& masterAxis) {
    // The transposed axis is the inverse turn. Moving the master's origin to zero first and then
    // turning back gives the anchor in the master's space: under an unturned master at 100, an
    // anchor at 110 becomes 10.
    const zkRotation rotation = masterAxis.Transpose().ToRotation();
    for (int i = 0; i < constraints.Num(); i++) {
        // Constraints between two bodies have no anchor in the world and stay as they are.
        if (constraints[i]->body2 == nullptr) {
            constraints[i]->Translate(-masterOrigin);
            constraints[i]->Rotate(rotation);
        }
    }
}

void zkPhysics_AF::MoveWorldConstraintsOutOfMaster() {
    const zkRotation rotation = masterBody->current->worldAxis.ToRotation();
    for (int i = 0; i < constraints.Num(); i++) {
        if (constraints[i]->body2 == nullptr) {
            // The steps run in the reverse order of the way in. If that master now stands at 200,
            // the anchor at 10 comes out at 210, having travelled along with it.
            constraints[i]->Rotate(rotation);
            constraints[i]->Translate(masterBody->current->worldOrigin);
        }
    }
}

void zkPhysics_AF::SetMaster(zkEntity* master, bool /*orientated*/) {
    if (master != nullptr) {
        // Without an owner the master is taken to sit unturned at the world origin.
        zkVec3 masterOrigin = vec3Zero;
        zkMat3 masterAxis = mat3Identity;
        if (self != nullptr) {
            self->GetMasterTransform(masterOrigin, masterAxis);
        }
        // The anchors are converted on the first binding alone. A further call with a master finds
        // them already in master space and just replaces the pose; converting twice would misplace
        // them.
        if (masterBody == nullptr) {
            masterBody = new zkAFBody();
            MoveWorldConstraintsIntoMaster(masterOrigin, masterAxis);
            Activate();
        }
        masterBody->current->worldOrigin = masterOrigin;
        masterBody->current->worldAxis = masterAxis;
    } else if (masterBody != nullptr) {
        // The conversion reads the master body's pose, so it must come before the delete. The
        // figure owns this body, which SetMaster creates and frees.
        MoveWorldConstraintsOutOfMaster();
        delete masterBody;
        masterBody = nullptr;
        Activate();
    }
}

void zkPhysics_AF::SetPushed(int deltaTime) {
    if (bodies.Num() == 0) {
        return;
    }
    const zkAFBody* body = bodies[0];
    // The push is judged by how far the first body has come from its saved pose, so that pose has
    // to be saved before the pusher moves the figure.
    const zkRotation rotation = (body->saved.worldAxis.Transpose() * body->current->worldAxis).ToRotation();
    // The time is in milliseconds and must not be zero: 50 gives a factor of 20, so a shift of 3
    // units counts as 60 units per second.
    const float f = 1.0f / (static_cast<float>(deltaTime) * 0.001f);
    // Pushes add up until FinishStep hands the sum to the bodies and zeroes it.
    current.pushVelocity.SubVec3(0) += (body->current->worldOrigin - body->saved.worldOrigin) * f;
    // The angle is turned from degrees into radians before it becomes an angular velocity.
    current.pushVelocity.SubVec3(1) += rotation.GetVec() * (-rotation.GetAngle() * AF_DEG2RAD) * f;
}

const zkVec3& zkPhysics_AF::GetPushedLinearVelocity(int /*id*/) const {
    // The push belongs to the figure as a whole, so the id plays no part. The reference follows
    // the live value and reads zero once a step has finished.
    return current.pushVelocity.SubVec3(0);
}

const zkVec3& zkPhysics_AF::GetPushedAngularVelocity(int /*id*/) const {
    return current.pushVelocity.SubVec3(1);
}
