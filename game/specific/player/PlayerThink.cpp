// The game's player per frame: the command intake, view and zoom state,
// movement, triggers, the lighter's heat, script and animation state, the
// render view, weapon and HUD, and the presentation with the lighter's light.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"

#include "game/actors/Actor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

namespace {
constexpr int VIEW_BLEND_MS = 200;
constexpr int LIGHTER_SPIRIT_PARM = 5;
constexpr float ENEMY_BOX_GROWTH = 2.0f;
}  // namespace

// The order carries the frame: input is settled before movement, movement before scripts and
// views, and the model is presented last, so each step works on this frame's results.
void wqPlayer::Think() {
    UpdateLagStatus();
    TakeUserCommand();
    if (gameLocal.cinematicActive && gameLocal.cinematicSkipRequested) {
        return;
    }
    // Keeps the attacker's credit alive through a fall: if it would end at 5000 and the player is
    // airborne at 4990, it moves to 5290, and so on until landing. Credit that has already run out
    // is not revived.
    if ((ScriptFlag(AI_ONGROUND) == 0.0f) && gameLocal.time < attackerCreditEndTime) {
        attackerCreditEndTime = gameLocal.time + 300;
    }
    RouteInputToGuiLock(usercmd);
    GetWalkIK().ClearJoints();
    // The spawn angles wait until the game has left GS_STARTING and are then applied once.
    if (!spawnAnglesSet && gameLocal.GetGameState() != GS_STARTING) {
        spawnAnglesSet = true;
        SetViewAngles(spawnAngles);
        oldFlags = usercmd.flags;
    }
    // Zeroed before LogMoveChange and the controls, so the forced halt counts as a change of
    // movement and Move gets no input.
    if (gameLocal.cinematicActive || influenceActive != 0) {
        usercmd.forwardmove = 0;
        usercmd.rightmove = 0;
        usercmd.upmove = 0;
    }
    LogMoveChange();
    // The exclusive or finds buttons that differ from the last frame, so pressing and releasing
    // both start the view's turn back to level pitch.
    if (((usercmd.buttons ^ oldButtons) & BUTTON_MLOOK) != 0) {
        centerView.Init(static_cast<float>(gameLocal.time), static_cast<float>(VIEW_BLEND_MS), viewAngles.pitch, 0.0f);
    }
    if (((usercmd.buttons ^ oldButtons) & BUTTON_ZOOM) != 0) {
        ZoomButtonChanged();
    }
    // A zoom in progress keeps its field of view; the new g_fov waits for it to end.
    if (g_fov.IsModified() && !IsZoomedWeapon()) {
        // A duration of zero makes the new field of view take effect at once.
        fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, CalcPlayerFov(true),
                       static_cast<float>(g_fov.GetInteger()));
        g_fov.ClearModified();
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->SetPushVelocity(physicsObj.GetPushedLinearVelocity());
    }
    // The base player's control evaluation adjusts the speed itself.
    EvaluateControls();
    if (!IsActiveAF()) {
        UpdateLegsAndAim();
        SyncHeadJoints();
    }
    if (!InVehicle()) {
        Move();
    }
    if (!g_stopTime.GetBool()) {
        if (!noclip && !spectating && !IsDead() && !IsHidden()) {
            TouchTriggers();
        }
        UpdateLighterHeat();
        UpdateInventoryNotices();
        ScanGuiFocus();
        UpdateHudLocation();
        UpdateScript();
        if (!spectating && !IsActiveAF() && !gameLocal.cinematicActive) {
            UpdateMovementFlags();
            UpdateAnimState();
            CheckBlink();
        }
        // Cleared after the script and animation updates, so both can react to a hit before the
        // flag goes.
        SetScriptFlag(AI_PAIN, 0.0f);
    }
    // Computed after Move and the triggers, so the view belongs to the position the player ends
    // the frame in.
    CalculateFirstPersonView();
    CalculateRenderView();
    if (!spectating) {
        // A client may have no weapon entity yet, so there the update waits for one.
        if (!IsDead() && !weaponsLocked && (!gameLocal.isClient || GetWeaponEntity() != nullptr)) {
            UpdateWeapon();
        }
    } else if (!gameLocal.isClient) {
        UpdateSpectating();
    }
    UpdateHudAttackIndicators(AttackIndicatorHud());
    UpdateDeathSkin(false);
    if (gameLocal.isMultiplayer) {
        UpdatePlayerIcons();
    }
    UpdateShadowSuppression();
    if (!g_stopTime.GetBool()) {
        UpdateAnimation();
        PresentRenderEntity();
        UpdateDamageEffects();
        LinkCombatModel();
        // Every player's view feels the shake, not only this machine's own: a listen server's
        // other players and bots draw from the game's random numbers as the host does.
        playerView.UpdateShake();
    }
    if (g_showEnemies.GetBool()) {
        ShowEnemies();
    }
}

