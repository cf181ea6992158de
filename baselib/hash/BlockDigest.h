#ifndef BASELIB_HASH_BLOCKDIGEST_H
#define BASELIB_HASH_BLOCKDIGEST_H

// The frame that MD4 and MD5 share: the same initial state, 64-byte blocks,
// the same padding (0x80, zeros, then the message length in bits as a
// little-endian 64-bit value), and the same 32-bit fold of the final state.
// Only the per-block compression differs, so each digest supplies that.
// Internal to the checksum functions.

#include <bit>
#include <cstdint>
#include <cstring>

namespace zkBlockDigest {

constexpr int BLOCK_BYTES = 64;
constexpr int STATE_WORDS = 4;

// Mixes one 64-byte block into the state.
using CompressFunction = void (*)(uint32_t state[STATE_WORDS], const unsigned char* block);

// Little-endian word at bytes[0..3]. On a little-endian machine it is one
// four-byte load (one check in an instrumented build rather than four).
inline uint32_t LoadLittleEndian32(const unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t word;
        std::memcpy(&word, bytes, sizeof(word));
        return word;
    }
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// The digest of bytes that come in pieces (a file read a buffer at a time):
// whole blocks are mixed as they come, the rest waits for the next piece or
// the end. Folded() gives what FoldedDigest gives for the pieces joined, once.
class Folder {
public:
    explicit Folder(CompressFunction compress);
    // length >= 0; data is not read when length is 0.
    void Add(const unsigned char* data, int length);
    // Pads the message and folds the digest's four little-endian words with xor.
    uint32_t Folded();

private:
    CompressFunction compress;
    uint32_t state[STATE_WORDS];
    unsigned char pending[BLOCK_BYTES] = {};
    int pendingBytes = 0;
    uint64_t totalBytes = 0;
};

// Runs the whole digest over length bytes (length >= 0; data is not read when
// length is 0) and folds the digest's four little-endian words with xor.
uint32_t FoldedDigest(const unsigned char* data, int length, CompressFunction compress);

}  // namespace zkBlockDigest

#endif
