/*
 * Spawns box-shaped entities that turn down each collision they are asked about and log the entity
 * number from the trace.
 */
#include "tests/game/support/RefusingEntity.h"

#include "game/GameLocal.h"
#include "game/physics/Physics.h"

ZK_CLASS_DECLARATION(zkEntity, RefusingEntity)
ZK_END_CLASS

bool RefusingEntity::AllowCollision(const traceResult_t& trace) {
    askedAbout.push_back(trace.c.entityNum);
    return false;
}

RefusingEntity* RefusingEntity::SpawnBox(const char* name, const zkVec3& origin, float half, int contents) {
    zkDict args;
    args.Set("name", name);
    args.Set("origin", origin.ToString());
    auto* ent = static_cast<RefusingEntity*>(gameLocal.SpawnEntityType(RefusingEntity::Type, &args));
    // A failed spawn skips the setup and is returned as null, so callers must check.
    if (ent != nullptr) {
        ent->GetPhysics()->SetOrigin(origin);
        // The box is centred on the origin: half 8 spans -8 to 8 on each axis.
        ent->GetPhysics()->SetClipBox(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)), 1.0f);
        ent->GetPhysics()->SetContents(contents);
    }
    return ent;
}
