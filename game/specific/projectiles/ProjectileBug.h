#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILEBUG_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILEBUG_H

// Three shots built on the homing projectile:
// - the bug hunts players close to it, otherwise the nearest entity marked
//   "bug_trigger"; it bounces off everything but flesh, where it explodes;
// - the bug trigger lands, lingers as a trigger and hurts the thrower's
//   enemy once when that enemy touches it;
// - the cocoon bounces and re-aims at its enemy at each bounce (at most once
//   per "bounce_freq" ms), and explodes on flesh or on another projectile.

#include "game/specific/projectiles/ProjectileTracking.h"
#include "renderer/material/ContentsFlags.h"

class wqProjectileBug : public wqProjectileTracking {
    ZK_CLASS_PROTOTYPE(wqProjectileBug)

public:
    wqProjectileBug() = default;
    ~wqProjectileBug() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkEntity* FindEnemy() override;
    void Guide() override;

    void Event_Bounce(traceResult_t* trace, const zkVec3* velocity);

private:
    zkEntity* NearestBugTrigger();

    float enemyRadius = 200.0f;
};

class wqProjectileBugTrigger : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileBugTrigger)

public:
    ~wqProjectileBugTrigger() override;

    void Event_Land(traceResult_t* trace, const zkVec3* velocity);
    void Event_Touch(zkEntity* other, traceResult_t* trace);
};

class wqProjectileCocoon : public wqProjectileTracking {
    ZK_CLASS_PROTOTYPE(wqProjectileCocoon)

public:
    ~wqProjectileCocoon() override;

    void Spawn();

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Guide() override;

    int GetNextBounceTime() const { return nextBounceTime; }

    void Event_MetalHit(traceResult_t* trace, const zkVec3* velocity);
    void Event_Bounce(traceResult_t* trace, const zkVec3* velocity);

private:
    void Bounce(const traceResult_t& trace);

    int nextBounceTime = 0;  // game ms; not saved
};

#endif
