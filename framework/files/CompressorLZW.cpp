// LZW over bytes with codes of 9 to 12 bits. The decoder adds each entry
// one code later than the encoder, and both widen their codes at the same
// code count, so every code is read with the width it was written with.

#include <cstring>

#include "framework/files/Compressor.h"

namespace {

constexpr int FIRST_CODE = 256;
constexpr int FIRST_CODE_BITS = 9;
constexpr int MAX_CODE_BITS = 12;
constexpr int INDEX_BUCKETS = 1024;
constexpr int INDEX_ENTRIES = 1024;
// A block is decoded until this much room is left, enough for the longest string.
constexpr int BLOCK_FILL_LIMIT = zkCompressor_LZW::BLOCK_SIZE - zkCompressor_LZW::DICTIONARY_SIZE;

}  // namespace

void zkCompressor_LZW::Init(zkFile* inner, bool compressing, int) {
    zkCompressor_BitStream::Init(inner, compressing, zkCompressor::BYTE_BITS);
    index.Clear(INDEX_BUCKETS, INDEX_ENTRIES);
    ResetDictionary();
    blockSize = 0;
    blockIndex = 0;
    oldCode = -1;
    prevCode = -1;
    corrupt = false;
}

void zkCompressor_LZW::ResetDictionary() {
    for (int i = 0; i < FIRST_CODE; i++) {
        dictionary[i].k = i;
        dictionary[i].w = -1;
    }
    index.Free();
    nextCode = FIRST_CODE;
    codeBits = FIRST_CODE_BITS;
}

int zkCompressor_LZW::Lookup(int w, int k) const {
    for (int i = index.First(w ^ k); i != -1; i = index.Next(i)) {
        if (dictionary[i].w == w && dictionary[i].k == k) {
            return i;
        }
    }
    return -1;
}

void zkCompressor_LZW::AddEntry(int k, int w) {
    dictionary[nextCode].k = k;
    dictionary[nextCode].w = w;
    index.Add(w ^ k, nextCode);
    nextCode++;
}

bool zkCompressor_LZW::GrowWidth() {
    if ((1 << codeBits) != nextCode) {
        return true;
    }
    codeBits++;
    if (codeBits > MAX_CODE_BITS) {
        ResetDictionary();
        return false;
    }
    return true;
}

int zkCompressor_LZW::Write(const void* buffer, int length) {
    // In decompress mode the write side is the decoder's block: refuse.
    if (!compress || length <= 0) {
        return 0;
    }
    InitCompress(buffer, length);
    for (int i = 0; i < length; i++) {
        const int k = static_cast<int>(ReadBits(zkCompressor::BYTE_BITS));
        if (oldCode == -1) {
            oldCode = k;
            continue;
        }
        const int code = Lookup(oldCode, k);
        if (code != -1) {
            oldCode = code;
            continue;
        }
        WriteBits(static_cast<uint32_t>(oldCode), codeBits);
        if (GrowWidth()) {
            AddEntry(k, oldCode);
        }
        oldCode = k;
    }
    return length;
}

void zkCompressor_LZW::FinishCompression() {
    if (!compress) {
        return;
    }
    if (writeData == nullptr) {
        InitCompress(nullptr, 0);
    }
    // With nothing written the code is -1: a full width of 1 bits.
    WriteBits(static_cast<uint32_t>(oldCode), codeBits);
    FlushStaging();
}

int zkCompressor_LZW::WriteCodeString(int code) {
    uint8_t reversed[DICTIONARY_SIZE];
    int count = 0;
    for (int c = code; c != -1 && count < DICTIONARY_SIZE; c = dictionary[c].w) {
        reversed[count++] = static_cast<uint8_t>(dictionary[c].k);
    }
    for (int i = count - 1; i >= 0; i--) {
        WriteBits(reversed[i], zkCompressor::BYTE_BITS);
    }
    return reversed[count - 1];
}

void zkCompressor_LZW::DecompressBlock() {
    InitDecompress(block, BLOCK_SIZE);
    while (!corrupt && WriteByteIndex() < BLOCK_FILL_LIMIT) {
        int code = static_cast<int>(ReadBits(codeBits));
        if (InputEnded()) {
            break;
        }
        if (prevCode == -1) {
            // A stream or a fresh dictionary starts with a single byte.
            if (code >= FIRST_CODE) {
                corrupt = true;
                break;
            }
            WriteBits(static_cast<uint32_t>(code), zkCompressor::BYTE_BITS);
            prevCode = code;
            continue;
        }
        // nextCode itself is the one code not yet in the dictionary that a
        // valid stream can send; anything beyond it is corrupt.
        if (code > nextCode) {
            corrupt = true;
            break;
        }
        int first;
        if (code < nextCode) {
            first = WriteCodeString(code);
        } else {
            first = WriteCodeString(prevCode);
            WriteBits(static_cast<uint32_t>(first), zkCompressor::BYTE_BITS);
        }
        AddEntry(first, prevCode);
        if (!GrowWidth()) {
            code = -1;
        }
        prevCode = code;
    }
    blockSize = WriteByteIndex();
    blockIndex = 0;
}

int zkCompressor_LZW::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    return ReadDecodedBlocks(buffer, length, block, blockSize, blockIndex, [this] { DecompressBlock(); });
}
