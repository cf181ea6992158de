// The decl text coder: round trips, buffer bounds and a stable code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/decl/DeclTextCoder.h"

namespace {

// Packs a text into bytes and unpacks it again, using a coder that the fixture builds before each
// test. The packed buffer is sized from MaxBytesPerChar, and the number of bytes Pack reports is
// handed to Unpack together with the character count. The remaining tests look at the code itself:
// its lengths, its stability after a rebuild and the running totals, which are static and so
// outlive a single coder.
std::string RoundTrip(zkDeclTextCoder& coder, const std::string& text, int* packedBytes = nullptr) {
    const int length = static_cast<int>(text.size());
    std::vector<uint8_t> packed(static_cast<size_t>(length) * coder.MaxBytesPerChar() + 1);
    const int used = coder.Pack(text.data(), length, packed.data());
    if (packedBytes != nullptr) {
        *packedBytes = used;
    }
    // The filler 'x' makes the terminator check meaningful: a zero at the end must have been
    // written by Unpack. The extra element holds that terminator, even for an empty text.
    std::vector<char> out(static_cast<size_t>(length) + 1, 'x');
    coder.Unpack(packed.data(), used, length, out.data());
    EXPECT_EQ(out[static_cast<size_t>(length)], '\0');
    return std::string(out.data(), static_cast<size_t>(length));
}

class DeclTextCoder : public testing::Test {
protected:
    void SetUp() override { coder.Build(); }
    zkDeclTextCoder coder;
};

TEST_F(DeclTextCoder, EveryByteValueSurvivesARoundTrip) {
    std::string all;
    for (int i = 0; i < 256; i++) {
        all += static_cast<char>(i);
    }
    // The text contains zero bytes and values above 127, so the length, not a terminator, has to
    // mark its end. Doubling it also gives each byte a second neighbour at the seam or a different
    // bit position.
    EXPECT_EQ(RoundTrip(coder, all + all), all + all);
    const std::string decl = "material textures/floor\n{\n\tdiffusemap\ttextures/floor_d.tga\n}\r\n";
    int packed = 0;
    EXPECT_EQ(RoundTrip(coder, decl, &packed), decl);
    EXPECT_LT(packed, static_cast<int>(decl.size()));
}

TEST_F(DeclTextCoder, AnEmptyTextPacksIntoNothing) {
    // Starting at -1 shows that the zero was reported by Pack.
    int packed = -1;
    EXPECT_EQ(RoundTrip(coder, "", &packed), "");
    EXPECT_EQ(packed, 0);
}

TEST_F(DeclTextCoder, TheRarestBytesFitTheScratchBufferExactly) {
    std::string rare;
    for (int i = 0; i < 256; i++) {
        if (coder.CodeLength(i) == coder.LongestCodeLength()) {
            rare += static_cast<char>(i);
        }
    }
    ASSERT_FALSE(rare.empty());
    // Text made only of the longest codes is the worst case for the packed size; at 3 bytes a
    // character, no code may exceed 24 bits.
    const std::string text = rare + rare + rare;
    EXPECT_EQ(coder.MaxBytesPerChar(), 3);
    int packed = 0;
    EXPECT_EQ(RoundTrip(coder, text, &packed), text);
    EXPECT_LE(packed, static_cast<int>(text.size()) * coder.MaxBytesPerChar());
}

TEST_F(DeclTextCoder, FrequentBytesGetTheShortestCodes) {
    const int* frequencies = zkDeclTextCoder::Frequencies();
    EXPECT_EQ(frequencies['\t'], 0x78fb6);
    EXPECT_EQ(frequencies['e'], 0x5a411);
    EXPECT_EQ(frequencies['{'], 0x5a1d);
    for (int i = 0; i < 256; i++) {
        EXPECT_GT(frequencies[i], 0) << i;
        EXPECT_GE(coder.CodeLength(i), coder.CodeLength('\t')) << i;
        if (frequencies[i] > frequencies['{']) {
            // Equal lengths are allowed, since codes are whole bits long and bytes of different
            // frequency can share a length.
            EXPECT_LE(coder.CodeLength(i), coder.CodeLength('{')) << i;
        }
    }
    EXPECT_EQ(coder.CodeLength('\t'), 3);
}

TEST_F(DeclTextCoder, BuildingAgainGivesTheSameCode) {
    const std::string text = "table t { { 0, 1 } }\n";
    std::vector<uint8_t> first(text.size() * 3);
    std::vector<uint8_t> second(text.size() * 3);
    const int firstLength = coder.Pack(text.data(), static_cast<int>(text.size()), first.data());
    coder.Free();
    coder.Build();
    const int secondLength = coder.Pack(text.data(), static_cast<int>(text.size()), second.data());
    ASSERT_EQ(firstLength, secondLength);
    // Both buffers start zeroed and are compared whole, so the bytes after the packed length have
    // to match too.
    EXPECT_EQ(first, second);
}

TEST_F(DeclTextCoder, TotalsCountCharactersAndBytes) {
    // The totals include what earlier tests packed, so only the increase is compared.
    const long long characters = zkDeclTextCoder::CharactersPacked();
    const long long bytes = zkDeclTextCoder::BytesPacked();
    int packed = 0;
    RoundTrip(coder, "abcdefgh", &packed);
    EXPECT_EQ(zkDeclTextCoder::CharactersPacked(), characters + 8);
    EXPECT_EQ(zkDeclTextCoder::BytesPacked(), bytes + packed);
}

}  // namespace
