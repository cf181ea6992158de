// The stream compressors: coded bytes checked against values worked out by
// hand from the coding rules, round trips of every coder over awkward data,
// and decoders fed truncated or corrupt input.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "framework/files/Compressor.h"
#include "tests/support/TestHost.h"
#include "tests/support/ZeroRunRules.h"

namespace {

using Factory = zkCompressor* (*)();

struct Coder {
    const char* name;
    Factory alloc;
    int wordLength;
    // Decodes correctly when written and read in several pieces.
    bool streams;
    // Slow enough (every candidate compared bit by bit) to get smaller round trips.
    bool slow = false;
};

const Coder CODERS[] = {
    {"none", &zkCompressor::AllocNoCompression, 8, true},
    {"run-length 8", &zkCompressor::AllocRunLength_ZeroBased, 8, false},
    {"run-length 3", &zkCompressor::AllocRunLength_ZeroBased, 3, false},
    {"huffman", &zkCompressor::AllocHuffman, 8, true},
    {"lzss 8", &zkCompressor::AllocLZSS, 8, true},
    {"lzss 3", &zkCompressor::AllocLZSS, 3, true, true},
    {"lzw", &zkCompressor::AllocLZW, 8, true},
};

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes += static_cast<char>(v);
    }
    return bytes;
}

// Codes data with pieces of at most `piece` bytes per Write.
std::string Compress(Factory alloc, int wordLength, const std::string& data, size_t piece = 0,
                     bool finish = true, float* ratio = nullptr) {
    zkFile_Memory out("coded");
    std::unique_ptr<zkCompressor> coder(alloc());
    coder->Init(&out, true, wordLength);
    if (piece == 0) {
        piece = data.size() > 0 ? data.size() : 1;
    }
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t count = std::min(piece, data.size() - at);
        EXPECT_EQ(coder->Write(data.data() + at, static_cast<int>(count)), static_cast<int>(count));
    }
    if (finish) {
        coder->FinishCompression();
    }
    if (ratio != nullptr) {
        *ratio = coder->GetCompressionRatio();
    }
    return std::string(out.GetDataPtr() != nullptr ? out.GetDataPtr() : "", static_cast<size_t>(out.Length()));
}

// Reads `wanted` bytes in pieces of at most `piece`, stopping at a short read.
std::string Decompress(Factory alloc, int wordLength, const std::string& coded, int wanted, int piece = 0,
                       float* ratio = nullptr) {
    zkFile_Memory in("coded", coded.data(), static_cast<int>(coded.size()));
    std::unique_ptr<zkCompressor> coder(alloc());
    coder->Init(&in, false, wordLength);
    if (piece == 0) {
        piece = wanted > 0 ? wanted : 1;
    }
    std::string data;
    std::vector<char> buffer(static_cast<size_t>(piece));
    while (static_cast<int>(data.size()) < wanted) {
        const int ask = std::min(piece, wanted - static_cast<int>(data.size()));
        const int got = coder->Read(buffer.data(), ask);
        EXPECT_LE(got, ask);
        if (got <= 0) {
            break;
        }
        data.append(buffer.data(), static_cast<size_t>(got));
        if (got < ask) {
            break;
        }
    }
    if (ratio != nullptr) {
        *ratio = coder->GetCompressionRatio();
    }
    return data;
}

// Reads values least significant bit first, as the coders pack them.
class BitReader {
public:
    explicit BitReader(const std::string& bytes) : bytes(bytes) {}
    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; i++, position++) {
            const uint32_t byte = static_cast<uint8_t>(bytes[static_cast<size_t>(position >> 3)]);
            value |= ((byte >> (position & 7)) & 1) << i;
        }
        return value;
    }
    int64_t BitsLeft() const { return static_cast<int64_t>(bytes.size()) * 8 - position; }

private:
    const std::string& bytes;
    int64_t position = 0;
};

// Writes values least significant bit first, to hand-make coded streams.
class BitWriter {
public:
    void Write(uint32_t value, int count) {
        for (int i = 0; i < count; i++, position++) {
            if ((position & 7) == 0) {
                bytes += '\0';
            }
            bytes.back() = static_cast<char>(bytes.back() | (((value >> i) & 1) << (position & 7)));
        }
    }
    std::string bytes;

private:
    int64_t position = 0;
};

std::string Text(size_t count) {
    std::string text;
    std::mt19937 random(7);
    const char* words[] = {"entity ", "origin ", "0 0 64 ", "classname ", "light\n", "{\n", "}\n", "model "};
    while (text.size() < count) {
        text += words[random() % 8];
    }
    text.resize(count);
    return text;
}

