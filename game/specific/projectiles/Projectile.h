#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILE_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILE_H

// The game's projectile: the whole flight of every shot the game fires.
// Create places it at the muzzle, Launch sets up its rigid body from the
// spawn keys (velocity in the launch frame, friction, bounce, gravity, fuse,
// thrust), and each frame it thinks: thrust inside its window, the flight
// light and its fade, the one-time fly-by near the local player. Every
// contact becomes a pair of matter events ("<collision_allow_metal>" asks,
// "<collision_metal>" handles) so subclasses pick per matter what a hit does
// by binding other handlers (ProjectileCollision.cpp).
//
// The base code this layer refines is game/projectiles/Projectile.h.

#include "baselib/math/Quat.h"
#include "game/projectiles/Projectile.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Projectile_SpawnDriverLocal;
extern const zkEventDef EV_Projectile_SpawnFxFlyLocal;
extern const zkEventDef EV_Projectile_CollisionRemove;
extern const zkEventDef EV_Projectile_OnProjectileLaunch;
extern const zkEventDef EV_Projectile_OnProjectileHit;

class wqProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectile)

public:
    static constexpr int THINK_PORTAL_TRANSIT = 0x80;
    static constexpr int THINK_LIGHT = 0x100;
    static constexpr int PROJECTILE_CLIP_MASK = CONTENTS_MASK_SHOT_MODELS;
    static constexpr int EVENT_COLLISION = EVENT_MAXEVENTS + 1;
    // Projectile flag bits of the base's flag set.
    static constexpr uint8_t FLAG_DETONATE_ON_WORLD = 0x1;
    static constexpr uint8_t FLAG_DETONATE_ON_ACTOR = 0x2;
    static constexpr uint8_t FLAG_RANDOM_SHADER_SPIN = 0x4;
    static constexpr uint8_t FLAG_LARGE_PROJECTILE = 0x20;

    wqProjectile();
    ~wqProjectile() override;

    // Lets go of the projectiles stuck in a mover about to move: each is unbound, a sticky crawler
    // grenade goes off shortly after and, when asked, a spirit arrow (which cannot fly on) is removed.
    // Removing invalidates pointers to those arrows.
    static void ReleaseStuckIn(zkEntity* master, bool removeSpiritArrows);

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ReleaseTrackingReferences(zkEntity* portal) override;
    void SetGravity(const zkVec3& newGravity) override;
    bool AllowCollision(const traceResult_t& trace) override;
    void Think() override;
    void SetAxis(const zkMat3& axis) override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis) override;
    void CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    void LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity, float timeSinceFire,
                             float launchPower, float damagePower) override;
    void Fizzle() override;
    void HideAndRemoveFx() override;

    virtual void SetProjectileOrigin(const zkVec3& origin);
    virtual void RemoveProjectile(int delayMs);
    virtual bool DispatchCollision(const traceResult_t& trace, const zkVec3& velocity);
    // A null trace does nothing.
    virtual void Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs);
    virtual void ApplySplashDamage(const zkVec3& origin, zkEntity* attacker, zkEntity* inflictor, zkEntity* ignore,
                                   const char* damageDefName);
    virtual void SpawnBounceDecal(const zkVec3& origin, const zkVec3& direction);
    virtual bool IsMarked() const { return marked; }
    virtual void Mark() { marked = true; }
    virtual void SetLinkedEntity(zkEntity* ent);
    virtual zkEntity* GetLinkedEntity() const;
    virtual int GetLaunchTime() const { return launchTime; }
    virtual void NotifyOwnerOfHit(const traceResult_t& trace, zkEntity* hit);
    virtual int GetLaunchWeapon() const { return launchWeapon; }
    // The removal delay in ms.
    virtual int ProcessCollision(const traceResult_t& trace, const zkVec3& velocity);
    virtual float GetScaleFactor() const { return 1.0f; }
    virtual bool ComputeDamageScale(const traceResult_t& trace, float& scale);
    virtual int GetProjectileContents() const;
    virtual int GetProjectileClipMask() const { return PROJECTILE_CLIP_MASK; }
    virtual zkEntity* GetCollisionIgnoreEntity() const;
    // The impact sound's length in ms; -1 without a dictionary or key, 0 when nothing played.
    virtual int PlayImpactSound(const zkDict* damageDef, const zkVec3& point, int matter);
    virtual void UpdateLight();
    virtual void UpdateLightPosition();
    virtual void UpdateLightFade();
    // The fade in ms.
    virtual int CreateProjectileLight(const char* shader, const zkVec3& size, const zkVec3& color,
                                      const zkVec3& offset, float fadeSeconds);
    virtual void ApplyDamageEffect(zkEntity* hit, const traceResult_t& trace, const zkVec3& velocity,
                                   const char* damageDefName);
    virtual void SpawnExplosionFx(const traceResult_t* trace);
    virtual void SpawnDebris(const zkVec3& normal, const zkVec3& direction);
    virtual void ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit);
    virtual bool DispatchAllowCollision(const traceResult_t& trace);

    // Called by a portal whose plane the flight crossed; the crossing completes on the next think.
    void BeginPortalTransit(zkEntity* portal, const zkVec3& point, const zkVec3& velocity);
    // The server's collision event for the clients that see the point.
    void WriteCollisionEvent(zkBitMsg& msg, const traceResult_t& trace, const zkVec3& velocity) const;

    static zkEntity* SpawnEntityFromDict(const zkDict* dict);
    static zkEntity* SpawnClientEntityFromDict(const zkDict* dict);
    static void ComputeBounceVelocity(zkVec3& out, const zkVec3& velocity, const zkVec3& normal,
                                      const wqProjectile* projectile, const zkEntity* other);

    zkMat3 GetLaunchAxis() const { return launchAxis.ToMat3(); }
    const zkVec3& GetLaunchOrigin() const { return launchOrigin; }
    void SetLaunchOrigin(const zkVec3& origin) { launchOrigin = origin; }
    zkEntity* GetFlyFx() const;
    zkEntity* GetDriver() const;
    int GetThrustStartTime() const { return thrustStartTime; }
    bool IsFlybyPending() const { return flybyPending; }
    bool CollidesWithProjectiles() const { return projCollision; }

    void Event_Explode();
    void Event_SpawnDriverLocal(const char* defName);
    void Event_SpawnFxFlyLocal(const char* fxName);
    void Event_DefaultCollision(traceResult_t* trace, const zkVec3* velocity);
    void Event_LiquidCollision(traceResult_t* trace, const zkVec3* velocity);
    void Event_CollisionRemove(traceResult_t* trace, const zkVec3* velocity);
    void Event_AllowMetal(traceResult_t* trace);
    void Event_AllowSpirit(traceResult_t* trace);
    void Event_AllowAlways(traceResult_t* trace);

