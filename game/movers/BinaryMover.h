#ifndef GAME_BINARYMOVER_H
#define GAME_BINARYMOVER_H

// The two-position mover: a brush that travels between position 1 and
// position 2 and rests at either end. Pieces sharing a "team" key move
// together: the first one spawned leads (the move master) and the others
// hang on its activate chain; every command goes to the master, which puts
// all pieces into the same state at the same time.

#include "game/entity/Entity.h"
#include "game/physics/Physics_Parametric.h"

class zkMover_Binary : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMover_Binary)

public:
    enum moverState_t { MOVER_POS1 = 0, MOVER_POS2 = 1, MOVER_1TO2 = 2, MOVER_2TO1 = 3 };

    zkMover_Binary();
    ~zkMover_Binary() override;

    virtual void GoToPos1();
    virtual void GoToPos2();
    virtual void UseMover(zkEntity* activator);

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void BeforeBind(zkEntity* master) override;
    void AfterBind() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // EnterState on this piece and every piece after it on the activate chain.
    void SetTeamState(int state, int time);
    void EnterState(int state, int time);
    void SetupBySpeed(const zkVec3& pos1, const zkVec3& pos2, float speed, float accelSeconds, float decelSeconds);
    void SetupByTime(const zkVec3& pos1, const zkVec3& pos2, float seconds, float accelSeconds,
                     float decelSeconds);
    zkEntity* GetActivator() const;
    void SetTeamBlocked(bool value);
    // "movestate" on the GUI targets of this piece and of every piece after it.
    void SetMoveStateGui(const char* value);
    // The state's sound on channel 3; only the move master plays it.
    void PlayStateSound(int state);
    // Enabled on the master and every piece of its chain.
    void SetTeamEnabled(bool value);

    int GetMoverState() const { return moverState; }
    zkMover_Binary* GetMoveMaster() const { return moveMaster; }
    zkMover_Binary* GetActivateChain() const { return activateChain; }
    bool IsEnabled() const { return enabled; }
    bool IsBlocked() const { return blocked; }
    float GetWait() const { return wait; }
    int GetDuration() const { return duration; }
    int GetAccelerationTime() const { return accelTime; }
    int GetDecelerationTime() const { return decelTime; }
    const zkVec3& GetPosition1() const { return pos1; }
    const zkVec3& GetPosition2() const { return pos2; }
    const zkStr& GetTeamName() const { return team; }
    const zkPhysics_Parametric& GetParametricPhysics() const { return physicsObj; }
    int GetAreaPortal() const { return areaPortal; }
    int GetMoveThread() const { return moveThread; }

protected:
    // The first step of a use: a team member hands it to its master and a disabled mover
    // ignores it. True, with the activator noted, when this mover acts on it.
    bool AcceptUse(zkEntity* activator);
    void Event_Reached_BinaryMover();
    // The end of a move at position 1 or 2: the waiting script thread goes on, the state is
    // entered and the GUI targets show the position.
    void ArriveAt(int position);
    // Cancels every piece's pending return and posts a new one after the delay.
    void ScheduleTeamReturn(float delaySeconds);
    void CancelTeamReturn();
    // Sets blocked := false on the master and every piece of its chain.
    void ClearTeamBlocked();
    bool HasToggle() const;

    zkVec3 pos1 = vec3Zero;
    zkVec3 pos2 = vec3Zero;
    int moverState = MOVER_POS1;
    zkMover_Binary* moveMaster = nullptr;
    zkMover_Binary* activateChain = nullptr;
    int reserved[5] = {};
    float wait = 0.0f;
    float damage = 0.0f;
    int duration = 0;
    int accelTime = 0;
    int decelTime = 0;
    int activatorHandle = 0;
    int stateStartTime = 0;
    zkStr team;
    bool enabled = false;
    int moveThread = 0;
    int updateStatus = 0;
    zkList<zkStr> buddies;
    zkPhysics_Parametric physicsObj;
    int areaPortal = 0;
    bool blocked = false;
    zkList<int> guiTargets;

private:
    void JoinMoveTeam();
    void LeaveMoveTeam();
    void CenterTeamSoundOrigin();
    void FindGuiTargets();
    // Turns the travel back towards the other end with the time already travelled.
    void ReverseTravel(int newState);
    void ClearInterpolation();
    void SetupTravel(const zkVec3& position1, const zkVec3& position2, int travelMs, float accelSeconds,
                     float decelSeconds);

    void Event_FindGuiTargets() { FindGuiTargets(); }
    void Event_SetCallback();
    void Event_ReturnToPos1();
    void Event_Use_BinaryMover(zkEntity* activator) { UseMover(activator); }
    void Event_MatchActivateTeam(int state, int time) { SetTeamState(state, time); }
    void Event_Enable() { SetTeamEnabled(true); }
    void Event_Disable() { SetTeamEnabled(false); }
    void Event_OpenPortal();
    void Event_ClosePortal();
    void Event_InitGuiTargets();
};

// A blocked mover's answer to what blocks it: "damage_moverCrush" scaled by the damage when that is
// above 0, then the blocker learns which mover it blocked.
void CrushBlockingEntity(zkEntity* mover, zkEntity* blocker, float damage);

extern const zkEventDef EV_ReturnToPos1;
extern const zkEventDef EV_MatchTeam;
extern const zkEventDef EV_BinaryOpenPortal;
extern const zkEventDef EV_BinaryClosePortal;
extern const zkEventDef EV_BinaryInitGuiTargets;

#endif
