// The spirit bow: bow vision (overlay fade and target marking) and the
// controller that fires with the arrows that are left.

#include "game/specific/weapons/WeaponSpiritBow.h"

#include <cstring>

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/world/ModelProxy.h"
#include "game/specific/player/Player.h"

namespace {
const zkEventDef EV_wqWeaponSpiritBow_UpdateBowVision("updateBowVision");
const zkEventDef EV_wqWeaponSpiritBow_StartBowVision("startBowVision");
const zkEventDef EV_wqWeaponSpiritBow_FadeOutBowVision("fadeOutBowVision");
const zkEventDef EV_wqWeaponSpiritBow_StopBowVision("stopBowVision");
// The 'd' declares an integer result, which Event_VisionIsEnabled supplies through ReturnInt.
const zkEventDef EV_wqWeaponSpiritBow_VisionIsEnabled("visionIsEnabled", nullptr, 'd');

// Sends the float's raw 32 bits, so the value is not rounded on the way: 1.0f travels as
// 0x3F800000. The memcpy reads the bits without breaking C++ aliasing rules.
void WriteFloatBits(zkBitMsgDelta& msg, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    msg.WriteBits(static_cast<int>(bits), 32);
}

float ReadFloatBits(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(FLOAT_BITS), limit);
}
}  // namespace

ZK_CLASS_DECLARATION(wqWeaponZoomable, wqWeaponSpiritBow)
    ZK_EVENT(EV_wqWeaponSpiritBow_UpdateBowVision, wqWeaponSpiritBow::Event_UpdateBowVision)
    ZK_EVENT(EV_wqWeaponSpiritBow_StartBowVision, wqWeaponSpiritBow::Event_StartBowVision)
    ZK_EVENT(EV_wqWeaponSpiritBow_FadeOutBowVision, wqWeaponSpiritBow::Event_FadeOutBowVision)
    ZK_EVENT(EV_wqWeaponSpiritBow_StopBowVision, wqWeaponSpiritBow::StopBowVision)
    ZK_EVENT(EV_wqWeaponSpiritBow_VisionIsEnabled, wqWeaponSpiritBow::Event_VisionIsEnabled)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqSpiritBowFireController)
ZK_END_CLASS

// A vision still fading out goes too: the stop it posted goes with the bow, and the overlay would stay for good.
wqWeaponSpiritBow::~wqWeaponSpiritBow() {
    // FadeOutBowVision clears visionEnabled at once while the overlay is still showing, so during
    // a fade-out the queued stop event is the only sign that there is an overlay to take down.
    if (visionEnabled || zkEvent::NumQueuedEvents(this, &EV_wqWeaponSpiritBow_StopBowVision) > 0) {
        visionEnabled = false;
        RestoreOwnerOverlay();
    }
}

void wqWeaponSpiritBow::Spawn() {
    scanIndex = 0;
    visionEnabled = false;
}

// Restore reads these values in the same order; a field added to one must be added at the same
// place in the other.
void wqWeaponSpiritBow::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, visionFade);
    savefile->WriteInt(scanIndex);
    savefile->WriteBool(visionEnabled);
}

void wqWeaponSpiritBow::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, visionFade);
    savefile->ReadInt(scanIndex);
    // In C++ the remainder keeps the sign, so a saved -1 stays -1 after the first %. Adding
    // SCAN_SLOTS and reducing again gives SCAN_SLOTS - 1, which keeps the index valid for the
    // entity array.
    scanIndex = ((scanIndex % SCAN_SLOTS) + SCAN_SLOTS) % SCAN_SLOTS;
    savefile->ReadBool(visionEnabled);
}

wqWeaponFireController* wqWeaponSpiritBow::CreateFireController() { return new wqSpiritBowFireController(); }

// The base attack starts only while the owner's command still holds the alternate button; a call
// after release does nothing.
void wqWeaponSpiritBow::BeginAltAttack() {
    const wqPlayer* player = GetOwner();
    if (player != nullptr && (player->usercmd.buttons & BUTTON_ATTACK_ALT) != 0) {
        wqWeaponZoomable::BeginAltAttack();
    }
}

// ---- bow vision ----

