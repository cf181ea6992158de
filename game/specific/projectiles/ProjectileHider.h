#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILEHIDER_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILEHIDER_H

// The hider weapon family's shots: the plain shot, and the canister that
// bursts where it hits, releasing sub-projectiles of another definition in a
// cone around its bounce direction (or each in a random direction when it
// scatters). Shot down, it releases its load along the killing direction;
// touched by chaff it explodes.

#include "game/specific/projectiles/Projectile.h"

class wqProjectileHider : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileHider)

public:
    ~wqProjectileHider() override;

    // The hit entity's damage effect with the velocity normalised.
    virtual void ApplyNormalizedDamageEffect(zkEntity* hit, const traceResult_t& trace, const zkVec3& velocity,
                                             const char* damageDefName);
};

class wqProjectileHiderCanister : public wqProjectileHider {
    ZK_CLASS_PROTOTYPE(wqProjectileHiderCanister)

public:
    // How far off the surface the load is released.
    static constexpr float BURST_OFFSET = 8.0f;

    ~wqProjectileHiderCanister() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void SpawnDebris(const zkVec3& normal, const zkVec3& direction) override;

    virtual void SpawnSubProjectiles(const zkVec3& direction);

    int GetNumSubProjectiles() const { return numSubProjectiles; }

    void Event_Burst(traceResult_t* trace, const zkVec3* velocity);
    void Event_CollidedWithChaff(traceResult_t* trace, const zkVec3* velocity);

private:
    int numSubProjectiles = 0;
    zkDict subArgs;
    float spread = 0.0f;  // radians
    float subBounce = 1.0f;
    bool scatter = false;
};

#endif
