/*
 * Supplies what the kinds of dock share: making the docking zone, turning handles into typed
 * pointers and pulling a held body to a point in the dock's frame. Spawn posts an event instead of
 * making the zone at once, and the handler stores the handle of the zone it spawned. Dock and zone
 * then find each other by handle, and each lookup yields null once the other is gone.
 */
#include "game/specific/vehicles/Dock.h"

#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/forces/Force_Converge.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/vehicles/DockingZone.h"
#include "game/specific/vehicles/Shuttle.h"

extern const zkEventDef EV_Activate;

// The events forward to the virtual operations, so each kind of dock gives them their meaning.
ZK_ABSTRACT_DECLARATION(zkEntity, wqDock)
    ZK_EVENT(EV_WqLockVehicleInDock, wqDock::LockVehicle)
    ZK_EVENT(EV_WqUnlockDock, wqDock::Unlock)
    ZK_EVENT(EV_Activate, wqDock::Event_Activate)
    ZK_EVENT(EV_PostSpawn, wqDock::Event_PostSpawn)
ZK_END_CLASS

void wqDock::Spawn() {
    // Clients get their docking zones from the server.
    if (!gameLocal.isClient) {
        PostEventMS(&EV_PostSpawn, 0);
    }
}

// Nothing in this class calls it, so a derived dock has to do so itself; until then the fields
// keep their defaults of zero and false.
void wqDock::ReadDockingTerms() {
    amountHealth = spawnArgs.GetInt("amounthealth", "0");
    amountPower = spawnArgs.GetInt("amountpower", "0");
    canExitLocked = spawnArgs.GetInt("canExitLocked", "0") != 0;
    lockOnEntry = spawnArgs.GetInt("lockOnEntry", "0") != 0;
}

void wqDock::Event_PostSpawn() { dockingZone = gameLocal.HandleOf(SpawnDockingZone()); }

wqDockingZone* wqDock::SpawnDockingZone() {
    zkVec3 mins = vec3Zero;
    zkVec3 maxs = vec3Zero;
    // Without these keys both corners stay at zero and the zone has no extent.
    spawnArgs.GetVector("dockingzonemins", "0 0 0", mins);
    spawnArgs.GetVector("dockingzonemaxs", "0 0 0", maxs);
    zkDict args;
    // Origin and rotation are the dock's placement in the world, while mins and maxs stay relative
    // to it.
    args.Set("origin", GetPhysics()->GetOrigin().ToString());
    args.Set("mins", mins.ToString());
    args.Set("maxs", maxs.ToString());
    args.Set("rotation", GetPhysics()->GetAxis().ToString());
    zkEntity* ent = gameLocal.SpawnEntityType(wqDockingZone::Type, &args);
    if (ent == nullptr) {
        return nullptr;
    }
    auto* zone = static_cast<wqDockingZone*>(ent);
    zone->Bind(this, true);
    // The zone's Spawn clears its dock, so the dock can be named only after the zone has been
    // spawned.
    zone->SetDock(this);
    return zone;
}

wqDock* wqDock::ForHandle(int handle) {
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    return ent != nullptr && ent->IsType(wqDock::Type) ? static_cast<wqDock*>(ent) : nullptr;
}

zkVec3 wqDock::FramePoint(const zkVec3& offset) const {
    // The offset counts along the rows of the axis: (10, 0, 0) lies 10 units along the dock's
    // forward direction, however the dock is turned.
    return GetPhysics()->GetOrigin() + offset * GetPhysics()->GetAxis();
}

void wqDock::PullTowards(wqForce_Converge& force, const zkVec3& offset) const {
    // The target is worked out anew at each call, so a body held by a moving dock follows it.
    force.SetTarget(FramePoint(offset));
    force.Evaluate(gameLocal.time);
}

wqShuttle* wqDock::AsShuttle(zkEntity* entity) {
    return entity != nullptr && entity->IsType(wqShuttle::Type) ? static_cast<wqShuttle*>(entity) : nullptr;
}

wqDockingZone* wqDock::GetDockingZone() const {
    zkEntity* ent = gameLocal.EntityForHandle(dockingZone);
    return ent != nullptr && ent->IsType(wqDockingZone::Type) ? static_cast<wqDockingZone*>(ent) : nullptr;
}

void wqDock::Save(zkSaveGame* savefile) const { savefile->WriteInt(dockingZone); }

void wqDock::Restore(zkRestoreGame* savefile) { savefile->ReadInt(dockingZone); }
