/*
 * Registers two entity classes and looks up a location's name with a fallback.
 */
#include "game/standins/WorldEntities.h"

ZK_CLASS_DECLARATION(zkEntity, zkPlayerStart)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLocationEntity)
ZK_END_CLASS

const char* zkLocationEntity::GetLocation() const { return spawnArgs.GetString("location", GetName()); }
