// Binary token twins: the byte encodings, decoding, the round trip of a
// map-sized text, and the rules that keep a twin from ever standing in for
// its text when it does not hold the same token stream.

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/LexerBinary.h"
#include "tests/baselib/parse/LexerTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

using lexertest::TextOf;
using lexertest::Tok;

// Checks that a text source and its binary twin give the same tokens. A zkLexer opened with
// LexFlag_BinaryWrite records the tokens it reads in a temporary file, which becomes the twin,
// named after the source plus a final c, once the source is read completely. Lexer is the front
// that loads the twin or falls back to the text. WriteTwin and ReadTwinBytes drive these two
// halves separately, and TwinOf joins them for the parse tests. The helpers share the test host's
// file system, so a file added by one is visible to the next.
constexpr int MAP_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;

zkTestFileSystem& Files() {
    return TestHost().fileSystem;
}

// Builds the string byte by byte so that zero bytes stay inside it; a literal converted as a C
// string would end at the first zero.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// Turns bytes into spaced hex pairs, so a failed comparison prints readable bytes: 0x4B followed
// by 'b' becomes "4B 62 ".
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: 0xFB held in a signed char would be negative, and c >> 4 would
    // then index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// Reads the whole text through a writing lexer and returns the twin.
std::string WriteTwin(const std::string& text, int flags = 0) {
    // An existing t.txtc stays in place here and is replaced when the read below completes, so a
    // refused write does not remove a twin made by an earlier call.
    Files().AddFile("t.txt", text);
    {
        // The block ends the lexer's life before the files are looked at, so its clean-up, such as
        // dropping the temporary file of an unfinished read, has already happened.
        zkLexer lexer("t.txt", flags | LexFlag_BinaryWrite);
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
    EXPECT_EQ(Files().OpenFileCount(), 0);
    return Files().Contents("t.txtc");
}

struct Decoded {
    Tok tok;
    uint32_t intValue;
    double floatValue;
};

// Stores the bytes as the twin of t.txt and decodes them to the end. The checks are EXPECTs
// because gtest's fatal assertions need a function that returns void.
std::vector<Decoded> ReadTwinBytes(const std::string& bytes) {
    Files().AddFile("t.txtc", bytes);
    Lexer lexer(LexFlag_BinaryRead);
    EXPECT_TRUE(lexer.LoadFile("t.txt"));
    // A null textLexer proves the twin was chosen; a fallback to the text could give the same
    // tokens and hide a decoding error.
    EXPECT_EQ(lexer.textLexer, nullptr);
    std::vector<Decoded> tokens;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        tokens.push_back({lexertest::ToTok(token), token.intValue, token.floatValue});
    }
    // The offset counts consumed bytes, so after the last token it must equal the input size, with
    // nothing left over or counted twice.
    EXPECT_EQ(lexer.offset, static_cast<int>(bytes.size()));
    return tokens;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Lays the bits out low byte first by shifting, so the expected bytes do not depend on the host's
// byte order: 1.5f becomes 00 00 C0 3F.
std::string FloatBytes(float value) {
    const uint32_t bits = FloatBits(value);
    return Bytes({static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF), static_cast<int>(bits >> 24)});
}

// --- encodings ---

struct EncodingCase {
    std::string source;
    // Expected contents of the whole twin file. It has no leading or trailing record, just the
    // bytes of the tokens in order.
    std::string twin;
};

// Short texts carry their length in the header and have no terminator. At 32 characters, as name32
// shows against name31, a zero byte ends the text instead. An empty string also uses the
// terminated form, hence its two zero bytes.
TEST(BinaryTwinWriter, Encodings) {
    const std::string forty(40, 'x');
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    // Integers take one, two or four bytes. One-byte values are unsigned, so 255 fits; signed
    // two-byte values are sign-extended on reading, so 32768 needs four bytes while 65535u needs
    // two. Small whole floats are stored as integers, 300.0 becoming 2C 01, while 70000.0 and 0.1
    // become four-byte floats. A minus sign is a separate token.
    const EncodingCase cases[] = {
        {"brushDef3", "\x4B" "brushDef3"},
        {"\"" + forty + "\"", Bytes({0x00}) + forty + Bytes({0x00})},
        {"\"\"", Bytes({0x00, 0x00})},
        {"\"ab\"", "\x10" "ab"},
        {"'a'", "\x09" "a"},
        {name31, "\xFB" + name31},
        {name32, Bytes({0x03}) + name32 + Bytes({0x00})},
        {"0", Bytes({0x02, 0x00})},
        {"255", Bytes({0x02, 0xFF})},
        {"256", Bytes({0x42, 0x00, 0x01})},
        {"32768", Bytes({0x82, 0x00, 0x80, 0x00, 0x00})},
        {"70000", Bytes({0x82, 0x70, 0x11, 0x01, 0x00})},
        {"4294967295", Bytes({0x42, 0xFF, 0xFF})},  // -1 as a signed 32-bit number
        {"0x10", Bytes({0x02, 0x10})},
        {"10u", Bytes({0x0A, 0x0A})},
        {"255u", Bytes({0x0A, 0xFF})},
        {"256u", Bytes({0x4A, 0x00, 0x01})},
        {"65535u", Bytes({0x4A, 0xFF, 0xFF})},
        {"65536u", Bytes({0x8A, 0x00, 0x00, 0x01, 0x00})},
        {"3.0", Bytes({0x22, 0x03})},
        {"300.0", Bytes({0x62, 0x2C, 0x01})},
        {"- 0.5", Bytes({0x14, 0xAA}) + FloatBytes(0.5f)},
        {"1.5f", Bytes({0xA2}) + FloatBytes(1.5f)},
        {"1.5L", Bytes({0xAA}) + FloatBytes(1.5f)},
        {"70000.0", Bytes({0xAA}) + FloatBytes(70000.0f)},
        {"0.1", Bytes({0xAA}) + FloatBytes(0.1f)},
        {"::", Bytes({0x95})},
        {"{ } ( ) \\", Bytes({0x0C, 0x0D, 0x65, 0x05, 0x8D})},
        {"a /* c */ b // d\n c", "\x0B" "a" "\x0B" "b" "\x0B" "c"},
    };
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(Hex(WriteTwin(c.source)), Hex(c.twin)) << c.source;
    }
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

