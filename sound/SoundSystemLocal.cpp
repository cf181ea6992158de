/*
 * Keeps the sound worlds, the sample cache, the subtitle tables and the audio device, and drives
 * them once per frame. Frame settles the volume cvars, lets the playing world mix, updates the
 * subtitles and then services the hardware. Samples are found through a hash that stores positions
 * in the sample list, so the list and the hash have to be emptied together. Shutdown only retires
 * samples, because others may still hold pointers to them; the next Init or the destructor deletes
 * them. On-screen subtitles point into the tables and must be cleared or repointed when those
 * change.
 */
#include "sound/SoundSystemLocal.h"

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "baselib/core/Lib.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "sound/SoundCVars.h"
#include "sound/SoundWorldLocal.h"
#include "sys/Sys.h"
#include "sound/Decibels.h"

namespace {

constexpr const char* SYSTEM_UNIT = "sound/snd_system";
// 6 / ln 2: decibels (6 per doubling) from a natural logarithm.
constexpr float VOLUME_EPSILON = 0.0001f;
constexpr int SAMPLE_HASH_GRANULARITY = 1024;
constexpr unsigned int RANDOM_MULTIPLIER = 1664525u;
constexpr unsigned int RANDOM_INCREMENT = 1013904223u;

}  // namespace

zkSoundSystemLocal soundSystemLocal;
zkSoundSystem* soundSystem = &soundSystemLocal;

zkSoundHardware_OpenAL* SoundHardware() {
    return &soundSystemLocal.Hardware();
}

void zkSoundSystem::StopAllSoundsInWorld(int worldId) {
    if (zkSoundWorld* world = GetSoundWorldById(worldId)) {
        world->StopAllSounds();
    }
}

// Returns the new emitter's index, or -1 when there is no such world.
int zkSoundSystem::AllocSoundEmitterInWorld(int worldId) {
    // Every world the system hands out is a zkSoundWorldLocal.
    zkSoundWorld* world = GetSoundWorldById(worldId);
    return world != nullptr ? static_cast<zkSoundWorldLocal*>(world)->AllocSoundEmitterIndex() : -1;
}

void zkSoundSystem::WriteSoundWorldToSaveGame(int worldId, zkFile* file) {
    if (zkSoundWorld* world = GetSoundWorldById(worldId)) {
        world->WriteToSaveGame(file);
    }
}

void zkSoundSystem::ReadSoundWorldFromSaveGame(int worldId, zkFile* file) {
    if (zkSoundWorld* world = GetSoundWorldById(worldId)) {
        world->ReadFromSaveGame(file);
    }
}

zkSoundSystemLocal::zkSoundSystemLocal() {
    sampleHash.Init(SAMPLE_HASH_BUCKETS, SAMPLE_HASH_GRANULARITY);
    sampleHash.SetGranularity(SAMPLE_HASH_GRANULARITY);
}

zkSoundSystemLocal::~zkSoundSystemLocal() {
    // Worlds the session did not free forget this object as they go.
    while (!worlds.empty()) {
        // Nothing is popped here: the loop ends because a dying world takes itself off the list
        // through ForgetWorld.
        delete worlds.back();
    }
    DestroySamples();
    DestroyRetiredSamples();
}

void zkSoundSystemLocal::Init() {
    common->Printf("----- Initializing Sound System ------\n");
    // A start-up follows the decls' and the session's shutdown: nothing points at them any more.
    DestroyRetiredSamples();
    currentTime = zkLib::sys->GetMilliseconds();
    randomSeed = currentTime;
    activeSubtitles.clear();
    publishedTexts.clear();
    subtitlesChanged = false;
    subtitleTables.clear();
    // With sound disabled or on a dedicated server the device is never opened, but the commands
    // and volume cvars below are still set up.
    if (OutputWanted()) {
        hardware.Init();
        FillScratchPool();
    }
    RegisterCommands();
    SyncVolumeCVars(s_volume, s_volume_dB);
    SyncVolumeCVars(s_musicVolume, s_musicvolume_dB);
    common->Printf("sound system initialized.\n");
    common->Printf("--------------------------------------\n");
}

