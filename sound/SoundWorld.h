#ifndef SOUND_SOUNDWORLD_H
#define SOUND_SOUNDWORLD_H

// A sound world as far as the sound system reaches it today: emitters,
// channels, the clock, pausing and class fades. The listener, the mix pass
// and the demo and save streams arrive with the rest of the sound-world
// work, which also puts this interface in the order the game module calls.

class zkFile;
class zkSoundEmitter;

class zkSoundWorld {
public:
    virtual ~zkSoundWorld() = default;
    virtual void ClearAllSoundEmitters() = 0;
    virtual void StopAllSounds() = 0;
    virtual zkSoundEmitter* AllocSoundEmitter() = 0;
    // Null for 0 and below; a recoverable error past the last emitter.
    virtual zkSoundEmitter* EmitterForIndex(int index) = 0;
    // Fades a sound class (0 to 4) to a level over the given time.
    virtual void FadeSoundClasses(int soundClass, float toDB, float overSeconds) = 0;
    // Plays a shader or file name on the world's local emitter; returns its length in ms.
    virtual int PlayShaderDirectly(const char* name, int channel) = 0;
    // Moves the clock forward and fades the world in.
    virtual void AdvanceTimeAndFadeIn(int msec) = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual bool IsPaused() = 0;
    // Returns the index of a new emitter, or -1 when the world has none to give.
    virtual int AllocSoundEmitterIndex() = 0;
    virtual void WriteToSaveGame(zkFile* file) = 0;
    virtual void ReadFromSaveGame(zkFile* file) = 0;
};

#endif
