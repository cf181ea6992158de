#ifndef GAME_SPECIFIC_MONSTERS_CREATUREX_CREATUREX_H
#define GAME_SPECIFIC_MONSTERS_CREATUREX_CREATUREX_H

// The boss creature with two arm guns. Each gun sweeps a laser made of two
// beams (one bound to the laser joint, one free that reaches the hit),
// carries burst beams at its damage joint, and lives on a recharger: a
// separate monster that flies beside the creature during a recharge and
// feeds the gun through a recharge beam. Hurting a recharger breaks its
// beam for a while; killing it pulls the gun's retract beam home and kills
// the gun. The fight's phases are in the creature's script object; the
// class runs the beams, the rechargers, the gun deaths and the boss death.

#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class wqBeamSystem;

// Events the creature posts to itself from more than one of its units.
extern const zkEventDef EV_CreatureX_UpdateLasers;
extern const zkEventDef EV_CreatureX_ResetRechargeBeam;
extern const zkEventDef EV_CreatureX_StartRechargeBeams;
extern const zkEventDef EV_CreatureX_SparkLeft;
extern const zkEventDef EV_CreatureX_SparkRight;

class wqCreatureX : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqCreatureX)

public:
    static constexpr float LASER_REACH = 2000.0f;
    static constexpr float MIN_SWEEP_START = 200.0f;
    static constexpr float FREE_LASER_AHEAD = 60.0f;
    static constexpr float LASER_SIDE_OFFSET = 10.0f;
    static constexpr float IMPACT_FOLLOW_DISTANCE = 100.0f;
    static constexpr float ENEMY_AIM_HEIGHT = 30.0f;
    static constexpr int LASER_MASK = CONTENTS_MASK_SHOT_MODELS;
    static constexpr float RETRACT_ARRIVED = 30.0f;
    static constexpr float RETRACT_STEP_SECONDS = 0.01f;
    static constexpr int BURST_LIST_GRANULARITY = 16;
    // The arrowhead of the lasers' and the retracting guns' debug arrows.
    static constexpr int DEBUG_ARROW_SIZE = 10;

    // One gun's parts and state, named "left" and "right" after the joint keys.
    struct gun_t {
        int laser = 0;      // free laser beam
        int laserRoot = 0;  // laser beam bound to the laser joint
        zkList<int> burstBeams;
        int rechargeBeam = 0;
        int damageBeam = 0;
        int retractBeam = 0;
        int muzzleFx = 0;
        int impactFx = 0;
        int weakPointFx = 0;
        int retractFx = 0;
        bool laserOn = false;
        zkVec3 laserStart = vec3Zero;
        zkVec3 laserEnd = vec3Zero;
        zkVec3 laserPoint = vec3Zero;
        float sweep = 0.0f;
        int nextZapTime = 0;
        zkVec3 laserHit = vec3Zero;
        int rechargerHealth = 0;
        int recharger = 0;
    };

    wqCreatureX();
    ~wqCreatureX() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Show() override;
    bool UpdateJointControllers() override;
    void TurnBodyLookJoints(const zkAngles& look) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Activate(zkEntity* activator) override;
    void LinkScriptVariables() override;
    zkEntity* AttackMissile(const char* jointName, const zkDict* projectileDef, int launchOnly) override;

    void RemoveLeftGunEffects();
    void RemoveRightGunEffects();

    const gun_t& Left() const { return left; }
    const gun_t& Right() const { return right; }
    int NumBurstBeams() const { return numBurstBeams; }
    bool IsScripted() const { return scripted; }
    const zkVec3& GunOffset() const { return gunOffset; }
    int NextBeamJitterTime() const { return nextBeamJitterTime; }
    int NextHealthTickTime() const { return nextHealthTickTime; }
    wqMonsterAI* Recharger(const gun_t& gun) const;

    zkScriptFlag AI_GUN_TRACKING;
    zkScriptFlag AI_RECHARGING;
    zkScriptFlag AI_LEFT_FIRE;
    zkScriptFlag AI_RIGHT_FIRE;
    zkScriptFlag AI_LEFT_DAMAGED;
    zkScriptFlag AI_RIGHT_DAMAGED;
    zkScriptFlag AI_FIRING_LASER;
    zkScriptFlag AI_HEALTH_TICK;
    zkScriptFlag AI_GUN_EXPLODE;

