#ifndef GAME_PHYSICS_ACTOR_PHYSICS_PLAYER_H
#define GAME_PHYSICS_ACTOR_PHYSICS_PLAYER_H

// The physics of a character that a person steers. Each game tic the owner
// hands over the tic's user command, view angles, speeds and heights; the
// evaluation then tests the ground, ladders and water, sizes the box for
// standing, crouching or lying dead, runs the movement timers and moves in
// one of the movement modes (air, walk, ladder, water, water jump, noclip,
// spectator, dead). Every mode ends in the slide move, which carries the box
// through the world, steps up and down stairs and pushes loose objects.
//
// Every direction is taken relative to the gravity vector, so the same code
// walks on floors, walls and ceilings once the gravity is turned. The modes
// live in Physics_PlayerMoves.cpp; this file's implementation holds the
// state, the evaluation order, the ground tests, binding, saving and
// snapshots.

#include "baselib/math/Angles.h"
#include "framework/input/UsercmdGen.h"
#include "game/physics/actor/Physics_Actor.h"
#include "renderer/material/ContentsFlags.h"

class zkMaterial;

// Movement types: how the next move treats the player.
enum playerMovementType_t : int {
    PM_NORMAL = 0,      // ground, ladder and water tests pick the mode
    PM_DEAD = 1,        // no input; box at pm_deadheight; slows to rest while walking
    PM_SPECTATOR = 2,   // flies through the world with clipping
    PM_FREEZE = 3,      // nothing moves, the timers stand still
    PM_NOCLIP = 4,      // flies through everything
};

// Bits of the movement flags.
enum playerMovementFlag_t : int {
    PMF_CROUCHED = 0x01,        // set by an up move below 0 off ladders or ForceCrouch; cleared by standing up
    PMF_JUMPED = 0x02,          // set by the jump; cleared at the start of every move
    PMF_STEPPED_UP = 0x04,      // set by the slide move; cleared at the start of every move
    PMF_STEPPED_DOWN = 0x08,    // set by the slide move; cleared at the start of every move
    PMF_JUMP_HELD = 0x10,       // set by the jump; cleared by a move whose up move is below 10
    PMF_TIME_LAND = 0x20,       // hard-landing timer runs
    PMF_TIME_KNOCKBACK = 0x40,  // knockback timer runs (SetKnockBack)
    PMF_TIME_WATERJUMP = 0x80,  // water-jump timer runs
    PMF_ALL_TIMES = PMF_TIME_LAND | PMF_TIME_KNOCKBACK | PMF_TIME_WATERJUMP,
};

enum playerWaterLevel_t : int {
    WATERLEVEL_NONE = 0,
    WATERLEVEL_FEET = 1,
    WATERLEVEL_WAIST = 2,
    WATERLEVEL_HEAD = 3,
};

// The movement state, kept as the current and the saved one.
struct playerPState_t {
    zkVec3 origin = vec3Zero;           // world position, the clip model's origin
    zkMat3 axis = zkMat3(vec3Zero, vec3Zero, vec3Zero);             // orientation kept with the state (the box's axis in subclasses)
    zkMat3 localAxis = zkMat3(vec3Zero, vec3Zero, vec3Zero);        // orientation relative to the bind master
    zkVec3 velocity = vec3Zero;         // units per second
    zkVec3 localOrigin = vec3Zero;      // position relative to the bind master; the origin while unbound
    zkVec3 pushVelocity = vec3Zero;     // given by pushers since the last evaluation
    float stepUp = 0.0f;                // height stepped in the last move, positive up
    int movementType = PM_NORMAL;       // playerMovementType_t
    int movementFlags = 0;              // playerMovementFlag_t bits
    int movementTime = 0;               // milliseconds left on the running timer, 0 for none
};

class zkPhysics_Player : public zkPhysics_Actor {
    ZK_CLASS_PROTOTYPE(zkPhysics_Player)

public:
    // An up move at least this large jumps and keeps the jump held.
    static constexpr int JUMP_UPMOVE = 10;
    // In water the player moves at this share of his speed.
    static constexpr float SWIM_SCALE = 0.5f;
    // The fastest a climb moves the player up or down a ladder, in units a second.
    static constexpr float LADDER_SPEED = 100.0f;
    // Ground whose normal's up component is below this is too steep to walk on.
    static constexpr float MIN_WALK_NORMAL = 0.7f;
    // Rising and moving off the ground's plane faster than this leaves the ground.
    static constexpr float KICKOFF_SPEED = 10.0f;
    // Sides of the upright cylinder the player's box becomes with "pm_usecylinder".
    static constexpr int CYLINDER_SIDES = 8;
    // Pushing bodies of more mass than the free mass slows the player by the excess (at most the maximum)
    // over the divisor.
    static constexpr float PUSH_FREE_MASS = 20.0f;
    static constexpr float PUSH_MAX_MASS = 1000.0f;
    static constexpr float PUSH_MASS_DIVISOR = 1150.0f;

    // Counts the moves of every player physics object; the debug messages print it.
    static int moveCount;

