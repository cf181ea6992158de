/*
 * Computes the announcer and voice sounds as 16-bit samples from constants alone, without random
 * input. Figure strings together decaying notes with two overtones, and Call shapes a gliding buzz
 * into something like a voice. MakeFeedbackSounds is the list that pairs each path with the call
 * that makes its samples.
 */
#include "data/generator/FeedbackSounds.h"

#include <algorithm>
#include <cmath>

#include "data/generator/GeneratorMath.h"
#include "data/generator/Sounds.h"

namespace {


// One note of a figure: pitch in Hz (0 for a rest) and length in milliseconds.
struct note_t {
    float pitch;
    int ms;
};

// The notes one after another, each with a quick attack and decay so they do not click.
std::vector<int16_t> Figure(std::initializer_list<note_t> notes, float brightness) {
    std::vector<int16_t> samples;
    for (const note_t& note : notes) {
        // Rests get their full count of samples too, all zero, which keeps the gaps between notes.
        const int count = SOUND_RATE * note.ms / 1000;
        for (int i = 0; i < count; i++) {
            const float t = static_cast<float>(i) / SOUND_RATE;
            // The attack climbs from 0 over 5 ms. The decay is scaled to the note's own length, so
            // a short note and a long one both end near 5 percent (e to the -3).
            const float attack = std::min(1.0f, static_cast<float>(i) / (SOUND_RATE * 0.005f));
            const float decay = std::exp(-3.0f * static_cast<float>(i) / count);
            const float phase = 2.0f * PI * note.pitch * t;
            // The divisor is the sum of the three amplitudes, 1 + b + b/2, and keeps the value
            // within -1 and 1 at any brightness from 0 up. A brightness of 0.4 divides by 1.6.
            const float v = note.pitch > 0.0f
                                ? (std::sin(phase) + brightness * std::sin(2.0f * phase) +
                                   brightness * 0.5f * std::sin(3.0f * phase)) /
                                      (1.0f + 1.5f * brightness)
                                : 0.0f;
            samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v * attack * decay * 0.7f, -1.0f, 1.0f) *
                                                               32767.0f)));
        }
    }
    return samples;
}

// A voiced call: a buzz through two vowel-like resonances, its pitch gliding.
std::vector<int16_t> Call(float startPitch, float endPitch, float formant1, float formant2, int ms) {
    const int count = SOUND_RATE * ms / 1000;
    std::vector<int16_t> samples(count);
    float phase = 0.0f;
    for (int i = 0; i < count; i++) {
        const float along = static_cast<float>(i) / count;
        const float pitch = startPitch + (endPitch - startPitch) * along;
        // The phase is summed step by step because the pitch changes; multiplying the current
        // pitch by the elapsed time would bend the glide.
        phase += 2.0f * PI * pitch / SOUND_RATE;
        float v = 0.0f;
        // Each harmonic is weighted by its distance from the two resonances. At a pitch of 180
        // with formant1 at 700, harmonic 4 lies at 720 and gets about 0.99 from the first bell
        // curve.
        for (int h = 1; h <= 12; h++) {
            const float f = pitch * h;
            const float gain = std::exp(-std::pow((f - formant1) / 250.0f, 2.0f)) +
                               0.6f * std::exp(-std::pow((f - formant2) / 400.0f, 2.0f));
            v += gain * std::sin(phase * h) / h;
        }
        // Half a sine wave, starting at zero and ending close to it, so the call does not click.
        const float envelope = std::sin(PI * along);
        // The harmonics are not normalised as in Figure, so the clamp is what guarantees that the
        // sample fits 16 bits.
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(v * envelope * 0.8f, -1.0f, 1.0f) * 32767.0f));
    }
    return samples;
}

}  // namespace

std::vector<feedbackSound_t> MakeFeedbackSounds() {
    const std::string dir = "sound/feedback/";
    return {
        {dir + "voc_youwin.wav", Figure({{523, 120}, {659, 120}, {784, 120}, {1047, 300}}, 0.4f)},
        {dir + "voc_youlose.wav", Figure({{392, 200}, {330, 200}, {262, 400}}, 0.2f)},
        {dir + "fight.wav", Figure({{220, 80}, {0, 30}, {220, 80}, {0, 30}, {440, 250}}, 0.8f)},
        {dir + "vote_now.wav", Figure({{880, 100}, {0, 60}, {880, 100}}, 0.3f)},
        {dir + "vote_passed.wav", Figure({{660, 120}, {990, 220}}, 0.3f)},
        {dir + "vote_failed.wav", Figure({{660, 120}, {440, 220}}, 0.3f)},
        {dir + "three.wav", Figure({{600, 150}, {0, 50}, {600, 150}, {0, 50}, {600, 150}}, 0.1f)},
        {dir + "two.wav", Figure({{700, 150}, {0, 50}, {700, 150}}, 0.1f)},
        {dir + "one.wav", Figure({{800, 300}}, 0.1f)},
        {dir + "sudden_death.wav", Figure({{110, 250}, {104, 250}, {98, 500}}, 0.9f)},
        {dir + "lead_taken.wav", Figure({{523, 100}, {784, 200}}, 0.5f)},
        {dir + "lead_lost.wav", Figure({{784, 100}, {523, 200}}, 0.5f)},
        {dir + "lead_tied.wav", Figure({{659, 100}, {659, 200}}, 0.5f)},
        {dir + "voc_attack.wav", Call(180.0f, 240.0f, 700.0f, 1200.0f, 450)},
        {dir + "voc_fallback.wav", Call(220.0f, 150.0f, 400.0f, 2000.0f, 550)},
    };
}
