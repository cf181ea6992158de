#include "game/standins/Player.h"

#include <algorithm>

#include "baselib/message/BitMsgDelta.h"
#include "game/Camera.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/Item.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkActor, zkPlayer)
    ZK_EVENT(EV_Player_DisableWeapon, zkPlayer::Event_DisableWeapon)
    ZK_EVENT(EV_Player_EnableWeapon, zkPlayer::Event_EnableWeapon)
    ZK_EVENT(EV_SelectWeapon, zkPlayer::Event_SelectWeapon)
    ZK_EVENT(EV_Player_ExitTeleporter, zkPlayer::Event_ExitTeleporter)
    ZK_EVENT(EV_Player_LevelTrigger, zkPlayer::Event_LevelTrigger)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkPlayer, wqPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkActor, wqSpiritProxy)
ZK_END_CLASS

namespace {
// Content bits of the player's box and what it collides with.
constexpr int CONTENTS_SOLID = 0x1;
constexpr int CONTENTS_PLAYERCLIP = 0x8;
constexpr int CONTENTS_BODY = 0x100;
constexpr int PLAYER_CLIP_MASK = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY;
constexpr float PLAYER_MASS = 100.0f;
// User commands carry angles in 65536 steps a turn.
constexpr float COMMAND_ANGLE_TO_DEGREES = 360.0f / 65536.0f;
}  // namespace

void zkPlayer::Spawn() {
    // A player's state always travels to the clients.
    entityFlags.networkSync = true;
    if (entityNumber < MAX_CLIENTS) {
        RestorePersistentInfo();
    } else {
        health = DEFAULT_HEALTH;
    }
    storedHealth =
        entityNumber < MAX_CLIENTS ? gameLocal.persistentPlayerInfo[entityNumber].GetInt("storedHealth", "0") : 0;
    hud = &ownHud;
    // The view comes from the eyes: the def's "eye_height", else the standing view height.
    SetEyeHeight(spawnArgs.GetFloat("eye_height", pm_normalviewheight.GetString()));
    MoveToSpawnSpot();
    BecomeActive(THINK_GENERAL);
}

userCommand_t zkPlayer::CurrentUserCommand() const {
    // A player spawned outside the client slots (a map or test placing one) has no commands.
    return entityNumber >= 0 && entityNumber < MAX_CLIENTS ? gameLocal.usercmds[entityNumber] : userCommand_t{};
}

void zkPlayer::Think() {
    oldButtons = usercmd.buttons;
    usercmd = CurrentUserCommand();
    if (g_dragEntity.GetBool()) {
        dragEntity.Update(this);
    }
}

void zkPlayer::ShowTip(const char*, const char* text, const char*, const char*, bool, int, int) {
    tipText = text;
    tipShown = true;
}

float zkPlayer::DefaultFov() const { return g_fov.GetFloat(); }

void zkPlayer::MoveToSpawnSpot() {
    const zkEntity* spot = gameLocal.SelectInitialSpawnPoint(this);
    if (spot != nullptr) {
        physics->SetOrigin(spot->GetPhysics()->GetOrigin());
    }
}

// A restart deleted every script thread: the actor's set-up makes its threads anew.
void zkPlayer::InitActorState() {
    zkActor::InitActorState();
    MoveToSpawnSpot();
}

const renderViewParms_t* zkPlayer::GetRenderView() {
    view.width = VIEW_WIDTH;
    view.height = VIEW_HEIGHT;
    view.viewTimeMs = gameLocal.time;
    view.viewNumber = 0;
    // While the game has a camera, the player sees through it.
    zkEntity* camera = gameLocal.GetCamera();
    if (camera != nullptr && camera->IsType(zkCamera::Type)) {
        static_cast<zkCamera*>(camera)->ComputeView(&view);
        return &view;
    }
    view.viewOrigin = GetEyePosition();
    view.viewAxis = viewAngles.ToMat3() * physics->GetAxis();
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

// The user info keys this stand-in reads: "ui_spectate".
bool zkPlayer::UserInfoChanged(bool) {
    if (entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        spectating = zkStr::CompareNoCase(gameLocal.userInfo[entityNumber].GetString("ui_spectate"), "Spectate") == 0;
    }
    return false;
}

void zkPlayer::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) {
    zkEntity::Teleport(origin, angles, destination);
    viewAngles = angles;
}

void zkPlayer::GetEyeTransform(zkVec3& origin, zkMat3& axis) const {
    origin = GetEyePosition();
    axis = viewAngles.ToMat3() * physics->GetAxis();
}

void zkPlayer::SpawnToPoint(const zkVec3& origin, const zkAngles& angles) {
    physics->SetOrigin(origin);
    viewAngles = angles;
    respawns++;
}

void zkPlayer::TestBoneFx(const char*, const char* boneName) { gameLocal.Printf("Cannot find bone %s\n", boneName); }