void wqPlayer::LogMoveChange() {
    // Compared with the previous command: forwardmove going from 0 to 127 logs x = 127, and
    // rightmove going from 0 to 127 logs y = -127.
    const int forwardChange = usercmd.forwardmove - oldCmd.forwardmove;
    const int rightChange = usercmd.rightmove - oldCmd.rightmove;
    if (forwardChange != 0 || rightChange != 0) {
        // In the player's own frame: x forward, y to the left.
        LogAcceleration(zkVec3(static_cast<float>(forwardChange), static_cast<float>(-rightChange), 0.0f));
    }
}

void wqPlayer::ZoomButtonChanged() {
    const wqWeapon* held = GetWeapon();
    if ((usercmd.buttons & BUTTON_ZOOM) != 0 && held != nullptr) {
        fovInterp.Init(static_cast<float>(gameLocal.time), static_cast<float>(VIEW_BLEND_MS), CalcPlayerFov(true),
                       static_cast<float>(held->zoomFov));
        return;
    }
    // Starts from the value reached so far, so letting go halfway through a zoom does not make the
    // view jump. A press with no weapon in hand also ends up here.
    fovInterp.Init(static_cast<float>(gameLocal.time), static_cast<float>(VIEW_BLEND_MS),
                   fovInterp.ValueAt(static_cast<float>(gameLocal.time)), DefaultFov());
}

// Temperature runs from 0 to 1 in fixed steps per frame. At the default rates a cold lighter takes
// 40 seconds to reach 1 and 20 seconds to cool again.
void wqPlayer::UpdateLighterHeat() {
    if (!IsLighterOn()) {
        if (lighterTemperature > 0.0f) {
            lighterTemperature -= spawnArgs.GetFloat("lighterCoolRate", "0.05") * MS_TO_SECONDS * USERCMD_MSEC;
            lighterTemperature = std::max(lighterTemperature, 0.0f);
        }
        return;
    }
    // No heating in multiplayer, though a lighter that is off still cools there.
    if (gameLocal.isMultiplayer) {
        return;
    }
    lighterTemperature += spawnArgs.GetFloat("lighterHeatRate", "0.025") * MS_TO_SECONDS * USERCMD_MSEC;
    if (lighterTemperature >= 1.0f) {
        StartSound("snd_lighter_toohot", SOUND_CHANNEL_ANY, 0, false, nullptr);
        lighterTemperature = 1.0f;
        // With godmode or noclip the lighter stays lit at the cap of 1.
        if (!godmode && !noclip) {
            LighterOff();
        }
    }
}

void wqPlayer::ShowEnemies() {
    int count = 0;
    for (zkActor* enemy = EnemyList().Next(); enemy != nullptr; enemy = enemy->EnemyNode().Next()) {
        gameLocal.Printf("enemy (%d)'%s'\n", enemy->entityNumber, enemy->GetName());
        const zkBounds& bounds = enemy->GetPhysics()->GetAbsBounds();
        const zkVec3 growth(ENEMY_BOX_GROWTH, ENEMY_BOX_GROWTH, ENEMY_BOX_GROWTH);
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_RED, zkBounds(bounds.min - growth, bounds.max + growth));
        count++;
    }
    gameLocal.Printf("%d: enemies\n", count);
}

// ---- the lighter ----

zkVec3 wqPlayer::SpawnVector(const char* key) const {
    zkVec3 value;
    // A missing key gives the zero vector.
    spawnArgs.GetVector(key, "0 0 0", value);
    return value;
}

// Sways the light sideways by a cosine and up and down by a sine of game time, then turns the
// offset into the player's axes. At time 0 the sway is the full lighter_ysize and the bob is 0.
zkVec3 wqPlayer::LighterOrigin() const {
    const float seconds = static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    const float sway = spawnArgs.GetFloat("lighter_ysize") * std::cos(seconds * spawnArgs.GetFloat("lighter_yspeed"));
    const float bob = spawnArgs.GetFloat("lighter_zsize") * std::sin(seconds * spawnArgs.GetFloat("lighter_zspeed"));
    const zkVec3 offset = SpawnVector("offset_lighter");
    const zkVec3 local(offset.x, offset.y + sway, offset.z + bob + GetEyeHeight());
    const zkMat3& axis = GetPhysics()->GetAxis();
    return GetPhysics()->GetOrigin() + axis[0] * local.x + axis[1] * local.y + axis[2] * local.z;
}

