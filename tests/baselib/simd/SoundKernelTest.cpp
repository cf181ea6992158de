// The sound kernels: fixed 4096-frame mix blocks with volumes ramped by
// repeated addition, zero-order-hold upsampling, and the conversion of the
// float mix to 16-bit samples with truncation toward zero.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/simd/KernelTestRandom.h"
#include "tests/baselib/simd/ProcessorScope.h"

namespace {

// Feeds generated or hand-picked sound data to the kernels behind simdProcessor and compares the
// output with values from scalar loops or written out by hand. The ramped mixer test copies the
// generated mix before the call, applies the volumes from Ramps to the copy and compares bit for
// bit, so a kernel has to round in the same order as the scalar code. Guard values behind several
// outputs reveal writes past the end. The fixture holds a processor scope for the length of a
// test, and the tests reach the kernels through simd().
constexpr int FRAMES = 4096;
// Floats behind the last frame that a mixer must leave alone. They belong to the compared vectors,
// so ExpectSameMix checks them along with the mix.
constexpr int GUARD = 16;
constexpr float GUARD_VALUE = -777.0f;

// A mix buffer of `channels` x 4096 floats from the generator, followed by
// guard values.
std::vector<float> MixBuffer(int channels, zkKernelTestRandom& random) {
    std::vector<float> mix(static_cast<size_t>(channels * FRAMES + GUARD), GUARD_VALUE);
    for (int i = 0; i < channels * FRAMES; i++) {
        // The mix starts with generated values instead of zeros, so a kernel that stored its
        // result rather than adding it would fail the comparison.
        mix[i] = random.NextSignedFloat() * 1000.0f;
    }
    return mix;
}

// `count` is the number of floats over all channels, so a stereo caller passes 2 * FRAMES.
std::vector<float> Samples(int count, zkKernelTestRandom& random) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (float& s : samples) {
        s = random.NextSignedFloat() * 32768.0f;
    }
    return samples;
}

// Per channel: the volume of every frame, from lastV by repeated addition of
// (currentV - lastV) / 4096.
std::vector<std::vector<float>> Ramps(const float* lastV, const float* currentV, int channels) {
    std::vector<std::vector<float>> ramps(static_cast<size_t>(channels));
    for (int c = 0; c < channels; c++) {
        // 1/4096 is a power of two, so for volumes of ordinary size the scaling is exact and only
        // the subtraction can round.
        const float step = (currentV[c] - lastV[c]) * (1.0f / 4096.0f);
        float volume = lastV[c];
        for (int j = 0; j < FRAMES; j++) {
            // Stored before the step is added: frame 0 gets exactly lastV, and the last frame
            // stays one step short of currentV. Swapping the two lines would shift the ramp by a
            // frame.
            ramps[c].push_back(volume);
            volume = volume + step;
        }
    }
    return ramps;
}

// Stops at the first differing value, which keeps a broken kernel from printing thousands of
// failures. A failed ASSERT returns from this helper only, so the calling test goes on, for
// instance with its next mixer. The size check comes first because the loop indexes both vectors
// with one bound.
void ExpectSameMix(const std::vector<float>& expected, const std::vector<float>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) {
        ASSERT_TRUE(SameFloatBits(expected[i], actual[i])) << what << " value " << i;
    }
}

// googletest builds a new fixture for each test, so the processor scope is entered before the test
// body and left after it.
class SoundKernelTest : public testing::Test {
protected:
    zkProcessorScope processor;
    zkSIMDProcessor& simd() { return *simdProcessor; }
};

// ---------------------------------------------------------------------------
// Mixing.

TEST_F(SoundKernelTest, ConstantVolumesScaleEveryFrame) {
    const std::vector<float> ones(FRAMES, 1.0f);
    std::vector<float> mix(2 * FRAMES + GUARD, GUARD_VALUE);
    for (int i = 0; i < 2 * FRAMES; i++) {
        mix[i] = 10.0f;
    }
    const float volume[2] = {1.0f, 0.5f};
    // Passing the same array as last and current volume makes the step zero. Left becomes 10 + 1 *
    // 1.0 = 11 and right 10 + 1 * 0.5 = 10.5; these are exact in float, so plain equality is
    // enough.
    simd().MixTwoSpeakerMono(mix.data(), ones.data(), FRAMES, volume, volume);
    for (int j = 0; j < FRAMES; j++) {
        ASSERT_EQ(mix[j * 2], 11.0f) << "frame " << j;
        ASSERT_EQ(mix[j * 2 + 1], 10.5f) << "frame " << j;
    }
    EXPECT_EQ(mix[2 * FRAMES], GUARD_VALUE);
}