zkEntity* zkPlayer::GetWeaponEntity() const { return gameLocal.EntityForHandle(weaponHandle); }

const zkDict& zkPlayer::GetUserInfo() const { return gameLocal.userInfo[entityNumber]; }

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

void wqPlayer::Spawn() {
    zkTraceModel box;
    const float halfWidth = pm_bboxwidth.GetFloat() * 0.5f;
    box.SetupBox(zkBounds(zkVec3(-halfWidth, -halfWidth, 0.0f), zkVec3(halfWidth, halfWidth, pm_normalheight.GetFloat())));
    const zkVec3 origin = physics->GetOrigin();
    physicsObj.SetSelf(this);
    physicsObj.SetClipModel(new zkClipModel(box), 1.0f);
    physicsObj.SetMass(PLAYER_MASS);
    physicsObj.SetContents(CONTENTS_BODY);
    physicsObj.SetClipMask(PLAYER_CLIP_MASK);
    physicsObj.SetGravity(gameLocal.GetGravity());
    physicsObj.SetOrigin(origin);
    SetPhysics(&physicsObj);
    // The body is placed: the model stands with it before the first move (and in a save taken before one).
    UpdateFromPhysics(false);
    SetUpCameraInterpolator();
}

void wqPlayer::SetUpCameraInterpolator() {
    cameraInterpolator.SetOwner(this);
    cameraInterpolator.SetInterpolationTypeAndRate(p_camRotRateScale.GetFloat(), wqCameraInterpolator::INTERP_SINE);
    const zkVec3 up = zkAngles(viewAngles.pitch, 0.0f, viewAngles.roll).ToMat3()[2];
    cameraInterpolator.Reset(physicsObj.GetOrigin(), up, GetViewHeight());
}

void wqPlayer::Think() {
    zkPlayer::Think();
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    const userCommand_t& cmd = gameLocal.usercmds[entityNumber];
    UpdateViewAngles(cmd);
    MoveByCommand(cmd, gameLocal.time - gameLocal.previousTime);
}

bool wqPlayer::IsPositionNearEye(const zkVec3& position) const {
    if (viewConeCosine == 1.0f) {
        return true;
    }
    zkVec3 toPosition = position - GetEyePosition();
    toPosition.Normalize();
    return toPosition * viewAngles.ToForward() >= viewConeCosine;
}

void wqPlayer::UpdateViewAngles(const userCommand_t& cmd) {
    for (int i = 0; i < 3; i++) {
        viewAngles[i] = static_cast<float>(cmd.viewAngles[i]) * COMMAND_ANGLE_TO_DEGREES + deltaViewAngles[i];
    }
    viewAngles.pitch = std::clamp(viewAngles.pitch, pm_minviewpitch.GetFloat(), pm_maxviewpitch.GetFloat());
}

int wqPlayer::MovementTypeNow() const {
    if (noclip) {
        return PM_NOCLIP;
    }
    if (spectating) {
        return PM_SPECTATOR;
    }
    return IsDead() ? PM_DEAD : PM_NORMAL;
}

void wqPlayer::MoveByCommand(const userCommand_t& cmd, int msec) {
    const bool running = (cmd.buttons & BUTTON_RUN) != 0;
    physicsObj.SetPlayerInput(cmd, viewAngles);
    physicsObj.SetSpeed(running ? pm_runspeed.GetFloat() : pm_walkspeed.GetFloat(), pm_crouchspeed.GetFloat());
    physicsObj.SetMaxStepHeight(pm_stepsize.GetFloat());
    physicsObj.SetMaxJumpHeight(pm_jumpheight.GetFloat());
    physicsObj.SetMovementType(MovementTypeNow());
    cameraInterpolator.SetInterpolationTypeAndRate(p_camRotRateScale.GetFloat(), wqCameraInterpolator::INTERP_SINE);
    // The render entity and with it the visibility areas follow the moved body.
    if (physicsObj.Evaluate(msec, gameLocal.time)) {
        UpdateFromPhysics(false);
    }
    SetEyeHeight(physicsObj.IsCrouching() ? pm_crouchviewheight.GetFloat() : pm_normalviewheight.GetFloat());
    physicsObj.SetOwnerWallWalkCopy(physicsObj.IsWallWalking());
    TouchTriggers();
}

void wqPlayer::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(spiritWalking);
    savefile->WriteInt(stateBits);
    savefile->WriteAngles(viewAngles);
    savefile->WriteFloat(GetEyeHeight());
    savefile->WriteEmbeddedObject(physicsObj);
}

void wqPlayer::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(spiritWalking);
    savefile->ReadInt(stateBits);
    savefile->ReadAngles(viewAngles);
    float eyeHeight = 0.0f;
    savefile->ReadFloat(eyeHeight);
    SetEyeHeight(eyeHeight);
    savefile->ReadEmbeddedObject(physicsObj);
    SetPhysics(&physicsObj);
}
