#include "baselib/hash/MD4.h"

#include <bit>
#include <cstring>
#include <utility>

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

// The module's checksum runs the compression over every block of the game
// module at each start (more than a hundred megabytes in a debug build).
// So every step is generated at compile time: each names its round
// function, its message word and its registers by constant. Once the steps
// are inlined the four registers are plain values the compiler keeps in
// registers, and the block's words are read at fixed offsets of one array
// filled by a single copy, rather than by an index computed at every step.

template <int Round>
[[gnu::always_inline]] inline uint32_t RoundFunction(uint32_t x, uint32_t y, uint32_t z) {
    if constexpr (Round == 0) {
        return (x & y) | (~x & z);  // x selects y or z
    } else if constexpr (Round == 1) {
        return (x & y) | (x & z) | (y & z);  // majority
    } else {
        return x ^ y ^ z;  // parity
    }
}

// std::rotl is an ordinary call in a build that inlines only what it must
// (-Og): 48 calls a block, a quarter of the whole checksum's time there.
template <int Shift>
[[gnu::always_inline]] inline uint32_t RotateLeft(uint32_t x) {
    static_assert(Shift > 0 && Shift < 32);
    return (x << Shift) | (x >> (32 - Shift));
}

// One step: the target register takes the round function of the other
// three, in the order given, plus the step's word and constant, rotated.
template <int Round, int Step>
[[gnu::always_inline]] inline void Mix(uint32_t& target, uint32_t x, uint32_t y, uint32_t z,
                                       const uint32_t (&words)[WORDS_PER_BLOCK]) {
    target = RotateLeft<SHIFTS[Round][Step % 4]>(target + RoundFunction<Round>(x, y, z) +
                                                  words[WORD_ORDER[Round][Step]] + ROUND_CONSTANTS[Round]);
}

// Step 0 updates a from b, c, d; each next step the register before it
// (d from a, b, c; then c; then b).
template <int Round, int Step>
[[gnu::always_inline]] inline void RunStep(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                                           const uint32_t (&words)[WORDS_PER_BLOCK]) {
    if constexpr (Step % 4 == 0) {
        Mix<Round, Step>(a, b, c, d, words);
    } else if constexpr (Step % 4 == 1) {
        Mix<Round, Step>(d, a, b, c, words);
    } else if constexpr (Step % 4 == 2) {
        Mix<Round, Step>(c, d, a, b, words);
    } else {
        Mix<Round, Step>(b, c, d, a, words);
    }
}

template <int Round, int... Steps>
[[gnu::always_inline]] inline void RunRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                                            const uint32_t (&words)[WORDS_PER_BLOCK],
                                            std::integer_sequence<int, Steps...>) {
    (RunStep<Round, Steps>(a, b, c, d, words), ...);
}

// The block's words, in one copy: a single range check in an instrumented
// build instead of one per word.
void LoadWords(uint32_t (&words)[WORDS_PER_BLOCK], const unsigned char* block) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words, block, sizeof(words));
    } else {
        for (int i = 0; i < WORDS_PER_BLOCK; i++) {
            words[i] = LoadLittleEndian32(block + 4 * i);
        }
    }
}

void CompressMD4(uint32_t state[zkBlockDigest::STATE_WORDS], const unsigned char* block) {
    constexpr auto steps = std::make_integer_sequence<int, STEPS_PER_ROUND>();
    uint32_t words[WORDS_PER_BLOCK];
    LoadWords(words, block);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    RunRound<0>(a, b, c, d, words, steps);
    RunRound<1>(a, b, c, d, words, steps);
    RunRound<2>(a, b, c, d, words, steps);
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
