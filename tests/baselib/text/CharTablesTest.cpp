#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "baselib/text/Str.h"

namespace {

// One row of the case rules: bytes first..last map to upper/lower, where
// a mapping is either a fixed byte or an offset from the byte itself.
struct CaseRow {
    int first;
    int last;
    int upperOffset;   // used when upperFixed < 0
    int upperFixed;
    int lowerOffset;
    int lowerFixed;
};

constexpr int SELF = 0;
constexpr int NONE = -1;

const CaseRow caseRows[] = {
    {'A', 'Z', SELF, NONE, 0x20, NONE},
    {'a', 'z', -0x20, NONE, SELF, NONE},
    {0x8A, 0x8A, SELF, NONE, 0x10, NONE},
    {0x8C, 0x8F, SELF, NONE, 0x10, NONE},
    {0x9A, 0x9A, -0x10, NONE, SELF, NONE},
    {0x9C, 0x9F, -0x10, NONE, SELF, NONE},
    {0xA3, 0xA3, SELF, NONE, 0, 0xB3},
    {0xA5, 0xA5, SELF, NONE, 0, 0xB9},
    {0xB3, 0xB3, 0, 0xA3, SELF, NONE},
    {0xB9, 0xB9, 0, 0xA5, SELF, NONE},
    {0xAF, 0xAF, 0, 0xBF, 0, 0xAF},
    {0xBF, 0xBF, 0, 0xBF, 0, 0xAF},
    {0xC0, 0xD6, SELF, NONE, 0x20, NONE},
    {0xD8, 0xDE, SELF, NONE, 0x20, NONE},
    {0xDF, 0xDF, 0, 0xDF, 0, 0xDF},
    {0xE0, 0xF6, -0x20, NONE, SELF, NONE},
    {0xF8, 0xFE, -0x20, NONE, SELF, NONE},
    {0xFF, 0xFF, 0, 0xDF, 0, 0xDF},
};

TEST(CaseTables, EveryRowOfTheRules) {
    for (const CaseRow& row : caseRows) {
        for (int c = row.first; c <= row.last; c++) {
            const int upper = row.upperFixed >= 0 ? row.upperFixed : c + row.upperOffset;
            const int lower = row.lowerFixed >= 0 ? row.lowerFixed : c + row.lowerOffset;
            EXPECT_EQ(zkStr::upperCaseTable[c], upper) << std::hex << "byte 0x" << c;
            EXPECT_EQ(zkStr::lowerCaseTable[c], lower) << std::hex << "byte 0x" << c;
        }
    }
}

TEST(CaseTables, ExactlyTheListedBytesAreLetters) {
    // The letter set as listed, independent of the mapping rows above.
    const std::pair<int, int> ranges[] = {
        {'A', 'Z'}, {'a', 'z'}, {0x8A, 0x8A}, {0x8C, 0x8F}, {0x9A, 0x9A}, {0x9C, 0x9F}, {0xA3, 0xA3},
        {0xA5, 0xA5}, {0xAF, 0xAF}, {0xB3, 0xB3}, {0xB9, 0xB9}, {0xBF, 0xBF}, {0xC0, 0xD6}, {0xD8, 0xF6},
        {0xF8, 0xFF},
    };
    std::set<int> letters;
    for (const auto& [first, last] : ranges) {
        for (int c = first; c <= last; c++) {
            letters.insert(c);
        }
    }
    for (int c = 0; c < 256; c++) {
        const bool letter = letters.count(c) != 0;
        EXPECT_EQ(zkStr::CharIsLetter(c), letter) << std::hex << "byte 0x" << c;
        if (!letter) {
            EXPECT_EQ(zkStr::upperCaseTable[c], 0) << std::hex << "byte 0x" << c;
            EXPECT_EQ(zkStr::lowerCaseTable[c], 0) << std::hex << "byte 0x" << c;
            EXPECT_EQ(zkStr::CharToLower(c), c) << "a non-letter maps to itself";
            EXPECT_FALSE(zkStr::CharIsUpper(c));
        }
    }
}

TEST(CaseTables, UpperCaseFollowsTheTableQuirks) {
    for (const int c : {0x8F, 0xBF, 0xDF, int{'A'}, 0xC0}) {
        EXPECT_TRUE(zkStr::CharIsUpper(c)) << std::hex << c;
    }
    for (const int c : {0x9F, 0xAF, 0xFF, int{'a'}, 0xE0}) {
        EXPECT_FALSE(zkStr::CharIsUpper(c)) << std::hex << c;
    }
    EXPECT_EQ(zkStr::CharToLower(0xBF), 0xAF);
    EXPECT_EQ(zkStr::CharToLower(0x8F), 0x9F);
    EXPECT_EQ(zkStr::CharToLower(0xFF), 0xDF);
}

TEST(CaseTables, SignedCharactersIndexAsBytes) {
    EXPECT_EQ(zkStr::CharToLower(static_cast<char>(0xC9)), 0xE9);
    EXPECT_TRUE(zkStr::CharIsUpper(static_cast<char>(0xC9)));
    EXPECT_TRUE(zkStr::CharIsLetter(static_cast<char>(0xFF)));
}

TEST(CaseTables, ToLowerUsesTheTables) {
    zkStr s("ABC\xC9\xBF-z");
    s.ToLower();
    EXPECT_STREQ(s.c_str(), "abc\xE9\xAF-z");
}

TEST(CaseTables, ContainsUpper) {
    EXPECT_FALSE(zkStr::ContainsUpper(nullptr));
    EXPECT_FALSE(zkStr::ContainsUpper("lower 123 \xAF\xFF"));
    EXPECT_TRUE(zkStr::ContainsUpper("lower\xDF"));
    EXPECT_TRUE(zkStr::ContainsUpper("lowerX"));
}

}  // namespace
