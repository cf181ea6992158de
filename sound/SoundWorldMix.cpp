// The mix pass: levels of every channel at the listener, distances through
// portals, the ranking that hands out voices, the cushion fade, and the
// update of the voices kept.

#include <algorithm>
#include <cmath>

#include "framework/Common.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/OpenAL/AL_SoundVoice.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"
#include "sound/Decibels.h"

namespace {

// Turns a world's emitters into a bounded set of hardware voices, once per RunMixPass.
// PlaceForListener finds each emitter's straight and portal distances, ComputeLevel turns them
// into a decibel level per channel, and RankChannel sorts the channel into a fixed list or drops
// its voice. ApplyCushion then pushes the quiet end of that list to silence, and DriveVoice
// obtains and updates voices for what remains. A channel's level field carries the result from
// step to step, so the order matters. Levels work in metres, while the portal search and voice
// positions use world units.
constexpr float METRES_PER_UNIT = zkSoundWorld::METRES_PER_UNIT;
constexpr float UNITS_PER_METRE = zkSoundWorld::UNITS_PER_METRE;
// Scores are whole hundredths of a decibel: -12.5 dB scores -1250. The bound below gives at most
// 100 million, which fits an int.
constexpr int SCORE_PER_DB = 100;
// Ranked levels are held within this many dB of 0, so that every score is an int.
constexpr float MAX_SCORED_DB = 1e6f;
// Quiet channels below this gain never take a voice.
constexpr float MIN_VOICE_GAIN = 0.00001f;
// Cushion steps are per update, a sixtieth of the per-second rate.
constexpr float UPDATES_PER_SECOND = 60.0f;
constexpr float MIN_TIMESCALE = 0.2f;
constexpr float MAX_TIMESCALE = 5.0f;
constexpr int NO_FLICKER_FLAG = SSF_NO_FLICKER;
constexpr float FULL_CENTER_SHARE = 1.0f;
constexpr float VOICE_HALF_VALUE = 0.5f;
// Relative slack of the straight-line bound of the portal search.
constexpr float PATH_BOUND_MARGIN = 1e-4f;
// One line of the s_showVoices report, and the rate unit it prints.
constexpr int VOICE_REPORT_LINE = 512;
constexpr unsigned int HZ_PER_KHZ = 1000;

// A level beyond any real one (the sum of extreme fades a stream asked for)
// ranks as the loudest or quietest there is; one that is no number as the quietest.
int ScoreOfLevel(float level) {
    // NaN is tested first because clamp would pass it through, and converting it to int is
    // undefined.
    const float held = std::isnan(level) ? -MAX_SCORED_DB : std::clamp(level, -MAX_SCORED_DB, MAX_SCORED_DB);
    return static_cast<int>(held * SCORE_PER_DB);
}

}  // namespace

// --- channels ---

float zkEmitterChannel::CenterShare(int flags) {
    // The centre flag wins when a sound also carries a voice flag.
    if ((flags & SSF_CENTER) != 0) {
        return FULL_CENTER_SHARE;
    }
    return (flags & (SSF_VOICE_OVER | SSF_JAWFLAP)) != 0 ? s_centerFractionVO.GetFloat() : 0.0f;
}

int zkEmitterChannel::SampleChannels() const {
    // Only the lead-in is looked at: more than one channel costs two of the ranking's sample
    // channels, and a missing lead-in still costs one.
    return leadin != nullptr && leadin->waveFormat.channels > 1 ? 2 : 1;
}

