/*
 * Synthesizes short mono sound effects sample by sample and packs samples into WAV bytes. The
 * makers share one pattern: time in seconds drives sine tones, sometimes noise, an envelope shapes
 * them, and ToSample converts the sum to 16 bits. The makers that take a generator draw one number
 * from it per sample, so changing a sound's length or the order of calls changes the noise in
 * whatever uses that generator afterwards. WavFile must be given the rate the samples were made
 * for, or pitch and length shift.
 */
#include "data/generator/Sounds.h"

#include <algorithm>
#include <cmath>

#include "data/generator/GeneratorMath.h"

namespace {

// Lowest byte first, whatever the machine's own byte order: 22050 is 0x5622, so in four bytes it
// becomes 22 56 00 00.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; i++) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// The clamp comes before the cast because a value beyond 16 bits would not survive it. Scaling by
// 32767 keeps both signs alike: -1 gives -32767, not -32768.
int16_t ToSample(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own first eight bytes: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    PutLittle(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);  // PCM
    PutLittle(out, 1, 2);  // mono
    PutLittle(out, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then below it bytes per sample frame and bits per sample. All three follow
    // from 16-bit mono and must change together if the format does.
    PutLittle(out, static_cast<uint32_t>(rate * 2), 4);
    PutLittle(out, 2, 2);
    PutLittle(out, 16, 2);
    PutTag(out, "data");
    PutLittle(out, dataBytes, 4);
    for (int16_t s : samples) {
        PutLittle(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

std::vector<int16_t> MakeClick(zkDataRandom& random) {
    const int count = SOUND_RATE * 40 / 1000;
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        const float envelope = std::exp(-t * 150.0f);
        const float tone = std::sin(2.0f * PI * 1800.0f * t) * 0.6f;
        // The noise dies four times as fast as the tone, so it colours only the very start. The
        // weights allow at most (0.6 + 0.4) * 0.8 = 0.8, clear of the clamp.
        const float noise = random.Range(-1.0f, 1.0f) * std::exp(-t * 600.0f) * 0.4f;
        samples[i] = ToSample((tone * envelope + noise) * 0.8f);
    }
    return samples;
}

std::vector<int16_t> MakeHum() {
    // Half a second: 60, 120 and 180 Hz make 30, 60 and 90 whole cycles.
    const int count = HUM_RATE / 2;
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        // The phase comes from the sample count, not the rate. 11025 / 2 is cut to 5512, yet one
        // pass still holds exactly 30, 60, 90 and 180 cycles, so the sample after the last would
        // equal the first.
        const float phase = 2.0f * PI * static_cast<float>(i) / count;
        const float v = 0.5f * std::sin(30.0f * phase) + 0.25f * std::sin(60.0f * phase) +
                        0.1f * std::sin(90.0f * phase + 0.5f) + 0.05f * std::sin(180.0f * phase);
        samples[i] = ToSample(v * 0.6f);
    }
    return samples;
}

std::vector<int16_t> MakeDoorSlide() {
    const int count = SOUND_RATE;
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        // Half a sine over the one second, so the sound rises from silence and returns to it.
        const float envelope = std::sin(PI * t);
        // The inner 9 Hz sine wobbles the phase of the 311 Hz partial, which swings its pitch by
        // about 1.3 * 9 = 12 Hz either way.
        const float rumble = 0.5f * std::sin(2.0f * PI * 70.0f * t) + 0.3f * std::sin(2.0f * PI * 143.0f * t) +
                             0.15f * std::sin(2.0f * PI * 311.0f * t + 1.3f * std::sin(2.0f * PI * 9.0f * t));
        samples[i] = ToSample(rumble * envelope * 0.7f);
    }
    return samples;
}

std::vector<int16_t> MakeDoorStop() {
    const int count = SOUND_RATE / 4;
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        // Down to about 0.002 by the last sample, so the cut at a quarter second is not heard as a
        // click.
        const float envelope = std::exp(-t * 25.0f);
        const float thud = 0.7f * std::sin(2.0f * PI * 55.0f * t) + 0.3f * std::sin(2.0f * PI * 110.0f * t);
        samples[i] = ToSample(thud * envelope * 0.9f);
    }
    return samples;
}

std::vector<int16_t> MakeLiftMove() {
    const int count = SOUND_RATE;
    std::vector<int16_t> samples(count);
    float phase = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        // Summing the phase makes the pitch really run from 180 to 300 Hz. Multiplying the
        // changing frequency by t instead would climb twice as fast, to 420 Hz.
        phase += 2.0f * PI * (180.0f + 120.0f * t) / SOUND_RATE;
        // A tenth of a second of fade at each end.
        const float envelope = std::min(1.0f, t * 10.0f) * std::min(1.0f, (1.0f - t) * 10.0f);
        samples[i] = ToSample((0.5f * std::sin(phase) + 0.2f * std::sin(2.0f * phase)) * envelope * 0.6f);
    }
    return samples;
}

