#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILETRIGGER_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILETRIGGER_H

// Two shots whose own behaviour lies in their contacts:
// - the trigger projectile leaves a damage trigger behind where it lands,
//   an entity of its own definition that lives for "remove_time" seconds;
// - the wrench is thrown: on hard surfaces it first tells the game about
//   its thrower, and its hits on actors mark the thrower's weapon.

#include "game/entity/EntityChannels.h"
#include "game/specific/projectiles/Projectile.h"

class wqProjectileTrigger : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileTrigger)

public:

    ~wqProjectileTrigger() override;

    void Event_TriggerCollision(traceResult_t* trace, const zkVec3* velocity);

private:
    void SpawnDamageTrigger();
};

class wqProjectileWrench : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileWrench)

public:
    static constexpr int HIT_MARK_PARM = 7;

    ~wqProjectileWrench() override;

    void ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit) override;

    void Event_WrenchCollision(traceResult_t* trace, const zkVec3* velocity);
};

#endif
