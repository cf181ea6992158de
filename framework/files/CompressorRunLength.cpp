// Zero-run coding of w-bit words (the network channel uses 3-bit words).
//
// Both directions take the words one wide access holds at once and walk
// them by masks of their zero and non-zero words, in bit positions: each
// stretch of non-zero words codes as itself and is copied in one go, and
// each zero run whose end (or longest length) lies in view is coded or
// expanded in one go; finding the next one is a mask and a bit scan. Near
// the ends of the buffers, and for runs reaching past the view, they go
// word by word; the coded bits are the same either way.
//
// The channel's 3-bit words take paths of their own, since most runs of
// channel data are one or two zero words. Coding: fifteen words whose runs
// are that short code in place but for a zero word put after each lone one,
// an add and a few shifts per run, in a loop of their own while such views
// come; other stretches go through a table of three words (nine bits) and
// the zero words of the run they follow, a load and a few shifts per nine
// bits. Decoding: a view of eighteen words whose runs are all coded as a
// zero word and a length of none or one drops or clears those lengths in
// place; other views expand their runs one after the other. Views are
// checked for room once, and the coder and decoder read and write the
// channel's buffers directly, without the staging buffer.

#include <algorithm>
#include <array>
#include <cstring>

#include "framework/files/Compressor.h"

class zkCompressor_RunLength_ZeroBased::WordView {
public:
    explicit WordView(int wordLength)
        : wordLength(wordLength), count(wordLength > 0 ? WIDE_BITS / wordLength : 0) {
        for (int i = 0; i < count; i++) {
            lowBits |= 1ull << (i * wordLength);
        }
        for (int bit = 0; wordLength > 0 && bit < 64; bit++) {
            wordAt[bit] = static_cast<uint8_t>(bit / wordLength);
        }
    }
    // Words in view.
    int Count() const { return count; }
    // Bits of the words in view.
    int Bits() const { return count * wordLength; }
    // Bit 0 of each word in view set where the word is not zero; the word
    // length given as a constant when the caller knows it (0 when not).
    template <int FIXED_WORD_LENGTH>
    uint64_t NonZeroWords(uint64_t bits) const {
        const int length = FIXED_WORD_LENGTH != 0 ? FIXED_WORD_LENGTH : wordLength;
        uint64_t any = bits;
        for (int i = 1; i < length; i++) {
            any |= bits >> i;
        }
        return any & lowBits;
    }
    // Bit 0 of each word in view set where the word is zero.
    uint64_t ZeroWords(uint64_t nonZeroWords) const { return ~nonZeroWords & lowBits; }
    // The first bit at or after `first` (below 64) set in a word mask, or Bits().
    int FirstFrom(uint64_t words, int first) const {
        return __builtin_ctzll((words & (~0ull << first)) | endOfView);
    }
    // Words in so many bits of view (a multiple of the word length).
    int Words(int numBits) const { return wordAt[numBits]; }

private:
    int wordLength;
    int count;
    uint64_t lowBits = 0;
    uint64_t endOfView = 1ull << (count * wordLength);  // stops a scan that finds no word
    uint8_t wordAt[64]{};                               // the word a bit of the view belongs to
};

// The coded bits of three channel words after so many zero words of an
// unfinished run: at most 18 (a run's two words, a word, a run's two words
// and a word) in bits 0-17 of an entry, their count in bits 18-22.
class zkCompressor_RunLength_ZeroBased::ChannelTables {
public:
    static constexpr int WORDS = 3;
    static constexpr int BITS = WORDS * CHANNEL_WORD_LENGTH;
    static constexpr uint32_t WORDS_MASK = (1u << BITS) - 1;
    static constexpr uint32_t LONGEST_RUN = 1u << CHANNEL_WORD_LENGTH;
    static constexpr int MOST_CODED_BITS = 18;
    static constexpr int COUNT_SHIFT = MOST_CODED_BITS;
    static constexpr uint32_t CODED_MASK = (1u << COUNT_SHIFT) - 1;