void zkEmitterChannel::ComputeLevel(int now) {
    // Silence is set first, so the early return below leaves the channel silent.
    level = SOUND_SILENT_DB;
    amplitudeFactor = 0.0f;
    const zkSoundWorldLocal* world = emitter->World();
    const bool ownListener = emitter->ListenerId() == world->ListenerId();
    // An endTime of 0 or less means no set end, and a channel whose endTime equals now still
    // counts as playing.
    if (leadin == nullptr || startTime > now || (endTime > 0 && endTime < now) ||
        (!leadin->HasFileData() && !s_playDefaultSound.GetBool()) ||
        ((parms.soundShaderFlags & SSF_PRIVATE) != 0 && !ownListener) ||
        ((parms.soundShaderFlags & SSF_ANTI_PRIVATE) != 0 && ownListener)) {
        return;
    }
    float volume = parms.volume;
    const int elapsed = now - startTime;
    // The shader's lead-in volume replaces the channel's own only while the lead-in lasts. With a
    // 2000 ms lead-in it applies at 1999 ms and no longer at 2000. A value of exactly 1 leaves the
    // channel's volume in force.
    if (elapsed >= 0 && elapsed < leadin->LengthMs() && shader != nullptr && shader->LeadinVolume() != 1.0f) {
        volume = shader->LeadinVolume();
    }
    float dB = SoundScaleToDb(volume);
    // Decibels add where linear gains would multiply, so the order of the fades does not matter.
    dB += fade.LevelAt(now) + world->MasterFade().LevelAt(now) + world->UnpauseFade().LevelAt(now);
    if (parms.soundClass >= 0 && parms.soundClass < SOUND_MAX_CLASSES) {
        dB += world->ClassFade(parms.soundClass).LevelAt(now);
    }
    const bool music = (parms.soundShaderFlags & SSF_MUSIC) != 0 || parms.soundClass == SC_MUSIC;
    if (music) {
        dB += s_musicvolume_dB.GetFloat();
    }
    if ((parms.soundShaderFlags & SSF_GLOBAL) == 0 && !ownListener) {
        // Unoccluded sounds are measured along the straight line, others along the portal path;
        // both are in metres, like the shader's distances.
        const float dist = (parms.soundShaderFlags & SSF_NO_OCCLUSION) != 0 ? emitter->ListenerDistance()
                                                                            : emitter->PathDistance();
        if (dist >= parms.maxDistance) {
            dB = SOUND_SILENT_DB;
        } else if (parms.minDistance < dist && parms.minDistance < parms.maxDistance) {
            // Falls from 1 at minDistance to 0 at maxDistance and is then squared. With a range of
            // 1 to 11 m and a distance of 6 m, f is 0.5 and the scale 0.25. The test above keeps
            // the divisor positive.
            const float f = 1.0f - (dist - parms.minDistance) / (parms.maxDistance - parms.minDistance);
            dB += SoundScaleToDb(f * f);
        }
    }
    // Comes after all the sums so that muting overrides them.
    if (music && soundSystemLocal.IsMusicMuted()) {
        dB = SOUND_SILENT_DB;
    }
    level = dB;
    // Looks at the voice held before this pass hands any out, so a channel that gains one now adds
    // to the shake from the next pass on.
    amplitudeFactor = voice != nullptr ? 1.0f : 0.0f;
}

void zkEmitterChannel::DriveVoice(float extraDB, int now) {
    // Ranked channels can be outside their playing time, since ranking looks only at levels; these
    // must not start a voice.
    if (leadin == nullptr || startTime > now || (endTime > 0 && endTime < now)) {
        return;
    }
    float gain = SoundDbToScale(level + extraDB);
    if ((parms.soundShaderFlags & SSF_UNCLAMPED) == 0) {
        gain = std::min(gain, 1.0f);
    }
    bool started = false;
    if (voice == nullptr) {
        // The threshold guards only the taking of a voice. A ranked channel that already has one
        // keeps it through silence and just gets the low gain.
        if (gain <= MIN_VOICE_GAIN) {
            return;
        }
        voice = soundSystemLocal.ObtainVoice(leadin, loop);
        // Nothing is recorded on failure, so the channel asks again on the next pass while it
        // stays ranked and loud enough.
        if (voice == nullptr) {
            return;
        }
        started = true;
    }
    const zkSoundWorldLocal* world = emitter->World();
    zkVec3 position(0.0f, 0.0f, 0.0f);
    const bool atListener = (parms.soundShaderFlags & (SSF_OMNIDIRECTIONAL | SSF_GLOBAL)) != 0 ||
                            emitter->ListenerId() == world->ListenerId();
    if (!atListener) {
        const zkVec3 offset = emitter->ApparentOrigin() - world->ListenerOrigin();
        const zkMat3& axis = world->ListenerAxis();
        // Dot products with the listener's axes turn the world offset into the listener's own
        // frame. Sounds at the listener keep the zero position.
        position = zkVec3(offset * axis[0], offset * axis[1], offset * axis[2]);
    }
    voice->MoveTo(position);
    voice->SetCenterShare(CenterShare(parms.soundShaderFlags));
    voice->ApplyGain(gain);
    // Positions are in world units, so the shader's metres are converted to match: 2 m becomes
    // about 78.7 units.
    voice->SetDistance(parms.minDistance * UNITS_PER_METRE);
    voice->ApplyWetLevel(std::max(0.0f, parms.wetLevel));
    voice->ApplyDryLevel(std::max(0.0f, parms.dryLevel));
    // A shift of zero or below counts as unset and leaves the pitch alone.
    const float shift = parms.frequencyShift > 0.0f ? parms.frequencyShift : 1.0f;
    const float timescale = std::clamp(cvarSystem->GetFloat("timescale"), MIN_TIMESCALE, MAX_TIMESCALE);
    voice->ApplyPitch(timescale * world->PitchScale() * shift);
    voice->SetHalfValue(world->VoiceHalf() ? VOICE_HALF_VALUE : 0.0f);
    if (started) {
        const int flags = parms.soundShaderFlags | (parms.shakes == 0.0f ? NO_FLICKER_FLAG : 0);
        // Begins after the settings above are applied. The elapsed time is passed along: a channel
        // started at 1000 that gets its voice at 1700 passes 700.
        voice->BeginPlayback(now - startTime, flags);
    }
}

