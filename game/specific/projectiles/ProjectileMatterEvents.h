#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILEMATTEREVENTS_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILEMATTEREVENTS_H

// The matter events of projectile contacts, for the projectile classes that
// bind their own handlers: "<collision_NAME>" (trace, velocity) handles a
// contact and "<collision_allow_NAME>" (trace) asks whether it counts. The
// names and formats are those the projectile base dispatches.

#include "game/gamesys/Event.h"

#define WQ_MATTER_EVENT_DECLS(name)                      \
    extern const zkEventDef EV_MatterCollision_##name;   \
    extern const zkEventDef EV_MatterAllow_##name;

WQ_MATTER_EVENT_DECLS(metal)
WQ_MATTER_EVENT_DECLS(stone)
WQ_MATTER_EVENT_DECLS(flesh)
WQ_MATTER_EVENT_DECLS(wood)
WQ_MATTER_EVENT_DECLS(cardboard)
WQ_MATTER_EVENT_DECLS(liquid)
WQ_MATTER_EVENT_DECLS(glass)
WQ_MATTER_EVENT_DECLS(tile)
WQ_MATTER_EVENT_DECLS(wallwalk)
WQ_MATTER_EVENT_DECLS(altmetal)
WQ_MATTER_EVENT_DECLS(forcefield)
WQ_MATTER_EVENT_DECLS(pipe)
WQ_MATTER_EVENT_DECLS(spirit)
WQ_MATTER_EVENT_DECLS(chaff)

#undef WQ_MATTER_EVENT_DECLS

// "<collidedWithChaff>" (trace, velocity): a chaff shot touched the entity.
extern const zkEventDef EV_CollidedWithChaff;

// Binds the collision events of the listed matters to one handler in an event table.
#define WQ_ON_COLLISION(name, handler) ZK_EVENT(EV_MatterCollision_##name, handler)
#define WQ_ON_ALLOW(name, handler) ZK_EVENT(EV_MatterAllow_##name, handler)

// The thirteen solid matters (all but spirit), in the order the handlers list them.
#define WQ_SOLID_MATTERS(X, handler)                                                                     \
    X(flesh, handler) X(metal, handler) X(altmetal, handler) X(wood, handler) X(stone, handler)          \
        X(glass, handler) X(liquid, handler) X(cardboard, handler) X(tile, handler) X(forcefield, handler) \
            X(chaff, handler) X(wallwalk, handler) X(pipe, handler)

#endif