std::string Random(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

}  // namespace

// --- coded bytes worked out from the rules ---

TEST(CompressorRunLength, EightBitWordsGoldenVector) {
    const std::string coded = Compress(&zkCompressor::AllocRunLength_ZeroBased, 8, Bytes({0, 0, 0, 5}));
    // A run of 3, the literal 5, then a closing run of 256 zeros from past the end.
    EXPECT_EQ(coded, Bytes({0x00, 0x02, 0x05, 0x00, 0xFF}));
    // The closing run decodes past the request; only the 4 asked for are reported.
    zkFile_Memory in("coded", coded.data(), static_cast<int>(coded.size()));
    std::unique_ptr<zkCompressor> coder(zkCompressor::AllocRunLength_ZeroBased());
    coder->Init(&in, false, 8);
    char out[8] = {};
    EXPECT_EQ(coder->Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), Bytes({0, 0, 0, 5}));
}

TEST(CompressorRunLength, ThreeBitWordsPackLeastSignificantBitFirst) {
    // 0x05 is the words 5, 0 and a last word of two bits completed with a
    // zero bit; the zero run is filled up to 8 words: 101 000 111, LSB first.
    const std::string coded = Compress(&zkCompressor::AllocRunLength_ZeroBased, 3, Bytes({0x05}));
    EXPECT_EQ(coded, Bytes({0xC5, 0x01}));
    EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, 3, coded, 1), Bytes({0x05}));
}

TEST(CompressorLZSS, RunOfEqualBytesDoublesItsMatchesUpToTheLongest) {
    // Three literals, then matches of 3, 6, 12, 24 and then 33 words each.
    const std::string data(3 + 3 + 6 + 12 + 24 + 33 * 3, 'a');
    const std::string coded = Compress(&zkCompressor::AllocLZSS, 8, data);
    BitReader bits(coded);
    int position = 0;
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(bits.Read(1), 0u);
        ASSERT_EQ(bits.Read(8), static_cast<uint32_t>('a'));
        position++;
    }
    for (int expected : {3, 6, 12, 24, 33, 33, 33}) {
        ASSERT_EQ(bits.Read(1), 1u) << "match expected at word " << position;
        const uint32_t offset = bits.Read(11);
        const int length = static_cast<int>(bits.Read(5)) + 3;
        EXPECT_EQ(length, expected) << "at word " << position;
        EXPECT_GE(offset, 1u);
        EXPECT_LE(offset, static_cast<uint32_t>(position));
        position += length;
    }
    EXPECT_LT(bits.BitsLeft(), 8);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZSS, 8, coded, static_cast<int>(data.size())), data);
}

TEST(CompressorLZW, CodeWidthsGrowAtTheSameCountOnBothSides) {
    // Every adjacent pair of bytes differs (the step between bytes is odd and
    // changes every 256 bytes), so each code is a single byte: the codes are
    // the input bytes in order, the last one sent by FinishCompression.
    constexpr int COUNT = 4500;
    std::string data;
    int value = 0;
    for (int i = 0; i < COUNT; i++) {
        data += static_cast<char>(value);
        value = (value + 2 * (i / 256) + 1) & 0xff;
    }
    const std::string coded = Compress(&zkCompressor::AllocLZW, 8, data);

    // Code j (from 1) of a dictionary's life: 9 bits up to the 257th (the
    // first written once the next code reached 512), 10 bits up to the
    // 769th, 11 up to the 1793rd, 12 up to the 3841st, which fills the
    // dictionary; the next code starts again with 9 bits.
    auto widthOf = [](int j) { return j <= 257 ? 9 : j <= 769 ? 10 : j <= 1793 ? 11 : 12; };
    BitReader bits(coded);
    int j = 1;
    for (int i = 0; i < COUNT; i++, j++) {
        if (j > 3841) {
            j = 1;
        }
        ASSERT_EQ(bits.Read(widthOf(j)), static_cast<uint8_t>(data[static_cast<size_t>(i)])) << "code " << i;
    }
    EXPECT_LT(bits.BitsLeft(), 8);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZW, 8, coded, COUNT), data);
}

TEST(CompressorHuffman, NewBytesCostTheNytPathAndEightBits) {
    // The first byte: an empty NYT path, then 0x41 most significant bit first
    // (0 1 0 0 0 0 0 1), packed least significant bit first: 0x82.
    EXPECT_EQ(Compress(&zkCompressor::AllocHuffman, 8, "A"), Bytes({0x82}));
    // Then the tree is root(NYT, A): B costs the NYT path "0" and 0 1 0 0 0 0 1 0.
    EXPECT_EQ(Compress(&zkCompressor::AllocHuffman, 8, "AB"), Bytes({0x82, 0x84, 0x00}));
}