// --- emitters ---

void zkSoundEmitterLocal::PlaceForListener(int now) {
    if (channelCount == 0) {
        return;
    }
    const float distance = (origin - world->ListenerOrigin()).Length() * METRES_PER_UNIT;
    // Defaults for every early return below: the straight distance, the true origin and silent
    // levels. The channels are still ranked after such a return, so they can keep a voice at low
    // gain.
    listenerDistance = pathDistance = distance;
    apparentOrigin = origin;
    for (int i = 0; i < channelCount; i++) {
        channels[i]->level = SOUND_SILENT_DB;
    }
    const int single = s_singleEmitter.GetInteger();
    // A positive s_singleEmitter silences every other index, the local emitter at 0 included. A
    // listener area of -1 silences the whole world.
    if ((single > 0 && single != index) || world->ListenerArea() == -1 || soundSystemLocal.IsAnyMute() ||
        !world->IsPlayingWorld()) {
        return;
    }
    if (listenerId != world->ListenerId()) {
        float maxRange = 0.0f;
        bool anyPositional = false;
        bool flow = false;
        for (int i = 0; i < channelCount; i++) {
            const int flags = channels[i]->parms.soundShaderFlags;
            if ((flags & SSF_GLOBAL) != 0) {
                continue;
            }
            anyPositional = true;
            maxRange = std::max(maxRange, channels[i]->parms.maxDistance);
            flow = flow || (flags & SSF_NO_OCCLUSION) == 0;
        }
        // No portal path is shorter than the straight line, so the search is pointless once even
        // that is out of range.
        if (anyPositional && distance >= maxRange) {
            return;
        }
        const zkSoundAreaSource* areas = world->AreaSource();
        if (flow && s_useOcclusion.GetBool() && areas != nullptr) {
            int area = areas->PointInArea(origin);
            // An origin outside every area falls back on the last area found for this emitter; if
            // there was none, the straight distance stands.
            if (area == -1) {
                area = lastKnownArea;
            } else {
                lastKnownArea = area;
            }
            if (area != -1 && area != world->ListenerArea()) {
                // Seeds the search with the farthest audible distance, in world units, as the
                // length to beat. If no path is shorter, the distance stays at the limit of
                // hearing. It must be converted back to metres afterwards, because ComputeLevel
                // compares it with the shader's distances.
                pathDistance = maxRange * UNITS_PER_METRE;
                std::vector<int> visited;
                world->TracePortalPath(0, visited, area, 0.0f, origin, this);
                pathDistance *= METRES_PER_UNIT;
            }
        }
    }
    for (int i = 0; i < channelCount; i++) {
        channels[i]->ComputeLevel(now);
    }
}

// --- the world ---

bool zkSoundWorldLocal::IsPlayingWorld() const {
    return soundSystemLocal.GetPlayingSoundWorld() == this;
}

void zkSoundWorldLocal::PlaceListener(const zkVec3& origin, const zkMat3& axis, int newListenerId) {
    // Recorded even when locked, so playback sees every placement the game made.
    DemoPlaceListener(origin, axis, newListenerId);
    if (s_lockListener.GetBool()) {
        return;
    }
    listenerAxis = axis;
    listenerOrigin = origin;
    listenerId = newListenerId;
    // Without an area source the area is 0 rather than -1, since -1 would silence every emitter.
    listenerArea = areaSource != nullptr ? areaSource->PointInArea(origin) : 0;
}

