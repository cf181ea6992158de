#include "baselib/hash/MD4.h"

#include "baselib/hash/BlockDigest.h"

namespace {

using zkBlockDigest::LoadLittleEndian32;
using zkBlockDigest::RotateLeft;

constexpr int ROUNDS = 3;
constexpr int STEPS_PER_ROUND = 16;
constexpr int WORDS_PER_BLOCK = 16;

// Added in rounds 2 and 3: the square roots of 2 and 3, scaled by 2^30.
constexpr uint32_t ROUND_CONSTANTS[ROUNDS] = {0u, 0x5a827999u, 0x6ed9eba1u};

// Message word taken by each step of each round.
constexpr int WORD_ORDER[ROUNDS][STEPS_PER_ROUND] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
    {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15},
};

// Rotation of each step, repeating every four steps.
constexpr int SHIFTS[ROUNDS][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};

uint32_t RoundFunction(int round, uint32_t x, uint32_t y, uint32_t z) {
    switch (round) {
        case 0: return (x & y) | (~x & z);            // x selects y or z
        case 1: return (x & y) | (x & z) | (y & z);   // majority
        default: return x ^ y ^ z;                     // parity
    }
}

void CompressMD4(uint32_t state[zkBlockDigest::STATE_WORDS], const unsigned char* block) {
    uint32_t words[WORDS_PER_BLOCK];
    for (int i = 0; i < WORDS_PER_BLOCK; i++) {
        words[i] = LoadLittleEndian32(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int round = 0; round < ROUNDS; round++) {
        for (int step = 0; step < STEPS_PER_ROUND; step++) {
            const uint32_t mixed = a + RoundFunction(round, b, c, d) +
                                   words[WORD_ORDER[round][step]] + ROUND_CONSTANTS[round];
            // The register just computed becomes b; the others rotate along,
            // so the next step updates the one that was d.
            a = d;
            d = c;
            c = b;
            b = RotateLeft(mixed, SHIFTS[round][step % 4]);
        }
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

uint32_t BlockChecksumMD4(const unsigned char* data, int length) {
    return zkBlockDigest::FoldedDigest(data, length, CompressMD4);
}
