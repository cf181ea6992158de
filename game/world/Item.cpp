/*
 * Runs an item's life: it spawns as a trigger volume, is given to a player by touch or activation,
 * then hides and either respawns, is removed or stays hidden. Touch and trigger events both lead
 * to Pickup, which changes nothing when the player does not take the item. Pickups and respawns
 * are also sent as network events that replay sound and visibility on clients, while snapshots
 * carry two bits, hidden and skin changed. A separate remover entity takes a named item out of a
 * player's inventory.
 */
#include "game/world/Item.h"

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/Player.h"

const zkEventDef EV_DropToFloor("<dropToFloor>");
const zkEventDef EV_RespawnItem("respawn");
const zkEventDef EV_RespawnFx("<respawnFx>");
// Registered with the items; nothing posts or handles them.
const zkEventDef EV_CamShot("<camshot>");
const zkEventDef EV_GetPlayerPos("<getplayerpos>");
const zkEventDef EV_HideObjective("<hideobjective>", "e");

ZK_CLASS_DECLARATION(zkEntity, zkItem)
    ZK_EVENT(EV_DropToFloor, zkItem::Event_DropToFloor)
    ZK_EVENT(EV_Touch, zkItem::Event_Touch)
    ZK_EVENT(EV_Activate, zkItem::Event_Trigger)
    ZK_EVENT(EV_RespawnItem, zkItem::Event_Respawn)
    ZK_EVENT(EV_RespawnFx, zkItem::Event_RespawnFx)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkItemRemover)
    ZK_EVENT(EV_Activate, zkItemRemover::Event_Activate)
ZK_END_CLASS

namespace {
constexpr int DROP_TO_FLOOR_DISTANCE = 64;
constexpr int DROP_TO_FLOOR_MASK = CONTENTS_SOLID | CONTENTS_CORPSE | CONTENTS_FORCEFIELD;
constexpr float BOB_HEIGHT = 4.0f;
// Radians per millisecond: a full bob takes 2 pi / 0.0055, about 1142 ms.
constexpr float BOB_RATE = 0.0055f;
// One less than the period, which must be a power of two for the mask to act as a modulo.
constexpr int SPIN_PERIOD_MASK = 4095;
constexpr float SPIN_PERIOD_MS = 4096.0f;
constexpr const char* INVENTORY_PREFIX = "inv_";
constexpr int INVENTORY_PREFIX_LENGTH = 4;
}  // namespace

zkItem::zkItem()
    : spawnOrigin(vec3Zero), spin(false), showHighlightShell(false), touchEnabled(true), shellHandle(-1),
      highlightMaterial(nullptr), pulseInView(false), pulseStartTime(0), pulseLastCycle(0), pulseViewTime(-1) {
    entityFlags.networkSync = true;
}

void zkItem::Spawn() {
    if (spawnArgs.GetInt("dropToFloor") != 0) {
        PostEventMS(&EV_DropToFloor, 0);
    }
    if (spawnArgs.FindKey("triggersize") != nullptr) {
        // This is half the edge length: 16 gives a box from -16 to 16 on each axis.
        const float size = spawnArgs.GetFloat("triggersize");
        GetPhysics()->SetClipBox(zkBounds(zkVec3(-size, -size, -size), zkVec3(size, size, size)), 1.0f);
        GetPhysics()->LinkClip();
    }
    if (spawnArgs.GetInt("start_off") != 0) {
        GetPhysics()->SetContents(0);
        Hide();
    } else {
        GetPhysics()->SetContents(CONTENTS_TRIGGER);
    }
    const char* ownerName = spawnArgs.GetString("owner");
    if (ownerName[0] != '\0') {
        zkEntity* owner = gameLocal.FindEntity(ownerName);
        if (owner == nullptr) {
            gameLocal.Error("Item couldn't find owner '%s'", ownerName);
        }
        // The owner gets the item through a queued touch, which runs after Spawn has set
        // touchEnabled below. An owner who is not a player, or an item with touch disabled, causes
        // no pickup.
        PostEventMS(&EV_Touch, 0, owner, static_cast<traceResult_t*>(nullptr));
    }
    // Moveable items do not spin here even with the key; in multiplayer all others do, even
    // without it.
    if ((spawnArgs.GetInt("spin") != 0 || gameLocal.isMultiplayer) && !IsType(zkMoveableItem::Type)) {
        spin = true;
        BecomeActive(THINK_GENERAL);
    }
    showHighlightShell = false;
    // Event_Respawn returns the item to this point. A drop to the floor is still queued now, so it
    // is not included.
    spawnOrigin = GetPhysics()->GetOrigin();
    // Either key blocks touching, but only triggerFirst is lifted again, by the first activation
    // in Event_Trigger.
    touchEnabled = spawnArgs.GetInt("triggerFirst") == 0 && spawnArgs.GetInt("no_touch") == 0;
    pulseStartTime = PULSE_START_RESET;
    pulseLastCycle = -1;
    shellHandle = -1;
    highlightMaterial = declManager->FindMaterial("itemHighlightShell", true);
}

