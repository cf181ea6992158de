#ifndef GAME_PHYSICS_PHYSICS_VEHICLE_H
#define GAME_PHYSICS_PHYSICS_VEHICLE_H

// The body of the game's vehicles: a simple rigid body (no turning by
// itself) that slides along what it hits instead of stopping at it, with
// up to three sub-moves a step. Its snapshot is the rigid body's, so either
// kind reads what the other wrote.

#include "game/physics/Physics_RigidBodySimple.h"

class wqPhysics_Vehicle : public wqPhysics_RigidBodySimple {
    ZK_CLASS_PROTOTYPE(wqPhysics_Vehicle)

public:
    static constexpr int MAX_SLIDE_MOVES = 3;

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool CheckForCollisions(float deltaTime, rbState_t& next, traceResult_t& collision) override;
    // Stores the three frictions without the 0..1 check.
    virtual void SetFrictionDirect(float linear, float angular, float contact);

private:
    // Slides from the current position by the move; collision keeps the first hit.
    void SlideTranslation(const zkVec3& move, traceResult_t& collision);
};

#endif