TEST(CompressorHuffman, RepeatedByteShrinksToOneBitPerByte) {
    // 'x' (0x78) as 8 bits, then the path "1" for each of the other 9999.
    const std::string coded = Compress(&zkCompressor::AllocHuffman, 8, std::string(10000, 'x'));
    std::string expected = Bytes({0x1E}) + std::string(1249, '\xFF') + Bytes({0x7F});
    EXPECT_EQ(coded, expected);
    EXPECT_EQ(Decompress(&zkCompressor::AllocHuffman, 8, coded, 10000), std::string(10000, 'x'));
}

TEST(Compressor, CompressionRatios) {
    float ratio = -1.0f;
    Compress(&zkCompressor::AllocNoCompression, 8, Text(1000), 0, true, &ratio);
    EXPECT_EQ(ratio, 0.0f);
    // 1000 bytes into ceil((8 + 999) / 8) = 126: 100 * 874 / 1000.
    const std::string huffman = Compress(&zkCompressor::AllocHuffman, 8, std::string(1000, 'x'), 0, true, &ratio);
    ASSERT_EQ(huffman.size(), 126u);
    EXPECT_FLOAT_EQ(ratio, 87.4f);
    // The decoder counts the bits it consumed, 1007, as 125 bytes: 100 * 875 / 1000.
    Decompress(&zkCompressor::AllocHuffman, 8, huffman, 1000, 0, &ratio);
    EXPECT_FLOAT_EQ(ratio, 87.5f);
    // 1000 zero bytes are four runs of 256 words, 8 bytes: 100 * 992 / 1000.
    const std::string runs = Compress(&zkCompressor::AllocRunLength_ZeroBased, 8, std::string(1000, '\0'), 0, true,
                                      &ratio);
    ASSERT_EQ(runs, Bytes({0, 255, 0, 255, 0, 255, 0, 255}));
    EXPECT_FLOAT_EQ(ratio, 99.2f);
}

// Stretches of zero bytes, of bytes without a zero word and of sparse bits,
// so that every kind of word meets every bit offset and buffer edge.
std::string MixedRuns(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < count) {
        const size_t stretch = 1 + random() % 40;
        const unsigned kind = random() % 3;
        for (size_t i = 0; i < stretch; i++) {
            const uint32_t r = random();
            bytes += static_cast<char>(kind == 0 ? 0 : kind == 1 ? (r | 0x92) & 0xff : (r & r >> 8 & r >> 16) & 0xff);
        }
    }
    bytes.resize(count);
    return bytes;
}

TEST(CompressorRunLength, CodesAndDecodesAsTheRulesDoWordByWord) {
    std::vector<std::string> inputs;
    for (size_t size = 1; size <= 48; size++) {
        inputs.push_back(MixedRuns(size, static_cast<unsigned>(size)));
    }
    // Large enough that the coded bytes cross the staging buffer's end.
    for (size_t size : {size_t(4096), size_t(13000), size_t(65536), size_t(70001)}) {
        inputs.push_back(MixedRuns(size, static_cast<unsigned>(size)));
    }
    inputs.push_back(Random(70000, 21));
    inputs.push_back(std::string(20000, '\x49'));
    for (int wordLength : {3, 5, 8}) {
        const RunLengthRules rules(wordLength);
        for (const std::string& data : inputs) {
            const std::string coded = Compress(&zkCompressor::AllocRunLength_ZeroBased, wordLength, data);
            const std::string where = std::to_string(wordLength) + "-bit words, " + std::to_string(data.size()) + " bytes";
            ASSERT_EQ(coded, rules.Code(data)) << where;
            const int size = static_cast<int>(data.size());
            EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, wordLength, coded, size), data) << where;
            // Cut streams and short requests stop where the rules stop.
            for (size_t cut : {coded.size() / 3, coded.size() - 1}) {
                const std::string part = coded.substr(0, cut);
                EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, wordLength, part, size),
                          rules.Decode(part, size))
                    << where << ", cut at " << cut;
            }
            EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, wordLength, coded, size / 2 + 1),
                      rules.Decode(coded, size / 2 + 1))
                << where << ", half asked for";
        }
    }
}

