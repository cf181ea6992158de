#ifndef TESTS_GAME_SUPPORT_MULTIPLAYERSEED_H
#define TESTS_GAME_SUPPORT_MULTIPLAYERSEED_H

// Runs the game as multiplayer for a scope, the per-tic random seed set to a
// known value, and as single player again after it. Draws of the per-tic seed
// lie in [-1, 1], so code that takes them for fractions shows it here.

#include "game/GameLocal.h"

class ScopedMultiplayerSeed {
public:
    explicit ScopedMultiplayerSeed(int seed = 1) {
        gameLocal.isMultiplayer = true;
        gameLocal.multiplayerRandomSeed = seed;
    }
    ~ScopedMultiplayerSeed() { gameLocal.isMultiplayer = false; }
    ScopedMultiplayerSeed(const ScopedMultiplayerSeed&) = delete;
    ScopedMultiplayerSeed& operator=(const ScopedMultiplayerSeed&) = delete;
};

#endif