protected:
    void RemoveFlyFx();
    // A trace at the current place with fraction 0 and the given contact normal.
    traceResult_t TraceHere(const zkVec3& normal) const;
    zkEntity* AttackerOfOwner() const;
    const zkDict* DamageDef() const;
    // How hard a hit with the damage pushes: its "push", "push_ragdoll" on an active ragdoll, and
    // nothing without a damage definition or on a projectile.
    static float DamagePush(const zkDict* damageDef, const zkEntity* hit);
    // Pushes what was hit along the direction (no push for none), drawn while g_debugimpulse is set.
    void PushHitEntity(const traceResult_t& trace, zkEntity* hit, const zkVec3& direction, float push);
    void ApplyGravityScale(const zkVec3& newGravity);
    void ThrustThisFrame();
    void FlybyThisFrame();
    void FinishPortalTransit();
    void SetUpLaunchPhysics(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity);
    void StartFuse(float timeSinceFire);
    int DebrisCount(const char* suffix);

    zkCQuat launchAxis;
    zkVec3 launchOrigin;
    int driverEntity;
    int flyFxEntity;
    int thrustStartTime;
    bool marked;
    int linkedEntity;
    int launchTime;
    int launchWeapon;
    bool noCollideWithCrawlers;
    bool projCollision;
    float flybyDistSqr;
    bool flybyPending;
    int portalEntity;
    zkVec3 portalPoint;
    zkVec3 portalVelocity;
};

#endif