// Infinity has no whole-number form, so it must go out as a four-byte float.
TEST(BinaryTwinWriter, SpecialFloatsKeepTheirValue) {
    EXPECT_EQ(Hex(WriteTwin("1.#INF", LexFlag_AllowFloatExceptions)),
              Hex(Bytes({0xAA}) + FloatBytes(std::numeric_limits<float>::infinity())));
}

// Punctuation without a one-byte code is stored as a header, its text and a closing zero, and the
// writer warns. The Decodings table shows the same three bytes reading back as '?'.
TEST(BinaryTwinWriter, UnsupportedPunctuationIsWrittenAsText) {
    EXPECT_EQ(Hex(WriteTwin("?")), Hex(Bytes({0x04, '?', 0x00})));
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "Unsupported punctuation: '?'");
}

// The big-endian flag must not change the byte order, since the reader gets no such flag and
// decodes low byte first: 256 stays 00 01, and 70000, which is 0x11170, stays 70 11 01 00.
TEST(BinaryTwinWriter, BigEndianRequestStillWritesReadableTwins) {
    const std::string twin = WriteTwin("256 70000 1.5f", LexFlag_BinaryBigEndian);
    EXPECT_EQ(Hex(twin), Hex(Bytes({0x42, 0x00, 0x01, 0x82, 0x70, 0x11, 0x01, 0x00, 0xA2}) + FloatBytes(1.5f)));
    const std::vector<Decoded> tokens = ReadTwinBytes(twin);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].intValue, 256u);
    EXPECT_EQ(tokens[1].intValue, 70000u);
    EXPECT_EQ(tokens[2].floatValue, 1.5);
}

// Look-ahead makes the lexer go over the same source text repeatedly, yet the twin must hold one
// copy of each token. The steps mix two ways of going back: rewinding in the text and the
// push-back slot.
TEST(BinaryTwinWriter, TokensReadAgainAfterRewindsAreWrittenOnce) {
    Files().AddFile("t.txt", "a b\nc d");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite);
        zkToken token;
        ASSERT_TRUE(lexer.ReadToken(&token));                        // a
        ASSERT_TRUE(lexer.ReadTokenOnLine(&token));                  // b
        EXPECT_FALSE(lexer.ReadTokenOnLine(&token));                 // c is rewound
        EXPECT_TRUE(lexer.PeekTokenString("c"));                     // and rewound again
        EXPECT_FALSE(lexer.CheckTokenType(TokenType_Number, 0, &token));
        EXPECT_FALSE(lexer.CheckTokenString("x"));                   // pushed back
        ASSERT_TRUE(lexer.ReadToken(&token));                        // c from the push-back slot
        lexer.UnreadToken(&token);
        ASSERT_TRUE(lexer.ReadToken(&token));
        EXPECT_STREQ(token.text.c_str(), "c");
        EXPECT_TRUE(lexer.SkipRestOfLine() == false);                // reads d, then the end
    }
    EXPECT_EQ(Hex(Files().Contents("t.txtc")), Hex("\x0B" "a" "\x0B" "b" "\x0B" "c" "\x0B" "d"));
}

// --- when a twin is kept ---

TEST(BinaryTwinWriter, CompleteReadCommitsAtTheEnd) {
    // The space after b is still unread when b is returned, so the loop needs one more ReadToken
    // to find the end. By the time that read has failed the twin is committed, while the lexer is
    // still alive.
    Files().AddFile("t.txt", "a b ");
    zkLexer lexer("t.txt", LexFlag_BinaryWrite);
    zkToken token;
    // Tokens go to a temporary name first, so nothing appears under the twin's own name before the
    // read is complete.
    EXPECT_TRUE(Files().HasFile("t.txtc.tmp"));
    EXPECT_FALSE(Files().HasFile("t.txtc"));
    while (lexer.ReadToken(&token)) {
    }
    EXPECT_TRUE(Files().HasFile("t.txtc"));
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
    EXPECT_EQ(Files().OpenFileCount(), 0);
}

// With no text after b, EndOfFile turns true right after the last token and the loop ends without
// a failing ReadToken. The twin must be kept all the same.
TEST(BinaryTwinWriter, SourceConsumedUpToItsLastByteIsKept) {
    Files().AddFile("t.txt", "a b");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite);
        zkToken token;
        while (!lexer.EndOfFile()) {
            ASSERT_TRUE(lexer.ReadToken(&token));
        }
    }
    EXPECT_EQ(Hex(Files().Contents("t.txtc")), Hex("\x0B" "a" "\x0B" "b"));
}

// An unfinished read must drop its temporary file and leave the earlier twin as it was; a twin
// holding just the first token would otherwise pass for the whole source.
TEST(BinaryTwinWriter, ReaderThatStopsEarlyLeavesNoTwin) {
    Files().AddFile("t.txt", "a b c");
    Files().AddFile("t.txtc", "old");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite);
        zkToken token;
        ASSERT_TRUE(lexer.ReadToken(&token));
    }
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
    EXPECT_EQ(Files().Contents("t.txtc"), "old");
}

// The throw ends the read at the '@', before b, so the recorded tokens are incomplete and neither
// file may remain.
TEST(BinaryTwinWriter, ReaderThatUnwindsLeavesNoTwin) {
    Files().AddFile("t.txt", "a @ b");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite);
        zkToken token;
        ASSERT_TRUE(lexer.ReadToken(&token));
        EXPECT_THROW(lexer.ReadToken(&token), zkException);
    }
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
    EXPECT_FALSE(Files().HasFile("t.txtc"));
}

