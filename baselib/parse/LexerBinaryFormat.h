#ifndef BASELIB_PARSE_LEXERBINARYFORMAT_H
#define BASELIB_PARSE_LEXERBINARYFORMAT_H

// The binary token twin of a text file: the source's name with "c" appended.
// No file header and no count; each token is one header byte and a payload.
//
//   h & 7       kind: 0 string, 1 literal, 3 name, 2 number, 4/5 punctuation
//   text kinds  n = h >> 3: 1-31 text bytes follow; 0: a NUL-terminated text
//   number      bits 3-5 number kind, bits 6-7 payload size (1, 2 or 4 bytes)
//   punctuation index = ((h >> 3) << 1) | (h & 1); 0: a NUL-terminated text
//
// Multi-byte payloads are little-endian. Lines are not stored.

#include <cstdint>

namespace zkBinaryToken {

constexpr const char* TWIN_SUFFIX = "c";
// The twin is written under this extra suffix and renamed once complete.
constexpr const char* TEMPORARY_SUFFIX = ".tmp";

constexpr int KIND_MASK = 7;
constexpr int KIND_STRING = 0;
constexpr int KIND_LITERAL = 1;
constexpr int KIND_NUMBER = 2;
constexpr int KIND_NAME = 3;
constexpr int KIND_PUNCTUATION = 4;       // 4 and 5: the low bit belongs to the index
constexpr int KIND_PUNCTUATION_ODD = 5;

constexpr int LENGTH_SHIFT = 3;
constexpr int MAX_INLINE_LENGTH = 31;     // longer texts (and the empty one) are NUL-terminated

constexpr int NUMBER_KIND_SHIFT = 3;
constexpr int NUMBER_KIND_MASK = 7;
constexpr int NUMBER_SIGNED = 0;
constexpr int NUMBER_UNSIGNED = 1;
constexpr int NUMBER_SINGLE = 4;
constexpr int NUMBER_DOUBLE = 5;
constexpr int NUMBER_SIZE_SHIFT = 6;
constexpr int SIZE_CODE_1 = 0;
constexpr int SIZE_CODE_2 = 1;
constexpr int SIZE_CODE_4 = 2;

constexpr uint8_t NumberHeader(int numberKind, int sizeCode) {
    return static_cast<uint8_t>((sizeCode << NUMBER_SIZE_SHIFT) | (numberKind << NUMBER_KIND_SHIFT) | KIND_NUMBER);
}

// 0x02, 0x42, 0x82 / 0x0A, 0x4A, 0x8A / 0x22, 0x62, 0xA2 / 0xAA
constexpr uint8_t HEADER_SIGNED_1 = NumberHeader(NUMBER_SIGNED, SIZE_CODE_1);
constexpr uint8_t HEADER_SIGNED_2 = NumberHeader(NUMBER_SIGNED, SIZE_CODE_2);
constexpr uint8_t HEADER_SIGNED_4 = NumberHeader(NUMBER_SIGNED, SIZE_CODE_4);
constexpr uint8_t HEADER_UNSIGNED_1 = NumberHeader(NUMBER_UNSIGNED, SIZE_CODE_1);
constexpr uint8_t HEADER_UNSIGNED_2 = NumberHeader(NUMBER_UNSIGNED, SIZE_CODE_2);
constexpr uint8_t HEADER_UNSIGNED_4 = NumberHeader(NUMBER_UNSIGNED, SIZE_CODE_4);
constexpr uint8_t HEADER_SINGLE_1 = NumberHeader(NUMBER_SINGLE, SIZE_CODE_1);
constexpr uint8_t HEADER_SINGLE_2 = NumberHeader(NUMBER_SINGLE, SIZE_CODE_2);
constexpr uint8_t HEADER_SINGLE_4 = NumberHeader(NUMBER_SINGLE, SIZE_CODE_4);
constexpr uint8_t HEADER_DOUBLE_4 = NumberHeader(NUMBER_DOUBLE, SIZE_CODE_4);
static_assert(HEADER_SIGNED_2 == 0x42 && HEADER_UNSIGNED_4 == 0x8A && HEADER_SINGLE_1 == 0x22 &&
              HEADER_DOUBLE_4 == 0xAA);

// Subtypes of the numbers the reader decodes (values already valid).
constexpr int SUBTYPE_SIGNED = 0x10003;
constexpr int SUBTYPE_UNSIGNED = 0x10043;
constexpr int SUBTYPE_SINGLE = 0x10182;
constexpr int SUBTYPE_DOUBLE = 0x10282;

// Punctuation code table: index 1-41 → text, and the default table's
// identifier of that text (indexes 40 and 41 both decode to the replacement
// character's bytes, entries 53 and 54 of the default table).
struct PunctuationCode {
    const char* text;
    int ident;
};

constexpr int PUNCTUATION_TEXT_FOLLOWS = 0;
constexpr int PUNCTUATION_CODE_COUNT = 42;

constexpr PunctuationCode PUNCTUATION_CODES[PUNCTUATION_CODE_COUNT] = {
    {nullptr, 0},
    {")", 45}, {"{", 46}, {"}", 47}, {"-", 30}, {"+", 29},
    {",", 40}, {"++", 16}, {"[", 48}, {"]", 49}, {"=", 31},
    {"==", 9}, {"!=", 10}, {"%", 28}, {"<", 38}, {">", 37},
    {"&&", 5}, {"&", 32}, {"--", 17}, {"#", 51}, {"<=", 8},
    {">=", 7}, {"/", 27}, {"<<", 22}, {">>", 21}, {"(", 44},
    {";", 41}, {"*", 26}, {".", 39}, {"$", 52}, {"+=", 14},
    {"-=", 15}, {"~", 35}, {"!", 36}, {"|", 33}, {"\\", 50},
    {"##", 4}, {"::", 24}, {"*=", 11}, {"||", 6},
    {"\xEF\xBF\xBD", 53}, {"\xEF\xBF\xBD", 54},
};

constexpr uint8_t PunctuationHeader(int index) {
    return static_cast<uint8_t>(((index >> 1) << LENGTH_SHIFT) | KIND_PUNCTUATION | (index & 1));
}

constexpr int PunctuationIndex(uint8_t header) {
    return ((header >> LENGTH_SHIFT) << 1) | (header & 1);
}

static_assert(PunctuationHeader(1) == 0x05 && PunctuationHeader(24) == 0x64 && PunctuationHeader(37) == 0x95 &&
              PunctuationHeader(41) == 0xA5 && PunctuationHeader(0) == 0x04);

}  // namespace zkBinaryToken

#endif