    zkPhysics_Player();

    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    int GetTime() const override;
    void GetImpactInfo(int bodyId, const zkVec3& point, impactInfo_t* info) const override;
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override;
    bool IsAtRest() const override { return false; }
    int GetRestStartTime() const override { return -1; }
    void SaveState() override;
    void RestoreState() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) override;
    const zkVec3& GetLinearVelocity(int bodyId = 0) const override;
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int deltaTime) override;
    const zkVec3& GetPushedLinearVelocity(int bodyId = 0) const override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Starts the knockback timer unless a timer runs.
    virtual void SetKnockBack(int knockBackTime);
    // The velocity a jump adds; also returned.
    virtual zkVec3& GetJumpVelocity(zkVec3& out) const;
    virtual void AirMove();
    virtual void WalkMove();
    virtual void CheckGround();

    void SetPlayerInput(const userCommand_t& cmd, const zkAngles& newViewAngles);
    void SetSpeed(float newWalkSpeed, float newCrouchSpeed);
    void SetMaxStepHeight(float height) { maxStepHeight = height; }
    void SetMaxJumpHeight(float height) { maxJumpHeight = height; }
    void SetMovementType(int type) { current.movementType = type; }
    void SetDebugLevel(bool set) { debugLevel = set ? 1 : 0; }
    void ClearPushedVelocity() { current.pushVelocity.Zero(); }
    int GetWaterLevel() const { return waterLevel; }
    int GetWaterType() const { return waterType; }
    bool IsCrouching() const { return (current.movementFlags & PMF_CROUCHED) != 0; }
    bool HasJumped() const { return (current.movementFlags & PMF_JUMPED) != 0; }
    bool OnLadder() const { return ladder; }
    float GetStepUp() const { return current.stepUp; }

    // Read-only views of the state for the owner, the debug tools and tests.
    const playerPState_t& GetCurrentState() const { return current; }
    int GetMovementFlags() const { return current.movementFlags; }
    int GetMovementTime() const { return current.movementTime; }
    bool IsWalking() const { return walking; }
    bool HasGroundPlane() const { return groundPlane; }
    const traceResult_t& GetGroundTrace() const { return groundTrace; }
    const zkVec3& GetWishDirection() const { return wishDirection; }
    const zkVec3& GetLadderNormal() const { return ladderNormal; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    // One move of the time step: input, tests, box height, timers and the mode.
    void StepMovement(int msec);
    void UpdateWaterLevel();
    void CheckLadder();
    // A stuck position with no ground contact counts as standing on a flat world surface.
    void SetAllSolidGroundTrace(traceResult_t& trace, int contents);
    // The ground trace from the contacts: the first contact with the normalised sum of all normals.
    void GroundTraceFromContacts(const zkMat3& endAxis);
    // The hard-landing and water-jump rules of landing on walkable ground.
    void LandOnWalkableGround(bool hadGroundContacts);
    void UpdateBoxHeight();
    void RunMovementTimers();
    void RunMode();
    // Loads a box (or, when asked, an 8-sided cylinder) of the clip model's bounds with the new top.
    void LoadBoxWithTop(float top, bool cylinder);
    void LinkClipModelAtOrigin(const zkMat3& axis);

    // The movement modes and their building blocks.
    float CommandScale(const userCommand_t& cmd) const;
    void Accelerate(const zkVec3& wishDir, float wishSpeed, float accel);
    void ApplyFriction();
    void LadderMove();
    void WaterMove();
    void WaterJumpMove();
    void NoclipMove();
    void SpectatorMove();
    void DeadMove();
    bool CheckWaterJump();
    bool SlideMove(bool gravity, bool stepUp, bool stepDown, bool push);
    // The step-up attempt of a blocked sweep; true when the step went the whole way.
    bool TryStepUp(traceResult_t& trace, float& timeLeft, bool& stepped);
    void StepDown();
    // Clips the velocity (and the end velocity) against the planes met so far;
    // true when three planes squeeze the player to a stop.
    bool ClipAgainstPlanes(const zkVec3* planes, int numPlanes, zkVec3& endVelocity);
    // The sweep from start to end with the clip model, its mask and the owner as pass entity.
    void TraceBox(traceResult_t& trace, const zkVec3& start, const zkVec3& end) const;
    int PointContents(const zkVec3& point) const;
    zkVec3 WithoutGravity(const zkVec3& v) const { return v - gravityNormal * (v * gravityNormal); }
    zkVec3 GravityPart(const zkVec3& v) const { return gravityNormal * (v * gravityNormal); }
    bool OnSlickGround() const;
    bool IsLadderSurface(const traceResult_t& trace) const;

    playerPState_t current;
    playerPState_t saved;

    float walkSpeed = 0.0f;
    float crouchSpeed = 0.0f;
    float maxStepHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    int debugLevel = 0;

    userCommand_t command{};
    zkAngles viewAngles = zkAngles(0.0f, 0.0f, 0.0f);

    int frameMsec = 0;
    float frameTime = 0.0f;
    float playerSpeed = 0.0f;
    zkVec3 viewForward = vec3Zero;
    zkVec3 viewRight = vec3Zero;

    bool walking = false;
    bool groundPlane = false;
    const zkMaterial* groundMaterial = nullptr;

    bool ladder = false;
    zkVec3 ladderNormal = vec3Zero;

    int waterLevel = WATERLEVEL_NONE;
    int waterType = 0;

    zkVec3 wishDirection = vec3Zero;
};

// Clips the vector against a plane, overbouncing by 1.001 so that it leaves the plane.
void ClipVectorToPlane(zkVec3& v, const zkVec3& normal);

#endif