    static const ChannelTables& Get() {
        static const ChannelTables tables;
        return tables;
    }
    // Indexed by the unfinished run's zero words << BITS | the three words.
    const uint32_t* Code() const { return code.data(); }
    // The zero words that end the three words.
    const uint8_t* TrailingZeros() const { return trailingZeros.data(); }

private:
    ChannelTables() {
        for (uint32_t words = 0; words <= WORDS_MASK; words++) {
            for (uint32_t zeros = 0; zeros < LONGEST_RUN; zeros++) {
                code[zeros << BITS | words] = CodeEntry(zeros, words);
            }
            uint8_t zeros = 0;
            while (zeros < WORDS && Word(words, WORDS - 1 - zeros) == 0) {
                zeros++;
            }
            trailingZeros[words] = zeros;
        }
    }
    static uint32_t Word(uint32_t words, int i) { return (words >> (i * CHANNEL_WORD_LENGTH)) & (LONGEST_RUN - 1); }
    // As the word-by-word coder codes them: a run is coded once it is the
    // longest or a non-zero word ends it.
    static uint32_t CodeEntry(uint32_t zeros, uint32_t words) {
        uint32_t coded = 0;
        uint32_t count = 0;
        auto put = [&](uint32_t word) {
            coded |= word << count;
            count += CHANNEL_WORD_LENGTH;
        };
        for (int i = 0; i < WORDS; i++) {
            const uint32_t word = Word(words, i);
            if (word == 0) {
                if (++zeros == LONGEST_RUN) {
                    put(0);
                    put(LONGEST_RUN - 1);
                    zeros = 0;
                }
                continue;
            }
            if (zeros > 0) {
                put(0);
                put(zeros - 1);
                zeros = 0;
            }
            put(word);
        }
        return coded | count << COUNT_SHIFT;
    }

    std::array<uint32_t, LONGEST_RUN << BITS> code;
    std::array<uint8_t, 1u << BITS> trailingZeros;
};

namespace {

// Bit 0 of each of the first `count` channel words.
constexpr uint64_t ChannelWordStarts(int count) {
    uint64_t starts = 0;
    for (int i = 0; i < count; i++) {
        starts |= 1ull << (i * zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH);
    }
    return starts;
}

// The write side of the table path: bits gathered in a register, stored
// eight bytes at a time and moved on by the whole bytes written.
class zkGatheredBits {
public:
    zkGatheredBits(uint8_t* data, int64_t bitPos)
        : data(data), at(data + (bitPos >> 3)), pending(static_cast<int>(bitPos & 7)), bits(pending != 0 ? *at : 0) {}
    // The low numBits of value (higher bits zero) join the pending bits, at
    // most 64 together.
    void Add(uint64_t value, int numBits) {
        bits |= value << pending;
        pending += numBits;
    }
    // Stores the pending bits; the eight bytes from the current one must be writable.
    void Store() {
        std::memcpy(at, &bits, sizeof(bits));
        at += pending >> 3;
        bits >>= pending & ~7;
        pending &= 7;
    }
    int64_t ByteIndex() const { return at - data; }
    int64_t Position() const { return ByteIndex() * 8 + pending; }

private:
    uint8_t* data;
    uint8_t* at;
    int pending;
    uint64_t bits;
};

// Fifteen channel words whose zero runs are all one or two words long (the
// word after the fifteenth counts) code in place: a run of two becomes a
// zero word and a one, and a zero word is put after each lone one, from the
// lowest up, moving the words above it and the lone zero words left up by a
// word. Their coded bits go out in one store when at most three zero words
// are alone (54 bits), which covers nearly every such view. Codes such views
// from bit `in`, after a finished run, while they come and both sides have
// room; returns the bit after them.
int64_t CodeShortRuns(const uint8_t* data, int64_t in, int64_t lastIn, int64_t lastOutByte, zkGatheredBits& out) {
    constexpr int WORD = zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH;
    constexpr int VIEW_WORDS = 15;
    constexpr int VIEW_BITS = VIEW_WORDS * WORD;
    // The most coded bits of a view, fewer than 64 beside a begun byte: the
    // store moves on by whole bytes.
    constexpr int MOST_CODED_BITS = VIEW_BITS + 3 * WORD;
    static_assert(MOST_CODED_BITS + 7 < 64 && VIEW_BITS + WORD <= zkCompressor_BitStream::WIDE_BITS);
    constexpr uint64_t WORD_STARTS = ChannelWordStarts(VIEW_WORDS + 1);  // and the word after them
    constexpr uint64_t VIEW_MASK = (1ull << VIEW_BITS) - 1;
    zkGatheredBits at = out;
    while (in <= lastIn && at.ByteIndex() <= lastOutByte) {
        uint64_t words;
        std::memcpy(&words, data + (in >> 3), sizeof(words));
        words >>= in & 7;
        // The zero words among the sixteen, and the second of each two
        // together; no three together, and no two reaching past the fifteenth.
        const uint64_t zeroWords = ~(words | words >> 1 | words >> 2) & WORD_STARTS;
        const uint64_t seconds = zeroWords & zeroWords << WORD;
        if (((seconds & seconds << WORD) | seconds >> VIEW_BITS) != 0) {
            break;
        }
        uint64_t lone = (zeroWords ^ seconds ^ seconds >> WORD) & VIEW_MASK;
        uint64_t coded = (words | seconds) & VIEW_MASK;
        int codedBits = VIEW_BITS;
        for (; lone != 0; codedBits += WORD) {
            const uint64_t first = lone & (0 - lone);
            const uint64_t below = coded & ((first << WORD) - 1);
            coded = below + ((coded - below) << WORD);
            lone = (lone ^ first) << WORD;
        }
        if (codedBits > MOST_CODED_BITS) {
            break;
        }
        at.Add(coded, codedBits);
        at.Store();
        in += VIEW_BITS;
    }
    out = at;
    return in;
}

}  // namespace

