#ifndef GAME_SPECIFIC_MONSTERS_MUTILATEDHUMAN_H
#define GAME_SPECIFIC_MONSTERS_MUTILATEDHUMAN_H

// The mutilated human: a melee monster whose arms, chest and head can be
// shot off. A torn part flies away as debris with a blood effect, the skin
// shows what is lost, and the script hears of it through "AI_LIMB_FELL".
// It can call its fellows to its enemy, drops what is bound to it, kicks
// and damages pods in its way, and has its own rules for whom it attacks.

#include "game/specific/ai/MonsterAI.h"

class wqMutilatedHuman : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqMutilatedHuman)

public:
    // Bits of the lost parts; the chest sets both of its bits.
    static constexpr int LOST_LEFT_ARM = 1;
    static constexpr int LOST_RIGHT_ARM = 2;
    static constexpr int LOST_CHEST = 4 | 8;
    // A spirit-walking player is first only noticed; the monster attacks its proxy this much later.
    static constexpr int SPIRIT_REACTION_DELAY_MS = 2000;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    int ReactionTo(const zkEntity* ent) const override;
    float StrideScale() const override;
    bool TestAnimMoveMelee() override;
    bool ReactToAnimMoveBlocker(zkEntity* blocker) override;
    void LinkScriptVariables() override;

    int LostLimbs() const { return lostLimbs; }
    // What the monster does about an entity that stopped its step.
    void HandleBlocker(zkEntity* blocker);

    zkScriptFlag AI_LIMB_FELL;

private:
    // The part of the hit group that can still be lost is torn off.
    void LoseLimb(const char* group);
    void TearOff(const char* debrisKey, const char* jointKey, const char* velocityKey, const char* fxKey);
    void ShowLostLimbs();
    int ReactionToPlayerOrProxy(const zkEntity* ent) const;
    int ReactionByTeamAndRank(const zkEntity* ent) const;

    void Event_AlertFriends();
    void Event_DropBinds();
    void Event_DropProjectiles();

    int lostLimbs = 0;
};

#endif
