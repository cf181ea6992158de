#ifndef SOUND_SOUNDWORLDLOCAL_H
#define SOUND_SOUNDWORLDLOCAL_H

// A sound world: its emitters and their channels (from pools of 16-record
// blocks), its clock, pausing, the class fades, the listener, the local
// emitter that plays sounds straight to the listener, and the mix pass that
// ranks every channel by its level at the listener and gives voices to the
// loudest. The save-game and demo streams are in SoundWorldStreams.cpp.

#include <memory>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/text/Str.h"
#include "sound/SoundAreaSource.h"
#include "sound/SoundEmitterLocal.h"
#include "sound/SoundWorld.h"
#include "sound/Decibels.h"

class zkRenderWorld;
class zkSoundSample_OpenAL;

class zkSoundWorldLocal : public zkSoundWorld {
public:
    static constexpr int POOL_BLOCK = 16;
    static constexpr int EMITTER_GRANULARITY = 16;
    // Ranking: at most this many entries, and this many sample channels of lead-ins.
    static constexpr int MAX_RANKED = 48;
    static constexpr int MAX_SAMPLE_CHANNELS = 64;
    // A portal path crosses at most this many portals.
    static constexpr int MAX_PORTAL_DEPTH = 10;
    // Saved streams come from other players: no more emitters than this are restored.
    static constexpr int MAX_SAVED_EMITTERS = 4096;

    explicit zkSoundWorldLocal(zkRenderWorld* renderWorld);
    ~zkSoundWorldLocal() override;

    void ClearAllSoundEmitters() override;
    void StopAllSounds() override;
    zkSoundEmitter* AllocSoundEmitter() override;
    zkSoundEmitter* EmitterForIndex(int index) override;
    void FadeSoundClasses(int soundClass, float toDB, float overSeconds) override;
    float CurrentShakeAmplitude(int time, const zkVec3& position) override;
    void PlaceListener(const zkVec3& origin, const zkMat3& axis, int listenerId) override;
    int PlayShaderDirectly(const char* name, int channel) override;
    void StartWritingDemo(zkDemoFile* demo) override;
    void StopWritingDemo() override;
    void ProcessDemoCommand(zkDemoFile* demo) override;
    void AdvanceTimeAndFadeIn(int msec) override;
    void Pause() override;
    void UnPause() override;
    bool IsPaused() override { return paused; }
    void WriteToSaveGame(zkFile* file) override;
    void ReadFromSaveGame(zkFile* file) override;
    void SetPitchScale(float scale) override { pitchScale = scale; }
    void SetVoiceHalfFlag(bool on) override { voiceHalf = on; }

    // Demo stream commands, after the sound stream token.
    enum demoCommand_t : int {
        SCMD_STATE = 0,
        SCMD_PLACE_LISTENER = 1,
        SCMD_ALLOC_EMITTER = 2,
        SCMD_FREE = 3,
        SCMD_UPDATE = 4,
        SCMD_START = 5,
        SCMD_MODIFY = 6,
        SCMD_STOP = 7,
        SCMD_FADE = 8,
        SCMD_CACHE_SOUNDS = 9,
    };
    // Introduces every sound record among the session's demo records.
    static constexpr int DEMO_SOUND_TOKEN = 2;

    // A shader was (re)declared: while recording, the demo caches it on playback.
    void WritePlayShaderToDemo(const zkSoundShader* shader);
    zkDemoFile* WritingDemo() const { return writeDemo; }
    // The records of the world's and its emitters' changes; each does nothing unless recording.
    void DemoPlaceListener(const zkVec3& origin, const zkMat3& axis, int id);
    void DemoAllocEmitter(int index);
    void DemoFreeEmitter(int index, bool immediate);
    void DemoUpdateEmitter(int index, const zkVec3& origin, int id, const soundParms_t& parms);
    void DemoStartSound(int index, const zkSoundShader* shader, int channel, float diversity, int extraFlags);
    void DemoModifySound(int index, int channel, const soundParms_t& parms);
    void DemoStopSound(int index, int channel);
    void DemoFadeSound(int index, int channel, float toDB, float overSeconds);

    // The world clock in ms: stands still while paused.
    int GetSoundTime() const;
    int CurrentTimeMs() const { return GetSoundTime(); }
    // The channel pool.
    zkEmitterChannel* TakeChannel();
    void ReturnChannel(zkEmitterChannel* channel);
    // Takes a freed emitter out of the list at once, for a world no mix pass reaps.
    void RemoveFreedEmitter(zkSoundEmitterLocal* emitter);

