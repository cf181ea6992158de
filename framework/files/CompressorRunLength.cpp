// Zero-run coding of w-bit words (the network channel uses 3-bit words).

#include "framework/files/Compressor.h"

int zkCompressor_RunLength_ZeroBased::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    InitCompress(buffer, length);
    const uint32_t longestRun = 1u << wordLength;
    // Words past the end read as zeros: a word cut by the end is completed
    // with zero bits, and input ending on a word boundary or inside a run
    // ends with one more run filled up to 2^w words.
    while (ReadByteIndex() <= readLength) {
        const uint32_t word = ReadBits(wordLength);
        if (word != 0) {
            WriteBits(word, wordLength);
            continue;
        }
        uint32_t run = 1;
        while (run < longestRun) {
            if (ReadBits(wordLength) != 0) {
                UnreadBits(wordLength);
                break;
            }
            run++;
        }
        WriteBits(0, wordLength);
        WriteBits(run - 1, wordLength);
    }
    return length;
}

int zkCompressor_RunLength_ZeroBased::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    InitDecompress(buffer, length);
    const int64_t wantedBits = static_cast<int64_t>(length) * 8;
    while (writeBitPos < wantedBits) {
        const uint32_t word = ReadBits(wordLength);
        const uint32_t run = word == 0 ? ReadBits(wordLength) + 1 : 0;
        if (InputEnded()) {
            break;
        }
        if (word != 0) {
            WriteBits(word, wordLength);
            continue;
        }
        // The part of a run beyond the request is dropped.
        for (uint32_t i = 0; i < run && writeBitPos < wantedBits; i++) {
            WriteBits(0, wordLength);
        }
    }
    const int produced = WriteByteIndex();
    return produced < length ? produced : length;
}
