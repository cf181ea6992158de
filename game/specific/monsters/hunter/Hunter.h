#ifndef GAME_SPECIFIC_MONSTERS_HUNTER_HUNTER_H
#define GAME_SPECIFIC_MONSTERS_HUNTER_HUNTER_H

// The hunter: a ranged monster that fights in pairs. Its script decides; the
// class answers it with cover and firing positions among nearby AI nodes
// and sampled points, a partner and a backup squad, whether the enemy is
// rushing or falling back, voice callouts spoken by one member of a pair,
// dodges, a flashlight, a springy laser sight, hit-or-miss aim, escape
// portals, and strafing movement that keeps it facing its enemy.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"

class wqAINode;
class zkProjectile;

// Events the hunter posts to itself from more than one file.
extern const zkEventDef EV_Hunter_CheckRush;
extern const zkEventDef EV_Hunter_CheckRetreat;
extern const zkEventDef EV_Hunter_SaySound;
extern const zkEventDef EV_Hunter_AssignFlashLightFx;

class wqHunterSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqHunterSimple)

public:
    static constexpr int VOICE_CHANNEL = SOUND_CHANNEL_VOICE2;
    static constexpr int VOICE_TEXT_MS = 3000;
    static constexpr int PARTNER_HUSH_MS = 1000;
    static constexpr float PAIR_RANGE_SQR = 2250000.0f;  // 1500 units
    static constexpr float NODE_RANGE_SQR = 2250000.0f;
    static constexpr int MAX_GATHERED_MODELS = 4096;
    static constexpr int COVER_SAMPLES = 16;
    static constexpr int SIGHT_SAMPLES = 32;
    static constexpr int DIR_HOLD_MS = 1000;

    wqHunterSimple();
    ~wqHunterSimple() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- overrides ----
    void Think() override;
    void Show() override;
    bool StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void SightBlocked(const zkVec3& blockedAt) const override;
    void AnimMove() override;
    float StrideScale() const override;
    bool TestAnimMoveMelee() override;
    bool ReactToAnimMoveBlocker(zkEntity* blocker) override;
    void NoteAvoidDestination(const zkVec3& steerPos) override;
    bool DrawsAnimMoveTrail() const override;
    bool ReachedPos(const zkVec3& pos, int moveCommand) const override;
    void CheckBlocked() override;
    bool TurnTowardPoint(const zkVec3& pos) override;
    void UpdateEnemyPosition() override;
    zkVec3 LookFocus(const zkVec3& eye, const zkMat3& lookAxis) const override;
    void TurnBodyLookJoints(const zkAngles& look) override;
    zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                   const zkDict* def) override;
    void LinkScriptVariables() override;
    void PrintDebugInfo() const override;
    void AcquireEnemy(zkActor* actor) override;
    void Event_PostSpawn() override;
    void Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) override;
    bool ScreenReactionEffect(zkEntity* offering, const wqReactionInstance* instance, int effect) override;

    // ---- positions (HunterPositions.cpp); the zero vector when nothing is found ----
    zkVec3 FindCoverNode();
    zkVec3 FindCoverPoint();
    zkVec3 FindSightNode();
    zkVec3 FindNearSightPoint();

    // ---- partner and threat (HunterTactics.cpp) ----
    zkEntity* FindAlly();
    zkEntity* GetAllyEntity() const { return gameLocal.EntityForHandle(ally); }
    bool EnemySeesMe() const;
    bool EnemyVehicleDocked() const;
    void EscapePortal();

    // ---- voice (HunterVoice.cpp) ----
    // The line's length in seconds; a negative value when nothing may be said.
    float SaySound(const char* soundKey);
    // 1 when a callout was chosen.
    int SayEnemyInfo();
    void DrawDebugTexts();

    // ---- combat (HunterCombat.cpp) ----
    float DodgeChance() const;
    void FlashLightOn();
    void FlashLightOff();
    void UpdateFlashlight();
    void UpdateLaserSight();
    zkEntity* LaserBeam() const { return gameLocal.EntityForHandle(laserBeam); }
    zkEntity* FlashlightFx() const { return gameLocal.EntityForHandle(flashlightFx); }

    zkScriptNumber AI_DIR;
    zkScriptFlag AI_DIR_MOVEMENT;
    zkScriptNumber AI_LAST_DAMAGE_TIME;
    zkScriptFlag AI_ENEMY_RUSH;
    zkScriptFlag AI_ENEMY_RETREAT;
    zkScriptFlag AI_ENEMY_HEALTH_LOW;
    zkScriptFlag AI_ENEMY_RESURRECTED;
    zkScriptFlag AI_ALLOW_ORDERS;
    zkScriptFlag AI_ONGROUND_HUNTER;
    zkScriptFlag AI_ENEMY_SHOOTABLE;
    zkScriptNumber AI_ENEMY_LAST_SEEN;
    zkScriptFlag AI_SHOTBLOCK;
    zkScriptNumber AI_NEXT_DIR_TIME;
    zkScriptFlag AI_BLOCKED_FAILSAFE;
    zkScriptFlag AI_KNOCKBACK;

    // ---- data, in declaration order ----
    int ally = 0;  // entity handle
    zkVec3 avoidDestination = vec3Zero;
    int laserBeam = 0;  // entity handle
    zkAngles kickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles kickVelocity = zkAngles(0.0f, 0.0f, 0.0f);
    int sniperFx = 0;      // entity handle
    int flashlightFx = 0;  // entity handle
    zkList<int> coverPoints;  // entity handles, granularity 16
    bool missToggle = false;
    bool flashlightOn = false;
    zkStr actionText;
    zkStr voiceText;
    int voiceTextEndTime = 0;
    float lastEnemyDistance = 0.0f;
    int rushCount = 0;
    int retreatCount = 0;
    int nextVoiceTime = 0;
    zkVec3 spawnOrigin = vec3Zero;
    float flashlightLength = 90.0f;
    int flashlightReadyTime = 0;
    int enemyPortal = 0;  // entity handle
    zkVec3 failSafePosition = vec3Zero;
    int nextFailSafeCheckTime = 0;
    int nextSpiritCheckTime = 0;

