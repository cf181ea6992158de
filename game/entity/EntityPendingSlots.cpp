// Entity operations whose work is built later: animation hooks and the
// editor. Until then each does the neutral thing.

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "ui/UserInterface.h"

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
