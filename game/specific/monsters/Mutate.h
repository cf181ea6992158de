#ifndef GAME_SPECIFIC_MONSTERS_MUTATE_H
#define GAME_SPECIFIC_MONSTERS_MUTATE_H

// The mutate: a monster that steps back to one side away from shots fired
// at it while it fights, more often as the dynamic difficulty rises. The
// dodge itself is a script state; the class decides whether and to which
// side. The side rule is shared with the jetpack harvester.

#include "game/specific/ai/MonsterAI.h"

enum class dodgeSide_t { LEFT, RIGHT };

// The side away from the shot as the monster faces from its enemy: right when the
// shot's direction runs against the counter-clockwise side of the enemy-to-monster line.
dodgeSide_t ChooseDodgeSide(const zkVec3& monsterOrigin, const zkVec3& enemyOrigin, const zkVec3& projectileVelocity);

// Whether a dodge is rolled this time: min + d × (max − min) of the monster's
// "dda_dodge_*" keys against the game's next random number.
bool RollDodgeChance(const zkEntity* monster);

class wqMutate : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqMutate)

public:
    void LinkScriptVariables() override;

    zkScriptFlag AI_COMBAT;

private:
    void Event_OnProjectileLaunch(zkEntity* projectile);
};

#endif
