#ifndef GAME_STANDINS_ANIMATEDENTITY_H
#define GAME_STANDINS_ANIMATEDENTITY_H

// Stand-ins for the rungs of the class tree between the entity and the
// articulated figures, until their issues build them: an entity with a
// render model, an animated entity and the game's animated entity. They add
// nothing to the entity yet; they exist so that every class below them
// (figures, actors, players, weapons) answers type tests as it will.

#include "game/Entity.h"

class wqRenderEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqRenderEntity)
};

class zkAnimatedEntity : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(zkAnimatedEntity)
};

class wqAnimatedEntity : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedEntity)
};

#endif
