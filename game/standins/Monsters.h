#ifndef GAME_STANDINS_MONSTERS_H
#define GAME_STANDINS_MONSTERS_H

// The game's monsters and the entities they use, until their issues build
// them: each has its place in the class tree, its spawn, save and restore
// steps and the events of its table. Where a class's own state is not built
// yet, its steps keep nothing and its handlers change nothing, giving a
// script the neutral answer (0, no entity). The monster physics lets the
// flying ones leave the world without a warning.

#include "game/specific/monsters/AINode.h"
#include "game/specific/monsters/JetpackHarvester.h"
#include "game/specific/monsters/Keeper.h"
#include "game/specific/monsters/MonsterAI.h"
#include "game/specific/monsters/Mutate.h"
#include "game/specific/monsters/MutilatedHuman.h"
#include "game/specific/monsters/PossessedVider.h"
#include "game/specific/monsters/SphereBoss.h"
#include "game/specific/reactions/AIInspector.h"
#include "game/specific/reactions/ReactionVolume.h"
#include "game/standins/WorldObjects.h"

// The companion bird.
class wqHawk : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqHawk)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_PerchChatter();
    void Event_PerchSquawk();
    void Event_CheckForTarget();
    void Event_CheckForEnemy();
    void Event_LandAnim();
    void Event_PrelandAnim();
    void Event_IdleAnim();
    void Event_ViderIdleAnim();
    void Event_FlyAnim();
    void Event_GlideAnim();
    void Event_TakeOffAnim();
    void Event_TakeOffAnimB();
};

// A perch of the companion bird.
class wqHawkTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqHawkTarget)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_CallHawk(float, float, float);
    void Event_ReleaseHawk();
    void Event_SetPerchState(float);
};

// The flying wraith.
class wqWraith : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqWraith)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_Flee();
    void Event_Playanimmoveend();
    void Event_FindEnemy(int);
    void Event_Activate(zkEntity*);
};

#endif
