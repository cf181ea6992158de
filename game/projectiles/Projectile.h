#ifndef GAME_PROJECTILE_H
#define GAME_PROJECTILE_H

// Projectiles: the base every flying shot derives from, and the guided
// projectile that steers itself at a target. The base owns the life-cycle
// state, its replication to clients (snapshots and the impact event), save
// and restore, fizzling and splash damage on request; creating, launching,
// colliding and exploding belong to the game's own projectile, which fills
// the empty operations here.
//
// The game's own layer over this code is game/specific/projectiles/Projectile.h.

#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"
#include "game/net/NetworkState.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"

class zkDecl;
struct traceResult_t;

extern const zkEventDef EV_CheckClip;
extern const zkEventDef EV_Explode;
extern const zkEventDef EV_Fizzle;
extern const zkEventDef EV_GetProjectileState;
extern const zkEventDef EV_RadiusDamage;

class zkProjectile : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkProjectile)

public:
    // Life-cycle states; the network carries them in STATE_BITS bits.
    enum projectileState_t {
        SPAWNED = 0,
        CREATED = 1,
        LAUNCHED = 2,
        FIZZLED = 3,
        EXPLODED = 4,
        COLLIDED = 5,
    };
    static constexpr int STATE_BITS = 3;
    static constexpr int EVENT_IMPACT = EVENT_MAXEVENTS + 1;
    // EVENT_IMPACT's fields, in order, with their widths (the game's projectile writes them).
    static constexpr int IMPACT_CONTENTS_BITS = 32;
    static constexpr int IMPACT_DIST_BITS = 32;
    static constexpr int IMPACT_ENTITY_BITS = GENTITYNUM_BITS;
    static constexpr int IMPACT_ID_BITS = 16;
    static constexpr int IMPACT_MATERIAL_BITS = 16;
    static constexpr int IMPACT_FEATURE_BITS = 32;
    static constexpr int IMPACT_DIR_BITS = 24;
    static constexpr int IMPACT_FLOAT_BITS = 32;
    static constexpr int IMPACT_TYPE_BITS = 4;
    static constexpr int IMPACT_VELOCITY_BITS = VELOCITY_BITS;
    static constexpr int IMPACT_EVENT_BITS =
        IMPACT_CONTENTS_BITS + IMPACT_DIST_BITS + IMPACT_ENTITY_BITS + IMPACT_ID_BITS + IMPACT_MATERIAL_BITS +
        IMPACT_FEATURE_BITS + IMPACT_DIR_BITS + 3 * IMPACT_FLOAT_BITS + IMPACT_FEATURE_BITS + IMPACT_TYPE_BITS +
        IMPACT_FLOAT_BITS + 3 * IMPACT_VELOCITY_BITS + IMPACT_DIR_BITS;

    zkProjectile();
    ~zkProjectile() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override {}
    void FreeLightDef() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    // Filled by the game's own projectile; the base does nothing.
    virtual void Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis);
    virtual void CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir);
    virtual void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                        float launchPower, float damagePower);
    virtual void LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity,
                                     float timeSinceFire, float launchPower, float damagePower);
    virtual void ProjectileHook130(const traceResult_t& collision, zkEntity* ignore);
    virtual void Fizzle();
    virtual void HideAndRemoveFx();

    // What a projectile definition says of its flight, for those who predict it.
    static zkVec3 GetVelocity(const zkDict* projectileDef);
    static zkVec3 GetGravity(const zkDict* projectileDef);
    zkEntity* GetOwner() const;

    int GetState() const { return state; }
    int GetLightHandle() const { return lightHandle; }
    const zkDecl* GetFlySmoke() const { return flySmoke; }
    int GetFlySmokeTime() const { return flySmokeTime; }
    zkPhysics_RigidBody& GetRigidBody() { return rigidBody; }
    const zkPhysics_RigidBody& GetRigidBody() const { return rigidBody; }

    void Event_Explode() {}
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_Fizzle() { Fizzle(); }
    void Event_RadiusDamage(zkEntity* ignore);
    void Event_GetProjectileState();

protected:
    // A trace record that is zero except for the physics' place and an upward contact there.
    traceResult_t TraceAtPhysics() const;
    void ReplayStep(int newState, const zkVec3& pushedVelocity);
    void ReplayLaunchedEnd(int newState, const zkVec3& pushedVelocity);
    void ReadImpactEvent(zkBitMsg& msg);

    int owner;
    uint8_t flagBits;  // set by the game's launch: 0x1 detonate on world, 0x2 on actors, 0x4 shader spin, 0x20 large
    float thrustForce;
    int thrustEndTime;
    float damageScale;
    renderLightParms_t lightParms;
    int lightHandle;
    zkVec3 lightOffset;
    int lightFadeStart;
    int lightFadeEnd;
    zkVec3 lightColour;
    zkPhysics_RigidBody rigidBody;
    const zkDecl* flySmoke;
    int flySmokeTime;
    int state;
    bool fullNetPhysics;
};

class zkGuidedProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(zkGuidedProjectile)

public:
    static constexpr int WOBBLE_INTERVAL_MS = 200;
    static constexpr float AIM_TRACE_LENGTH = 1000.0f;
    static constexpr int AIM_TRACE_CONTENTS =
        CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_SHOOTABLE;
    static constexpr float EYE_DROP = 12.0f;
    static constexpr float NOSE_LENGTH = 10.0f;

    zkGuidedProjectile();
    ~zkGuidedProjectile() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity, float timeSinceFire,
                             float launchPower, float damagePower) override;
    virtual void ComputeSeekPoint(zkVec3& out);

    zkEntity* GetTarget() const;
    float GetFlightSpeed() const { return flightSpeed; }
    const zkAngles& GetFlightAngles() const { return flightAngles; }
    const zkAngles& GetRandomAngles() const { return randomAngles; }
    int GetNextRandomTime() const { return nextRandomTime; }
    float GetTurnMax() const { return turnMax; }
    bool SteeringEnded() const { return steeringEnded; }

private:
    void ChooseTarget();
    void ChooseTargetForPlayer(zkEntity* player);
    void ReadSteeringKeys();
    void DrawWobble();
    // The wobble's share at this distance: full at the clamp distance and beyond.
    float WobbleFraction(float dist) const;
    float LimitTurn(float angle) const;

    float flightSpeed;
    int targetEntity;
    zkAngles randomScale;
    zkAngles randomAngles;
    zkAngles flightAngles;
    int nextRandomTime;
    float turnMax;
    float clampDist;
    bool burstMode;
    bool steeringEnded;
    float burstDist;
    float burstVelocity;
};

#endif
