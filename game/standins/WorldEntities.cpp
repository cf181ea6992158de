#include "game/standins/WorldEntities.h"

#include "framework/DeclManager.h"
#include "framework/GameEditLights.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(zkEntity, zkPlayerStart)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLocationEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkStaticEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLight)
ZK_END_CLASS

const char* zkLocationEntity::GetLocation() const { return spawnArgs.GetString("location", GetName()); }

zkLight::~zkLight() {
    if (lightDefHandle >= 0 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, lightDefHandle);
    }
}

void zkLight::Spawn() { PresentLight(); }

void zkLight::Restore(zkRestoreGame*) { PresentLight(); }

void zkLight::PresentLight() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    renderLightParms_t light;
    SpawnArgsToRenderLightParms(spawnArgs, light, gameLocal.time);
    // The module resolves the light's material through its own declaration
    // manager; the map reader's pointer belongs to the engine.
    light.lightMaterial = declManager->FindMaterial(
        spawnArgs.GetString("texture", gameEditLights::DEFAULT_LIGHT_MATERIAL), false);
    lightDefHandle = RenderWorldAddLightDef(gameRenderWorld, &light);
}
