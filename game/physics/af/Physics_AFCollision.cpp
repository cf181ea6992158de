// Sweeping a figure's bodies from their current to their next poses and
// answering the hits with impulses.

#include "game/GameLocal.h"
#include "game/GameCVars.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"
#include "game/world/WorldSpawn.h"

// Finds how far each body with a clip mask can travel from its current to its next pose, then
// pushes whatever was struck. For each such body DetectCollisions has PrepareBodyCollision choose
// which of the figure's clip models take part and whether the world is passed over; a hit cuts the
// next pose back to the contact. The hits wait in collisions until the caller has swapped the
// states and hands them to ApplyCollisionImpulse, which therefore finds the contact pose in
// current.
zkEntity* zkPhysics_AF::PrepareBodyCollision(const zkAFBody* body) {
    zkEntity* passEntity = nullptr;
    if (selfCollision && body->fl.selfCollision && !af_skipSelfCollision.GetBool()) {
        for (int i = 0; i < bodies.Num(); i++) {
            if (bodies[i]->fl.selfCollision) {
                bodies[i]->clipModel->Enable();
            } else {
                bodies[i]->clipModel->Disable();
            }
        }
        body->clipModel->Disable();
        for (int i = 0; i < body->constraints.Num(); i++) {
            const zkAFConstraint* constraint = body->constraints[i];
            if (!constraint->fl.noCollision) {
                continue;
            }
            const zkAFBody* other = constraint->body1 == body ? constraint->body2 : constraint->body1;
            if (other != nullptr) {
                other->clipModel->Disable();
            } else {
                passEntity = gameLocal.worldEntity;
            }
        }
        return passEntity;
    }
    DisableClip();
    for (int i = 0; i < body->constraints.Num(); i++) {
        const zkAFConstraint* constraint = body->constraints[i];
        if (constraint->fl.noCollision && constraint->body2 == nullptr) {
            passEntity = gameLocal.worldEntity;
        }
    }
    return passEntity;
}

void zkPhysics_AF::DetectCollisions(float /*timeStep*/) {
    // The old hits go before the enableCollision test; otherwise a figure with collision turned
    // off would answer the hits of an earlier step again.
    while (collisions.Num() > 0) {
        collisions.RemoveIndex(collisions.Num() - 1);
    }
    if (!enableCollision) {
        return;
    }
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        if (body->clipMask != 0) {
            const zkEntity* passEntity = PrepareBodyCollision(body);
            // This leaves the turn between the two poses: from 10 to 30 degrees about one axis
            // gives 20. Its origin is the body's own origin, so the turn adds no travel to the
            // translation.
            zkRotation rotation = (body->current->worldAxis.Transpose() * body->next->worldAxis).ToRotation();
            rotation.SetOrigin(body->current->worldOrigin);
            AFCollision_t collision;
            if (gameLocal.clip.Motion(collision.trace, body->current->worldOrigin, body->next->worldOrigin, rotation,
                                      body->clipModel, body->current->worldAxis, body->clipMask, passEntity)) {
                body->next->worldOrigin = collision.trace.endpos;
                body->next->worldAxis = collision.trace.endAxis;
                collision.body = body;
                collisions.Append(collision);
            }
        }
        // Linking inside the loop means that later bodies are swept against the new poses of
        // earlier ones. Bodies with a zero clip mask are not swept but are still linked at their
        // next pose.
        body->clipModel->Link(gameLocal.clip, self, body->clipModel->GetId(), body->next->worldOrigin,
                              body->next->worldAxis);
    }
}

bool zkPhysics_AF::ApplyCollisionImpulse(float /*timeStep*/, zkAFBody* body, const traceResult_t& collision) {
    const int entityNum = collision.c.entityNum;
    // The range test comes before the array access. A hit on the figure itself gets no impulse and
    // cannot stop it.
    zkEntity* ent = entityNum >= 0 && entityNum < ENTITY_SLOT_COUNT ? gameLocal.entities[entityNum] : nullptr;
    if (ent == nullptr || ent == self) {
        return false;
    }
    impactInfo_t info;
    ent->GetImpactInfo(self, collision.c.contactId, collision.c.point, &info);

    const AFBodyState_t& state = *body->current;
    const zkVec3& n = collision.c.normal;
    // The centre of mass is stored in body space, so it is turned by the body's axis before the
    // lever arm is measured.
    const zkVec3 r = collision.c.point - (state.worldOrigin + body->centerOfMass * state.worldAxis);
    zkVec3 velocity = state.spatialVelocity.SubVec3(0) + state.spatialVelocity.SubVec3(1).Cross(r) - info.velocity;
    if (velocity * n > 0.0f) {
        velocity = n;
    }
    const zkMat3 inverseWorldInertia = state.worldAxis.Transpose() * body->inverseInertiaTensor * state.worldAxis;
    // At an approach speed of 10 and a bounciness of 0.5 the numerator is 1.5 * 10 = 15. With both
    // inverse masses 0.1 and no lever arms the denominator is 0.2, giving an impulse of 75 along
    // the normal.
    const float numerator = -(1.0f + body->bounciness) * (velocity * n);
    float denominator = body->inverseMass + ((inverseWorldInertia * r.Cross(n)).Cross(r) * n);
    // A zero inverse mass stands for something that does not yield, so it adds nothing to the
    // denominator.
    if (info.invMass != 0.0f) {
        denominator += info.invMass + ((info.invInertiaTensor * info.position.Cross(n)).Cross(info.position) * n);
    }
    const zkVec3 impulse = n * (numerator / denominator);
    ent->ApplyImpulse(self, collision.c.contactId, collision.c.point, -impulse);

    // The owner decides whether the hit stops the figure.
    return self != nullptr && self->Collide(collision, velocity);
}
