/*
 * Checks the routines that write text into caller buffers, into a zkStr or into rotating static
 * buffers, mostly at the sizes where text just fits or is cut. Warnings and errors raised by the
 * string code are collected by the test host, and the tests compare their count and wording as
 * well as the returned text. Those counts hold only if the host's lists are empty when a test
 * starts. The temporary formatters hand out shared buffers, so their tests look at pointer
 * identity too.
 */
#include <climits>
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/text/Str.h"
#include "tests/support/TestHost.h"

namespace {

// Returned by reference, so a call made after further formatting sees the messages added since.
const std::vector<std::string>& Warnings() {
    return TestHost().common.warnings;
}

// Declared apart from its definition because GCC does not accept a format attribute placed after
// the parameter list of a definition. The numbers are the positions of fmt and of the first
// variable argument.
int CallSnPrintfV(char* dest, int size, const char* fmt, ...) ZK_PRINTF_FORMAT(3, 4);
// snPrintfV takes a va_list, which a test cannot build from plain arguments, so this wrapper
// supplies one. The result is stored first because va_end must run before the function returns.
int CallSnPrintfV(char* dest, int size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int result = zkStr::snPrintfV(dest, size, fmt, args);
    va_end(args);
    return result;
}

// Exactly 20 characters long; the overflow message expected further down quotes that number.
const char* const TWENTY = "abcdefghijklmnopqrst";

// --- bounded copy ---

TEST(StrCopynz, CopiesCutsAndZeroFills) {
    char buffer[12];
    std::memset(buffer, 'X', sizeof(buffer));
    zkStr::Copynz(buffer, "abc", 8);
    EXPECT_STREQ(buffer, "abc");
    // The rest of destSize is filled with zeros as strncpy does, here bytes 3 to 7, and not just
    // the one terminator.
    for (int i = 3; i < 8; i++) {
        EXPECT_EQ(buffer[i], '\0') << "byte " << i;
    }
    EXPECT_EQ(buffer[8], 'X') << "nothing beyond destSize is touched";

    // Size 6 leaves room for five characters and the terminator. The cut is silent.
    zkStr::Copynz(buffer, TWENTY, 6);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_TRUE(Warnings().empty());
}

TEST(StrCopynz, RefusesNullSourceAndEmptyDestination) {
    // The four characters have no terminator, which is why the check builds a string of explicit
    // length instead of using EXPECT_STREQ.
    char buffer[4] = {'k', 'e', 'e', 'p'};
    zkStr::Copynz(buffer, nullptr, 4);
    zkStr::Copynz(buffer, "abc", 0);
    EXPECT_EQ(std::string(buffer, 4), "keep");
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[0], "zkStr::Copynz: NULL src");
    EXPECT_EQ(Warnings()[1], "zkStr::Copynz: destsize < 1");
}

TEST(StrAppendBuffer, AppendsWithinTheBuffer) {
    char buffer[10] = "abc";
    zkStr::Append(buffer, sizeof(buffer), "def");
    EXPECT_STREQ(buffer, "abcdef");
    // The joined text would have 12 characters, but 10 bytes hold nine and the terminator, so
    // "jkl" is dropped without an error.
    zkStr::Append(buffer, sizeof(buffer), "ghijkl");
    EXPECT_STREQ(buffer, "abcdefghi");
}

TEST(StrAppendBuffer, FullBufferIsAnError) {
    char buffer[8] = "abcdefg";
    // The size passed is 7 although the array has 8 bytes. The text already has 7 characters, so
    // by that size its terminator lies outside the buffer, which is an error and not a cut.
    EXPECT_THROW(zkStr::Append(buffer, 7, "x"), zkException);
    ASSERT_EQ(TestHost().common.errors.size(), 1u);
    EXPECT_EQ(TestHost().common.errors[0], "zkStr::Append: already overflowed");
    EXPECT_STREQ(buffer, "abcdefg");
}

// --- snPrintfV / snPrintf ---

