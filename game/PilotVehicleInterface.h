#ifndef GAME_PILOTVEHICLEINTERFACE_H
#define GAME_PILOTVEHICLEINTERFACE_H

// What a pilot holds of the vehicle it drives: the vehicle and the pilot,
// and where the vehicle seats its pilot. The player and the AI give their
// actor one before it enters a vehicle.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class wqVehicle;
class zkActor;

class wqPilotVehicleInterface {
public:
    // Keeps both and lets the vehicle take the pilot.
    void TakeControl(wqVehicle* vehicle, zkActor* pilot);
    // The vehicle lets the pilot go; the interface holds no vehicle afterwards.
    void ReleaseVehicle();
    // Whether the interface holds a vehicle that has a pilot.
    bool ControllingVehicle() const;
    // Where the vehicle seats its pilot; the pilot's own place without a vehicle.
    void GetPilotPosition(zkVec3& out) const;
    void GetPilotAxis(zkMat3& out) const;

    wqVehicle* GetVehicle() const;
    zkActor* GetPilot() const;

private:
    // Entity handles: a removed vehicle or pilot reads as none.
    int vehicleHandle = 0;
    int pilotHandle = 0;
};

#endif