// With errors silenced, a read can get past a bad character, reach the end and look complete. It
// must still leave no twin, because part of the source never became a token.
TEST(BinaryTwinWriter, ReadWithErrorsLeavesNoTwin) {
    Files().AddFile("t.txt", "a @ b");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite | LexFlag_NoErrors);
        zkToken token;
        // ReadToken returns false both at the '@' and at the end, and EndOfFile tells the two
        // apart. Moving the cursor by hand gets the loop past the character; without it the same
        // read would fail again and again.
        while (lexer.ReadToken(&token) || !lexer.EndOfFile()) {
            if (*lexer.cursor == '@') {
                lexer.cursor++;
            }
        }
    }
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
    EXPECT_FALSE(Files().HasFile("t.txtc"));
}

// The address with a port has no token encoding, so the whole twin is given up rather than written
// without it. The second text has 41 characters and needs a zero terminator, so its embedded zero
// would cut it short.
TEST(BinaryTwinWriter, TokensWithoutBinaryFormLeaveNoTwin) {
    WriteTwin("1.2.3.4:80", LexFlag_AllowIPAddresses);
    EXPECT_FALSE(Files().HasFile("t.txtc"));
    WriteTwin("\"" + std::string(40, 'x') + "\\0\"");  // a NUL inside a long text
    EXPECT_FALSE(Files().HasFile("t.txtc"));
    // A NUL inside a short text is held by its length.
    EXPECT_EQ(Hex(WriteTwin("\"a\\0\"")), Hex(Bytes({0x10, 'a', 0x00})));
}

// ReadRawLine takes "a b" from the source without making tokens. The later reads do reach the end,
// but a twin would start at c, so none may be kept.
TEST(BinaryTwinWriter, RawLinesLeaveNoTwin) {
    Files().AddFile("t.txt", "a b\nc");
    {
        zkLexer lexer("t.txt", LexFlag_BinaryWrite);
        zkToken token;
        zkStr line;
        lexer.ReadRawLine(line);
        while (lexer.ReadToken(&token)) {
        }
    }
    EXPECT_FALSE(Files().HasFile("t.txtc"));
}

// The name given with a memory source is just a label here: no output is opened and no file
// appears under either twin name.
TEST(BinaryTwinWriter, MemorySourcesWriteNothing) {
    const std::string source = "a";
    zkLexer lexer(source.c_str(), 1, "t.txt", LexFlag_BinaryWrite);
    zkToken token;
    while (lexer.ReadToken(&token)) {
    }
    EXPECT_EQ(lexer.binaryOut, nullptr);
    EXPECT_FALSE(Files().HasFile("t.txtc"));
    EXPECT_FALSE(Files().HasFile("t.txtc.tmp"));
}

// The true argument marks an operating system path. The twin lands beside the source, as
// maps/m.mapc in the test file system, and the reader finds it through the same kind of path.
TEST(BinaryTwinWriter, OSPathSources) {
    Files().AddFile("maps/m.map", "x 1");
    {
        zkLexer lexer("/test/maps/m.map", LexFlag_BinaryWrite, true);
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    EXPECT_EQ(Hex(Files().Contents("maps/m.mapc")), Hex("\x0B" "x" "\x02\x01"));
    Lexer reader(LexFlag_BinaryRead);
    ASSERT_TRUE(reader.LoadFile("/test/maps/m.map", true));
    EXPECT_EQ(reader.textLexer, nullptr);
}

// --- decoding ---

struct DecodeCase {
    std::string bytes;
    Tok tok;
    // The two values are compared for numbers; for other tokens the table holds zeros that are not
    // looked at.
    uint32_t intValue;
    double floatValue;
};

// Two-byte signed data is sign-extended, so FF FF reads as -1 with the unsigned value 4294967295,
// while the unsigned form gives 65535. The integer value of a float is truncated, -1.5 giving -1,
// and a float beyond the integer range, such as 3e9 or infinity, gives 0x80000000.
TEST(BinaryTwinReader, Decodings) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string forty(40, 'x');
    const DecodeCase cases[] = {
        {Bytes({0x02, 0xFF}), {"255", TokenType_Number, 0x10003}, 255, 255.0},
        {Bytes({0x42, 0x00, 0x01}), {"256", TokenType_Number, 0x10003}, 256, 256.0},
        {Bytes({0x42, 0xFF, 0xFF}), {"-1", TokenType_Number, 0x10003}, 0xFFFFFFFFu, 4294967295.0},
        {Bytes({0x82, 0x70, 0x11, 0x01, 0x00}), {"70000", TokenType_Number, 0x10003}, 70000, 70000.0},
        {Bytes({0x82, 0x00, 0x00, 0x00, 0x80}), {"-2147483648", TokenType_Number, 0x10003}, 0x80000000u,
         2147483648.0},
        {Bytes({0x0A, 0x0A}), {"10", TokenType_Number, 0x10043}, 10, 10.0},
        {Bytes({0x4A, 0xFF, 0xFF}), {"65535", TokenType_Number, 0x10043}, 65535, 65535.0},
        {Bytes({0x8A, 0xFF, 0xFF, 0xFF, 0xFF}), {"4294967295", TokenType_Number, 0x10043}, 0xFFFFFFFFu,
         4294967295.0},
        {Bytes({0x22, 0x03}), {"3.000000", TokenType_Number, 0x10182}, 3, 3.0},
        {Bytes({0x62, 0x2C, 0x01}), {"300.000000", TokenType_Number, 0x10182}, 300, 300.0},
        {Bytes({0x62, 0xFF, 0xFF}), {"-1.000000", TokenType_Number, 0x10182}, 0xFFFFFFFFu, -1.0},
        {Bytes({0xAA}) + FloatBytes(0.5f), {"0.500000", TokenType_Number, 0x10282}, 0, 0.5},
        {Bytes({0xA2}) + FloatBytes(-1.5f), {"-1.500000", TokenType_Number, 0x10182}, 0xFFFFFFFFu, -1.5},
        {Bytes({0xAA}) + FloatBytes(3e9f), {"3000000000.000000", TokenType_Number, 0x10282}, 0x80000000u,
         3e9},
        {Bytes({0xAA}) + FloatBytes(std::numeric_limits<float>::infinity()), {"inf", TokenType_Number, 0x10282},
         0x80000000u, inf},
        {Bytes({0x95}), {"::", TokenType_Punctuation, 24}, 0, 0.0},
        {Bytes({0x0C}), {"{", TokenType_Punctuation, 46}, 0, 0.0},
        {Bytes({0x8D}), {"\\", TokenType_Punctuation, 50}, 0, 0.0},
        {Bytes({0xA4}), {"\xEF\xBF\xBD", TokenType_Punctuation, 53}, 0, 0.0},
        {Bytes({0xA5}), {"\xEF\xBF\xBD", TokenType_Punctuation, 54}, 0, 0.0},
        {Bytes({0x04, '?', 0x00}), {"?", TokenType_Punctuation, 1}, 0, 0.0},
        {"\x4B" "brushDef3", {"brushDef3", TokenType_Name, 9}, 0, 0.0},
        {Bytes({0x00, 0x00}), {"", TokenType_String, 0}, 0, 0.0},
        {"\x09" "a", {"a", TokenType_Literal, 1}, 0, 0.0},
        {Bytes({0x01}) + forty + Bytes({0x00}), {forty, TokenType_Literal, 40}, 0, 0.0},
        {Bytes({0x10, 'a', 0x00}), {Bytes({'a', 0x00}), TokenType_String, 2}, 0, 0.0},
    };
    for (const DecodeCase& c : cases) {
        const std::vector<Decoded> tokens = ReadTwinBytes(c.bytes);
        ASSERT_EQ(tokens.size(), 1u) << Hex(c.bytes);
        EXPECT_EQ(tokens[0].tok, c.tok) << Hex(c.bytes);
        if (c.tok.type == TokenType_Number) {
            EXPECT_EQ(tokens[0].intValue, c.intValue) << Hex(c.bytes);
            EXPECT_EQ(tokens[0].floatValue, c.floatValue) << Hex(c.bytes);
        }
    }
}

