/*
 * Takes a pickup from touchable to taken, then to respawned or removed, and builds the soul on top
 * of that. Pickup chooses a path by game mode; once the item is given, AcquireFeedback returns the
 * sound length that HideAfterPickup uses to time a removal. Taking an item switches off both its
 * physics contents and touchEnabled. The soul adds delayed events: one looks up its monster and
 * requests two effects, which come back as handles through the assign events. In single player its
 * Think then pulls the soul and both effects after the player.
 */
#include "game/specific/items/GameItem.h"
#include "game/specific/items/ItemSpawner.h"

#include <algorithm>

#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityFx.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/SpawnRefusal.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/GameInventory.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(zkItem, wqItem)
    ZK_EVENT(EV_WqSetPickupState, wqItem::Event_SetPickupState)
    ZK_EVENT(EV_RespawnItem, wqItem::Event_Respawn)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqItem, wqItemSoul)
    ZK_EVENT(EV_Hawk_Hawkaction, wqItemSoul::Event_HawkAction)
    ZK_EVENT(EV_PostSpawn, wqItemSoul::Event_PostSpawn)
    ZK_EVENT(EV_WqPlaySpiritSound, wqItemSoul::Event_PlaySpiritSound)
    ZK_EVENT(EV_WqAssignFx_Spirit, wqItemSoul::Event_AssignSpiritFx)
    ZK_EVENT(EV_WqAssignFx_Physical, wqItemSoul::Event_AssignPhysicalFx)
ZK_END_CLASS

