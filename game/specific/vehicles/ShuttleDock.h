#ifndef GAME_SPECIFIC_VEHICLES_SHUTTLEDOCK_H
#define GAME_SPECIFIC_VEHICLES_SHUTTLEDOCK_H

// The station where shuttles are made, held and repaired. A pedestrian in
// the docking zone with no shuttle around makes the dock spawn one at its
// console point when that spot is free. A piloted shuttle in the zone is
// docked: a beam is drawn to it, a converge force holds it at the shuttle
// point, and while it stays its health and power are refilled and its wreck
// effects cleared. The pilot leaving, the shuttle leaving the zone while the
// dock is unlocked, or the dock going away release it; a shuttle dragged
// too far from the dock throws its pilot out.

#include "game/entity/EntityChannels.h"
#include "game/physics/forces/Force_Converge.h"
#include "game/specific/vehicles/Dock.h"
#include "renderer/material/ContentsFlags.h"

class wqBeamSystem;

class wqShuttleDock : public wqDock {
    ZK_CLASS_PROTOTYPE(wqShuttleDock)

public:
    static constexpr int CHANNEL_RECHARGE = 25;
    static constexpr int CONSOLE_RETRY_MS = 100;
    static constexpr int CONSOLE_MAX_TOUCHING = 4096;
    static constexpr int CONSOLE_CLIP_MASK =
        CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_FORCEFIELD | CONTENTS_VEHICLECLIP;
    static constexpr int SPAWN_SWITCH_AGO_MS = 10000;
    static constexpr float EJECT_DISTANCE_SCALE = 1.5f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- dock operations ----
    bool IsDockableVehicle(zkEntity* entity) override;
    void EntityEntered(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;
    void EntityLeft(zkEntity* entity) override;
    void ReleaseVehicle(wqVehicle* vehicle) override;
    bool IsUnlocked() const override { return !locked; }
    bool AllowsFiring() const override { return false; }
    bool CanExit() const override { return !locked || CanExitLocked(); }
    void AlignToVehicle(const zkMat3& /*vehicleAxis*/) override {}
    bool IsRechargeStation() const override { return true; }
    void Event_PostSpawn() override;
    void LockVehicle() override;
    void Unlock() override;
    // The docked shuttle, or null.
    virtual wqShuttle* GetDockedVehicle() const;

    // ---- entity overrides ----
    void ImmediateRemove() override;
    void Think() override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    wqBeamSystem* GetDockingBeam() const;
    const wqForce_Converge& GetDockingForce() const { return dockingForce; }
    int GetOccupantCount() const { return occupantCount; }
    bool IsRecharging() const { return recharging; }
    float GetMaxDistance() const { return maxDistance; }
    // The spring stiffness while unlocked: from the docked shuttle when the distance is limited.
    float UnlockedStiffness() const;

protected:
    void Event_TrySpawnConsole();

private:
    void Dock(wqShuttle* shuttle);
    void Release();
    // One recharge step of the docked shuttle.
    void Recharge(wqShuttle* shuttle);
    // The definition of the shuttles the dock makes and docks.
    const char* ShuttleDefName() const;
    // Whether the box around the console point is clear for a new shuttle.
    bool ConsoleSpotIsFree(const zkVec3& point) const;
    void MarkState(bool docked);
    void ReadSnapshotZone(int handle);
    void ReadSnapshotShuttle(int handle);

    zkVec3 nozzleOffset = vec3Zero;
    zkVec3 consoleOffset = vec3Zero;
    zkVec3 shuttlePointOffset = vec3Zero;
    int dockedShuttle = 0;
    int dockingBeam = 0;
    wqForce_Converge dockingForce;
    int occupantCount = 0;
    int nextConsoleTryTime = 0;
    float maxDistance = 0.0f;
    bool recharging = false;
};

#endif
