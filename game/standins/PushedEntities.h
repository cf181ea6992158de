#ifndef GAME_STANDINS_PUSHEDENTITIES_H
#define GAME_STANDINS_PUSHEDENTITIES_H

// Stand-ins for the entity kinds the push service and the rigid bodies
// treat apart, until their issues build them: items (a moveable item gibs
// when a mover squeezes it), the harvester mine (pushed like a moveable),
// and the sniper rifle's projectile (leaves the world without a warning).
// Their behaviour is not built; the events a push sends them are noted.

#include "game/gamesys/Event.h"
#include "game/standins/AnimatedEntity.h"
#include "game/standins/WorldObjects.h"

// "<explode>": a projectile in a mover's way goes off at once.
extern const zkEventDef EV_Explode;
// "gib" (damage definition name): a squeezed body or item bursts.
extern const zkEventDef EV_Gib;

class zkItem : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkItem)
};

class wqItem : public zkItem {
    ZK_CLASS_PROTOTYPE(wqItem)
};

class zkMoveableItem : public wqItem {
    ZK_CLASS_PROTOTYPE(zkMoveableItem)

public:
    void Event_Gib(const char* damageDefName) { gibbedWith = damageDefName; }

    zkStr gibbedWith;  // the damage definition of the last "gib", empty before any
};

class wqHarvesterMine : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(wqHarvesterMine)
};

class wqProjectileRifleSniper : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileRifleSniper)
};

#endif