// The decoded text of every float is what "%f" prints for it.
TEST(BinaryTwinReader, FloatTextsMatchPrintf) {
    // These sit at the edges of "%f": values that round to zero, negative zero, the smallest and
    // largest magnitudes, infinities, and NaN with either sign.
    std::vector<float> values = {0.0078125f, 0.5f, -0.0f, 1e-9f, -1e-9f, 0.0000005f, 1e-45f, 3.4028235e38f,
                                 -3.4028235e38f, 16777216.0f, 2.5e-7f, 1.0000005f, 123456.7890625f,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    // Values whose six-decimal rounding is an exact tie: odd multiples of 2^-7.
    for (int odd = 1; odd < 64; odd += 2) {
        // With ties going to even, 1/128 = 0.0078125 prints as 0.007812 and 3/128 = 0.0234375 as
        // 0.023438, so always rounding a tie up would fail on the first.
        values.push_back(static_cast<float>(odd) / 128.0f);
    }
    // A fixed seed keeps the sample the same on each run. All 32 bits of the state are used as a
    // float, which spreads the sample over signs and exponents.
    uint32_t state = 7;
    for (int i = 0; i < 4000; i++) {
        state = state * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &state, sizeof(value));
        values.push_back(value);
    }
    std::string twin;
    for (float value : values) {
        twin += Bytes({0xAA}) + FloatBytes(value);
    }
    const std::vector<Decoded> decoded = ReadTwinBytes(twin);
    ASSERT_EQ(decoded.size(), values.size());
    for (size_t i = 0; i < values.size(); i++) {
        // The longest result is a negative value near 3.4e38: a sign, 39 digits, the point and six
        // decimals, which is 47 characters plus the terminator.
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%f", static_cast<double>(values[i]));
        // Comparing texts also covers NaN, which never equals itself. The message shows the bits
        // because many floats share one six-decimal text.
        ASSERT_EQ(decoded[i].tok.text, expected) << "bits " << std::hex << FloatBits(values[i]);
    }
}

// Texts of 20 to 219 characters shift the token boundaries against the read buffer, so a text or
// its terminator can straddle a refill. The terminated form is used even for lengths under 32,
// which the reader accepts.
TEST(BinaryTwinReader, LongTextsAcrossReadBuffers) {
    std::string twin;
    std::vector<std::string> texts;
    for (int i = 0; i < 300; i++) {
        texts.push_back(std::string(static_cast<size_t>(20 + (i * 37) % 200), static_cast<char>('a' + i % 26)));
        twin += Bytes({0x00}) + texts.back() + Bytes({0x00});
    }
    // Guarantees several refills; if the buffer grows, this fails instead of the test quietly
    // losing its point.
    ASSERT_GT(twin.size(), 3u * Lexer::READ_BUFFER_SIZE);
    const std::vector<Decoded> decoded = ReadTwinBytes(twin);
    ASSERT_EQ(decoded.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_EQ(decoded[i].tok.text, texts[i]);
    }
}

// Loading succeeds for each case, and the error comes from the ReadToken that meets the bad bytes.
// The reported offset is that of the token's header: 42 01 lacks its second data byte and still
// reports 0, while the 07 after a complete two-byte number reports 2.
TEST(BinaryTwinReader, InvalidTwinsRaiseCleanErrors) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {Bytes({0x06}), "Lexer: offset: 0 'invalid token header 0x06'"},
        {Bytes({0x02, 0x01, 0x07}), "Lexer: offset: 2 'invalid token header 0x07'"},
        {Bytes({0xC2, 0x00}), "Lexer: offset: 0 'invalid number header 0xc2'"},
        {Bytes({0x12, 0x00}), "Lexer: offset: 0 'invalid number header 0x12'"},
        {Bytes({0x3A, 0x00}), "Lexer: offset: 0 'invalid number header 0x3a'"},
        {Bytes({0xAC}), "Lexer: offset: 0 'invalid punctuation header 0xac'"},
        {Bytes({0xFD}), "Lexer: offset: 0 'invalid punctuation header 0xfd'"},
        {Bytes({0x42, 0x01}), "Lexer: offset: 0 'unexpected end of binary token file'"},
        {Bytes({0x00, 'a', 'b'}), "Lexer: offset: 0 'unexpected end of binary token file'"},
        {Bytes({0x4B, 'a', 'b'}), "Lexer: offset: 0 'unexpected end of binary token file'"},
        {Bytes({0x04, '?'}), "Lexer: offset: 0 'unexpected end of binary token file'"},
    };
    for (const Case& c : cases) {
        Files().AddFile("t.txtc", c.bytes);
        Lexer lexer(LexFlag_BinaryRead);
        ASSERT_TRUE(lexer.LoadFile("t.txt"));
        zkToken token;
        try {
            while (lexer.ReadToken(&token)) {
            }
            ADD_FAILURE() << "no error for " << Hex(c.bytes);
        } catch (const zkException& e) {
            EXPECT_EQ(std::string(e.error), c.message) << Hex(c.bytes);
        }
    }
}

