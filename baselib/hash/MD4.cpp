#include "baselib/hash/MD4.h"

#include <bit>

#include "baselib/hash/BlockDigest.h"

namespace {

using zkBlockDigest::LoadLittleEndian32;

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

// The round's function of three registers, chosen at compile time: the
// module's checksum runs this over every block of the game module at each
// start, so a branch per step would cost whole seconds in a debug build.
template <int Round>
inline uint32_t RoundFunction(uint32_t x, uint32_t y, uint32_t z) {
    if constexpr (Round == 0) {
        return (x & y) | (~x & z);  // x selects y or z
    } else if constexpr (Round == 1) {
        return (x & y) | (x & z) | (y & z);  // majority
    } else {
        return x ^ y ^ z;  // parity
    }
}

// Sixteen steps, four at a time: each step updates one register, the next
// step the one before it (a, then d, c, b).
template <int Round>
inline void RunRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* words) {
    constexpr uint32_t k = ROUND_CONSTANTS[Round];
    constexpr const int* order = WORD_ORDER[Round];
    for (int step = 0; step < STEPS_PER_ROUND; step += 4) {
        a = std::rotl(a + RoundFunction<Round>(b, c, d) + words[order[step]] + k, SHIFTS[Round][0]);
        d = std::rotl(d + RoundFunction<Round>(a, b, c) + words[order[step + 1]] + k, SHIFTS[Round][1]);
        c = std::rotl(c + RoundFunction<Round>(d, a, b) + words[order[step + 2]] + k, SHIFTS[Round][2]);
        b = std::rotl(b + RoundFunction<Round>(c, d, a) + words[order[step + 3]] + k, SHIFTS[Round][3]);
    }
}

void CompressMD4(uint32_t state[zkBlockDigest::STATE_WORDS], const unsigned char* block) {
    uint32_t words[WORDS_PER_BLOCK];
    for (int i = 0; i < WORDS_PER_BLOCK; i++) {
        words[i] = LoadLittleEndian32(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    RunRound<0>(a, b, c, d, words);
    RunRound<1>(a, b, c, d, words);
    RunRound<2>(a, b, c, d, words);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

zkStreamChecksumMD4::zkStreamChecksumMD4() : zkBlockDigest::Folder(CompressMD4) {}

uint32_t BlockChecksumMD4(const unsigned char* data, int length) {
    return zkBlockDigest::FoldedDigest(data, length, CompressMD4);
}
