#ifndef GAME_SPECIFIC_RAILS_RAILSHUTTLE_H
#define GAME_SPECIFIC_RAILS_RAILSHUTTLE_H

// A vehicle that crawls over the inside of a sphere instead of flying: its
// place is computed every frame from angles on the sphere, always facing the
// centre, so it has no physics body of its own. The pilot sits on a turret
// that the view aims and that the gun fires from; two arc beams flash with
// each shot. Jumps lift it towards the centre and it falls back with
// bounces; a rail beam hit takes all its power for a while instead of
// health. Scripts change the radius over time, jump and disengage it.

#include "baselib/math/Angles.h"
#include "game/world/Target.h"
#include "game/specific/vehicles/Vehicle.h"

class wqBeamSystem;

class wqRailShuttle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(wqRailShuttle)

public:
    static constexpr int CHANNEL_JUMP = 16;
    static constexpr int CHANNEL_DAMAGE = 17;
    static constexpr int CHANNEL_WALL_MOVE = 19;
    static constexpr int POWER_RESTORED = 100;
    static constexpr int COCKPIT_OUTAGE_PARM = 4;
    static constexpr int COCKPIT_FIRE_PARM = 5;
    static constexpr int COCKPIT_JUMP_PARM = 6;
    static constexpr int COCKPIT_MOVE_PARM = 7;

    ~wqRailShuttle() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void ClientPredictionThink() override;
    bool WillAcceptPilot(zkEntity* candidate) override;
    void AcceptPilot(wqPilotVehicleInterface* iface) override;
    void SwitchToActive() override;
    void SwitchToInactive() override;
    void GetFireOrigin(zkVec3& out) const override;
    void GetFireAxis(zkMat3& out) const override;
    void ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles) override;
    void Event_FireCannon() override;

    // The turret the pilot rides and aims; null until post-spawn or when "def_turret" spawns nothing.
    virtual zkEntity* GetTurret() const;
    zkEntity* GetFixedTurret() const;
    wqBeamSystem* GetArc(int side) const;
    // The player pilot's control hand, null for any other pilot.
    zkEntity* GetCockpit() const;
    void SetCockpitParm(int index, float value);

    const zkAngles& GetSphereAngles() const { return sphereAngles; }
    const zkAngles& GetAngleRate() const { return angleRate; }
    const zkAngles& GetTurretAngles() const { return turretAngles; }
    float GetRadiusNow();
    float GetOrbitRadius() const { return orbitRadius; }
    bool IsJumping() const { return jumping; }
    bool HasBounced() const { return bounced; }
    int GetBounceCount() const { return bounceCount; }
    float GetJumpHeight() const { return jumpHeight; }
    float GetJumpInitSpeed() const { return jumpInitSpeed; }
    bool IsDisengaged() const { return disengaged; }

private:
    enum arcSide_t { LEFT_ARC = 0, RIGHT_ARC = 1 };

    bool RadiusChangeDone() const;
    // Whether the shuttle may move, jump, fire or lose power now.
    bool IsPowered() const;
    void StartJump();
    // Buttons, steering, the jump and the place on the sphere for one command.
    void ProcessCommand(const userCommand_t* cmd);
    void SteerOnSphere(const userCommand_t* cmd);
    void StepJump(const userCommand_t* cmd);
    void PlaceOnSphere();
    void AimTurret(const zkAngles& viewAngles);
    void StopWallMoveSound();
    void StopThrustSound();
    zkEntity* SpawnTurret(const zkVec3& origin, bool oriented);
    int SpawnArc(const char* startKey, const char* endKey);
    void ShowArcs(bool on);
    void ShowTurrets(bool on);
    // The vehicle's body never collides: the shuttle's place comes from the sphere.
    void KeepBodyOutOfTheWorld();

    void Event_PostSpawn();
    void Event_SetOrbitRadius(float radius, int durationMs);
    void Event_Jump();
    void Event_FinalJump();
    void Event_IsJumping();
    void Event_Disengage();
    void Event_HideArcs();
    void Event_RestorePower();
    void Event_GetCockpit();

    float orbitRadius = 0.0f;
    zkInterpolate<float> radiusInterp;
    zkAngles sphereAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles angleRate = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles angleAccel = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 sphereCenter = vec3Zero;
    float spherePitchMin = 0.0f;
    float spherePitchMax = 0.0f;
    float turretYawLimit = 0.0f;
    float turretPitchLimit = 0.0f;
    float friction = 0.0f;
    float terminalVelocity = 0.0f;
    zkAngles turretAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles lastViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    int turret = 0;       // entity handles
    int turretFixed = 0;
    int arcs[2] = {0, 0};
    bool disengaged = false;
    bool jumping = false;
    bool bounced = false;
    int jumpStartTime = 0;
    int jumpPhase = 1;
    float jumpSpeed = 0.0f;
    float jumpHeight = 0.0f;
    int bounceCount = 0;
    float jumpInitSpeed = 0.0f;
    float jumpAccel = 0.0f;
    float jumpAccelTime = 0.0f;
    float jumpReturnForce = 0.0f;
    int jumpBounceCount = 0;
    float jumpBounceFactor = 0.0f;
    float jumpThrustMovementScale = 0.0f;
    float jumpBounceMovementScale = 0.0f;
    bool wallMoveSoundOn = false;
    bool thrustSoundOn = false;
    bool skipViewDelta = false;  // not saved: the first view input after a restore only records the angles
};

#endif
