#ifndef GAME_STANDINS_WORLDENTITIES_H
#define GAME_STANDINS_WORLDENTITIES_H

// Stand-ins for the world entities a map needs until the world-entity
// issue builds them: the player start, location markers,
// static models and lights. Each spawns, registers and keeps its spawn
// arguments; none thinks. Lights put a render light in the game's render
// world from their spawn arguments.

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

class zkStaticEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkStaticEntity)
};

class zkLight : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLight)

public:
    ~zkLight() override;
    void Spawn();
    // A save keeps only the spawn arguments: the render light is made again.
    void Restore(zkRestoreGame* savefile);

    int lightDefHandle = -1;  // -1 while no render world holds the light

private:
    void PresentLight();
};

#endif
