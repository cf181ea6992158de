/*
 * Registers three door classes directly under zkEntity, with no event handlers of their own.
 */
#include "game/standins/GameDoors.h"

ZK_CLASS_DECLARATION(zkEntity, wqDoor)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqModelDoor)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqProxDoor)
ZK_END_CLASS
