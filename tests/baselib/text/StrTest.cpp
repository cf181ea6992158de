/*
 * Tests the zkStr object itself: where its text is stored, how the block grows, and how assigning,
 * appending, cutting and replacing change it. Two helpers look below the public interface, one
 * copying the raw fields and one telling whether the text lies in the object or on the heap. Many
 * cases pass a string its own text, because growing or shifting the buffer would pull the source
 * away. The last storage tests bound the number of reallocations for long texts.
 */
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "baselib/text/Str.h"
#include "tests/support/TestHost.h"

namespace {

// The fields as the game module sees them, read from the object's bytes.
struct StrFields {
    // Counts the characters without the terminator, while capacity below counts bytes including
    // it.
    int length;
    // Points at inlineBuffer of the same object or at a heap block, so a string cannot be
    // relocated by copying its bytes.
    char* chars;
    int capacity;
    char inlineBuffer[zkStr::INLINE_BUFFER_SIZE];
};
// FieldsOf copies sizeof(StrFields) bytes out of a zkStr; equal sizes keep that copy within the
// object and leave no field out.
static_assert(sizeof(StrFields) == sizeof(zkStr));

// The copied chars still points into the original string, so it may be used only while s lives and
// keeps its buffer.
StrFields FieldsOf(const zkStr& s) {
    StrFields fields;
    // The cast to const void* states that a raw byte copy of a class object is intended, and
    // memcpy avoids reading the object through an unrelated type.
    std::memcpy(&fields, static_cast<const void*>(&s), sizeof(fields));
    return fields;
}

// Compares addresses and not texts: the string is inline when its character pointer equals the
// position of the buffer inside the object.
bool UsesInlineBuffer(const zkStr& s) {
    const char* object = reinterpret_cast<const char*>(&s);
    return s.c_str() == object + offsetof(StrFields, inlineBuffer);
}

// --- storage ---

TEST(StrStorage, DefaultIsEmptyInline) {
    const zkStr s;
    const StrFields fields = FieldsOf(s);
    EXPECT_EQ(fields.length, 0);
    EXPECT_EQ(fields.capacity, 20);
    EXPECT_TRUE(UsesInlineBuffer(s));
    EXPECT_STREQ(s.c_str(), "");
}

TEST(StrStorage, FieldsSitWhereTheModuleExpectsThem) {
    const zkStr s("hello");
    const StrFields fields = FieldsOf(s);
    EXPECT_EQ(fields.length, 5);
    EXPECT_EQ(fields.chars, s.c_str());
    EXPECT_EQ(fields.capacity, 20);
    EXPECT_STREQ(fields.inlineBuffer, "hello");
}

TEST(StrStorage, GrowsInStepsOf32) {
    struct Case {
        int characters;
        int capacity;
    };
    // The block must hold the characters and the terminator: 19 + 1 fills the 20 inline bytes, 20
    // + 1 = 21 rounds up to 32, and 32 + 1 = 33 rounds up to 64.
    const Case cases[] = {{19, 20}, {20, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}};
    for (const Case& c : cases) {
        const zkStr s(std::string(static_cast<size_t>(c.characters), 'x').c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.characters << " characters";
        EXPECT_EQ(UsesInlineBuffer(s), c.capacity == 20);
        EXPECT_EQ(s.Length(), c.characters);
    }
}

TEST(StrStorage, AppendingCharacterByCharacterCrossesTheSteps) {
    zkStr s;
    std::string expected;
    for (int i = 0; i < 100; i++) {
        s += static_cast<char>('a' + i % 26);
        expected += static_cast<char>('a' + i % 26);
        // After this pass the string has i + 1 characters, plus one byte for the terminator. In
        // this range the growth follows the plain steps of 32; the larger jumps expected of long
        // texts must not start yet.
        const int needed = i + 2;
        const int capacity = needed <= 20 ? 20 : (needed + 31) / 32 * 32;
        ASSERT_EQ(s.Capacity(), capacity) << "after " << i + 1 << " characters";
    }
    EXPECT_EQ(expected, s.c_str());
}

TEST(StrStorage, NeverShrinks) {
    // 70 characters and the terminator need 71 bytes, which round up to 96. The shorter text then
    // reuses that block.
    zkStr s(std::string(70, 'x').c_str());
    ASSERT_EQ(s.Capacity(), 96);
    s = "short";
    EXPECT_EQ(s.Capacity(), 96);
    EXPECT_FALSE(UsesInlineBuffer(s));
    EXPECT_STREQ(s.c_str(), "short");
}

TEST(StrStorage, ReleaseBufferReturnsToInline) {
    zkStr s(std::string(40, 'x').c_str());
    // On a heap string this discards the text along with the block, so the caller must not expect
    // the content to move inline.
    s.ReleaseBuffer();
    EXPECT_TRUE(UsesInlineBuffer(s));
    EXPECT_EQ(s.Capacity(), 20);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.c_str(), "");

    zkStr inlineText("keep");
    inlineText.ReleaseBuffer();
    EXPECT_STREQ(inlineText.c_str(), "keep") << "an inline string has nothing to release";
}

TEST(StrStorage, GrowBufferKeepsTheTextOrClearsTheBlock) {
    zkStr kept("abc");
    kept.GrowBuffer(33, true);
    EXPECT_EQ(kept.Capacity(), 64);
    EXPECT_FALSE(UsesInlineBuffer(kept));
    EXPECT_STREQ(kept.c_str(), "abc");

    zkStr dropped("abc");
    // Without the keep flag the new block starts with zeros but the length stays 3, so the string
    // is inconsistent until the caller fills in that many characters.
    dropped.GrowBuffer(40, false);
    EXPECT_EQ(dropped.Capacity(), 64);
    EXPECT_EQ(dropped.Length(), 3);
    for (int i = 0; i <= 3; i++) {
        EXPECT_EQ(dropped[i], '\0') << "byte " << i;
    }

    zkStr exact("abc");
    exact.GrowBuffer(64, true);
    EXPECT_EQ(exact.Capacity(), 64) << "a multiple of 32 is not rounded further";
}

TEST(StrStorage, GrowBufferNeverCutsTheTextShort) {
    // A request smaller than the text would overrun the new block.
    zkStr s(std::string(50, 'y').c_str());
    // The string already has 64 bytes for its 50 characters, so the smaller request must change
    // nothing.
    s.GrowBuffer(5, true);
    EXPECT_EQ(s.Capacity(), 64);
    EXPECT_EQ(std::string(50, 'y'), s.c_str());
}

TEST(StrStorage, CopiesOwnTheirBlocks) {
    zkStr a(std::string(40, 'a').c_str());
    zkStr b(a);
    EXPECT_NE(a.c_str(), b.c_str());
    // Writing through one copy must not show in the other, which a shared block would fail.
    b[0] = 'b';
    EXPECT_EQ(a[0], 'a');
    zkStr c;
    c = a;
    EXPECT_NE(a.c_str(), c.c_str());
    EXPECT_STREQ(a.c_str(), c.c_str());
}

// --- assignment ---

TEST(StrAssign, NullEmptiesInPlace) {
    zkStr s(std::string(40, 'z').c_str());
    const char* block = s.c_str();
    // The cast picks the character pointer overload. The text is emptied, but the block stays for
    // later use.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.c_str(), block);
}

TEST(StrAssign, OwnTailMovesToTheFront) {
    // 14 characters lie inline and 54 on the heap, so the overlapping move to the front is tried
    // in both kinds of storage.
    for (const int length : {10, 50}) {
        const std::string text = std::string(static_cast<size_t>(length), 'q') + "tail";
        zkStr s(text.c_str());
        s = s.c_str() + 3;
        EXPECT_EQ(text.substr(3), s.c_str());
        EXPECT_EQ(s.Length(), static_cast<int>(text.size()) - 3);
    }
    zkStr end("abc");
    // The source is the terminator itself, a valid empty text at the very end of the buffer.
    end = end.c_str() + 3;
    EXPECT_STREQ(end.c_str(), "");
    EXPECT_EQ(end.Length(), 0);
}

TEST(StrAssign, SelfAssignmentKeepsTheText) {
    zkStr s(std::string(40, 'k').c_str());
    // The reference hides the self-assignment from the compiler, which may warn about s = s. The
    // second form passes the string's own character pointer and takes the other overload.
    const zkStr& alias = s;
    s = alias;
    s = s.c_str();
    EXPECT_EQ(std::string(40, 'k'), s.c_str());
}

// --- concatenation ---

TEST(StrAppend, TextStringAndCharacter) {
    zkStr s("ab");
    s += "cd";
    s += zkStr("ef");
    s += 'g';
    EXPECT_STREQ(s.c_str(), "abcdefg");
    EXPECT_EQ(s.Length(), 7);
}

TEST(StrAppend, OwnTextSurvivesTheGrowth) {
    // Growing frees the block the source lies in.
    zkStr s("0123456789abcdefghi");
    ASSERT_EQ(s.Capacity(), 20);
    s += s;
    EXPECT_STREQ(s.c_str(), "0123456789abcdefghi0123456789abcdefghi");

    // The source starts in the middle of the old buffer. 19 + 9 = 28 characters no longer fit
    // inline, so the offset has to survive the move.
    zkStr part("0123456789abcdefghi");
    part += part.c_str() + 10;
    EXPECT_STREQ(part.c_str(), "0123456789abcdefghiabcdefghi");
}

TEST(StrAppend, PlusBuildsANewString) {
    const zkStr a("left");
    const zkStr b("right");
    // Both operands are const, and the left one is checked at the end because the sum must not be
    // built inside it.
    EXPECT_STREQ((a + b).c_str(), "leftright");
    EXPECT_STREQ((a + "-x").c_str(), "left-x");
    EXPECT_STREQ(("x-" + b).c_str(), "x-right");
    EXPECT_STREQ(a.c_str(), "left");
}

TEST(StrAppend, EqualityComparesTexts) {
    const zkStr a("same");
    // The std::string holds the same characters at another address, so a comparison of pointers
    // would fail here.
    const std::string other = "same";
    EXPECT_TRUE(a == other.c_str());
    EXPECT_TRUE(other.c_str() == a);
    EXPECT_TRUE(a == zkStr("same"));
    EXPECT_TRUE(a != "Same");
    EXPECT_FALSE(a != zkStr("same"));
}

TEST(StrInsert, AtStartMiddleAndEnd) {
    zkStr s("bd");
    s.Insert('a', 0);
    s.Insert('c', 2);
    // An index equal to the length is allowed and appends.
    s.Insert('e', 4);
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_EQ(s.Length(), 5);

    // With 19 characters the inline buffer is full, so the insertion must grow the block to 32 and
    // still shift the tail behind index 10.
    zkStr full("0123456789012345678");
    full.Insert('X', 10);
    EXPECT_STREQ(full.c_str(), "0123456789X012345678");
    EXPECT_EQ(full.Capacity(), 32);
}

// --- parts of a string ---

TEST(StrSubstring, Clipping) {
    const zkStr s("abc");
    // A start beyond the text gives an empty string, and a length that runs past the end is
    // clipped: from index 1 at most two characters of "abc" remain.
    EXPECT_STREQ(s.Substring(5, 3).c_str(), "");
    EXPECT_STREQ(s.Substring(1, 10).c_str(), "bc");
    EXPECT_STREQ(s.Substring(0, 0).c_str(), "");
    EXPECT_STREQ(s.Substring(3, 1).c_str(), "");
    EXPECT_STREQ(s.Substring(1, 1).c_str(), "b");
    EXPECT_STREQ(zkStr().Substring(0, 5).c_str(), "");
}

TEST(StrSubstring, OutFormEmptiesOrFills) {
    const zkStr s("hello");
    zkStr out("previous");
    // A start past the end empties out and returns null, so a caller that uses the returned
    // pointer must check it. On success it is the text of out.
    EXPECT_EQ(s.Substring(9, 2, out), nullptr);
    EXPECT_STREQ(out.c_str(), "");
    const char* text = s.Substring(1, 3, out);
    EXPECT_EQ(text, out.c_str());
    EXPECT_STREQ(text, "ell");

    zkStr self("abcdef");
    // Source and destination are the same object, so the part must be moved before the terminator
    // is set or the old text is dropped.
    self.Substring(2, 3, self);
    EXPECT_STREQ(self.c_str(), "cde");
}

TEST(StrSubstring, LeftAndRight) {
    const zkStr s("abcdef");
    EXPECT_STREQ(s.Left(2).c_str(), "ab");
    EXPECT_STREQ(s.Left(10).c_str(), "abcdef");
    EXPECT_STREQ(s.Right(2).c_str(), "ef");
    EXPECT_STREQ(s.Right(6).c_str(), "abcdef");
    // Asking for more than the length returns the whole text and must not produce a negative
    // start.
    EXPECT_STREQ(s.Right(99).c_str(), "abcdef");
    EXPECT_STREQ(s.Right(0).c_str(), "");
}

// --- trimming and replacing ---

TEST(StrTrim, LeadingAndTrailing) {
    struct Case {
        const char* input;
        void (*trim)(zkStr&);
        const char* expected;
    };
    // Trimming repeats until the end no longer matches: "a.tmp.tmp" becomes "a.tmp" and then "a".
    // An empty text to trim must be refused, since it would match for ever. Trailing whitespace
    // takes in control characters such as 0x01, while 0xA0 stays, which a signed comparison with
    // the space would trim.
    const Case cases[] = {
        {"xxabcx", [](zkStr& s) { s.TrimLeadingChar('x'); }, "abcx"},
        {"xxx", [](zkStr& s) { s.TrimLeadingChar('x'); }, ""},
        {"xabcxx", [](zkStr& s) { s.TrimTrailingChar('x'); }, "xabc"},
        {"#str_#str_12", [](zkStr& s) { s.TrimLeadingText("#str_"); }, "12"},
        {"#str#str_1", [](zkStr& s) { s.TrimLeadingText("#str_"); }, "#str#str_1"},
        {"abc", [](zkStr& s) { s.TrimLeadingText(""); }, "abc"},
        {"a.tmp.tmp", [](zkStr& s) { s.TrimTrailingText(".tmp"); }, "a"},
        {".tmp", [](zkStr& s) { s.TrimTrailingText(".tmp"); }, ""},
        {"mp", [](zkStr& s) { s.TrimTrailingText(".tmp"); }, "mp"},
        {"abc", [](zkStr& s) { s.TrimTrailingText(""); }, "abc"},
        {"text \t\r\n\x01", [](zkStr& s) { s.TrimTrailingWhitespace(); }, "text"},
        {"text\xA0", [](zkStr& s) { s.TrimTrailingWhitespace(); }, "text\xA0"},
        {" \t ", [](zkStr& s) { s.TrimTrailingWhitespace(); }, ""},
    };
    for (const Case& c : cases) {
        zkStr s(c.input);
        c.trim(s);
        EXPECT_STREQ(s.c_str(), c.expected) << "input " << c.input;
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(StrTrim, RemoveQuotes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // The opening quote decides: without it a closing quote stays. A lone quote is both first and
    // last character and must be removed just once.
    const Case cases[] = {
        {"\"abc\"", "abc"}, {"\"abc", "abc"}, {"abc\"", "abc\""}, {"\"", ""}, {"\"\"", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        zkStr s(c.input);
        s.RemoveQuotes();
        EXPECT_STREQ(s.c_str(), c.expected) << "input " << c.input;
    }
}

TEST(StrReplace, CountsNonOverlappingOccurrences) {
    struct Case {
        const char* input;
        const char* oldText;
        const char* newText;
        int count;
        const char* expected;
    };
    // The search goes on behind the replaced part, so "aaa" holds "aa" once and keeps its last
    // 'a'. An empty search text counts as not found. The path row grows from 12 to 56 characters
    // and so leaves the inline buffer.
    const Case cases[] = {
        {"aaaa", "aa", "b", 2, "bb"},
        {"aaa", "aa", "b", 1, "ba"},
        {"xyz", "aa", "b", 0, "xyz"},
        {"a.b.c", ".", "::", 2, "a::b::c"},
        {"abc", "", "x", 0, "abc"},
        {"abcabc", "abc", "", 2, ""},
        {"path/to/file", "/", "/very/long/folder/name/", 2,
         "path/very/long/folder/name/to/very/long/folder/name/file"},
    };
    for (const Case& c : cases) {
        zkStr s(c.input);
        EXPECT_EQ(s.ReplaceAll(c.oldText, c.newText), c.count) << c.input;
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(StrReplace, OwnTextAsArgument) {
    zkStr s("abab");
    const zkStr copy(s);
    // The replacement is the string's own text. The 10-character result would still fit inline, so
    // building it in place would change the replacement while it is being copied.
    EXPECT_EQ(s.ReplaceAll("b", s.c_str()), 2);
    EXPECT_STREQ(s.c_str(), "aababaabab");
    EXPECT_STREQ(copy.c_str(), "abab");
}

// Many occurrences of a short text replaced by a long one describe a result
// no int can hold: the request ends like any the heap cannot grant, and the
// text is not written past its block.
TEST(StrReplace, ResultBeyondTheLargestBlockIsOutOfMemory) {
    constexpr int OCCURRENCES = 1 << 20;
    // 2^20 * 2200 is 2306867200, more than the largest int, 2147483647; an unchecked 32-bit length
    // would turn negative.
    constexpr int REPLACEMENT_LENGTH = 2200;
    zkStr s(std::string(OCCURRENCES, 'a').c_str());
    const std::string replacement(REPLACEMENT_LENGTH, 'b');
    EXPECT_THROW(s.ReplaceAll("a", replacement.c_str()), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors, std::vector<std::string>{"Out of memory"});
    // The failed call must leave the old text in place, so the size has to be settled before
    // anything is changed. The call below then works on the same string.
    EXPECT_EQ(s.Length(), OCCURRENCES);
    EXPECT_EQ(s.ReplaceAll("aaaa", "b"), OCCURRENCES / 4) << "a result that fits is still built";
    EXPECT_EQ(s.Length(), OCCURRENCES / 4);
}

TEST(StrNumeric, Forms) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // A minus sign is accepted at the front only, and one point at most. Digits are not required,
    // so "", "-" and "." pass and a true result does not promise a number to convert.
    const Case cases[] = {
        {"-12.5", true}, {"1.2.3", false}, {"", true}, {"-", true}, {".", true}, {"42", true},
        {"--1", false},  {"1-", false},    {"1e5", false}, {" 1", false}, {"-.5", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zkStr::IsNumeric(c.text), c.numeric) << "«" << c.text << "»";
    }
}

// Console arguments, cvar values and file numbers read like atoi, except that
// a number past the int range stays at its end instead of wrapping.
TEST(StrNumeric, ToIntReadsLikeAtoiAndHoldsTheIntRange) {
    // 4294967306 is 2^32 + 10 and would read as 10 if it wrapped. The long negative row exceeds 64
    // bits too, so a wider intermediate type alone would not be enough.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},         {"-7", -7},          {" 5", 5},           {"12abc", 12},
        {"abc", 0},         {"", 0},             {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN}, {"4294967306", INT_MAX}, {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zkStr::ToInt(c.text), c.value) << "«" << c.text << "»";
    }
}

// Building a long text piece by piece must copy it a number of times that
// grows with the logarithm of its length, whatever way it grows.
TEST(StrStorage, LongTextsGrowByHalfWhenAdded) {
    // The piece is what one call of grow should add; it builds the expected text alongside.
    struct Case {
        const char* name;
        void (*grow)(zkStr& s, int i);
        std::string piece;
    };
    const Case cases[] = {
        {"text", [](zkStr& s, int) { s += "word "; }, "word "},
        {"string", [](zkStr& s, int) { s += zkStr("word "); }, "word "},
        {"character", [](zkStr& s, int) { s += 'w'; }, "w"},
        {"insert at the end", [](zkStr& s, int) { s.Insert('i', s.Length()); }, "i"},
        {"path", [](zkStr& s, int) { s.AppendPath("dir"); }, "/dir"},
    };
    constexpr int COUNT = 20000;
    for (const Case& c : cases) {
        zkStr s;
        std::string expected;
        int growths = 0;
        for (int i = 0; i < COUNT; i++) {
            const int before = s.Capacity();
            c.grow(s, i);
            expected += c.piece;
            // A change of capacity stands for one reallocation. The new size must still be a
            // multiple of the granularity and leave room for the terminator.
            if (s.Capacity() != before) {
                growths++;
                ASSERT_EQ(s.Capacity() % zkStr::HEAP_GRANULARITY, 0) << c.name;
                ASSERT_GE(s.Capacity(), s.Length() + 1) << c.name;
            }
        }
        if (c.piece == "/dir") {
            expected.erase(0, 1);  // no separator before the first part
        }
        // In fixed steps of 32 the 20000 single characters alone would need about 625
        // reallocations, while growth by half reaches the same length in a few dozen at most.
        EXPECT_LE(growths, 40) << c.name;
        EXPECT_EQ(s.Length(), static_cast<int>(expected.size())) << c.name;
        EXPECT_EQ(expected, s.c_str()) << c.name;
    }
}

TEST(StrStorage, AppendingItsOwnLongTextDoublesIt) {
    zkStr s(std::string(300, 'a').c_str());
    // The extra 'b' marks the end of the repeated unit, so a copy that is shifted or cut shows up
    // in the comparison.
    s += 'b';
    // Six doublings take 301 characters to 19264, with the source lying in the block that is being
    // replaced.
    for (int i = 0; i < 6; i++) {
        s += s;
    }
    std::string expected = std::string(300, 'a') + "b";
    for (int i = 0; i < 6; i++) {
        expected += expected;
    }
    EXPECT_EQ(expected, s.c_str());
    // The source is the last three characters, directly before the terminator that the append
    // overwrites.
    s += s.c_str() + s.Length() - 3;
    EXPECT_EQ(expected + expected.substr(expected.size() - 3), s.c_str());
}

}  // namespace
