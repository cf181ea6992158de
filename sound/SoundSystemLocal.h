#ifndef SOUND_SOUNDSYSTEMLOCAL_H
#define SOUND_SOUNDSYSTEMLOCAL_H

// The sound system: the OpenAL hardware, the sample cache, the sound worlds,
// the subtitle registry and the lines shown, and the sound commands.
//
// Three places where it does more than the plain design:
// - every world is tracked, not only the first 32, so a restart and a
//   sample's release reach every world that can hold voices;
// - a restart loads the samples' data again once the device is back, since
//   their buffers died with the old context and nothing else reloads them;
// - a shutdown frees the samples' data but keeps the sample objects until
//   the next start-up: a listen server turning dedicated shuts sound down in
//   the middle of a game whose parsed shaders and playing channels still
//   point at them.

#include <vector>

#include "baselib/containers/HashIndex.h"
#include "sound/OpenAL/AL_SoundHardware.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundSystem.h"

class zkCVar;
class zkEmitterChannel;
class zkSoundWorldLocal;

// Where the session shows subtitle texts (at most the last three).
class zkSubtitleDisplay {
public:
    virtual ~zkSubtitleDisplay() = default;
    virtual void ShowSubtitles(const std::vector<zkStr>& texts) = 0;
    virtual void ClearSubtitles() = 0;
};

// A subtitle line on screen.
struct activeSubtitle_t {
    int tableIndex = 0;
    int lineNumber = 0;
    const subtitleLine_t* line = nullptr;
    int endTime = 0;  // ms of the playing world's clock
};

class zkSoundSystemLocal : public zkSoundSystem {
public:
    static constexpr int SCRATCH_POOL_SIZE = 144;
    static constexpr int SAMPLE_HASH_BUCKETS = 1024;
    static constexpr int MENU_WORLD_ID = 2;

    zkSoundSystemLocal();
    ~zkSoundSystemLocal() override;

    void Init() override;
    void Shutdown() override;
    zkSoundWorld* AllocSoundWorld(zkRenderWorld* renderWorld) override;
    void FreeSoundWorld(zkSoundWorld* world) override;
    void SetPlayingSoundWorld(zkSoundWorld* world) override;
    zkSoundWorld* GetPlayingSoundWorld() override;
    void Frame() override;
    void SetMuteMusic(bool mute) override { muteMusic = mute; }
    bool IsMusicMuted() const { return muteMusic; }
    void SetMute(bool mute) override { this->mute = mute; }
    void SetSecondaryMute(bool mute) override { secondaryMute = mute; }
    bool IsSecondaryMuted() override { return secondaryMute; }
    bool IsMuted() override { return mute; }
    bool IsAnyMute() override { return mute || secondaryMute; }
    void TouchAllEmitters() override {}
    void ResetWorldsAndSubtitles() override;
    void FillScratchPool() override;
    void ClearScratchPool() override;
    int DefaultZeroQuery19() override { return 0; }
    void* GetOpenALDevice() override { return hardware.Device(); }
    int IsEFXAvailable() override;
    cinematicFrame_t ImageForTime(int, bool) override { return {}; }
    void BeginLevelLoad() override;
    void EndLevelLoad() override { levelLoading = false; }
    void EmptyHook25() override {}
    int FindOrAddNamedTable(const char* name) override;
    void BuildNamedTable(int tableIndex, int lineNumber, const char* text, float delay, int newLineNumber) override;
    subtitleLine_t* FindTableSubEntry(int tableIndex, int lineNumber) override;
    subtitleTable_t* GetNamedTableEntry(int tableIndex) override;
    zkSoundWorld* GetSoundWorldById(int worldId) override;

    void RestartHardware();
    zkSoundSample* FindOrLoadSample(const char* name);
    void SilenceChannelsOfSample(const zkSoundSample_OpenAL* sample);
    zkSoundVoice_OpenAL* ObtainVoice(zkSoundSample* leadin, zkSoundSample* loop) {
        return hardware.AcquireVoice(leadin, loop);
    }
    void ReturnVoice(zkSoundVoice_OpenAL* voice) { hardware.ReleaseVoice(voice); }
    // Advances the shared random seed (a linear congruential step) and returns it.
    unsigned int NextRandom();

