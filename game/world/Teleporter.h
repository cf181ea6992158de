#ifndef GAME_TELEPORTER_H
#define GAME_TELEPORTER_H

// An effect entity whose action moves the entity that activated it to the
// teleporter's own position, facing the "angle" key's yaw.

#include "game/entity/EntityFx.h"

class zkTeleporter : public zkEntityFx {
    ZK_CLASS_PROTOTYPE(zkTeleporter)

public:
    void Event_FxAction(zkEntity* activator);
};

#endif
