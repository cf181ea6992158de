#ifndef GAME_SPECIFIC_MONSTERS_SPHEREBOSS_H
#define GAME_SPECIFIC_MONSTERS_SPHEREBOSS_H

// The sphere boss: a large flying boss whose fight is scripted. The class
// keeps a short history of where its enemy was so shots can lag behind the
// player, hands out the nodes of its flight circle in turn and random far
// nodes, spins its clouds, shrugs hits off a shield while it may not be hurt
// (listed damage types only make it flinch) and flies with damping from a
// key, a coarse arrival test and, when the script asks, its face on the enemy.

#include "game/specific/ai/MonsterAI.h"

class wqSphereBoss : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqSphereBoss)

public:
    static constexpr int HISTORY_LENGTH = 10;
    static constexpr float ARRIVAL_REACH = 64.0f;
    static constexpr int SHIELD_SOUND_CHANNEL = SOUND_CHANNEL_BODY;

    wqSphereBoss();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                             int damageDefIndex, const zkMaterial* material) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    float AdjustFlySpeed(zkVec3& vel) override;
    void FlyTurn() override;
    void FlyMove() override;
    bool ReachedPos(const zkVec3& pos, int moveCommand) const override;
    zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                   const zkDict* def) override;
    void LinkScriptVariables() override;
    void Event_GetCombatNode() override;

    const zkList<zkVec3>& TargetHistory() const { return targetHistory; }
    int CircleNodeIndex() const { return circleNodeIndex; }
    int NextShieldImpactTime() const { return nextShieldImpactTime; }

    zkScriptFlag AI_FACE_ENEMY;
    zkScriptFlag AI_CAN_DAMAGE;

private:
    bool Vulnerable() const { return AI_CAN_DAMAGE.IsBound() && AI_CAN_DAMAGE.Get(); }
    bool HasMineDamageKeys() const;
    bool IsMineDamage(const char* damageDefName) const;
    bool ImpactFxDue();
    zkVec3 ImpactPoint(const zkEntity* inflictor, const zkEntity* attacker) const;
    void BlockHit(zkEntity* inflictor, zkEntity* attacker);
    zkEntity* FindCircleNode(int index) const;

    void Event_UpdateTarget();
    void Event_GetCircleNode();
    void Event_SpinClouds(float spin);
    void Event_SetSeekScale(float scale);

    zkList<zkVec3> targetHistory;  // oldest first
    int circleNodeIndex = -1;
    int nextShieldImpactTime = 0;
};

#endif