TEST_F(SoundKernelTest, RampRisesFromTheLastVolumeTowardsTheCurrentOne) {
    const std::vector<float> ones(FRAMES, 1.0f);
    std::vector<float> mix(2 * FRAMES, 0.0f);
    const float lastV[2] = {0.0f, 0.0f};
    const float currentV[2] = {1.0f, 1.0f};
    simd().MixTwoSpeakerMono(mix.data(), ones.data(), FRAMES, lastV, currentV);
    EXPECT_EQ(mix[0], 0.0f);
    EXPECT_EQ(mix[1], 0.0f);
    // The step 1/4096 and its multiples up to 4095/4096 are exact in float, so this running sum
    // has no rounding error. The full volume 1.0 is not reached inside the block.
    EXPECT_EQ(mix[2 * 4095], 4095.0f / 4096.0f);
    EXPECT_EQ(mix[2 * 4095 + 1], 4095.0f / 4096.0f);
}

TEST_F(SoundKernelTest, RampIsARunningSumNotAProduct) {
    // With a step that is not a power of two the running sum drifts away from
    // lastV + j * step; the kernel must follow the sum.
    const std::vector<float> ones(FRAMES, 1.0f);
    // With a zero mix and samples of 1.0 the output is the volume itself, which lets the ramp be
    // compared directly.
    std::vector<float> mix(2 * FRAMES, 0.0f);
    const float lastV[2] = {0.1f, 0.9f};
    const float currentV[2] = {0.7f, 0.3f};
    simd().MixTwoSpeakerMono(mix.data(), ones.data(), FRAMES, lastV, currentV);
    const auto ramps = Ramps(lastV, currentV, 2);
    int differsFromProduct = 0;
    for (int j = 0; j < FRAMES; j++) {
        for (int c = 0; c < 2; c++) {
            ASSERT_TRUE(SameFloatBits(ramps[c][j], mix[j * 2 + c])) << "frame " << j << " channel " << c;
            const float step = (currentV[c] - lastV[c]) * (1.0f / 4096.0f);
            // The comparison adds 1 for each value where the product form differs. If none did, a
            // kernel using the product would pass the check above, hence the final expectation.
            differsFromProduct += mix[j * 2 + c] != lastV[c] + static_cast<float>(j) * step;
        }
    }
    EXPECT_GT(differsFromProduct, 0) << "the data must tell a running sum from a product";
}

enum class Mixer { TWO_MONO, TWO_STEREO, SIX_MONO, SIX_STEREO };

