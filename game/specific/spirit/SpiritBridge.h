#ifndef GAME_SPECIFIC_SPIRIT_SPIRITBRIDGE_H
#define GAME_SPECIFIC_SPIRIT_SPIRITBRIDGE_H

// Map pieces that exist physically only while switched on and collide
// through the spirit contents bits: a spirit bridge carries only what clips
// against the spirit-bridge bit (a player out of body); a spirit secret is
// shootable and blocks as a force field. "activate" toggles either.

#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

class wqSpiritBridge : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSpiritBridge)

public:
    static constexpr int ON_CONTENTS = CONTENTS_SPIRITBRIDGE;

    void Spawn();

private:
    void Event_Activate(zkEntity* activator);
};

class wqSpiritSecret : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSpiritSecret)

public:
    static constexpr int ON_CONTENTS = CONTENTS_SHOOTABLE | CONTENTS_FORCEFIELD;

    void Spawn();

private:
    void Event_Activate(zkEntity* activator);
};

#endif
