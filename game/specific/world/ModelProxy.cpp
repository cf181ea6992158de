/*
 * Keeps a copy of another entity in step with it: the source handle says whom to copy, the owner
 * handle whose view draws the copy. While both resolve, Ticker calls the virtual UpdateProxy; once
 * either does not, it posts the proxy's removal instead. The target proxy puts visibility tests in
 * front of that update and adds an opacity fade, which Refresh and Expire restart. Snapshots carry
 * the handles and the fade's parameters, so a client works out the opacity from its own game time.
 */
#include "game/specific/world/ModelProxy.h"

#include <bit>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"

namespace {

constexpr int PROXY_SHADER_PARM_OPACITY = 3;
constexpr int PROXY_SHADER_PARM_TINT = 5;
constexpr float TINT_BASE = 0.5f;
constexpr float TINT_STEP = 0.125f;
constexpr int TINT_COUNT = 8;
// Below this (unnormalised) dot product the proxy is behind its owner's view.
constexpr float IN_FRONT_DOT = 0.2f;

// Sends the exact bit pattern, so the value loses no precision on the way; ReadFloatBits takes the
// bits back and passes them through SnapshotFloat with a limit.
void WriteFloatBits(zkBitMsgDelta& msg, float value) { msg.WriteBits(std::bit_cast<int>(value), 32); }

float ReadFloatBits(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(FLOAT_BITS), limit);
}

// The direction the entity looks: a player's view, anything else's facing.
zkVec3 ViewForward(zkEntity* ent) {
    if (ent->IsType(zkPlayer::Type)) {
        return static_cast<zkPlayer*>(ent)->viewAngles.ToForward();
    }
    return ent->GetPhysics()->GetAxis()[0];
}

}  // namespace

// ---------------------------------------------------------------------------
// Model proxy

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqModelProxy)
ZK_END_CLASS

void wqModelProxy::Spawn() {
    renderEntity.noSelfShadow = true;
    renderEntity.castsNoShadow = true;
    GetPhysics()->SetContents(0);
    // Ticker removes a proxy that lacks a source or an owner, so both must be set before its first
    // tick.
    BecomeActive(THINK_GENERAL | THINK_TICKER);
    animator.SetOptionFlag(true);
    source = 0;
}

void wqModelProxy::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(source);
    savefile->WriteInt(owner);
}

void wqModelProxy::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(source);
    savefile->ReadInt(owner);
}

zkEntity* wqModelProxy::GetOwner() const { return gameLocal.EntityForHandle(owner); }

zkEntity* wqModelProxy::GetSource() const { return gameLocal.EntityForHandle(source); }

void wqModelProxy::SetSource(zkEntity* ent) {
    source = gameLocal.HandleOf(ent);
    if (ent != nullptr) {
        // Placed before it is bound, so that the bind starts from the source's visual position and
        // not from wherever the proxy stood.
        PositionFromSource();
        Bind(ent, true);
    }
}

void wqModelProxy::SetOwner(zkEntity* ent) {
    owner = gameLocal.HandleOf(ent);
    // View numbers are entity numbers + 1: that player's own view.
    renderEntity.surfaceOnlyInViewID = ent != nullptr ? ent->entityNumber + 1 : 0;
}

void wqModelProxy::PositionFromSource() {
    zkEntity* from = GetSource();
    if (from == nullptr) {
        return;
    }
    const zkPhysics* physics = from->GetPhysics();
    zkVec3 offset;
    zkMat3 offsetAxis;
    if (from->GetVisualOffset(offset, offsetAxis)) {
        // The visual offset is given in the model's own space, so it is turned by the combined
        // axis before it is added to the physics origin.
        const zkMat3 axis = offsetAxis * physics->GetAxis();
        SetOrigin(physics->GetOrigin() + offset * axis);
        SetAxis(axis);
        return;
    }
    SetOrigin(physics->GetOrigin());
    SetAxis(physics->GetAxis());
}

void wqModelProxy::Ticker() {
    if (GetOwner() != nullptr && GetSource() != nullptr) {
        UpdateProxy();
        return;
    }
    PostEventMS(&EV_ImmediateRemove, 0);
}

void wqModelProxy::UpdateProxy() {
    zkEntity* from = GetSource();
    if (from == nullptr || IsHidden()) {
        return;
    }
    // The model is set again only when the handles differ. In multiplayer a player or spirit proxy
    // lends its "playerModel" key if that is filled; otherwise "model" is used.
    if (from->GetRenderEntity()->hModel != renderEntity.hModel) {
        const char* playerModel = from->spawnArgs.GetString("playerModel");
        const bool lendsPlayerModel =
            gameLocal.isMultiplayer && (from->IsType(wqPlayer::Type) || from->IsType(wqSpiritProxy::Type));
        SetModel(lendsPlayerModel && playerModel[0] != '\0' ? playerModel : from->spawnArgs.GetString("model"));
    }
    GetPhysics()->Evaluate(gameLocal.time - gameLocal.previousTime, gameLocal.time);
    if (from->IsType(zkAnimatedEntity::Type)) {
        const wqAnimator& copied = static_cast<zkAnimatedEntity*>(from)->animator;
        animator.CopyChannels(copied);
        animator.CopyFrom(copied);
    }
    RefreshVisuals();
}

