#ifndef SOUND_DECIBELS_H
#define SOUND_DECIBELS_H

// The sound system's decibel scale, shared by the mixer, the fades, the
// hardware layer, the emitters and the game: 6 dB doubles the gain, and a
// level at or below -60 dB is silence.
constexpr float SOUND_SILENT_DB = -60.0f;
constexpr float SOUND_DB_PER_DOUBLING = 6.0f;
// Decibels per unit of natural logarithm: 6 dB per doubling over ln 2.
constexpr float SOUND_DB_PER_NATURAL_LOG = 8.65617f;

#endif
