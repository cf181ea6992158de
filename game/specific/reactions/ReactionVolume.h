#ifndef GAME_SPECIFIC_REACTIONS_REACTIONVOLUME_H
#define GAME_SPECIFIC_REACTIONS_REACTIONVOLUME_H

// A marker whose bounds a reaction may require the monster or its enemy to
// touch. Its own field only says whom it is meant for; nothing reads it.

#include "game/entity/Entity.h"

class wqReactionVolume : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqReactionVolume)

public:
    // Which of players (1) and monsters (2) the volume is for: the "players" and "monsters" keys, both on by default.
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    static constexpr int TARGETS_PLAYERS = 1;
    static constexpr int TARGETS_MONSTERS = 2;
    int targets = 0;
};

#endif