// Most runs of channel data are one zero word, coded as that word and a
// zero length word: after a finished run, views of short runs code in place
// (above) while they come. Others go through the table: six lookups of three
// words (54 bits) per wide read, each three writing at most 54 bits beside
// the up to seven of a begun byte, so two stores a read. A group's
// unfinished run is the previous one's grown by three words when the group
// is all zero words, else the group's own last zero words.
void zkCompressor_RunLength_ZeroBased::CodeChannelWords(const ChannelTables& tables) {
    constexpr int LOOKUPS_PER_STORE = 3;
    constexpr int STORES = 2;
    constexpr int READ_BITS = STORES * LOOKUPS_PER_STORE * ChannelTables::BITS;
    constexpr int WRITE_ROOM = CHANNEL_CODE_ROOM;  // bytes the two stores may touch
    static_assert(LOOKUPS_PER_STORE * ChannelTables::MOST_CODED_BITS + 7 <= 64 && READ_BITS <= WIDE_BITS);
    const uint32_t* const code = tables.Code();
    const uint8_t* const trailing = tables.TrailingZeros();
    const uint8_t* const data = readData;
    const int64_t lastIn = (static_cast<int64_t>(readLength) - 8) * 8 + 7;
    const int64_t lastOutByte = static_cast<int64_t>(writeLength) - WRITE_ROOM;
    int64_t in = readBitPos;
    zkGatheredBits out(writeData, writeBitPos);
    uint32_t zeros = 0;
    while (in <= lastIn && out.ByteIndex() <= lastOutByte) {
        if (zeros == 0) {
            in = CodeShortRuns(data, in, lastIn, lastOutByte, out);
            if (in > lastIn || out.ByteIndex() > lastOutByte) {
                break;
            }
        }
        uint64_t words = LoadWide(data, in);
        for (int store = 0; store < STORES; store++) {
            for (int i = 0; i < LOOKUPS_PER_STORE; i++) {
                const uint32_t three = words & ChannelTables::WORDS_MASK;
                words >>= ChannelTables::BITS;
                const uint32_t entry = code[zeros << ChannelTables::BITS | three];
                out.Add(entry & ChannelTables::CODED_MASK, static_cast<int>(entry >> ChannelTables::COUNT_SHIFT));
                zeros = three == 0 ? (zeros + ChannelTables::WORDS) % ChannelTables::LONGEST_RUN : trailing[three];
            }
            out.Store();
        }
        in += READ_BITS;
    }
    // The unfinished run is coded from its first zero word by the paths after this one.
    readBitPos = in - static_cast<int64_t>(zeros) * CHANNEL_WORD_LENGTH;
    writeTotalBytes += ((out.Position() + 7) >> 3) - ((writeBitPos + 7) >> 3);
    writeBitPos = out.Position();
}

