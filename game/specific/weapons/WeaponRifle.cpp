// The sniper rifle: scoped zoom with overlay and key tips, the laser sight,
// the hidden own model while scoped, and the eye-launched alternate fire.

#include "game/specific/weapons/WeaponRifle.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/BeamSystem.h"
#include "ui/UserInterface.h"

namespace {
// Scoping in makes one set of changes to the owner's view, the rifle's model, the overlay and the
// laser, and scoping out or destroying the rifle takes them back. ParseDef spawns the laser
// switched off, ZoomIn and ZoomOut switch it, and Ticker moves it while THINK_TICKER is set.
// Snapshots carry laser and overlay as one bit each, and ReadFromSnapshot brings the local ones
// into line. Either may be absent: the laser is looked up by handle each time and the overlay
// pointer may be null.
const zkEventDef EV_wqWeaponRifle_SuppressSurfaceInViewID("<suppressSurfaceInViewID>", "d");
const zkEventDef EV_wqWeaponRifle_SetViewAnglesSensitivity("setViewAnglesSensitivity", "f");
constexpr float HALF = 0.5f;
// The model's materials fade it back in from the moment of scoping out, given as a negative time.
constexpr int SHADER_PARM_SCOPE_TIME = 7;
}  // namespace

ZK_CLASS_DECLARATION(wqWeaponZoomable, wqWeaponRifle)
    ZK_EVENT(EV_wqWeaponRifle_SuppressSurfaceInViewID, wqWeaponRifle::Event_SuppressSurfaceInViewID)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqSniperRifleFireController)
ZK_END_CLASS

// ---- life ----

wqWeaponRifle::~wqWeaponRifle() {
    // Must come before the laser's handle is cleared: ZoomOut gives the owner back the normal view
    // and switches the laser off through that handle.
    ZoomOut();
    zoomOverlay = nullptr;
    if (zkEntity* laser = gameLocal.EntityForHandle(laserSight); laser != nullptr) {
        laser->PostEventMS(&EV_ImmediateRemove, 0);
    }
    laserSight = 0;
}

void wqWeaponRifle::Spawn() {
    entityFlags.clientEvents = true;
    zoomOverlay = nullptr;
    zoomGuardTime = 0;
}

void wqWeaponRifle::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(laserSight);
    savefile->WriteUserInterface(zoomOverlay, false);
}

// Reads in the order Save wrote: the laser's handle, then the overlay.
void wqWeaponRifle::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(laserSight);
    savefile->ReadUserInterface(zoomOverlay);
}

wqWeaponFireController* wqWeaponRifle::CreateAltFireController() { return new wqSniperRifleFireController(); }

