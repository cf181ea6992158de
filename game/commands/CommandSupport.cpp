/*
 * Builds a direction from a yaw with zero pitch and roll, posts an entity's removal with zero
 * delay, and merges dictionaries pair by pair.
 */
#include "game/commands/CommandSupport.h"

#include "game/gamesys/Class.h"
#include "game/entity/Entity.h"

zkVec3 YawForward(float yaw) { return zkAngles(0.0f, yaw, 0.0f).ToForward(); }

void PostRemove(zkEntity* ent) { ent->PostEventMS(&EV_ImmediateRemove, 0); }

void CopyDictPairs(zkDict& to, const zkDict& from) {
    for (int i = 0; i < from.GetNumPairs(); i++) {
        const zkDictPair* pair = from.GetPair(i);
        to.Set(pair->GetKey(), pair->GetValue());
    }
}
