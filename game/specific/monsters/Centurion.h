#ifndef GAME_SPECIFIC_MONSTERS_CENTURION_H
#define GAME_SPECIFIC_MONSTERS_CENTURION_H

// The centurion: a large monster that fires projectiles from its arm
// joints (driven by an animation frame command), hits with melee blows and
// pushes limp victims away with a backhand, can lose its arm in a scripted
// event, walks into a tunnel around a forcefield in a scripted sequence and
// finds and smashes pillars standing between it and its enemy. Its states
// live in its script object; these are the events those states call and
// the flags it shares with them.

#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class wqCenturion : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqCenturion)

public:
    static constexpr int FIRE_ARG_COUNT = 5;
    static constexpr int FIRE_SOUND_CHANNEL = SOUND_CHANNEL_WEAPON;
    static constexpr float AIM_SQUARE_HALF = 256.0f;
    static constexpr float AIM_FACING_DEGREES = 5.0f;
    static constexpr float ENEMY_NEAR_OBSTRUCTION = 400.0f;
    static constexpr int OBSTRUCTION_MASK = CONTENTS_MASK_SHOT_BOXES;
    static constexpr int STUCK_PROJECTILE_REMOVE_MS = 5000;

    wqCenturion();
    ~wqCenturion() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    bool AttackMelee(const char* meleeDefName) override;
    void LinkScriptVariables() override;
    void Event_Touch(zkEntity* other, traceResult_t* trace) override;
    void Event_PostSpawn() override;

    zkEntity* GetTunnel() const;
    zkEntity* GetObstruction() const;

    // The fire frame command with its text arguments: joint, projectile, sound, effect key, mode.
    void FireFromFrameCommand(const zkList<zkStr>* words);
    // The nearest other AI closer than the distance, of any team, living or not; null without one.
    zkEntity* FindNearbyAI(float maxDistance) const;
    // Looks for a pillar between the monster and its enemy; true when one was recorded.
    bool CheckForObstructions(int mode);

    zkScriptFlag AI_CENTURION_ARM_MISSING;
    zkScriptFlag AI_CENTURION_REQUIRE_ROAR;
    zkScriptFlag AI_CENTURION_ARM_TUNNEL;
    zkScriptFlag AI_CENTURION_FORCEFIELD_WAIT;
    zkScriptNumber AI_CENTURION_SCRIPTED_ROAR;
    zkScriptNumber AI_CENTURION_SCRIPTED_TUNNEL;

private:
    void DrawDebugTexts() const;
    void FireAimedOrAlongJoint(const char* jointName, const zkDict* projectileDef, int mode);
    void PlayFireSound(const char* sound);
    void SpawnJointEffect(const char* fxName, const char* jointName);
    bool JointIsSevered(const char* jointName) const;
    void SeverArm();
    void RemoveStuckProjectiles();
    void SwitchToArmChopState();
    bool PillarBetweenEyes();
    bool PillarOnPredictedPath();
    static bool IsPillar(const zkEntity* ent);

    void Event_CenturionFire(int argCount);
    void Event_CenturionRoar();
    void Event_CenturionArmChop();
    void Event_CenturionLooseArm();
    void Event_PlayerInBox(int flag, zkEntity* ent);
    void Event_ReachedTunnel();
    void Event_MoveToTunnel();
    void Event_PreForcefieldNotify();
    void Event_ForcefieldToggle(int flag);
    void Event_CheckForObstructions(int mode);
    void Event_MoveToObstruction();
    void Event_DestroyObstruction();
    void Event_ReachedObstruction();
    void Event_CloseToObstruction();
    void Event_BackhandImpulse(zkEntity* target);
    void Event_EnemyCloseToObstruction();
    void Event_TakeDamage(int on);
    void Event_FindNearbyEnemy(float maxDistance);

    int tunnel = 0;       // entity handle
    int obstruction = 0;  // entity handle
};

#endif
