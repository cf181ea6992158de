// LZSS over blocks of 65535 bytes with a 2047-word window and hash chains
// keyed by the word value.

#include <cstring>

#include "framework/files/Compressor.h"

namespace {

// Picks the hash bucket from a word's low bits, so HASH_SIZE has to be a power of two. Different
// words can share a bucket, which is why FindMatch compares the actual bits.
constexpr uint32_t HASH_MASK = zkCompressor_LZSS::HASH_SIZE - 1;

}  // namespace

void zkCompressor_LZSS::Init(zkFile* inner, bool compressing, int words) {
    zkCompressor_BitStream::Init(inner, compressing, words);
    offsetBits = OFFSET_BITS;
    lengthBits = LENGTH_BITS;
    // A match must save bits: it costs offset + length bits against w per word.
    minMatchWords = (offsetBits + lengthBits + wordLength) / wordLength;
    blockSize = 0;
    blockIndex = 0;
    corrupt = false;
}

// Input is gathered until a block is full, so block boundaries depend on the total byte count and
// not on how the caller splits its writes.
int zkCompressor_LZSS::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int left = length;
    while (left > 0) {
        const int room = BLOCK_SIZE - blockSize;
        const int count = left < room ? left : room;
        std::memcpy(block + blockSize, in, static_cast<size_t>(count));
        blockSize += count;
        in += count;
        left -= count;
        if (blockSize == BLOCK_SIZE) {
            CompressBlock();
            blockSize = 0;
        }
    }
    return length;
}

void zkCompressor_LZSS::FinishCompression() {
    if (!compress) {
        return;
    }
    if (blockSize > 0) {
        CompressBlock();
        blockSize = 0;
    }
    // Output bits run on from block to block, so the partial byte is flushed only once, after the
    // last block. With no block ever coded there is no write side and nothing to flush.
    if (writeData != nullptr) {
        FlushStaging();
    }
}

// Puts the position at the front of its chain. Positions are linked in rising order, so a chain
// runs from newest to oldest and a walk can stop at the first one outside the window.
void zkCompressor_LZSS::LinkPosition(int p, uint32_t v) {
    hashNext[p] = hashTable[v & HASH_MASK];
    hashTable[v & HASH_MASK] = p;
}

bool zkCompressor_LZSS::FindMatch(int p, uint32_t v, int& matchPosition, int& matchLength) const {
    const int w = wordLength;
    const int64_t start = static_cast<int64_t>(p) * w;
    const int64_t bitsLeft = static_cast<int64_t>(blockSize) * 8 - start;
    // The largest distance that fits the offset field is (1 << offsetBits) - 1. With 11 bits and p
    // = 3000, the oldest candidate is 953, at distance 2047.
    const int oldest = p - (1 << offsetBits) + 1;
    const int longest = minMatchWords + (1 << lengthBits) - 2;
    // Starting one word below the minimum lets the same comparison reject matches that are too
    // short.
    int bestLength = minMatchWords - 1;
    int best = -1;
    for (int c = hashTable[v & HASH_MASK]; c >= 0 && c >= oldest; c = hashNext[c]) {
        // A match never reaches into the position being coded.
        const int64_t distanceBits = static_cast<int64_t>(w) * (p - c);
        const int limit = static_cast<int>(bitsLeft < distanceBits ? bitsLeft : distanceBits);
        const int equal = CompareBits(static_cast<int64_t>(c) * w, start, limit);
        if (equal > w * bestLength) {
            best = c;
            // Only whole words count: 29 equal bits with 8-bit words make a match of 3.
            bestLength = equal / w;
            if (bestLength > longest) {
                bestLength = longest;
                break;
            }
        }
    }
    if (bestLength < minMatchWords) {
        return false;
    }
    matchPosition = best;
    matchLength = bestLength;
    return true;
}

void zkCompressor_LZSS::CompressBlock() {
    InitCompress(block, blockSize);
    // Chain entries need no reset: a position's entry is written when it is
    // linked, before any walk can reach it.
    std::memset(hashTable, 0xff, sizeof(hashTable));
    const int64_t blockBits = static_cast<int64_t>(blockSize) * 8;
    int p = 0;
    while (readBitPos < blockBits) {
        const uint32_t v = ReadBits(wordLength);
        int matchPosition;
        int matchLength;
        if (!FindMatch(p, v, matchPosition, matchLength)) {
            WriteBits(0, 1);
            WriteBits(v, wordLength);
            // Linked only after the search, so a position never finds itself and offsets start at
            // 1. That leaves 0 for the decoder to reject.
            LinkPosition(p, v);
            p++;
            continue;
        }
        WriteBits(1, 1);
        WriteBits(static_cast<uint32_t>(p - matchPosition), offsetBits);
        WriteBits(static_cast<uint32_t>(matchLength - minMatchWords), lengthBits);
        // FindMatch ran after the first word was read. Stepping back lets the loop read and link
        // every word of the match, so later searches can start inside it, and keeps readBitPos in
        // step with p.
        UnreadBits(wordLength);
        for (int i = 0; i < matchLength; i++) {
            LinkPosition(p, ReadBits(wordLength));
            p++;
        }
    }
}

// Rebuilds a word from the decoded block, low bit first as WriteBitsByByte packs it, without
// touching the stream's read position.
uint32_t zkCompressor_LZSS::WordAt(int position) const {
    const int64_t first = static_cast<int64_t>(position) * wordLength;
    uint32_t value = 0;
    for (int i = 0; i < wordLength; i++) {
        const int64_t bit = first + i;
        value |= static_cast<uint32_t>((block[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return value;
}

void zkCompressor_LZSS::DecompressBlock() {
    InitDecompress(block, BLOCK_SIZE);
    const int64_t blockBits = static_cast<int64_t>(BLOCK_SIZE) * 8;
    // Word positions restart with each block, as in CompressBlock, so matches never cross blocks.
    // The read position carries on from the previous block.
    int p = 0;
    while (!corrupt && writeBitPos < blockBits) {
        if (ReadBits(1) == 0) {
            const uint32_t word = ReadBits(wordLength);
            // Checked after the read, because bits past the end come back as zeros and would pass
            // for a literal word.
            if (InputEnded()) {
                break;
            }
            WriteBits(word, wordLength);
            p++;
            continue;
        }
        const int offset = static_cast<int>(ReadBits(offsetBits));
        const int length = static_cast<int>(ReadBits(lengthBits)) + minMatchWords;
        if (InputEnded()) {
            break;
        }
        // A match can only copy words this block already holds.
        if (offset == 0 || offset > p) {
            corrupt = true;
            break;
        }
        for (int i = 0; i < length && writeBitPos < blockBits; i++) {
            // The source moves along with p, so the offset stays fixed for the whole copy.
            WriteBits(WordAt(p - offset), wordLength);
            p++;
        }
    }
    const int produced = WriteByteIndex();
    // When the word size does not divide the block evenly, the last word can carry the position
    // past the end, so the count is capped.
    blockSize = produced < BLOCK_SIZE ? produced : BLOCK_SIZE;
    blockIndex = 0;
}

int zkCompressor_LZSS::Read(void* buffer, int length) {
    // While compressing, block holds raw input waiting to be coded, so there is nothing decoded to
    // hand out.
    if (compress || length <= 0) {
        return 0;
    }
    return ReadDecodedBlocks(buffer, length, block, blockSize, blockIndex, [this] { DecompressBlock(); });
}
