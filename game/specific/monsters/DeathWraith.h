#ifndef GAME_SPECIFIC_MONSTERS_DEATHWRAITH_H
#define GAME_SPECIFIC_MONSTERS_DEATHWRAITH_H

// The wraith of the player's death walk. It always hunts the local player,
// circles the player at a radius, speed and height of its own, and after a
// random delay charges, carried by its "alert" animation. A charge that
// comes close enough pushes the player and takes health (a health wraith)
// or deals death-walk damage (a spirit wraith). Killed by the player it
// bursts and releases energy that flies to the death-walk body. It goes
// away as soon as its player is no longer death walking.

#include "game/specific/monsters/Wraith.h"

class wqDeathWraith : public wqWraith {
    ZK_CLASS_PROTOTYPE(wqDeathWraith)

public:
    static constexpr int HIT_REMOVE_MS = 2000;
    static constexpr int CHARGE_BLEND_FRAMES = 2;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- operations added, in their slot order ----
    virtual int PlayAnimOnce(const char* animName, int blendFrames);
    virtual void CycleAnimBlended(const char* animName, int blendFrames);
    virtual void DropDeathEnergy(zkEntity* inflictor, zkEntity* attacker);
    virtual bool ChargeStep();

    // ---- overrides ----
    void Think() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void EnemyDead() override {}
    void FlyMove() override;
    void SetEnemy(zkActor* newEnemy) override;
    void Event_FindEnemy(int useFov) override;
    void FlyUpMove() override;
    void FlyToEnemyMove() override;
    void Appear(zkEntity* activator) override;

    void PushEnemy();
    void ReturnToCircle();
    void HitEnemy();
    void SpawnDeathEnergy(zkEntity* killer);

    float CircleRadius() const { return circleRadius; }
    float CircleSpeed() const { return circleSpeed; }
    float CircleHeight() const { return circleHeight; }
    bool Clockwise() const { return !circleDirection; }
    int MinAttackDelay() const { return minAttackDelay; }
    int AttackDelayRange() const { return attackDelayRange; }
    bool IsHealthWraith() const { return healthType; }
    int Countdown() const { return riseTicks; }

private:
    // The attack delay: the minimum plus a random part below the range.
    int DrawAttackDelay() const;
    // The player whose death walk the wraith belongs to, when the enemy is one.
    class wqPlayer* EnemyPlayer() const;
    void TriggerOnHit();
    void HurtPlayer(wqPlayer* player);

    float circleRadius = 0.0f;
    float circleSpeed = 0.0f;
    float circleHeight = 0.0f;
    bool circleDirection = false;
    int minAttackDelay = 0;
    int attackDelayRange = 0;
    bool healthType = false;
};

#endif