TEST(StrSnPrintfV, ReturnsMinusOneWhenCut) {
    char buffer[10];
    EXPECT_EQ(CallSnPrintfV(buffer, sizeof(buffer), "%s", TWENTY), -1);
    EXPECT_STREQ(buffer, "abcdefghi");
    EXPECT_EQ(CallSnPrintfV(buffer, sizeof(buffer), "%s", "abcdefghij"), -1) << "10 characters need 11 bytes";
    // "42-abcdef" has 9 characters and fills the 10 bytes exactly with its terminator, the longest
    // text that is not reported as cut.
    EXPECT_EQ(CallSnPrintfV(buffer, sizeof(buffer), "%d-%s", 42, "abcdef"), 9);
    EXPECT_STREQ(buffer, "42-abcdef");
    EXPECT_TRUE(Warnings().empty());
}

TEST(StrSnPrintfV, AlwaysTerminatesTheLastByte) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(CallSnPrintfV(buffer, sizeof(buffer), "ab"), 2);
    // The last byte is zero even though the text ended at index 2, so the buffer is terminated
    // however the formatting went.
    EXPECT_EQ(buffer[7], '\0');
}

TEST(StrSnPrintfV, NoRoomWritesNothing) {
    // A size below 1 leaves no byte to terminate; writing one would land
    // before the buffer.
    char buffer[4] = {'k', 'e', 'e', 'p'};
    // Passing buffer + 1 keeps the byte in front of the destination inside the array: a terminator
    // written at index size - 1 would replace the 'k' and be seen.
    EXPECT_EQ(CallSnPrintfV(buffer + 1, 0, "%s", "x"), -1);
    EXPECT_EQ(CallSnPrintfV(buffer + 1, -5, "%s", "x"), -1);
    EXPECT_EQ(std::string(buffer, 4), "keep");
}

TEST(StrSnPrintf, WarnsAndReturnsSizeWhenCut) {
    char buffer[10];
    // Unlike snPrintfV, a cut here returns the buffer size. A result equal to the size therefore
    // means cut, and a smaller one is the length of the text.
    EXPECT_EQ(zkStr::snPrintf(buffer, sizeof(buffer), "%s", TWENTY), 10);
    EXPECT_STREQ(buffer, "abcdefghi");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "zkStr::snPrintf: overflow of 20 in 10\n");
}

TEST(StrSnPrintf, FitsWithoutWarning) {
    char buffer[10];
    EXPECT_EQ(zkStr::snPrintf(buffer, sizeof(buffer), "%03d|%s", 7, "abcde"), 9);
    EXPECT_STREQ(buffer, "007|abcde");
    EXPECT_TRUE(Warnings().empty());
}

TEST(StrSnPrintf, TextBeyondTheScratchBufferIsAnError) {
    // The destination is larger than both texts, so the limit met here is the internal one: 31999
    // characters and a terminator fit, one more raises the error.
    std::vector<char> big(40000);
    const std::string fits(31999, 'a');
    EXPECT_EQ(zkStr::snPrintf(big.data(), static_cast<int>(big.size()), "%s", fits.c_str()), 31999);
    const std::string tooLong(32000, 'a');
    EXPECT_THROW(zkStr::snPrintf(big.data(), static_cast<int>(big.size()), "%s", tooLong.c_str()), zkException);
    ASSERT_EQ(TestHost().common.errors.size(), 1u);
    EXPECT_EQ(TestHost().common.errors[0], "zkStr::snPrintf: overflowed buffer");
}

TEST(StrSnPrintf, ZeroSizeWarnsTwice) {
    char buffer[2] = {'k', '\0'};
    // The formatted length 1 does not fit in 0, which gives the first warning; the bounded copy
    // then refuses the size and adds the second.
    EXPECT_EQ(zkStr::snPrintf(buffer, 0, "%s", "x"), 0);
    EXPECT_EQ(buffer[0], 'k');
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[0], "zkStr::snPrintf: overflow of 1 in 0\n");
    EXPECT_EQ(Warnings()[1], "zkStr::Copynz: destsize < 1");
}

