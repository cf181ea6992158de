#ifndef GAME_ELEVATOR_H
#define GAME_ELEVATOR_H

// A lift car serving numbered floors. It carries an inner door team that
// rides along, opens and closes one door per floor, moves when a floor is
// asked for (GUI command "changefloor", script, activation or touch), shows
// the floor on status GUIs, and may pause at a floor or go back to a home
// floor after a while. Before moving it closes every door and waits until
// the inner door is shut.

#include "game/movers/Mover.h"

class zkDoor;
class zkLexer;

class zkElevator : public zkMover {
    ZK_CLASS_PROTOTYPE(zkElevator)

public:
    enum elevatorState_t { INIT = 0, IDLE = 1, WAITING_ON_DOORS = 2 };

    struct floorInfo_t {
        zkVec3 pos = vec3Zero;
        zkStr door;
        int floor = 0;
    };

    zkElevator() = default;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    bool AwaitsArrival() const override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    void DoneMoving() override;
    void BeginMove(zkThread* thread = nullptr) override;

    int GetState() const { return state; }
    int GetCurrentFloor() const { return currentFloor; }
    int GetPendingFloor() const { return pendingFloor; }
    int GetLastFloor() const { return lastFloor; }
    bool ControlsDisabled() const { return controlsDisabled; }
    const zkList<floorInfo_t>& GetFloors() const { return floorInfo; }

    // The named door's move master when it is a door, null otherwise.
    static zkDoor* FindDoor(const char* name);
    const floorInfo_t* FindFloor(int floor) const;

private:
    zkDoor* InnerDoor() const { return FindDoor(spawnArgs.GetString("innerdoor")); }
    void OpenFloorDoor(int floor);
    void OpenInnerDoor();
    void CloseAllDoors();
    void DisableAllDoors();
    void SetStatusGuis(const char* floorText);
    void SetMoveStateForFloor(int floor, const char* atFloorOne, const char* elsewhere);
    void RideInnerDoor(zkDoor* inner);

    void Event_Activate(zkEntity* activator);
    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);
    void Event_PostFloorArrival();
    void Event_GotoFloor(int floor);
    void Event_Touch(zkEntity* other, const traceResult_t* trace);

    int state = INIT;
    zkList<floorInfo_t> floorInfo;
    int currentFloor = 0;
    int pendingFloor = 0;
    int lastFloor = 0;
    bool controlsDisabled = false;
    float returnTime = 0.0f;
    int returnFloor = 0;
    int lastTouchTime = 0;
};

#endif
