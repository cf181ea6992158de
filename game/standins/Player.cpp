#include "game/standins/Player.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(zkActor, zkPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkPlayer, wqPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

void zkPlayer::Spawn() {
    // A player's state always travels to the clients.
    entityFlags.networkSync = true;
    health = entityNumber < MAX_CLIENTS ? gameLocal.persistentPlayerInfo[entityNumber].GetInt("health", "100")
                                        : DEFAULT_HEALTH;
    storedHealth =
        entityNumber < MAX_CLIENTS ? gameLocal.persistentPlayerInfo[entityNumber].GetInt("storedHealth", "0") : 0;
    hud = &ownHud;
    // The view comes from the eyes: the def's "eye_height", else the standing view height.
    eyeHeight = spawnArgs.GetFloat("eye_height", pm_normalviewheight.GetString());
    MoveToSpawnSpot();
    BecomeActive(THINK_GENERAL);
}

void zkPlayer::Think() {
    if (g_dragEntity.GetBool()) {
        dragEntity.Update(this);
    }
}

void zkPlayer::MoveToSpawnSpot() {
    const zkEntity* spot = gameLocal.SelectInitialSpawnPoint(this);
    if (spot != nullptr) {
        physics->SetOrigin(spot->GetPhysics()->GetOrigin());
    }
}

void zkPlayer::InitActorState() { MoveToSpawnSpot(); }

const renderViewParms_t* zkPlayer::GetRenderView() {
    view.width = VIEW_WIDTH;
    view.height = VIEW_HEIGHT;
    view.viewOrigin = GetEyePosition();
    view.viewAxis = physics->GetAxis();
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

void zkPlayer::WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteDeltaBits(0, health, 32);
    msg.WriteDeltaBits(0, spectating ? 1 : 0, 1);
}

void zkPlayer::ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg) {
    health = msg.ReadDeltaBits(0, 32);
    spectating = msg.ReadDeltaBits(0, 1) != 0;
}

void zkPlayer::Kill(bool, bool) { health = 0; }

void zkPlayer::SavePersistentInfo(zkDict& info) const {
    info.Set("health", FormatTemp("%d", health));
    if (storedHealth > 0) {
        info.Set("storedHealth", FormatTemp("%d", storedHealth));
    }
}

// The user info keys this stand-in reads: "ui_spectate".
bool zkPlayer::UserInfoChanged(bool) {
    if (entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        spectating = zkStr::CompareNoCase(gameLocal.userInfo[entityNumber].GetString("ui_spectate"), "Spectate") == 0;
    }
    return false;
}

int zkInventory::MaxAmmoForAmmoName(const zkDict& playerArgs, const char* ammoName) const {
    return playerArgs.GetInt(FormatTemp("max_%s", ammoName), "100");
}

void zkPlayer::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) {
    zkEntity::Teleport(origin, angles, destination);
    viewAngles = angles;
}

void zkPlayer::GetEyeTransform(zkVec3& origin, zkMat3& axis) const {
    origin = GetEyePosition();
    axis = viewAngles.ToMat3();
}

void zkPlayer::SpawnToPoint(const zkVec3& origin, const zkAngles& angles) {
    physics->SetOrigin(origin);
    viewAngles = angles;
    respawns++;
}

void zkPlayer::TestBoneFx(const char*, const char* boneName) { gameLocal.Printf("Cannot find bone %s\n", boneName); }

zkEntity* zkPlayer::GetWeaponEntity() const { return gameLocal.EntityForHandle(weaponHandle); }

void wqPlayer::PrintHandInfo() const {
    const zkEntity* weapon = GetWeaponEntity();
    gameLocal.Printf("Weapon: %p Class: %s  State: %d\n", static_cast<const void*>(weapon),
                     weapon != nullptr ? weapon->GetClassname() : "", 0);
}

void wqArtificialPlayer::Spawn() {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, entityNumber);
    gameLocal.SetClientUserInfo(entityNumber, info, gameLocal.isClient, false);
}