// --- the round trip of a map ---

// A small deterministic generator, so the map is the same on every run.
class MapGenerator {
public:
    // Entity 0 is the world, with 40 brushes and a patch. The rest are lights, and each third one
    // also gets a brush, so 300 entities give 299 lights and 99 more brushes. The comments in the
    // text yield no tokens and so take no space in the twin.
    std::string Generate(int entityCount) {
        std::string out = "Version 2\n";
        for (int e = 0; e < entityCount; e++) {
            out += "// entity " + std::to_string(e) + "\n{\n";
            if (e == 0) {
                out += "\"classname\" \"worldspawn\"\n";
                for (int b = 0; b < 40; b++) {
                    Brush(out, b);
                }
                Patch(out);
            } else {
                out += "\"classname\" \"light\"\n";
                out += "\"name\" \"light_" + std::to_string(e) + "\"\n";
                out += "\"origin\" \"" + Coordinate() + " " + Coordinate() + " " + Coordinate() + "\"\n";
                out += "\"_color\" \"0.78 0.5 1\"\n";
                out += "\"light_radius\" \"300 300 " + std::to_string(Next() % 1000) + "\"\n";
                if (e % 3 == 0) {
                    Brush(out, e);
                }
            }
            out += "}\n";
        }
        return out;
    }

private:
    // The seed is a member initializer, so each new generator starts the same sequence again.
    uint32_t state = 12345;

    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly: the lowest two have a period of at most
        // four. Dropping eight bits keeps Next() % 4 from running through a short fixed pattern.
        return state >> 8;
    }

    std::string Coordinate() {
        // Gives -4096 to 4095. The cases below mix integers, fractions a float holds exactly and
        // up to six random decimals, which may need rounding to single precision.
        const int whole = static_cast<int>(Next() % 8192) - 4096;
        switch (Next() % 4) {
            case 0: return std::to_string(whole);
            case 1: return std::to_string(whole) + ".5";
            case 2: return std::to_string(whole) + ".125";
            default: return std::to_string(whole) + "." + std::to_string(Next() % 1000000);
        }
    }

    void Brush(std::string& out, int index) {
        out += " // brush " + std::to_string(index) + "\n {\n  brushDef3\n  {\n";
        for (int side = 0; side < 6; side++) {
            out += "   ( " + Coordinate() + " " + Coordinate() + " " + Coordinate() + " " + Coordinate() + " ) ";
            out += "( ( 0.0078125 0 " + Coordinate() + " ) ( 0 0.0078125 " + Coordinate() + " ) ) ";
            // One name is longer than 31 characters and the other shorter, so the twin uses both
            // the terminated and the counted string form.
            out += side % 2 == 0 ? "\"textures/base_wall/a_long_material_name_for_the_test\""
                                 : "\"textures/common/caulk\"";
            out += " 0 0 0\n";
        }
        out += "  }\n }\n";
    }

    // Adds a 3 by 3 grid of five-number points nested three parentheses deep, a run of punctuation
    // that the brushes do not have.
    void Patch(std::string& out) {
        out += " {\n  patchDef2\n  {\n   \"textures/decals/stain\"\n   ( 3 3 0 0 0 )\n   (\n";
        for (int row = 0; row < 3; row++) {
            out += "    ( ";
            for (int column = 0; column < 3; column++) {
                out += "( " + Coordinate() + " " + Coordinate() + " " + Coordinate() + " 0 " + Coordinate() + " ) ";
            }
            out += ")\n";
        }
        out += "   )\n  }\n }\n";
    }
};

std::vector<zkToken> ReadAll(zkLexer& lexer) {
    std::vector<zkToken> tokens;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        tokens.push_back(token);
    }
    return tokens;
}

// Consumes every token once, mixing in the look-ahead helpers a map reader
// uses, so tokens are read from the text several times over.
void ReadWithRewinds(zkLexer& lexer) {
    zkToken token;
    for (int step = 0;; step++) {
        // A check that matches consumes its token, as ReadTokenOnLine does on success, so one step
        // may take two tokens. Nothing is lost by that, because the twin is what gets compared,
        // not what this loop saw.
        switch (step % 5) {
            case 0: lexer.PeekTokenString("{"); break;
            case 1: lexer.CheckTokenType(TokenType_Name, 0, &token); break;
            case 2: lexer.ReadTokenOnLine(&token); break;
            case 3: lexer.CheckTokenString("brushDef3"); break;
            default: break;
        }
        if (!lexer.ReadToken(&token)) {
            return;
        }
        // Five cases against a re-read on each seventh step line up differently until step 35, so
        // the push-back follows each kind of look-ahead.
        if (step % 7 == 0) {
            lexer.UnreadToken(&token);
            ASSERT_TRUE(lexer.ReadToken(&token));
        }
    }
}

