/*
 * Registers wqDeathWraith as a subclass of wqWraith, adding no events.
 */
#include "game/standins/DeathWraith.h"

ZK_CLASS_DECLARATION(wqWraith, wqDeathWraith)
ZK_END_CLASS
