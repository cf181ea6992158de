#ifndef SOUND_SOUNDFADE_H
#define SOUND_SOUNDFADE_H

// Level fades on the world clock: a linear ramp between two levels, or a
// window in which a second level applies (the profanity bleep). Channels
// carry one; a world carries a master fade, one per sound class and the
// fade-in after unpausing.

#include "sound/SoundShader.h"

struct classFade_t {
    int startTime = 0;  // world ms
    int endTime = 0;
    float startLevel = 0.0f;  // dB
    float endLevel = 0.0f;
    bool window = false;

    float LevelAt(int time) const;
    // A request for the level a running ramp already heads to leaves it alone.
    void RampTo(float toDB, int durationMs, int now);
    void SetLevel(float dB);
    void Reset() { *this = classFade_t(); }
};

// Spans on the world clock (fade lengths, bleep windows, subtitle delays)
// in ms from seconds, truncated and held within this many ms of 0; and the
// time a span after another, held within an int, so that no length a
// shader, a stream or a caller gives can overflow the clock.
constexpr int MAX_CLOCK_SPAN_MS = 1 << 30;
int SecondsToClockMs(float seconds);
int ClockAfter(int time, int spanMs);

// Non-zero override fields replace the base's; flags are or-ed. An override
// can therefore never set a field back to 0.
void MergeSoundParms(const soundParms_t& base, const soundParms_t* override, soundParms_t& out);

// A parameter block with every field 0: no override anywhere.
soundParms_t ZeroSoundParms();

// Decibels of a linear gain: 6 dB per doubling, -60 for a gain of 0 or less.
float SoundScaleToDb(float scale);

#endif