private:
    void SpawnLaser();
    void TakeEnemy(zkActor* actor);
    void RemoveBoundEffects();
    int FlashlightDelayMs() const;

    // Position helpers (HunterPositions.cpp).
    wqAINode* UsableNode(int index);
    bool TooCloseToEnemy(const zkVec3& point, const zkEntity* foe) const;
    bool ExposedTo(const zkVec3& point, const zkVec3& enemyEye) const;
    int ReachableArea(const zkVec3& point) const;
    bool CrowdedByDamageable(const zkVec3& point) const;
    zkVec3 EyePointOf(const zkVec3& position) const;
    zkVec3 PushedIntoArea(const zkVec3& point, int areaNum) const;

    // Combat helpers (HunterCombat.cpp).
    void AddAimError(zkAngles& angles, const zkDict* def);
    void ClampToCone(zkAngles& angles) const;
    void LightUp();
    void ReactToLaunch(zkEntity* projectile);
    void Dodge(zkEntity* projectile);
    void StepKickSpring(float seconds);
    zkVec3 LaserTarget(const zkVec3& beamOrigin, const zkVec3& forward) const;

    // Movement helpers (HunterMovement.cpp).
    void ChooseDirection(const zkVec3& pos, const zkVec3& local);
    void HandleSlideBlocker(zkEntity* blocker);

    void Event_OnProjectileLaunch(zkEntity* projectile);
    void Event_OnProjectileHit(zkEntity* projectile);
    void Event_LaserOn();
    void Event_LaserOff();
    void Event_EscapePortal();
    void Event_AssignSniperFx(zkEntity* fx);
    void Event_KickAngle(const zkVec3* kick);
    void Event_AssignFlashLightFx(zkEntity* fx);
    void Event_FlashLightOn();
    void Event_FlashLightOff();
    void Event_EnemyCanSee();
    void Event_PrintAction(const char* text);
    void Event_GetAlly();
    void Event_TriggerDelay(zkEntity* ent, float delay);
    void Event_CallBackup(float delay);
    void Event_SaySound(const char* soundKey);
    void Event_CheckRush();
    void Event_CheckRetreat();
    void Event_SayEnemyInfo();
    void Event_SetNextVoiceTime(int time);
    void Event_GetCoverNode();
    void Event_GetCoverPoint();
    void Event_GetSightNode();
    void Event_GetNearSightPoint();
    void Event_Blocked();
    void Event_EnemyPortal(zkEntity* portal);
    void Event_GetEnemyPortal();
    void Event_EnemyVehicleDocked();
};

#endif