void zkSoundSystemLocal::Shutdown() {
    // The active lines point into the tables, so they go before the tables do.
    ClearActiveSubtitles();
    subtitleTables.clear();
    ClearSubtitleDisplay();
    // Sample data is released while the device is still open.
    RetireSamples();
    ClearScratchPool();
    hardware.ShutdownDevice();
}

// Frees the audio data but keeps the objects alive, so pointers held elsewhere stay valid until
// DestroyRetiredSamples.
void zkSoundSystemLocal::RetireSamples() {
    for (zkSoundSample* sample : samples) {
        sample->FreeData();
        retiredSamples.push_back(sample);
    }
    samples.clear();
    // The hash holds positions in the list just emptied, so it has to start afresh too.
    sampleHash.Free();
    sampleHash.Init(SAMPLE_HASH_BUCKETS, SAMPLE_HASH_GRANULARITY);
}

void zkSoundSystemLocal::DestroyRetiredSamples() {
    for (zkSoundSample* sample : retiredSamples) {
        delete sample;
    }
    retiredSamples.clear();
}

void zkSoundSystemLocal::DestroySamples() {
    // A sample's release asks the worlds to drop its voices: the list must
    // stay valid while the samples go.
    for (zkSoundSample* sample : samples) {
        delete sample;
    }
    samples.clear();
    sampleHash.Free();
    sampleHash.Init(SAMPLE_HASH_BUCKETS, SAMPLE_HASH_GRANULARITY);
}

// Reopens the device without replacing any sample object, so pointers to samples survive. Teardown
// runs from user to provider: voices, then sample data, then the device; the data is loaded again
// only once the device is back.
void zkSoundSystemLocal::RestartHardware() {
    for (zkSoundWorldLocal* world : worlds) {
        world->ReleaseVoices(nullptr);
    }
    for (zkSoundSample* sample : samples) {
        sample->FreeData();
    }
    ClearScratchPool();
    hardware.ShutdownDevice();
    if (OutputWanted()) {
        hardware.Init();
    }
    FillScratchPool();
    for (zkSoundSample* sample : samples) {
        sample->LoadSampleData();
    }
}

// One step of a linear congruential generator. The arithmetic is unsigned, so it wraps modulo 2^32
// instead of overflowing a signed int.
unsigned int zkSoundSystemLocal::NextRandom() {
    const unsigned int next = static_cast<unsigned int>(randomSeed) * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    randomSeed = static_cast<int>(next);
    return next;
}

zkSoundWorld* zkSoundSystemLocal::AllocSoundWorld(zkRenderWorld* renderWorld) {
    zkSoundWorldLocal* world = new zkSoundWorldLocal(renderWorld);
    worlds.push_back(world);
    return world;
}

// The world comes off the list by way of ForgetWorld, so the list is not touched here.
void zkSoundSystemLocal::FreeSoundWorld(zkSoundWorld* world) {
    delete world;
}

// Drops every pointer this object holds to the world. A role pointer left behind would dangle, for
// example when Frame next mixes the playing world.
void zkSoundSystemLocal::ForgetWorld(zkSoundWorldLocal* world) {
    worlds.erase(std::remove(worlds.begin(), worlds.end(), world), worlds.end());
    if (playingWorld == world) {
        playingWorld = nullptr;
    }
    if (sessionGameWorld == world) {
        sessionGameWorld = nullptr;
    }
    if (sessionMenuWorld == world) {
        sessionMenuWorld = nullptr;
    }
}

