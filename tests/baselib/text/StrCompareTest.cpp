/*
 * Pins down the static zkStr routines that take plain C strings: ordering, hashing, searching and
 * wildcard matching. Most tests walk a local table of inputs and expected results, and stream the
 * inputs into the failure message so that a broken row can be told from its neighbours. The hash
 * tests combine hand-computed sums with a second implementation, which takes over where a text is
 * too long to add up by hand. No state passes from one test to another.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "baselib/text/Str.h"

namespace {

// The expected value is compared exactly, so the comparison functions must return -1, 0 or 1 and
// not just some number of the right sign.
struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

// --- comparison ---

TEST(StrCompare, BytesAreUnsigned) {
    // High bytes separate unsigned from signed comparison. In "a" against "a\xE9" the terminator 0
    // meets 0xE9, which is 233 unsigned and gives -1; as a signed char it would be -23 and turn
    // the result around.
    const CompareCase cases[] = {
        {"a", "a", 0},       {"a", "a\xE9", -1}, {"\xE9", "z", 1}, {"abc", "abd", -1},
        {"abd", "abc", 1},   {"", "", 0},        {"", "a", -1},    {"B", "a", -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(zkStr::Compare(c.a, c.b), c.expected) << c.a << " / " << c.b;
        // Swapping the arguments must negate the result, so one row covers both directions.
        EXPECT_EQ(zkStr::Compare(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(StrCompare, LimitedToNBytes) {
    EXPECT_EQ(zkStr::CompareN("abcX", "abcY", 3), 0);
    EXPECT_EQ(zkStr::CompareN("abcX", "abcY", 4), -1);
    // A limit beyond both texts must stop at the terminators, and a limit of 0 compares nothing
    // and reports equality even for "x" and "y".
    EXPECT_EQ(zkStr::CompareN("ab", "ab", 10), 0);
    EXPECT_EQ(zkStr::CompareN("ab", "abc", 10), -1);
    EXPECT_EQ(zkStr::CompareN("x", "y", 0), 0);
}

TEST(StrCompare, NoCaseFoldsAsciiOnly) {
    // "A" against "_" shows the direction of folding: 'a' is 97 and lies above '_' at 95, while
    // folding to upper case would compare 65 with 95 and give -1.
    const CompareCase cases[] = {
        {"ABC", "abc", 0},
        {"A", "_", 1},            // 'a' is above '_'
        {"\xC9", "\xE9", -1},     // accented letters compare by value
        {"Zebra", "apple", 1},
        {"abc", "ABCD", -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(zkStr::CompareNoCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(zkStr::CompareNoCase(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
    EXPECT_EQ(zkStr::CompareNoCaseN("PREFIXone", "prefixTWO", 6), 0);
    // The seventh byte is the first one after the common prefix, where 'o' against 't' decides.
    EXPECT_EQ(zkStr::CompareNoCaseN("PREFIXone", "prefixTWO", 7), -1);
    EXPECT_EQ(zkStr::CompareNoCaseN("a", "b", 0), 0);
}

TEST(StrCompare, PathOrderPutsFolderContentsFirst) {
    // The first difference decides, but a side that still has a separator after that point sorts
    // before a side that has none. These rows are checked in one direction, so a reversed pair
    // needs a row of its own, as "abc/x" and "ab_" have.
    const CompareCase cases[] = {
        {"Dir\\File", "dir/file", 0},
        {"abc/x", "ab_", -1},       // 'c' is above '_', but only abc/x has a folder ahead
        {"ab_", "abc/x", 1},
        {"a/b", "a/c", -1},         // no folder ahead on either side: plain order
        {"x/a/z", "x/b/y", -1},     // both have one: plain order
        {"maps/E1", "maps/e1", 0},
        {"a", "a/b", 1},            // differs at the end of a: only b has a folder ahead
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(zkStr::ComparePath(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    // Five bytes cover "dir/a" on both sides, where case and the kind of slash do not count; the
    // sixth compares 'x' with 'y'.
    EXPECT_EQ(zkStr::ComparePathN("dir\\aX", "DIR/aY", 5), 0);
    EXPECT_EQ(zkStr::ComparePathN("dir\\aX", "DIR/aY", 6), -1);
}

// --- hashes ---

uint32_t ReferenceHash(const char* text, bool lower) {
    uint32_t hash = 0;
    for (uint32_t i = 0; text[i] != '\0'; i++) {
        // Without this cast a byte such as 0xFF could be sign-extended and enter the sum as a huge
        // value instead of 255.
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const uint32_t folded = lower ? static_cast<uint32_t>(zkStr::CharToLower(c)) : c;
        hash += (119 + i) * folded;
    }
    return hash;
}

TEST(StrHash, WeightedSum) {
    // Folded to "ab" the sum is 119 * 97 + 120 * 98 = 11543 + 11760 = 23303, the same as the
    // case-sensitive hash of "ab" below.
    EXPECT_EQ(zkStr::HashNoCase("AB"), 23303);
    EXPECT_EQ(zkStr::Hash("ab"), 23303);
    EXPECT_EQ(zkStr::Hash("AB"), 119 * 65 + 120 * 66);
    EXPECT_EQ(zkStr::Hash(""), 0);
    EXPECT_EQ(zkStr::Hash("\xFF"), 119 * 255) << "bytes are unsigned";
    // Unlike the NoCase comparisons, which leave accented bytes alone, the hash folds 0xC9 to 0xE9
    // and 0xBF to 0xAF. Texts that compare as different may therefore share a hash.
    EXPECT_EQ(zkStr::HashNoCase("\xC9\xBF"), 119 * 0xE9 + 120 * 0xAF) << "the tables fold the upper half";
}

TEST(StrHash, WrapsOnLongTexts) {
    // 200000 bytes of 0xFF sum to far more than 32 bits hold.
    std::string text(200000, '\xFF');
    // The unwrapped sum is about 5.1 * 10^12. The results are cast to uint32_t so that the
    // comparison is made on the 32 bits that remain.
    EXPECT_EQ(static_cast<uint32_t>(zkStr::Hash(text.c_str())), ReferenceHash(text.c_str(), false));
    EXPECT_EQ(static_cast<uint32_t>(zkStr::HashNoCase(text.c_str())), ReferenceHash(text.c_str(), true));
}

// --- searching ---

TEST(StrFind, Character) {
    EXPECT_EQ(zkStr::FindChar("hello", 'l', 0), 2);
    EXPECT_EQ(zkStr::FindChar("hello", 'l', 3), 3);
    EXPECT_EQ(zkStr::FindChar("hello", 'l', 4), -1);
    EXPECT_EQ(zkStr::FindChar("hello", 'o', 0), 4) << "end -1 includes the last character";
    // The 'o' sits at index 4, just past the inclusive end 3. FindText below treats its end
    // differently.
    EXPECT_EQ(zkStr::FindChar("hello", 'o', 0, 3), -1);
    EXPECT_EQ(zkStr::FindChar("hello", 'l', 0, 2), 2) << "end is inclusive";
    EXPECT_EQ(zkStr::FindChar("", 'x', 0), -1);
}

TEST(StrFind, Text) {
    // An empty search text is found at the start position itself, as long as that position does
    // not lie beyond the end; start 6 with end 5 gives -1.
    EXPECT_EQ(zkStr::FindText("hello", "", true, 2), 2);
    EXPECT_EQ(zkStr::FindText("hello", "LL", false, 0), 2);
    EXPECT_EQ(zkStr::FindText("hello", "LL", true, 0), -1);
    EXPECT_EQ(zkStr::FindText("hello", "lo", true, 0), 3);
    // "lo" occupies indexes 3 and 4, so the exclusive end has to be at least 5 for the match to
    // fit.
    EXPECT_EQ(zkStr::FindText("hello", "lo", true, 0, 4), -1) << "the match must end by end";
    EXPECT_EQ(zkStr::FindText("hello", "lo", true, 0, 5), 3);
    EXPECT_EQ(zkStr::FindText("abcabc", "abc", true, 1), 3);
    EXPECT_EQ(zkStr::FindText("\xC9t\xC9", "\xE9", false, 0), -1) << "only ASCII letters fold";
    EXPECT_EQ(zkStr::FindText("hello", "", true, 6, 5), -1);
}

// --- wildcard matching ---

struct WildcardCase {
    const char* filter;
    const char* name;
    bool caseSensitive;
    bool matches;
};

TEST(StrWildcard, Forms) {
    // Matching succeeds once the filter is used up, whatever is left of the name. After a '*' the
    // following literal is looked up at its first occurrence and matching goes on behind it: for
    // "*d*b" on "abcd" the 'd' is found at index 3, nothing follows it, and the earlier 'b' is not
    // reconsidered.
    const WildcardCase cases[] = {
        {"*.tga", "textures/a.TGA", false, true},
        {"*.tga", "textures/a.TGA", true, false},
        {"*.tga", "a.tga.bak", true, true},          // the filter only matches a prefix
        {"[a-c]x", "bx", true, true},
        {"[a-c]x", "dx", true, false},
        {"[[x", "[x", true, true},
        {"[[x", "ax", true, false},
        {"a", "abc", true, true},
        {"TEX*", "textures/a", false, true},
        {"TEX*", "textures/a", true, false},
        {"a", "b", false, false},
        {"abc", "ab", true, false},
        {"", "anything", true, true},
        {"a?c", "abc", true, true},
        {"a?", "a", true, true},                     // '?' at the end of the name stays there
        {"a??", "a", true, true},
        {"?x", "", true, false},
        {"*", "", true, true},
        {"**a", "bba", true, true},
        {"*b*d", "abcd", true, true},
        {"*d*b", "abcd", true, false},               // no backtracking after the first occurrence
        {"*[[x", "ab[x", true, true},                // "[[" is collected as '['
        {"*x[a]", "yxa", true, true},                // collection stops at a set
        {"[abc]", "c", true, true},
        {"[abc]", "C", false, true},
        {"[abc]", "C", true, false},
        {"[A-C]", "b", false, true},                 // ranges compare as upper case
        {"[A-C]", "b", true, false},
        {"[]]]x", "]x", true, true},                 // "]]" is a literal ']'
        {"[A-]]x", "\\x", true, true},              // a range ending in ']' (0x41-0x5D)
        {"[A-]]x", "]x", true, true},
        {"[A-]]x", "^x", true, false},
        {"[a-]x", "-x", true, true},                 // "a-]" is no range: entries 'a' and '-'
        {"[a-]x", "ax", true, true},
        {"[a-]x", "bx", true, false},
        {"[a-]", "-", true, true},
        {"[", "a", true, false},                     // '[' at the end of the filter
        {"[a", "a", true, true},                     // a matched set without ']' ends the filter
        {"[b", "a", true, false},
        {"[ab]", "", true, false},
        {"x[\xE0-\xE9]", "x\xE5", true, true},       // ranges compare unsigned bytes
        {"[\xE0-\xE9]", "\xC5", false, false},       // and fold ASCII only
    };
    for (const WildcardCase& c : cases) {
        EXPECT_EQ(zkStr::MatchWildcard(c.filter, c.name, c.caseSensitive), c.matches)
            << "filter «" << c.filter << "» name «" << c.name << "» caseSensitive " << c.caseSensitive;
    }
}

// The literal after '*' is 101 characters long including the '!', so it must be collected without
// being cut. The second name lacks the '!', which would go unnoticed if the end of the literal
// were dropped.
TEST(StrWildcard, LongLiteralAfterStar) {
    const std::string literal(100, 'q');
    const std::string filter = "*" + literal + "!";
    const std::string name = "abc" + literal + "!tail";
    EXPECT_TRUE(zkStr::MatchWildcard(filter.c_str(), name.c_str(), true));
    EXPECT_FALSE(zkStr::MatchWildcard(filter.c_str(), ("abc" + literal).c_str(), true));
}

}  // namespace