std::vector<int16_t> MakeItemPickup() {
    const int count = SOUND_RATE * 3 / 10;
    const int half = count / 2;
    std::vector<int16_t> samples(count);
    float phase = 0.0f;
    for (int i = 0; i < count; i++) {
        // Time restarts with the second note, so the envelope strikes again. The count is 6615 and
        // half is 3307, so the last sample wraps to t = 0 once more and is silent.
        const float t = static_cast<float>(i % half) / SOUND_RATE;
        const float pitch = i < half ? 660.0f : 990.0f;
        // The phase carries on across the change of pitch, so only the envelope starts afresh.
        phase += 2.0f * PI * pitch / SOUND_RATE;
        const float envelope = std::min(1.0f, t * 200.0f) * std::exp(-t * 12.0f);
        samples[i] = ToSample((0.6f * std::sin(phase) + 0.2f * std::sin(3.0f * phase)) * envelope * 0.7f);
    }
    return samples;
}

std::vector<int16_t> MakePropBounce(zkDataRandom& random) {
    const int count = SOUND_RATE / 5;
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        const float body = 0.6f * std::sin(2.0f * PI * 180.0f * t) + 0.3f * std::sin(2.0f * PI * 410.0f * t);
        // The rattle fades three times as fast as the body, leaving the hollow tones to ring on.
        const float rattle = random.Range(-1.0f, 1.0f) * std::exp(-t * 90.0f) * 0.5f;
        samples[i] = ToSample((body * std::exp(-t * 30.0f) + rattle) * 0.8f);
    }
    return samples;
}

std::vector<int16_t> MakeThud() {
    // A short, soft knock: a falling low tone under a burst of dull noise.
    const int count = SOUND_RATE * 3 / 10;
    std::vector<int16_t> samples(count);
    // A private xorshift with a fixed start value: the thud is the same on every call and takes
    // nothing from a shared generator. The value must not be zero, or the sequence would stay at
    // zero.
    uint32_t noise = 0x2545F491u;
    float smoothed = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const float white = static_cast<float>(noise & 0xFFFF) / 32767.5f - 1.0f;
        // A one-pole low-pass filter: each step moves 8 percent of the way to the new noise value,
        // which dulls the hiss.
        smoothed += (white - smoothed) * 0.08f;
        // With t inside the bracket as well, the heard pitch falls at twice the written slope: 90
        // - 240 * t, from 90 Hz to 18 Hz at the end.
        const float tone = std::sin(2.0f * PI * (90.0f - 120.0f * t) * t);
        const float envelope = std::exp(-t * 18.0f) * std::min(1.0f, t * 400.0f);
        samples[i] = ToSample((0.7f * tone + 0.6f * smoothed * std::exp(-t * 30.0f)) * envelope * 0.9f);
    }
    return samples;
}

std::vector<int16_t> MakeHeartbeat() {
    const int count = SOUND_RATE;
    std::vector<int16_t> samples(count, 0);
    // The first thump and the softer second one a quarter second later, each a falling low tone.
    const struct {
        float start;
        float loudness;
    } thumps[] = {{0.02f, 0.9f}, {0.27f, 0.6f}};
    for (const auto& thump : thumps) {
        const int first = static_cast<int>(thump.start * SOUND_RATE);
        const int length = SOUND_RATE * 18 / 100;
        // Each thump lasts 3969 samples. The first ends near sample 4410, before the second starts
        // near 5953, so plain assignment is enough; thumps that overlapped would have to be added.
        // The second bound keeps a late thump inside the buffer.
        for (int i = 0; i < length && first + i < count; i++) {
            const float t = static_cast<float>(i) / SOUND_RATE;
            const float tone = std::sin(2.0f * PI * (60.0f - 80.0f * t) * t);
            const float envelope = std::exp(-t * 22.0f) * std::min(1.0f, t * 300.0f);
            samples[first + i] = ToSample(tone * envelope * thump.loudness);
        }
    }
    return samples;
}

