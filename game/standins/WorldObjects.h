#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: projectiles, animated entities,
// effects, vehicles, creatures and weapons. Each registers as an entity and
// keeps its spawn arguments; their behaviour is not built.

#include "baselib/math/Angles.h"
#include "game/EntityFx.h"
#include "game/Moveable.h"
#include "game/Speaker.h"
#include "game/specific/FxInfo.h"
#include "game/Actor.h"

// The game's moveable: radius pushes read its "radiusPush" key.
class wqMoveable : public zkMoveable {
    ZK_CLASS_PROTOTYPE(wqMoveable)
};

class zkProjectile : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkProjectile)

public:
    // Flying and exploding are not built; "<explode>" is counted.
    void Event_Explode() { explosions++; }

    int explosions = 0;
};

// The game's projectile: it does not fly yet; creation and launch are noted.
class wqProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectile)

public:
    void Create(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir);
    void Launch(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower);

    zkEntity* owner = nullptr;
    zkVec3 launchStart = vec3Zero;
    zkVec3 launchDir = vec3Zero;
    float launchPower = 0.0f;
    float damagePower = 0.0f;
    int launches = 0;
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

class wqVehicle : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqVehicle)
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

    zkEntity* reaction = nullptr;    // the reaction an inspector is told to use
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
    // The name of an ammunition type by number: "ammo_<number>" until the weapon declarations are built.
    static const char* GetAmmoNameForNum(int num);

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

// Debris is not built: the definition spawns as it is, at the origin.
zkEntity* SpawnDebris(const char* defName, const zkVec3& origin);

#endif