private:
    // The keys and events that differ between the two guns.
    struct gunSide_t {
        bool isLeft;
        const char* laserBone;
        const char* damageBone;
        const char* rechargeBone;
        const char* gunBone;
        const char* muzzleBone;
        const char* retractDelayDefault;
        const char* ownSkin;
        const char* rechargerKey;
        const zkEventDef* gunDeath;
        const zkEventDef* spark;
        const zkEventDef* endBeams;
        const zkEventDef* assignMuzzle;
        const zkEventDef* assignImpact;
        const zkEventDef* assignWeakPoint;
    };
    static const gunSide_t LEFT_SIDE;
    static const gunSide_t RIGHT_SIDE;
    gun_t& GunOf(const gunSide_t& side) { return side.isLeft ? left : right; }
    zkScriptFlag& DamagedFlag(const gunSide_t& side) { return side.isLeft ? AI_LEFT_DAMAGED : AI_RIGHT_DAMAGED; }
    zkScriptFlag& OtherDamagedFlag(const gunSide_t& side) {
        return side.isLeft ? AI_RIGHT_DAMAGED : AI_LEFT_DAMAGED;
    }

    // ---- set-up (CreatureX.cpp) ----
    void SpawnLasers();
    void PlaceLaser(int handle, const char* laserBone, bool root);
    void SpawnBurstBeams(zkList<int>& list, const char* damageBone);
    int SpawnJointBeam(const char* defKey, const char* jointBone);
    void SpawnRechargers();
    int SpawnRecharger(const zkDict& def, const char* sideKey);
    zkVec3 JointOrigin(const char* boneKey);
    zkMat3 WorldViewAxis() const;

    // ---- lasers and burst beams (CreatureXLasers.cpp) ----
    void StartSweep(gun_t& gun, const zkVec3& toEnemy);
    void UpdateLaserFx(const gunSide_t& side);
    bool TraceLaser(const gun_t& gun, traceResult_t& trace, zkVec3& end, int debugMs);
    void Zap(const gunSide_t& side);
    void Sweep(gun_t& gun, const zkVec3& enemyOrigin);
    void TraceAndDrawLaser(const gunSide_t& side);
    void JitterBurstBeams(const zkList<int>& list);
    void EndBurstBeams(const zkList<int>& list);
    void RemoveGunEffects(gun_t& gun);
    // The first numBurstBeams entries of the list, as far as it reaches.
    int BurstCount(const zkList<int>& list) const { return numBurstBeams < list.Num() ? numBurstBeams : list.Num(); }

    // ---- recharging, gun deaths and death (CreatureXRecharge.cpp) ----
    bool WatchRecharger(gun_t& gun);
    void GunPreDeath(const gunSide_t& side);
    void HealthTick();
    void SendRecharger(const gunSide_t& side, float sideSign);
    void StartRechargeBeam(gun_t& gun);
    void GunDeath(const gunSide_t& side);
    bool RetractStep(const gunSide_t& side);
    void FireDeathBurst(const gunSide_t& side);
    void SetRechargeParms(float value);
    void RealDeath();
    void RunDeathSteps(zkEntity* inflictor, zkEntity* attacker, int location);
    void SpawnDeathClip();

    void Event_SunBeamOn();
    void Event_SunBeamOff();
    void Event_UpdateLasers();
    void Event_AssignRightMuzzleFx(zkEntity* fx);
    void Event_AssignLeftMuzzleFx(zkEntity* fx);
    void Event_AssignRightImpactFx(zkEntity* fx);
    void Event_AssignLeftImpactFx(zkEntity* fx);
    void Event_SetGunOffset(const zkVec3* offset);
    void Event_EndLeftBeams();
    void Event_EndRightBeams();
    void Event_HudEvent(const char* name);
    void Event_GunRecharge(int on);
    void Event_EndRecharge();
    void Event_ResetRechargeBeam();
    void Event_SparkLeft();
    void Event_SparkRight();
    void Event_LeftGunDeath();
    void Event_RightGunDeath();
    void Event_StartRechargeBeams();
    void Event_AssignLeftRechargeFx(zkEntity* fx);
    void Event_AssignRightRechargeFx(zkEntity* fx);

    gun_t left;
    gun_t right;
    int numBurstBeams = 0;
    int gunHealth[2] = {0, 0};
    int gunLives[2] = {0, 0};
    zkVec3 gunOffset = vec3Zero;
    int nextBeamJitterTime = 0;
    // Kept in saves for their place in the layout; nothing reads them.
    int spareInts[2] = {0, 0};
    int nextHealthTickTime = 0;
    bool scripted = false;
};

#endif
