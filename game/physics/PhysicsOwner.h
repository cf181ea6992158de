#ifndef GAME_PHYSICS_PHYSICSOWNER_H
#define GAME_PHYSICS_PHYSICSOWNER_H

// What the character physics and the forces ask of an owning entity beyond
// its physics: whether it may push another entity, how head-on a hit must
// be for that, whether a tractor beam holds it and whether it is too heavy
// for one. Read from the spawn arguments until the entity keeps them itself.

class zkEntity;

// The spawn key "pushes" (default on).
bool OwnerCanPushEntity(const zkEntity* owner, int entityNumber);
// The spawn key "push_cosine" (default .707).
float OwnerPushCosine(const zkEntity* owner);
// The entity stand-in has no tractor-held flag yet: nothing is held.
bool OwnerHeldByTractor(const zkEntity* owner);
// The spawn key "TooHeavyForTractor".
bool TooHeavyForTractor(const zkEntity* ent);

#endif
