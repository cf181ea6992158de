#ifndef GAME_STANDINS_MONSTERS_H
#define GAME_STANDINS_MONSTERS_H

// Stand-ins for the game's flying monsters until their issue builds them:
// only their classes, which the monster physics lets leave the world
// without a warning.

#include "game/standins/WorldObjects.h"

class wqWraith : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqWraith)
};

class wqHawk : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqHawk)
};

#endif