// The channel's 3-bit words are coded and decoded three at a time up to a
// few bytes before either end, each stopping before an unfinished run: runs
// of every length from one word to past the longest, started at each word of
// a group of three, and the patterns channel traffic has, at sizes around
// those ends; coded as the rules code them, decoded back whole and from cut
// streams and short requests as the rules decode them.
TEST(CompressorRunLength, ChannelWordsCodeAsTheRulesAtEveryRunLengthAndOffset) {
    constexpr int WORD = 3;
    const RunLengthRules rules(WORD);
    // Non-zero words (5) with one run of `run` zero words after `offset` words.
    auto withRun = [](size_t size, int offset, int run) {
        std::string bytes(size, '\0');
        const int bits = static_cast<int>(size) * 8;
        for (int word = 0; word * WORD < bits; word++) {
            if (word >= offset && word < offset + run) {
                continue;
            }
            for (int bit = 0; bit < WORD && word * WORD + bit < bits; bit++) {
                const int at = word * WORD + bit;
                bytes[static_cast<size_t>(at / 8)] =
                    static_cast<char>(bytes[static_cast<size_t>(at / 8)] | (((5 >> bit) & 1) << (at % 8)));
            }
        }
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> inputs;
    for (int run = 1; run <= 19; run++) {
        for (int offset = 0; offset < 3 * WORD; offset++) {
            inputs.push_back({"run of " + std::to_string(run) + " after " + std::to_string(offset) + " words",
                              withRun(24 + static_cast<size_t>(run + offset) / 2, 16 + offset, run)});
        }
    }
    std::mt19937 random(181);
    for (size_t size : {size_t(7), size_t(8), size_t(9), size_t(17), size_t(31), size_t(64), size_t(1300),
                        size_t(4096), size_t(12288)}) {
        const std::string tag = ", " + std::to_string(size) + " bytes";
        std::string counting(size, '\0');
        std::string sparse(size, '\0');
        std::string noise(size, '\0');
        for (size_t i = 0; i < size; i++) {
            counting[i] = static_cast<char>((i * 31 + 1) & 0xff);
            sparse[i] = static_cast<char>(i % 13 == 0 ? (i * 7) & 0xff : 0);
            noise[i] = static_cast<char>(random() & 0xff);
        }
        inputs.push_back({"counting bytes" + tag, counting});
        inputs.push_back({"sparse bytes" + tag, sparse});
        inputs.push_back({"random bytes" + tag, noise});
        inputs.push_back({"zero bytes" + tag, std::string(size, '\0')});
        inputs.push_back({"full bytes" + tag, std::string(size, '\xff')});
    }
    for (const auto& [what, data] : inputs) {
        const std::string coded = Compress(&zkCompressor::AllocRunLength_ZeroBased, WORD, data);
        ASSERT_EQ(coded, rules.Code(data)) << what;
        const int size = static_cast<int>(data.size());
        EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, WORD, coded, size), data) << what;
        for (size_t cut = 1; cut <= std::min<size_t>(coded.size(), 12); cut++) {
            const std::string part = coded.substr(0, coded.size() - cut);
            EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, WORD, part, size), rules.Decode(part, size))
                << what << ", " << cut << " coded bytes cut";
        }
        for (int wanted : {size / 3, size - 9, size - 1}) {
            if (wanted > 0) {
                EXPECT_EQ(Decompress(&zkCompressor::AllocRunLength_ZeroBased, WORD, coded, wanted),
                          rules.Decode(coded, wanted))
                    << what << ", " << wanted << " bytes asked for";
            }
        }
    }
}