void wqWeaponSpiritBow::StartBowVision() {
    // When vision restarts during a fade-out, the stop posted by that fade is still queued and
    // would remove the new overlay partway through.
    CancelEvents(&EV_wqWeaponSpiritBow_StopBowVision);
    scanIndex = 0;
    const float now = static_cast<float>(gameLocal.time);
    visionFade.Init(now, static_cast<float>(VISION_FADE_MS), 0.0f, 1.0f);
    StartSound("snd_altmodefadein", SOUND_CHANNEL_ANY, 0, true, nullptr);
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        const zkMaterial* overlay = declManager->FindMaterial(spawnArgs.GetString("mtr_overlay"), true);
        player->playerView.SetOverlay(overlay, -1, gameLocal.time - 1, false);
        // The overlay starts with zero alpha, and Ticker raises it as visionFade runs.
        player->playerView.SetOverlayColor(zkVec4(1.0f, 1.0f, 1.0f, 0.0f));
    }
    visionEnabled = true;
}

void wqWeaponSpiritBow::FadeOutBowVision() {
    const float now = static_cast<float>(gameLocal.time);
    visionFade.Init(now, static_cast<float>(VISION_FADE_MS), 1.0f, 0.0f);
    wqPlayer* player = GetOwner();
    if (player != nullptr) {
        player->playerView.SetOverlayColor(zkVec4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    StartSound("snd_altmodefadeout", SOUND_CHANNEL_ANY, 0, true, nullptr);
    // Only proxies owned by this player expire; marks belonging to other bows stay.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqTargetProxy::Type) && player != nullptr &&
            static_cast<wqTargetProxy*>(ent)->GetOwner() == player) {
            static_cast<wqTargetProxy*>(ent)->Expire();
        }
    }
    // The stop waits as long as the fade lasts, so the overlay material stays in place until it
    // has faded out.
    PostEventMS(&EV_wqWeaponSpiritBow_StopBowVision, VISION_FADE_MS);
    visionEnabled = false;
}

// Spirit walking uses the same overlay slot as bow vision, so a player in that state gets its
// material back; otherwise the null material clears the slot.
void wqWeaponSpiritBow::RestoreOwnerOverlay() {
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return;
    }
    const zkMaterial* material = nullptr;
    if (player->IsSpiritWalking()) {
        material = declManager->FindMaterial(player->spawnArgs.GetString("mtr_Spiritwalk"), true);
    }
    player->playerView.SetOverlay(material, -1, gameLocal.time - 1, false);
}

void wqWeaponSpiritBow::StopBowVision() {
    visionEnabled = false;
    RestoreOwnerOverlay();
}

void wqWeaponSpiritBow::Event_VisionIsEnabled() { zkThread::ReturnInt(visionEnabled ? 1 : 0); }

void wqWeaponSpiritBow::Ticker() {
    const float now = static_cast<float>(gameLocal.time);
    wqPlayer* player = GetOwner();
    // Once the fade has run its time nothing more is written, so the colour of whatever overlay
    // follows is not touched from here.
    if (player != nullptr && now < visionFade.startTime + visionFade.duration) {
        const float v = visionFade.ValueAt(now);
        player->playerView.SetOverlayColor(zkVec4(v, v, v, v));
    }
}

// The reach is the alternate arrow's speed times its fuse: velocity "1000 0 0" with fuse 2 gives
// 2000, returned as 4000000 so that callers can compare squared distances without a root. Without
// a projectile the result is 0, which UpdateBowVision takes as no reach at all.
float wqWeaponSpiritBow::ScanRangeSquared() const {
    const zkDict* arrow = altFireController != nullptr ? altFireController->GetProjectileDict() : nullptr;
    if (arrow == nullptr) {
        return 0.0f;
    }
    zkVec3 velocity = vec3Zero;
    arrow->GetVector("velocity", "0 0 0", velocity);
    const float range = velocity.Length() * arrow->GetFloat("fuse", "0");
    return range * range;
}

