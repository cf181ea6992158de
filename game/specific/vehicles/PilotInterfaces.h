#ifndef GAME_SPECIFIC_VEHICLES_PILOTINTERFACES_H
#define GAME_SPECIFIC_VEHICLES_PILOTINTERFACES_H

// How an actor drives a vehicle. Every actor that can pilot owns one of
// these for its whole life; the vehicle it drives holds a plain pointer to
// it, and the interface holds the two by entity handle. The base passes the
// pilot's own controls through; the AI variant steers by itself towards the
// points scripts give it; the player variant adds the vehicle HUD and the
// control hand.

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "framework/input/UsercmdGen.h"
#include "game/world/Target.h"
#include "game/gamesys/Class.h"
#include "game/specific/player/WeaponHandState.h"

class wqVehicle;
class zkActor;
class zkUserInterface;

class wqPilotVehicleInterface : public zkClass {
    ZK_CLASS_PROTOTYPE(wqPilotVehicleInterface)

public:
    // Impulses a pilot may still use while it drives.
    static bool ImpulseAllowedWhilePiloting(int impulse);

    wqPilotVehicleInterface() = default;
    ~wqPilotVehicleInterface() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void ImmediateRemove() { delete this; }
    virtual void GetVehicleControls(userCommand_t& cmd, zkAngles& angles);
    virtual zkEntity* GetPilot() const;
    virtual bool GetControlFlag() const { return controlled; }
    virtual void SetControlFlag(bool on) { controlled = on; }
    virtual void OrientTowards(const zkVec3& point, float rate) { (void)point; (void)rate; }
    virtual void ThrustTowards(const zkVec3& point, float rate) { (void)point; (void)rate; }
    virtual void Fire(bool on) { (void)on; }
    virtual void AltFire(bool on) { (void)on; }
    virtual void ReleaseControl() {}
    virtual bool IsPiloting() const;
    virtual void ReleaseVehicle();
    virtual wqVehicle* GetVehicle() const;
    virtual void AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot);
    virtual void GetPilotPosition(zkVec3& out) const;
    virtual void GetPilotAxis(zkMat3& out) const;
    virtual bool AllowsImpulse(int impulse) const { return ImpulseAllowedWhilePiloting(impulse); }

protected:
    int pilot = 0;     // entity handle
    int vehicle = 0;   // entity handle
    bool controlled = false;
};

class wqAIVehicleInterface : public wqPilotVehicleInterface {
    ZK_CLASS_PROTOTYPE(wqAIVehicleInterface)

public:
    static constexpr float THRUST_FULL_DISTANCE = 512.0f;
    static constexpr float THRUST_NEAR_FACTOR = 0.7f;
    static constexpr float TURN_EPSILON = 0.001f;
    static constexpr float MOVE_LIMIT = USERCMD_MOVE_MAX;

    wqAIVehicleInterface();

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void GetVehicleControls(userCommand_t& cmd, zkAngles& angles) override;
    void OrientTowards(const zkVec3& point, float rate) override;
    void ThrustTowards(const zkVec3& point, float rate) override;
    void Fire(bool on) override { fireHeld = on; }
    void AltFire(bool on) override { altFireHeld = on; }
    void ReleaseControl() override;
    void AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot) override;
    virtual bool IsVehicleDocked() const;

    void SetCommand(const userCommand_t* cmd, const zkAngles* newAngles);

    float GetOrientRate() const { return orientRate; }
    float GetThrustRate() const { return thrustRate; }
    const zkVec3& GetOrientTarget() const { return orientTarget; }
    const zkVec3& GetThrustTarget() const { return thrustTarget; }
    bool IsFireHeld() const { return fireHeld; }
    bool IsAltFireHeld() const { return altFireHeld; }

private:
    void SteerThrust(const wqVehicle* driven, const zkVec3& eye, userCommand_t& cmd) const;
    zkAngles SteerOrientation(const wqVehicle* driven, const zkVec3& eye);

    userCommand_t command{};
    zkAngles angles = zkAngles(0.0f, 0.0f, 0.0f);
    bool fireHeld = false;
    bool altFireHeld = false;
    zkVec3 orientTarget = vec3Zero;
    float orientRate = 0.0f;
    zkVec3 thrustTarget = vec3Zero;
    float thrustRate = 0.0f;
};

class wqPlayerVehicleInterface : public wqPilotVehicleInterface {
    ZK_CLASS_PROTOTYPE(wqPlayerVehicleInterface)

public:
    static constexpr int HUD_FADE_IN_MS = 1000;

    wqPlayerVehicleInterface();

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void GetVehicleControls(userCommand_t& cmd, zkAngles& angles) override;
    void ReleaseVehicle() override;
    void AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot) override;
    virtual zkUserInterface* GetHud() const { return hud; }
    virtual void DrawHud(zkUserInterface* gui);

    // Runs the HUD fade-in from 0 to 1 over its time (the pilot's "<starthudtranslation>").
    void StartHudTranslation();
    float GetHudTranslation() const;
    bool IsHudUnique() const { return hudUnique; }
    zkEntity* GetControlHand() const;
    // The stick position last given to the control hand (-1, 0 or 1 per axis).
    const zkVec3& GetStick() const { return stick; }

private:
    void AttachHud(wqVehicle* driven, zkActor* newPilot);
    void ArchiveWeaponAndHand(wqVehicle* driven, zkActor* newPilot);
    void RestoreWeaponAndHand();

    // The player's weapon and hand, put aside while the vehicle's hand is shown.
    wqWeaponHandState handState;
    int controlHand = 0;
    zkUserInterface* hud = nullptr;
    bool hudUnique = true;
    zkInterpolate<float> hudTranslation;
    zkVec3 stick = vec3Zero;
};

#endif
