// Emitters: starting, modifying, fading and stopping sounds on numbered
// channels, the amplitude queries and the reaping of finished channels.

#include "sound/SoundEmitterLocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/math/FloatBits.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"
#include "sound/Decibels.h"

namespace {
// Random start offsets are drawn from 15 bits.
constexpr unsigned int RANDOM_START_MASK = 0x7FFF;
// Must equal the number of bits set in the mask above, as RandomStartOffset derives its shift from
// it.
constexpr int RANDOM_START_BITS = 15;

// Number 0 in a request means every channel. A sound started on channel 0 is therefore reached
// only by requests for 0.
bool MatchesChannel(const zkEmitterChannel* channel, int number) {
    return number == 0 || channel->channelNumber == number;
}

float SampleAmplitude(const zkSoundSample* sample, int offsetMs) {
    return sample->EnvelopeAt(offsetMs);
}

}  // namespace

// Puts the low random bits under the exponent of 1.0, which gives a float from 1 up to but not
// including 2, then subtracts 1. The result is never 1.0, and a mantissa with only its top bit set
// gives 0.5. The copy through memcpy avoids aliasing trouble.
float SoundDiversityFromRandom(unsigned int value) {
    const unsigned int bits = FLOAT_ONE_BITS | (value & FLOAT_MANTISSA_MASK);
    float oneToTwo;
    std::memcpy(&oneToTwo, &bits, sizeof(oneToTwo));
    return oneToTwo - 1.0f;
}

// --- zkEmitterChannel ---

void zkEmitterChannel::Init() {
    // Clears every byte, so the class must not gain members that need a constructor, and a voice
    // still held would be lost without being returned; DropVoice has to come first.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Zero would mean 0 dB, which is full level, so silence has to be set explicitly.
    level = SOUND_SILENT_DB;
}

// Clearing the pointer makes a second call harmless, so a voice is not returned twice.
void zkEmitterChannel::DropVoice() {
    if (voice != nullptr) {
        soundSystemLocal.ReturnVoice(voice);
        voice = nullptr;
    }
}

// Returns false and leaves `amplitude` alone when nothing sounds at `now`. Only a positive endTime
// is treated as a deadline.
bool zkEmitterChannel::AmplitudeAt(int now, float& amplitude) const {
    if (leadin == nullptr || startTime > now || (endTime > 0 && now >= endTime)) {
        return false;
    }
    const int elapsed = now - startTime;
    const int leadinLength = leadin->LengthMs();
    if (elapsed < leadinLength) {
        amplitude = SampleAmplitude(leadin, elapsed);
        return true;
    }
    // Past the lead-in the loop repeats: with a 500 ms lead-in and a 2000 ms loop, 5000 ms elapsed
    // reads the loop at 4500 % 2000 = 500. The length test also prevents a modulo by zero.
    if (loop != nullptr && loop->LengthMs() > 0) {
        amplitude = SampleAmplitude(loop, (elapsed - leadinLength) % loop->LengthMs());
        return true;
    }
    // A one-shot gets here during the tail added after its sample: the channel still exists but
    // has no amplitude.
    return false;
}

// --- zkSoundEmitter base bodies ---

// --- zkSoundEmitterLocal ---

void zkSoundEmitterLocal::Setup(int newIndex, zkSoundWorldLocal* owner) {
    index = newIndex;
    world = owner;
    // Needs the index and world set just above. Unlike Reset, this function does not touch the
    // channel list.
    world->DemoAllocEmitter(index);
    origin = apparentOrigin = zkVec3(0.0f, 0.0f, 0.0f);
    parms = ZeroSoundParms();
    listenerId = 0;
    listenerDistance = pathDistance = 0.0f;
    freed = false;
    lastKnownArea = -1;
}

// Hands all channels back to the world at once, finished or not, and restores the starting values.
// The index and the world stay, so the emitter can go on being used.
void zkSoundEmitterLocal::Reset() {
    world->DemoAllocEmitter(index);
    for (int i = 0; i < channelCount; i++) {
        world->ReturnChannel(channels[i]);
        channels[i] = nullptr;
    }
    channelCount = 0;
    origin = apparentOrigin = zkVec3(0.0f, 0.0f, 0.0f);
    listenerDistance = pathDistance = 0.0f;
    parms = ZeroSoundParms();
    listenerId = 0;
    freed = false;
    lastKnownArea = -1;
}

