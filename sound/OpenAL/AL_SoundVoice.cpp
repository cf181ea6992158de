/*
 * Drives one OpenAL source for a sound channel, from binding samples through playback to release.
 * BindSamples creates the source when there is none, BeginPlayback turns a time offset into a
 * frame and attaches or queues the buffers, FollowLoop passes from lead-in to loop, and Halt stops
 * and detaches. Position, pitch and levels are stored even without a source, and the level setters
 * go through RefreshGain, which splits the sound between the direct path and the reverb send. A
 * source name of 0 means no source, and the methods that change source state test for it.
 */
#include "sound/OpenAL/AL_SoundVoice.h"

#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>

#include "baselib/core/Lib.h"
#include "framework/Common.h"
#include "sound/OpenAL/AL_Efx.h"
#include "sound/OpenAL/AL_SoundHardware.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundCVars.h"
#include "sys/Sys.h"

namespace {

constexpr const char* VOICE_UNIT = "sound/OpenAL/AL_SoundVoice";
constexpr int EFX_DEBUG_WET_ONLY = 1;
constexpr int EFX_DEBUG_DRY_ONLY = 2;

int Now() {
    return zkLib::sys->GetMilliseconds();
}

const char* SampleName(const zkSoundSample* sample) {
    return sample != nullptr ? sample->name.c_str() : "<null>";
}

}  // namespace

const char* zkSoundVoice_OpenAL::LeadinName() const {
    return SampleName(leadin);
}

// Engine position (10, 2, 1) reaches OpenAL as (-2, 1, -10). BindSamples puts the source back at
// the origin without using the stored position, so a move has to follow the bind to be heard.
void zkSoundVoice_OpenAL::MoveTo(const zkVec3& newPosition) {
    position = newPosition;
    if (source != 0) {
        // Engine x forward, y left, z up; OpenAL x right, y up, -z forward.
        alSource3f(source, AL_POSITION, -position.y, position.z, -position.x);
    }
}

void zkSoundVoice_OpenAL::ApplyGain(float newGain) {
    gain = newGain;
    RefreshGain();
}

void zkSoundVoice_OpenAL::ApplyPitch(float newPitch) {
    pitch = newPitch;
    if (source != 0) {
        alSourcef(source, AL_PITCH, pitch);
    }
}

void zkSoundVoice_OpenAL::ApplyWetLevel(float level) {
    wetLevel = level;
    RefreshGain();
}

void zkSoundVoice_OpenAL::ApplyDryLevel(float level) {
    dryLevel = level;
    RefreshGain();
}

bool zkSoundVoice_OpenAL::IsSourcePlaying() const {
    if (source == 0) {
        return false;
    }
    // Preset so that a failed query, which writes nothing, reads as not playing. Paused and never
    // started sources also give false.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool zkSoundVoice_OpenAL::HasSource() const {
    return alIsSource(source) == AL_TRUE;
}

// Attaches no buffer: it only records the samples and prepares the source, and BeginPlayback does
// the attaching. The voice must not be playing when new samples are to be bound.
void zkSoundVoice_OpenAL::BindSamples(zkSoundSample* newLeadin, zkSoundSample* newLoop) {
    if (source != 0 && IsSourcePlaying()) {
        Halt();
        return;
    }
    leadin = newLeadin;
    loop = newLoop;
    loopPending = false;
    if (source == 0) {
        // With no source this only drops leftover filter names and resets the playback flags, so
        // the new source starts from a known state.
        ReleaseSource();
        CheckALError(VOICE_UNIT, __LINE__);
        alGenSources(1, &source);
        if (CheckALError(VOICE_UNIT, __LINE__)) {
            source = 0;
            return;
        }
        // Rolloff 0 turns off OpenAL's own distance attenuation, which would otherwise be added to
        // the one already in the gain.
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_BUFFER, 0);
        if (s_debugHardware.GetBool()) {
            if (loop != nullptr && loop != leadin) {
                common->Printf("%dms: %i created for %s and %s\n", Now(), static_cast<int>(source), LeadinName(),
                               SampleName(loop));
            } else {
                common->Printf("%dms: %i created for %s\n", Now(), static_cast<int>(source), LeadinName());
            }
        }
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    EnsureEfxFilters();
    RefreshGain();
}

