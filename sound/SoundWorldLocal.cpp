#include "sound/SoundWorldLocal.h"

#include "framework/Common.h"
#include "sound/SoundSystemLocal.h"

zkSoundWorldLocal::~zkSoundWorldLocal() {
    soundSystemLocal.ForgetWorld(this);
}

void zkSoundWorldLocal::PlayShaderDirectly(const char* name, int) {
    common->Printf("sound world: emitters are not built yet, '%s' does not play\n", name);
}

int zkSoundWorldLocal::AllocSoundEmitterIndex() {
    common->Printf("sound world: emitters are not built yet\n");
    return -1;
}

void zkSoundWorldLocal::WriteToSaveGame(zkFile*) {
    common->Printf("sound world: its save-game stream is not built yet, nothing written\n");
}

void zkSoundWorldLocal::ReadFromSaveGame(zkFile*) {
    common->Printf("sound world: its save-game stream is not built yet, nothing read\n");
}

void zkSoundWorldLocal::ReleaseVoices(const zkSoundSample_OpenAL*) {
    voiceReleasePasses++;
}

int zkSoundWorldLocal::CurrentTimeMs() const {
    return soundSystemLocal.CurrentTimeMs();
}
