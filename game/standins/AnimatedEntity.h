#ifndef GAME_STANDINS_ANIMATEDENTITY_H
#define GAME_STANDINS_ANIMATEDENTITY_H

// Stand-in for the game's animated entity until its issue builds it: it adds
// nothing to the animated entity yet; it exists so that every class below it
// (figures, actors, players, weapons) answers type tests as it will.

#include "game/AnimatedEntity.h"

class wqAnimatedEntity : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedEntity)
};

#endif
