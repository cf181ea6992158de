#ifndef GAME_SPECIFIC_VEHICLES_SHUTTLETRANSPORT_H
#define GAME_SPECIFIC_VEHICLES_SHUTTLETRANSPORT_H

// A dock that carries a shuttle. It fades in when it spawns, takes the first
// piloted shuttle that flies into its zone and holds it at its shuttle point
// with a converge force (or, locked, binds it to itself), turns with the
// shuttle's heading while it is piloted and tops up its health and power on
// every zone update. Its pilot cannot leave by the fire buttons. A script
// fades it out and removes it.

#include "game/entity/EntityChannels.h"
#include "game/physics/forces/Force_Converge.h"
#include "game/specific/vehicles/Dock.h"

class wqShuttleTransport : public wqDock {
    ZK_CLASS_PROTOTYPE(wqShuttleTransport)

public:
    static constexpr int FADE_OUT_REMOVE_MS = 1000;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- dock operations ----
    bool IsDockableVehicle(zkEntity* entity) override;
    void EntityEntered(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;
    void EntityLeft(zkEntity* entity) override;
    void ReleaseVehicle(wqVehicle* vehicle) override;
    bool IsUnlocked() const override { return false; }
    bool AllowsFiring() const override { return allowFiring; }
    bool CanExit() const override { return false; }
    void AlignToVehicle(const zkMat3& vehicleAxis) override;
    bool IsRechargeStation() const override { return false; }
    void LockVehicle() override;
    void Unlock() override;

    // ---- entity overrides ----
    void ImmediateRemove() override;
    void Think() override;

    wqShuttle* GetDockedShuttle() const;
    const wqForce_Converge& GetDockingForce() const { return dockingForce; }
    int GetOccupantCount() const { return occupantCount; }

private:
    void Dock(wqShuttle* shuttle);
    void Release();
    void Event_FadeOutTransporter();

    zkVec3 shuttlePointOffset = vec3Zero;
    int dockedShuttle = 0;   // a handle, so a shuttle removed while carried is simply gone
    wqForce_Converge dockingForce;
    int occupantCount = 0;
    bool allowFiring = false;
};

#endif
