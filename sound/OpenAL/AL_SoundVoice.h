#ifndef SOUND_OPENAL_AL_SOUNDVOICE_H
#define SOUND_OPENAL_AL_SOUNDVOICE_H

// A voice is one OpenAL source from the hardware's fixed pool, lent to an
// emitter channel. It is told only its listener-relative position, gain,
// pitch and dry/wet levels: the channel computes attenuation, OpenAL pans.
//
// Two choices the voice makes itself:
// - A lead-in followed by a different loop sample: both buffers are queued,
//   and once OpenAL has played the lead-in the hardware's frame unqueues it
//   and sets the source looping (FollowLoop). A loop shorter than one frame
//   may end before that and leave the voice stopped.
// - Starting inside a buffer: the position inside it is applied with
//   AL_SAMPLE_OFFSET, so a sound resumed 1000 ms in is heard from there and
//   not from the beginning of its buffer.

#include "baselib/math/Vector.h"

class zkSoundSample;
class zkSoundHardware_OpenAL;

class zkSoundVoice_Base {
public:
    virtual void MoveTo(const zkVec3& newPosition) { position = newPosition; }
    virtual void ApplyGain(float newGain) { gain = newGain; }
    virtual void ApplyPitch(float newPitch) { pitch = newPitch; }
    virtual void ApplyWetLevel(float level) { wetLevel = level; }
    virtual void ApplyDryLevel(float level) { dryLevel = level; }

    const zkVec3& Position() const { return position; }
    float Gain() const { return gain; }

    // Kept for the channel that drives the voice; OpenAL pans and
    // attenuates without them.
    void SetCenterShare(float share) { centerShare = share; }
    void SetDistance(float units) { distance = units; }
    void SetHalfValue(float value) { halfValue = value; }
    float CenterShare() const { return centerShare; }
    float Distance() const { return distance; }
    float HalfValue() const { return halfValue; }

protected:
    ~zkSoundVoice_Base() = default;

    zkVec3 position = {0.0f, 0.0f, 0.0f};  // listener-relative, engine axes
    float gain = 1.0f;
    float pitch = 1.0f;
    float wetLevel = 0.0f;   // reverb send level
    float dryLevel = 1.0f;   // direct level
    float centerShare = 0.0f;  // of the centre speaker: 1 for centred sounds, the voice-over fraction for speech
    float distance = 0.0f;     // the channel's minimum distance, world units
    float halfValue = 0.0f;    // 0.5 while the world's voice-half flag is set
};

class zkSoundVoice_OpenAL : public zkSoundVoice_Base {
public:
    // Frames of the start position are rounded down to this multiple.
    static constexpr int START_FRAME_GRANULARITY = 128;

    zkSoundVoice_OpenAL() = default;
    zkSoundVoice_OpenAL(const zkSoundVoice_OpenAL&) = delete;
    zkSoundVoice_OpenAL& operator=(const zkSoundVoice_OpenAL&) = delete;
    ~zkSoundVoice_OpenAL() { ReleaseSource(); }

    void MoveTo(const zkVec3& newPosition) override;
    void ApplyGain(float newGain) override;
    void ApplyPitch(float newPitch) override;
    void ApplyWetLevel(float level) override;
    void ApplyDryLevel(float level) override;

    void BeginPlayback(int startOffsetMs, int flags);
    float VoiceLoudness() const { return 1.0f; }

    void BindSamples(zkSoundSample* newLeadin, zkSoundSample* newLoop);
    void Halt();
    void ReleaseSource();
    bool IsSourcePlaying() const;
    bool HasSource() const;
    void RefreshGain();
    void EnsureEfxFilters();
    // Passes from a played lead-in to its queued loop sample.
    void FollowLoop();

    void SetHardware(zkSoundHardware_OpenAL* owner) { hardware = owner; }
    unsigned int Source() const { return source; }
    zkSoundSample* Leadin() const { return leadin; }
    zkSoundSample* Loop() const { return loop; }
    bool IsStopped() const { return stopped; }
    // The frame the last BeginPlayback chose, before the in-buffer offset.
    int StartFrame() const { return startFrame; }

private:
    // Frames of the selected sample's buffer to skip; -1 when nothing is queued.
    int QueueSampleBuffer(zkSoundSample* sample, int frame, bool followWithLoop);
    const char* LeadinName() const;

    zkSoundHardware_OpenAL* hardware = nullptr;
    unsigned int source = 0;
    unsigned int directFilter = 0;
    unsigned int sendFilter = 0;
    zkSoundSample* leadin = nullptr;  // not owned
    zkSoundSample* loop = nullptr;    // not owned
    bool stopped = true;
    bool loopPending = false;  // the loop sample is queued behind the lead-in
    int startFrame = 0;
};

#endif