float zkSoundWorldLocal::CurrentShakeAmplitude(int, const zkVec3&) {
    const float constant = s_constantAmplitude.GetFloat();
    // A setting of zero or more replaces the sum built by the last mix pass; a negative one lets
    // that sum through.
    return constant >= 0.0f ? constant : shakeAmplitude;
}

// Walks from the emitter's area toward the listener's. `point` is where the path entered this area
// and `distance` the length up to there. The emitter's PathDistance is the best length so far and
// prunes the other branches, so the caller must seed it before the first call.
void zkSoundWorldLocal::TracePortalPath(int depth, std::vector<int>& visited, int area, float distance,
                                        const zkVec3& point, zkSoundEmitterLocal* emitter) const {
    if (distance >= emitter->PathDistance()) {
        return;
    }
    if (area == listenerArea) {
        // The last stretch is a straight line inside the listener's area; `point` is then the last
        // portal crossing on the way.
        const float total = distance + (point - listenerOrigin).Length();
        if (total < emitter->PathDistance()) {
            emitter->OfferPath(total, point);
        }
        return;
    }
    if (depth == MAX_PORTAL_DEPTH) {
        return;
    }
    // Every way on to the listener is at least the straight line, so a
    // search that cannot beat the best path even so is cut here; on dense
    // portal graphs the walk otherwise tries every path ten portals deep.
    // The margin covers the rounding of the summed segments; a negative door
    // distance would break the bound, so it turns the cut off.
    const float best = emitter->PathDistance();
    if (s_doorDistanceAdd.GetFloat() >= 0.0f &&
        distance + (point - listenerOrigin).Length() >= best + best * PATH_BOUND_MARGIN) {
        return;
    }
    visited.push_back(area);
    for (int i = 0; i < areaSource->NumPortalsInArea(area); i++) {
        const soundPortal_t& portal = areaSource->GetPortal(area, i);
        // A portal that blocks sound lengthens the path instead of closing it: with a setting of
        // 100, a 300-unit way through one such door counts as 400.
        const float extra = (portal.blockingBits & PORTAL_BLOCKS_SOUND) != 0 ? s_doorDistanceAdd.GetFloat() : 0.0f;
        const int next = portal.areas[0] == area ? portal.areas[1] : portal.areas[0];
        // Skipping areas already on this path prevents loops. An empty winding offers no crossing
        // point, and averaging it would divide by zero.
        if (std::find(visited.begin(), visited.end(), next) != visited.end() || portal.winding.empty()) {
            continue;
        }
        const zkVec3 dir = listenerOrigin - point;
        const float along = portal.normal * dir;
        zkVec3 crossing;
        // The line to the listener runs parallel to the portal's plane and never meets it, so the
        // winding's centre stands in.
        if (along == 0.0f) {
            crossing = zkVec3(0.0f, 0.0f, 0.0f);
            for (const zkVec3& v : portal.winding) {
                crossing += v;
            }
            crossing /= static_cast<float>(portal.winding.size());
        } else {
            // Intersects the line to the listener with the plane normal * p + dist = 0. For the
            // plane x = 10 (dist -10), a point at x = 4 and a listener at x = 24, the fraction is
            // 6 / 20 = 0.3 and the crossing lands at x = 10.
            crossing = point + dir * (-(portal.normal * point + portal.dist) / along);
            const size_t count = portal.winding.size();
            for (size_t v = 0; v < count; v++) {
                const zkVec3& from = portal.winding[v];
                const zkVec3& to = portal.winding[(v + 1) % count];
                // Lies in the portal's plane at right angles to the edge. The winding must run so
                // that this points outward, or points inside would be pushed away.
                zkVec3 edge = portal.normal.Cross(to - from);
                const float outside = (crossing - to) * edge;
                const float length = edge.Length();
                if (outside > 0.0f && length > 0.0f) {
                    // Moves the crossing back onto the edge's line. The squared length is needed
                    // because both `outside` and `edge` carry the edge's length: 3 units beyond an
                    // edge of length 2 gives 6 / 4 * 2 = 3. Repeated vertices have length 0 and
                    // are skipped.
                    crossing -= edge * (outside / (length * length));
                }
            }
        }
        TracePortalPath(depth + 1, visited, next, distance + (crossing - point).Length() + extra, crossing, emitter);
    }
    // Lets sibling branches pass through this area on another route.
    visited.pop_back();
}

