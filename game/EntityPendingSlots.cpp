// Entity operations whose work is built later: damage, effects and
// replicated events, GUIs and reactions, animation hooks, deformation and
// debug output. Until then each does the neutral thing.

#include "game/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "ui/UserInterface.h"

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
