#ifndef GAME_SPECIFIC_VEHICLES_SHUTTLE_H
#define GAME_SPECIFIC_VEHICLES_SHUTTLE_H

// The pilotable shuttle: a vehicle with six thrusters that show which way it
// pushes, thrust paid with power and cut along the path above a terminal
// speed, a sputter when the power is gone, boosts out of docks, a cockpit GUI
// and HUD tips, an optional tractor beam, and a death that puts the pilot
// down at an exit point instead of killing it. Docks hold it by handle and
// refill it through the vehicle's power and health operations.

#include "baselib/math/Angles.h"
#include "game/entity/EntityChannels.h"
#include "game/specific/vehicles/TractorBeam.h"
#include "game/specific/vehicles/Vehicle.h"

class wqVehicleThruster;

class wqShuttle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(wqShuttle)

public:
    // Thruster slots, in the order of the "offset_thrust%c" letters.
    enum thrusterSlot_t { THRUSTER_FRONT, THRUSTER_BACK, THRUSTER_LEFT, THRUSTER_RIGHT, THRUSTER_UP, THRUSTER_DOWN,
                          NUM_THRUSTERS };
    static constexpr const char* THRUSTER_LETTERS = "FBLRUD";
    static constexpr float EXIT_DISTANCE = 64.0f;
    static constexpr float AI_DOCK_BOOST = 31.75f;
    static constexpr float DOCK_BOOST_SCALE = 127.0f;
    static constexpr float MALFUNCTION_THRUST = 127.0f;
    // Multiplayer damage keeps the beam off for the damage times this, within the limits.
    static constexpr int LOCKOUT_PER_DAMAGE_MS = 12;
    static constexpr int LOCKOUT_MIN_MS = 100;
    static constexpr int LOCKOUT_MAX_MS = 1200;
    static constexpr int TIP_DOWN_MS = 300;
    static constexpr int TIP_UP_MS = 3000;

    ~wqShuttle() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- the shuttle's own operations ----
    // The beam exists and is on.
    virtual bool IsTractorActive() const { return tractorBeam.IsActive(); }
    // A dock took the shuttle.
    virtual void NotifyDocked() {}
    // A dock let the shuttle go: it can be damaged again while piloted.
    virtual void NotifyUndocked();

    // ---- entity overrides ----
    void Ticker() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // ---- vehicle overrides ----
    void ApplyBoost(const zkVec3& thrust) override;
    void SetDock(zkEntity* newDock) override;
    void ClearDock() override;
    bool WillAcceptPilot(zkEntity* candidate) override;
    void AcceptPilot(wqPilotVehicleInterface* iface) override;
    void EjectPilot() override;
    void ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles) override;
    void UpdateHud(zkUserInterface* hud) override;
    void SetInactiveModel() override;
    void SetActiveModel() override;
    void StopAndHide() override;
    void KillPilot(int action, zkEntity* pilot, zkEntity* attacker, const zkVec3& dir) override;
    void Event_FireCannon() override;

    // Adds speed along the forward axis (slingshot zones, boosts out of docks).
    void BoostForward(float speed);
    // A living player in no special state, or a living AI whose "canPilotShuttle" is set.
    static bool CanPilotShuttle(const zkEntity* entity);
    // A dock repaired the shuttle: dying sound, explosion, dome light and smoke stop.
    void ClearDamageEffects();
    // The beam lets go of the entity when it holds it; the beam stays on.
    void ReleaseTracked(const zkEntity* ent);
    // Multiplayer damage while the beam is on keeps it off for a time that grows with the damage.
    void LockOutTractor(const char* damageDefName, float damageScale);

    wqTractorBeam& GetTractorBeam() { return tractorBeam; }
    const wqTractorBeam& GetTractorBeam() const { return tractorBeam; }
    wqVehicleThruster* GetThruster(int slot) const;
    bool CanTractorLaunch() const;
    bool CanDockBoost() const;
    const zkVec3& GetExitPoint() const { return exitPoint; }
    const zkAngles& GetExitAngles() const { return exitAngles; }
    void SetExit(const zkVec3& point, const zkAngles& angles);
    int GetTractorLockoutTime() const { return tractorLockoutTime; }
    bool IsSputtering() const { return sputtering; }
    int GetTipShown() const { return tipShown; }
    int GetTipRequest() const { return tipRequest; }

protected:
    // Shows each thruster whose way the move pushes and gives all of them the thrust.
    void UpdateThrusters(const zkVec3& move);
    zkEntity* SpawnThruster(const zkVec3& offset, const zkVec3& direction, const char* defName, bool soundMaster);
    // The shader parameters of a state switch: the time, and +1 active or -1 inactive.
    void MarkState(bool activeState);
    // The dock's answer to whether the shuttle may fire while docked (true when not docked).
    bool DockAllowsFiring() const;

    wqTractorBeam tractorBeam;
    int thrusters[NUM_THRUSTERS] = {};   // entity handles
    float terminalVelocitySqr = 0.0f;
    zkVec3 exitPoint = vec3Zero;
    zkAngles exitAngles = zkAngles(0.0f, 0.0f, 0.0f);
    float malfunctionThrustFactor = 0.0f;
    bool sputtering = false;
    int tractorLockoutTime = 0;
    int tipRequest = 0;
    int tipShown = 0;
    int tipTime = 0;

private:
    void ShowTips(zkUserInterface* hud);
    void FreeGui();

    void Event_PostSpawn();
    void Event_TractorBeam();
    void Event_TractorBeamDone();
};

#endif
