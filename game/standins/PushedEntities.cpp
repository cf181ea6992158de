/*
 * Defines the gib event, whose format takes one string argument.
 */
#include "game/standins/PushedEntities.h"

const zkEventDef EV_Gib("gib", "s");
