#include "baselib/hash/BlockDigest.h"

#include <algorithm>
#include <cstring>

namespace zkBlockDigest {

namespace {

constexpr uint32_t INITIAL_STATE[STATE_WORDS] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
constexpr unsigned char PADDING_START = 0x80;
constexpr int LENGTH_BYTES = 8;

}  // namespace

Folder::Folder(CompressFunction compress) : compress(compress) {
    std::memcpy(state, INITIAL_STATE, sizeof(state));
}

void Folder::Add(const unsigned char* data, int length) {
    totalBytes += static_cast<uint64_t>(length);
    if (pendingBytes > 0) {
        const int taken = std::min(length, BLOCK_BYTES - pendingBytes);
        std::memcpy(pending + pendingBytes, data, taken);
        pendingBytes += taken;
        data += taken;
        length -= taken;
        if (pendingBytes < BLOCK_BYTES) {
            return;
        }
        compress(state, pending);
        pendingBytes = 0;
    }
    const int wholeBlocks = length / BLOCK_BYTES;
    for (int i = 0; i < wholeBlocks; i++) {
        compress(state, data + i * BLOCK_BYTES);
    }
    pendingBytes = length - wholeBlocks * BLOCK_BYTES;
    if (pendingBytes > 0) {
        std::memcpy(pending, data + wholeBlocks * BLOCK_BYTES, pendingBytes);
    }
}

uint32_t Folder::Folded() {
    // The rest of the message, the padding and the length fill one final
    // block, or two when fewer than nine bytes are left in the first.
    unsigned char tail[2 * BLOCK_BYTES] = {};
    std::memcpy(tail, pending, pendingBytes);
    tail[pendingBytes] = PADDING_START;
    const int tailBytes = pendingBytes + 1 + LENGTH_BYTES <= BLOCK_BYTES ? BLOCK_BYTES : 2 * BLOCK_BYTES;
    const uint64_t bitLength = totalBytes * 8u;
    for (int i = 0; i < LENGTH_BYTES; i++) {
        tail[tailBytes - LENGTH_BYTES + i] = static_cast<unsigned char>(bitLength >> (8 * i));
    }
    for (int offset = 0; offset < tailBytes; offset += BLOCK_BYTES) {
        compress(state, tail + offset);
    }

    // The digest's bytes are the state words in little-endian order, so its
    // four little-endian words are the state words themselves.
    return state[0] ^ state[1] ^ state[2] ^ state[3];
}

uint32_t FoldedDigest(const unsigned char* data, int length, CompressFunction compress) {
    Folder folder(compress);
    folder.Add(data, length);
    return folder.Folded();
}

}  // namespace zkBlockDigest
