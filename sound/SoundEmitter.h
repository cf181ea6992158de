#ifndef SOUND_SOUNDEMITTER_H
#define SOUND_SOUNDEMITTER_H

// A point in a sound world from which sounds play on numbered channels.
// The game module calls these operations by slot: never reorder them. The
// interface is defined entirely in this header, so each deliverable has its
// own type record of it (the engine exports nothing for the module to find).

#include "baselib/math/Vector.h"
#include "sound/SoundShader.h"

// GetChannelParms reports a silent volume this way.
constexpr float NO_VOLUME_DB = -999.0f;

// Parameters for ModifySoundFields, with a flag per field that applies.
struct soundParmsOverride_t {
    soundParms_t parms;
    bool overrideMinDistance = false;
    bool overrideMaxDistance = false;
    bool overrideVolume = false;  // the volume is given in dB
    bool overrideShakes = false;
    bool overrideFlags = false;
};

class zkSoundEmitter;

// A game object's sound: the emitter it plays on, where, and its overrides
// of the shader's parameters. The overrides start all zero, since a zero
// field overrides nothing when the emitter merges them with the shader's.
struct refSound_t {
    zkSoundEmitter* referenceSound = nullptr;     // 8: null until the object has an emitter
    zkVec3 origin;                                // 12
    int listenerId = 0;                           // 4: the listener this sound belongs to
    const zkSoundShader* shader = nullptr;        // 8
    float diversity = 0.0f;                       // 4: picks among the shader's entries
    bool waitfortrigger = false;                  // 1: starts only when triggered (+3 padding)
    soundParms_t parms = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // 52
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
    // Applies the flagged fields over the channel's current parameters.
    virtual void ModifySoundFields(const zkSoundShader* shader, int channel,
                                   const soundParmsOverride_t* fields) {
        const soundParms_t* current = GetChannelParms(shader, channel);
        if (current == nullptr || fields == nullptr) {
            return;
        }
        soundParms_t merged = *current;
        // GetChannelParms reports the volume in dB; ModifySound takes it linear.
        merged.volume = current->volume <= NO_VOLUME_DB ? 0.0f : SoundDbToScale(current->volume);
        if (fields->overrideMinDistance) {
            merged.minDistance = fields->parms.minDistance;
        }
        if (fields->overrideMaxDistance) {
            merged.maxDistance = fields->parms.maxDistance;
        }
        if (fields->overrideVolume) {
            // Unlike SoundDbToScale, an override has no silence floor.
            merged.volume = std::pow(2.0f, fields->parms.volume / SOUND_DB_PER_DOUBLING);
        }
        if (fields->overrideShakes) {
            merged.shakes = fields->parms.shakes;
        }
        if (fields->overrideFlags) {
            merged.soundShaderFlags = fields->parms.soundShaderFlags;
        }
        ModifySound(channel, &merged);
    }                                                                                              // 5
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
