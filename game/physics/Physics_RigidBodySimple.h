#ifndef GAME_PHYSICS_PHYSICS_RIGIDBODYSIMPLE_H
#define GAME_PHYSICS_PHYSICS_RIGIDBODYSIMPLE_H

// A rigid body that translates under forces, friction and collisions but
// never turns by itself (the harvester mine): its derivatives leave the
// orientation and the angular momentum alone, so angular friction and
// torque do nothing. Collision impulses and contact friction still change
// its angular momentum, which still enters the velocity at contact points.
// Everything else, the save record and the snapshot included, is the rigid
// body's.

#include "game/physics/Physics_RigidBody.h"

class wqPhysics_RigidBodySimple : public zkPhysics_RigidBody {
    ZK_CLASS_PROTOTYPE(wqPhysics_RigidBodySimple)

public:
    wqPhysics_RigidBodySimple();

    int Integrate(float deltaTime, rbState_t& next) override;

    static void ComputeDerivatives(float t, const void* clientData, const float* state, float* derivatives);
};

#endif
