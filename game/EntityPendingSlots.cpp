// Entity operations whose work is built later: persistence and network
// state, damage, effects and replicated events, GUIs and reactions,
// animation hooks, deformation and debug output. Until then each does the
// neutral thing; the save, snapshot and network-event handlers are the
// interim forms the rest of the game already relies on.

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "ui/UserInterface.h"

// --- persistence and network state (interim) ---

// The interim record keeps the earlier layout (a flag byte, then three
// bools) so existing saves and their goldens stay valid until the entity's
// own save record replaces it.
namespace {
constexpr int LEGACY_CLIENT_SPAWNED = 0x04;
constexpr int LEGACY_FORCE_PUSHER_SORT = 0x08;
constexpr int LEGACY_NEVER_DORMANT = 0x10;
constexpr int LEGACY_DORMANT = 0x20;
constexpr int LEGACY_SELECTED = 0x40;
constexpr int LEGACY_NOTARGET = 0x80;

int LegacyFlagByte(const entityFlags_t& flags) {
    return (flags.clientSpawned ? LEGACY_CLIENT_SPAWNED : 0) | (flags.forcePusherSort ? LEGACY_FORCE_PUSHER_SORT : 0) |
           (flags.neverDormant ? LEGACY_NEVER_DORMANT : 0) | (flags.isDormant ? LEGACY_DORMANT : 0) |
           (flags.selected ? LEGACY_SELECTED : 0) | (flags.notarget ? LEGACY_NOTARGET : 0);
}

void SetLegacyFlagByte(entityFlags_t& flags, int byte) {
    flags.clientSpawned = (byte & LEGACY_CLIENT_SPAWNED) != 0;
    flags.forcePusherSort = (byte & LEGACY_FORCE_PUSHER_SORT) != 0;
    flags.neverDormant = (byte & LEGACY_NEVER_DORMANT) != 0;
    flags.isDormant = (byte & LEGACY_DORMANT) != 0;
    flags.selected = (byte & LEGACY_SELECTED) != 0;
    flags.notarget = (byte & LEGACY_NOTARGET) != 0;
}
}  // namespace

void zkEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    savefile->WriteDict(&spawnArgs);
    savefile->WriteInt(entityDefIndex);
    savefile->WriteByte(static_cast<uint8_t>(LegacyFlagByte(entityFlags)));
    savefile->WriteBool(entityFlags.networkSync);
    savefile->WriteBool(cinematic);
    savefile->WriteBool(entityFlags.hidden);
    // A pending present is not state: every restored entity refreshes and presents.
    savefile->WriteInt(thinkFlags & ~THINK_PRESENT);
    savefile->WriteInt(health);
    defaultPhysics.Save(savefile);
}

void zkEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    savefile->ReadDict(&spawnArgs);
    savefile->ReadInt(entityDefIndex);
    uint8_t flagByte = 0;
    savefile->ReadByte(flagByte);
    SetLegacyFlagByte(entityFlags, flagByte);
    bool flag = false;
    savefile->ReadBool(flag);
    entityFlags.networkSync = flag;
    savefile->ReadBool(cinematic);
    savefile->ReadBool(flag);
    entityFlags.hidden = flag;
    savefile->ReadInt(thinkFlags);
    savefile->ReadInt(health);
    defaultPhysics.Restore(savefile);
    physics = &defaultPhysics;
    // Only an entity that holds its slot can be found by name.
    if (name.Length() > 0 && entityNumber >= 0 && entityNumber < ENTITY_SLOT_COUNT &&
        gameLocal.entities[entityNumber] == this) {
        if (gameLocal.FindEntity(name.c_str()) != nullptr) {
            savefile->Error("Multiple entities named '%s'", name.c_str());
        }
        gameLocal.AddEntityToHash(name.c_str(), this);
    }
}

namespace {
bool TakeNetEvent(zkEntity& ent, int event, int time, zkBitMsg& msg) {
    if (event < 0 || event >= zkEntity::EVENT_MAXEVENTS) {
        return false;
    }
    ent.lastNetEvent = event;
    ent.lastNetEventTime = time;
    ent.lastNetEventParam = msg.GetRemainingReadBits() >= 8 ? msg.ReadBits(8) : -1;
    return true;
}
}  // namespace

void zkEntity::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physics->WriteToSnapshot(msg);
    msg.WriteDeltaBits(0, health, 32);
}

void zkEntity::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physics->ReadFromSnapshot(msg);
    health = msg.ReadDeltaBits(0, 32);
}

bool zkEntity::ServerReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

void zkEntity::HideForNetwork() { entityFlags.networkHidden = true; }

