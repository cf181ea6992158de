#ifndef GAME_PHYSICS_ACTOR_PHYSICS_DELTA_H
#define GAME_PHYSICS_ACTOR_PHYSICS_DELTA_H

// Moves an entity by explicit per-step displacements that its owner
// computes (an animation-driven carrier feeds it one each frame). Each step
// sweeps the shape by the displacement, lets the owner decide whether a hit
// counts, and stops at the hit or passes through.

#include "game/physics/actor/Physics_Actor.h"

class wqPhysics_Delta : public zkPhysics_Actor {
    ZK_CLASS_PROTOTYPE(wqPhysics_Delta)

public:
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void Activate() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;

    // The displacement for the next step, replacing any queued one; a non-zero one wakes the owner.
    void SetDelta(const zkVec3& newDelta);
    const zkVec3& GetDelta() const { return delta; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    zkVec3 delta = vec3Zero;
};

#endif