void zkSoundVoice_OpenAL::BeginPlayback(int startOffsetMs, int /*flags*/) {
    if (s_debugHardware.GetBool()) {
        common->Printf("%dms: %i starting %s @ %dms\n", Now(), static_cast<int>(source), LeadinName(), startOffsetMs);
    }
    if (leadin == nullptr || source == 0) {
        return;
    }
    if (!leadin->HasFileData() && s_warnOnMissingSamples.GetBool()) {
        common->Warning("Starting defaulted sound sample %s", leadin->name.c_str());
    }
    // The 64-bit product keeps long offsets from overflowing. At 44100 Hz, 1000 ms gives 1000 *
    // 441 / 10 = 44100 frames, rounded down below to 44032, which is 344 * 128. Dividing the rate
    // by 100 first drops its remainder: 22050 Hz counts as 22000 frames a second.
    const int rate = static_cast<int>(leadin->waveFormat.sampleRate);
    int frame = static_cast<int>(static_cast<int64_t>(startOffsetMs) * (rate / 100) / 10);
    if (loop == nullptr && frame >= leadin->sampleFrames) {
        return;
    }
    frame -= frame % START_FRAME_GRANULARITY;
    startFrame = frame;
    int queued = -1;
    if (frame < leadin->sampleFrames) {
        queued = QueueSampleBuffer(leadin, frame, loop != nullptr && loop != leadin);
    } else if (loop != nullptr && loop->sampleFrames > 0) {
        // Past the lead-in, playback enters the loop directly at the wrapped frame: frame 2560 in
        // a loop of 1000 frames starts at 560, which need not be a multiple of the granularity.
        startFrame = frame % loop->sampleFrames;
        queued = QueueSampleBuffer(loop, startFrame, false);
    }
    if (queued < 0) {
        return;
    }
    if (stopped) {
        if (s_debugHardware.GetBool()) {
            common->Printf("%dms: %i unpausing %s\n", Now(), static_cast<int>(source), LeadinName());
        }
        alSourcePlay(source);
        stopped = false;
    }
}

int zkSoundVoice_OpenAL::QueueSampleBuffer(zkSoundSample* sample, int frame, bool followWithLoop) {
    // Every loaded sample is one whole OpenAL buffer; a sample without one
    // (its data freed) has nothing to play.
    if (sample->alBufferName == 0 || sample->sampleFrames <= 0 || sample->dataBlocks.empty()) {
        return -1;
    }
    // The clamp keeps the offset on an existing frame, since OpenAL rejects one beyond the buffer.
    // The check above for a positive frame count also keeps the clamp's upper bound from falling
    // below 0.
    const int inBuffer = std::clamp(frame + sample->firstFrame, 0, sample->sampleFrames - 1);
    // Clearing the buffer empties any earlier queue; OpenAL refuses to queue onto a source that
    // still has a static buffer attached.
    alSourcei(source, AL_BUFFER, 0);
    loopPending = false;
    if (followWithLoop && loop->alBufferName != 0) {
        const ALuint queue[2] = {sample->alBufferName, loop->alBufferName};
        // Looping must be off while both buffers are queued: it would repeat the whole queue,
        // lead-in included, and no buffer would ever count as processed.
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourceQueueBuffers(source, 2, queue);
        loopPending = alGetError() == AL_NO_ERROR;
    }
    // OpenAL queues only buffers of one rate: a loop at another rate is not heard.
    if (!loopPending) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->alBufferName));
        // Only the loop sample repeats, whether it was entered directly or also serves as the
        // lead-in. A lead-in alone plays once.
        alSourcei(source, AL_LOOPING, sample == loop ? AL_TRUE : AL_FALSE);
    }
    alSourcei(source, AL_SAMPLE_OFFSET, inBuffer);
    CheckALError(VOICE_UNIT, __LINE__);
    return inBuffer;
}

// Has to be called repeatedly during playback, as it only polls. Until the lead-in is processed it
// changes nothing, because OpenAL unqueues only processed buffers. Afterwards the loop is the one
// buffer left, so looping repeats it alone.
void zkSoundVoice_OpenAL::FollowLoop() {
    if (!loopPending || source == 0) {
        return;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed < 1) {
        return;
    }
    ALuint played = 0;
    alSourceUnqueueBuffers(source, 1, &played);
    alSourcei(source, AL_LOOPING, AL_TRUE);
    loopPending = false;
    CheckALError(VOICE_UNIT, __LINE__);
}

void zkSoundVoice_OpenAL::Halt() {
    if (source == 0 || stopped) {
        return;
    }
    if (s_debugHardware.GetBool()) {
        common->Printf("%dms: %i stopping %s\n", Now(), static_cast<int>(source), LeadinName());
    }
    alSourceStop(source);
    // Comes after the stop because a playing source does not accept a buffer change. Detaching
    // also lets the sample delete its buffer, which OpenAL refuses while a source uses it.
    alSourcei(source, AL_BUFFER, 0);
    loopPending = false;
    stopped = true;
}