// Without `immediate` the channels play out, and ReapFinishedChannels later reports when the
// emitter can go. Once freed, a further call does nothing, even if it asks for immediate.
void zkSoundEmitterLocal::Free(bool immediate) {
    if (freed) {
        return;
    }
    world->DemoFreeEmitter(index, immediate);
    if (immediate) {
        Reset();
    }
    // Has to follow Reset, which clears the flag.
    freed = true;
    // A dedicated server runs no mix pass, the only place freed emitters are
    // reaped, so over a long match they would pile up until the next map.
    if (zkSoundSystemLocal::OnDedicatedServer() && channelCount == 0) {
        // Kept as the last statement, so no member is used after the world has been told to remove
        // this emitter.
        world->RemoveFreedEmitter(this);
    }
}

// Null means all-zero overrides, which change nothing when merged. The new parameters apply to
// later starts; the merged copy each channel already holds is not altered here.
void zkSoundEmitterLocal::UpdateEmitter(const zkVec3& newOrigin, int newListenerId, const soundParms_t* newParms) {
    origin = newOrigin;
    listenerId = newListenerId;
    parms = newParms != nullptr ? *newParms : ZeroSoundParms();
    world->DemoUpdateEmitter(index, origin, listenerId, parms);
}

// Completes the line StartSound began without a newline. The text goes through %s, so a percent
// sign in it is not read as a format.
void zkSoundEmitterLocal::ShowStart(const char* text) const {
    if (s_showStartSound.GetBool()) {
        common->Printf("%s", text);
    }
}

// The demo record comes first, so it is made even when sound is off or the start is then refused.
// The checks for entries, play-once and repeats run before the channel is overridden, so those
// refusals leave the sound already there playing. The returned length is that of the lead-in
// alone, even for a looping sound.
int zkSoundEmitterLocal::StartSound(const zkSoundShader* shader, int channel, float diversity, int extraFlags,
                                    bool allowFlag) {
    if (shader == nullptr) {
        return 0;
    }
    world->DemoStartSound(index, shader, channel, diversity, extraFlags);
    if (s_noSound.GetBool()) {
        return 0;
    }
    const int now = world->GetSoundTime();
    if (s_showStartSound.GetBool()) {
        common->Printf("%dms: StartSound(%d:%d): %s: ", now, index, channel, shader->GetName());
    }
    soundParms_t merged;
    // The emitter's overrides go over the shader's values, and the extra flags are added last so
    // that the merge cannot drop them.
    MergeSoundParms(*shader->GetParms(), &parms, merged);
    merged.soundShaderFlags |= extraFlags;

    // Must precede ChooseEntry, which would return -1 for a count of 0.
    if (shader->NumEntries() == 0) {
        ShowStart("^1No Entries\n");
        return 0;
    }
    if ((merged.soundShaderFlags & SSF_PLAY_ONCE) != 0 && RefusedByPlayOnce(shader, now)) {
        ShowStart("^3Not started because of playOnce\n");
        return 0;
    }
    if (StartedThisFrame(shader, now)) {
        ShowStart("^1Already started this frame\n");
        return 0;
    }
    // Channel 0 replaces nothing, so sounds started on it pile up beside each other.
    if (channel != 0) {
        OverrideChannel(channel);
    }
    const int entry = ChooseEntry(shader, diversity, merged.soundShaderFlags);
    zkSoundSample* leadin = SampleForEntry(shader, entry);
    leadin->lastStartTime = now;
    zkSoundSample* loop = nullptr;
    if ((merged.soundShaderFlags & SSF_LOOPING) != 0) {
        // If the entry has no lead-in, `leadin` is this same sample, and RandomStartOffset
        // recognises a plain loop by that.
        loop = shader->Entry(entry) != nullptr ? shader->Entry(entry) : leadin;
    }

    // A full list gives up only finished channels; a running sound is never cut to make room. The
    // walk goes downward because RemoveChannel moves later entries down.
    if (channelCount == MAX_CHANNELS) {
        for (int i = channelCount - 1; i >= 0; i--) {
            if (channels[i]->IsFinishedAt(now)) {
                RemoveChannel(i);
            }
        }
        if (channelCount == MAX_CHANNELS) {
            ShowStart("^1No free emitter channels!\n");
            return 0;
        }
    }
    zkEmitterChannel* record = world->TakeChannel();
    channels[channelCount++] = record;
    record->emitter = this;
    record->shader = shader;
    record->leadin = leadin;
    record->loop = loop;
    record->parms = merged;
    record->channelNumber = channel;
    record->allow = allowFlag;
    record->fade.Reset();

    const int length = leadin->LengthMs();
    const int offset = RandomStartOffset(*record, length);
    // The start is backdated so that elapsed time equals the offset: at 10000 with an offset of
    // 300 it becomes 9700. One-shots have an offset of 0, so they end at now plus length plus
    // tail.
    record->startTime = now - offset;
    record->endTime = record->HasLoopFlag() ? CHANNEL_END_NONE : now - offset + length + ONE_SHOT_TAIL_MS;
    // Reads the channel's volume and fade, so it has to come after both are set.
    ApplyBleep(*record, entry, now);

    if (s_showStartSound.GetBool()) {
        if (loop != nullptr && loop != leadin) {
            common->Printf("Playing %s then looping %s\n", leadin->name.c_str(), loop->name.c_str());
        } else {
            common->Printf("Playing %s @ %d\n", leadin->name.c_str(), offset);
        }
    }
    return length;
}

