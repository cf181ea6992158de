// Fades and the merging of sound parameters.

#include "sound/SoundFade.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "sound/Decibels.h"

namespace {


// An override of 0 counts as unset, so merging 0 over a base of 2.5 gives 2.5.
float MergeFloat(float base, float override) {
    return override != 0.0f ? override : base;
}

int MergeInt(int base, int override) {
    return override != 0 ? override : base;
}

}  // namespace

// A window answers endLevel from startTime to endTime, both ends included, and startLevel on
// either side. A ramp runs from one level to the other.
float classFade_t::LevelAt(int time) const {
    if (window) {
        return time >= startTime && time <= endTime ? endLevel : startLevel;
    }
    // Times a saved stream carries can lie further apart than an int spans.
    const int64_t span = int64_t{endTime} - startTime;
    // Tested before the start time so that a level fixed by SetLevel, whose times are both 0,
    // holds even at negative times. It also keeps the division below from seeing a span of 0.
    if (span <= 0 || time >= endTime) {
        return endLevel;
    }
    if (time <= startTime) {
        return startLevel;
    }
    // From 0 dB to -60 dB over 1000 ms, 250 ms in: 0 + 250 * -60 / 1000 = -15 dB.
    return startLevel +
           static_cast<float>(int64_t{time} - startTime) * (endLevel - startLevel) / static_cast<float>(span);
}

void classFade_t::RampTo(float toDB, int durationMs, int now) {
    // A caller that repeats its request every frame would otherwise push the
    // end time back each frame and never arrive: a running ramp to the same
    // level is left alone.
    const int end = ClockAfter(now, durationMs);
    // Comparing the end times also catches an instant request repeated in the same millisecond,
    // whose end is no longer later than now.
    if (!window && endLevel == toDB && (endTime == end || endTime > now)) {
        return;
    }
    // Must come first: LevelAt reads the fields overwritten below. Starting from the current level
    // lets a new ramp take over a running one without a jump.
    startLevel = LevelAt(now);
    startTime = now;
    endTime = end;
    endLevel = toDB;
    window = false;
}

void classFade_t::SetLevel(float dB) {
    startTime = endTime = 0;
    startLevel = endLevel = dB;
    window = false;
}

int SecondsToClockMs(float seconds) {
    const float ms = seconds * MS_PER_SECOND;
    // clamp would pass a NaN through, and converting that to int is undefined.
    if (std::isnan(ms)) {
        return 0;
    }
    const float limit = static_cast<float>(MAX_CLOCK_SPAN_MS);
    return static_cast<int>(std::clamp(ms, -limit, limit));
}

int ClockAfter(int time, int spanMs) {
    return ClampToInt(int64_t{time} + spanMs);
}

// Each output field depends only on the same field of the inputs, so out may be the same block as
// base.
void MergeSoundParms(const soundParms_t& base, const soundParms_t* override, soundParms_t& out) {
    if (override == nullptr) {
        out = base;
        return;
    }
    out.minDistance = MergeFloat(base.minDistance, override->minDistance);
    out.maxDistance = MergeFloat(base.maxDistance, override->maxDistance);
    out.volume = MergeFloat(base.volume, override->volume);
    out.shakes = MergeFloat(base.shakes, override->shakes);
    out.soundShaderFlags = base.soundShaderFlags | override->soundShaderFlags;
    out.soundClass = MergeInt(base.soundClass, override->soundClass);
    out.subtitleIndex = MergeInt(base.subtitleIndex, override->subtitleIndex);
    out.bleepEntry = MergeInt(base.bleepEntry, override->bleepEntry);
    out.bleepStart = MergeFloat(base.bleepStart, override->bleepStart);
    out.bleepDuration = MergeFloat(base.bleepDuration, override->bleepDuration);
    out.frequencyShift = MergeFloat(base.frequencyShift, override->frequencyShift);
    out.wetLevel = MergeFloat(base.wetLevel, override->wetLevel);
    out.dryLevel = MergeFloat(base.dryLevel, override->dryLevel);
}

float SoundScaleToDb(float scale) {
    if (scale <= 0.0f) {
        return SOUND_SILENT_DB;
    }
    return std::log(scale) * SOUND_DB_PER_NATURAL_LOG;
}

soundParms_t ZeroSoundParms() {
    return soundParms_t{0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}
