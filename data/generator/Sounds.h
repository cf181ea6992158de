#ifndef DATA_GENERATOR_SOUNDS_H
#define DATA_GENERATOR_SOUNDS_H

#include <cstdint>
#include <vector>

#include "data/generator/Random.h"

constexpr int SOUND_RATE = 22050;
constexpr int HUM_RATE = 11025;

// A 16-bit mono PCM ".wav" file (RIFF, "fmt " of 16 bytes, "data") of the samples.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, int rate);

// A short decaying click for menu buttons.
std::vector<int16_t> MakeClick(zkDataRandom& random);

// A hum whose partials all complete whole cycles, so it loops without a seam.
std::vector<int16_t> MakeHum();

#endif