void zkSoundWorldLocal::RemoveEmitterAt(int i) {
    // Released before its slot is overwritten. Removing 2 from a list of 0 to 5 then moves emitter
    // 5 into slot 2 and renumbers it, so indexes held for the moved emitter go stale.
    ReleaseEmitter(emitters[i]);
    const int last = emitters.Num() - 1;
    if (i != last) {
        emitters[i] = emitters[last];
        emitters[i]->SetIndex(i);
    }
    emitters.RemoveIndex(last);
}

void zkSoundWorldLocal::RemoveFreedEmitter(zkSoundEmitterLocal* emitter) {
    const int i = emitter->Index();
    // Acts only if the slot still holds this very emitter, and never on slot 0, the local emitter.
    if (i > 0 && i < emitters.Num() && emitters[i] == emitter) {
        RemoveEmitterAt(i);
    }
}

void zkSoundWorldLocal::RankChannel(zkEmitterChannel* channel, int voiceLimit) {
    const int score = ScoreOfLevel(channel->level);
    const int samples = channel->SampleChannels();
    int position = 0;
    // Loudest first; on equal scores the channel ranked earlier keeps its place.
    while (position < rankedCount && ranked[position].score >= score) {
        position++;
    }
    if (position == rankedCount &&
        (rankedCount >= MAX_RANKED - 1 || rankedSampleChannels + samples > MAX_SAMPLE_CHANNELS)) {
        channel->DropVoice();
        return;
    }
    // There is room to shift because each call leaves fewer than voiceLimit entries, at most 47 of
    // the 48 slots.
    for (int i = rankedCount; i > position; i--) {
        ranked[i] = ranked[i - 1];
    }
    ranked[position] = {channel, score, samples};
    rankedCount++;
    rankedSampleChannels += samples;
    // Trims from the quiet end, which may be the channel just inserted. The count stays below
    // voiceLimit, so a setting of 8 gives a limit of 9 and keeps 8. A two-channel sample entering
    // a full budget of 64 can push out two single-channel ones.
    while (rankedCount >= voiceLimit || rankedSampleChannels > MAX_SAMPLE_CHANNELS) {
        rankedCount--;
        ranked[rankedCount].channel->DropVoice();
        rankedSampleChannels -= ranked[rankedCount].sampleChannels;
    }
}

void zkSoundWorldLocal::ApplyCushion(int voiceLimit) {
    // With a limit of 33 and 4 cushion channels, the level of entry 29 becomes the target once
    // more than 29 are ranked. Channels near the cut are thereby faded before they lose their
    // voice.
    const int position = voiceLimit - s_cushionFadeChannels.GetInteger();
    float target = SOUND_SILENT_DB;
    // A cushion position outside the list sets no target.
    if (position >= 0 && rankedCount > position) {
        // Raised to silence first, then lowered to the limit: a limit set below silence wins.
        target = std::min(std::max(ranked[position].channel->level, SOUND_SILENT_DB), s_cushionFadeLimit.GetFloat());
    }
    const float step = s_cushionFadeRate.GetFloat() / UPDATES_PER_SECOND;
    // Moves one step toward the target without overshooting; a rate of 60 dB per second is 1 dB
    // per update.
    currentCushion = target > currentCushion ? std::min(target, currentCushion + step)
                                             : std::max(target, currentCushion - step);
    const float over = s_cushionFadeOver.GetFloat();
    for (int i = 0; i < rankedCount; i++) {
        float& v = ranked[i].channel->level;
        if (v <= currentCushion) {
            v = SOUND_SILENT_DB;
        } else if (over > 0.0f && v < currentCushion + over) {
            // Stretches the band just above the cushion down to silence. With a cushion of -40 and
            // a band of 10, a level of -35 lands halfway between SOUND_SILENT_DB and -30, while
            // levels from -30 up are unchanged, so there is no jump at either end.
            v = (v - currentCushion) / over * (currentCushion + over - SOUND_SILENT_DB) + SOUND_SILENT_DB;
        }
    }
    // Cleared here because RunMixPass sums the new amplitude straight after this call.
    shakeAmplitude = 0.0f;
}