// Can be called repeatedly, and the destructor relies on it. Filters are deleted only while the
// hardware has a context, but their names are cleared either way so that no stale name is used
// later.
void zkSoundVoice_OpenAL::ReleaseSource() {
    if (source != 0) {
        if (s_debugHardware.GetBool()) {
            common->Printf("%dms: %i destroyed\n", Now(), static_cast<int>(source));
        }
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        CheckALError(VOICE_UNIT, __LINE__);
        source = 0;
    }
    const zkEfxEntryPoints* efx = hardware != nullptr && hardware->Context() != nullptr ? &EfxEntryPoints() : nullptr;
    if (efx != nullptr && efx->alDeleteFilters != nullptr) {
        if (directFilter != 0) {
            efx->alDeleteFilters(1, &directFilter);
        }
        if (sendFilter != 0) {
            efx->alDeleteFilters(1, &sendFilter);
        }
    }
    directFilter = 0;
    sendFilter = 0;
    stopped = true;
    loopPending = false;
}

void zkSoundVoice_OpenAL::RefreshGain() {
    if (source == 0) {
        return;
    }
    float dry = std::clamp(dryLevel, 0.0f, 1.0f);
    float wet = std::clamp(wetLevel, 0.0f, 1.0f);
    // Debug modes override the channel's levels to let one path be heard alone. Without EFX, wet
    // only is silence, since the dry level then scales the whole source.
    if (s_openALEfxDebugMode.GetInteger() == EFX_DEBUG_WET_ONLY) {
        dry = 0.0f;
        wet = 1.0f;
    } else if (s_openALEfxDebugMode.GetInteger() == EFX_DEBUG_DRY_ONLY) {
        dry = 1.0f;
        wet = 0.0f;
    }
    const float sourceGain = std::max(gain, 0.0f);
    const bool efxOn = hardware != nullptr && hardware->IsEfxEnabled() && EfxEntryPoints().HasFilters();
    if (!efxOn) {
        // Without filters there is one path, so the dry level is folded into the gain: gain 0.8
        // and dry 0.5 give 0.4.
        alSourcef(source, AL_GAIN, sourceGain * dry);
        return;
    }
    const zkEfxEntryPoints& efx = EfxEntryPoints();
    EnsureEfxFilters();
    if (directFilter != 0) {
        efx.alFilterf(directFilter, AL_LOWPASS_GAIN, dry);
        efx.alFilterf(directFilter, AL_LOWPASS_GAINHF, 1.0f);
        // OpenAL copies filter settings when the filter is attached, so each change needs
        // attaching again. The source gain stays free of the dry level here because it also scales
        // the reverb send.
        alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(directFilter));
        alSourcef(source, AL_GAIN, sourceGain);
    } else {
        alSourcef(source, AL_GAIN, sourceGain * dry);
    }
    if (sendFilter != 0 && hardware->EffectSlot() != 0 && wet > 0.0f) {
        efx.alFilterf(sendFilter, AL_LOWPASS_GAIN, wet);
        efx.alFilterf(sendFilter, AL_LOWPASS_GAINHF, 1.0f);
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(hardware->EffectSlot()), 0,
                   static_cast<ALint>(sendFilter));
    } else {
        // Disconnects the send, so an earlier wet level does not linger once it drops to 0 or the
        // effect slot is gone.
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    }
}

// Creates only the filters that are missing, so repeated calls are cheap. One that fails stays 0
// and is tried again on the next call, while RefreshGain does without it.
void zkSoundVoice_OpenAL::EnsureEfxFilters() {
    if (hardware == nullptr || !hardware->IsEfxEnabled() || source == 0 || !EfxEntryPoints().HasFilters()) {
        return;
    }
    const zkEfxEntryPoints& efx = EfxEntryPoints();
    for (unsigned int* filter : {&directFilter, &sendFilter}) {
        if (*filter != 0) {
            continue;
        }
        CheckALError(VOICE_UNIT, __LINE__);
        efx.alGenFilters(1, filter);
        if (CheckALError(VOICE_UNIT, __LINE__)) {
            *filter = 0;
            continue;
        }
        // The type comes first: a new filter is a null filter and has no low-pass parameters to
        // set.
        efx.alFilteri(*filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        efx.alFilterf(*filter, AL_LOWPASS_GAIN, 1.0f);
        efx.alFilterf(*filter, AL_LOWPASS_GAINHF, 1.0f);
    }
}
