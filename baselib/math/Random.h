#ifndef BASELIB_MATH_RANDOM_H
#define BASELIB_MATH_RANDOM_H

// The game's repeatable random numbers: a 32-bit linear congruential
// generator whose draws are 15 bits. Saved games and network prediction
// replay the same seed, so the formula is fixed.

#include <cstdint>

class zkRandom {
public:
    // seed = seed * MULTIPLIER + 1 at each draw (32-bit wrap-around); a draw
    // is seed & MAX_RAND, and a fraction is a draw / RANGE, in [0, 1). The
    // game's sequences and the engine's particle, model and tool sequences
    // step this way (the sound system's diversity draw has a generator of its own).
    static constexpr uint32_t MULTIPLIER = 69069;
    static constexpr int MAX_RAND = 0x7fff;
    static constexpr float RANGE = MAX_RAND + 1.0f;

    explicit zkRandom(int seed = 0) : seed(seed) {}

    void SetSeed(int newSeed) { seed = newSeed; }
    int GetSeed() const { return seed; }
    // 0 to MAX_RAND.
    int RandomInt() {
        seed = static_cast<int>(MULTIPLIER * static_cast<uint32_t>(seed) + 1u);
        return seed & MAX_RAND;
    }

private:
    int seed;  // 4 bytes
};

static_assert(sizeof(zkRandom) == 4);

#endif