// Looks at this emitter only; the same shader may still play on others. An endTime of zero or less
// is no deadline and counts as still playing.
bool zkSoundEmitterLocal::RefusedByPlayOnce(const zkSoundShader* shader, int now) const {
    for (int i = 0; i < channelCount; i++) {
        const zkEmitterChannel* c = channels[i];
        if (c->shader == shader && c->leadin != nullptr && (c->endTime <= 0 || c->endTime >= now)) {
            return true;
        }
    }
    return false;
}

// Refuses the same shader twice at one clock value, whichever channel number is asked for. A sound
// stopped in the meantime does not block a restart, and a loop backdated by a random offset does
// not match.
bool zkSoundEmitterLocal::StartedThisFrame(const zkSoundShader* shader, int now) const {
    for (int i = 0; i < channelCount; i++) {
        const zkEmitterChannel* c = channels[i];
        if (c->shader == shader && c->startTime == now && c->endTime != CHANNEL_END_STOPPED) {
            return true;
        }
    }
    return false;
}

// Stopping at the first match is enough: every start on a nonzero channel passes through here, so
// a number has at most one record.
void zkSoundEmitterLocal::OverrideChannel(int channel) {
    for (int i = 0; i < channelCount; i++) {
        if (channels[i]->shader != nullptr && channels[i]->channelNumber == channel) {
            if (s_showStartSound.GetBool()) {
                common->Printf("^3OVERRIDE %s: ", channels[i]->shader->GetName());
            }
            RemoveChannel(i);
            return;
        }
    }
}

// Closes the gap by shifting, which keeps the list in order of starting; GetChannelParms depends
// on that to find the newest sound. A loop that calls this must run downward or stop after the
// call.
void zkSoundEmitterLocal::RemoveChannel(int position) {
    zkEmitterChannel* removed = channels[position];
    for (int i = position; i + 1 < channelCount; i++) {
        channels[i] = channels[i + 1];
    }
    channels[--channelCount] = nullptr;
    world->ReturnChannel(removed);
}

// The lead-in list may be shorter than the entry list or have gaps; the entry itself then serves
// as the first sample.
zkSoundSample* zkSoundEmitterLocal::SampleForEntry(const zkSoundShader* shader, int entry) const {
    if (entry < shader->NumLeadins() && shader->Leadin(entry) != nullptr) {
        return shader->Leadin(entry);
    }
    return shader->Entry(entry);
}

