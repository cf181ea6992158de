#ifndef GAME_PHYSICS_ACTOR_PHYSICS_MONSTER_H
#define GAME_PHYSICS_ACTOR_PHYSICS_MONSTER_H

// The physics of non-player characters. The AI hands it a movement delta
// (or a velocity) for the next step, and the physics carries it out against
// the world: it walks on ground, steps up and down ledges no higher than
// the step height, slides along what blocks it, falls under gravity, flies
// when told to, follows a bind master and takes the velocity of movers that
// push it. It reports how the move went and comes to rest when there is
// nothing to do.

#include "game/physics/actor/Physics_Actor.h"

struct monsterState_t {
    int atRest;             // game time at which it came to rest; -1 while active
    bool onGround;
    zkVec3 origin;
    zkVec3 velocity;        // units per second
    zkVec3 localOrigin;     // relative to the bind master
    zkVec3 pushVelocity;    // given by pushers during the current step
};

enum monsterMoveResult_t : int {
    MOVE_RESULT_OK = 0,        // moved the whole way without touching anything (or no move)
    MOVE_RESULT_SLIDING = 1,   // slid along at least one surface
    MOVE_RESULT_BLOCKED = 2,   // three slides all blocked, or the blocker was an actor
    MOVE_RESULT_STEPPED = 3,   // stepped up or down onto a ledge
    MOVE_RESULT_FALLING = 4,   // in the air and moving down
};

class zkPhysics_Monster : public zkPhysics_Actor {
    ZK_CLASS_PROTOTYPE(zkPhysics_Monster)

public:
    static constexpr float DEFAULT_MAX_STEP_HEIGHT = 22.0f;
    static constexpr float DEFAULT_MIN_FLOOR_COSINE = 0.7f;
    static constexpr int MAX_SLIDE_PASSES = 3;
    static constexpr float OVERCLIP = 1.001f;
    // On the ground and rising faster than this, the monster moves through the air instead of by its animation.
    static constexpr float MAX_UPWARD_GROUND_SPEED = 1.0f;
    static constexpr float GROUND_CHECK_DEPTH = 0.25f;

    zkPhysics_Monster();

    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    int GetTime() const override;
    void GetImpactInfo(int bodyId, const zkVec3& point, impactInfo_t* info) const override;
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override;
    void Activate() override;
    void PutToRest() override;
    bool IsAtRest() const override { return current.atRest >= 0; }
    int GetRestStartTime() const override { return current.atRest; }
    void SaveState() override { saved = current; }
    void RestoreState() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) override;
    const zkVec3& GetLinearVelocity(int = 0) const override { return current.velocity; }
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int deltaTime) override;
    const zkVec3& GetPushedLinearVelocity(int = 0) const override { return current.pushVelocity; }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Slides the shape from start by delta, clipping the move and the
    // velocity against what it hits; start and velocity are updated.
    virtual monsterMoveResult_t SlideMove(zkVec3& start, zkVec3& velocity, const zkVec3& delta);

    // The movement for the next step; a non-zero one wakes the object.
    void SetDelta(const zkVec3& newDelta);
    const zkVec3& GetDelta() const { return delta; }
    void SetMaxStepHeight(float height) { maxStepHeight = height; }
    void SetFly(bool value) { fly = value; }
    void SetUseVelocityMove(bool value) { useVelocityMove = value; }
    void SetForceDeltaMove(bool value) { forceDeltaMove = value; }
    void DisableImpact() { noImpact = true; }
    monsterMoveResult_t GetMoveResult() const { return moveResult; }
    zkEntity* GetSlideMoveEntity() const { return blockingEntity; }
    bool OnGround() const { return current.onGround; }
    // Looks just below the shape along gravity for floor; tells the owner
    // of a landing and nudges a movable floor.
    void CheckGround(monsterState_t& state);
    // A slide that steps up onto or down onto ledges no higher than the step height.
    monsterMoveResult_t StepMove(zkVec3& start, zkVec3& velocity, const zkVec3& delta);

    const monsterState_t& GetState() const { return current; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    // The shape linked at the current origin with its own axis.
    void RelinkAtOrigin();
    // The world-bounds check at the end of a step: a warning, then rest.
    void CheckOutsideWorld(bool warn);
    // Clips the vector against the plane of the normal, overbouncing a little.
    static void ClipAgainst(zkVec3& vector, const zkVec3& normal);
    // One step through the air by the velocity: off the ground while rising, falling while
    // going down, sliding along what it runs into. Gravity is the caller's.
    void AirMove(float upSpeed, float dt);
    // The move of a step on the ground: the velocity over the step when moving by velocity,
    // otherwise the velocity of the delta given.
    void TakeGroundMove(float dt);

    monsterState_t current;
    monsterState_t saved;
    float maxStepHeight = DEFAULT_MAX_STEP_HEIGHT;
    float minFloorCosine = DEFAULT_MIN_FLOOR_COSINE;
    zkVec3 delta = vec3Zero;
    bool forceDeltaMove = false;
    bool fly = false;
    bool useVelocityMove = false;
    bool noImpact = false;
    monsterMoveResult_t moveResult = MOVE_RESULT_OK;
    zkEntity* blockingEntity = nullptr;
};

#endif
