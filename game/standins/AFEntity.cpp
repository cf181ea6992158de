/*
 * Registers wqAFEntity as a subclass of zkAFEntity_Generic, adding no events.
 */
#include "game/standins/AFEntity.h"

ZK_CLASS_DECLARATION(zkAFEntity_Generic, wqAFEntity)
ZK_END_CLASS