// With 4 entries, a diversity of 0.6 scales to 2.4 and picks entry 2, while 0.8 picks 3. Negative
// values and NaN fail both comparisons and give 0.
int zkSoundEmitterLocal::ChooseEntry(const zkSoundShader* shader, float diversity, int flags) const {
    const int count = shader->NumEntries();
    // Compared in float first so that no diversity, however far out or not a number, can overflow the cast.
    const float scaled = static_cast<float>(count) * diversity;
    int entry = 0;
    if (scaled >= static_cast<float>(count - 1)) {
        entry = count - 1;
    } else if (scaled > 0.0f) {
        entry = static_cast<int>(scaled);
    }
    // Moves on by one entry, wrapping from the last to the first, if the wanted sample is already
    // on this emitter. The replacement is not checked in turn.
    if ((flags & SSF_NO_DUPS) != 0 && count > 1) {
        const zkSoundSample* wanted = SampleForEntry(shader, entry);
        for (int i = 0; i < channelCount; i++) {
            if (channels[i]->leadin == wanted) {
                return (entry + 1) % count;
            }
        }
    }
    return entry;
}

// Only a loop without a separate lead-in may start partway, since a lead-in has to be heard from
// its beginning.
int zkSoundEmitterLocal::RandomStartOffset(const zkEmitterChannel& channel, int length) const {
    if (!channel.HasLoopFlag() || channel.loop != channel.leadin ||
        (channel.parms.soundShaderFlags & SSF_NO_RANDOM_START) != 0 || length <= 0) {
        return 0;
    }
    const unsigned int random = soundSystemLocal.NextRandom();
    // Scales the 15 random bits to the largest power of two within the length: 3000 ms gives a
    // shift of 15 - 11 = 4 and offsets from 0 to 2047. The mask keeps the shift count from being
    // negative, which would be undefined.
    const int shift = (RANDOM_START_BITS - static_cast<int>(std::floor(std::log2(length)))) & 31;
    return static_cast<int>(((random & RANDOM_START_MASK) >> shift) % static_cast<unsigned int>(length));
}

// Silences a stretch of the sound through the channel's fade, only when the profanity setting is 0
// and the chosen entry is the one marked for it.
void zkSoundEmitterLocal::ApplyBleep(zkEmitterChannel& channel, int entry, int now) const {
    const soundParms_t& p = channel.parms;
    if (cvarSystem->GetInteger(PROFANITY_CVAR) != 0 || p.bleepDuration <= 0.0f || p.bleepEntry != entry) {
        return;
    }
    const int from = ClockAfter(now, std::max(0, SecondsToClockMs(p.bleepStart)));
    // At least 1 ms, so a tiny duration does not give an empty window.
    const int to = ClockAfter(from, std::max(1, SecondsToClockMs(p.bleepDuration)));
    // The fade is added to the channel's volume, so the level is whatever brings their sum down to
    // silence.
    const float level = SOUND_SILENT_DB - channel.VolumeDb();
    classFade_t& fade = channel.fade;
    if (fade.window && fade.startTime == from && fade.endTime == to && fade.endLevel == level) {
        return;
    }
    // Read before the other fields change, because the current level is computed from them.
    fade.startLevel = fade.LevelAt(now);
    fade.endLevel = level;
    fade.startTime = from;
    fade.endTime = to;
    fade.window = true;
}

// Merges over the channel's current parameters and not the shader's, so successive changes
// accumulate. The null test comes first because the demo record dereferences the pointer.
void zkSoundEmitterLocal::ModifySound(int channel, const soundParms_t* newParms) {
    if (newParms == nullptr) {
        return;
    }
    world->DemoModifySound(index, channel, *newParms);
    for (int i = channelCount - 1; i >= 0; i--) {
        zkEmitterChannel* c = channels[i];
        if (!MatchesChannel(c, channel)) {
            continue;
        }
        if (s_showStartSound.GetBool() && c->shader != nullptr) {
            common->Printf("%dms: ModifySound(%d:%d): %s\n", world->GetSoundTime(), index, channel,
                           c->shader->GetName());
        }
        soundParms_t merged;
        MergeSoundParms(c->parms, newParms, merged);
        c->parms = merged;
    }
}