// Writes the twin under rewinds, then reads the source once plainly as text and once through the
// twin, and compares the two token by token.
TEST(BinaryTwinRoundTrip, MapSizedText) {
    const std::string map = MapGenerator().Generate(300);
    ASSERT_GT(map.size(), 100000u);
    Files().AddFile("maps/test.map", map);

    {
        zkLexer writer("maps/test.map", MAP_FLAGS | LexFlag_BinaryWrite);
        ReadWithRewinds(writer);
    }
    ASSERT_TRUE(Files().HasFile("maps/test.mapc"));
    EXPECT_LT(Files().Contents("maps/test.mapc").size(), map.size());

    zkLexer text("maps/test.map", MAP_FLAGS);
    std::vector<zkToken> expected = ReadAll(text);

    std::unique_ptr<Lexer> twin(new Lexer(MAP_FLAGS | LexFlag_BinaryRead));
    ASSERT_TRUE(twin->LoadFile("maps/test.map"));
    ASSERT_EQ(twin->textLexer, nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    std::vector<zkToken> decoded;
    zkToken token;
    while (twin->ReadToken(&token)) {
        decoded.push_back(token);
    }
    EXPECT_TRUE(twin->EndOfFile());

    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        zkToken& want = expected[i];
        zkToken& got = decoded[i];
        ASSERT_EQ(got.type, want.type) << "token " << i << " " << want.text.c_str();
        // Number texts are left out of the comparison, since the twin does not keep the spelling:
        // 0.5 comes back as 0.500000.
        if (want.type != TokenType_Number) {
            EXPECT_EQ(TextOf(got), TextOf(want)) << "token " << i;
            if (want.type != TokenType_Punctuation) {
                EXPECT_EQ(got.subtype, want.subtype) << "token " << i;
            }
        } else if (want.subtype & NumberFlag_Integer) {
            EXPECT_EQ(got.GetUnsignedIntValue(), want.GetUnsignedIntValue()) << "token " << i;
        } else {
            // The twin holds fractions in single precision, so the value from the text is narrowed
            // the same way first; 0.1 as a double differs from 0.1f.
            EXPECT_EQ(static_cast<float>(got.GetFloatValue()), zkToken::ToSinglePrecision(want.GetFloatValue()))
                << "token " << i << " " << want.text.c_str();
            EXPECT_EQ(got.GetIntValue(), want.GetIntValue()) << "token " << i;
        }
        if (want.type == TokenType_Punctuation) {
            EXPECT_EQ(got.subtype, want.subtype) << "token " << i << " " << want.text.c_str();
        }
    }
}

// --- the Lexer front ---

TEST(BinaryLexer, StaleTwinIsIgnored) {
    // The last argument is the file time: the twin at 1 is older than the text at 5, so it is
    // passed over without a warning. The differing contents show which file was read.
    Files().AddFile("m.map", "text", 5);
    Files().AddFile("m.mapc", "\x0B" "x", 1);
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    ASSERT_NE(lexer.textLexer, nullptr);
    EXPECT_EQ(lexer.GetFileTime(), 5);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "text");
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_EQ(Files().OpenFileCount(), 0);
}

// Reading falls back to the text because the twin is too old, and with the write flag that same
// read replaces the twin.
TEST(BinaryLexer, StaleTwinIsRewrittenWhenWriting) {
    Files().AddFile("m.map", "a b", 5);
    Files().AddFile("m.mapc", "\x0B" "x", 1);
    {
        Lexer lexer(LexFlag_BinaryRead | LexFlag_BinaryWrite);
        ASSERT_TRUE(lexer.LoadFile("m.map"));
        zkToken token;
        while (lexer.ReadToken(&token)) {
        }
    }
    EXPECT_EQ(Hex(Files().Contents("m.mapc")), Hex("\x0B" "a" "\x0B" "b"));
}

// Tokens come from the twin, but the time reported is the source's 5 and not the twin's 9, so a
// caller comparing times sees the text file's.
TEST(BinaryLexer, CurrentTwinReportsTheSourceTime) {
    Files().AddFile("m.map", "text", 5);
    Files().AddFile("m.mapc", "\x0B" "x", 9);
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    EXPECT_EQ(lexer.textLexer, nullptr);
    EXPECT_TRUE(lexer.IsLoaded());
    EXPECT_EQ(lexer.GetFileTime(), 5);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "x");
    // The twin stays open while it is being read; FreeSource closes it and clears the loaded state
    // and the time.
    EXPECT_EQ(Files().OpenFileCount(), 1);
    lexer.FreeSource();
    EXPECT_FALSE(lexer.IsLoaded());
    EXPECT_EQ(lexer.GetFileTime(), 0);
    EXPECT_EQ(Files().OpenFileCount(), 0);
}

TEST(BinaryLexer, TwinWithoutTextReportsItsOwnTime) {
    Files().AddFile("m.mapc", "\x0B" "x", 7);
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    EXPECT_EQ(lexer.GetFileTime(), 7);
}

TEST(BinaryLexer, MissingTwinWarnsOnceAndReadsText) {
    Files().AddFile("m.map", "a\nb", 3);
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "Lexer: 'm.mapc not found, loading ascii version'");
    ASSERT_NE(lexer.textLexer, nullptr);
    EXPECT_EQ(lexer.GetFileTime(), 3);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_FALSE(lexer.ReadTokenOnLine(&token));
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "b");
    EXPECT_EQ(token.line, 2);
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
}

// Without either file the front is left empty but can still be called: it reports the end, and
// reads return false.
TEST(BinaryLexer, NothingToLoad) {
    Lexer binary(LexFlag_BinaryRead);
    EXPECT_FALSE(binary.LoadFile("none.map"));
    EXPECT_EQ(binary.textLexer, nullptr);
    EXPECT_FALSE(binary.IsLoaded());
    EXPECT_TRUE(binary.EndOfFile());
    zkToken token;
    EXPECT_FALSE(binary.ReadToken(&token));
    Lexer text(0);
    EXPECT_FALSE(text.LoadFile("none.map"));
    EXPECT_FALSE(text.IsLoaded());
}

