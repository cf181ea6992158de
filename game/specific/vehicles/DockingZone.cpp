/*
 * Passes what happens in the zone on to its dock, which is looked up by handle for each report.
 * AcceptsEntity filters what counts as being in the zone, and the three entity methods hand the
 * rest over unchanged. Snapshots carry the dock's handle, so a client's zone learns which dock it
 * serves.
 */
#include "game/specific/vehicles/DockingZone.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/Shuttle.h"

ZK_CLASS_DECLARATION(wqZone, wqDockingZone)
ZK_END_CLASS

void wqDockingZone::Spawn() {
    // This would wipe a dock named earlier, so SetDock must follow spawning.
    dock = 0;
    entityFlags.networkSync = true;
}

void wqDockingZone::SetDock(zkEntity* newDock) { dock = gameLocal.HandleOf(newDock); }

wqDock* wqDockingZone::GetDock() const { return wqDock::ForHandle(dock); }

void wqDockingZone::EntityEntered(zkEntity* entity) {
    if (wqDock* owner = GetDock()) {
        owner->EntityEntered(entity);
    }
}

void wqDockingZone::EntityLeft(zkEntity* entity) {
    if (wqDock* owner = GetDock()) {
        owner->EntityLeft(entity);
    }
}

void wqDockingZone::EntityInside(zkEntity* entity) {
    if (wqDock* owner = GetDock()) {
        owner->EntityInside(entity);
    }
}

bool wqDockingZone::AcceptsEntity(zkEntity* entity) {
    if (entity == nullptr) {
        return false;
    }
    wqDock* owner = GetDock();
    if (owner != nullptr && owner->IsDockableVehicle(entity)) {
        return true;
    }
    // Actors able to pilot a shuttle are taken even if the dock does not call them dockable, or if
    // there is no dock.
    return entity->IsType(zkActor::Type) && wqShuttle::CanPilotShuttle(entity);
}

void wqDockingZone::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    // ReadFromSnapshot must read the same fields in this order and with this width.
    msg.WriteBits(dock, HANDLE_BITS);
}

// A server's handle is taken only when it names a live dock here; any other
// value leaves the zone reporting to the dock it has.
void wqDockingZone::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    // The bits are read even if the handle is then ignored, to keep the message in step. A dock
    // that does not exist here yet is picked up by a later snapshot that names it again.
    const int received = msg.ReadBits(HANDLE_BITS);
    if (received != dock && wqDock::ForHandle(received) != nullptr) {
        dock = received;
    }
}

void wqDockingZone::Save(zkSaveGame* savefile) const { savefile->WriteInt(dock); }

void wqDockingZone::Restore(zkRestoreGame* savefile) { savefile->ReadInt(dock); }