// Channel payloads in the patterns that send each coding path its cases
// (no zero word, lone zero words, zero words in pairs, alternations, runs of
// every length across the fast paths' views, only zeros, noise), at every
// size up to 64 bytes and at sizes around the views, the fragments and the
// largest message.
std::vector<std::pair<std::string, std::string>> ChannelPayloads() {
    constexpr int WORD = 3;
    // Bytes from 3-bit words, the last word cut by the end.
    auto fromWords = [](size_t size, const std::function<uint32_t(size_t)>& word) {
        std::string bytes(size, '\0');
        for (size_t bit = 0, i = 0; bit < size * 8; bit += WORD, i++) {
            const uint32_t value = word(i);
            for (int b = 0; b < WORD && bit + static_cast<size_t>(b) < size * 8; b++) {
                const size_t at = bit + static_cast<size_t>(b);
                bytes[at / 8] = static_cast<char>(bytes[at / 8] | (((value >> b) & 1) << (at % 8)));
            }
        }
        return bytes;
    };
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 64; size++) {
        sizes.push_back(size);
    }
    for (size_t size : {size_t(127), size_t(200), size_t(1023), size_t(1290), size_t(1301), size_t(2600),
                        size_t(4096), size_t(8191), size_t(12288), size_t(16377), size_t(16384)}) {
        sizes.push_back(size);
    }
    std::vector<std::pair<std::string, std::string>> payloads;
    for (size_t size : sizes) {
        const unsigned seed = static_cast<unsigned>(size) + 1;
        std::mt19937 random(seed);
        auto nonZero = [&random](size_t) { return 1 + random() % 7; };
        // A zero word one time in five, never two in a row.
        uint32_t last = 1;
        auto lone = [&random, &last](size_t) { return last = last == 0 || random() % 5 != 0 ? 1 + random() % 7 : 0; };
        // Zero words in pairs (a lone zero word as coded), sometimes three or four.
        auto pairs = [&random](size_t i) { return i % 9 < 2 || (i % 27 == 2 && random() % 2 == 0) ? 0u : 5u; };
        // Runs of 1 to 40 zero words between stretches of 1 to 12 others.
        size_t left = 0;
        bool zero = false;
        auto runs = [&random, &left, &zero](size_t) {
            if (left == 0) {
                zero = !zero;
                left = zero ? 1 + random() % 40 : 1 + random() % 12;
            }
            left--;
            return zero ? 0u : 1 + static_cast<uint32_t>(random() % 7);
        };
        std::string noise(size, '\0');
        std::string counting(size, '\0');
        std::string zeroAndFull(size, '\0');
        for (size_t i = 0; i < size; i++) {
            noise[i] = static_cast<char>(random() & 0xff);
            counting[i] = static_cast<char>((i * 31 + 1) & 0xff);
            zeroAndFull[i] = static_cast<char>(i % 2 == 0 ? 0 : 0xff);
        }
        const std::string tag = ", " + std::to_string(size) + " bytes";
        payloads.push_back({"zeros" + tag, std::string(size, '\0')});
        payloads.push_back({"full bytes" + tag, std::string(size, '\xff')});
        payloads.push_back({"no zero word" + tag, fromWords(size, nonZero)});
        payloads.push_back({"lone zero words" + tag, fromWords(size, lone)});
        payloads.push_back({"zero words in pairs" + tag, fromWords(size, pairs)});
        payloads.push_back({"zero and non-zero words alternating" + tag,
                            fromWords(size, [](size_t i) { return i % 2 == 0 ? 0u : 6u; })});
        payloads.push_back({"zero and full bytes alternating" + tag, zeroAndFull});
        payloads.push_back({"runs of every length" + tag, fromWords(size, runs)});
        payloads.push_back({"counting bytes" + tag, counting});
        payloads.push_back({"random bytes" + tag, noise});
    }
    return payloads;
}

// The channel codes a payload straight from its buffer into the packet's
// and decodes it straight from the joined bytes: the same bits as the stream
// path through an inner file and the rules give, the same ratio, a
// result refused when it does not fit, and decoding as the rules decode,
// whole, from cut coded bytes and for short requests; neither side stores
// past the room it was given.
TEST(CompressorRunLength, ChannelBuffersCodeAndDecodeAsTheRules) {
    constexpr int WORD = zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH;
    constexpr size_t GUARD_BYTES = 16;
    const RunLengthRules rules(WORD);
    zkCompressor_RunLength_ZeroBased coder;
    for (const auto& [what, data] : ChannelPayloads()) {
        const int size = static_cast<int>(data.size());
        float streamRatio = 0.0f;
        const std::string expected =
            Compress(&zkCompressor::AllocRunLength_ZeroBased, WORD, data, 0, true, &streamRatio);
        // An empty write codes nothing (the rules would code one run past the end).
        ASSERT_EQ(expected, size > 0 ? rules.Code(data) : std::string()) << what;
        std::string coded(2 * data.size() + 8, '\x55');
        coder.Init(nullptr, true, WORD);
        const int codedSize = coder.CodeBuffer(data.data(), size, coded.data(), static_cast<int>(coded.size()));
        ASSERT_EQ(codedSize, static_cast<int>(expected.size())) << what;
        ASSERT_EQ(coded.substr(0, expected.size()), expected) << what;
        EXPECT_LE(codedSize, zkCompressor_RunLength_ZeroBased::MaxChannelCodedSize(size)) << what;
        EXPECT_EQ(coder.GetCompressionRatio(), streamRatio) << what;
        if (codedSize > 0) {
            // Room for the coded bytes alone; the bytes after it must stay as they were.
            std::string tight(static_cast<size_t>(codedSize) + GUARD_BYTES, '\x55');
            coder.Init(nullptr, true, WORD);
            EXPECT_EQ(coder.CodeBuffer(data.data(), size, tight.data(), codedSize), codedSize) << what;
            EXPECT_EQ(tight, expected + std::string(GUARD_BYTES, '\x55')) << what;
            coder.Init(nullptr, true, WORD);
            EXPECT_EQ(coder.CodeBuffer(data.data(), size, tight.data(), codedSize - 1), -1) << what;
            EXPECT_EQ(coder.GetCompressionRatio(), streamRatio) << what << ": every coded byte counts";
        }

        // Nothing is stored past the bytes asked for.
        auto decode = [&coder, &what](const std::string& from, int wanted) {
            std::string out(static_cast<size_t>(wanted) + GUARD_BYTES, '\x55');
            coder.Init(nullptr, false, WORD);
            const int got = coder.DecodeBuffer(from.data(), static_cast<int>(from.size()), out.data(), wanted);
            EXPECT_EQ(out.substr(static_cast<size_t>(wanted)), std::string(GUARD_BYTES, '\x55')) << what;
            return out.substr(0, static_cast<size_t>(std::max(got, 0)));
        };
        EXPECT_EQ(decode(expected, size), data) << what;
        if (size > 0) {
            const std::string part = expected.substr(0, expected.size() * 2 / 3);
            EXPECT_EQ(decode(part, size), rules.Decode(part, size)) << what << ", cut to " << part.size();
            EXPECT_EQ(decode(expected, size / 2 + 1), rules.Decode(expected, size / 2 + 1)) << what << ", half";
        }
    }
}