// Only marks the channels. They stay in the list until ReapFinishedChannels or a later start
// removes them, so positions do not shift during this loop.
void zkSoundEmitterLocal::StopSound(int channel) {
    world->DemoStopSound(index, channel);
    for (int i = 0; i < channelCount; i++) {
        zkEmitterChannel* c = channels[i];
        if (!MatchesChannel(c, channel)) {
            continue;
        }
        if (s_showStartSound.GetBool() && c->shader != nullptr) {
            common->Printf("%dms: StopSound(%d:%d): %s\n", world->GetSoundTime(), index, channel,
                           c->shader->GetName());
        }
        c->endTime = CHANNEL_END_STOPPED;
    }
}

void zkSoundEmitterLocal::FadeSound(int channel, float toDB, float overSeconds) {
    world->DemoFadeSound(index, channel, toDB, overSeconds);
    const int now = world->GetSoundTime();
    const int duration = SecondsToClockMs(overSeconds);
    for (int i = 0; i < channelCount; i++) {
        zkEmitterChannel* c = channels[i];
        if (!MatchesChannel(c, channel)) {
            continue;
        }
        if (s_showStartSound.GetBool() && c->shader != nullptr) {
            common->Printf("%dms: FadeSound(%d:%d): %s to %.2fdb over %.2f seconds\n", now, index, channel,
                           c->shader->GetName(), toDB, overSeconds);
        }
        // `toDB` is the level wanted overall, while the fade is relative to the channel's volume:
        // going to -20 dB on a channel at -6 dB needs a fade of -14.
        c->fade.RampTo(toDB - c->VolumeDb(), duration, now);
    }
}

// Searches from the newest sound back and returns null if none matches. A null shader matches any.
const soundParms_t* zkSoundEmitterLocal::GetChannelParms(const zkSoundShader* shader, int channel) {
    // One copy shared by every caller: the next call overwrites it.
    static soundParms_t reported;
    for (int i = channelCount - 1; i >= 0; i--) {
        const zkEmitterChannel* c = channels[i];
        if (MatchesChannel(c, channel) && (shader == nullptr || c->shader == shader)) {
            reported = c->parms;
            // The stored volume is linear. Zero has no finite decibel value, so it is reported as
            // the fixed marker that ModifySoundFields turns back into 0.
            reported.volume = c->parms.volume <= 0.0f ? NO_VOLUME_DB : SoundScaleToDb(c->parms.volume);
            return &reported;
        }
    }
    return nullptr;
}

// Takes the loudest single channel, not a sum, and gives 0 when nothing sounds.
float zkSoundEmitterLocal::MaxAmplitude(int channel, bool jawFlapOnly) const {
    const int now = world->GetSoundTime();
    float largest = 0.0f;
    for (int i = 0; i < channelCount; i++) {
        const zkEmitterChannel* c = channels[i];
        if (!MatchesChannel(c, channel) || (jawFlapOnly && (c->parms.soundShaderFlags & SSF_JAWFLAP) == 0)) {
            continue;
        }
        float amplitude = 0.0f;
        if (c->AmplitudeAt(now, amplitude)) {
            largest = std::max(largest, amplitude);
        }
    }
    return largest;
}

float zkSoundEmitterLocal::CurrentAmplitude() {
    return MaxAmplitude(0, false);
}

float zkSoundEmitterLocal::CurrentChannelAmplitude(int channel) {
    return MaxAmplitude(channel, false);
}

float zkSoundEmitterLocal::CurrentJawFlapAmplitude(int channel) {
    return MaxAmplitude(channel, true);
}

// For channel 0 any record counts, even one stopped but not yet reaped; for a specific number a
// stop shows at once.
bool zkSoundEmitterLocal::CurrentlyPlaying(int channel) {
    if (channel == 0) {
        return channelCount > 0;
    }
    for (int i = 0; i < channelCount; i++) {
        if (channels[i]->channelNumber == channel) {
            return channels[i]->endTime != CHANNEL_END_STOPPED;
        }
    }
    return false;
}

// Returns true when the emitter has been freed and its last channel is gone, which tells the
// caller it can be removed. The downward walk keeps removal from skipping an entry.
bool zkSoundEmitterLocal::ReapFinishedChannels(int now) {
    for (int i = channelCount - 1; i >= 0; i--) {
        if (channels[i]->IsFinishedAt(now)) {
            RemoveChannel(i);
        }
    }
    return freed && channelCount == 0;
}
