#ifndef GAME_SPECIFIC_VEHICLES_DOCK_H
#define GAME_SPECIFIC_VEHICLES_DOCK_H

// The places where vehicles dock. A dock owns a docking zone in front of it
// that tells it who comes, stays and goes; the dock decides which vehicles it
// takes and holds them. Docks and vehicles know each other only by entity
// handle. Every dock is of a concrete kind: asked for by name, the game stops.
//
// The dock keeps its zone's handle in its own save record, so that a restored
// dock still names its zone to clients and to its subclasses.

#include "baselib/math/Matrix.h"
#include "game/entity/Entity.h"

class wqDockingZone;
class wqForce_Converge;
class wqShuttle;
class wqVehicle;

class wqDock : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDock)

public:
    // The looping sound of a dock while it holds a vehicle.
    static constexpr int CHANNEL_LOOPER = 23;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- what the docking zone and the docked vehicle ask, in this order ----
    virtual bool IsDockableVehicle(zkEntity* entity) = 0;
    virtual void EntityEntered(zkEntity* entity) = 0;
    virtual void EntityInside(zkEntity* entity) = 0;
    virtual void EntityLeft(zkEntity* entity) = 0;
    virtual void ReleaseVehicle(wqVehicle* vehicle) = 0;
    virtual bool IsLocked() const { return locked; }
    virtual bool CanExitLocked() const { return canExitLocked; }
    virtual bool IsUnlocked() const = 0;
    virtual bool AllowsFiring() const = 0;
    virtual bool CanExit() const = 0;
    virtual void AlignToVehicle(const zkMat3& vehicleAxis) = 0;
    virtual bool IsRechargeStation() const = 0;
    virtual void Event_PostSpawn();
    virtual void LockVehicle() = 0;
    virtual void Unlock() = 0;

    // A docking zone of "dockingzonemins".."dockingzonemaxs" in the dock's
    // frame, bound to the dock with its orientation and reporting to it.
    wqDockingZone* SpawnDockingZone();
    // The dock's own docking zone while it lives, else null.
    wqDockingZone* GetDockingZone() const;

    // The dock a handle names while it is a live dock, else null.
    static wqDock* ForHandle(int handle);

protected:
    // The point at the offset in the dock's frame.
    zkVec3 FramePoint(const zkVec3& offset) const;
    // Pulls the held body's origin to the point at the offset, for this frame.
    void PullTowards(wqForce_Converge& force, const zkVec3& offset) const;
    // A shuttle that left the zone or was let go: one fewer inside, never below none.
    static void CountLeaving(int& occupantCount) { occupantCount = occupantCount > 0 ? occupantCount - 1 : 0; }
    // The entity as a shuttle, or null.
    static wqShuttle* AsShuttle(zkEntity* entity);

    // The terms every dock reads from the same keys: what a docked shuttle is
    // given at each recharge, whether it is locked in on entry and whether its
    // pilot may leave while it is locked. Each kind of dock writes them in its
    // own save record, where that record has always kept them.
    void ReadDockingTerms();

    int dockingZone = 0;
    int amountHealth = 0;
    int amountPower = 0;
    bool locked = false;
    bool lockOnEntry = false;
    bool canExitLocked = false;

private:
    void Event_Activate(zkEntity* /*activator*/) { Unlock(); }
};

#endif
