/*
 * Links a pilot to its vehicle by entity handles that are looked up again at each use. TakeControl
 * stores both handles, ReleaseVehicle drops the vehicle's, and the position and axis queries ask
 * the vehicle first and the pilot second.
 */
#include "game/PilotVehicleInterface.h"

#include "game/Actor.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/standins/WorldObjects.h"

void wqPilotVehicleInterface::TakeControl(wqVehicle* vehicle, zkActor* pilot) {
    // Both handles are stored before AcceptPilot runs, so code it reaches through this interface
    // already finds vehicle and pilot.
    vehicleHandle = gameLocal.GetSpawnId(vehicle);
    pilotHandle = gameLocal.GetSpawnId(pilot);
    if (vehicle != nullptr) {
        vehicle->AcceptPilot(pilot);
    }
}

void wqPilotVehicleInterface::ReleaseVehicle() {
    wqVehicle* vehicle = GetVehicle();
    if (vehicle != nullptr) {
        vehicle->EjectPilot();
    }
    // Just the vehicle is forgotten; GetPilot still answers.
    vehicleHandle = 0;
}

bool wqPilotVehicleInterface::ControllingVehicle() const {
    const wqVehicle* vehicle = GetVehicle();
    return vehicle != nullptr && vehicle->GetPilot() != nullptr;
}

void wqPilotVehicleInterface::GetPilotPosition(zkVec3& out) const {
    const wqVehicle* vehicle = GetVehicle();
    // With neither vehicle nor pilot, out is left as the caller set it.
    if (vehicle != nullptr) {
        vehicle->GetPilotPosition(out);
    } else if (const zkActor* pilot = GetPilot(); pilot != nullptr) {
        out = pilot->GetPhysics()->GetOrigin();
    }
}

void wqPilotVehicleInterface::GetPilotAxis(zkMat3& out) const {
    const wqVehicle* vehicle = GetVehicle();
    if (vehicle != nullptr) {
        vehicle->GetPilotAxis(out);
    } else if (const zkActor* pilot = GetPilot(); pilot != nullptr) {
        out = pilot->GetAxis();
    }
}

wqVehicle* wqPilotVehicleInterface::GetVehicle() const {
    zkEntity* ent = gameLocal.EntityForHandle(vehicleHandle);
    // The type test must precede the cast, as the handle yields a plain entity.
    return ent != nullptr && ent->IsType(wqVehicle::Type) ? static_cast<wqVehicle*>(ent) : nullptr;
}

zkActor* wqPilotVehicleInterface::GetPilot() const {
    zkEntity* ent = gameLocal.EntityForHandle(pilotHandle);
    return ent != nullptr && ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent) : nullptr;
}
