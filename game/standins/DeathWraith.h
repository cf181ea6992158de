#ifndef GAME_STANDINS_DEATHWRAITH_H
#define GAME_STANDINS_DEATHWRAITH_H

// Stand-in for the wraith sent against a death-walking player until its own
// part is built: it spawns, keeps the enemy it is given and counts as a
// death wraith; it neither hunts nor strikes by itself.

#include "game/standins/Monsters.h"

class wqDeathWraith : public wqWraith {
    ZK_CLASS_PROTOTYPE(wqDeathWraith)
};

#endif