    // Keeps a linear volume cvar and its decibel twin consistent; the modified one wins, dB first.
    static void SyncVolumeCVars(zkCVar& linear, zkCVar& dB);

    // Adds the current subtitle line of a sound started at `startTime` on a
    // shader with that subtitle table, when one is due; true when added.
    bool AddSubtitlesFor(int tableIndex, int startTime, bool looping, int leadinLengthMs);
    // The same for a playing channel, from its shader's table and its lead-in.
    bool AddSubtitlesForChannel(const zkEmitterChannel& channel);
    // Every audible channel of the playing world's emitters offers its line.
    void AddPlayingWorldSubtitles();
    void ClearActiveSubtitles();
    void RepointActiveSubtitles(int tableIndex);
    bool RebuildSubtitleTexts();
    void PublishSubtitles();
    const std::vector<activeSubtitle_t>& ActiveSubtitles() const { return activeSubtitles; }

    // The session's display of subtitles, and its game and menu worlds.
    void SetSubtitleDisplay(zkSubtitleDisplay* display) { subtitleDisplay = display; }
    void SetSessionSoundWorlds(zkSoundWorld* gameWorld, zkSoundWorld* menuWorld);
    // Called by a world's destructor.
    void ForgetWorld(zkSoundWorldLocal* world);

    zkSoundHardware_OpenAL& Hardware() { return hardware; }
    const std::vector<zkSoundSample*>& Samples() const { return samples; }
    const std::vector<subtitleTable_t>& SubtitleTables() const { return subtitleTables; }
    int CurrentTimeMs() const { return currentTime; }
    int ScratchFreeCount() const { return scratchFreeCount; }
    int ScratchUsedCount() const { return scratchUsedCount; }
    int ScratchPoolSize() const { return scratchPoolSize; }
    bool IsLevelLoading() const { return levelLoading; }

    // Console output of the sample and subtitle listings.
    void ListSamples() const;
    void ListSubtitles(const char* name) const;

    // A dedicated server plays to nobody and runs no mix pass.
    static bool OnDedicatedServer();

private:
    struct scratchRecord_t {
        void* first;
        void* second;
        int value;
    };

    // A sound device is opened and served only when sound is wanted: never
    // with s_noSound, never on a dedicated server (it plays to nobody).
    static bool OutputWanted();
    void RegisterCommands();
    void DestroySamples();
    // Frees the cached samples' data and moves them out of the cache.
    void RetireSamples();
    void DestroyRetiredSamples();
    void ClearSubtitleDisplay();
    int PlayingClock() const;

    int scratchFreeCount = 0;
    scratchRecord_t* scratchFree[SCRATCH_POOL_SIZE] = {};
    int scratchUsedCount = 0;
    scratchRecord_t* scratchUsed[SCRATCH_POOL_SIZE] = {};
    int scratchPoolSize = 0;
    scratchRecord_t scratchRecords[SCRATCH_POOL_SIZE] = {};
    zkSoundWorldLocal* playingWorld = nullptr;
    std::vector<zkSoundWorldLocal*> worlds;
    std::vector<zkSoundSample*> samples;
    // Samples of the cache before the last shutdown, without data.
    std::vector<zkSoundSample*> retiredSamples;
    zkHashIndex sampleHash;
    zkSoundHardware_OpenAL hardware;
    int randomSeed = 0;
    int currentTime = 0;
    bool mute = false;
    bool secondaryMute = false;
    bool muteMusic = false;
    bool levelLoading = false;
    std::vector<activeSubtitle_t> activeSubtitles;
    bool subtitlesChanged = false;
    std::vector<const zkStr*> publishedTexts;
    std::vector<subtitleTable_t> subtitleTables;
    zkSubtitleDisplay* subtitleDisplay = nullptr;
    zkSoundWorld* sessionGameWorld = nullptr;
    zkSoundWorld* sessionMenuWorld = nullptr;
};

extern zkSoundSystemLocal soundSystemLocal;

#endif
