#ifndef GAME_STANDINS_WORLDENTITIES_H
#define GAME_STANDINS_WORLDENTITIES_H

// Stand-ins for the world entities a map needs until the world-entity
// issue builds them: the player start and location markers. Each spawns,
// registers and keeps its spawn arguments; none thinks.

#include "game/Entity.h"

class zkPlayerStart : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkPlayerStart)
};

class zkLocationEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLocationEntity)

public:
    // The location's name: "location", else the entity's name.
    const char* GetLocation() const;
};

#endif
