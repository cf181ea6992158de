#ifndef GAME_STANDINS_PLAYERPROXIES_H
#define GAME_STANDINS_PLAYERPROXIES_H

// The multiplayer bot, until its own part is built.

#include "game/specific/player/Player.h"

// A player without an engine client behind it, filling a free multiplayer
// slot; prediction never counts it as lagged.
class wqArtificialPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqArtificialPlayer)

public:
    // Fills its slot's user info with the defaults and applies it (not modifiable).
    void Spawn();
};

#endif