void wqModelProxy::Expire() { PostEventMS(&EV_ImmediateRemove, 0); }

void wqModelProxy::ClientPredictionThink() { Think(); }

void wqModelProxy::TakeReceivedHandle(int& handle, int received) {
    // The caller has already taken the bits from the message, so refusing a handle does not shift
    // the fields read after it.
    if (received != handle && gameLocal.EntityForHandle(received) != nullptr) {
        handle = received;
    }
}

void wqModelProxy::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
    msg.WriteBits(source, 32);
    msg.WriteBits(owner, 32);
    msg.WriteBits(renderEntity.surfaceOnlyInViewID, VIEW_ID_BITS);
}

void wqModelProxy::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    TakeReceivedHandle(source, msg.ReadBits(32));
    TakeReceivedHandle(owner, msg.ReadBits(32));
    renderEntity.surfaceOnlyInViewID = msg.ReadBits(VIEW_ID_BITS);
}

// ---------------------------------------------------------------------------
// Target proxy

ZK_CLASS_DECLARATION(wqModelProxy, wqTargetProxy)
    ZK_EVENT(EV_WqFadeoutproxy, wqTargetProxy::Event_FadeOut)
ZK_END_CLASS

void wqTargetProxy::Spawn() {
    renderEntity.weaponDepthRange = true;
    // Entity numbers cycle through eight values from 0.5 to 1.375: entity 13 gives 13 % 8 = 5 and
    // 0.5 + 5 * 0.125 = 1.125, the same as entity 5.
    renderEntity.materialParms[PROXY_SHADER_PARM_TINT] =
        TINT_BASE + static_cast<float>(entityNumber % TINT_COUNT) * TINT_STEP;
    owner = 0;
    // Set before Refresh, which reads the present opacity from this fade and so starts from 0.
    fade.Init(static_cast<float>(gameLocal.time), FADE_MS, 0.0f, 1.0f);
    Refresh();
    entityFlags.networkSync = true;
}

void wqTargetProxy::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, fade);
}

void wqTargetProxy::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, fade);
}

float wqTargetProxy::Opacity() { return fade.ValueAt(static_cast<float>(gameLocal.time)); }

void wqTargetProxy::Refresh() {
    // Cancelling the removal as well brings back a proxy that is already fading out. Without
    // another refresh it starts to fade after 3932 ms and is removed 1500 ms later.
    CancelEvents(&EV_ImmediateRemove);
    CancelEvents(&EV_WqFadeoutproxy);
    PostEventMS(&EV_WqFadeoutproxy, LIFETIME_MS);
    fade.Init(static_cast<float>(gameLocal.time), FADE_MS, Opacity(), 1.0f);
    if (GetOwner() != nullptr) {
        UpdateProxy();
    }
}

void wqTargetProxy::Expire() {
    CancelEvents(&EV_WqFadeoutproxy);
    // When the timed event leads here, the 1500 ms fade-in is long over, so starting at 1 makes no
    // visible step. The removal is posted for the moment the fade reaches 0.
    fade.Init(static_cast<float>(gameLocal.time), FADE_MS, 1.0f, 0.0f);
    PostEventMS(&EV_ImmediateRemove, FADE_MS);
}

void wqTargetProxy::UpdateProxy() {
    zkEntity* from = GetSource();
    zkEntity* viewer = GetOwner();
    if (from == nullptr || from->IsHidden() || viewer == nullptr) {
        Hide();
        return;
    }
    const zkVec3 toProxy = GetPhysics()->GetOrigin() - viewer->GetPhysics()->GetOrigin();
    // The view direction has unit length, so the product is the proxy's distance along it, in
    // world units: a proxy beside or behind the viewer falls below the limit.
    if (toProxy * ViewForward(viewer) < IN_FRONT_DOT) {
        Hide();
        return;
    }
    // Must come before the base update, which returns early for a hidden proxy. The opacity is
    // also stored first, as that update ends by refreshing the visuals.
    Show();
    renderEntity.materialParms[PROXY_SHADER_PARM_OPACITY] = Opacity();
    wqModelProxy::UpdateProxy();
}

void wqTargetProxy::WriteToSnapshot(zkBitMsgDelta& msg) const {
    wqModelProxy::WriteToSnapshot(msg);
    WriteFloatBits(msg, fade.startTime);
    WriteFloatBits(msg, fade.duration);
    WriteFloatBits(msg, fade.startValue);
    WriteFloatBits(msg, fade.endValue);
}

void wqTargetProxy::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqModelProxy::ReadFromSnapshot(msg);
    // Read into locals one by one, in the order written: C++ leaves the evaluation order of call
    // arguments open, so reads inside Init's argument list could swap fields.
    const float startTime = ReadFloatBits(msg, MAX_SNAPSHOT_TIME);
    const float duration = ReadFloatBits(msg, MAX_SNAPSHOT_TIME);
    const float startValue = ReadFloatBits(msg);
    const float endValue = ReadFloatBits(msg);
    fade.Init(startTime, duration, startValue, endValue);
}
