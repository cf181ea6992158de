#ifndef GAME_SPECIFIC_MONSTERS_HARVESTER_JETPACKHARVESTER_H
#define GAME_SPECIFIC_MONSTERS_HARVESTER_JETPACKHARVESTER_H

// The jetpack harvester: a monster with two thrusters on its back. It shows
// flames and hover effects on the thruster joints, dodges shots coming at
// it head-on after a short delay, drops mines from its animation and fires
// projectiles that may count as its mines. Its first lethal blow over near,
// reachable ground only knocks it down to walk on; when it dies for good
// its mines go off, and its falling body bursts when it hits something.

#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class zkEntityFx;
struct traceResult_t;

class wqJetpackHarvesterSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqJetpackHarvesterSimple)

public:
    static constexpr int THRUSTERS = 2;
    static constexpr float HEAD_ON_LIMIT = -0.7f;
    static constexpr float PRE_DEATH_DROP = 800.0f;
    static constexpr int PRE_DEATH_HEALTH = 30;
    static constexpr int PRE_DEATH_GROUND_CONTENTS = CONTENTS_MASK_MONSTER_SOLID;
    static constexpr int THRUSTER_SOUND_CHANNEL = SOUND_CHANNEL_BODY3;
    static constexpr int DEATH_BURST_REMOVE_MS = 1000;

    wqJetpackHarvesterSimple();
    ~wqJetpackHarvesterSimple() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Hide() override;
    void Show() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void AnimMove() override;
    float StrideScale() const override;
    bool TestAnimMoveMelee() override;
    bool ReactToAnimMoveBlocker(zkEntity* blocker) override;
    zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                   const zkDict* def) override;

    zkEntity* IdleFx(int side) const;
    zkEntity* HoverFx(int side) const;
    const zkList<int>& Mines() const { return mines; }
    bool PreDeathAllowed() const { return preDeathAllowed; }
    bool Frozen() const { return frozen; }
    bool NoSpecialDeath() const { return noSpecialDeath; }
    int LastDodgeTime() const { return lastDodgeTime; }

private:
    void SpawnThrusterFx(const char* fxKey, int* slots, const zkEventDef* notify);
    static void StoreFx(int* slots, zkEntity* fx);
    void RemoveJetFx();
    void EnableJetFx(bool on);
    bool TryPreDeath();
    void DetonateMines();
    int DodgeDelayMs() const;

    void Event_RemoveJetFx();
    void Event_CreateJetFx();
    void Event_LaunchMine(int wordCount);
    void Event_AppendFxToList(zkEntity* fx);
    void Event_OnProjectileLaunch(zkEntity* projectile);
    void Event_DodgeProjectile(zkEntity* projectile);
    void Event_IsEnemySniping();
    void Event_NumMines();
    void Event_AppendHoverFx(zkEntity* fx);
    void Forward_Activate(zkEntity* activator) { Event_Activate(activator); }

    int idleFx[THRUSTERS] = {0, 0};  // entity handles, left then right
    int hoverFx[THRUSTERS] = {0, 0};
    int lastDodgeTime = 0;
    bool preDeathAllowed = false;
    zkList<int> mines;  // entity handles, granularity 16
    bool frozen = false;
    bool noSpecialDeath = false;
};

#endif
