#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILEBOUNCE_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILEBOUNCE_H

// Four small shots that differ from the base in what their contacts do:
// - the auto-cannon grenade explodes on every impact;
// - the bouncing shot leaves every surface at its incoming speed, straight
//   back when head-on, otherwise halfway between the surface and its normal;
// - the freezer slows down over a time window, explodes on creatures and
//   ragdolls, and otherwise stops on the surface it hits and stays;
// - the gasbag pod becomes a pod object at its first contact, keeping its
//   motion, and tells its thrower about the new pod.

#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_GasbagPod_NewPod;

class wqProjectileAutoCannonGrenade : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileAutoCannonGrenade)

public:
    ~wqProjectileAutoCannonGrenade() override;

    void Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity);
};

class wqProjectileBounce : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileBounce)

public:
    ~wqProjectileBounce() override;

    // The outgoing velocity for an incoming one against a surface of the normal.
    static zkVec3 ReflectKeepingSpeed(const zkVec3& velocity, const zkVec3& normal);

    void Event_Bounce(traceResult_t* trace, const zkVec3* velocity);
};

class wqProjectileFreezer : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileFreezer)

public:
    ~wqProjectileFreezer() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    int ProcessCollision(const traceResult_t& trace, const zkVec3& velocity) override;
    void ApplyDamageEffect(zkEntity* hit, const traceResult_t& trace, const zkVec3& velocity,
                           const char* damageDefName) override;

    bool HasCollided() const { return collided; }
    // sin of the slowing angle (90 to 30 degrees over the first half of the window, 30 to 0 over the second),
    // never below 0.05.
    static float DecelerationScale(int now, int start, int end);

    void Event_FreezeHit(traceResult_t* trace, const zkVec3* velocity);

private:
    int decelStartTime = 0;  // game ms
    int decelEndTime = 0;
    zkVec3 launchVelocity = vec3Zero;
    bool collided = false;
};

class wqProjectileGasbagPod : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileGasbagPod)

public:
    static constexpr int FADE_PARM = 11;
    static constexpr float FADE_STEP = 0.1f;

    ~wqProjectileGasbagPod() override;

    void Spawn();
    void Ticker() override;

    void Event_BecomePod(traceResult_t* trace, const zkVec3* velocity);
    void Event_MetalHit(traceResult_t* trace, const zkVec3* velocity);

private:
    void BecomePod();
};

#endif
