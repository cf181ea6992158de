#include "game/anim/AnimEntityCalls.h"

#include "game/standins/Entity.h"

// The stand-in entity has no sound reference yet: no sound starts.
bool AnimStartSound(zkEntity* /*ent*/, const char* /*soundName*/, int /*channel*/, int /*soundFlags*/) {
    return false;
}

// The stand-in entity has no sound reference yet: no sound starts.
bool AnimStartSoundShader(zkEntity* /*ent*/, const zkSoundShader* /*shader*/, int /*channel*/, int /*soundFlags*/) {
    return false;
}

// The stand-in stops all its sounds at once; channels come with the entity core.
void AnimStopSound(zkEntity* ent, int /*channel*/) { ent->StopSound(); }

// Entities may chatter unless a subclass says otherwise; none does yet.
bool AnimCanPlayChatterSounds(const zkEntity* /*ent*/) { return true; }

// The stand-in keeps the skin; the render entity that would show it comes with the entity core.
void AnimSetSkin(zkEntity* ent, const zkDeclSkin* skin) { ent->skin = skin; }

// Entity GUIs are not built yet: nothing to trigger.
void AnimTriggerGuis(zkEntity* /*ent*/) {}

// The entity effect player is not built yet: no effect starts.
void AnimStartFx(zkEntity* /*ent*/, const char* /*fxName*/) {}

// Render scale comes with the entity's render entity; the stand-in has none.
bool AnimHasRenderScale(const zkEntity* /*ent*/) { return false; }
float AnimRenderScale(const zkEntity* /*ent*/) { return 1.0f; }
