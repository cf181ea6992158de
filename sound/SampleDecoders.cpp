/*
 * Turns compressed audio already in memory into interleaved 16-bit PCM in a vector the caller
 * owns, and can fill such a vector with a plain sine tone instead. ADPCM takes two steps: the
 * format is checked first, because the block decoder relies on that check for its divisor, its
 * two-channel state and the bytes it reads. Each ADPCM block then decodes on its own, since its
 * header carries the whole predictor state. The RoQ and Vorbis decoders walk a complete file and
 * report through a result enum. Nothing is kept between calls.
 */
#include "sound/SampleDecoders.h"

#include <algorithm>
#include <climits>
#include <cmath>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "renderer/cinematic/RoQFormat.h"

namespace {

// One predictor index byte, a two-byte delta and two two-byte starting samples: 1 + 2 + 2 + 2.
constexpr int ADPCM_HEADER_BYTES_PER_CHANNEL = 7;
constexpr int ADPCM_MAX_PREDICTOR = ADPCM_COEFFICIENT_PAIRS - 1;
// The delta is scaled by a factor after each nibble, so one that truncated to 0 could never grow
// again; this floor prevents that.
constexpr int ADPCM_MIN_DELTA = 16;
// Keeps the delta's growth inside 32 bits on hostile data.
constexpr int64_t ADPCM_MAX_DELTA = INT_MAX / 768;
// Factors in 256ths, indexed by the raw nibble before its sign is taken. Codes near zero shrink
// the step and large ones grow it: a delta of 100 becomes 100 * 230 / 256 = 89 after nibble 0, and
// 239 after nibble 7.
constexpr int ADPCM_ADAPTATION[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                      768, 614, 512, 409, 307, 230, 230, 230};

constexpr size_t CHUNK_HEADER_BYTES = ROQ_CHUNK_HEADER_BYTES;
constexpr size_t ROQ_MIN_FILE_BYTES = 16;
// Only the low 24 bits of the four-byte size field count; the top byte is ignored.
constexpr uint32_t ROQ_SIZE_MASK = 0xFFFFFF;

// A Vorbis frame holds at most this many samples per channel.
constexpr size_t OGG_MAX_FRAME_SAMPLES = 4096;

constexpr int DEFAULT_TONE_PERIOD = 64;
constexpr double DEFAULT_TONE_AMPLITUDE = 16384.0;

int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, SHRT_MIN, SHRT_MAX));
}

// Little-endian whatever the host; the cast restores the sign, so FF FF reads as -1.
int16_t ReadS16(const uint8_t* bytes) {
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

// The running state of one channel. It is reloaded from each block's header, so an error in one
// block does not spread to the next.
struct adpcmChannel_t {
    int coef1;
    int coef2;
    int64_t delta;
    int sample1;  // the most recent sample
    int sample2;
};

// Predicts from the last two samples, then corrects by the signed nibble times the delta. With
// samples 1000 and 900, coefficients 512 and -256 and a delta of 100, the prediction is 281600 >>
// 8 = 1100; nibble 15 means -1, so the result is 1000 and the delta drops to 89.
int16_t DecodeNibble(adpcmChannel_t& channel, int nibble) {
    const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    // The coefficients are fixed point with 8 fraction bits; the shift rounds
    // toward minus infinity as the encoders' own predictors do (a division
    // rounding toward zero drifts from them by up to tens of steps).
    const int64_t prediction = (static_cast<int64_t>(channel.sample1) * channel.coef1 +
                                static_cast<int64_t>(channel.sample2) * channel.coef2) >> 8;
    const int16_t sample = Clamp16(prediction + signedNibble * channel.delta);
    // The history takes the clamped sample, the same value that is output, and the older slot must
    // be filled before the newer is overwritten.
    channel.sample2 = channel.sample1;
    channel.sample1 = sample;
    channel.delta = std::clamp<int64_t>(channel.delta * ADPCM_ADAPTATION[nibble] / 256, ADPCM_MIN_DELTA,
                                        ADPCM_MAX_DELTA);
    return sample;
}

// The header stores each field for all channels before the next field. In stereo the predictors
// are bytes 0-1, the deltas 2-5, the newer samples 6-9 and the older ones 10-13.
void DecodeAdpcmBlock(const waveFormat_t& format, const uint8_t* block, int16_t* out) {
    const int channels = format.channels;
    const int samplesPerBlock = WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET);
    adpcmChannel_t state[2];
    for (int c = 0; c < channels; c++) {
        // The index is a byte from the data and can be as high as 255; capping it keeps the read
        // within the coefficient pairs, which lie 4 bytes apart.
        const int predictor = std::min<int>(block[c], ADPCM_MAX_PREDICTOR);
        state[c].coef1 = static_cast<int16_t>(WaveFormatU16(format, ADPCM_COEFFICIENTS_OFFSET + predictor * 4));
        state[c].coef2 = static_cast<int16_t>(WaveFormatU16(format, ADPCM_COEFFICIENTS_OFFSET + predictor * 4 + 2));
        state[c].delta = ReadS16(block + channels + c * 2);
        state[c].sample1 = ReadS16(block + channels * 3 + c * 2);
        state[c].sample2 = ReadS16(block + channels * 5 + c * 2);
        // The header's two samples are output too, the older one first, although it is stored
        // last.
        out[c] = static_cast<int16_t>(state[c].sample2);
        out[channels + c] = static_cast<int16_t>(state[c].sample1);
    }
    // The nibble count is even: each byte holds a high nibble for channel 0
    // and a low nibble for the last channel (the same one in mono).
    const uint8_t* nibbles = block + ADPCM_HEADER_BYTES_PER_CHANNEL * channels;
    const int byteCount = (samplesPerBlock - 2) * channels / 2;
    int16_t* write = out + 2 * channels;
    adpcmChannel_t& first = state[0];
    adpcmChannel_t& last = state[channels - 1];
    // In mono both references name the same state, so the high nibble must be decoded before the
    // low one.
    for (int i = 0; i < byteCount; i++) {
        write[2 * i] = DecodeNibble(first, nibbles[i] >> 4);
        write[2 * i + 1] = DecodeNibble(last, nibbles[i] & 0x0F);
    }
}

}  // namespace

