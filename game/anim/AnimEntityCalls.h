#ifndef GAME_ANIM_ANIMENTITYCALLS_H
#define GAME_ANIM_ANIMENTITYCALLS_H

// What frame commands and the animator ask of an entity, in one place, so the
// animation code reaches the entity's sounds, skins, GUIs and effects through
// a small set of calls.

class zkEntity;
class zkDeclSkin;
class zkSoundShader;

// False when the sound cannot be started.
bool AnimStartSound(zkEntity* ent, const char* soundName, int channel, int soundFlags);
bool AnimStartSoundShader(zkEntity* ent, const zkSoundShader* shader, int channel, int soundFlags);
void AnimStopSound(zkEntity* ent, int channel);
bool AnimCanPlayChatterSounds(const zkEntity* ent);
void AnimSetSkin(zkEntity* ent, const zkDeclSkin* skin);
void AnimTriggerGuis(zkEntity* ent);
void AnimStartFx(zkEntity* ent, const char* fxName);
bool AnimHasRenderScale(const zkEntity* ent);
float AnimRenderScale(const zkEntity* ent);

#endif
