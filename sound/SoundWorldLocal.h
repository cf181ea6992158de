#ifndef SOUND_SOUNDWORLDLOCAL_H
#define SOUND_SOUNDWORLDLOCAL_H

// The bare world the sound system hands out until emitters and channels
// exist: it remembers its render world, runs on the sound system's clock and
// has no channels, so it never takes a voice. Asked to play, it says in one
// line that it cannot.

#include "sound/SoundWorld.h"

class zkRenderWorld;
class zkSoundSample_OpenAL;

class zkSoundWorldLocal : public zkSoundWorld {
public:
    explicit zkSoundWorldLocal(zkRenderWorld* renderWorld) : renderWorld(renderWorld) {}
    ~zkSoundWorldLocal() override;

    void StopAllSounds() override {}
    void PlayShaderDirectly(const char* name, int channel) override;
    int AllocSoundEmitterIndex() override;
    void WriteToSaveGame(zkFile* file) override;
    void ReadFromSaveGame(zkFile* file) override;

    // The world's update; one last pass silences a world that stopped playing.
    void RunMixPass() {}
    // Releases the voices of the channels playing the sample (all channels when null).
    void ReleaseVoices(const zkSoundSample_OpenAL* sample);
    // The world clock in milliseconds.
    int CurrentTimeMs() const;

    zkRenderWorld* RenderWorld() const { return renderWorld; }
    // Voice release passes the sound system asked of this world.
    int VoiceReleasePasses() const { return voiceReleasePasses; }

private:
    zkRenderWorld* renderWorld;
    int voiceReleasePasses = 0;
};

#endif