// The bound the channel checks a big backlog against holds at each of the
// three bit offsets the backlog's words can start at (lead bytes of ones,
// which hold no zero word, move them there), and is close for bytes with
// few zero words, where the general bound allows half as much again.
TEST(CompressorRunLength, TheChannelBoundOfABufferHoldsAtEveryWordOffset) {
    constexpr int WORD = zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH;
    zkCompressor_RunLength_ZeroBased coder;
    for (const auto& [what, data] : ChannelPayloads()) {
        const int size = static_cast<int>(data.size());
        const int zeroWords =
            zkCompressor_RunLength_ZeroBased::MostChannelZeroWords(reinterpret_cast<const uint8_t*>(data.data()), size);
        const int bound = zkCompressor_RunLength_ZeroBased::MaxChannelCodedSize(size, zeroWords);
        for (int lead = 0; lead < WORD; lead++) {
            const std::string shifted = std::string(static_cast<size_t>(lead), '\xff') + data;
            std::string coded(2 * shifted.size() + 8, '\0');
            coder.Init(nullptr, true, WORD);
            const int codedSize = coder.CodeBuffer(shifted.data(), static_cast<int>(shifted.size()), coded.data(),
                                                   static_cast<int>(coded.size()));
            EXPECT_LE(codedSize, bound + lead) << what << ", " << lead << " lead bytes";
        }
        if (what.rfind("random bytes", 0) == 0 || what.rfind("counting bytes", 0) == 0 ||
            what.rfind("full bytes", 0) == 0) {
            EXPECT_LE(bound, size + size / 6 + 8) << what;
        }
    }
}

