#ifndef GAME_SPECIFIC_MONSTERS_POSSESSEDVIDER_H
#define GAME_SPECIFIC_MONSTERS_POSSESSEDVIDER_H

// The possessed body: the monster that walks about in the player's own body
// while the player is possessed and out of it as a spirit. It drains the
// player's health while it lives. Killed by the player, it hands the body
// back where it fell; killed by anything else, the player dies with it.

#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class wqPlayer;

class wqPossessedVider : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqPossessedVider)

public:
    // Contents of the monster and of the restored body: the player walks through both.
    static constexpr int PASSABLE_CONTENTS = CONTENTS_MONSTERCLIP | CONTENTS_CORPSE | CONTENTS_RENDERMODEL;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ImmediateRemove() override;
    void Think() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    // The possessed proxy standing for the player's body; set by the player that spawns this monster.
    void SetBody(zkEntity* proxy);
    zkEntity* Body() const;
    int NextDrainTime() const { return nextDrainTime; }

private:
    wqPlayer* BodyPlayer() const;
    void Drain();
    void RestoreBody();

    int body = 0;  // entity handle
    int nextDrainTime = 0;
};

#endif