void zkItem::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(spawnOrigin);
    savefile->WriteBool(spin);
    savefile->WriteBool(showHighlightShell);
    savefile->WriteBool(touchEnabled);
    savefile->WriteMaterial(highlightMaterial);
    savefile->WriteBool(pulseInView);
    savefile->WriteInt(pulseStartTime);
    savefile->WriteInt(pulseLastCycle);
    savefile->WriteInt(pulseViewTime);
}

void zkItem::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(spawnOrigin);
    savefile->ReadBool(spin);
    savefile->ReadBool(showHighlightShell);
    savefile->ReadBool(touchEnabled);
    savefile->ReadMaterial(highlightMaterial);
    savefile->ReadBool(pulseInView);
    savefile->ReadInt(pulseStartTime);
    savefile->ReadInt(pulseLastCycle);
    savefile->ReadInt(pulseViewTime);
    // The handle is not in the save, so it goes back to the value Spawn gives it.
    shellHandle = -1;
}

// ---------------------------------------------------------------------------
// Giving and picking up

bool zkItem::GiveToPlayer(zkPlayer* player) {
    if (player == nullptr) {
        return false;
    }
    if (spawnArgs.GetInt("inv_carry") != 0) {
        return player->GiveInventoryItem(&spawnArgs);
    }
    return player->GiveItem(this);
}

bool zkItem::Pickup(zkPlayer* player) {
    if (!GiveToPlayer(player)) {
        return false;
    }
    ServerSendEvent(EVENT_PICKUP, nullptr, false, -1, -1, false);
    StartSound("snd_acquire", SOUND_CHANNEL_ITEM, 0, false, nullptr);
    ActivateTargets(player);
    // Without this the hidden item would stay a trigger and could be picked up again.
    GetPhysics()->SetContents(0);
    Hide();
    ScheduleAfterPickup();
    BecomeInactive(THINK_GENERAL);
    return true;
}

void zkItem::ScheduleAfterPickup() {
    float respawn = spawnArgs.GetFloat("respawn", "0");
    const bool dropped = spawnArgs.GetInt("dropped") != 0;
    const bool noRespawn = spawnArgs.GetInt("no_respawn") != 0;
    if (gameLocal.isMultiplayer && respawn == 0.0f && !IsType(zkMoveableItem::Type)) {
        respawn = MULTIPLAYER_RESPAWN_SECONDS;
    }
    if (respawn != 0.0f && !dropped && !noRespawn) {
        if (spawnArgs.GetString("fxRespawn")[0] != '\0') {
            PostEventSec(&EV_RespawnFx, respawn - RESPAWN_FX_LEAD_SECONDS);
        }
        PostEventSec(&EV_RespawnItem, respawn);
        return;
    }
    // Reached when no respawn is due, which includes dropped items that have a respawn time.
    // Objectives, carried items and no_respawn items stay in the world, hidden; the others are
    // removed after a delay.
    if (spawnArgs.GetInt("inv_objective") == 0 && !noRespawn && spawnArgs.GetInt("inv_carry") == 0) {
        PostEventMS(&EV_ImmediateRemove, REMOVE_DELAY_MS);
    }
}

void zkItem::CollectInventoryAttributes(zkDict& out) const {
    for (int i = 0; i < spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = spawnArgs.GetPair(i);
        if (zkStr::CompareN(pair->GetKey(), INVENTORY_PREFIX, INVENTORY_PREFIX_LENGTH) == 0) {
            // Adding the length skips the prefix: "inv_health" with "25" is stored as "health"
            // with "25".
            out.Set(pair->GetKey() + INVENTORY_PREFIX_LENGTH, pair->GetValue());
        }
    }
}

const zkDeclSkin* zkItem::GetSpawnSkin() const {
    const char* skinName = spawnArgs.GetString("skin");
    return skinName[0] != '\0' ? declManager->FindSkin(skinName, true) : nullptr;
}

// ---------------------------------------------------------------------------
// Events

void zkItem::Event_DropToFloor() {
    // A bound item keeps the place its master gives it.
    if (GetBindMaster() != nullptr && GetBindMaster() != this) {
        return;
    }
    zkTraceModel trm;
    // Uses the visible bounds, not the trigger box, whose size triggersize may have changed.
    trm.SetupBox(renderEntity.bounds);
    const zkClipModel box(trm);
    const zkVec3 start = renderEntity.origin;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, start - zkVec3(0, 0, DROP_TO_FLOOR_DISTANCE), &box, mat3Identity,
                               DROP_TO_FLOOR_MASK, this);
    // When nothing is hit, the end position is the full drop: an item at height 100 ends at 36.
    SetOrigin(trace.endpos);
}

