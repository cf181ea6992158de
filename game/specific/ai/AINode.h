#ifndef GAME_SPECIFIC_MONSTERS_AINODE_H
#define GAME_SPECIFIC_MONSTERS_AINODE_H

// Two small entities level designers place for monsters: a node that
// monsters find by class and claim one at a time, and a plain entity that
// collides with nothing.

#include "game/entity/Entity.h"

// A spot monsters claim one at a time. A claim whose monster is hidden or
// dead counts as free; the next searcher clears it.
class wqAINode : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqAINode)

public:
    ~wqAINode() override = default;
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int claimedBy = 0;  // entity handle of the claiming monster, 0 while free
};

// A plain entity that collides with nothing.
class wqNoClipEnt : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqNoClipEnt)

public:
    // Traces, movement and triggers ignore every clip model of the entity.
    void Spawn();
};

#endif