namespace {

// The effect entity behind a handle, or null when it is gone or is not an effect.
zkEntityFx* EffectFor(int handle) {
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    return ent != nullptr && ent->IsType(zkEntityFx::Type) ? static_cast<zkEntityFx*>(ent) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The game's pickup

void wqItem::Spawn() {
    // An item without the key counts as enabled; one set to 0 stays without clip and contents
    // until EnablePickup is called.
    if (spawnArgs.GetInt("enablePickup", "1") != 0) {
        EnablePickup();
    } else {
        GetPhysics()->DisableClip();
        GetPhysics()->SetContents(0);
        touchEnabled = false;
    }
    SetShaderParm(MATERIALPARM_RANDOM, gameLocal.RandomFraction());
}

void wqItem::EnablePickup() {
    GetPhysics()->EnableClip();
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    // With "triggerFirst" set the trigger contents are already on, but touchEnabled stays false,
    // so CanPickUp still refuses.
    touchEnabled = spawnArgs.GetInt("triggerFirst") == 0;
}

int wqItem::AcquireFeedback(zkPlayer* player) {
    ServerSendEvent(EVENT_PICKUP, nullptr, false, -1, -1, false);
    int length = 0;
    // The length stays 0 if the sound sets none, and a removal timed by it is then due at once.
    StartSound("snd_acquire", SOUND_CHANNEL_ACQUIRE, 0, false, &length);
    ActivateTargets(player);
    return length;
}

// Moveable items are left out, so they are hidden when taken even if they name a respawning skin.
bool wqItem::ShowsRespawningSkin() const {
    return gameLocal.isMultiplayer && !IsType(zkMoveableItem::Type) &&
           spawnArgs.GetString("skin_itemRespawning")[0] != '\0';
}

void wqItem::HideAfterPickup(int soundLengthMs) {
    GetPhysics()->SetContents(0);
    touchEnabled = false;
    const bool respawningSkin = ShowsRespawningSkin();
    if (respawningSkin) {
        SetSkinByName(spawnArgs.GetString("skin_itemRespawning"));
    } else {
        Hide();
    }
    // A handle of -1 means there is no shell; resetting it keeps a later call from freeing the
    // same render definition twice.
    if (shellHandle != -1) {
        RenderWorldFreeEntityDef(gameRenderWorld, shellHandle);
        shellHandle = -1;
    }
    float respawn = spawnArgs.GetFloat("respawn", "5.0");
    if (gameLocal.isMultiplayer) {
        respawn *= 2.0f;
    }
    // Only a multiplayer item that was not dropped comes back. With the default of 5 seconds the
    // doubled wait is 10; a "respawn" of 0 or less leads to removal instead.
    if (respawn > 0.0f && gameLocal.isMultiplayer && spawnArgs.GetInt("dropped") == 0) {
        if (spawnArgs.GetString("fxRespawn")[0] != '\0') {
            // Posted ahead of the respawn by the lead time, so that the effect starts before the
            // item reappears.
            PostEventSec(&EV_RespawnFx, respawn - RESPAWN_FX_LEAD_SECONDS);
        }
        PostEventSec(&EV_RespawnItem, respawn);
    } else {
        // Removal waits for the acquire sound to end, since the item itself is playing it.
        PostEventMS(&EV_Remove, soundLengthMs);
    }
    // An item that shows its respawning skin is still in view, so it goes on thinking; a hidden
    // one is woken again by Event_Respawn.
    if (!respawningSkin) {
        BecomeInactive(THINK_GENERAL);
    }
}

// The result is true on every path, even when the player could not take the item, so it does not
// tell a caller whether anything was given.
bool wqItem::Pickup(zkPlayer* player) {
    if (!gameLocal.isMultiplayer) {
        if (GiveToPlayer(player)) {
            HideAfterPickup(AcquireFeedback(player));
        }
        return true;
    }
    if (gameLocal.coopMode) {
        PickupInSharedMode(player);
        return true;
    }
    if (GiveToPlayer(player)) {
        HideAfterPickup(AcquireFeedback(player));
    }
    TransferDroppedEnergy(player);
    return true;
}

// Both definitions must be found before the player is changed, so an item that names no energy, or
// one without fire info, leaves the inventory as it was.
void wqItem::TransferDroppedEnergy(zkPlayer* player) {
    const char* energyName = spawnArgs.GetString("def_droppedEnergyType");
    const zkDict* energy = energyName[0] != '\0' ? gameLocal.FindEntityDefDict(energyName, false) : nullptr;
    if (energy == nullptr || player == nullptr) {
        return;
    }
    const char* fireName = energy->GetString("def_fireInfo");
    const zkDict* fireInfo = fireName[0] != '\0' ? gameLocal.FindEntityDefDict(fireName, false) : nullptr;
    if (fireInfo == nullptr) {
        return;
    }
    // The wielder fires and later drops the energy it picked up.
    player->inventory.energyType = energyName;
    const int amount = fireInfo->GetInt("ammoAmount");
    // A player without the soul stripper has no clip to fill; weapon 0 is somebody else's.
    const int weaponNum = wqItemChoice::WeaponNumForDef(player, "weaponobj_soulstripper");
    if (weaponNum > 0) {
        player->inventory.clip[weaponNum] = amount;
    }
    // The maximum is set to the new charge and the old count cleared before the give. With an
    // "ammoAmount" of 30, the give starts from 0 under a maximum of 30, whatever the player held
    // before.
    player->spawnArgs.Set("max_ammo_energy", FormatTemp("%i", amount));
    const int energyAmmo = zkInventory::AmmoIndexForName("ammo_energy");
    if (energyAmmo >= 0 && energyAmmo < zkInventory::MAX_AMMO_TYPES) {
        player->inventory.ammo[energyAmmo] = 0;
    }
    player->inventory.Give(player, player->spawnArgs, "ammo_energy", FormatTemp("%i", amount), nullptr, false);
}

bool wqItem::PickupInSharedMode(zkPlayer* player) {
    // A weapon goes only to the player who touched it. It is never hidden here; it just cannot be
    // taken until the posted event restores its contents and touchEnabled.
    if (spawnArgs.GetString("def_weapon")[0] != '\0') {
        if (!GiveToPlayer(player)) {
            return false;
        }
        AcquireFeedback(player);
        GetPhysics()->SetContents(0);
        touchEnabled = false;
        const float respawn = spawnArgs.GetFloat("respawn", "5.0") * 2.0f;
        // The default 5 seconds become 10. A zero or negative time is posted as 0, which makes the
        // weapon available again as soon as events run.
        PostEventSec(&EV_WqSetPickupState, respawn > 0.0f ? respawn : 0.0f, CONTENTS_TRIGGER, 1);
        return true;
    }
    // Client slots can be empty, hence the null and type checks. The item is hidden only after the
    // loop, so every player is served while it is still in its untaken state.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        zkEntity* client = gameLocal.entities[i];
        if (client != nullptr && client->IsType(wqPlayer::Type)) {
            static_cast<zkPlayer*>(client)->GiveItem(this);
        }
    }
    HideAfterPickup(AcquireFeedback(player));
    return true;
}

void wqItem::Event_SetPickupState(int contents, int pickUp) {
    GetPhysics()->SetContents(contents);
    touchEnabled = pickUp != 0;
}

void wqItem::Event_Respawn() {
    // Clients run this handler too, but only the server side announces the respawn.
    if (!gameLocal.isClient) {
        ServerSendEvent(EVENT_RESPAWN, nullptr, false, -1, -1, false);
    }
    BecomeActive(THINK_GENERAL);
    // Undoes the skin that HideAfterPickup may have put on; an item that was hidden instead still
    // has its spawn skin and skips this.
    if (gameLocal.isMultiplayer && GetSkin() != GetSpawnSkin()) {
        SetSkin(GetSpawnSkin());
    }
    Show();
    // Resetting both pulse fields makes the pulse start afresh instead of carrying on from before
    // the pickup.
    pulseStartTime = PULSE_START_RESET;
    pulseLastCycle = -1;
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    touchEnabled = true;
    SetOrigin(spawnOrigin);
    StartSound("snd_respawn", SOUND_CHANNEL_ACQUIRE, 0, false, nullptr);
}

// ---------------------------------------------------------------------------
// The soul

// The ability bit itself, not a fresh look at the requirement's item: the bit is what lets the player leave
// its body and shows its spirit power, and it holds even after a script takes the item away again.
bool wqItemSoul::CanSpiritWalk(zkPlayer* player) {
    return player != nullptr && player->IsType(wqPlayer::Type) &&
           (static_cast<wqPlayer*>(player)->RequirementFlags() & wqInventory::REQUIRES_SPIRITWALK) != 0;
}

wqItemSoul::~wqItemSoul() {
    StopSound(SOUND_CHANNEL_HUM, false);
    // The effects were spawned not to remove themselves, so the soul has to do it. Handles, unlike
    // pointers, let an effect that has already gone be skipped.
    for (int handle : {spiritFx, physicalFx}) {
        if (zkEntity* fx = gameLocal.EntityForHandle(handle)) {
            fx->PostEventMS(&EV_ImmediateRemove, 0);
        }
    }
}

void wqItemSoul::Spawn() {
    entityFlags.networkSync = true;
    entityFlags.clientEvents = true;
    // Marks the soul as dropped, which makes HideAfterPickup remove it after a pickup in
    // multiplayer instead of scheduling a respawn.
    spawnArgs.Set("dropped", "1");
    surging = false;
    if (!gameLocal.isMultiplayer) {
        zkPlayer* local = gameLocal.GetLocalPlayer();
        if (local != nullptr && !CanSpiritWalk(local)) {
            // Nobody here can see or collect a soul: it goes before it is ever drawn.
            Hide();
            RefuseSpawn(*this);
            return;
        }
    }
    BecomeActive(THINK_GENERAL | THINK_PHYSICS);
    const float lifeTime = gameLocal.isMultiplayer ? spawnArgs.GetFloat("lifeTime_mp", "30")
                                                   : spawnArgs.GetFloat("lifeTime", "60");
    PostEventSec(&EV_Remove, lifeTime);
    PostEventSec(&EV_WqPlaySpiritSound, spawnArgs.GetFloat("spiritSoundDelay", "10"));
    renderEntity.onlyVisibleInSpirit = true;
    velocity = vec3Zero;
    toTarget = vec3Zero;
    reservedFloat = 0.0f;
    sourceMonster = 0;
    // Posted instead of called, so the monster lookup and the effects wait until this spawn has
    // finished.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqItemSoul::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(spiritFx);
    savefile->WriteInt(physicalFx);
    savefile->WriteInt(sourceMonster);
    savefile->WriteVec3(velocity);
    savefile->WriteVec3(toTarget);
    savefile->WriteFloat(reservedFloat);
    savefile->WriteBool(surging);
    savefile->WriteVec3(surgeAnchor);
}

// The reads must keep the exact order and types of Save, because the record carries no field
// names. A soul saved in mid-chase resumes with its speed and anchor.
void wqItemSoul::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(spiritFx);
    savefile->ReadInt(physicalFx);
    savefile->ReadInt(sourceMonster);
    savefile->ReadVec3(velocity);
    savefile->ReadVec3(toTarget);
    savefile->ReadFloat(reservedFloat);
    savefile->ReadBool(surging);
    savefile->ReadVec3(surgeAnchor);
}

