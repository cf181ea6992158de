#ifndef SOUND_SOUNDWORLDLOCAL_H
#define SOUND_SOUNDWORLDLOCAL_H

// A sound world: its emitters and their channels (from pools of 16-record
// blocks), its clock, pausing, the class fades and the local emitter that
// plays sounds straight to the listener. It does not mix yet: no channel
// takes a voice, and the save-game stream says so in one line.

#include <memory>
#include <vector>

#include "baselib/containers/List.h"
#include "sound/SoundEmitterLocal.h"
#include "sound/SoundWorld.h"

class zkRenderWorld;
class zkSoundSample_OpenAL;

class zkSoundWorldLocal : public zkSoundWorld {
public:
    static constexpr int POOL_BLOCK = 16;
    static constexpr int EMITTER_GRANULARITY = 16;
    static constexpr float SILENT_DB = -60.0f;

    explicit zkSoundWorldLocal(zkRenderWorld* renderWorld);
    ~zkSoundWorldLocal() override;

    void ClearAllSoundEmitters() override;
    void StopAllSounds() override;
    zkSoundEmitter* AllocSoundEmitter() override;
    zkSoundEmitter* EmitterForIndex(int index) override;
    void FadeSoundClasses(int soundClass, float toDB, float overSeconds) override;
    int PlayShaderDirectly(const char* name, int channel) override;
    void AdvanceTimeAndFadeIn(int msec) override;
    void Pause() override;
    void UnPause() override;
    bool IsPaused() override { return paused; }
    int AllocSoundEmitterIndex() override;
    void WriteToSaveGame(zkFile* file) override;
    void ReadFromSaveGame(zkFile* file) override;

    // The world clock in ms: stands still while paused.
    int GetSoundTime() const;
    int CurrentTimeMs() const { return GetSoundTime(); }
    // The channel pool.
    zkEmitterChannel* TakeChannel();
    void ReturnChannel(zkEmitterChannel* channel);

    // The world's update; one last pass silences a world that stopped playing.
    void RunMixPass() {}
    // Releases the voices of the channels playing the sample (all channels when null).
    void ReleaseVoices(const zkSoundSample_OpenAL* sample);

    zkRenderWorld* RenderWorld() const { return renderWorld; }
    int VoiceReleasePasses() const { return voiceReleasePasses; }
    int NumEmitters() const { return emitters.Num(); }
    zkSoundEmitterLocal* LocalEmitter() const { return localEmitter; }
    int ListenerId() const { return listenerId; }
    const classFade_t& ClassFade(int soundClass) const { return classFades[soundClass]; }
    const classFade_t& UnpauseFade() const { return unpauseFade; }
    // Records handed out by the pools, for leak checks.
    int EmittersInUse() const { return emitterPool.used; }
    int ChannelsInUse() const { return channelPool.used; }

private:
    // Records in blocks of POOL_BLOCK, recycled through a free list; blocks
    // are released only with the world.
    template <class T>
    struct pool_t {
        std::vector<std::unique_ptr<T[]>> blocks;
        std::vector<T*> freeList;
        int used = 0;

        T* Take();
        void Give(T* record);
    };

    void ReleaseEmitter(zkSoundEmitterLocal* emitter);
    void StartFadeIn();

    classFade_t masterFade;
    classFade_t classFades[SOUND_MAX_CLASSES];
    zkRenderWorld* renderWorld;
    int listenerId = -1;
    zkList<zkSoundEmitterLocal*> emitters;
    zkSoundEmitterLocal* localEmitter = nullptr;
    pool_t<zkSoundEmitterLocal> emitterPool;
    pool_t<zkEmitterChannel> channelPool;
    classFade_t unpauseFade;
    int pauseTime = 0;
    int timeOffset = 0;
    bool paused = false;
    int voiceReleasePasses = 0;
};

#endif