void zkSoundWorldLocal::RunMixPass() {
    if (s_noSound.GetBool()) {
        return;
    }
    // A negative or oversized cvar never lets the ranking read outside its list.
    const int voiceLimit = std::clamp(s_maxEmitterChannels.GetInteger() + 1, 1, MAX_RANKED);
    rankedCount = 0;
    rankedSampleChannels = 0;
    const int now = GetSoundTime();
    // Runs backwards because RemoveEmitterAt fills the hole with the last emitter, which has then
    // been handled already; a forward loop would skip it.
    for (int i = emitters.Num() - 1; i >= 0; i--) {
        zkSoundEmitterLocal* emitter = emitters[i];
        if (emitter->ReapFinishedChannels(now)) {
            RemoveEmitterAt(i);
            continue;
        }
        emitter->PlaceForListener(now);
        for (int c = 0; c < emitter->NumChannels(); c++) {
            RankChannel(emitter->Channel(c), voiceLimit);
        }
    }
    ApplyCushion(voiceLimit);
    // Voices are driven only after all ranking is done, so channels that lost their place have
    // dropped theirs before the kept ones ask for new ones.
    for (int i = 0; i < rankedCount; i++) {
        zkEmitterChannel* channel = ranked[i].channel;
        channel->DriveVoice(0.0f, now);
        if (channel->voice != nullptr) {
            shakeAmplitude += channel->voice->Gain() * channel->parms.shakes * channel->amplitudeFactor;
        }
    }
    if (s_showVoices.GetBool()) {
        ShowVoiceReport();
    }
}

void zkSoundWorldLocal::ComposeVoiceReport(zkStr& report) {
    char line[VOICE_REPORT_LINE];
    zkStr::snPrintf(line, sizeof(line), "currentCushionDB: %5.1f  freeVoices: %i zombieVoices: %i buffers:%i/%i\n",
                    currentCushion, soundSystemLocal.Hardware().IdleCount(),
                    soundSystemLocal.Hardware().DrainingCount(), soundSystemLocal.ScratchUsedCount(),
                    soundSystemLocal.ScratchFreeCount());
    report = line;
    const auto sampleText = [](const zkSoundSample* sample, char* out, int size) {
        // Whole kilohertz, rounded down: 44100 Hz with two channels prints as 44khz*2.
        zkStr::snPrintf(out, size, "%ikhz*%i", static_cast<int>(sample->waveFormat.sampleRate / HZ_PER_KHZ),
                        static_cast<int>(sample->waveFormat.channels));
    };
    for (int i = 0; i < rankedCount; i++) {
        const zkEmitterChannel* channel = ranked[i].channel;
        zkStr::snPrintf(line, sizeof(line), "%5.1f db [%3i:%2i] %s", channel->level, channel->emitter->Index(),
                        channel->channelNumber, "");
        report += line;
        // A channel without a lead-in can be ranked too, as silent; its line ends here because
        // there is no sample to describe.
        if (channel->leadin == nullptr) {
            report += "\n";
            continue;
        }
        char leadin[VOICE_REPORT_LINE];
        sampleText(channel->leadin, leadin, sizeof(leadin));
        // The same sample in both roles is a plain loop and is named once.
        if (channel->loop == channel->leadin) {
            zkStr::snPrintf(line, sizeof(line), "%s <LOOPING> %s\n", leadin, channel->leadin->name.c_str());
        } else if (channel->loop != nullptr) {
            char loop[VOICE_REPORT_LINE];
            sampleText(channel->loop, loop, sizeof(loop));
            zkStr::snPrintf(line, sizeof(line), "%s %s | %s %s\n", leadin, channel->leadin->name.c_str(), loop,
                            channel->loop->name.c_str());
        } else {
            zkStr::snPrintf(line, sizeof(line), "%s %s\n", leadin, channel->leadin->name.c_str());
        }
        report += line;
    }
}

void zkSoundWorldLocal::ShowVoiceReport() {
    zkStr report;
    ComposeVoiceReport(report);
    // Printed when it changes, so a steady scene does not flood the console
    // at the update rate.
    if (report != lastVoiceReport) {
        // Passed as an argument, not as the format, so a percent sign in a sample name is printed
        // as it is.
        common->Printf("%s", report.c_str());
        lastVoiceReport = report;
    }
}