const char* CheckAdpcmFormat(const waveFormat_t& format) {
    const int64_t channels = format.channels;
    const int64_t samplesPerBlock = WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET);
    if (channels < 1 || channels > 2) {
        return "Unsupported number of channels in ADPCM file";
    }
    // The header alone supplies two samples, hence the minimum. The parity test can only fail in
    // mono, as stereo uses a whole byte per sample pair.
    if (samplesPerBlock < 2 || ((samplesPerBlock - 2) * channels) % 2 != 0) {
        return "Invalid samples per block in ADPCM file";
    }
    // Stereo with 500 samples per block needs 14 + 498 = 512 bytes. A larger block is accepted,
    // and its surplus bytes are skipped.
    const int64_t needed = ADPCM_HEADER_BYTES_PER_CHANNEL * channels + (samplesPerBlock - 2) * channels / 2;
    if (format.blockAlign == 0 || format.blockAlign < needed) {
        return "Block alignment too small for ADPCM block";
    }
    return nullptr;
}

// Replaces what `out` held. With 256-byte mono blocks of 500 samples, 1000 bytes give 3 blocks and
// 1500 values, and the last 232 bytes are unused.
void DecodeAdpcm(const waveFormat_t& format, const uint8_t* data, size_t bytes, std::vector<int16_t>& out) {
    const size_t blocks = bytes / format.blockAlign;
    const size_t samplesPerBlock = static_cast<size_t>(WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET)) *
                                   format.channels;
    out.assign(blocks * samplesPerBlock, 0);
    for (size_t b = 0; b < blocks; b++) {
        DecodeAdpcmBlock(format, data + b * format.blockAlign, out.data() + b * samplesPerBlock);
    }
}

