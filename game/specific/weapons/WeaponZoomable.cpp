// The zoomable weapon: zooming in and out, the zoom steps and the zoom
// state in snapshots and save games.

#include "game/specific/weapons/WeaponZoomable.h"

#include <algorithm>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"

namespace {
const zkEventDef EV_wqWeaponZoomable_ZoomIn("zoomIn");
const zkEventDef EV_wqWeaponZoomable_ZoomOut("zoomOut");
}  // namespace

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponZoomable)
    ZK_EVENT(EV_wqWeaponZoomable_ZoomIn, wqWeaponZoomable::Event_ZoomIn)
    ZK_EVENT(EV_wqWeaponZoomable_ZoomOut, wqWeaponZoomable::Event_ZoomOut)
ZK_END_CLASS

wqWeaponZoomable::~wqWeaponZoomable() = default;

// The write order here and the read order in Restore must stay the same. The guard time is not
// written.
void wqWeaponZoomable::Save(zkSaveGame* savefile) const { savefile->WriteBool(zoomed); }

void wqWeaponZoomable::Restore(zkRestoreGame* savefile) { savefile->ReadBool(zoomed); }

// The comparison is strict: a change made at 5000 ms sets the guard to 5100, so snapshots are held
// off up to 5099 and apply again at 5100.
bool wqWeaponZoomable::ZoomGuarded() const { return zoomGuardTime > gameLocal.time; }

float wqWeaponZoomable::ZoomDuration() const {
    return weaponDict != nullptr ? weaponDict->GetFloat("zoomDuration", "0") : 0.0f;
}

void wqWeaponZoomable::StartOwnerZoom(float target) {
    wqPlayer* player = GetOwner();
    if (player == nullptr || weaponDict == nullptr) {
        return;
    }
    // The ramp starts at the view the player has now, so reversing a half-finished zoom does not
    // jump. "zoomDuration" is in seconds: 0.2 gives a 200 ms ramp, and a missing key gives a ramp
    // of zero length.
    const float now = static_cast<float>(gameLocal.time);
    const float duration = static_cast<float>(SecondsToMs(ZoomDuration()));
    player->fovInterp.Init(now, duration, player->CalcPlayerFov(true), target);
}

void wqWeaponZoomable::MarkZoomChange(bool nowZoomed) {
    zoomGuardTime = gameLocal.time + ZOOM_GUARD_MS;
    zoomed = nowZoomed;
}

void wqWeaponZoomable::ZoomIn() {
    // The state is marked even when there is no owner or declaration to ramp, so zoomed and the
    // guard hold either way.
    StartOwnerZoom(static_cast<float>(zoomFov));
    MarkZoomChange(true);
}

void wqWeaponZoomable::ZoomOut() {
    // The way back leads to the g_fov setting, not to the view the player had before zooming in.
    StartOwnerZoom(static_cast<float>(g_fov.GetInteger()));
    MarkZoomChange(false);
}

void wqWeaponZoomable::RememberZoomFov() {
    zoomed = true;
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->inventory.zoomFov = zoomFov;
    }
}

void wqWeaponZoomable::IncreaseZoomFov() {
    // A larger field of view means less magnification. At the limit there is no click, ramp or new
    // guard, but the value is still remembered below.
    const int most = spawnArgs.GetInt("zoomFovMax", "0");
    if (zoomFov < most) {
        zoomFov += spawnArgs.GetInt("zoomFovStep", "0");
        StartSound("snd_scope_click", SOUND_CHANNEL_ANY, 0, false, nullptr);
        // The clamp has to precede ZoomIn, which takes zoomFov as its target. With a maximum of 90
        // and a step of 20, a view of 80 goes to 100 and is cut to 90.
        zoomFov = std::min(zoomFov, most);
        ZoomIn();
    }
    RememberZoomFov();
}

void wqWeaponZoomable::DecreaseZoomFov() {
    const int least = spawnArgs.GetInt("zoomFovMin", "0");
    if (zoomFov > least) {
        zoomFov -= spawnArgs.GetInt("zoomFovStep", "0");
        StartSound("snd_scope_click", SOUND_CHANNEL_ANY, 0, false, nullptr);
        // Mirrors the widening step: with a minimum of 10 and a step of 20, a view of 25 goes to 5
        // and is raised to 10.
        zoomFov = std::max(zoomFov, least);
        ZoomIn();
    }
    RememberZoomFov();
}

// ---- snapshots ----

void wqWeaponZoomable::WriteZoomState(zkBitMsgDelta& msg) const {
    // Field order and widths must match ReadZoomState bit for bit.
    msg.WriteBits(renderEntity.suppressSurfaceInViewID, VIEW_ID_BITS);
    msg.WriteBits(zoomed ? 1 : 0, 1);
    msg.WriteBits(IsAltMode() ? 1 : 0, 1);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
}

void wqWeaponZoomable::ReadZoomState(zkBitMsgDelta& msg) {
    const int suppress = msg.ReadBits(VIEW_ID_BITS);
    const bool sentZoomed = msg.ReadBits(1) != 0;
    const bool altMode = msg.ReadBits(1) != 0;
    const bool hidden = msg.ReadBits(1) != 0;
    // All the fields are read before this test, because leaving early would shift whatever is read
    // from the message next. A guarded snapshot loses the view id, alternate mode and hidden state
    // along with the zoom.
    if (ZoomGuarded()) {
        return;
    }
    renderEntity.suppressSurfaceInViewID = suppress;
    zoomed = sentZoomed;
    SetScriptFlag(WEAPON_ALTMODE, altMode);
    MatchHidden(hidden);
}

void wqWeaponZoomable::WriteToSnapshot(zkBitMsgDelta& msg) const {
    wqWeapon::WriteToSnapshot(msg);
    WriteZoomState(msg);
}

void wqWeaponZoomable::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqWeapon::ReadFromSnapshot(msg);
    ReadZoomState(msg);
}