// Keeps one proxy per player on an entity: the team chain after the entity is searched for this
// player's proxy, which is refreshed, and a new one is spawned only if none is found.
void wqWeaponSpiritBow::MarkCandidate(zkEntity* ent) {
    wqPlayer* player = GetOwner();
    for (zkEntity* member = ent->GetNextTeamEntity(); member != nullptr; member = member->GetNextTeamEntity()) {
        if (member->IsType(wqTargetProxy::Type) && static_cast<wqTargetProxy*>(member)->GetOwner() == player) {
            static_cast<wqTargetProxy*>(member)->Refresh();
            return;
        }
    }
    // A client may refresh a proxy it already has, but it never spawns one here.
    if (gameLocal.isClient || weaponDict == nullptr) {
        return;
    }
    zkEntity* spawned = gameLocal.SpawnObject(weaponDict->GetString("def_targetproxy"));
    if (spawned == nullptr || !spawned->IsType(wqTargetProxy::Type)) {
        return;
    }
    auto* proxy = static_cast<wqTargetProxy*>(spawned);
    proxy->SetSource(ent);
    // This owner is what the search above and the cleanup in FadeOutBowVision compare against;
    // without it the proxy would be neither found again nor expired.
    proxy->SetOwner(player);
    proxy->UpdateProxy();
}

// Each call looks at only SLOTS_PER_SCAN entity slots and continues from there on the next,
// spreading a full pass over several calls. The index advances before use, so after StartBowVision
// sets it to 0 the first slot examined is 1, and slot 0 comes last in the pass.
void wqWeaponSpiritBow::UpdateBowVision() {
    if (altFireController == nullptr) {
        return;
    }
    const float rangeSquared = ScanRangeSquared();
    const zkVec3 origin = GetPhysics()->GetOrigin();
    const wqPlayer* player = GetOwner();
    for (int i = 0; i < SLOTS_PER_SCAN; i++) {
        scanIndex = (scanIndex + 1) % SCAN_SLOTS;
        zkEntity* ent = gameLocal.entities[scanIndex];
        if (ent == nullptr || ent == player) {
            continue;
        }
        // A missing key counts as 1, which marks the entity only if it takes damage. Type 2 marks
        // it regardless, and 0 or less keeps it unmarked.
        const int visibility = ent->spawnArgs.GetInt("bowVisibilityType", "1");
        const bool candidate = visibility == 2 || (visibility > 0 && ent->entityFlags.takedamage);
        // The extra test for a positive range matters when the range is 0: an entity exactly at
        // the bow's origin would otherwise pass as 0 <= 0.
        if (candidate && (ent->GetPhysics()->GetOrigin() - origin).LengthSqr() <= rangeSquared &&
            rangeSquared > 0.0f) {
            MarkCandidate(ent);
        }
    }
}

// ---- snapshots ----

void wqWeaponSpiritBow::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The bow's own fields go ahead of the base class data, and ReadFromSnapshot must take them in
    // the same order and widths, or everything after the mismatch is misread.
    msg.WriteBits(visionEnabled ? 1 : 0, 1);
    msg.WriteBits(scanIndex, SCAN_INDEX_BITS);
    WriteFloatBits(msg, visionFade.duration);
    WriteFloatBits(msg, visionFade.endValue);
    WriteFloatBits(msg, visionFade.startTime);
    WriteFloatBits(msg, visionFade.startValue);
    wqWeaponZoomable::WriteToSnapshot(msg);
}

void wqWeaponSpiritBow::ReadFromSnapshot(zkBitMsgDelta& msg) {
    visionEnabled = msg.ReadBits(1) != 0;
    scanIndex = msg.ReadBits(SCAN_INDEX_BITS);
    // The values are read into locals first because Init takes them in another order than the
    // message holds, and C++ does not fix the order in which call arguments are evaluated.
    const float duration = ReadFloatBits(msg, MAX_SNAPSHOT_TIME);
    const float endValue = ReadFloatBits(msg);
    const float startTime = ReadFloatBits(msg, MAX_SNAPSHOT_TIME);
    const float startValue = ReadFloatBits(msg);
    visionFade.Init(startTime, duration, startValue, endValue);
    wqWeaponZoomable::ReadFromSnapshot(msg);
}

// ---- the controller ----

int wqSpiritBowFireController::GetAmmoRequired() const {
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return ammoRequired;
    }
    // In these two states a shot costs nothing, whatever the inventory holds.
    if (player->IsDeathWalking() || player->IsPossessed()) {
        return 0;
    }
    const int left = ammoType >= 0 && ammoType < zkInventory::MAX_AMMO_TYPES ? player->inventory.ammo[ammoType] : 0;
    // With a cost of 5, three arrows left lower it to 3 and eight leave it at 5. With none left it
    // also stays 5, so an empty quiver does not turn into a free shot.
    return left > 0 && left < ammoRequired ? left : ammoRequired;
}
