#ifndef TESTS_GAME_SUPPORT_VOLUMEEMITTER_H
#define TESTS_GAME_SUPPORT_VOLUMEEMITTER_H

// An emitter that notes the sound changes asked of it: the last one's volume
// (in decibels) and channel, and how many came.

#include "tests/support/NullSoundEmitter.h"

class VolumeEmitter : public zkNullSoundEmitter {
public:
    float lastVolume = 0.0f;
    int lastChannel = -1;
    int modifies = 0;

    void ModifySoundFields(const zkSoundShader*, int channel, const soundParmsOverride_t* fields) override {
        lastVolume = fields->parms.volume;
        lastChannel = channel;
        modifies++;
    }
};

#endif