// --- FormatTo and FormatTemp ---

TEST(StrFormatTo, FormatsIntoTheString) {
    zkStr s;
    EXPECT_EQ(zkStr::FormatTo(s, "%s=%d", "x", 5), 3);
    EXPECT_STREQ(s.c_str(), "x=5");
    EXPECT_EQ(s.Length(), 3);
}

TEST(StrFormatTo, StringMayBeAnArgument) {
    // Nineteen characters fill the 20-byte inline buffer, and the result of 19 + 1 + 19 = 39 needs
    // a larger block. The arguments point into the old one, so they must be read completely before
    // the string changes.
    zkStr s("0123456789abcdefghi");
    EXPECT_EQ(zkStr::FormatTo(s, "%s+%s", s.c_str(), s.c_str()), 39);
    EXPECT_STREQ(s.c_str(), "0123456789abcdefghi+0123456789abcdefghi");
}

TEST(StrFormatTo, CutsAt31998Characters) {
    zkStr s;
    const std::string fits(31998, 'f');
    EXPECT_EQ(zkStr::FormatTo(s, "%s", fits.c_str()), 31998);
    EXPECT_EQ(s.Length(), 31998);
    const std::string tooLong(31999, 'g');
    // The return value -1 reports the cut, but the string is still replaced with the first 31998
    // characters.
    EXPECT_EQ(zkStr::FormatTo(s, "%s", tooLong.c_str()), -1);
    EXPECT_EQ(s.Length(), 31998);
    EXPECT_EQ(s[0], 'g');
}

// The ninth call reuses the first buffer, so results[0] now reads "call 8". A pointer kept for
// longer than seven further calls shows foreign text.
TEST(FormatTemp, EightBuffersRotate) {
    std::vector<char*> results;
    for (int i = 0; i < 9; i++) {
        results.push_back(FormatTemp("call %d", i));
    }
    EXPECT_EQ(results[8], results[0]);
    EXPECT_EQ(std::set<char*>(results.begin(), results.begin() + 8).size(), 8u);
    EXPECT_STREQ(results[8], "call 8");
    EXPECT_STREQ(results[7], "call 7") << "the previous seven results stay alive";
    EXPECT_STREQ(results[1], "call 1");
}

TEST(FormatTemp, ResultsServeAsArgumentsOfAnotherFormat) {
    // The two inner results must still be intact while the outer call reads them, so it has to
    // write to a buffer of its own.
    const char* joined = FormatTemp("%s|%s", FormatTemp("%d", 1), FormatTemp("%d", 2));
    EXPECT_STREQ(joined, "1|2");
}

TEST(FormatTemp, LongTextIsCut) {
    const std::string text(20000, 'L');
    const char* result = FormatTemp("%s", text.c_str());
    // The text is cut to 16383 characters, without an error reaching the caller.
    EXPECT_EQ(std::strlen(result), 16383u);
}

// --- FormatFloatArray ---

TEST(StrFormatFloatArray, TrimsWithPositivePrecision) {
    const float values[] = {1.0f, 2.5f, -0.25f};
    // With precision 2 the values print as "1.00", "2.50" and "-0.25" before trailing zeros and a
    // bare point go. With precision 0, 2.5 rounds to the even neighbour 2 and -0.25 keeps its sign
    // as "-0".
    EXPECT_STREQ(zkStr::FormatFloatArray(values, 3, 2), "1 2.5 -0.25");
    EXPECT_STREQ(zkStr::FormatFloatArray(values, 3, 0), "1 2 -0");
    const float round[] = {100.0f, 0.0f, 10.5f};
    // Trimming must stop at the decimal point: "100.000" becomes "100" and not "1".
    EXPECT_STREQ(zkStr::FormatFloatArray(round, 3, 3), "100 0 10.5");
    EXPECT_STREQ(zkStr::FormatFloatArray(round, 0, 1), "100") << "the first value is always printed";
    EXPECT_TRUE(Warnings().empty());
}

