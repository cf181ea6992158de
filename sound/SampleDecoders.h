#ifndef SOUND_SAMPLEDECODERS_H
#define SOUND_SAMPLEDECODERS_H

// The pure decoders behind the sample loader: Microsoft ADPCM blocks, the
// DPCM audio chunks of RoQ videos and (through stb_vorbis) Ogg Vorbis files
// to interleaved 16-bit PCM. They work on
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

enum class oggResult_t {
    NOT_VORBIS,  // the decoder does not open it as an Ogg Vorbis stream
    NO_FRAMES,   // it opens, but no frame decodes
    TOO_LARGE,   // the decoded data would pass the byte limit
    DECODED,
};

// The most decoded bytes one sample holds: its byte count is an int, as are
// the sizes OpenAL takes. A small compressed file can decode to far more,
// so the decoder stops at the limit instead of wrapping int sizes.
constexpr int64_t MAX_SAMPLE_BYTES = INT32_MAX;

// Decodes a whole Ogg Vorbis file to interleaved 16-bit PCM, frame by frame,
// stopping with TOO_LARGE before out would hold more than maxBytes.
oggResult_t DecodeOggVorbis(const uint8_t* file, size_t size, int64_t maxBytes, std::vector<int16_t>& out,
                            int& channels, int& rate);

// The built-in tone of samples that have no file data: 4096 mono samples.
constexpr int DEFAULT_TONE_SAMPLES = 4096;
constexpr int DEFAULT_TONE_RATE = 22050;
void MakeDefaultTone(std::vector<int16_t>& out);

#endif