// Channel words in views of fifteen, the coder's view of short runs, each
// view holding up to five zero words alone (three are the most one store
// takes), two zero words together at its end or across into the next view,
// or three together, behind up to fifteen other words so that the views
// start at every word and bit offset: coded as the rules code them and
// decoded back whole.
TEST(CompressorRunLength, ChannelViewsOfShortRunsCodeAsTheRules) {
    constexpr int WORD = zkCompressor_RunLength_ZeroBased::CHANNEL_WORD_LENGTH;
    constexpr int VIEW = 15;
    const RunLengthRules rules(WORD);
    auto fromWords = [](const std::vector<uint32_t>& words) {
        std::string bytes((words.size() * WORD + 7) / 8, '\0');
        for (size_t i = 0; i < words.size(); i++) {
            for (int b = 0; b < WORD; b++) {
                const size_t at = i * WORD + static_cast<size_t>(b);
                bytes[at / 8] = static_cast<char>(bytes[at / 8] | (((words[i] >> b) & 1) << (at % 8)));
            }
        }
        return bytes;
    };
    // The zero words of a view: none to five alone, a pair last, a pair
    // across its end, three together.
    const std::vector<std::pair<std::string, std::vector<int>>> views = {
        {"no zero word", {}},
        {"one alone", {7}},
        {"three alone", {0, 6, 14}},
        {"three alone and a pair", {1, 2, 5, 9, 12}},
        {"four alone", {0, 4, 8, 12}},
        {"five alone", {1, 4, 7, 10, 13}},
        {"a pair last", {3, 13, 14}},
        {"a pair across the end", {14, 15}},
        {"three together", {6, 7, 8}},
    };
    zkCompressor_RunLength_ZeroBased coder;
    for (int lead = 0; lead <= VIEW; lead++) {
        for (const auto& [what, zeros] : views) {
            std::vector<uint32_t> words(static_cast<size_t>(lead), 6);
            // The view four times (a pair across the end takes the next
            // view's first word), then other words to the end.
            for (int copy = 0; copy < 4; copy++) {
                std::vector<uint32_t> view(VIEW + 1, 3);
                for (int zero : zeros) {
                    view[static_cast<size_t>(zero)] = 0;
                }
                words.insert(words.end(), view.begin(), view.begin() + VIEW);
                if (view[VIEW] == 0) {
                    words.push_back(0);
                }
            }
            words.insert(words.end(), 2 * VIEW, 5);
            const std::string data = fromWords(words);
            const std::string label = what + " after " + std::to_string(lead) + " words";
            const std::string expected = rules.Code(data);
            std::string coded(2 * data.size() + 8, '\0');
            coder.Init(nullptr, true, WORD);
            const int codedSize =
                coder.CodeBuffer(data.data(), static_cast<int>(data.size()), coded.data(), static_cast<int>(coded.size()));
            ASSERT_EQ(coded.substr(0, static_cast<size_t>(std::max(codedSize, 0))), expected) << label;
            std::string back(data.size(), '\0');
            coder.Init(nullptr, false, WORD);
            EXPECT_EQ(coder.DecodeBuffer(expected.data(), static_cast<int>(expected.size()), back.data(),
                                         static_cast<int>(back.size())),
                      static_cast<int>(data.size()))
                << label;
            EXPECT_EQ(back, data) << label;
        }
    }
}

// --- round trips ---

class CompressorRoundTrip : public testing::TestWithParam<Coder> {};

TEST_P(CompressorRoundTrip, AwkwardData) {
    const Coder& coder = GetParam();
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"empty", ""},
        {"one byte", "Q"},
        {"one zero byte", std::string(1, '\0')},
        {"text", Text(100000)},
        {"random", Random(70000, 11)},
        {"zeros", std::string(70000, '\0')},
        {"64 KiB - 1", Random(65535, 12)},
        {"64 KiB", Text(65536)},
        {"64 KiB + 1", Random(65537, 13)},
        {"repeated byte 64 KiB + 1", std::string(65537, 'r')},
    };
    const std::vector<std::pair<const char*, std::string>> smallInputs = {
        {"empty", ""},         {"one byte", "Q"},          {"text", Text(6000)},
        {"random", Random(5000, 14)}, {"zeros", std::string(9000, '\0')},
    };
    for (const auto& [what, data] : coder.slow ? smallInputs : inputs) {
        const std::string coded = Compress(coder.alloc, coder.wordLength, data);
        const int size = static_cast<int>(data.size());
        EXPECT_EQ(Decompress(coder.alloc, coder.wordLength, coded, size), data) << what;
        if (coder.streams) {
            const std::string pieces = Compress(coder.alloc, coder.wordLength, data, 999);
            EXPECT_EQ(pieces, coded) << what << ": the coding depends on the pieces";
            EXPECT_EQ(Decompress(coder.alloc, coder.wordLength, coded, size, 777), data) << what << " in pieces";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Coders, CompressorRoundTrip, testing::ValuesIn(CODERS),
                         [](const testing::TestParamInfo<Coder>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; c++) {
                                 name += (*c == ' ' || *c == '-') ? '_' : *c;
                             }
                             return name;
                         });

TEST(Compressor, FinishCompressionIsMandatory) {
    const std::string data = Text(5000);
    for (const Coder& coder : CODERS) {
        if (coder.alloc == &zkCompressor::AllocNoCompression) {
            continue;
        }
        const std::string unfinished = Compress(coder.alloc, coder.wordLength, data, 0, false);
        EXPECT_NE(Decompress(coder.alloc, coder.wordLength, unfinished, 5000), data) << coder.name;
    }
}