void zkItem::Event_Touch(zkEntity* other, traceResult_t* trace) {
    (void)trace;
    if (other != nullptr && other->IsType(zkPlayer::Type) && touchEnabled) {
        Pickup(static_cast<zkPlayer*>(other));
    }
}

void zkItem::Event_Trigger(zkEntity* activator) {
    // The first activation only arms the item, whoever sends it; after that a touch or an
    // activation by a player picks it up.
    if (!touchEnabled && spawnArgs.GetInt("triggerFirst") != 0) {
        touchEnabled = true;
        return;
    }
    if (activator != nullptr && activator->IsType(zkPlayer::Type)) {
        Pickup(static_cast<zkPlayer*>(activator));
    }
}

void zkItem::Event_Respawn() {
    ServerSendEvent(EVENT_RESPAWN, nullptr, false, -1, -1, false);
    // Thinking, visibility and contents were all switched off by Pickup and must all come back, or
    // the item would stand still, unseen or out of reach.
    BecomeActive(THINK_GENERAL);
    Show();
    pulseStartTime = PULSE_START_RESET;
    pulseLastCycle = -1;
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    SetOrigin(spawnOrigin);
    StartSound("snd_respawn", SOUND_CHANNEL_ITEM, 0, false, nullptr);
    // Drops respawns still queued, so that one run early is not followed by a second.
    CancelEvents(&EV_RespawnItem);
}

void zkItem::Event_RespawnFx() {
    ServerSendEvent(EVENT_RESPAWNFX, nullptr, false, -1, -1, false);
    const char* fx = spawnArgs.GetString("fxRespawn");
    if (fx[0] != '\0') {
        zkEntityFx::StartFx(fx, nullptr, nullptr, this, true);
    }
}

// ---------------------------------------------------------------------------
// Frames, visuals and the network

void zkItem::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0 && spin) {
        // Spin and bob depend on the time, so the pose needs a refresh each frame even when the
        // item stays put.
        UpdateVisuals();
    }
    PresentRenderEntity();
}

bool zkItem::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (!spin) {
        return false;
    }
    // One turn takes 4096 ms, backwards: time 1024 gives 1024 * 360 / -4096 = -90 degrees. The
    // wrap falls on a full turn, so no jump shows.
    const float yaw = static_cast<float>(gameLocal.time & SPIN_PERIOD_MASK) * 360.0f / -SPIN_PERIOD_MS;
    axis = zkAngles(0.0f, yaw, 0.0f).ToMat3();
    // Each step in entity number shifts the phase by 0.0055 radians. The height runs from 0 to 8
    // and does not dip below the item's origin.
    const float phase = static_cast<float>(entityNumber + gameLocal.time) * BOB_RATE;
    origin.Set(0.0f, 0.0f, BOB_HEIGHT + BOB_HEIGHT * std::cos(phase));
    return true;
}

void zkItem::ClientPredictionThink() {
    if (gameLocal.isNewClientFrame) {
        Think();
    }
}

void zkItem::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
    // Sends only whether the skin differs; the client picks the skin itself from its spawn
    // arguments.
    msg.WriteBits(GetSkin() != GetSpawnSkin() ? 1 : 0, 1);
}

void zkItem::ReadFromSnapshot(zkBitMsgDelta& msg) {
    if (msg.ReadBits(1) != 0) {
        Hide();
    } else {
        Show();
    }
    const bool respawnSkin = msg.ReadBits(1) != 0;
    const bool atSpawnSkin = GetSkin() == GetSpawnSkin();
    // Changes the skin only when the bit and the current skin disagree. Without
    // skin_itemRespawning the current one stays.
    if (respawnSkin && atSpawnSkin) {
        if (spawnArgs.FindKey("skin_itemRespawning") != nullptr) {
            SetSkin(declManager->FindSkin(spawnArgs.GetString("skin_itemRespawning"), true));
        }
    } else if (!respawnSkin && !atSpawnSkin) {
        SetSkin(GetSpawnSkin());
    }
}

bool zkItem::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    switch (event) {
        // Repeats the sound and the hiding from Pickup, but not the giving, the targets or the
        // scheduling.
        case EVENT_PICKUP:
            StartSound("snd_acquire", SOUND_CHANNEL_ITEM, 0, false, nullptr);
            Hide();
            return true;
        case EVENT_RESPAWN:
            Event_Respawn();
            return true;
        case EVENT_RESPAWNFX:
            Event_RespawnFx();
            return true;
        default:
            return zkEntity::ClientReceiveEvent(event, time, msg);
    }
}

// ---------------------------------------------------------------------------

void zkItemRemover::Event_Activate(zkEntity* activator) {
    // Other activators are ignored, since the removal is a call on the player class.
    if (activator != nullptr && activator->IsType(zkPlayer::Type)) {
        static_cast<zkPlayer*>(activator)->RemoveInventoryItem(spawnArgs.GetString("remove"));
    }
}