void wqPlayer::LighterOn() {
    if (IsSpiritOrDeathWalking() || InVehicle() || spectating || finalDeath || IsLighterOn()) {
        return;
    }
    std::memset(&lighterLightParams, 0, sizeof(lighterLightParams));
    lighterLightParams.pointShape = true;
    lighterLightParams.lightNumber = entityNumber + LIGHT_NUMBER_OFFSET;
    lighterLightParams.lightMaterial = declManager->FindMaterial(spawnArgs.GetString("mtr_lighter"));
    lighterLightParams.materialParms[0] = spawnArgs.GetFloat("lighterColorR");
    lighterLightParams.materialParms[1] = spawnArgs.GetFloat("lighterColorG");
    lighterLightParams.materialParms[2] = spawnArgs.GetFloat("lighterColorB");
    lighterLightParams.materialParms[3] = 1.0f;
    lighterLightParams.materialParms[4] = -static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    lighterLightParams.radiusExtents = SpawnVector("lighter_radius");
    // Only a starting place, without sway, bob or eye height; PresentRenderEntity moves the light
    // to LighterOrigin while it is on.
    lighterLightParams.origin = GetPhysics()->GetOrigin() + SpawnVector("offset_lighter") * GetPhysics()->GetAxis();
    lighterLightParams.axis = mat3Identity;
    lighterLight = gameRenderWorld != nullptr ? RenderWorldAddLightDef(gameRenderWorld, &lighterLightParams) : 0;
    StartSound("snd_lighter_on", SOUND_CHANNEL_ITEM, 0, false, nullptr);
}

void wqPlayer::LighterOff() {
    // Makes a repeated call silent and harmless, so SpawnSpiritProxy can call it without asking
    // whether the lighter is lit.
    if (!IsLighterOn()) {
        return;
    }
    if (gameRenderWorld != nullptr) {
        // The handle is needed to free the light, so it is overwritten only afterwards.
        RenderWorldFreeLightDef(gameRenderWorld, lighterLight);
    }
    lighterLight = NO_LIGHT;
    StartSound("snd_lighter_off", SOUND_CHANNEL_ITEM, 0, false, nullptr);
}

void wqPlayer::ToggleLighter() {
    if (IsLighterOn()) {
        LighterOff();
    } else {
        LighterOn();
    }
}

void wqPlayer::PresentRenderEntity() {
    zkActor::PresentRenderEntity();
    if (!IsLighterOn()) {
        return;
    }
    lighterLightParams.origin = LighterOrigin();
    lighterLightParams.axis = mat3Identity;
    // Copied from the player's model, so the light's material follows the same spirit value as the
    // body.
    lighterLightParams.materialParms[LIGHTER_SPIRIT_PARM] = renderEntity.materialParms[SPIRIT_SHADER_PARM];
    if (gameRenderWorld != nullptr) {
        RenderWorldUpdateLightDef(gameRenderWorld, lighterLight, &lighterLightParams);
    }
}

// ---- visual updates ----

void wqPlayer::UpdateFromPhysics(bool moveBack) {
    // A player bound to something has to turn with it. In a vehicle the local view is reset and
    // the master's axis is taken over; on any other master its yaw is added to the player's view.
    if (zkEntity* master = GetBindMaster(); master != nullptr) {
        if (InVehicle()) {
            localViewAxis = mat3Identity;
            localViewAngles = localViewAxis.ToAngles();
            viewAngles = localViewAngles;
            // The vehicle's own axis: its physics box does not turn while piloted.
            physicsObj.SetAxis(master->GetAxis());
            cameraInterpolator.SetTargetAxis(master->GetAxis(), 0);
        } else {
            zkAngles delta = GetDeltaViewAngles();
            const float masterYaw = physicsObj.GetMasterDeltaYaw();
            // A master that turned 10 degrees adds 10 to the yaw; moving back subtracts the same
            // 10, so a move that is undone leaves the view as it was.
            delta.yaw += moveBack ? -masterYaw : masterYaw;
            SetDeltaViewAngles(delta);
        }
    }
    UpdateVisuals();
}

bool wqPlayer::UpdateJointControllers() {
    const bool changed = zkActor::UpdateJointControllers();
    zkAFAttachment* head = GetHeadEntity();
    // Uses the head's animator when the head is a separate entity, otherwise the body's. The jaw
    // has no part in the result, which is the actor's alone.
    UpdateJawFlap(head != nullptr ? head->GetAnimator() : GetAnimator());
    return changed;
}

void wqPlayer::Show() {
    zkActor::Show();
    auto* held = GetWeapon();
    if (held == nullptr) {
        return;
    }
    // The actor's show brought every bound model back; a locked weapon stays out of the view and the hands.
    if (currentWeapon > 0 && (unlockedWeapons & (1 << (currentWeapon - 1))) != 0) {
        held->ShowWorldModel();
    } else {
        held->Hide();
        held->HideWorldModel();
    }
}

void wqPlayer::ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) {
    // In single player the overlay is dropped without a trace.
    if (gameLocal.isMultiplayer) {
        zkActor::ProjectOverlay(origin, dir, size, material);
    }
}

// A client's impulse reaches the server twice: in its user commands, which every
// player's controls act on (bots and the listen server's own player have nothing
// else), and as this event. The commands hold; the event is taken and dropped, so
// that a toggle (lighter, spirit walk, next weapon) does not run twice.
bool wqPlayer::ServerReceiveEvent(int event, int time, zkBitMsg& msg) {
    (void)time;
    if (event != EVENT_IMPULSE) {
        return false;
    }
    // The value is not used, but its bits must be read so that the message stands at whatever
    // follows.
    msg.ReadBits(IMPULSE_BITS);
    return true;
}
