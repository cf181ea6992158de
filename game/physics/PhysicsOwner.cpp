/*
 * Answers the push and weight questions by looking up spawn arguments at each call, whichever
 * entity is being pushed.
 */
#include "game/physics/PhysicsOwner.h"

#include "game/Entity.h"

bool OwnerCanPushEntity(const zkEntity* owner, int) { return owner->spawnArgs.GetInt("pushes", "1") != 0; }

float OwnerPushCosine(const zkEntity* owner) { return owner->spawnArgs.GetFloat("push_cosine", ".707"); }

bool OwnerHeldByTractor(const zkEntity*) { return false; }

bool TooHeavyForTractor(const zkEntity* ent) { return ent->spawnArgs.GetInt("TooHeavyForTractor", "0") != 0; }
