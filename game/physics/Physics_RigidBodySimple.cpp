/*
 * Gives the rigid body a derivative function with no turning in it. The constructor hands it to
 * SetDerivatives, and the inherited step, sweep and contact code then runs around it unchanged.
 */
#include "game/physics/Physics_RigidBodySimple.h"

ZK_CLASS_DECLARATION(zkPhysics_RigidBody, wqPhysics_RigidBodySimple)
ZK_END_CLASS

wqPhysics_RigidBodySimple::wqPhysics_RigidBodySimple() { SetDerivatives(ComputeDerivatives); }

int wqPhysics_RigidBodySimple::Integrate(float deltaTime, rbState_t& next) {
    return zkPhysics_RigidBody::Integrate(deltaTime, next);
}

void wqPhysics_RigidBodySimple::ComputeDerivatives(float, const void* clientData, const float* state,
                                                   float* derivatives) {
    const auto* body = static_cast<const wqPhysics_RigidBodySimple*>(clientData);
    const auto* s = reinterpret_cast<const rbMotionState_t*>(state);
    auto* d = reinterpret_cast<rbMotionState_t*>(derivatives);
    d->position = body->inverseMass * s->linearMomentum;
    // A zero rate carries the orientation over the Euler step as it is.
    d->orientation.Zero();
    d->linearMomentum = -body->linearFriction * s->linearMomentum + body->current.externalForce;
    d->angularMomentum = vec3Zero;
}
