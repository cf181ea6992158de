#ifndef SOUND_SAMPLEDECODERS_H
#define SOUND_SAMPLEDECODERS_H

// The pure decoders behind the sample loader: Microsoft ADPCM blocks and the
// DPCM audio chunks of RoQ videos to interleaved 16-bit PCM. They work on
// bytes already in memory and never read past them, so the fuzz targets and
// the benchmark call them directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/WavReader.h"

// Why an ADPCM format cannot be decoded, or null when it can: a block must
// hold its header and its nibbles, and the nibble count must be even.
const char* CheckAdpcmFormat(const waveFormat_t& format);

// Decodes every whole block of `data`; a trailing partial block is dropped.
// The format must have passed CheckAdpcmFormat.
void DecodeAdpcm(const waveFormat_t& format, const uint8_t* data, size_t bytes, std::vector<int16_t>& out);

enum class roqAudioResult_t {
    NOT_ROQ,      // too short, or the first chunk is not a RoQ header
    NO_AUDIO,     // no audio chunk produced a sample
    MIXED,        // mono and stereo chunks in one file
    DECODED,
};

// RoQ audio is always 16-bit at this rate.
constexpr int ROQ_AUDIO_RATE = 22050;

// Decodes the audio chunks of a whole RoQ file; `channels` is 1 or 2 when decoded.
roqAudioResult_t DecodeRoQAudio(const uint8_t* file, size_t size, std::vector<int16_t>& out, int& channels);

// The built-in tone of samples that have no file data: 4096 mono samples.
constexpr int DEFAULT_TONE_SAMPLES = 4096;
constexpr int DEFAULT_TONE_RATE = 22050;
void MakeDefaultTone(std::vector<int16_t>& out);

#endif
