#ifndef TESTS_GAME_SUPPORT_EFFECTENTITIES_H
#define TESTS_GAME_SUPPORT_EFFECTENTITIES_H

#include <vector>

#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"

// The effect entities spawned so far, in slot order.
inline std::vector<zkEntity*> EffectEntities() {
    std::vector<zkEntity*> found;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent->IsType(zkEntityFx::Type)) {
            found.push_back(ent);
        }
    }
    return found;
}

#endif
