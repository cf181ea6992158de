#ifndef DATA_GENERATOR_FEEDBACKSOUNDS_H
#define DATA_GENERATOR_FEEDBACKSOUNDS_H

// The multiplayer announcer's sounds and the two voice lines of the
// multiplayer player: short tone figures, each recognisable by its shape.

#include <cstdint>
#include <string>
#include <vector>

struct feedbackSound_t {
    std::string path;              // below the data folder, e.g. "sound/feedback/fight.wav"
    std::vector<int16_t> samples;  // mono, SOUND_RATE
};

// The thirteen announcer sounds and the two voice lines, in a fixed order.
std::vector<feedbackSound_t> MakeFeedbackSounds();

#endif
