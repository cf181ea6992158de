#ifndef GAME_STANDINS_PUSHEDENTITIES_H
#define GAME_STANDINS_PUSHEDENTITIES_H

// What a squeezed entity is told by the push service.

#include "game/gamesys/Event.h"

// "gib" (damage definition name): a squeezed body or item bursts.
extern const zkEventDef EV_Gib;

#endif
