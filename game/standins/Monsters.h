#ifndef GAME_STANDINS_MONSTERS_H
#define GAME_STANDINS_MONSTERS_H

// The game's monsters and the entities they use, until their issues build
// them: each has its place in the class tree, its spawn, save and restore
// steps and the events of its table. Where a class's own state is not built
// yet, its steps keep nothing and its handlers change nothing, giving a
// script the neutral answer (0, no entity). The monster physics lets the
// flying ones leave the world without a warning.

#include "game/specific/monsters/AINode.h"
#include "game/specific/monsters/MonsterAI.h"
#include "game/specific/reactions/AIInspector.h"
#include "game/specific/reactions/ReactionVolume.h"
#include "game/standins/WorldObjects.h"

// The jet-flying, mine-laying monster.
class wqJetpackHarvesterSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqJetpackHarvesterSimple)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_RemoveJetFx();
    void Event_Activate(zkEntity*);
    void Event_CreateJetFx();
    void Event_LaunchMine(int);
    void Event_AppendFxToList(zkEntity*);
    void Event_OnProjectileLaunch(zkEntity*);
    void Event_DodgeProjectile(zkEntity*);
    void Event_IsEnemySniping();
    void Event_NumMines();
    void Event_AppendHoverFx(zkEntity*);
};

// The shielded, teleporting monster that throws things.
class wqKeeperSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqKeeperSimple)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_KeeperStartBlast(zkEntity*);
    void Event_KeeperEndBlast();
    void Event_KeeperUpdateTelepathicThrow();
    void Event_KeeperTelepathicThrow();
    void Event_KeeperStartTeleport();
    void Event_KeeperEndTeleport();
    void Event_KeeperTeleportExit();
    void Event_KeeperCreatePortal();
    void Event_KeeperEnableShield();
    void Event_KeeperDisableShield();
    void Event_AssignShieldFx(zkEntity*);
    void Event_KeeperTrigger();
    void Event_KeeperTeleportEnter();
    void Event_KeeperStartHeadFx();
    void Event_KeeperEndHeadFx();
    void Event_AssignHeadFx(zkEntity*);
    void Event_KeeperTriggerEntity(zkEntity*);
    void Event_KeeperThrowEntity(zkEntity*);
    void Event_KeeperGetTriggerEntity();
    void Event_KeeperGetThrowEntity();
    void Event_KeeperForceDisableShield();
};

// The dodging monster.
class wqMutate : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqMutate)

private:
    void Event_OnProjectileLaunch(zkEntity*);
};

// The monster that sheds its limbs.
class wqMutilatedHuman : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqMutilatedHuman)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_AlertFriends();
    void Event_DropBinds();
    void Event_DropProjectiles();
};

// The body a spirit-walking player possesses.
class wqPossessedVider : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqPossessedVider)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
};

// The floating sphere boss.
class wqSphereBoss : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqSphereBoss)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_UpdateTarget();
    void Event_DirectMoveToPosition(const zkVec3*);
    void Event_GetCircleNode();
    void Event_SpinClouds(float);
    void Event_SetSeekScale(float);
};

#endif
