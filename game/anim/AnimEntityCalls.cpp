/*
 * Forwards each request from the animation code straight to the entity and fixes the arguments
 * that code has no say in. Both sound starts end with false and a null pointer and hand back the
 * entity's own result, which the frame commands use to warn about a missing sound.
 */
#include "game/anim/AnimEntityCalls.h"

#include "game/entity/Entity.h"
#include "game/entity/EntityFx.h"

bool AnimStartSound(zkEntity* ent, const char* soundName, int channel, int soundFlags) {
    return ent->StartSound(soundName, channel, soundFlags, false, nullptr);
}

bool AnimStartSoundShader(zkEntity* ent, const zkSoundShader* shader, int channel, int soundFlags) {
    return ent->StartSoundShader(shader, channel, soundFlags, false, nullptr);
}

void AnimStopSound(zkEntity* ent, int channel) { ent->StopSound(channel, false); }

bool AnimCanPlayChatterSounds(const zkEntity* ent) { return ent->CanPlayChatterSounds(); }

void AnimSetSkin(zkEntity* ent, const zkDeclSkin* skin) { ent->SetSkin(skin); }

void AnimTriggerGuis(zkEntity* ent) { ent->TriggerGuis(); }

void AnimStartFx(zkEntity* ent, const char* fxName) { zkEntityFx::StartFx(fxName, nullptr, nullptr, ent, true); }

bool AnimHasRenderScale(const zkEntity* ent) { return ent->HasRenderScale(); }
float AnimRenderScale(const zkEntity* ent) { return ent->GetRenderScale(); }
