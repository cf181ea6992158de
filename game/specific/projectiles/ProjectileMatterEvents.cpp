/*
 * Defines the event objects that the matching header declares extern, one collision and one allow
 * event for each matter plus the chaff notice.
 */
#include "game/specific/projectiles/ProjectileMatterEvents.h"

// With the name metal this makes EV_MatterCollision_metal, called "<collision_metal>", and
// EV_MatterAllow_metal, called "<collision_allow_metal>".
#define WQ_MATTER_EVENT_DEFS(name)                                                          \
    const zkEventDef EV_MatterCollision_##name("<collision_" #name ">", "tv", 'd');         \
    const zkEventDef EV_MatterAllow_##name("<collision_allow_" #name ">", "t", 'd');

WQ_MATTER_EVENT_DEFS(metal)
WQ_MATTER_EVENT_DEFS(stone)
WQ_MATTER_EVENT_DEFS(flesh)
WQ_MATTER_EVENT_DEFS(wood)
WQ_MATTER_EVENT_DEFS(cardboard)
WQ_MATTER_EVENT_DEFS(liquid)
WQ_MATTER_EVENT_DEFS(glass)
WQ_MATTER_EVENT_DEFS(tile)
WQ_MATTER_EVENT_DEFS(wallwalk)
WQ_MATTER_EVENT_DEFS(altmetal)
WQ_MATTER_EVENT_DEFS(forcefield)
WQ_MATTER_EVENT_DEFS(pipe)
WQ_MATTER_EVENT_DEFS(spirit)
WQ_MATTER_EVENT_DEFS(chaff)

const zkEventDef EV_CollidedWithChaff("<collidedWithChaff>", "tv", 'd');
