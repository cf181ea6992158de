#ifndef SOUND_SOUNDWORLD_H
#define SOUND_SOUNDWORLD_H

// A sound world as far as the sound system reaches it. Emitters, channels,
// the mix pass and the demo and save streams arrive with the sound-world
// work, which fills this interface; until then a world keeps its render
// world and its clock, and says so when asked to play.

#include <vector>

#include "baselib/text/Str.h"

class zkFile;

class zkSoundWorld {
public:
    virtual ~zkSoundWorld() = default;
    virtual void StopAllSounds() = 0;
    // Plays a shader or file name on the world's local emitter.
    virtual void PlayShaderDirectly(const char* name, int channel) = 0;
    // Returns the index of a new emitter, or -1 when the world has none to give.
    virtual int AllocSoundEmitterIndex() = 0;
    virtual void WriteToSaveGame(zkFile* file) = 0;
    virtual void ReadFromSaveGame(zkFile* file) = 0;
};

#endif
