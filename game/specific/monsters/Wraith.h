#ifndef GAME_SPECIFIC_MONSTERS_WRAITH_H
#define GAME_SPECIFIC_MONSTERS_WRAITH_H

// The wraith: a small flyer that needs no navigation and collides with
// nothing. Each think it moves its own origin: straight ahead for a while,
// then banking toward its enemy while climbing or sinking to the enemy's eye
// height. Where its collision joint crosses geometry it leaves a hit effect
// and decals; an actor it brushes hears its attack, and a player loses
// spirit power to it. It decays a little every second, hunts a new enemy
// whenever it has none and kills itself when there is none left. It can rise
// out of its spawn point, fade its scale in, and flee up into the ceiling.

#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class wqPlayer;

class wqWraith : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqWraith)

public:
    enum flightState_t : int {
        FLIGHT_RISING = 0,
        FLIGHT_FLYING = 1,
        FLIGHT_FLEEING = 2,
        FLIGHT_CHARGING = 4,
        FLIGHT_DONE = 5,
    };

    // A count of ticks worked out in floats, cut toward zero and held within MAX_PERIOD_MS either way, as
    // periods in milliseconds are: a huge key (or one that is not a number) would leave the int range, and
    // the countdowns step down from it.
    static int WholeTicks(float ticks);
    static constexpr int DRAIN_AMOUNT = 25;
    static constexpr int DRAIN_HEAL = 5;
    static constexpr float DRAIN_BLOCK_SECONDS = 5.0f;
    static constexpr int DRAIN_PAUSE_MS = 1000;
    static constexpr int WALL_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
    static constexpr int BODY_CONTENTS = CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW;

    wqWraith() = default;
    ~wqWraith() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- operations added, in their slot order ----
    virtual int QueryValue() const { return 0; }
    virtual bool QueryFlag() const { return false; }
    virtual void FlyUpMove();
    virtual void FlyToEnemyMove();
    virtual void FleeMove();
    virtual void Appear(zkEntity* activator);

    // ---- overrides ----
    void ReleaseTrackingReferences(zkEntity* portal) override;
    void ScheduleDispose() override {}
    void Think() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void EnemyDead() override;
    void FlyMove() override;
    void UpdateEnemyPosition() override {}
    void Event_Activate(zkEntity* activator) override;
    void Event_FindEnemy(int useFov) override;
    void Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) override;
    void Event_EnemyIsPhysical(zkEntity* player, zkEntity* proxy) override;

    void Event_Flee();
    void Event_PlayAnimMoveEnd();
    void CheckWallCollision();
    void TurnTowardEnemy();

    int FlightState() const { return flightState; }
    // The turn handed to this tick's think, in the units the think adds to the yaw.
    float YawDelta() const { return deltaViewAngles.yaw; }
    const zkVec3& Velocity() const { return velocity; }
    int DamageTicks() const { return damageTicks; }
    int StraightTicks() const { return straightTicks; }
    int RiseTicks() const { return riseTicks; }
    int NextSpiritDrainTime() const { return nextSpiritDrainTime; }
    zkEntity* FlyFx() const;

protected:
    // The fly-mode physics step every flight state but done ends with.
    void RunFlyPhysics();
    // The wraith's origin moved to the point, on the physics and in the visuals.
    void MoveOriginTo(const zkVec3& point);
    // The yaw delta of a turn toward the point when the angle exceeds the threshold; false otherwise.
    bool TurnToward(const zkVec3& point);
    void LookUpAnims();
    void ReadTunables();
    // Milliseconds between two wall checks, from the spawn arguments.
    int WallCheckIntervalMs() const;

    int flyAnim = 0;
    int alertAnim = 0;
    int bankLeftAnim = 0;
    int bankRightAnim = 0;
    int fleeAnim = 0;
    int fleeInAnim = 0;
    int currentAnim = 0;
    bool possess = true;
    zkVec3 velocity = vec3Zero;
    int damageTicks = 0;
    int straightTicks = 0;
    int turnTicks = 0;
    int nextWallCheckTime = 0;
    zkVec3 lastCollisionPos = vec3Zero;
    float damageDelay = 0.0f;
    int flightState = FLIGHT_FLYING;
    float velocityXY = 0.0f;
    float velocityZ = 0.0f;
    float velocityZFast = 0.0f;
    float distZClose = 0.0f;
    float distZFar = 0.0f;
    float turnThreshold = 0.0f;
    float turnRadiusMax = 0.0f;
    int straightTicksMax = 0;
    int damageTicksMax = 0;
    int turnTicksMax = 0;
    float fleeSpeedZ = 0.0f;
    float targetZThreshold = 0.0f;
    float minDamageDist = 0.0f;
    bool scaling = false;
    float scaleStart = 1.0f;
    float scaleEnd = 1.0f;
    float scaleTime = 1.0f;
    float scaleEndTime = 0.0f;
    int riseTicks = 0;
    zkMat3 riseAxis = mat3Identity;
    float riseSpeed = 0.0f;
    bool reserved = false;
    int nextMinionDamageTime = 0;
    int nextChatterTime = 0;
    int minChatterTime = 0;
    int maxChatterTime = 0;
    int lastHitActor = 0;  // entity handle, not saved
    int nextSpiritDrainTime = 0;
    int flyFx = 0;         // entity handle

private:
    void FleeAtSpawnStep();
    void StartFlySounds();
    void StartFlyFx();
    wqFxInfo FlyFxInfo() const;
    void DrainTouchedActor(const zkVec3& from, const zkVec3& to);
    void DrainPlayer(wqPlayer* player);
    void MarkWallHits(const zkVec3& current);
    void Chatter();
    void FadeScale();
    float DifficultyValue() const;
    // A tick count shortened for a hard game and lengthened for an easy one.
    float TicksFromDifficulty(int ticks) const;
};

#endif