TEST_F(SoundKernelTest, RampedMixersMatchTheirDefinitions) {
    const struct {
        Mixer mixer;
        int channels;
        int sampleChannels;
        const char* name;
    } mixers[] = {
        {Mixer::TWO_MONO, 2, 1, "MixTwoSpeakerMono"},
        {Mixer::TWO_STEREO, 2, 2, "MixTwoSpeakerStereo"},
        {Mixer::SIX_MONO, 6, 1, "MixSixSpeakerMono"},
        {Mixer::SIX_STEREO, 6, 2, "MixSixSpeakerStereo"},
    };
    // Channels 1 and 5 of a six-channel mix take the right sample.
    const int sixStereoSource[6] = {0, 1, 0, 0, 0, 1};
    for (const auto& m : mixers) {
        // A new generator for each mixer keeps the data of one case independent of the cases
        // before it.
        zkKernelTestRandom random;
        std::vector<float> mix = MixBuffer(m.channels, random);
        const std::vector<float> samples = Samples(FRAMES * m.sampleChannels, random);
        float lastV[6];
        float currentV[6];
        for (int c = 0; c < 6; c++) {
            lastV[c] = random.NextFloat();
            currentV[c] = random.NextFloat();
        }

        std::vector<float> expected = mix;
        const auto ramps = Ramps(lastV, currentV, m.channels);
        for (int j = 0; j < FRAMES; j++) {
            for (int c = 0; c < m.channels; c++) {
                int source = j;
                if (m.sampleChannels == 2) {
                    // Index into the interleaved left/right samples. For frame 10, channel 5 of a
                    // six-channel mix reads 10 * 2 + 1 = 21 and channel 3 reads 20; with mono
                    // samples, each channel of that frame reads sample 10.
                    source = j * 2 + (m.channels == 2 ? c : sixStereoSource[c]);
                }
                expected[j * m.channels + c] += ramps[c][j] * samples[source];
            }
        }

        // The sample count is not read: the block is always 4096 frames.
        switch (m.mixer) {
            case Mixer::TWO_MONO: simd().MixTwoSpeakerMono(mix.data(), samples.data(), 0, lastV, currentV); break;
            case Mixer::TWO_STEREO: simd().MixTwoSpeakerStereo(mix.data(), samples.data(), -1, lastV, currentV); break;
            case Mixer::SIX_MONO: simd().MixSixSpeakerMono(mix.data(), samples.data(), 17, lastV, currentV); break;
            case Mixer::SIX_STEREO: simd().MixSixSpeakerStereo(mix.data(), samples.data(), 0, lastV, currentV); break;
        }
        ExpectSameMix(expected, mix, m.name);
    }
}

TEST_F(SoundKernelTest, SixSpeakerStereoSpreadsLeftAndRight) {
    std::vector<float> samples(2 * FRAMES);
    for (int j = 0; j < FRAMES; j++) {
        samples[j * 2] = 1.0f;
        samples[j * 2 + 1] = 2.0f;
    }
    std::vector<float> mix(6 * FRAMES, 0.0f);
    const float volume[6] = {1, 1, 1, 1, 1, 1};
    simd().MixSixSpeakerStereo(mix.data(), samples.data(), FRAMES, volume, volume);
    const float expected[6] = {1, 2, 1, 1, 1, 2};
    for (int j = 0; j < FRAMES; j++) {
        for (int c = 0; c < 6; c++) {
            ASSERT_EQ(mix[j * 6 + c], expected[c]) << "frame " << j << " channel " << c;
        }
    }
}

TEST_F(SoundKernelTest, UnscaledMixersAddTheMonoSampleToTheFirstTwoChannels) {
    for (const int channels : {2, 6}) {
        zkKernelTestRandom random;
        std::vector<float> mix = MixBuffer(channels, random);
        const std::vector<float> samples = Samples(FRAMES, random);
        // In the six-channel case channels 2 to 5 keep these copied values, so the comparison also
        // proves that the kernel leaves them untouched.
        std::vector<float> expected = mix;
        for (int j = 0; j < FRAMES; j++) {
            expected[j * channels] += samples[j];
            expected[j * channels + 1] += samples[j];
        }
        if (channels == 2) {
            simd().MixTwoSpeakerAdd(mix.data(), samples.data());
        } else {
            simd().MixSixSpeakerAdd(mix.data(), samples.data());
        }
        ExpectSameMix(expected, mix, channels == 2 ? "MixTwoSpeakerAdd" : "MixSixSpeakerAdd");
    }
}

// ---------------------------------------------------------------------------
// Conversion to 16 bits.

TEST_F(SoundKernelTest, MixToSamplesClampsAndTruncatesTowardZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float mix[] = {40000.0f, -40000.0f, 1.9f,     -1.9f,     32766.7f, 32767.0f, -32768.0f,
                         -32767.5f, 0.5f,     -0.5f,    -0.0f,     inf,      -inf,     std::nanf("")};
    // 32766.7 gives 32766 and -32767.5 gives -32767, which tells truncation from rounding and from
    // flooring. Infinities clamp like other values out of range, and NaN becomes 0.
    const int16_t expected[] = {32767, -32768, 1, -1, 32766, 32767, -32768, -32767, 0, 0, 0, 32767, -32768, 0};
    constexpr int COUNT = sizeof(mix) / sizeof(mix[0]);
    int16_t samples[COUNT + 1];
    samples[COUNT] = 1234;
    simd().MixToSamples16(samples, mix, COUNT);
    for (int i = 0; i < COUNT; i++) {
        EXPECT_EQ(samples[i], expected[i]) << "value " << mix[i];
    }
    EXPECT_EQ(samples[COUNT], 1234);
}