// Resolves the handle on every call, so a laser that has been removed, or an entity of another
// type, comes back as null instead of a stale pointer.
wqBeamSystem* wqWeaponRifle::GetLaserSight() const {
    zkEntity* ent = gameLocal.EntityForHandle(laserSight);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// THINK_TICKER doubles as the laser's on switch: LaserSightOn sets it and LaserSightOff clears it,
// so no separate flag has to be kept in step.
bool wqWeaponRifle::LaserSightIsOn() const { return GetLaserSight() != nullptr && (thinkFlags & THINK_TICKER) != 0; }

void wqWeaponRifle::ParseDef(const char* declName) {
    wqWeaponZoomable::ParseDef(declName);
    // A second ParseDef on the same rifle would otherwise leave the earlier laser in the world
    // beside the new one.
    if (zkEntity* old = gameLocal.EntityForHandle(laserSight); old != nullptr) {
        old->PostEventMS(&EV_ImmediateRemove, 0);
    }
    laserSight = 0;
    const char* laserDef = weaponDict != nullptr ? weaponDict->GetString("beam_laserSight", "") : "";
    // A laser whose beam definition is not there leaves the rifle without one rather than ending the game.
    if (laserDef[0] != '\0' && gameLocal.FindEntityDefDict(laserDef, false) != nullptr) {
        // Each machine draws its own laser from the rifle's sent switch; a client's is one of its client entities.
        zkEntity* spawned = gameLocal.SpawnClientObject(laserDef);
        if (spawned != nullptr && spawned->IsType(wqBeamSystem::Type)) {
            auto* laser = static_cast<wqBeamSystem*>(spawned);
            laserSight = gameLocal.HandleOf(laser);
            if (wqPlayer* player = GetOwner(); player != nullptr) {
                // Hides the laser entity's own surface in its owner's view. The 1 is added because
                // 0 suppresses nothing, so player 0 gets id 1.
                laser->GetRenderEntity()->suppressSurfaceInViewID = player->entityNumber + 1;
            }
            laser->SetNeverDormant(true);
            laser->SetVisibilityOwner(this);
        } else if (spawned != nullptr) {
            gameLocal.Warning("'%s' is not a beam", laserDef);
            spawned->PostEventMS(&EV_ImmediateRemove, 0);
        }
    }
    LaserSightOff();
    // A zoom level kept in the owner's inventory replaces the current one; 0 there means none is
    // kept.
    if (wqPlayer* player = GetOwner(); player != nullptr && player->inventory.zoomFov != 0) {
        zoomFov = player->inventory.zoomFov;
    }
    SetScriptFlag(WEAPON_ALTMODE, false);
}

// ---- the laser sight ----

void wqWeaponRifle::LaserSightOn() {
    if (wqBeamSystem* laser = GetLaserSight(); laser != nullptr) {
        laser->Activate(true);
        BecomeActive(THINK_TICKER);
    }
}

void wqWeaponRifle::LaserSightOff() {
    if (wqBeamSystem* laser = GetLaserSight(); laser != nullptr) {
        laser->Activate(false);
        BecomeInactive(THINK_TICKER);
    }
}

// The beam starts at the laser joint but runs along the weapon's forward axis, not the joint's.
// The owner is left out of the trace so that his own body cannot stop it. With nothing in the way,
// trace.endpos is the full LASER_RANGE ahead.
void wqWeaponRifle::Ticker() {
    wqBeamSystem* laser = GetLaserSight();
    if (laser == nullptr || !laser->IsActive()) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    GetJointWorldTransformByName(weaponDict != nullptr ? weaponDict->GetString("joint_laserSight", "") : "", origin,
                                 axis);
    const zkVec3 end = origin + GetPhysics()->GetAxis()[0] * LASER_RANGE;
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, origin, end, nullptr, mat3Identity, LASER_TRACE_MASK, GetOwner());
    laser->SetOrigin(origin);
    laser->SetTargetLocation(trace.endpos);
}

// ---- zoom ----

void wqWeaponRifle::CreateOverlay() {
    // Cleared first, so a definition that names no overlay leaves null and not the previous GUI.
    zoomOverlay = nullptr;
    if (weaponDict != nullptr && weaponDict->GetString("gui_zoomOverlay", "")[0] != '\0') {
        CreateGui("gui_zoomOverlay", &zoomOverlay);
    }
}

// Uses zoomOverlay without a test, so it may be called only once an overlay exists, as ZoomIn
// does.
void wqWeaponRifle::ShowKeyTips() {
    if (gameLocal.isMultiplayer || !g_tips.GetBool()) {
        return;
    }
    gameLocal.SetGuiKeyTip(zoomOverlay, "_impulse15", "#str_41156", nullptr, "tip1");
    gameLocal.SetGuiKeyTip(zoomOverlay, "_impulse14", "#str_41157", nullptr, "tip2");
    zoomOverlay->HandleNamedEvent("tipWindowUp");
}

void wqWeaponRifle::SetOwnerScopeView(bool on) {
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return;
    }
    // The renderer's switch belongs to this machine's view, so another player's rifle must not
    // touch it; the flag on the player is set for everyone.
    if (player->IsLocalPlayer()) {
        RenderSystemSetScopeView(on);
    }
    player->scopeView = on;
}

void wqWeaponRifle::ZoomIn() {
    // A quick scope in after a scope out may find the delayed event that shows the model still
    // pending; it would uncover the rifle in mid-scope.
    CancelEvents(&EV_wqWeaponRifle_SuppressSurfaceInViewID);
    // Read before the zoom state changes, so a repeated ZoomIn rebuilds the overlay without
    // replaying its opening or the tips.
    const bool wasZoomed = zoomed;
    StartOwnerZoom(static_cast<float>(zoomFov));
    MarkZoomChange(true);
    wqPlayer* player = GetOwner();
    if (player != nullptr) {
        // Takes the field of view the interpolation ends at, not the one it is passing through, so
        // it has to follow StartOwnerZoom.
        ProcessEvent(&EV_wqWeaponRifle_SetViewAnglesSensitivity, player->fovInterp.endValue);
        ProcessEvent(&EV_wqWeaponRifle_SuppressSurfaceInViewID, player->entityNumber + 1);
    }
    CreateOverlay();
    if (zoomOverlay != nullptr && !wasZoomed) {
        zoomOverlay->HandleNamedEvent("zoomIn");
        ShowKeyTips();
    }
    LaserSightOn();
    SetOwnerScopeView(true);
}

