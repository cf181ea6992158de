#include "baselib/hash/MD5.h"

#include "baselib/hash/BlockDigest.h"

namespace {

using zkBlockDigest::LoadLittleEndian32;
using zkBlockDigest::RotateLeft;

constexpr int ROUNDS = 4;
constexpr int STEPS_PER_ROUND = 16;
constexpr int WORDS_PER_BLOCK = 16;

// Added at each step: the integer part of 2^32 * |sin(step + 1)|.
constexpr uint32_t STEP_CONSTANTS[ROUNDS * STEPS_PER_ROUND] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu,
    0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu,
    0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau,
    0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu,
    0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu,
    0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u,
    0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u,
    0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u,
    0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

// Rotation of each step, repeating every four steps.
constexpr int SHIFTS[ROUNDS][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Message word taken by step i of each round: (start + stride * i) mod 16.
constexpr int WORD_START[ROUNDS] = {0, 1, 5, 0};
constexpr int WORD_STRIDE[ROUNDS] = {1, 5, 3, 7};

uint32_t RoundFunction(int round, uint32_t x, uint32_t y, uint32_t z) {
    switch (round) {
        case 0: return (x & y) | (~x & z);  // x selects y or z
        case 1: return (x & z) | (y & ~z);  // z selects x or y
        case 2: return x ^ y ^ z;           // parity
        default: return y ^ (x | ~z);
    }
}

void CompressMD5(uint32_t state[zkBlockDigest::STATE_WORDS], const unsigned char* block) {
    uint32_t words[WORDS_PER_BLOCK];
    for (int i = 0; i < WORDS_PER_BLOCK; i++) {
        words[i] = LoadLittleEndian32(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int round = 0; round < ROUNDS; round++) {
        for (int step = 0; step < STEPS_PER_ROUND; step++) {
            const int word = (WORD_START[round] + WORD_STRIDE[round] * step) % WORDS_PER_BLOCK;
            const uint32_t mixed = a + RoundFunction(round, b, c, d) + words[word] +
                                   STEP_CONSTANTS[round * STEPS_PER_ROUND + step];
            // The register just computed becomes b; the others rotate along,
            // so the next step updates the one that was d.
            a = d;
            d = c;
            c = b;
            b = c + RotateLeft(mixed, SHIFTS[round][step % 4]);
        }
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

uint32_t BlockChecksumMD5(const unsigned char* data, int length) {
    return zkBlockDigest::FoldedDigest(data, length, CompressMD5);
}
