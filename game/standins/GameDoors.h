#ifndef GAME_STANDINS_GAMEDOORS_H
#define GAME_STANDINS_GAMEDOORS_H

// Stand-ins for the game's doors until their issue builds them: only their
// type records exist (a door as an inflictor always gibs a figure); they
// neither move nor block.

#include "game/Entity.h"

class wqDoor : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDoor)
};

class wqModelDoor : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqModelDoor)
};

class wqProxDoor : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqProxDoor)
};

#endif
