#ifndef SOUND_SOUNDSYSTEM_H
#define SOUND_SOUNDSYSTEM_H

// The engine's single entry point for sound. The game module calls this
// table by position, so the slot order, the empty slots included, is part of
// the contract between the two deliverables and never changes.

#include <vector>

#include "baselib/text/Str.h"
#include "sound/SoundWorld.h"

class zkFile;
class zkRenderWorld;

// One frame of a cinematic or of the sound visualiser.
struct cinematicFrame_t {
    int imageWidth = 0;
    int imageHeight = 0;
    const unsigned char* image = nullptr;
    int status = 0;
};

// One subtitle line a sound shader declares.
struct subtitleLine_t {
    zkStr text;           // plain text or a language-table key
    float delay = 0.0f;   // seconds from the start of the sound
    int lineNumber = 0;   // the number after "subtitle" in the shader
};

// The subtitle lines of one sound shader.
struct subtitleTable_t {
    zkStr name;
    std::vector<subtitleLine_t> lines;
};

class zkSoundSystem {
public:
    virtual ~zkSoundSystem() = default;                                                      // 0
    virtual void Init() = 0;                                                                 // 1
    virtual void Shutdown() = 0;                                                             // 2
    virtual zkSoundWorld* AllocSoundWorld(zkRenderWorld* renderWorld) = 0;                   // 3
    virtual void FreeSoundWorld(zkSoundWorld* world) = 0;                                    // 4
    virtual void SetPlayingSoundWorld(zkSoundWorld* world) = 0;                              // 5
    virtual zkSoundWorld* GetPlayingSoundWorld() = 0;                                        // 6
    virtual void Frame() = 0;                                                                // 7
    virtual void SetMuteMusic(bool mute) = 0;                                                // 8
    virtual void SetMute(bool mute) = 0;                                                     // 9
    virtual void SetSecondaryMute(bool mute) = 0;                                            // 10
    virtual bool IsSecondaryMuted() = 0;                                                     // 11
    virtual bool IsMuted() = 0;                                                              // 12
    // Mute or secondary mute.
    virtual bool IsAnyMute() = 0;                                                            // 13
    virtual void TouchAllEmitters() = 0;                                                     // 14
    virtual void StopAllSoundsInWorld(int worldId);                                          // 15
    virtual void ResetWorldsAndSubtitles() = 0;                                              // 16
    virtual void FillScratchPool() = 0;                                                      // 17
    virtual void ClearScratchPool() = 0;                                                     // 18
    virtual int DefaultZeroQuery19() = 0;                                                    // 19
    virtual void* GetOpenALDevice() = 0;                                                     // 20
    virtual int IsEFXAvailable() = 0;                                                        // 21
    virtual cinematicFrame_t ImageForTime(int msec, bool waveform) = 0;                      // 22
    virtual void BeginLevelLoad() = 0;                                                       // 23
    virtual void EndLevelLoad() = 0;                                                         // 24
    virtual void EmptyHook25() = 0;                                                          // 25
    virtual int FindOrAddNamedTable(const char* name) = 0;                                   // 26
    virtual void BuildNamedTable(int tableIndex, int lineNumber, const char* text, float delay,
                                 int newLineNumber) = 0;                                     // 27
    virtual subtitleLine_t* FindTableSubEntry(int tableIndex, int lineNumber) = 0;           // 28
    virtual subtitleTable_t* GetNamedTableEntry(int tableIndex) = 0;                         // 29
    // 2 names the menu world; every other number the game world.
    virtual zkSoundWorld* GetSoundWorldById(int worldId) = 0;                                // 30
    virtual int AllocSoundEmitterInWorld(int worldId);                                       // 31
    virtual void EmptyHook32() {}                                                            // 32
    virtual void EmptyHook33() {}                                                            // 33
    virtual void WriteSoundWorldToSaveGame(int worldId, zkFile* file);                       // 34
    virtual void ReadSoundWorldFromSaveGame(int worldId, zkFile* file);                      // 35
    virtual float DefaultZeroValue36() { return 0.0f; }                                      // 36
};

extern zkSoundSystem* soundSystem;

#endif