zkEntity* wqItemSoul::GetSpiritFx() const { return gameLocal.EntityForHandle(spiritFx); }
zkEntity* wqItemSoul::GetPhysicalFx() const { return gameLocal.EntityForHandle(physicalFx); }
zkEntity* wqItemSoul::GetSourceMonster() const { return gameLocal.EntityForHandle(sourceMonster); }

// Only single player records the source monster, so in multiplayer the handle keeps its initial 0.
// The effects are not returned here: each arrives later through its assign event, and until then
// the getters have no effect to find.
void wqItemSoul::Event_PostSpawn() {
    if (!gameLocal.isMultiplayer) {
        zkEntity* monster = gameLocal.FindEntity(spawnArgs.GetString("monsterSpawnedBy"));
        if (monster != nullptr && monster->IsType(zkAI::Type)) {
            sourceMonster = gameLocal.HandleOf(monster);
        }
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    wqFxInfo spiritInfo;
    spiritInfo.SetNormal(axis[2]);
    spiritInfo.SetRemoveWhenDone(false);
    spiritInfo.SetOnlyVisibleInSpirit(true);
    SpawnFxAndNotify(spawnArgs.GetString("fx_lifeforce"), origin, axis, &spiritInfo, &EV_WqAssignFx_Spirit, true);
    // A fresh info without the spirit-only flag, so this second glow is not limited to spirit walk
    // as the first one is.
    wqFxInfo physicalInfo;
    physicalInfo.SetNormal(axis[2]);
    physicalInfo.SetRemoveWhenDone(false);
    SpawnFxAndNotify(spawnArgs.GetString("fx_lifeforcePhysical"), origin, axis, &physicalInfo,
                     &EV_WqAssignFx_Physical, true);
}

void wqItemSoul::Event_PlaySpiritSound() {
    StartSound("snd_spiritItemNear", SOUND_CHANNEL_HUM, 0, true, nullptr);
    // A negative delay key could bring the next hum below a frame, and the hum would then restart
    // itself within the frame until the event queue overflows.
    const float delay = gameLocal.RandomFraction() * spawnArgs.GetFloat("spiritSoundDelay", "10.0") + 12.0f;
    PostEventSec(&EV_WqPlaySpiritSound, std::max(delay, GAME_FRAME_SECONDS));
}

void wqItemSoul::Event_AssignSpiritFx(zkEntity* fx) { spiritFx = gameLocal.HandleOf(fx); }
void wqItemSoul::Event_AssignPhysicalFx(zkEntity* fx) { physicalFx = gameLocal.HandleOf(fx); }

// The companion bird collects the soul for its owner. Its perch sends this on
// landing and again on leaving; a soul already collected is hidden, and is not
// given a second time.
void wqItemSoul::Event_HawkAction(zkEntity* hawk, int /*landedOrLeft*/) {
    if (hawk == nullptr || !hawk->IsType(wqHawk::Type) || IsHidden()) {
        return;
    }
    if (wqPlayer* owner = static_cast<wqHawk*>(hawk)->Owner()) {
        Pickup(owner);
    }
}

void wqItemSoul::Think() {
    if (gameLocal.isMultiplayer) {
        // In multiplayer the soul follows nobody; its rest position is kept equal to wherever
        // physics has it.
        spawnOrigin = GetPhysics()->GetOrigin();
        spin = false;
    } else {
        zkPlayer* player = gameLocal.GetLocalPlayer();
        if (player == nullptr || player->noclip) {
            // Only the speed is dropped. The surging flag stays set, so a soul that was already
            // following sets off again from rest when noclip ends.
            velocity = vec3Zero;
        } else {
            FollowPlayer(player);
        }
    }
    wqItem::Think();
}

void wqItemSoul::FollowPlayer(zkPlayer* player) {
    zkVec3 eye;
    zkMat3 eyeAxis;
    player->GetEyeTransform(eye, eyeAxis);
    const zkVec3 target = eye - TARGET_BELOW_EYE * eyeAxis[2];
    const bool spiritWalking = player->IsType(wqPlayer::Type) && static_cast<wqPlayer*>(player)->IsSpiritWalking();
    if (!surging && spiritWalking) {
        toTarget = target - GetPhysics()->GetOrigin();
        // The dot product is a distance along the view direction, not an angle, because toTarget
        // is not normalized. A soul 1 unit ahead and 100 to the side passes, since 1 > 0.95; one
        // behind the player gives a negative value and fails.
        if ((-toTarget) * eyeAxis[0] > SURGE_AHEAD) {
            surging = true;
            surgeAnchor = eye;
        }
    }
    // Once set, surging is not cleared here, so the chase continues even after the player stops
    // spirit walking.
    if (!surging) {
        return;
    }
    float gain = GAIN_FOLLOWING;
    // The anchor moves only on a reset, so slow steps add up: about 8.7 units from it (the root of
    // 75) trips this. The old speed would carry the soul toward where the player was, so it is
    // dropped and replaced by one strong pull.
    if ((surgeAnchor - eye).LengthSqr() > ANCHOR_RESET_SQUARED) {
        velocity = vec3Zero;
        surgeAnchor = eye;
        gain = GAIN_AFTER_RESET;
    }
    toTarget = target - GetPhysics()->GetOrigin();
    // With the default keys and a target 100 units away, a reset frame sets the speed to 100 * 3.5
    // * 0.01 * 0.5 = 1.75 units, while an ordinary frame adds only 0.025. The speed is per call of
    // Think and is not scaled by frame time.
    velocity += toTarget * gain * spawnArgs.GetFloat("surge", "0.01") * spawnArgs.GetFloat("acceleration", "0.5");
    SetOrigin(GetPhysics()->GetOrigin() + velocity);
    UpdateVisuals();
    // The effects are separate entities, so they have to be moved along by hand; either may not
    // have been assigned yet.
    for (zkEntity* fx : {GetSpiritFx(), GetPhysicalFx()}) {
        if (fx != nullptr) {
            fx->SetOrigin(GetPhysics()->GetOrigin());
            fx->UpdateVisuals();
        }
    }
}

void wqItemSoul::ClientPredictionThink() { Think(); }

// Switches the effects off but leaves the entities in place; the destructor removes them.
void wqItemSoul::StopEffects() {
    for (int handle : {spiritFx, physicalFx}) {
        if (zkEntityFx* fx = EffectFor(handle)) {
            fx->SetEffectOn(false);
        }
    }
}

bool wqItemSoul::Pickup(zkPlayer* player) {
    // The lifetime removal must be cancelled before the base pickup, which posts an EV_Remove of
    // its own for the end of the acquire sound. Cancelling afterwards would drop that one too.
    CancelEvents(&EV_Remove);
    CancelEvents(&EV_WqPlaySpiritSound);
    StopSound(SOUND_CHANNEL_HUM, true);
    const bool result = wqItem::Pickup(player);
    StopEffects();
    return result;
}

void wqItemSoul::ImmediateRemove() {
    // The monster's disposal is tied to the soul's removal and is scheduled first, while the
    // soul's handle to it can still be read.
    if (zkEntity* monster = GetSourceMonster()) {
        monster->ScheduleDispose();
    }
    wqItem::ImmediateRemove();
}

void wqItemSoul::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    const zkEntity* fx = GetSpiritFx();
    // The soul is also reported as hidden when its spirit effect is missing or no longer thinking,
    // so clients hide it once the glow has stopped.
    const bool shown = !IsHidden() && fx != nullptr && fx->IsType(zkEntityFx::Type) &&
                       (fx->thinkFlags & THINK_GENERAL) != 0;
    msg.WriteBits(shown ? 0 : 1, 1);
}

// Must read in the order written: physics first, then one bit where 1 means hidden. An unchanged
// bit returns early, so Hide and Show run only on a change.
void wqItemSoul::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    const bool hidden = msg.ReadBits(1) != 0;
    if (hidden == IsHidden()) {
        return;
    }
    if (hidden) {
        StopEffects();
        Hide();
    } else {
        Show();
    }
}