void zkSoundSystemLocal::SetPlayingSoundWorld(zkSoundWorld* world) {
    zkSoundWorldLocal* next = static_cast<zkSoundWorldLocal*>(world);
    // Setting the same world again must not wipe the subtitles on screen.
    if (next == playingWorld) {
        return;
    }
    zkSoundWorldLocal* previous = playingWorld;
    playingWorld = next;
    ClearActiveSubtitles();
    ClearSubtitleDisplay();
    if (previous != nullptr) {
        // No longer playing, its last pass computes every channel silent.
        previous->RunMixPass();
    }
}

zkSoundWorld* zkSoundSystemLocal::GetPlayingSoundWorld() {
    return playingWorld;
}

void zkSoundSystemLocal::SetSessionSoundWorlds(zkSoundWorld* gameWorld, zkSoundWorld* menuWorld) {
    sessionGameWorld = gameWorld;
    sessionMenuWorld = menuWorld;
}

zkSoundWorld* zkSoundSystemLocal::GetSoundWorldById(int worldId) {
    return worldId == MENU_WORLD_ID ? sessionMenuWorld : sessionGameWorld;
}

// Subtitle start and end times are measured on this clock. Without a playing world it falls back
// to the system time taken at the last Frame or Init.
int zkSoundSystemLocal::PlayingClock() const {
    return playingWorld != nullptr ? playingWorld->CurrentTimeMs() : currentTime;
}

bool zkSoundSystemLocal::OutputWanted() {
    return !s_noSound.GetBool() && !OnDedicatedServer();
}

bool zkSoundSystemLocal::OnDedicatedServer() {
    // Only the value 1 counts as dedicated; any other setting leaves output allowed.
    return cvarSystem->GetInteger("net_serverDedicated") == 1;
}

void zkSoundSystemLocal::Frame() {
    if (!OutputWanted()) {
        return;
    }
    SyncVolumeCVars(s_volume, s_volume_dB);
    SyncVolumeCVars(s_musicVolume, s_musicvolume_dB);
    if (playingWorld != nullptr) {
        playingWorld->RunMixPass();
        if (g_subtitles.GetBool()) {
            // New lines are added before old ones expire. Suppose the second line is due at 2.5
            // seconds and the clock stands exactly there: the first line is still listed, so it is
            // skipped and the second is added. Were expiry to run first, the first line would
            // count as due and be added again.
            AddPlayingWorldSubtitles();
        }
        if (g_subtitles.GetBool() && !activeSubtitles.empty()) {
            const int now = PlayingClock();
            // A line is gone at its end time itself, not one tick later.
            const auto expired = [now](const activeSubtitle_t& entry) { return entry.endTime <= now; };
            const auto kept = std::remove_if(activeSubtitles.begin(), activeSubtitles.end(), expired);
            if (kept != activeSubtitles.end()) {
                activeSubtitles.erase(kept, activeSubtitles.end());
                subtitlesChanged = true;
            }
        }
    }
    if (playingWorld == nullptr || !g_subtitles.GetBool()) {
        // Empties the list when subtitles are switched off or no world plays; PublishSubtitles
        // then clears the display once.
        ClearActiveSubtitles();
    }
    PublishSubtitles();
    hardware.ServiceFrame(IsAnyMute());
    currentTime = zkLib::sys->GetMilliseconds();
}

// Keeps a linear and a decibel cvar in step, with the decibel one winning when both changed. At 6
// dB per doubling, -6 dB becomes 2^-1 = 0.5, and 0.5 converts back to -6.
void zkSoundSystemLocal::SyncVolumeCVars(zkCVar& linear, zkCVar& dB) {
    if (dB.IsModified()) {
        const float value = dB.GetFloat() <= SOUND_SILENT_DB
                                ? 0.0f
                                : std::clamp(std::exp2(dB.GetFloat() / SOUND_DB_PER_DOUBLING), 0.0f, 1.0f);
        // Differences within the epsilon are rounding, and are not written back over the user's
        // value.
        if (std::fabs(value - linear.GetFloat()) > VOLUME_EPSILON) {
            linear.SetFloat(value);
        }
    } else if (linear.IsModified()) {
        const float value = linear.GetFloat();
        float decibels = SOUND_SILENT_DB;
        // Zero must not reach the logarithm, and std::fmin would turn a NaN into 1, so the first
        // test is needed as well. Zero, negative and NaN values all end up as silence.
        if (value >= 0.0f && std::fmin(value, 1.0f) > 0.0f) {
            decibels = std::clamp(std::log(std::fmin(value, 1.0f)) * SOUND_DB_PER_NATURAL_LOG, SOUND_SILENT_DB, 0.0f);
        }
        if (std::fabs(decibels - dB.GetFloat()) > VOLUME_EPSILON) {
            dB.SetFloat(decibels);
        }
    } else {
        return;
    }
    // Both flags are cleared, so a value written above is not taken for a new change on the next
    // call.
    linear.ClearModified();
    dB.ClearModified();
}

