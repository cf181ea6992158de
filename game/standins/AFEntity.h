#ifndef GAME_STANDINS_AFENTITY_H
#define GAME_STANDINS_AFENTITY_H

// Stand-in for the game's own articulated-figure entity until its issue
// builds it: the class exists under its name (the figure tools spawn it)
// and behaves as the generic ragdoll.

#include "game/AFEntity.h"

class wqAFEntity : public zkAFEntity_Generic {
    ZK_CLASS_PROTOTYPE(wqAFEntity)
};

#endif
