#ifndef GAME_SPECIFIC_SCENERY_SCENERYTARGETS_H
#define GAME_SPECIFIC_SCENERY_SCENERYTARGETS_H

#include "game/entity/Entity.h"

// Hands the spawner's targets on to what it spawned, each target once.
inline void PassTargetsOn(const zkEntity* from, zkEntity* to) {
    for (int i = 0; i < from->targets.Num(); i++) {
        if (to->targets.FindIndex(from->targets[i]) < 0) {
            to->targets.Append(from->targets[i]);
        }
    }
}

#endif