// Each view codes its non-zero stretches and the zero runs between them, up
// to a run that reaches the end of the view shorter than the longest.
void zkCompressor_RunLength_ZeroBased::CodeWide(const WordView& words, uint32_t longestRun) {
    if (words.Count() < 2) {
        return;
    }
    // Copies in locals: the compiler must assume that the stores of the
    // coded bytes change whatever else it reads through a pointer.
    const WordView view = words;
    const int wordLength = this->wordLength;
    const int viewBits = view.Bits();
    const int longestBits = static_cast<int>(longestRun) * wordLength;
    WideSteps([&](uint64_t bits, int64_t& in, WideWriter& writer) {
        // A view writes at most twice its bits (a lone zero word codes as two words).
        if (!WriteWideAt(writer.Position() + 2 * WIDE_BITS)) {
            return false;
        }
        const uint64_t nonZero = view.NonZeroWords<0>(bits);
        const uint64_t zero = view.ZeroWords(nonZero);
        int at = 0;
        while (at < viewBits) {
            const int runStart = view.FirstFrom(zero, at);
            int runBits = 0;
            if (runStart < viewBits) {
                const int runEnd = view.FirstFrom(nonZero, runStart);
                // A run reaching the end of the view may go on past it.
                if (runEnd < viewBits || viewBits - runStart >= longestBits) {
                    runBits = std::min(runEnd - runStart, longestBits);
                }
            }
            const int copied = runStart - at;
            const uint64_t stretch = (bits >> at) & LowMask(copied);
            if (runBits == 0) {
                writer.Append(stretch, copied);
                at = runStart;
                break;
            }
            const uint64_t code = static_cast<uint64_t>(view.Words(runBits) - 1) << wordLength;
            if (copied + 2 * wordLength <= WIDE_BITS) {
                writer.Append(stretch | code << copied, copied + 2 * wordLength);
            } else {
                writer.Append(stretch, copied);
                writer.Append(code, 2 * wordLength);
            }
            at = runStart + runBits;
        }
        if (at == 0) {
            return false;
        }
        in += at;
        return true;
    });
}