// The two files hold different words, so the token tells which one was opened. With flags 0 the
// text lexer exists from construction on.
TEST(BinaryLexer, TextLexerByDefault) {
    Files().AddFile("m.map", "a");
    Files().AddFile("m.mapc", "\x0B" "x");
    Lexer lexer(0);
    ASSERT_NE(lexer.textLexer, nullptr);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "a");
    // After FreeSource the next load tries the twin first, whatever the flags.
    lexer.FreeSource();
    EXPECT_EQ(lexer.textLexer, nullptr);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "x");
}

// The bytes are the number 255, "::" and the name c, so the offsets after them are 2, 3 and 5.
// Unreading takes the offset back by the token's size, here from 3 to 2.
TEST(BinaryLexer, UnreadAndOffset) {
    Files().AddFile("m.mapc", Bytes({0x02, 0xFF, 0x95, 0x0B, 'c'}));
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexer.offset, 2);
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexer.offset, 3);
    lexer.UnreadToken(&token);
    EXPECT_EQ(lexer.offset, 2);
    // There is one push-back slot. A second unread is a fatal error and must leave the first token
    // in the slot, as the next read shows.
    EXPECT_THROW(lexer.UnreadToken(&token), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "Lexer::unreadToken, unread token twice\n");
    zkToken again;
    ASSERT_TRUE(lexer.ReadToken(&again));
    EXPECT_STREQ(again.text.c_str(), "::");
    EXPECT_EQ(lexer.offset, 3);
    ASSERT_TRUE(lexer.ReadTokenOnLine(&again));
    EXPECT_STREQ(again.text.c_str(), "c");
    EXPECT_TRUE(lexer.EndOfFile());
    EXPECT_FALSE(lexer.ReadToken(&again));
}

// A twin stores no line breaks, so ReadTokenOnLine returns b although the source has it on the
// next line. Code that relies on line ends cannot treat a twin like text.
TEST(BinaryLexer, ReadTokenOnLineCrossesLines) {
    Files().AddFile("m.map", "a\nb");
    WriteTwin("a\nb");
    Files().AddFile("m.mapc", Files().Contents("t.txtc"));
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    ASSERT_EQ(lexer.textLexer, nullptr);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    ASSERT_TRUE(lexer.ReadTokenOnLine(&token));
    EXPECT_STREQ(token.text.c_str(), "b");
}

TEST(BinaryLexer, FreeSourceDropsThePushedToken) {
    Files().AddFile("a.mapc", "\x0B" "a");
    Files().AddFile("b.mapc", "\x0B" "b");
    Lexer lexer(LexFlag_BinaryRead);
    ASSERT_TRUE(lexer.LoadFile("a.map"));
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    lexer.UnreadToken(&token);
    // Loading replaces the source, and the unread token must go with it; otherwise a would come
    // out ahead of b.
    ASSERT_TRUE(lexer.LoadFile("b.map"));
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "b");
}

// Loads a twin made from the text, so each case reads binary tokens.
std::unique_ptr<Lexer> TwinOf(const std::string& text, int flags = 0) {
    const std::string twin = WriteTwin(text, flags);
    // b.map itself is not created, so the lexer has no text to fall back to.
    Files().AddFile("b.mapc", twin);
    std::unique_ptr<Lexer> lexer(new Lexer(LexFlag_BinaryRead));
    EXPECT_TRUE(lexer->LoadFile("b.map"));
    EXPECT_EQ(lexer->textLexer, nullptr);
    return lexer;
}

// Runs the operation and returns the exception's message, or "(no error)", so that a missing throw
// shows up as a mismatch in the caller's comparison.
template <typename Operation>
std::string ErrorOf(Operation operation) {
    try {
        operation();
    } catch (const zkException& e) {
        return e.error;
    }
    return "(no error)";
}

// A failed check leaves its token to be read again, while a failed expect has consumed it: after
// the error on y, the next one is about '('. The offsets add up the encoded sizes 1, 2, 2, 1 and
// 5, giving 5 after y, 6 after the second '(' and 11 after 1.5.
TEST(BinaryLexer, ExpectAndCheck) {
    std::unique_ptr<Lexer> lexer = TwinOf("( x y ( 1.5");
    EXPECT_TRUE(lexer->ExpectTokenString("("));
    EXPECT_FALSE(lexer->CheckTokenString("y"));
    EXPECT_TRUE(lexer->CheckTokenString("x"));
    EXPECT_EQ(ErrorOf([&] { lexer->ExpectTokenString("("); }), "Lexer: offset: 5 'expected '(' but found 'y''");
    zkToken token;
    EXPECT_EQ(ErrorOf([&] { lexer->ExpectTokenType(TokenType_Punctuation, 46, &token); }),
              "Lexer: offset: 6 'expected '' but found '(''");
    EXPECT_EQ(ErrorOf([&] { lexer->ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token); }),
              "Lexer: offset: 11 'expected integer but found '1.500000''");
    EXPECT_EQ(ErrorOf([&] { lexer->ExpectTokenString(")"); }), "Lexer: offset: 11 'couldn't find expected ')''");
}

// The last offset is 1 + 2 + 5 + 5 = 13: the brace, the one-byte integer, the four-byte float and
// the four-letter name, header bytes included.
TEST(BinaryLexer, ExpectTokenTypeAcceptsTwinTokens) {
    std::unique_ptr<Lexer> lexer = TwinOf("{ 7 2.5 name");
    zkToken token;
    EXPECT_TRUE(lexer->ExpectTokenType(TokenType_Punctuation, 46, &token));
    EXPECT_TRUE(lexer->ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token));
    EXPECT_TRUE(lexer->ExpectTokenType(TokenType_Number, NumberFlag_Float, &token));
    EXPECT_EQ(ErrorOf([&] { lexer->ExpectTokenType(TokenType_Number, 0, &token); }),
              "Lexer: offset: 13 'expected a number but found 'name''");
}

