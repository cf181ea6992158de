#ifndef SOUND_SOUNDWORLD_H
#define SOUND_SOUNDWORLD_H

// One set of sound emitters heard by one listener. The game module calls
// this table by position, so the slot order, the empty slots included, is
// part of the contract between the two deliverables and never changes.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkDemoFile;
class zkFile;
class zkSoundEmitter;

class zkSoundWorld {
public:
    // The channel PlayShaderDirectly is given for a sound on any free channel.
    static constexpr int ANY_CHANNEL = -1;
    // Sound shaders give distances in metres; the world measures in units of an inch.
    static constexpr float METRES_PER_UNIT = 0.0254f;
    static constexpr float UNITS_PER_METRE = 39.37008f;

    virtual ~zkSoundWorld() = default;                                                           // 0
    virtual void ClearAllSoundEmitters() = 0;                                                    // 1
    virtual void StopAllSounds() = 0;                                                            // 2
    virtual zkSoundEmitter* AllocSoundEmitter() = 0;                                             // 3
    // Null for 0 and below; a recoverable error past the last emitter.
    virtual zkSoundEmitter* EmitterForIndex(int index) = 0;                                      // 4
    virtual float CurrentShakeAmplitude(int time, const zkVec3& position) = 0;                   // 5
    virtual float CurrentShakeAmplitudeAt(int time, const zkVec3& position) {
        return CurrentShakeAmplitude(time, position);
    }                                                                                            // 6
    virtual void PlaceListenerCompat(const zkVec3& origin, const zkMat3& axis, int listenerId) {
        PlaceListener(origin, axis, listenerId);
    }                                                                                            // 7
    virtual void PlaceListener(const zkVec3& origin, const zkMat3& axis, int listenerId) = 0;    // 8
    // Fades a sound class (0 to 4) to a level over the given time.
    virtual void FadeSoundClasses(int soundClass, float toDB, float overSeconds) = 0;            // 9
    virtual void EmptyHook10() {}                                                                // 10
    virtual void EmptyHook11() {}                                                                // 11
    // Plays a shader or file name on the world's local emitter; returns its length in ms.
    virtual int PlayShaderDirectly(const char* name, int channel) = 0;                           // 12
    virtual void StartWritingDemo(zkDemoFile* demo) = 0;                                         // 13
    virtual void StopWritingDemo() = 0;                                                          // 14
    virtual void ProcessDemoCommand(zkDemoFile* demo) = 0;                                       // 15
    // Moves the clock forward and fades the world in.
    virtual void AdvanceTimeAndFadeIn(int msec) = 0;                                             // 16
    virtual void Pause() = 0;                                                                    // 17
    virtual void UnPause() = 0;                                                                  // 18
    virtual bool IsPaused() = 0;                                                                 // 19
    virtual void EmptyHook20() {}                                                                // 20
    virtual void EmptyHook21() {}                                                                // 21
    virtual void WriteToSaveGame(zkFile* file) = 0;                                              // 22
    virtual void ReadFromSaveGame(zkFile* file) = 0;                                             // 23
    virtual void SetPitchScale(float scale) = 0;                                                 // 24
    virtual void SetVoiceHalfFlag(bool on) = 0;                                                  // 25
    // Entering and leaving the spirit form, dialog start and stop: nothing to do.
    virtual void SetSpiritWalkMode(bool) {}                                                      // 26
    virtual void SetDialogMode(bool) {}                                                          // 27
};

#endif