int zkCompressor_RunLength_ZeroBased::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    InitCompress(buffer, length);
    const uint32_t longestRun = 1u << wordLength;
    // The channel's words take their own paths (an empty view for them).
    const WordView view(wordLength != CHANNEL_WORD_LENGTH ? wordLength : 0);
    const ChannelTables& tables = ChannelTables::Get();
    // Words past the end read as zeros: a word cut by the end is completed
    // with zero bits, and input ending on a word boundary or inside a run
    // ends with one more run filled up to 2^w words.
    while (ReadByteIndex() <= readLength) {
        if (wordLength == CHANNEL_WORD_LENGTH) {
            if (ChannelStepFits(CHANNEL_CODE_ROOM)) {
                CodeChannelWords(tables);
            }
        } else {
            CodeWide(view, longestRun);
        }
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

// Each view expands its non-zero stretches and the zero runs coded between
// them, up to a run whose length word lies past the view.
template <int FIXED_WORD_LENGTH>
void zkCompressor_RunLength_ZeroBased::DecodeWide(const WordView& words, int64_t wantedBits) {
    if (words.Count() < 2) {
        return;
    }
    // Copies in locals, as in CodeWide.
    const WordView view = words;
    const int wordLength = FIXED_WORD_LENGTH != 0 ? FIXED_WORD_LENGTH : this->wordLength;
    const int viewBits = view.Bits();
    WideSteps([&](uint64_t bits, int64_t& in, WideWriter& writer) {
        const uint64_t zero = view.ZeroWords(view.NonZeroWords<FIXED_WORD_LENGTH>(bits));
        int at = 0;
        while (at < viewBits) {
            const int marker = view.FirstFrom(zero, at);
            const int copied = marker - at;
            int64_t produced = copied;
            int next = marker;
            if (marker + wordLength < viewBits) {
                const int run = static_cast<int>((bits >> (marker + wordLength)) & LowMask(wordLength)) + 1;
                produced += static_cast<int64_t>(run) * wordLength;
                next = marker + 2 * wordLength;
            }
            // Only what ends inside the request: the last words are left to the word-by-word path.
            const int64_t end = writer.Position() + produced;
            if (next == at || end > wantedBits || !WriteWideAt(end)) {
                break;
            }
            const uint64_t stretch = (bits >> at) & LowMask(copied);
            if (produced <= WIDE_BITS) {
                writer.Append(stretch, static_cast<int>(produced));
            } else {
                writer.Append(stretch, copied);
                writer.AppendZeros(produced - copied);
            }
            at = next;
        }
        if (at == 0) {
            return false;
        }
        in += at;
        return true;
    });
}

// Each view of 18 words starts after a whole run or word, so its first
// zero word begins a run and the word after it is the run's length. Most
// runs of channel data are one zero word, coded as two: a view whose zero
// words all come in such pairs (and in no longer stretch) decodes by taking
// out the second word of each pair, a shift per pair; any other view expands
// its runs one after the other and copies the words between them. All checks
// of room are made once a view: a view decodes to at most 27 bytes, a view
// of pairs to fewer bits than it holds.
void zkCompressor_RunLength_ZeroBased::DecodeChannelWords() {
    constexpr int WORD = CHANNEL_WORD_LENGTH;
    constexpr int VIEW_WORDS = 18;
    constexpr int VIEW_BITS = VIEW_WORDS * WORD;
    // A zero word at or below this bit has its run length in view.
    constexpr int LAST_RUN = VIEW_BITS - 2 * WORD;
    // Most decoded bytes of a view (nine runs of the longest) and the eight a
    // store touches; a view of pairs decodes to fewer bits than it holds.
    constexpr int ROOM = ((VIEW_WORDS / 2) * (1 << WORD) * WORD + 7) / 8 + 8;
    constexpr int PAIRS_ROOM = CHANNEL_DECODE_ROOM;
    static_assert(VIEW_BITS + 7 <= 8 * PAIRS_ROOM);
    static_assert(VIEW_BITS <= WIDE_BITS && VIEW_BITS + 7 < 64);
    constexpr uint64_t WORD_STARTS = ChannelWordStarts(VIEW_WORDS);
    constexpr uint64_t VIEW_MASK = (1ull << VIEW_BITS) - 1;
    constexpr uint64_t VIEW_END = 1ull << VIEW_BITS;
    const uint8_t* const data = readData;
    int64_t in = readBitPos;
    zkGatheredBits out(writeData, writeBitPos);
    const int64_t lastIn = (static_cast<int64_t>(readLength) - 8) * 8 + 7;
    const int64_t lastOutByte = static_cast<int64_t>(writeLength) - ROOM;
    const int64_t lastPairsOutByte = static_cast<int64_t>(writeLength) - PAIRS_ROOM;
    while (in <= lastIn && out.ByteIndex() <= lastPairsOutByte) {
        const uint64_t bits = LoadWide(data, in);
        uint64_t zeroWords = ~(bits | bits >> 1 | bits >> 2) & WORD_STARTS;
        // The second zero word of each pair, and the zero words alone. The
        // view decodes in place when no pair follows another and each zero
        // word alone has a run length of one in view after it (the run's two
        // zero words, coded as a zero word and a one).
        uint64_t seconds = zeroWords & zeroWords << WORD;
        const uint64_t lone = zeroWords & ~(zeroWords << WORD) & ~(zeroWords >> WORD);
        if ((seconds & seconds << WORD) == 0 && (lone >> (VIEW_BITS - WORD)) == 0 &&
            ((bits >> WORD) & lone * ((1u << WORD) - 1)) == lone) {
            uint64_t words = (bits & VIEW_MASK) ^ lone << WORD;
            int decodedBits = VIEW_BITS;
            // From the lowest pair up: the words above its second (a zero
            // length) move down over it, and so do the pairs left.
            for (; seconds != 0; decodedBits -= WORD) {
                const uint64_t second = seconds & (0 - seconds);
                const uint64_t below = words & (second - 1);
                words = below + ((words - below) >> WORD);
                seconds = (seconds ^ second) >> WORD;
            }
            out.Add(words, decodedBits);
            out.Store();
            in += VIEW_BITS;
            continue;
        }
        if (out.ByteIndex() > lastOutByte) {
            break;
        }
        int at = 0;
        int run = __builtin_ctzll(zeroWords | VIEW_END);
        while (run <= LAST_RUN) {
            const int copied = run - at;
            const int zeroBits = static_cast<int>(((bits >> (run + WORD)) & ((1u << WORD) - 1)) + 1) * WORD;
            out.Add((bits >> at) & ((1ull << copied) - 1), copied);
            // Up to 63 bits gathered: a store between the copy and the zeros when more.
            if (copied + zeroBits > 56) {
                out.Store();
            }
            out.Add(0, zeroBits);
            out.Store();
            at = run + 2 * WORD;
            zeroWords &= ~0ull << at;
            run = __builtin_ctzll(zeroWords | VIEW_END);
        }
        // The words up to the view's end, or up to a zero word whose run length lies past it.
        const int end = run < VIEW_BITS ? run : VIEW_BITS;
        out.Add((bits >> at) & ((1ull << (end - at)) - 1), end - at);
        out.Store();
        in += end;
    }
    readBitPos = in;
    writeTotalBytes += ((out.Position() + 7) >> 3) - ((writeBitPos + 7) >> 3);
    writeBitPos = out.Position();
}

namespace {

// The sum of the sixteen 3-bit fields at bits 3k of `fields`.
int SumChannelWordFields(uint64_t fields) {
    constexpr uint64_t SIX_BIT_LOWS = 0x1C71C71C71C7ull;  // bits 0-2 of every 6
    constexpr uint64_t TWELVE_BIT_LOWS = 0x03F03F03F03Full;  // bits 0-5 of every 12
    const uint64_t pairs = (fields & SIX_BIT_LOWS) + ((fields >> 3) & SIX_BIT_LOWS);
    const uint64_t quads = (pairs & TWELVE_BIT_LOWS) + ((pairs >> 6) & TWELVE_BIT_LOWS);
    return static_cast<int>((quads + (quads >> 12) + (quads >> 24) + (quads >> 36)) & 0xfff);
}

}  // namespace

// Coded, a non-zero word stays itself and a run of zero words becomes two
// words, so the coded bits are at most the data's bits and a word for each
// zero word. Six bytes hold sixteen words at each of the three offsets; the
// zero words of each offset are counted in 3-bit fields, one per word place,
// which are summed every seven steps, before any of them could pass 7.
int zkCompressor_RunLength_ZeroBased::MostChannelZeroWords(const uint8_t* data, int length) {
    constexpr int WORD = CHANNEL_WORD_LENGTH;
    constexpr int STEP_BYTES = 6;
    constexpr uint64_t STARTS = ChannelWordStarts(STEP_BYTES * 8 / WORD);
    constexpr int STEPS_PER_SUM = 7;
    constexpr int OFFSETS = WORD;
    int zeroWords[OFFSETS] = {};
    uint64_t fields[OFFSETS] = {};
    auto count = [&fields](uint64_t bits, uint64_t inData) {
        const uint64_t zeroStarts = ~(bits | bits >> 1 | bits >> 2) & inData;
        for (int offset = 0; offset < OFFSETS; offset++) {
            fields[offset] += zeroStarts >> offset & STARTS;
        }
    };
    auto sum = [&fields, &zeroWords] {
        for (int offset = 0; offset < OFFSETS; offset++) {
            zeroWords[offset] += SumChannelWordFields(fields[offset]);
            fields[offset] = 0;
        }
    };
    // Whole loads while eight bytes are left, then the rest (up to eight
    // steps, each summed) read as zero past the end, where only words
    // starting before it count.
    constexpr int SUM_BYTES = STEPS_PER_SUM * STEP_BYTES;
    int at = 0;
    for (; at + SUM_BYTES + 2 <= length; at += SUM_BYTES) {
        for (int step = 0; step < STEPS_PER_SUM; step++) {
            uint64_t bits;
            std::memcpy(&bits, data + at + step * STEP_BYTES, sizeof(bits));
            count(bits, ~0ull);
        }
        sum();
    }
    for (; at < length; at += STEP_BYTES) {
        const int left = length - at;
        uint64_t bits = 0;
        std::memcpy(&bits, data + at, static_cast<size_t>(std::min(left, 8)));
        count(bits, left < STEP_BYTES ? (1ull << (left * 8)) - 1 : ~0ull);
        sum();
    }
    return *std::max_element(zeroWords, zeroWords + OFFSETS);
}

int zkCompressor_RunLength_ZeroBased::CodeBuffer(const void* data, int length, void* coded, int room) {
    if (!compress || coded == nullptr || room < 0) {
        return -1;
    }
    UseCallerOutput(coded, room);
    Write(data, length);
    const int size = WriteByteIndex();
    writeTotalBytes = size;
    writeData = nullptr;
    writeLength = 0;
    writeBitPos = 0;
    return size <= room ? size : -1;
}

int zkCompressor_RunLength_ZeroBased::DecodeBuffer(const void* coded, int codedLength, void* data, int length) {
    if (compress) {
        return 0;
    }
    UseCallerInput(coded, codedLength > 0 ? codedLength : 0);
    return Read(data, length);
}

int zkCompressor_RunLength_ZeroBased::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    InitDecompress(buffer, length);
    const int64_t wantedBits = static_cast<int64_t>(length) * 8;
    // The channel's words take their own paths (an empty view for them).
    const WordView view(wordLength != CHANNEL_WORD_LENGTH ? wordLength : 0);
    while (writeBitPos < wantedBits) {
        if (wordLength == CHANNEL_WORD_LENGTH) {
            if (ChannelStepFits(CHANNEL_DECODE_ROOM)) {
                DecodeChannelWords();
            }
        } else {
            DecodeWide<0>(view, wantedBits);
        }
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
