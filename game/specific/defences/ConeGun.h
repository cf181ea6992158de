#ifndef GAME_SPECIFIC_DEFENCES_CONEGUN_H
#define GAME_SPECIFIC_DEFENCES_CONEGUN_H

// A hidden gun that watches a cone in front of it, picks the nearest player
// inside the cone and its range and fires bursts of projectiles at it,
// leading the target by its velocity. Scripts can give it an enemy, make it
// fire once at an entity, or switch it on and off.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class wqGun : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqGun)

public:
    static constexpr int SCAN_INTERVAL_MS = 200;
    // The gun aims this far above a target's origin.
    static constexpr float AIM_HEIGHT = 32.0f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void FireProjectile(const zkMat3& axis);
    void ScanForEnemy();
    // The axis that leads the enemy so a shot meets it; straight at it when no meeting point exists.
    zkMat3 AimAtEnemy() const;
    // The time a shot of the given speed from start meets a target at target moving at velocity; 0 when never.
    static float InterceptTime(const zkVec3& start, const zkVec3& target, const zkVec3& velocity, float speed);

    zkEntity* GetEnemy() const;
    bool IsFiring() const { return firing; }
    bool IsThinking() const { return (thinkFlags & THINK_GENERAL) != 0; }
    int GetShotsLeft() const { return shotsLeft; }
    int GetNextBurstTime() const { return nextBurstTime; }

private:
    // Within the cone's half angle of the gun's forward axis.
    bool InsideCone(const zkVec3& dir) const;
    void FireAt(const zkEntity* target);
    void StartBurst();
    void ShootInBurst();
    void SetEnemy(zkEntity* ent);
    void DrawCone() const;

    void Event_Activate(zkEntity* activator);
    void Event_SetEnemy(zkEntity* ent);
    void Event_FireAt(zkEntity* ent);

    int enemy = 0;  // entity handle
    int scanInterval = SCAN_INTERVAL_MS;
    int nextScanTime = 0;
    zkVec3 targetOffset = zkVec3(0.0f, 0.0f, 0.0f);
    float targetRadius = 0.0f;
    int fireRate = 0;
    int fireDeviation = 0;
    int nextBurstTime = 0;
    int burstRate = 0;
    int bursts = 0;
    int nextShotTime = 0;
    int shotsLeft = 0;
    bool firing = false;
    float coneAngle = 0.0f;
};

#endif