void zkSoundSystemLocal::ResetWorldsAndSubtitles() {
    for (zkSoundWorldLocal* world : worlds) {
        world->StopAllSounds();
    }
    ClearActiveSubtitles();
    // Publishes and services the hardware at once, so the stop does not wait for the next Frame.
    PublishSubtitles();
    hardware.ServiceFrame(IsAnyMute());
}

// Works in two ways. When the pool size is 0 it builds the free list from all the records;
// otherwise it hands the used records back to the free list, never going past the pool's capacity.
void zkSoundSystemLocal::FillScratchPool() {
    if (scratchPoolSize == 0) {
        scratchPoolSize = SCRATCH_POOL_SIZE;
        for (int i = 0; i < SCRATCH_POOL_SIZE; i++) {
            scratchFree[i] = &scratchRecords[i];
        }
        scratchFreeCount = SCRATCH_POOL_SIZE;
        scratchUsedCount = 0;
        return;
    }
    for (int i = 0; i < scratchUsedCount && scratchFreeCount < SCRATCH_POOL_SIZE; i++) {
        scratchFree[scratchFreeCount++] = scratchUsed[i];
    }
    scratchUsedCount = 0;
}

// Only the counts are reset. A size of 0 makes the next FillScratchPool rebuild the free list from
// scratch.
void zkSoundSystemLocal::ClearScratchPool() {
    scratchFreeCount = 0;
    scratchUsedCount = 0;
    scratchPoolSize = 0;
}

// Returns -1 when the cvars turn the effects or OpenAL off, 2 when no device is open, 1 when EFX
// is usable and 0 when it is not or a query failed.
int zkSoundSystemLocal::IsEFXAvailable() {
    if (!s_useEAXReverb.GetBool() || !s_useOpenAL.GetBool()) {
        return -1;
    }
    ALCdevice* device = hardware.Device();
    if (device == nullptr) {
        return 2;
    }
    int major = 0;
    int minor = 0;
    alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
    // One check covers both queries above, as ALC keeps an error until it is read.
    const ALCenum error = alcGetError(device);
    if (error != ALC_NO_ERROR) {
        const char* text = alcGetString(device, error);
        common->Printf("ALC Error: %s (0x%x), @ %s %d\n", text != nullptr ? text : "", static_cast<unsigned>(error),
                       SYSTEM_UNIT, __LINE__);
        return 0;
    }
    // EFX needs ALC 1.1 or later: 1.0 fails, 1.1 passes, and 2.0 passes on its major number alone.
    const bool versionOk = major > 1 || (major == 1 && minor >= 1);
    return versionOk && alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE && hardware.IsEfxEnabled() ? 1 : 0;
}

// Samples not marked keep lose their data but stay in the list, so positions in the hash and
// pointers held elsewhere remain good.
void zkSoundSystemLocal::BeginLevelLoad() {
    levelLoading = true;
    for (zkSoundSample* sample : samples) {
        if (!sample->keep) {
            sample->FreeData();
            sample->referenced = false;
        }
    }
}