TEST(StrFormatFloatArray, FourBuffersRotate) {
    const float one = 1.0f;
    const char* first = zkStr::FormatFloatArray(&one, 1, 0);
    // The set starts with the first pointer, so three more calls bring it to four; the fifth call
    // returns to the first buffer.
    std::set<const char*> seen = {first};
    for (int i = 0; i < 3; i++) {
        seen.insert(zkStr::FormatFloatArray(&one, 1, 0));
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(zkStr::FormatFloatArray(&one, 1, 0), first);
}

TEST(StrFormatFloatArray, TooManyValuesAreCutWithWarnings) {
    const std::vector<float> values(4000, 12345.5f);
    // One value with its separator takes 8 characters, so 4000 of them need about 32000, almost
    // twice what the buffer holds.
    const char* text = zkStr::FormatFloatArray(values.data(), static_cast<int>(values.size()), 1);
    EXPECT_EQ(std::strlen(text), 16383u);
    EXPECT_EQ(std::string(text, 16), "12345.5 12345.5 ");
    EXPECT_FALSE(Warnings().empty());
}

// --- FormatThousands and FormatWithUnit ---

TEST(StrFormatThousands, GroupsAndPadding) {
    struct Case {
        int value;
        const char* expected;
    };
    // Results are padded on the left to 11 characters, and longer ones keep their full length.
    // Inner groups keep their zeros, as in "1,001". Negative numbers are padded but not grouped,
    // so INT_MIN prints as its plain 11 characters.
    const Case cases[] = {
        {1234567, "  1,234,567"},
        {1000, "      1,000"},
        {1000000, "  1,000,000"},
        {7, "          7"},
        {-5, "         -5"},
        {0, "          0"},
        {999, "        999"},
        {1001, "      1,001"},
        {1000000000, "1,000,000,000"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(zkStr::FormatThousands(c.value).c_str(), c.expected) << c.value;
    }
}

TEST(StrFormatWithUnit, ScalesToTheLargestUnitBelowTheValue) {
    struct Case {
        float value;
        int measure;
        const char* expected;
        int unit;
    };
    // A unit is taken only when the value is greater than it: 1536 becomes 1.5 KB, but exactly
    // 1024 stays in bytes. GB is the last step, so 5 * 2^40 prints as 5120 GB. Measure 1 adds
    // "/s", and the return value is the index of the unit.
    const Case cases[] = {
        {1536.0f, 0, "1.5 KB", 1},
        {1024.0f, 0, "1024.0 B", 0},
        {3.0f * 1048576.0f, 1, "3.0 MB/s", 2},
        {2.0f * 1073741824.0f, 0, "2.0 GB", 3},
        {5.0f * 1099511627776.0f, 0, "5120.0 GB", 3},
        {0.0f, 1, "0.0 B/s", 0},
    };
    for (const Case& c : cases) {
        zkStr s("previous");
        EXPECT_EQ(s.FormatWithUnit("%.1f", c.value, c.measure), c.unit) << c.expected;
        EXPECT_STREQ(s.c_str(), c.expected);
    }
}

TEST(StrSnPrintf, WritesOnlyTheTextAndItsTerminator) {
    char buffer[16];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(zkStr::snPrintf(buffer, sizeof(buffer), "%s", "abc"), 3);
    EXPECT_STREQ(buffer, "abc");
    // This is where snPrintf differs from Copynz, which would fill the rest of the size with
    // zeros.
    EXPECT_EQ(std::string(buffer + 4, 12), std::string(12, 'X')) << "the bytes after the terminator stay";

    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(zkStr::snPrintf(buffer, 8, "%s", TWENTY), 8);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(std::string(buffer + 8, 8), std::string(8, 'X')) << "nothing is written beyond size";
    ASSERT_EQ(Warnings().size(), 1u);

    // The buffer still holds "abcdefg" from the cut call, so an untouched 'b' at index 1 shows
    // that a single byte was written.
    EXPECT_EQ(zkStr::snPrintf(buffer, 4, "%s", ""), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'b') << "an empty text writes its terminator only";
}

}  // namespace