    // The index of a new emitter.
    int AllocSoundEmitterIndex();
    // Where areas and portals come from; null: no portal flow, listener area 0.
    void SetAreaSource(const zkSoundAreaSource* source) { areaSource = source; }

    // The world's update; one last pass silences a world that stopped playing.
    void RunMixPass();
    // Depth-first search for the shortest way through portals to the listener (world units).
    void TracePortalPath(int depth, std::vector<int>& visited, int area, float distance, const zkVec3& point,
                         zkSoundEmitterLocal* emitter) const;
    // Releases the voices of the channels playing the sample (all channels when null).
    void ReleaseVoices(const zkSoundSample_OpenAL* sample);

    zkRenderWorld* RenderWorld() const { return renderWorld; }
    int VoiceReleasePasses() const { return voiceReleasePasses; }
    int NumEmitters() const { return emitters.Num(); }
    zkSoundEmitterLocal* EmitterAt(int i) const { return emitters[i]; }
    zkSoundEmitterLocal* LocalEmitter() const { return localEmitter; }
    int ListenerId() const { return listenerId; }
    int ListenerArea() const { return listenerArea; }
    const zkVec3& ListenerOrigin() const { return listenerOrigin; }
    const zkMat3& ListenerAxis() const { return listenerAxis; }
    const zkSoundAreaSource* AreaSource() const { return areaSource; }
    float PitchScale() const { return pitchScale; }
    bool VoiceHalf() const { return voiceHalf; }
    float CurrentCushion() const { return currentCushion; }
    bool IsPlayingWorld() const;
    const classFade_t& MasterFade() const { return masterFade; }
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

    struct rankedChannel_t {
        zkEmitterChannel* channel;
        int score;
        int sampleChannels;
    };

    void ReleaseEmitter(zkSoundEmitterLocal* emitter);
    // The demo being written after the record's token and command, or null when not recording.
    zkDemoFile* BeginDemoRecord(demoCommand_t command);
    // Payloads of the playback commands; each checks its reads before acting.
    void ReplayEmitterCommand(demoCommand_t command, zkDemoFile* demo);
    void StartFadeIn();
    // Inserts a channel by score or drops its voice; keeps the list within both limits.
    void RankChannel(zkEmitterChannel* channel, int voiceLimit);
    void ApplyCushion(int voiceLimit);
    // Removes emitter i, moving the last one into its place.
    void RemoveEmitterAt(int i);
    // s_showVoices: the cushion, voice and scratch counts, then one line per
    // ranked channel with its level, emitter, channel and samples.
    void ComposeVoiceReport(zkStr& report);
    void ShowVoiceReport();

    classFade_t masterFade;
    classFade_t classFades[SOUND_MAX_CLASSES];
    zkRenderWorld* renderWorld;
    zkDemoFile* writeDemo = nullptr;  // not owned; set while recording
    const zkSoundAreaSource* areaSource = nullptr;
    // The render world's areas, when the world was made for one.
    std::unique_ptr<zkSoundAreaSource> renderWorldAreas;
    float currentCushion = SOUND_SILENT_DB;
    float shakeAmplitude = 0.0f;
    zkMat3 listenerAxis = zkMat3(zkVec3(1.0f, 0.0f, 0.0f), zkVec3(0.0f, 1.0f, 0.0f), zkVec3(0.0f, 0.0f, 1.0f));
    zkVec3 listenerOrigin = zkVec3(0.0f, 0.0f, 0.0f);
    int listenerId = -1;
    int listenerArea = 0;
    zkList<zkSoundEmitterLocal*> emitters;
    zkSoundEmitterLocal* localEmitter = nullptr;
    pool_t<zkSoundEmitterLocal> emitterPool;
    pool_t<zkEmitterChannel> channelPool;
    classFade_t unpauseFade;
    int pauseTime = 0;
    int timeOffset = 0;
    bool paused = false;
    float pitchScale = 1.0f;
    bool voiceHalf = false;
    int voiceReleasePasses = 0;
    rankedChannel_t ranked[MAX_RANKED] = {};
    int rankedCount = 0;
    int rankedSampleChannels = 0;
    zkStr lastVoiceReport;  // the s_showVoices report printed last
};

#endif