std::vector<int16_t> MakeLampBreak(zkDataRandom& random) {
    const int count = SOUND_RATE / 2;
    const float rings[] = {2650.0f, 3710.0f, 5230.0f};
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        const float crack = random.Range(-1.0f, 1.0f) * std::exp(-t * 90.0f);
        float glass = 0.0f;
        for (size_t k = 0; k < sizeof(rings) / sizeof(rings[0]); k++) {
            // Higher rings decay faster, at rates 9, 13 and 17, so the sound darkens as it dies.
            glass += std::sin(2.0f * PI * rings[k] * t) * std::exp(-t * (9.0f + 4.0f * static_cast<float>(k)));
        }
        samples[i] = ToSample((0.6f * crack + 0.15f * glass) * 0.8f);
    }
    return samples;
}

std::vector<int16_t> MakePainCry(float pitch, float seconds, zkDataRandom& random) {
    // Zero seconds gives an empty result, and the division by seconds below is then never reached.
    const int count = static_cast<int>(SOUND_RATE * seconds);
    std::vector<int16_t> samples(count);
    float phase = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        const float along = t / seconds;
        // Slides to 65 percent of the starting pitch; 200 Hz ends near 130 Hz.
        phase += 2.0f * PI * pitch * (1.0f - 0.35f * along) / SOUND_RATE;
        // Odd and even harmonics with a breath of noise give the voice its rasp.
        const float voice = 0.55f * std::sin(phase) + 0.3f * std::sin(2.0f * phase + 0.4f) +
                            0.15f * std::sin(3.0f * phase + 1.1f) + 0.08f * random.Range(-1.0f, 1.0f);
        // The sine's argument starts at a tenth of a half turn, so the cry is already at about
        // 0.31 of full strength once the 25 ms ramp lifts it from silence. It peaks at about 44
        // percent of the length and closes at zero.
        const float envelope = std::min(1.0f, t * 40.0f) * std::sin(PI * std::min(1.0f, along * 0.9f + 0.1f));
        samples[i] = ToSample(voice * envelope * 0.8f);
    }
    return samples;
}

std::vector<int16_t> MakeFootstep(zkDataRandom& random) {
    const int count = SOUND_RATE / 8;
    std::vector<int16_t> samples(count);
    float smoothed = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / SOUND_RATE;
        // Low-passed like the thud's noise, but with a larger step of 0.25, so more of the hiss
        // stays.
        smoothed += (random.Range(-1.0f, 1.0f) - smoothed) * 0.25f;
        const float knock = std::sin(2.0f * PI * 120.0f * t) * std::exp(-t * 60.0f);
        const float scuff = smoothed * std::exp(-t * 45.0f);
        samples[i] = ToSample((0.6f * knock + 0.5f * scuff) * std::min(1.0f, t * 800.0f) * 0.8f);
    }
    return samples;
}

std::vector<int16_t> MakeJukeboxSong(float pitch, int notes) {
    const int noteLength = SOUND_RATE / 8;
    std::vector<int16_t> samples(static_cast<size_t>(noteLength) * notes);
    for (int n = 0; n < notes; n++) {
        // Whole-tone steps: each note at 9/8 the frequency of the one before.
        const float notePitch = pitch * std::pow(1.125f, static_cast<float>(n));
        for (int i = 0; i < noteLength; i++) {
            // Time restarts at every note, so tone and envelope both begin at zero. By the next
            // note the old one has decayed to about a tenth.
            const float t = static_cast<float>(i) / SOUND_RATE;
            const float envelope = std::min(1.0f, t * 400.0f) * std::exp(-t * 18.0f);
            const float tone = 0.7f * std::sin(2.0f * PI * notePitch * t) + 0.2f * std::sin(4.0f * PI * notePitch * t);
            samples[static_cast<size_t>(n) * noteLength + i] = ToSample(tone * envelope * 0.6f);
        }
    }
    return samples;
}
