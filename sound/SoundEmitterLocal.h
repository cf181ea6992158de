#ifndef SOUND_SOUNDEMITTERLOCAL_H
#define SOUND_SOUNDEMITTERLOCAL_H

// Emitters and the channel records of the sounds playing on them. A channel
// binds a shader, the sample chosen from it, the merged parameters and its
// start and end times on the world clock; the world's ranking gives it a
// voice while it is loud enough.

#include "sound/SoundEmitter.h"
#include "sound/SoundFade.h"

class zkSoundEmitterLocal;
class zkSoundSample;
class zkSoundVoice_OpenAL;
class zkSoundWorldLocal;

// End times with a meaning of their own.
constexpr int CHANNEL_END_NONE = 0;     // loops or plays until stopped
constexpr int CHANNEL_END_STOPPED = 1;  // stopped: reaped at the next update

class zkEmitterChannel {
public:
    // Every field zero, the level silent.
    void Init();
    void DropVoice();
    bool HasLoopFlag() const { return (parms.soundShaderFlags & SSF_LOOPING) != 0; }
    // No sample, or its end time has passed.
    bool IsFinishedAt(int now) const { return leadin == nullptr || (endTime > 0 && endTime < now); }
    // The level at the listener (dB) from parameters, fades and distance.
    void ComputeLevel(int now);
    // Gives the channel a voice when loud enough and updates it.
    void DriveVoice(float extraDB, int now);
    // Sample channels of the lead-in (1 mono, 2 stereo) for the ranking budget.
    int SampleChannels() const;
    // A voice's share of the centre speaker for sounds with these shader flags.
    static float CenterShare(int flags);
    // The envelope of what plays at now; false when nothing plays then.
    bool AmplitudeAt(int now, float& amplitude) const;
    // The channel's own volume in dB.
    float VolumeDb() const { return SoundScaleToDb(parms.volume); }

    zkSoundEmitterLocal* emitter;
    int startTime;
    int endTime;
    int channelNumber;
    bool allow;
    soundParms_t parms;
    const zkSoundShader* shader;
    zkSoundSample* leadin;
    zkSoundSample* loop;
    classFade_t fade;
    float level;
    float amplitudeFactor;
    zkSoundVoice_OpenAL* voice;
};

class zkSoundEmitterLocal : public zkSoundEmitter {
public:
    static constexpr int MAX_CHANNELS = 16;
    // One-shot channels live this long past their sample.
    static constexpr int ONE_SHOT_TAIL_MS = 100;

    void Free(bool immediate) override;
    void UpdateEmitter(const zkVec3& origin, int listenerId, const soundParms_t* parms) override;
    int StartSound(const zkSoundShader* shader, int channel, float diversity, int extraFlags, bool allow) override;
    void ModifySound(int channel, const soundParms_t* parms) override;
    void StopSound(int channel) override;
    void FadeSound(int channel, float toDB, float overSeconds) override;
    const soundParms_t* GetChannelParms(const zkSoundShader* shader, int channel) override;
    float CurrentAmplitude() override;
    float CurrentChannelAmplitude(int channel) override;
    float CurrentJawFlapAmplitude(int channel) override;
    bool CurrentlyPlaying(int channel) override;
    int Index() const override { return index; }
    virtual void Reset();

    void Setup(int newIndex, zkSoundWorldLocal* owner);
    // Distances to the listener and the level of every channel.
    void PlaceForListener(int now);
    // Frees finished channels; true when the emitter was freed and none remain.
    bool ReapFinishedChannels(int now);

    int NumChannels() const { return channelCount; }
    zkEmitterChannel* Channel(int i) const { return channels[i]; }
    bool IsFreed() const { return freed; }
    const zkVec3& Origin() const { return origin; }
    int ListenerId() const { return listenerId; }
    const soundParms_t& Parms() const { return parms; }
    void SetIndex(int newIndex) { index = newIndex; }
    // Appends a restored channel (the caller checked the count) and returns it.
    zkEmitterChannel* AttachChannel(zkEmitterChannel* channel) {
        channel->emitter = this;
        channels[channelCount++] = channel;
        return channel;
    }
    zkSoundWorldLocal* World() const { return world; }
    float ListenerDistance() const { return listenerDistance; }
    float PathDistance() const { return pathDistance; }
    const zkVec3& ApparentOrigin() const { return apparentOrigin; }
    // For the portal search, in world units while it runs.
    void OfferPath(float distance, const zkVec3& point) {
        pathDistance = distance;
        apparentOrigin = point;
    }

private:
    // The entry StartSound plays for a diversity.
    int ChooseEntry(const zkSoundShader* shader, float diversity, int flags) const;
    zkSoundSample* SampleForEntry(const zkSoundShader* shader, int entry) const;
    bool RefusedByPlayOnce(const zkSoundShader* shader, int now) const;
    bool StartedThisFrame(const zkSoundShader* shader, int now) const;
    void OverrideChannel(int channel);
    void RemoveChannel(int position);
    int RandomStartOffset(const zkEmitterChannel& channel, int length) const;
    void ApplyBleep(zkEmitterChannel& channel, int entry, int now) const;
    // Largest amplitude over the channels that match; jawFlapOnly keeps flag 0x400 ones.
    float MaxAmplitude(int channel, bool jawFlapOnly) const;
    void ShowStart(const char* text) const;

    zkSoundWorldLocal* world = nullptr;
    int index = 0;
    bool freed = false;
    int channelCount = 0;
    zkEmitterChannel* channels[MAX_CHANNELS] = {};
    zkVec3 origin = zkVec3(0.0f, 0.0f, 0.0f);
    soundParms_t parms = {};
    int listenerId = 0;
    int lastKnownArea = -1;
    float listenerDistance = 0.0f;
    float pathDistance = 0.0f;
    zkVec3 apparentOrigin = zkVec3(0.0f, 0.0f, 0.0f);
};

// A diversity in [0, 1) from the low 23 bits of a random value.
float SoundDiversityFromRandom(unsigned int value);

#endif
