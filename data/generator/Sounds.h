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

// A door sliding: a low rumble that swells and fades over about a second.
std::vector<int16_t> MakeDoorSlide();

// A door reaching its end: a short dull thud.
std::vector<int16_t> MakeDoorStop();

// A lift on the move: a whine rising in pitch over a second.
std::vector<int16_t> MakeLiftMove();

// An item picked up: two quick rising tones.
std::vector<int16_t> MakeItemPickup();

// A crate or canister hitting the floor: a short hollow knock with a rattle of noise.
std::vector<int16_t> MakePropBounce(zkDataRandom& random);

// A body dropping on the floor: a short, soft knock.
std::vector<int16_t> MakeThud();

// A heartbeat for a badly hurt player: two low thumps, then a rest, one beat a
// second; it starts and ends in silence, so it loops without a seam.
std::vector<int16_t> MakeHeartbeat();

// A lamp bulb bursting: a sharp crack and bright glassy rings dying away
// over half a second.
std::vector<int16_t> MakeLampBreak(zkDataRandom& random);

// A creature's cry of pain: a voiced groan falling in pitch from the given
// fundamental, longer and lower for worse hurts.
std::vector<int16_t> MakePainCry(float pitch, float seconds, zkDataRandom& random);

// A foot set down: a soft low knock under a short scuff of noise.
std::vector<int16_t> MakeFootstep(zkDataRandom& random);

// A jukebox song kept tiny: a few plucked notes stepping up from the given
// pitch, `notes` of them an eighth of a second each.
std::vector<int16_t> MakeJukeboxSong(float pitch, int notes);

#endif