// ---------------------------------------------------------------------------
// Upsampling.

TEST_F(SoundKernelTest, Pcm16IsRepeatedToReach44k) {
    const int16_t mono[2] = {100, -200};
    const int16_t stereo[4] = {1, 2, 3, 4};
    const struct {
        const int16_t* src;
        // Counts source values over both channels: the stereo cases pass 4 for two left/right
        // pairs. At 11025 a pair is written four times, at 22050 twice, at 44100 once, and at
        // 48000 nothing is written.
        int numSamples;
        int rate;
        int channels;
        std::vector<float> expected;
    } cases[] = {
        {mono, 2, 11025, 1, {100, 100, 100, 100, -200, -200, -200, -200}},
        {mono, 2, 22050, 1, {100, 100, -200, -200}},
        {mono, 2, 44100, 1, {100, -200}},
        {stereo, 4, 11025, 2, {1, 2, 1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4, 3, 4}},
        {stereo, 4, 22050, 2, {1, 2, 1, 2, 3, 4, 3, 4}},
        {stereo, 4, 44100, 2, {1, 2, 3, 4}},
        // Every channel count other than 1 takes the stereo path.
        {stereo, 4, 22050, 6, {1, 2, 1, 2, 3, 4, 3, 4}},
        {stereo, 4, 48000, 2, {}},
        {mono, 2, 48000, 1, {}},
    };
    for (const auto& c : cases) {
        // The longest expected list has 16 values, so at least half of this buffer must still hold
        // the guard value after the call.
        std::vector<float> dest(32, GUARD_VALUE);
        simd().UpsamplePcm16To44k(dest.data(), c.src, c.numSamples, c.rate, c.channels);
        for (size_t i = 0; i < dest.size(); i++) {
            const float expected = i < c.expected.size() ? c.expected[i] : GUARD_VALUE;
            EXPECT_EQ(dest[i], expected) << "rate " << c.rate << " channels " << c.channels << " value " << i;
        }
    }
}

TEST_F(SoundKernelTest, FloatChannelsAreScaledInterleavedAndRepeated) {
    const float left[2] = {0.5f, 1.0f};
    const float right[2] = {-0.25f, -1.0f};
    const float* stereo[2] = {left, right};
    const float* mono[1] = {left};
    const struct {
        const float* const* src;
        // The total over both channels again, although each channel has its own array: 2 with
        // stereo input means one value from left and one from right. Values are scaled by 32768,
        // so 0.5 becomes 16384 and -0.25 becomes -8192.
        int numSamples;
        int rate;
        int channels;
        std::vector<float> expected;
    } cases[] = {
        {stereo, 2, 22050, 2, {16384, -8192, 16384, -8192}},
        {stereo, 4, 11025, 2,
         {16384, -8192, 16384, -8192, 16384, -8192, 16384, -8192, 32768, -32768, 32768, -32768, 32768, -32768, 32768,
          -32768}},
        {stereo, 4, 44100, 2, {16384, -8192, 32768, -32768}},
        {mono, 2, 11025, 1, {16384, 16384, 16384, 16384, 32768, 32768, 32768, 32768}},
        {mono, 2, 22050, 1, {16384, 16384, 32768, 32768}},
        {mono, 2, 44100, 1, {16384, 32768}},
        {stereo, 2, 48000, 2, {}},
        {mono, 2, 8000, 1, {}},
    };
    for (const auto& c : cases) {
        std::vector<float> dest(32, GUARD_VALUE);
        simd().UpsampleFloatTo44k(dest.data(), c.src, c.numSamples, c.rate, c.channels);
        for (size_t i = 0; i < dest.size(); i++) {
            const float expected = i < c.expected.size() ? c.expected[i] : GUARD_VALUE;
            EXPECT_EQ(dest[i], expected) << "rate " << c.rate << " channels " << c.channels << " value " << i;
        }
    }
}

}  // namespace