// Names are normalised first, so different spellings share one sample: "Sound\Door.WAV" and
// "sound/door.ogg" both become "sound/door". The extension "roq" is kept, which holds such a file
// apart from a plain sound of the same name.
zkSoundSample* zkSoundSystemLocal::FindOrLoadSample(const char* name) {
    zkStr key = name;
    key.ToLower();
    key.ToForwardSlashes();
    zkStr extension;
    key.GetFileExtension(extension);
    if (zkStr::CompareNoCase(extension.c_str(), "roq") != 0) {
        key.RemoveExtension();
    }
    const int hash = zkStr::Hash(key.c_str());
    for (int i = sampleHash.First(hash); i != -1; i = sampleHash.Next(i)) {
        // Different names can share a hash, so the full name decides.
        if (samples[static_cast<size_t>(i)]->name == key) {
            samples[static_cast<size_t>(i)]->referenced = true;
            return samples[static_cast<size_t>(i)];
        }
    }
    zkSoundSample* sample = new zkSoundSample;
    sample->name = key;
    // The position is taken before the push, when the list's size equals the new sample's index.
    sampleHash.Add(hash, static_cast<int>(samples.size()));
    samples.push_back(sample);
    sample->keep = true;
    sample->LoadSampleData();
    sample->referenced = true;
    return sample;
}

void zkSoundSystemLocal::SilenceChannelsOfSample(const zkSoundSample_OpenAL* sample) {
    for (zkSoundWorldLocal* world : worlds) {
        world->ReleaseVoices(sample);
    }
}

// The search ignores case. Tables are only appended until Init or Shutdown clears them all, so an
// index handed out stays valid in between.
int zkSoundSystemLocal::FindOrAddNamedTable(const char* name) {
    for (size_t i = 0; i < subtitleTables.size(); i++) {
        if (zkStr::CompareNoCase(subtitleTables[i].name.c_str(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    subtitleTables.push_back({name, {}});
    return static_cast<int>(subtitleTables.size() - 1);
}

// Looks for lineNumber and overwrites that line's text and delay in place. If it is absent, a line
// is appended under newLineNumber, which may be a different number. An unknown table index is
// ignored.
void zkSoundSystemLocal::BuildNamedTable(int tableIndex, int lineNumber, const char* text, float delay,
                                         int newLineNumber) {
    subtitleTable_t* table = GetNamedTableEntry(tableIndex);
    if (table == nullptr) {
        return;
    }
    for (subtitleLine_t& line : table->lines) {
        if (line.lineNumber == lineNumber) {
            line.text = text;
            line.delay = delay;
            return;
        }
    }
    table->lines.push_back({text, delay, newLineNumber});
    RepointActiveSubtitles(tableIndex);
}

// Growing a table's lines can move them; the lines on screen follow.
void zkSoundSystemLocal::RepointActiveSubtitles(int tableIndex) {
    for (activeSubtitle_t& active : activeSubtitles) {
        if (active.tableIndex == tableIndex) {
            // The line is looked up by its stored number, because the old pointer may already
            // dangle.
            active.line = FindTableSubEntry(tableIndex, active.lineNumber);
            subtitlesChanged = true;
        }
    }
}

// The result points into the table's own storage, so it should not be kept across a
// BuildNamedTable that appends to that table.
subtitleLine_t* zkSoundSystemLocal::FindTableSubEntry(int tableIndex, int lineNumber) {
    subtitleTable_t* table = GetNamedTableEntry(tableIndex);
    if (table == nullptr) {
        return nullptr;
    }
    for (subtitleLine_t& line : table->lines) {
        if (line.lineNumber == lineNumber) {
            return &line;
        }
    }
    return nullptr;
}

subtitleTable_t* zkSoundSystemLocal::GetNamedTableEntry(int tableIndex) {
    // Covers negative indices too, such as the -1 that soundParms_t uses by default.
    if (tableIndex < 0 || tableIndex >= static_cast<int>(subtitleTables.size())) {
        return nullptr;
    }
    return &subtitleTables[static_cast<size_t>(tableIndex)];
}
