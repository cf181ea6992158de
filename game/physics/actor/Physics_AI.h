#ifndef GAME_PHYSICS_ACTOR_PHYSICS_AI_H
#define GAME_PHYSICS_ACTOR_PHYSICS_AI_H

// The physics of the game's monsters: the monster physics under arbitrary
// gravity. After every move the shape turns to the current up direction,
// so monsters walk on walls and ceilings inside gravity zones; the ground
// is checked after the move; slides push light entities out of the way; a
// tractor beam's hold counts as flying; gravity and stepping can be
// switched off together; and a second step move tries a world-up and a
// world-down step, sticking to the direction it chose last time.

#include "game/physics/actor/Physics_Monster.h"

class wqPhysics_AI : public zkPhysics_Monster {
    ZK_CLASS_PROTOTYPE(wqPhysics_AI)

public:
    static constexpr int NO_STEP_DIRECTION = 1000;
    static constexpr float FORCE_TIME_STEP = 0.016666668f;
    // The pushes of a slide: only moveables, never what it stands on, and the pusher's own move clipped.
    static constexpr int SLIDE_PUSH_FLAGS = 7;

    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    // The mass divides the impulse; DisableImpact does not stop it.
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override;
    // A force acts for one sixtieth of a second.
    void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) override;
    void SetGravity(const zkVec3& newGravity) override;
    void SetMaster(zkEntity* master, bool orientated = true) override;
    monsterMoveResult_t SlideMove(zkVec3& start, zkVec3& velocity, const zkVec3& delta) override;

    // Tries a world-up and a world-down step and keeps the farthest, staying
    // with the direction taken last time while it gives any move.
    virtual monsterMoveResult_t StepMove(zkVec3& start, zkVec3& velocity, const zkVec3& delta);

    void SetUseGravity(bool value) { useGravity = value; }
    bool UsesGravity() const { return useGravity; }
    void SetAlignToGravity(bool value) { alignToGravity = value; }
    // The spawn yaw relative to the master's axis, taken when bound.
    const zkMat3& GetBindSpawnAxis() const { return bindSpawnAxis; }
    // The last entity other than the world that a slide ran into, null when gone.
    zkEntity* GetSlideEntity() const;
    int GetLastStepDirection() const { return lastStepDirection; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    // Follows the master; false once neither the master nor its turn moves.
    bool FollowMaster(float dt);
    // Turns the shape towards the up direction of the current gravity.
    void TurnToGravity();
    // Pushes the entity hit by the slide along the move when the hit is head-on enough.
    bool TryPushAlong(traceResult_t& trace, const zkVec3& start, const zkVec3& move, const zkVec3& velocity);

    zkMat3 bindSpawnAxis = mat3Identity;
    int lastStepDirection = NO_STEP_DIRECTION;
    int slideEntityHandle = 0;
    bool useGravity = true;
    bool alignToGravity = false;
};

#endif
