#ifndef GAME_STANDINS_PUSHEDENTITIES_H
#define GAME_STANDINS_PUSHEDENTITIES_H

// Stand-ins for the entity kinds the push service and the rigid bodies
// treat apart, until their issues build them: the harvester mine (pushed
// like a moveable) and the sniper rifle's projectile (leaves the world
// without a warning). Their behaviour is not built.

#include "game/gamesys/Event.h"
#include "game/standins/AnimatedEntity.h"
#include "game/standins/WorldObjects.h"

// "gib" (damage definition name): a squeezed body or item bursts.
extern const zkEventDef EV_Gib;

class wqHarvesterMine : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(wqHarvesterMine)
};

class wqProjectileRifleSniper : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileRifleSniper)
};

#endif