void wqWeaponRifle::ZoomOut() {
    CancelEvents(&EV_wqWeaponRifle_SuppressSurfaceInViewID);
    const bool wasZoomed = zoomed;
    StartOwnerZoom(static_cast<float>(g_fov.GetInteger()));
    MarkZoomChange(false);
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        ProcessEvent(&EV_wqWeaponRifle_SetViewAnglesSensitivity, player->fovInterp.endValue);
    }
    if (zoomOverlay != nullptr) {
        zoomOverlay->HandleNamedEvent("tipWindowDown");
    }
    if (weaponDict != nullptr) {
        // The model comes back halfway through the zoom, once the view is wide enough not to clip it.
        const int durationMs = SecondsToMs(ZoomDuration());
        // A 300 ms zoom posts this 150 ms from now; the id 0 hides the model from nobody.
        PostEventMS(&EV_wqWeaponRifle_SuppressSurfaceInViewID, static_cast<int>(durationMs * HALF), 0);
    }
    zoomOverlay = nullptr;
    if (wasZoomed) {
        // Only a real scope out restarts the fade. At 12500 ms the parameter becomes -12.5, so a
        // material adding it to the time in seconds counts up from 0.
        SetShaderParm(SHADER_PARM_SCOPE_TIME, -static_cast<float>(gameLocal.time) / MS_PER_SECOND);
    }
    LaserSightOff();
    SetOwnerScopeView(false);
}

// ---- the overlay ----

void wqWeaponRifle::UpdateHudAmmo() {
    if (zoomOverlay == nullptr) {
        return;
    }
    const float least = spawnArgs.GetFloat("zoomFovMin", "0");
    const float most = spawnArgs.GetFloat("zoomFovMax", "0");
    // Limits that leave no span cannot step: the overlay shows the scope at its narrowest.
    const float span = most - least;
    // Maps the smallest field of view to 1 and the largest to 0.3. With limits 10 and 50, a
    // zoomFov of 30 gives 1 - 20 * 0.7 / 40 = 0.65.
    const float fov = span != 0.0f ? 1.0f - (static_cast<float>(zoomFov) - least) * OVERLAY_FOV_SPAN / span : 1.0f;
    zoomOverlay->SetStateFloat("fov", std::clamp(fov, OVERLAY_FOV_LEAST, 1.0f));
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    float yaw = std::fmod(GetPhysics()->GetAxis()[0].ToYaw(), zkMath::FULL_TURN_DEGREES);
    if (yaw < 0.0f) {
        yaw += zkMath::FULL_TURN_DEGREES;
    }
    zoomOverlay->SetStateFloat("yaw", yaw);
    zoomOverlay->StateChanged(gameLocal.time);
    zoomOverlay->Redraw(gameLocal.time);
}

// ---- snapshots ----

void wqWeaponRifle::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot has to read these four parts in this same order and width.
    wqWeapon::WriteToSnapshot(msg);
    WriteZoomState(msg);
    msg.WriteBits(LaserSightIsOn() ? 1 : 0, 1);
    msg.WriteBits(zoomOverlay != nullptr ? 1 : 0, 1);
}

void wqWeaponRifle::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqWeapon::ReadFromSnapshot(msg);
    ReadZoomState(msg);
    const bool laserOn = msg.ReadBits(1) != 0;
    const bool overlay = msg.ReadBits(1) != 0;
    // Compared with the local state and not the last snapshot, so the laser is switched only when
    // the two differ.
    if (GetLaserSight() != nullptr && laserOn != ((thinkFlags & THINK_TICKER) != 0)) {
        if (laserOn) {
            LaserSightOn();
        } else {
            LaserSightOff();
        }
    }
    // Both bits are already read, so leaving here keeps the message in step. During the guard time
    // the local overlay stands, whatever was sent.
    if (ZoomGuarded() || overlay == (zoomOverlay != nullptr)) {
        return;
    }
    if (overlay) {
        CreateOverlay();
        if (zoomOverlay != nullptr) {
            zoomOverlay->HandleNamedEvent("zoomIn");
        }
    } else {
        zoomOverlay = nullptr;
    }
}

// ---- the eye-launched controller ----

void wqSniperRifleFireController::ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) {
    wqWeapon* gun = GetWeapon();
    wqPlayer* player = GetOwner();
    // Without a weapon or a wielder there is no aim or eye to take, so the inherited launch point
    // is used.
    if (gun == nullptr || player == nullptr) {
        wqWeaponFireController::ComputeLaunchPoint(origin, axis);
        return;
    }
    origin = player->GetEyePosition();
    axis = gun->GetPhysics()->GetAxis();
}
