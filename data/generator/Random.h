#ifndef DATA_GENERATOR_RANDOM_H
#define DATA_GENERATOR_RANDOM_H

#include <cstdint>

// A small seeded generator (xorshift32): the same seed gives the same
// sequence on every machine, so the built data set is byte-identical.
class zkDataRandom {
public:
    explicit zkDataRandom(uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}

    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

    // Uniform in [low, high).
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint32_t state;
};

#endif
