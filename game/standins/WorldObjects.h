#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: the game's projectiles, animated entities,
// effects, vehicles, creatures and weapons. Each registers as an entity and
// keeps its spawn arguments; their behaviour is not built.

#include "baselib/math/Angles.h"
#include "game/EntityFx.h"
#include "game/Moveable.h"
#include "game/Speaker.h"
#include "game/specific/FxInfo.h"
#include "game/Actor.h"
#include "game/Projectile.h"

// The game's moveable: radius pushes read its "radiusPush" key.
class wqMoveable : public zkMoveable {
    ZK_CLASS_PROTOTYPE(wqMoveable)
};

// The game's projectile: it flies nothing. Each operation the projectile
// base calls is noted by name in calls and moves the life cycle as the
// game's own would: creation to 1, launch to 2, fizzle to 3, explosion to 4.
class wqProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectile)

public:
    // Takes the full-network-physics flag from "net_fullphysics".
    void Spawn();

    void Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis) override;
    void CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    void LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity, float timeSinceFire,
                             float launchPower, float damagePower) override;
    void Fizzle() override;
    void HideAndRemoveFx() override;
    void RemoveProjectile(int delayMs);
    void SpawnImpactFx(const traceResult_t& trace, const zkVec3& velocity);
    void ProcessCollision(const traceResult_t& trace, const zkVec3& velocity);
    void Explode(const traceResult_t& trace, const zkVec3& velocity, zkEntity* ignore);
    // "<explode>": goes off where it is.
    void Event_Explode();

    void SetFullNetPhysics(bool on) { fullNetPhysics = on; }
    void SetState(int newState) { state = newState; }

    zkVec3 launchOrigin = vec3Zero;
    zkCQuat launchOrientation = zkCQuat(0.0f, 0.0f, 0.0f);
    zkVec3 launchDir = vec3Zero;
    float launchPower = 0.0f;
    float damagePower = 0.0f;
    zkList<zkStr> calls;
    // The last impact effect: its trace, velocity and the state it ran in.
    traceResult_t impactTrace = {};
    zkVec3 impactVelocity = vec3Zero;
    int impactState = -1;
    int removeDelay = -1;
};

// The crawling grenade: the projectile base lets it think while hidden or without a model.
class wqProjectileCrawlerGrenade : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileCrawlerGrenade)
};

// Spawns debris when activated; the pieces are not built, so activation is noted.
class wqDebrisSpawner : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDebrisSpawner)

public:
    void Activate(zkEntity* activator) { activatedBy = activator; }
    // How long the debris lasts: the "duration" key.
    float GetDuration() const { return spawnArgs.GetFloat("duration", "0"); }

    zkEntity* activatedBy = nullptr;
};

// A zone of its own gravity; while switched on, what stands in it falls along the "gravity" key.
class wqGravityZoneBase : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqGravityZoneBase)

public:
    virtual zkVec3& GetGravity(zkVec3& out, const zkVec3& origin) const;

    bool zoneEnabled = false;      // set when the zone is switched on
    bool zoneActive = false;       // the flag beside it; both must be set
    bool boundsOnly = false;       // decides by its bounds alone, without the clip-model test
};

// The game's speaker; it adds nothing to the map's speaker yet.
class wqSound : public zkSound {
    ZK_CLASS_PROTOTYPE(wqSound)
};

class zkAAS;
struct pathPrediction_t;

// The game's effect entity: it keeps its spawn description; running the actions is not built.
class wqEntityFx : public zkEntityFx {
    ZK_CLASS_PROTOTYPE(wqEntityFx)

public:
    void SetFxInfo(const wqFxInfo* info) override { fxInfo = wqFxInfo(info); }
    const wqFxInfo& GetFxInfo() const { return fxInfo; }

private:
    wqFxInfo fxInfo;
};

// Vehicles are not built: a vehicle refuses every pilot, keeps the one it is given and seats it at its origin.
class wqVehicle : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqVehicle)

public:
    virtual bool WillAcceptPilot(zkEntity* pilot) const;
    virtual void AcceptPilot(zkEntity* newPilot);
    virtual void EjectPilot();
    virtual void GetPilotPosition(zkVec3& out) const;
    virtual void GetPilotAxis(zkMat3& out) const;
    zkEntity* GetPilot() const;

private:
    int pilot = 0;  // entity handle
};

// The rail shuttle is not built: it has no turret ("def_turret") to seat its pilot on.
class wqRailShuttle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(wqRailShuttle)

public:
    virtual zkEntity* GetTurret() const { return nullptr; }
};

// Creatures: no thinking, no senses.
class zkAI : public zkActor {
    ZK_CLASS_PROTOTYPE(zkAI)

public:
    bool IsDormant() const { return entityFlags.isDormant; }
    // Lists every creature; creatures have no state or move type until they are built.
    static void List_f(const zkCmdArgs& args);
    // Predicts a body sliding and falling from start with velocity (game/ai/PathPrediction.cpp).
    static bool PredictPath(const zkEntity* ent, const zkAAS* aas, const zkVec3& start, const zkVec3& velocity,
                            int totalTime, int frameTime, int stopEvent, pathPrediction_t& path);
    // The projectile aim solver is not built: the direction is straight at the target and no solution is found.
    static bool SolveProjectileAim(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                                   const zkClipModel* clipModel, int clipMask, float maxHeight,
                                   const zkEntity* ignore, const zkEntity* targetEntity, int drawTime,
                                   zkVec3& aimDir);

    // Creatures choose no enemy yet: the one set here.
    zkEntity* GetEnemy() const { return enemy; }

    zkEntity* reaction = nullptr;    // the reaction an inspector is told to use
    zkEntity* enemy = nullptr;
};

class wqMonsterAI : public zkAI {
    ZK_CLASS_PROTOTYPE(wqMonsterAI)

public:
    wqMonsterAI();
    ~wqMonsterAI() override;
    // Joins the game's monster list.
    void Spawn();
    // Every spawned game monster, in spawn order.
    static zkLinkList<wqMonsterAI> monsters;
    zkLinkList<wqMonsterAI> monsterNode;

    // The creature's debug report; only its name and class until creatures are built.
    void PrintDebugInfo() const;
};

// Weapons: the aim trace is not built, so the entity aimed at is set directly.
class zkWeapon : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkWeapon)

public:
    static constexpr int MAX_AMMO_TYPES = 16;
    // The ammunition-type table is the entity definition "ammo_types": each
    // key names a type, its value is the type number 0-15. A missing table,
    // an unknown name or a number out of range stops the game; an empty name is 0.
    static int GetAmmoNumForName(const char* ammoName);
    // The first key of the table whose value is the number in decimal; null when none.
    static const char* GetAmmoNameForNum(int num);
    // Loads what the weapon definition will need: its brass's collision model and its GUI.
    static void CacheWeapon(const char* weaponName);

    zkEntity* aimedAt = nullptr;
};

// The game's hand-held weapon. Fire controllers are not built: the weapon
// keeps the kick of one controller, which decays linearly to nothing at its
// end time.
class wqWeapon : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqWeapon)

public:
    // Pushes the view-model placement back by the share of the kick still to run.
    void ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const;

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
};

class wqWeaponSoulStripper : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponSoulStripper)

public:
    // Switches to a fire information declaration; the declarations are not built, so the name is kept.
    void SwitchFireInfo(const char* fireInfo) { currentFireInfo = fireInfo; }

    zkStr currentFireInfo;
};

#endif