void zkEntity::ShowForNetwork() { entityFlags.networkHidden = false; }

// --- wound manager ---

wqWoundManagerRenderEntity* zkEntity::CreateWoundManager() const { return nullptr; }

wqWoundManagerRenderEntity* zkEntity::GetWoundManager() {
    if (woundManager == nullptr) {
        woundManager = CreateWoundManager();
    }
    return woundManager;
}

// --- effects and replicated events (none spawn or travel yet) ---

zkEntity* zkEntity::SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                            bool spawnAsClient) {
    (void)fxName;
    (void)origin;
    (void)axis;
    (void)info;
    (void)spawnAsClient;
    return nullptr;
}

bool zkEntity::ProcessEventOnClients(const zkEventDef* event) {
    (void)event;
    return false;
}

bool zkEntity::ProcessDeclEventOnClients(int declType, const char* declName, const zkEventDef* event) {
    (void)declType;
    (void)declName;
    (void)event;
    return false;
}

void zkEntity::ProcessFxEvent(const char* fxName, const zkEventDef* event) {
    (void)fxName;
    (void)event;
}

bool zkEntity::ProcessEntityDefEventOnClients(const char* name, const zkEventDef* event) {
    (void)name;
    (void)event;
    return false;
}

bool zkEntity::ProcessBeamEventOnClients(const char* name, const zkEventDef* event) {
    (void)name;
    (void)event;
    return false;
}

void zkEntity::SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                                const zkEventDef* event, bool broadcast) {
    (void)fxName;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
    (void)broadcast;
}

void zkEntity::SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                             const zkEventDef* event, bool broadcast) {
    (void)prefix;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
    (void)broadcast;
}

void zkEntity::SpawnFxFromKey(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                              const zkEventDef* event) {
    (void)prefix;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
}

void zkEntity::ProcessFxEventFromKey(const char* prefix, const zkEventDef* event) {
    (void)prefix;
    (void)event;
}

// --- GUIs and reactions ---

void zkEntity::ApplyGuiSpawnParms(zkUserInterface* gui, const zkDict* args) {
    for (const zkDictPair* pair = args->MatchPrefix("gui_parm"); pair != nullptr;
         pair = args->MatchPrefix("gui_parm", pair)) {
        gui->SetStateString(pair->GetKey(), pair->GetValue());
    }
    gui->SetStateBool("noninteractive", args->GetInt("gui_noninteractive", "0") != 0);
    gui->StateChanged(gameLocal.time, false);
    gui->RunOnStartup();
}

void zkEntity::CreateGui(const char* key, zkUserInterface** slot) {
    (void)key;
    (void)slot;
}

void zkEntity::LoadGuis() {}

bool zkEntity::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    (void)src;
    return false;
}

void zkEntity::LoadReactions() {}

// --- animation helpers through the channel animator ---

namespace {
// The model definition's channel dictionary, null without a channel animator or model definition.
const zkDict* ChannelDictOf(const zkEntity* ent) {
    const zkAnimator* animator = const_cast<zkEntity*>(ent)->GetChannelAnimator(ANIMCHANNEL_ALL);
    if (animator == nullptr || animator->ModelDef() == nullptr) {
        return nullptr;
    }
    return &animator->ModelDef()->ChannelDict();
}
}  // namespace

const char* zkEntity::GetChannelNameForAnim(const char* animName) const {
    const zkDict* channels = ChannelDictOf(this);
    if (channels == nullptr) {
        return nullptr;
    }
    const zkDictPair* kv = channels->FindKey((zkStr("channel4anim_") + animName).c_str());
    return kv != nullptr ? kv->GetValue() : nullptr;
}

int zkEntity::GetChannelByName(const char* key) const {
    const zkDict* channels = ChannelDictOf(this);
    return channels != nullptr ? channels->GetInt(key, "-1") : -1;
}

int zkEntity::GetChannelForAnim(const char* animName) const {
    const char* channelName = GetChannelNameForAnim(animName);
    if (channelName == nullptr || channelName[0] == '\0') {
        return 0;
    }
    const int channel = GetChannelByName(channelName);
    return channel >= 0 ? channel : 0;
}

bool zkEntity::UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view) {
    (void)ent;
    (void)view;
    if (gameLocal.cinematicActive && gameLocal.cinematicSkipRequested) {
        return false;
    }
    zkAnimator* animator = GetChannelAnimator(ANIMCHANNEL_ALL);
    return animator != nullptr && animator->CreateFrame(gameLocal.time, false);
}

// --- deformation, tools and debug output ---

void zkEntity::OpenEditor() { editorOpened = true; }
