#include "game/standins/PushedEntities.h"

const zkEventDef EV_Gib("gib", "s");

ZK_CLASS_DECLARATION(wqRenderEntity, wqHarvesterMine)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileRifleSniper)
ZK_END_CLASS