// The minus is its own token, which the parse methods combine with the number after it. ParseInt
// cuts 3.5 down to 3. At x, ParseFloat warns, returns 0 and has used the token up, so the next
// call is already at the end.
TEST(BinaryLexer, ParseNumbers) {
    std::unique_ptr<Lexer> lexer = TwinOf("- 7 3.5 - 2.5 ( 1 2 3 ) ( ( 1 2 ) ( 3 4 ) ) x");
    EXPECT_EQ(lexer->ParseInt(), -7);
    EXPECT_EQ(lexer->ParseInt(), 3);
    EXPECT_EQ(lexer->ParseFloat(), -2.5f);
    float row[3];
    EXPECT_TRUE(lexer->Parse1DMatrix(3, row));
    EXPECT_EQ(row[2], 3.0f);
    float matrix[4];
    EXPECT_TRUE(lexer->Parse2DMatrix(2, 2, matrix));
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[3], 4.0f);
    EXPECT_EQ(lexer->ParseFloat(), 0.0f);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "Lexer: 'expected float value, found 'x''");
    // At the end of the twin: 0 without a message.
    EXPECT_EQ(lexer->ParseFloat(), 0.0f);
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(ErrorOf([&] { lexer->ParseInt(); }), "Lexer: offset: 38 'couldn't read expected integer'");
}

// A twin reads floats as text does without an error flag: a caller's flag is
// neither cleared nor set, whether the float is read, not a number or missing.
TEST(BinaryLexer, ParseFloatLeavesTheErrorFlagAlone) {
    std::unique_ptr<Lexer> lexer = TwinOf("2.5 x");
    // Starts true to show that a successful read does not clear it; the false set later shows that
    // a failed one does not set it.
    bool error = true;
    EXPECT_EQ(lexer->ParseFloat(&error), 2.5f);
    EXPECT_TRUE(error);
    error = false;
    EXPECT_EQ(lexer->ParseFloat(&error), 0.0f);
    EXPECT_FALSE(error);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "Lexer: 'expected float value, found 'x''");
    EXPECT_EQ(lexer->ParseFloat(&error), 0.0f);
    EXPECT_FALSE(error);
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
}

// ParseInt throws on a name where ParseFloat warns. Offset 4 is the header plus three letters, so
// the token has already been consumed.
TEST(BinaryLexer, ParseIntOfNonNumberRaises) {
    std::unique_ptr<Lexer> lexer = TwinOf("abc");
    EXPECT_EQ(ErrorOf([&] { lexer->ParseInt(); }), "Lexer: offset: 4 'expected integer value, found 'abc''");
}

// In text mode, messages carry the file and line instead of an offset. With
// LexFlag_ErrorsAsWarnings the failed expect returns false rather than throwing, and Error ends up
// in the warning list too.
TEST(BinaryLexer, TextModeForwardsWithTheTextLexersMessages) {
    Files().AddFile("m.map", "( x");
    Lexer lexer(LexFlag_ErrorsAsWarnings);
    ASSERT_TRUE(lexer.LoadFile("m.map"));
    EXPECT_TRUE(lexer.ExpectTokenString("("));
    EXPECT_FALSE(lexer.ExpectTokenString("y"));
    lexer.Warning("w %d", 1);
    lexer.Error("e %d", 2);
    const std::vector<std::string> expected = {
        "file /test/m.map, line 1: expected 'y' but found 'x'",
        "file /test/m.map, line 1: w 1",
        "file /test/m.map, line 1: e 2",
    };
    EXPECT_EQ(TestHost().common.warnings, expected);
}

// CreateLexer adds binary flags to the caller's according to two cvars, and the first block
// expects both to be off by default. A com_binaryWrite of 1 asks for writing, 2 for big-endian as
// well, and 3 adds nothing.
TEST(BinaryLexer, CreateLexerFollowsTheCVars) {
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(MAP_FLAGS));
        EXPECT_EQ(lexer->flags, MAP_FLAGS);
        EXPECT_NE(lexer->textLexer, nullptr);
    }
    TestHost().cvarSystem.Set("com_binaryRead", "1");
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(MAP_FLAGS));
        EXPECT_EQ(static_cast<uint32_t>(lexer->flags), MAP_FLAGS | LexFlag_BinaryRead);
        EXPECT_EQ(lexer->textLexer, nullptr);
    }
    TestHost().cvarSystem.Set("com_binaryRead", "0");
    TestHost().cvarSystem.Set("com_binaryWrite", "1");
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(0));
        EXPECT_EQ(static_cast<uint32_t>(lexer->flags), LexFlag_BinaryWrite);
    }
    TestHost().cvarSystem.Set("com_binaryWrite", "2");
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(0));
        EXPECT_EQ(static_cast<uint32_t>(lexer->flags), LexFlag_BinaryWrite | LexFlag_BinaryBigEndian);
    }
    TestHost().cvarSystem.Set("com_binaryWrite", "3");
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(0));
        EXPECT_EQ(lexer->flags, 0);
    }
}

// The first lexer reads the text and writes the twin; the second, created after the cvars are
// switched, reads that twin. The first must be gone before the file is checked, hence its block.
TEST(BinaryLexer, CreatedLexerWritesAndThenReadsTheTwin) {
    Files().AddFile("maps/x.map", "{ \"classname\" \"worldspawn\" }");
    TestHost().cvarSystem.Set("com_binaryWrite", "1");
    {
        std::unique_ptr<Lexer> lexer(CreateLexer(MAP_FLAGS));
        ASSERT_TRUE(lexer->LoadFile("maps/x.map"));
        zkToken token;
        while (lexer->ReadToken(&token)) {
        }
    }
    ASSERT_TRUE(Files().HasFile("maps/x.mapc"));
    TestHost().cvarSystem.Set("com_binaryWrite", "0");
    TestHost().cvarSystem.Set("com_binaryRead", "1");
    std::unique_ptr<Lexer> lexer(CreateLexer(MAP_FLAGS));
    ASSERT_TRUE(lexer->LoadFile("maps/x.map"));
    EXPECT_EQ(lexer->textLexer, nullptr);
    zkToken token;
    std::vector<std::string> texts;
    while (lexer->ReadToken(&token)) {
        texts.push_back(token.text.c_str());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"{", "classname", "worldspawn", "}"}));
}

}  // namespace