// On MIXED, `out` still holds the samples decoded before the conflicting chunk, so callers must go
// by the result and not by whether `out` is empty.
roqAudioResult_t DecodeRoQAudio(const uint8_t* file, size_t size, std::vector<int16_t>& out, int& channels) {
    out.clear();
    channels = 0;
    if (size < ROQ_MIN_FILE_BYTES || (file[0] | (file[1] << 8)) != ROQ_FILE_ID) {
        return roqAudioResult_t::NOT_ROQ;
    }
    size_t position = CHUNK_HEADER_BYTES;
    // `position` never passes `size`, so this unsigned subtraction cannot wrap.
    while (size - position >= CHUNK_HEADER_BYTES) {
        const uint8_t* header = file + position;
        const uint16_t id = static_cast<uint16_t>(header[0] | (header[1] << 8));
        const uint32_t chunkSize = (header[2] | (header[3] << 8) | (header[4] << 16) |
                                    (static_cast<uint32_t>(header[5]) << 24)) & ROQ_SIZE_MASK;
        const uint16_t argument = static_cast<uint16_t>(header[6] | (header[7] << 8));
        position += CHUNK_HEADER_BYTES;
        // A chunk cut off by the end of the file is dropped whole, and the samples before it are
        // kept.
        if (chunkSize > size - position) {
            break;
        }
        const uint8_t* data = file + position;
        position += chunkSize;
        if (id != ROQ_SOUND_MONO && id != ROQ_SOUND_STEREO) {
            continue;
        }
        const int chunkChannels = id == ROQ_SOUND_MONO ? 1 : 2;
        if (channels != 0 && channels != chunkChannels) {
            return roqAudioResult_t::MIXED;
        }
        channels = chunkChannels;
        // Each chunk restarts the predictors from its argument. Mono uses all 16 bits; stereo
        // takes one high byte per channel, so 0x12FE starts channel 0 at 4608 and channel 1 at
        // -512.
        int predictor[2] = {static_cast<int16_t>(argument), 0};
        if (channels == 2) {
            predictor[0] = static_cast<int16_t>(argument & 0xFF00);
            predictor[1] = static_cast<int16_t>((argument & 0xFF) << 8);
        }
        // An odd last byte in a stereo chunk is left out, or the channels would swap places in all
        // later output.
        const uint32_t used = channels == 2 ? chunkSize & ~1u : chunkSize;
        for (uint32_t i = 0; i < used; i++) {
            const uint8_t b = data[i];
            // The low seven bits are squared and the top bit is the sign: 0x83 steps by -9.
            const int step = (b & 0x7F) * (b & 0x7F);
            int& current = predictor[i % channels];
            current = Clamp16(current + ((b & 0x80) != 0 ? -step : step));
            out.push_back(static_cast<int16_t>(current));
        }
    }
    return out.empty() ? roqAudioResult_t::NO_AUDIO : roqAudioResult_t::DECODED;
}

// `channels` and `rate` are written only once the stream opens. After any result but DECODED,
// `out` is empty. Each exit past the open must close the decoder.
oggResult_t DecodeOggVorbis(const uint8_t* file, size_t size, int64_t maxBytes, std::vector<int16_t>& out,
                            int& channels, int& rate) {
    out.clear();
    if (size > INT_MAX) {
        return oggResult_t::NOT_VORBIS;
    }
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(file, static_cast<int>(size), &error, nullptr);
    if (decoder == nullptr) {
        return oggResult_t::NOT_VORBIS;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    channels = info.channels;
    rate = static_cast<int>(info.sample_rate);
    if (channels <= 0) {
        stb_vorbis_close(decoder);
        return oggResult_t::NOT_VORBIS;
    }
    std::vector<int16_t> frame(static_cast<size_t>(channels) * OGG_MAX_FRAME_SAMPLES);
    oggResult_t result = oggResult_t::DECODED;
    for (;;) {
        const int frames = stb_vorbis_get_frame_short_interleaved(decoder, channels, frame.data(),
                                                                  static_cast<int>(frame.size()));
        if (frames <= 0) {
            break;
        }
        const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(channels);
        // Tested before the insert, so `out` never exceeds the limit: a stereo frame of 1024
        // counts as 2048 values, or 4096 bytes.
        if (static_cast<int64_t>((out.size() + values) * sizeof(int16_t)) > maxBytes) {
            result = oggResult_t::TOO_LARGE;
            break;
        }
        out.insert(out.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(values));
    }
    stb_vorbis_close(decoder);
    if (result == oggResult_t::DECODED && out.empty()) {
        result = oggResult_t::NO_FRAMES;
    }
    if (result != oggResult_t::DECODED) {
        out.clear();
    }
    return result;
}

// Each computed value is written twice, with one cycle per 64 samples, about 345 Hz at the default
// rate. The 4096 samples hold exactly 64 cycles, so the tone joins up with itself when looped.
void MakeDefaultTone(std::vector<int16_t>& out) {
    out.assign(DEFAULT_TONE_SAMPLES, 0);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < DEFAULT_TONE_SAMPLES; i += 2) {
        const double phase = 2.0 * pi * i / DEFAULT_TONE_PERIOD;
        const int16_t value = static_cast<int16_t>(std::sin(phase) * DEFAULT_TONE_AMPLITUDE);
        out[i] = value;
        out[i + 1] = value;
    }
}
