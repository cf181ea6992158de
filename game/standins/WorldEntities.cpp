#include "game/standins/WorldEntities.h"

#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(zkEntity, zkWorldspawn)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkPlayerStart)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLocationEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkStaticEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLight)
ZK_END_CLASS

void zkWorldspawn::Spawn() { gameLocal.worldEntity = this; }

zkWorldspawn::~zkWorldspawn() {
    if (gameLocal.worldEntity == this) {
        gameLocal.FreeWorldExtras();
        gameLocal.worldEntity = nullptr;
    }
}

const char* zkLocationEntity::GetLocation() const { return spawnArgs.GetString("location", GetName()); }