TEST(Compressor, WrongDirectionAndSeekingAreRefused) {
    zkFile_Memory inner("inner.bin");
    for (const Coder& coder : CODERS) {
        std::unique_ptr<zkCompressor> compressor(coder.alloc());
        char byte = 'x';
        compressor->Init(&inner, true, coder.wordLength);
        EXPECT_EQ(compressor->Read(&byte, 1), 0) << coder.name;
        EXPECT_EQ(compressor->Write(&byte, 0), 0) << coder.name;
        compressor->Init(&inner, false, coder.wordLength);
        EXPECT_EQ(compressor->Write(&byte, 1), 0) << coder.name;
        EXPECT_EQ(compressor->Read(&byte, 0), 0) << coder.name;
        EXPECT_THROW(compressor->Seek(0, FS_SEEK_SET), zkException) << coder.name;
        EXPECT_EQ(TestHost().common.errors.back(), "cannot seek on zkCompressor");
    }
    EXPECT_EQ(inner.Length(), 0);
}

TEST(Compressor, FileQueriesGoToTheInnerFile) {
    zkFile_Memory inner("inner.bin");
    inner.Write("abc", 3);
    std::unique_ptr<zkCompressor> compressor(zkCompressor::AllocLZSS());
    EXPECT_STREQ(compressor->GetName(), "");
    EXPECT_EQ(compressor->Length(), 0);
    compressor->Init(&inner, true, 8);
    EXPECT_STREQ(compressor->GetName(), "inner.bin");
    EXPECT_EQ(compressor->Length(), 3);
    EXPECT_EQ(compressor->Tell(), 3);
    EXPECT_EQ(compressor->Timestamp(), 0);
}

TEST(Compressor, TypedValuesGoThroughTheCoder) {
    zkFile_Memory coded("coded");
    std::unique_ptr<zkCompressor> writer(zkCompressor::AllocHuffman());
    writer->Init(&coded, true, 8);
    writer->WriteInt(123456);
    writer->WriteString("demo");
    writer->WriteFloat(0.5f);
    writer->FinishCompression();
    coded.MakeReadOnly();
    std::unique_ptr<zkCompressor> reader(zkCompressor::AllocHuffman());
    reader->Init(&coded, false, 8);
    int number = 0;
    zkStr text;
    float value = 0.0f;
    EXPECT_EQ(reader->ReadInt(number), 4);
    EXPECT_EQ(reader->ReadString(text), 4);
    EXPECT_EQ(reader->ReadFloat(value), 4);
    EXPECT_EQ(number, 123456);
    EXPECT_STREQ(text.c_str(), "demo");
    EXPECT_EQ(value, 0.5f);
}

// --- damaged input ---

TEST(Compressor, DecodersStopWhenTheirInputRunsOut) {
    const std::string data = Text(100000);
    for (const Coder& coder : CODERS) {
        const std::string coded = Compress(coder.alloc, coder.wordLength, data);
        for (size_t cut : {size_t(0), size_t(1), coded.size() / 2}) {
            const std::string decoded =
                Decompress(coder.alloc, coder.wordLength, coded.substr(0, cut), static_cast<int>(data.size()));
            EXPECT_LT(decoded.size(), data.size()) << coder.name << ", cut at " << cut;
            // What comes out is a true prefix, apart from the last bits that
            // the cut left incomplete.
            const size_t check = decoded.size() > 8 ? decoded.size() - 8 : 0;
            EXPECT_EQ(decoded.substr(0, check), data.substr(0, check)) << coder.name << ", cut at " << cut;
        }
    }
}

TEST(CompressorLZSS, MatchReachingBeforeTheBlockStopsTheDecode) {
    BitWriter bits;
    bits.Write(0, 1);
    bits.Write('a', 8);
    bits.Write(0, 1);
    bits.Write('b', 8);
    // A match 3 words back from word 2 would start before the block.
    bits.Write(1, 1);
    bits.Write(3, 11);
    bits.Write(0, 5);
    bits.Write(0, 1);
    bits.Write('c', 8);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZSS, 8, bits.bytes, 100), "ab");

    BitWriter zeroOffset;
    zeroOffset.Write(0, 1);
    zeroOffset.Write('a', 8);
    zeroOffset.Write(1, 1);
    zeroOffset.Write(0, 11);
    zeroOffset.Write(4, 5);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZSS, 8, zeroOffset.bytes, 100), "a");
}

TEST(CompressorLZW, CodesBeyondTheNextCodeAreCorrupt) {
    // "a", then code 256 (the next code: the string "aa"), then 258, one
    // past the next code 257.
    BitWriter bits;
    bits.Write('a', 9);
    bits.Write(256, 9);
    bits.Write(258, 9);
    bits.Write('z', 9);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZW, 8, bits.bytes, 100), "aaa");

    // A stream cannot start with a dictionary code.
    BitWriter first;
    first.Write(300, 9);
    first.Write('a', 9);
    EXPECT_EQ(Decompress(&zkCompressor::AllocLZW, 8, first.bytes, 100), "");
}
