// Zero-run coding of w-bit words (the network channel uses 3-bit words).
//
// Both directions look at the words one wide access holds at once: a
// stretch of non-zero words codes as itself and is copied in one go, and a
// zero run whose end (or longest length) lies in view is coded or expanded
// in one go. Near the ends of the buffers, and for runs reaching past the
// view, they go word by word; the coded bits are the same either way.

#include <algorithm>

#include "framework/files/Compressor.h"

class zkCompressor_RunLength_ZeroBased::WordView {
public:
    explicit WordView(int wordLength)
        : wordLength(wordLength), count(wordLength > 0 ? WIDE_BITS / wordLength : 0) {
        for (int i = 0; i < count; i++) {
            lowBits |= 1ull << (i * wordLength);
        }
        for (int bit = 0; bit < 64; bit++) {
            wordAt[bit] = static_cast<uint8_t>(wordLength > 0 ? bit / wordLength : 0);
        }
    }
    // Words in view.
    int Count() const { return count; }
    // Non-zero words at the start of the view, and zero words at its start.
    int LeadingNonZero(uint64_t bits) const { return Leading(~NonZeroWords(bits) & lowBits); }
    // Zero words from word `first` on (to the end of the view at most).
    int ZerosFrom(uint64_t bits, int first) const {
        const uint64_t stops = NonZeroWords(bits) >> (first * wordLength);
        return stops == 0 ? count - first : wordAt[__builtin_ctzll(stops)];
    }

private:
    // Bit 0 of each word in view set where the word is not zero.
    uint64_t NonZeroWords(uint64_t bits) const {
        uint64_t any = bits;
        for (int i = 1; i < wordLength; i++) {
            any |= bits >> i;
        }
        return any & lowBits;
    }
    int Leading(uint64_t stops) const { return stops == 0 ? count : wordAt[__builtin_ctzll(stops)]; }

    int wordLength;
    int count;
    uint64_t lowBits = 0;
    uint8_t wordAt[64];  // the word a bit of the view belongs to
};

// Each step codes the non-zero words at the start of the view and the zero
// run after them, when that run ends in view and the codes fit one store.
void zkCompressor_RunLength_ZeroBased::CodeWide(const WordView& view, uint32_t longestRun) {
    if (view.Count() < 2) {
        return;
    }
    WideSteps([&](uint64_t bits, int64_t& in, int64_t& out, int64_t& begun) {
        const int nonZero = view.LeadingNonZero(bits);
        int taken = nonZero;
        int written = nonZero * wordLength;
        uint64_t coded = bits & LowMask(written);
        if (nonZero < view.Count() && written + 2 * wordLength <= WIDE_BITS) {
            const int zeros = view.ZerosFrom(bits, nonZero);
            // A run reaching the end of the view may go on past it.
            if (nonZero + zeros < view.Count() || static_cast<uint32_t>(zeros) >= longestRun) {
                const int run = static_cast<int>(std::min(static_cast<uint32_t>(zeros), longestRun));
                coded |= static_cast<uint64_t>(run - 1) << (written + wordLength);
                taken += run;
                written += 2 * wordLength;
            }
        }
        if (taken == 0) {
            return false;
        }
        begun += StoreWide(writeData, out, coded, written);
        in += static_cast<int64_t>(taken) * wordLength;
        out += written;
        return true;
    });
}

int zkCompressor_RunLength_ZeroBased::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    InitCompress(buffer, length);
    const uint32_t longestRun = 1u << wordLength;
    const WordView view(wordLength);
    // Words past the end read as zeros: a word cut by the end is completed
    // with zero bits, and input ending on a word boundary or inside a run
    // ends with one more run filled up to 2^w words.
    while (ReadByteIndex() <= readLength) {
        CodeWide(view, longestRun);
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

// Each step expands the non-zero words at the start of the view and the
// zero run coded after them, when the run's length is in view.
void zkCompressor_RunLength_ZeroBased::DecodeWide(const WordView& view, int64_t wantedBits) {
    if (view.Count() < 2) {
        return;
    }
    WideSteps([&](uint64_t bits, int64_t& in, int64_t& out, int64_t& begun) {
        const int nonZero = view.LeadingNonZero(bits);
        const int copied = nonZero * wordLength;
        int taken = nonZero;
        int64_t produced = copied;
        if (nonZero + 1 < view.Count()) {
            const int run = static_cast<int>((bits >> (copied + wordLength)) & LowMask(wordLength)) + 1;
            taken += 2;
            produced += static_cast<int64_t>(run) * wordLength;
        }
        // Only what ends inside the request: the last words are left to the word-by-word path.
        if (out + produced > wantedBits || !WriteWideAt(out + produced)) {
            return false;
        }
        if (produced <= WIDE_BITS) {
            begun += StoreWide(writeData, out, bits & LowMask(copied), static_cast<int>(produced));
        } else {
            begun += StoreWide(writeData, out, bits, copied);
            const int zerosPerStore = view.Count() * wordLength;
            for (int64_t at = out + copied; at < out + produced; at += zerosPerStore) {
                begun += StoreWide(writeData, at, 0,
                                   static_cast<int>(std::min<int64_t>(zerosPerStore, out + produced - at)));
            }
        }
        in += static_cast<int64_t>(taken) * wordLength;
        out += produced;
        return true;
    });
}

int zkCompressor_RunLength_ZeroBased::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    InitDecompress(buffer, length);
    const int64_t wantedBits = static_cast<int64_t>(length) * 8;
    const WordView view(wordLength);
    while (writeBitPos < wantedBits) {
        DecodeWide(view, wantedBits);
        if (writeBitPos >= wantedBits) {
            break;
        }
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
