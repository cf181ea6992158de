#ifndef SOUND_SOUNDEMITTER_H
#define SOUND_SOUNDEMITTER_H

// A point in a sound world from which sounds play on numbered channels.
// The game module calls these operations by slot: never reorder them.

#include "baselib/math/Vector.h"
#include "sound/SoundShader.h"

// Parameters for ModifySoundFields, with a flag per field that applies.
struct soundParmsOverride_t {
    soundParms_t parms;
    bool overrideMinDistance = false;
    bool overrideMaxDistance = false;
    bool overrideVolume = false;  // the volume is given in dB
    bool overrideShakes = false;
    bool overrideFlags = false;
};

class zkSoundEmitter {
public:
    virtual ~zkSoundEmitter() = default;                                                           // 0
    virtual void Free(bool immediate) = 0;                                                         // 1
    // The second argument is kept for the callers' layout and ignored.
    virtual void UpdateEmitterEx(const zkVec3& origin, int ignored, int listenerId, const soundParms_t* parms) {
        (void)ignored;
        UpdateEmitter(origin, listenerId, parms);
    }                                                                                              // 2
    virtual void UpdateEmitter(const zkVec3& origin, int listenerId, const soundParms_t* parms) = 0;  // 3
    // Returns the length in ms of what started, 0 when nothing did.
    virtual int StartSound(const zkSoundShader* shader, int channel, float diversity, int extraFlags,
                           bool allow) = 0;                                                        // 4
    virtual void ModifySoundFields(const zkSoundShader* shader, int channel,
                                   const soundParmsOverride_t* fields);                            // 5
    virtual void ModifySound(int channel, const soundParms_t* parms) = 0;                          // 6
    virtual void StopSound(int channel) = 0;                                                       // 7
    virtual void FadeSound(int channel, float toDB, float overSeconds) = 0;                        // 8
    virtual const soundParms_t* GetChannelParms(const zkSoundShader*, int) { return nullptr; }     // 9
    virtual float CurrentAmplitude() = 0;                                                          // 10
    virtual float CurrentChannelAmplitude(int) { return CurrentAmplitude(); }                      // 11
    virtual float CurrentJawFlapAmplitude(int channel) { return CurrentChannelAmplitude(channel); }  // 12
    virtual bool CurrentlyPlaying(int channel) = 0;                                                // 13
    virtual int Index() const = 0;                                                                 // 14
};

#endif
