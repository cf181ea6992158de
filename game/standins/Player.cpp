#include "game/standins/Player.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(zkEntity, zkPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkPlayer, wqPlayer)
ZK_END_CLASS

void zkPlayer::Spawn() {
    health = entityNumber < MAX_CLIENTS ? gameLocal.persistentPlayerInfo[entityNumber].GetInt("health", "100")
                                        : DEFAULT_HEALTH;
    MoveToSpawnSpot();
    BecomeActive(TH_THINK);
}

void zkPlayer::MoveToSpawnSpot() {
    const zkEntity* spot = gameLocal.SelectInitialSpawnPoint(this);
    if (spot != nullptr) {
        physics.origin = spot->GetPhysics()->GetOrigin();
    }
}

void zkPlayer::InitActorState() { MoveToSpawnSpot(); }

const renderViewParms_t* zkPlayer::GetRenderView() {
    view.width = VIEW_WIDTH;
    view.height = VIEW_HEIGHT;
    view.viewOrigin = physics.origin;
    view.viewAxis = physics.axis;
    view.viewTimeMs = gameLocal.time;
    gameLocal.CalcFov(DEFAULT_FOV, view.fov_horizontal, view.fov_y);
    return &view;
}

bool zkPlayer::HandleEscape() { return gameLocal.cinematicActive && gameLocal.SkipCinematic(); }

void zkPlayer::RenderPlayerView() {
    if (gameRenderWorld != nullptr) {
        RenderWorldRenderScene(gameRenderWorld, GetRenderView());
    }
}
