// Sound kernels of the generic processor: decoded samples to 44.1 kHz
// floats, mixing of one fixed block of a voice into a two- or six-channel
// mix with linearly ramped volumes, and the float mix to 16-bit samples.
//
// Every mixing kernel processes exactly MIX_BLOCK_FRAMES frames; a count
// argument, where the interface has one, is not read. Volumes ramp by
// repeated addition of a per-frame step, so frame j uses
// lastV + j·step as the running sum produces it, not as a product.

#include "baselib/simd/SIMD_Generic.h"

#include <cstdint>

namespace {

constexpr int MIX_BLOCK_FRAMES = 4096;
// 2^-12: one frame's share of the volume change across a block.
constexpr float RAMP_STEP_SCALE = 1.0f / MIX_BLOCK_FRAMES;
// Float samples in the mix use the 16-bit scale.
constexpr float SAMPLE_SCALE = 32768.0f;
constexpr float SAMPLE16_MIN = -32768.0f;
constexpr float SAMPLE16_MAX = 32767.0f;

constexpr int RATE_11K = 11025;
constexpr int RATE_22K = 22050;
constexpr int RATE_44K = 44100;

// Zero-order hold: how often each source frame is repeated at 44.1 kHz; 0
// for a rate that is not converted.
int RepeatsFor(int rate) {
    switch (rate) {
        case RATE_11K: return 4;
        case RATE_22K: return 2;
        case RATE_44K: return 1;
        default: return 0;
    }
}

// The volumes of CHANNELS channels ramping from lastV towards currentV.
template <int CHANNELS>
class VolumeRamp {
public:
    VolumeRamp(const float* lastV, const float* currentV) {
        for (int c = 0; c < CHANNELS; c++) {
            volume[c] = lastV[c];
            step[c] = (currentV[c] - lastV[c]) * RAMP_STEP_SCALE;
        }
    }
    float operator[](int channel) const { return volume[channel]; }
    void NextFrame() {
        for (int c = 0; c < CHANNELS; c++) {
            volume[c] += step[c];
        }
    }

private:
    float volume[CHANNELS];
    float step[CHANNELS];
};

}  // namespace

void zkSIMD_Generic::UpsamplePcm16To44k(float* dest, const short* src, const int numSamples, const int rate,
                                        const int numChannels) {
    const int repeats = RepeatsFor(rate);
    if (repeats == 0) {
        return;
    }
    if (repeats == 1) {
        for (int i = 0; i < numSamples; i++) {
            dest[i] = src[i];
        }
        return;
    }
    // A frame is one value for mono, a left/right pair for every other count.
    const int frameSize = numChannels == 1 ? 1 : 2;
    for (int i = 0; i + frameSize <= numSamples; i += frameSize) {
        for (int r = 0; r < repeats; r++) {
            for (int c = 0; c < frameSize; c++) {
                *dest++ = src[i + c];
            }
        }
    }
}

void zkSIMD_Generic::UpsampleFloatTo44k(float* dest, const float* const* src, const int numSamples, const int rate,
                                        const int numChannels) {
    const int repeats = RepeatsFor(rate);
    if (repeats == 0) {
        return;
    }
    if (numChannels == 1) {
        for (int i = 0; i < numSamples; i++) {
            const float value = src[0][i] * SAMPLE_SCALE;
            for (int r = 0; r < repeats; r++) {
                *dest++ = value;
            }
        }
        return;
    }
    for (int i = 0; i < numSamples / 2; i++) {
        const float left = src[0][i] * SAMPLE_SCALE;
        const float right = src[1][i] * SAMPLE_SCALE;
        for (int r = 0; r < repeats; r++) {
            *dest++ = left;
            *dest++ = right;
        }
    }
}

void zkSIMD_Generic::MixTwoSpeakerMono(float* mixBuffer, const float* samples, const int /*numSamples*/,
                                       const float lastV[2], const float currentV[2]) {
    VolumeRamp<2> volume(lastV, currentV);
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        mixBuffer[j * 2 + 0] += volume[0] * samples[j];
        mixBuffer[j * 2 + 1] += volume[1] * samples[j];
        volume.NextFrame();
    }
}

void zkSIMD_Generic::MixTwoSpeakerAdd(float* mixBuffer, const float* samples) {
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        mixBuffer[j * 2 + 0] += samples[j];
        mixBuffer[j * 2 + 1] += samples[j];
    }
}

void zkSIMD_Generic::MixTwoSpeakerStereo(float* mixBuffer, const float* samples, const int /*numSamples*/,
                                         const float lastV[2], const float currentV[2]) {
    VolumeRamp<2> volume(lastV, currentV);
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        mixBuffer[j * 2 + 0] += volume[0] * samples[j * 2 + 0];
        mixBuffer[j * 2 + 1] += volume[1] * samples[j * 2 + 1];
        volume.NextFrame();
    }
}

void zkSIMD_Generic::MixSixSpeakerMono(float* mixBuffer, const float* samples, const int /*numSamples*/,
                                       const float lastV[6], const float currentV[6]) {
    VolumeRamp<6> volume(lastV, currentV);
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        for (int c = 0; c < 6; c++) {
            mixBuffer[j * 6 + c] += volume[c] * samples[j];
        }
        volume.NextFrame();
    }
}

void zkSIMD_Generic::MixSixSpeakerAdd(float* mixBuffer, const float* samples) {
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        mixBuffer[j * 6 + 0] += samples[j];
        mixBuffer[j * 6 + 1] += samples[j];
    }
}

void zkSIMD_Generic::MixSixSpeakerStereo(float* mixBuffer, const float* samples, const int /*numSamples*/,
                                         const float lastV[6], const float currentV[6]) {
    // Channels 1 and 5 take the right sample, all others the left.
    constexpr bool RIGHT_CHANNEL[6] = {false, true, false, false, false, true};
    VolumeRamp<6> volume(lastV, currentV);
    for (int j = 0; j < MIX_BLOCK_FRAMES; j++) {
        const float left = samples[j * 2 + 0];
        const float right = samples[j * 2 + 1];
        for (int c = 0; c < 6; c++) {
            mixBuffer[j * 6 + c] += volume[c] * (RIGHT_CHANNEL[c] ? right : left);
        }
        volume.NextFrame();
    }
}

void zkSIMD_Generic::MixToSamples16(short* samples, const float* mixBuffer, const int numSamples) {
    for (int i = 0; i < numSamples; i++) {
        const float value = mixBuffer[i];
        if (value <= SAMPLE16_MIN) {
            samples[i] = INT16_MIN;
        } else if (value >= SAMPLE16_MAX) {
            samples[i] = INT16_MAX;
        } else if (value == value) {
            samples[i] = static_cast<short>(value);
        } else {
            // A NaN has no integer value; silence is the safe sample.
            samples[i] = 0;
        }
    }
}
