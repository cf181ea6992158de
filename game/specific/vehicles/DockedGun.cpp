/*
 * Registers the docked gun as a shuttle type without events of its own.
 */
#include "game/specific/vehicles/DockedGun.h"

ZK_CLASS_DECLARATION(wqShuttle, wqDockedGun)
ZK_END_CLASS
