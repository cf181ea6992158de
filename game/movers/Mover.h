#ifndef GAME_MOVER_H
#define GAME_MOVER_H

// The script-driven mover: a brush or model whose origin and angles scripts
// change (move to an entity, a position or along a direction, rotate, bob,
// sway, follow a spline) with optional acceleration and deceleration. It
// never moves itself: it programs its parametric physics one stage at a
// time, and the physics run tells it when a stage ended ("<reachedpos>",
// "<reachedang>"). Script threads may wait until a motion has finished.

#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics_Parametric.h"

class zkMover : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMover)

public:
    // Stages of a move or rotation; the stored stage is the one that starts when the running one ends.
    enum moveStage_t { ACCELERATION_STAGE, LINEAR_STAGE, DECELERATION_STAGE, FINISHED_STAGE };
    enum moverCommand_t { MOVER_NONE, MOVER_ROTATING, MOVER_MOVING, MOVER_SPLINE };

    // The phases a translation or a rotation runs through, and its stage.
    struct motionPhases_t {
        int stage = 0;
        int acceleration = 0;  // ms
        int movetime = 0;      // ms of the linear phase
        int deceleration = 0;  // ms
    };
    struct moveState_t : motionPhases_t {
        zkVec3 dir = vec3Zero; // velocity, units per second
    };
    struct rotationState_t : motionPhases_t {
        zkAngles rot = zkAngles(0.0f, 0.0f, 0.0f);  // degrees per second
    };

    zkMover();

    virtual void DoneMoving();
    virtual void DoneRotating();
    virtual void BeginMove(zkThread* thread = nullptr);
    virtual void BeginRotation(zkThread* thread, bool stopWhenDone);

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Hide() override;
    void Show() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Sets "movestate" on the GUIs of the GUI targets and on the mover's own.
    void SetGuiStates(const char* state);

    const moveState_t& GetMoveState() const { return move; }
    const rotationState_t& GetRotationState() const { return rot; }
    int GetMoveTime() const { return moveTime; }
    int GetLastCommand() const { return lastCommand; }
    const zkPhysics_Parametric& GetParametricPhysics() const { return physicsObj; }

protected:
    static int SnapTime(int ms);
    // Plays the sound of a stage that begins.
    void UpdateMoveSound(int stage);
    void UpdateRotationSound(int stage) { UpdateMoveSound(stage); }
    void StopMoveSounds();
    void ReleaseWaitingRotation();
    // The acceleration and deceleration times snapped to game frames, the move
    // time changed by what snapping added or took.
    void SnapPhaseTimes(int& at, int& dt);
    // The two phases scaled into the move time when they do not fit; the stage the motion starts in.
    int PlanPhases(int& at, int& dt) const;
    // Sets the phases of a motion that starts in `stage` and fills the move time.
    void SetPhases(motionPhases_t& phases, int stage, int at, int dt) const;
    // The stage that follows the one that has just begun.
    static int NextStage(const motionPhases_t& phases);
    // Knots spread evenly over the total time and shifted to begin at start.
    static void RetimeSpline(zkCurve_Spline<zkVec3>* spline, int start, int total);

    zkPhysics_Parametric physicsObj;
    moveState_t move;
    rotationState_t rot;
    int moveThread = 0;
    int rotateThread = 0;
    zkAngles destAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles angleDelta = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 destPosition = vec3Zero;
    zkVec3 moveDelta = vec3Zero;
    float moveSpeed = 0.0f;
    int moveTime = 0;
    int decelTime = 0;
    int accelTime = 0;
    bool stopRotation = false;
    bool useSplineAngles = true;
    int lastCommand = MOVER_NONE;
    float damage = 0.0f;
    int areaPortal = 0;
    zkList<int> guiTargets;
    int splineEntity = 0;  // entity handle of the entity whose spline is followed

private:
    void FindGuiTargets();
    void Event_FindGuiTargets() { FindGuiTargets(); }
    void Event_SetCallback();
    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);
    void Event_UpdateMove();
    void Event_UpdateRotation();
    void Event_PostRestore(int start, int total, int accel, int decel, int useSplineAng);
    void Event_StopMoving();
    void Event_StopRotating();
    void Event_SetMoveSpeed(float speed);
    void Event_SetMoveTime(float time);
    void Event_SetAccelerationTime(float time);
    void Event_SetDecelerationTime(float time);
    void Event_MoveTo(zkEntity* ent);
    void Event_MoveToPos(const zkVec3* pos);
    void Event_MoveDir(float angle, float distance);
    void Event_MoveAccelerateTo(float speed, float time);
    void Event_MoveDecelerateTo(float speed, float time);
    void Event_RotateDownTo(int axis, float angle);
    void Event_RotateUpTo(int axis, float angle);
    void Event_RotateTo(const zkVec3* angles);
    void Event_RotateToWorld(const zkVec3* angles);
    void Event_Rotate(const zkVec3* speed);
    void Event_RotateOnce(const zkVec3* angles);
    void Event_Bob(float speed, float phase, const zkVec3* depth);
    void Event_Sway(float speed, float phase, const zkVec3* depth);
    void Event_OpenPortal();
    void Event_ClosePortal();
    void Event_IgnoreSound(const char*) {}
    void Event_InitGuiTargets() { SetGuiStates("1"); }
    void Event_EnableSplineAngles() { useSplineAngles = true; }
    void Event_DisableSplineAngles() { useSplineAngles = false; }
    void Event_RemoveInitialSplineAngles();
    void Event_StartSpline(zkEntity* splineEnt);
    void Event_StopSpline();
    void Event_Activate(zkEntity* activator);
    void Event_IsMoving();
    void Event_IsRotating();

    zkVec3 DirectionForCode(float angle) const;
    void SetGuiState(const char* key, const char* value) const;
};

#endif
