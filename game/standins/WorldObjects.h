#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: animated entities, effects, vehicles, creatures and
// weapons. Each registers as an entity and keeps its spawn arguments; their
// behaviour is not built.

#include "baselib/math/Angles.h"
#include "game/specific/EntityFx.h"
#include "game/specific/props/Moveable.h"
#include "game/Speaker.h"
#include "game/specific/FxInfo.h"
#include "game/Actor.h"
#include "game/specific/props/AnimatedProp.h"
#include "game/ai/AI.h"
#include "game/specific/weapons/Projectile.h"
#include "game/specific/vehicles/Vehicle.h"

// Spawns debris when activated; the pieces are not built, so activation is noted.
class wqDebrisSpawner : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDebrisSpawner)

public:
    void Activate(zkEntity* activator) { activatedBy = activator; }
    // How long the debris lasts: the "duration" key.
    float GetDuration() const { return spawnArgs.GetFloat("duration", "0"); }

    zkEntity* activatedBy = nullptr;
};

class zkAAS;
struct pathPrediction_t;

// The rail shuttle is not built: it refuses every pilot and has no turret ("def_turret") to seat one on.
class wqRailShuttle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(wqRailShuttle)

public:
    bool WillAcceptPilot(zkEntity* candidate) override { (void)candidate; return false; }
    virtual zkEntity* GetTurret() const { return nullptr; }
};

// The game's hand-held weapon. Fire controllers are not built: the weapon
// keeps the kick of one controller, which decays linearly to nothing at its
// end time.
class wqWeapon : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqWeapon)

public:
    // Pushes the view-model placement back by the share of the kick still to run.
    void ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const;

    // The aim trace is not built, so the entity aimed at is set directly.
    zkEntity* aimedAt = nullptr;

    int kickEndTime = 0;             // game ms
    int muzzleKickMaxTime = 0;       // ms of kick that make the full kick
    zkAngles muzzleKickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 muzzleKickOffset = vec3Zero;  // in the weapon's axis frame
    // What the player's view reads of its weapon; set directly until the weapon declarations are built.
    int zoomFov = 0;                 // degrees while zoomed
    int lagFrames = 0;               // logged view frames the view-model lag averages
    float lagScale = 0.0f;
    float lagLimit = 0.0f;           // degrees
    int accelDuration = 0;           // ms an acceleration sways the view model
    float accelMagnitude = 0.0f;

    // What the carrying player asks of its weapon. The weapon's script and ammunition are not
    // built: the answers are set directly and the requests are counted.
    bool IsReady() const { return ready; }
    bool IsReloading() const { return reloading; }
    int AmmoAvailable() const { return ammoAvailable; }
    int AmmoInClip() const { return ammoInClip; }
    const char* GetAmmoType() const { return ammoType.c_str(); }
    bool DropItemAllowed() const { return dropAllowed; }
    void Reload() { reloadRequests++; }
    void EndAttack() { endAttacks++; }
    void HideWeapon() { hideRequests++; }
    void EnterCinematic() { inCinematic = true; }
    void ExitCinematic() { inCinematic = false; }
    // Spawns the item of `dropItemArgs` (none when they are empty) and notes how it was thrown.
    zkEntity* SpawnDropItem(const zkVec3& velocity, int delayMs, int lifeMs);

    // What hands ask of the weapon. Its script is not built: the requests are kept and the status,
    // the animation end time and the handedness are set directly.
    static constexpr int STATUS_HOLSTERED = 3;
    static constexpr int STATUS_ASIDE = 5;
    static constexpr int STATUS_LOWERING = 8;
    void RaiseWeapon() {
        raiseRequested = true;
        asideRequested = false;
    }
    void LowerWeapon() {
        lowerRequested = true;
        raiseRequested = asideRequested = false;
    }
    void PutAside() { asideRequested = true; }
    void PutUpright() { asideRequested = false; }
    bool IsAside() const { return status == STATUS_ASIDE; }
    bool IsLoweredOrLowering() const { return status == STATUS_HOLSTERED || status == STATUS_LOWERING; }
    int GetHandedness() const { return handedness; }
    int GetAnimDoneTime() const { return animDoneTime; }
    void RunStateMachine() { stateMachineRuns++; }
    void SetState(const char* name, int blendFrames) {
        scriptState = name;
        stateBlendFrames = blendFrames;
    }
    bool raiseRequested = false;
    bool lowerRequested = false;
    bool asideRequested = false;
    int status = 0;
    int handedness = 1;
    int animDoneTime = 0;
    int stateMachineRuns = 0;
    zkStr scriptState;
    int stateBlendFrames = 0;

    bool ready = true;
    bool reloading = false;
    int ammoAvailable = 0;
    int ammoInClip = 0;
    zkStr ammoType;
    bool dropAllowed = true;
    int reloadRequests = 0;
    int endAttacks = 0;
    int hideRequests = 0;
    bool inCinematic = false;
    zkDict dropItemArgs;
    zkVec3 dropVelocity = vec3Zero;
    int dropDelay = -1;
    int dropLife = -1;
};

class wqWeaponSoulStripper : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponSoulStripper)

public:
    // Switches to a fire information declaration; the declarations are not built, so the name is kept.
    void SwitchFireInfo(const char* fireInfo) { currentFireInfo = fireInfo; }

    zkStr currentFireInfo;
};

#endif
