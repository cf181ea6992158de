// Golden token tables per grammar area: source and flags in, token texts,
// types, subtypes and the messages out.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "tests/baselib/parse/LexerTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

using lexertest::Framed;
using lexertest::LexAll;
using lexertest::LexResult;
using lexertest::Tok;

constexpr int STR = TokenType_String;
constexpr int LIT = TokenType_Literal;
constexpr int NUM = TokenType_Number;
constexpr int NAME = TokenType_Name;
constexpr int PUNCT = TokenType_Punctuation;

// Error routing for table cases: errors come back as warnings so the table
// can show both the message and what the read returned.
constexpr int SOFT = LexFlag_ErrorsAsWarnings;

// One table row. A read that fails ends the token list: "a @ b" expects just "a" and a warning.
struct Case {
    std::string source;
    int flags;
    std::vector<Tok> tokens;
    std::vector<std::string> warnings;  // without the "file test, line N: " frame, all on line 1
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const LexResult result = LexAll(c.source, c.flags);
        EXPECT_EQ(result.tokens, c.tokens) << "source: " << c.source;
        std::vector<std::string> framed;
        for (const std::string& w : c.warnings) {
            framed.push_back(Framed(1, w));
        }
        EXPECT_EQ(result.warnings, framed) << "source: " << c.source;
        EXPECT_EQ(result.error, "") << "source: " << c.source;
    }
}

// Adds one char per value, so a 0 byte becomes part of the text instead of ending it, as it would
// in a string built from a plain C literal.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// Comments do not nest. A second opening inside a comment draws a warning, one per occurrence, and
// the first closing mark ends the whole comment, so the "c" behind it is read normally.
TEST(LexerGrammar, Comments) {
    // The star of the opening mark may also serve the closing mark: slash, star, slash is already
    // a complete comment, and "x" follows it. A closing mark outside a comment is read as two
    // punctuation tokens, and a comment that is never closed ends the source without a message.
    Check({
        {"a/*x*/b", 0, {{"a", NAME, 1}, {"b", NAME, 1}}, {}},
        {"a // line comment\nb", 0, {{"a", NAME, 1}, {"b", NAME, 1}}, {}},
        {"/* a /* b */ c", 0, {{"c", NAME, 1}}, {"nested comment"}},
        {"/*/ x", 0, {{"x", NAME, 1}}, {}},
        {"/**/y", 0, {{"y", NAME, 1}}, {}},
        {"/* a */*/", 0, {{"*", PUNCT, 26}, {"/", PUNCT, 27}}, {}},
        {"/* never closed", 0, {}, {}},
        {"// only a comment", 0, {}, {}},
        {"a / b", 0, {{"a", NAME, 1}, {"/", PUNCT, 27}, {"b", NAME, 1}}, {}},
        {"x/", 0, {{"x", NAME, 1}, {"/", PUNCT, 27}}, {}},
        {"/* one /* two /* three */", 0, {}, {"nested comment", "nested comment"}},
        {"/* a /* */", SOFT | LexFlag_NoWarnings, {}, {}},
    });
}

// A string's subtype is its length after joining, so "ab" and "cd" give 4. A literal's subtype is
// the value of its first byte, taken as unsigned: 'ab' gives 0x61, and byte 0xE9 gives 0xE9 rather
// than a negative number. An empty literal gives 0.
TEST(LexerGrammar, StringsAndConcatenation) {
    constexpr int NOCAT = LexFlag_NoStringConcat;
    // With both flags, neighbouring strings stay apart unless a backslash stands between them.
    constexpr int BSCAT = LexFlag_NoStringConcat | LexFlag_AllowBackslashStringConcat;
    // Joining needs the same kind of quote on both sides, and comments between the parts do not
    // prevent it. Once a joining backslash has been seen a string must follow, so a name after it
    // is an error and not even the first string is returned.
    Check({
        {"\"ab\" \"cd\"", 0, {{"abcd", STR, 4}}, {}},
        {"\"ab\" /* c */ \"cd\" x", 0, {{"abcd", STR, 4}, {"x", NAME, 1}}, {}},
        {"\"ab\" \"cd\"", NOCAT, {{"ab", STR, 2}, {"cd", STR, 2}}, {}},
        {"\"ab\" \\ \"cd\"", BSCAT, {{"abcd", STR, 4}}, {}},
        {"\"ab\" \"cd\"", BSCAT, {{"ab", STR, 2}, {"cd", STR, 2}}, {}},
        {"\"ab\" x", 0, {{"ab", STR, 2}, {"x", NAME, 1}}, {}},
        {"\"\"", 0, {{"", STR, 0}}, {}},
        {"\"a\" 'b'", 0, {{"a", STR, 1}, {"b", LIT, 'b'}}, {}},
        // Literals join like strings; the joined text is two characters long.
        {"'a' 'b'", 0, {{"ab", LIT, 'a'}}, {"literal is not one character long"}},
        {"'a' 'b'", NOCAT, {{"a", LIT, 'a'}, {"b", LIT, 'b'}}, {}},
        {"'ab'", 0, {{"ab", LIT, 0x61}}, {"literal is not one character long"}},
        {"'ab'", LexFlag_AllowMultiCharLiterals, {{"ab", LIT, 0x61}}, {}},
        {"''", 0, {{"", LIT, 0}}, {"literal is not one character long"}},
        {"'\xE9'", 0, {{"\xE9", LIT, 0xE9}}, {}},
        // Backslash joining only applies to double quotes.
        {"'a' \\ 'b'", BSCAT, {{"a", LIT, 'a'}, {"\\", PUNCT, 50}, {"b", LIT, 'b'}}, {}},
        {"\"ab\" \\ x", BSCAT | SOFT, {}, {"expecting string after '' terminated line"}},
        {"\"abc", SOFT, {}, {"missing trailing quote"}},
        {"\"ab\ncd\"", SOFT, {}, {"newline inside string"}},
    });
}

// After joining, the lexer looks ahead for a third string and meets "x" two lines further down. It
// must take that step back, or the line would already be 4 after the first read and "x" would
// report no crossed lines.
TEST(LexerGrammar, StringJoinCountsLinesAndLookAheadReturns) {
    const std::string source = "\"ab\"\n\"cd\"\n\nx";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "abcd");
    EXPECT_EQ(lexer.line, 2);
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "x");
    EXPECT_EQ(token.line, 4);
    EXPECT_EQ(token.linesCrossed, 2);
}

// Here the look-ahead searches for a backslash, passing blanks, line breaks and a comment before
// it finds "x" instead.
TEST(LexerGrammar, StringLookAheadRestoresCursorAndLine) {
    const std::string source = "\"ab\" \n /* c */\n x";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test", LexFlag_NoStringConcat |
                                                                               LexFlag_AllowBackslashStringConcat);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    // Offset 4 is just behind the closing quote of the four-character string. The comparison also
    // shows that the lexer reads the caller's buffer in place, so the buffer must outlive the
    // reads.
    EXPECT_EQ(lexer.cursor, source.c_str() + 4);
    EXPECT_EQ(lexer.line, 1);
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(token.line, 3);
    EXPECT_EQ(token.linesCrossed, 2);
}

// Backslashes end up as forward slashes however they were written: doubled, raw under
// LexFlag_NoStringEscapes, or as the codes 0x5C and 92. The conversion therefore applies to the
// decoded value too.
TEST(LexerGrammar, Escapes) {
    // Digits after a backslash are decimal, not octal: 66 gives "B", as hex 41 gives "A". Values
    // above 255 are held at 0xFF with a warning, so 256 warns while 255 does not. A hex escape
    // without digits gives 0, and a 0 byte counts towards the length like any other.
    Check({
        {"\"a\\\\b\"", 0, {{"a/b", STR, 3}}, {}},
        {"\"a\\b\"", LexFlag_NoStringEscapes, {{"a/b", STR, 3}}, {}},
        {"\"\\x41\\66\"", 0, {{"AB", STR, 2}}, {}},
        {"\"\\n\\r\\t\\v\\b\\f\\a\\'\\\"\\?\"", 0,
         {{Bytes({0x0A, 0x0D, 0x09, 0x0B, 0x08, 0x0C, 0x07, 0x27, 0x22, 0x3F}), STR, 10}}, {}},
        {"\"\\x1FF\"", 0, {{Bytes({0xFF}), STR, 1}}, {"too large value in escape character"}},
        {"\"\\256\"", 0, {{Bytes({0xFF}), STR, 1}}, {"too large value in escape character"}},
        {"\"\\255\"", 0, {{Bytes({0xFF}), STR, 1}}, {}},
        // A long run must not wrap back into the byte range.
        {"\"\\x100000000\"", 0, {{Bytes({0xFF}), STR, 1}}, {"too large value in escape character"}},
        {"\"\\99999999999z\"", 0, {{Bytes({0xFF}) + "z", STR, 2}}, {"too large value in escape character"}},
        // Letters past 'F' count as hex digits 16-35.
        {"\"\\xg\\xZ.\"", 0, {{Bytes({16, 35}) + ".", STR, 3}}, {}},
        {"\"\\x\"", 0, {{Bytes({0}), STR, 1}}, {}},
        {"\"\\x5C\\92\"", 0, {{"//", STR, 2}}, {}},
        {"\"\\0\"", 0, {{Bytes({0}), STR, 1}}, {}},
        {"'\\n'", 0, {{"\n", LIT, 0x0A}}, {}},
        // Unknown escape: value 0, then the byte is read again as it stands.
        {"\"a\\qb\"", SOFT, {{Bytes({'a', 0, 'q', 'b'}), STR, 4}}, {"unknown escape char"}},
    });
}

// The subtype of a name is its length in bytes. High bytes such as 0xE9 count as letters, one byte
// each.
TEST(LexerGrammar, Names) {
    // LexFlag_AllowPathNames keeps slashes, dots and colons inside a name and stores backslashes
    // as slashes; without it the same text falls into seven tokens. Under LexFlag_OnlyStrings some
    // characters can start a name but not continue one, so "3.5" becomes "3" and ".5".
    // LexFlag_AllowNumberNames turns a number into a name only when name characters follow
    // directly, so "10 x" still starts with a number.
    Check({
        {"abc_1 _x", 0, {{"abc_1", NAME, 5}, {"_x", NAME, 2}}, {}},
        {"\xE9t\xE9 \x8A", 0, {{"\xE9t\xE9", NAME, 3}, {"\x8A", NAME, 1}}, {}},
        {"a-b", 0, {{"a", NAME, 1}, {"-", PUNCT, 30}, {"b", NAME, 1}}, {}},
        {"models/a.b:c", LexFlag_AllowPathNames, {{"models/a.b:c", NAME, 12}}, {}},
        {"models/a.b:c", 0,
         {{"models", NAME, 6}, {"/", PUNCT, 27}, {"a", NAME, 1}, {".", PUNCT, 39}, {"b", NAME, 1},
          {":", PUNCT, 42}, {"c", NAME, 1}},
         {}},
        {"\\dir\\f.tga", LexFlag_AllowPathNames, {{"/dir/f.tga", NAME, 10}}, {}},
        {"./x ../y", LexFlag_AllowPathNames, {{"./x", NAME, 3}, {"../y", NAME, 4}}, {}},
        {"...", 0, {{"...", PUNCT, 3}}, {}},
        {"a-b+c", LexFlag_OnlyStrings, {{"a-b", NAME, 3}, {"+c", NAME, 2}}, {}},
        {"12 3.5 \"q\" 'l'", LexFlag_OnlyStrings,
         {{"12", NAME, 2}, {"3", NAME, 1}, {".5", NAME, 2}, {"q", STR, 1}, {"l", LIT, 'l'}}, {}},
        {"3dmodel", LexFlag_AllowNumberNames, {{"3dmodel", NAME, 7}}, {}},
        {"3dmodel", 0, {{"3", NUM, 0x3}, {"dmodel", NAME, 6}}, {}},
        // Suffix letters stay in the name: "2low", not "2ow".
        {"2low 1.5fx 0x1fg", LexFlag_AllowNumberNames,
         {{"2low", NAME, 4}, {"1.5fx", NAME, 5}, {"0x1fg", NAME, 5}}, {}},
        {"10 x", LexFlag_AllowNumberNames, {{"10", NUM, 0x3}, {"x", NAME, 1}}, {}},
    });
}

// Names are copied while they are scanned, so the text grows under the scan:
// lengths around the inline room and the first heap blocks, a long run, and
// short names read into the same token after long ones.
TEST(LexerGrammar, LongNamesAreReadWhole) {
    std::vector<Tok> expected;
    std::string source;
    // The subtype repeats the length, so a name cut short by one character fails on both text and
    // subtype.
    for (const int length : {19, 20, 21, 31, 32, 33, 64, 65, 5000, 2}) {
        const std::string name(static_cast<size_t>(length), 'n');
        source += name + " ";
        expected.push_back({name, NAME, length});
    }
    const std::string path = std::string(40, 'a') + "\\" + std::string(40, 'b');
    // The same path as it is stored, with the backslash turned into a slash: 40 + 1 + 40 gives the
    // expected length of 81.
    const std::string stored = std::string(40, 'a') + "/" + std::string(40, 'b');
    const std::string numberName = "7" + std::string(50, 'x');
    Check({
        {source, 0, expected, {}},
        {path + " c", LexFlag_AllowPathNames, {{stored, NAME, 81}, {"c", NAME, 1}}, {}},
        {numberName + " 8", LexFlag_AllowNumberNames, {{numberName, NAME, 51}, {"8", NUM, 0x3}}, {}},
    });
}

// The subtype adds up flags. A decimal integer is 0x3, "l" adds 0x20 and "u" adds 0x40, so "10ul"
// gives 0x63 in either order. The suffix is removed from the text. Each suffix letter is taken
// once, which leaves the last "u" of "5ulu" as a name. For floats the suffix swaps one flag
// instead: 0x282 becomes 0x182 with "f" and 0x482 with "L".
TEST(LexerGrammar, Numbers) {
    // A leading 0 selects octal, even for "0" alone, and reading stops at the first digit the base
    // lacks: "09" splits into "0" and "9". An exponent needs a lower-case "e", so "1E5" splits as
    // well. Infinity adds 0x800 to 0x282, giving 0xA82. An address needs exactly three dots, and a
    // colon adds 0x8000 to 0x4000 even if no port digits follow.
    Check({
        {"0", 0, {{"0", NUM, 0x9}}, {}},
        {"017", 0, {{"017", NUM, 0x9}}, {}},
        {"09", 0, {{"0", NUM, 0x9}, {"9", NUM, 0x3}}, {}},
        {"0x1f 0X1F", 0, {{"0x1f", NUM, 0x5}, {"0X1F", NUM, 0x5}}, {}},
        {"0b11 0B2", 0, {{"0b11", NUM, 0x11}, {"0B", NUM, 0x11}, {"2", NUM, 0x3}}, {}},
        {"123", 0, {{"123", NUM, 0x3}}, {}},
        {"10ul 10UL 10lu", 0, {{"10", NUM, 0x63}, {"10", NUM, 0x63}, {"10", NUM, 0x63}}, {}},
        {"5l 5u 0x5u 07L", 0, {{"5", NUM, 0x23}, {"5", NUM, 0x43}, {"0x5", NUM, 0x45}, {"07", NUM, 0x29}}, {}},
        {"5ulu", 0, {{"5", NUM, 0x63}, {"u", NAME, 1}}, {}},
        {"1.5 1.5f 1.5L", 0, {{"1.5", NUM, 0x282}, {"1.5", NUM, 0x182}, {"1.5", NUM, 0x482}}, {}},
        {".5 1. 0.25", 0, {{".5", NUM, 0x282}, {"1.", NUM, 0x282}, {"0.25", NUM, 0x282}}, {}},
        {"1e5 1.5e-3 1e+2f", 0, {{"1e5", NUM, 0x282}, {"1.5e-3", NUM, 0x282}, {"1e+2", NUM, 0x182}}, {}},
        {"1E5", 0, {{"1", NUM, 0x3}, {"E5", NAME, 2}}, {}},
        {"1.#INF00", LexFlag_AllowFloatExceptions, {{"1.#INF00", NUM, 0xA82}}, {}},
        {"1.#INF00", SOFT, {{"1.#INF00", NUM, 0xA82}}, {"parsed 1.#INF00"}},
        {"1.#IND 1.#NAN 1.#QNAN 1.#SNAN", LexFlag_AllowFloatExceptions,
         {{"1.#IND", NUM, 0x1282}, {"1.#NAN", NUM, 0x2282}, {"1.#QNAN", NUM, 0x2282}, {"1.#SNAN", NUM, 0x2282}},
         {}},
        {"1.#XYZ0 a", LexFlag_AllowFloatExceptions, {{"1.#XYZ0", NUM, 0x282}, {"a", NAME, 1}}, {}},
        // The '#' form never takes the terminating NUL.
        {"1.#I", LexFlag_AllowFloatExceptions, {{"1.#I", NUM, 0x282}}, {}},
        {"1.2.3", SOFT, {}, {"more than one dot in number"}},
        {"1.2.3.4:80", LexFlag_AllowIPAddresses, {{"1.2.3.4:80", NUM, 0xC000}}, {}},
        {"1.2.3.4 x", LexFlag_AllowIPAddresses, {{"1.2.3.4", NUM, 0x4000}, {"x", NAME, 1}}, {}},
        {"1.2.3.4:", LexFlag_AllowIPAddresses, {{"1.2.3.4:", NUM, 0xC000}}, {}},
        {"1.2.3", LexFlag_AllowIPAddresses | SOFT, {}, {"ip address should have three dots"}},
        {"1.2.3.4.5", LexFlag_AllowIPAddresses | SOFT, {}, {"ip address should have three dots"}},
    });
}

// The longest entry that fits wins, and matching restarts behind it: ">>>" gives ">>" and then
// ">". Shorter entries must not hide longer ones, whatever their place in the table.
TEST(LexerGrammar, PunctuationLongestMatch) {
    // An unknown character fails the read, so the "b" after "@" is never reached. Byte 0xD7 is
    // treated this way too: not all high bytes count as letters.
    Check({
        {">>=", 0, {{">>=", PUNCT, 1}}, {}},
        {">>>", 0, {{">>", PUNCT, 21}, {">", PUNCT, 37}}, {}},
        {"a->b", 0, {{"a", NAME, 1}, {"->", PUNCT, 23}, {"b", NAME, 1}}, {}},
        {"<<=<=<", 0, {{"<<=", PUNCT, 2}, {"<=", PUNCT, 8}, {"<", PUNCT, 38}}, {}},
        {"::.*##", 0, {{"::", PUNCT, 24}, {".*", PUNCT, 25}, {"##", PUNCT, 4}}, {}},
        {"\\ # $", 0, {{"\\", PUNCT, 50}, {"#", PUNCT, 51}, {"$", PUNCT, 52}}, {}},
        {"a @ b", SOFT, {{"a", NAME, 1}}, {"unknown punctuation @"}},
        {"\xD7", SOFT, {}, {"unknown punctuation \xD7"}},
    });
}

TEST(LexerGrammar, EveryDefaultPunctuationReadsAsItself) {
    for (const PunctuationEntry* entry = DefaultPunctuations; entry->text != nullptr; entry++) {
        // The cast matters: where char is signed, the byte would be negative and never equal 0xEF.
        if (static_cast<unsigned char>(entry->text[0]) == 0xEF) {
            continue;  // a letter: never punctuation in text
        }
        const LexResult result = LexAll(entry->text, 0);
        // Asserts rather than expects, because the next line indexes the first token.
        ASSERT_EQ(result.tokens.size(), 1u) << entry->text;
        EXPECT_EQ(result.tokens[0], (Tok{entry->text, PUNCT, entry->ident}));
    }
}

// Identifiers count up from 1 in table order, so entry i has identifier i + 1. Code that names
// punctuation by number depends on this, and an entry inserted in the middle would shift the
// numbers after it.
TEST(LexerGrammar, DefaultTableShape) {
    int count = 0;
    for (const PunctuationEntry* entry = DefaultPunctuations; entry->text != nullptr; entry++) {
        count++;
        EXPECT_EQ(entry->ident, count);
    }
    EXPECT_EQ(count, 54);
    // The last two entries share one text and differ only in their identifiers, 53 and 54.
    EXPECT_STREQ(DefaultPunctuations[52].text, "\xEF\xBF\xBD");
    EXPECT_STREQ(DefaultPunctuations[53].text, "\xEF\xBF\xBD");
}

TEST(LexerGrammar, NulEndsTheSource) {
    // The explicit length keeps the NUL and the "b" behind it in the string; without it the source
    // would end after "a".
    const std::string source("a\0b", 3);
    zkLexer lexer(source.c_str(), 3, "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "a");
    EXPECT_FALSE(lexer.ReadToken(&token));
    // Reading stops at the NUL, short of the stated length, so the lexer yields no more tokens and
    // yet does not report the end of the file. A loop that waits for EndOfFile alone would not
    // finish here.
    EXPECT_FALSE(lexer.EndOfFile());
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST(LexerGrammar, EmptyAndBlankSourcesEndQuietly) {
    for (const char* source : {"", "   \n\t ", "// c\n/* d */ "}) {
        const LexResult result = LexAll(source, 0);
        EXPECT_TRUE(result.tokens.empty()) << source;
        EXPECT_TRUE(result.warnings.empty()) << source;
        EXPECT_EQ(result.error, "") << source;
        // Running out of text is no failure, even when the source ends in blanks or comments.
        EXPECT_FALSE(result.failed) << source;
    }
}

TEST(LexerGrammar, EndOfFileAfterTrailingWhiteSpace) {
    const std::string source = "a  ";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    // Two blanks are still ahead of the cursor. EndOfFile speaks of the position, not of whether
    // another token exists, so it turns true only after the failed read has passed them.
    EXPECT_FALSE(lexer.EndOfFile());
    EXPECT_FALSE(lexer.ReadToken(&token));
    EXPECT_TRUE(lexer.EndOfFile());
}

TEST(LexerGrammar, LinesAndWhiteSpace) {
    const std::string source = "a\n\nb /* \n */ c // x\n}";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test");
    zkToken token;
    struct Expected {
        const char* text;
        int line;
        int linesCrossed;
    };
    const Expected expected[] = {{"a", 1, 0}, {"b", 3, 2}, {"c", 4, 1}, {"}", 5, 1}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(lexer.ReadToken(&token));
        EXPECT_STREQ(token.text.c_str(), e.text);
        EXPECT_EQ(token.line, e.line) << e.text;
        EXPECT_EQ(token.linesCrossed, e.linesCrossed) << e.text;
        EXPECT_EQ(token.flags, 0);
        EXPECT_EQ(token.whiteSpaceEnd, lexer.whiteSpaceEnd);
        // The end of the white space is the start of the token, so the pointer must lie on the
        // token's first character.
        EXPECT_EQ(*token.whiteSpaceEnd, e.text[0]);
    }
    zkStr white;
    // The white space before the closing brace includes the comment: one blank, four comment
    // characters and the line break make 6.
    EXPECT_EQ(lexer.LastWhiteSpace(white), 6);
    EXPECT_STREQ(white.c_str(), " // x\n");
}

TEST(LexerGrammar, StartLineOfMemorySource) {
    const std::string source = "a\nb";
    zkLexer lexer;
    // The last argument is the number of the first line, so a fragment cut from a larger text can
    // report its place there: 10, then 11 after the line break.
    ASSERT_TRUE(lexer.LoadMemory(source.c_str(), static_cast<int>(source.size()), "mem", 10));
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(token.line, 10);
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(token.line, 11);
    // A memory source has no file time, and 0 stands in for it.
    EXPECT_EQ(lexer.fileTime, 0);
    EXPECT_STREQ(lexer.fileName.c_str(), "mem");
}

// --- error routing ---

TEST(LexerErrors, DefaultFlagsRaiseTheHostError) {
    const LexResult result = LexAll("a\n\n@", 0);
    EXPECT_EQ(result.error, Framed(3, "unknown punctuation @"));
    EXPECT_EQ(TestHost().common.errors.size(), 1u);
}

TEST(LexerErrors, NoErrorsIsSilentButRecorded) {
    const std::string source = "@";
    zkLexer lexer(source.c_str(), 1, "test", LexFlag_NoErrors);
    zkToken token;
    EXPECT_FALSE(lexer.HadError());
    EXPECT_FALSE(lexer.ReadToken(&token));
    // The flag suppresses the message, not the record: HadError is the way to tell this failure
    // from a normal end of the source.
    EXPECT_TRUE(lexer.HadError());
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_TRUE(TestHost().common.errors.empty());
}

TEST(LexerErrors, ErrorsAsWarningsReturnFalse) {
    const std::string source = "\"abc";
    zkLexer lexer(source.c_str(), 4, "test", LexFlag_ErrorsAsWarnings);
    zkToken token;
    EXPECT_FALSE(lexer.ReadToken(&token));
    // Routing the message to the warnings does not make it a warning: the read fails and HadError
    // is set. A genuine warning, as in the test below, does neither.
    EXPECT_TRUE(lexer.HadError());
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], Framed(1, "missing trailing quote"));
}

TEST(LexerErrors, WarningsDoNotSetHadError) {
    const std::string source = "'ab'";
    zkLexer lexer(source.c_str(), 4, "test");
    zkToken token;
    EXPECT_TRUE(lexer.ReadToken(&token));
    EXPECT_FALSE(lexer.HadError());
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
}

TEST(LexerErrors, NoWarningsSilencesWarnings) {
    const LexResult result = LexAll("'ab' /* /* */", LexFlag_NoWarnings);
    EXPECT_EQ(result.tokens.size(), 1u);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(LexerErrors, LongMessagesAreCut) {
    const std::string digits(2000, '7');
    const std::string source = "1.#INF" + digits;
    const LexResult result = LexAll(source, LexFlag_ErrorsAsWarnings);
    ASSERT_EQ(result.warnings.size(), 1u);
    // The cut applies to the message alone, at 1023 characters, and the file and line frame is
    // added around the cut text. The long run of digits belongs to the number, which is what makes
    // the message long enough.
    const std::string expected = Framed(1, ("parsed " + source).substr(0, 1023));
    EXPECT_EQ(result.warnings[0], expected);
}

// With SOFT the same escape yields a 0 byte and reading goes on; by default the exception leaves
// from the middle of the string and no token is returned.
TEST(LexerErrors, UnknownEscapeUnwindsWithDefaultFlags) {
    const LexResult result = LexAll("\"\\q\"", 0);
    EXPECT_EQ(result.error, Framed(1, "unknown escape char"));
}

TEST(LexerErrors, FailedReadLeavesLexerUsable) {
    const std::string source = "@ x";
    zkLexer lexer(source.c_str(), 3, "test", LexFlag_NoErrors);
    zkToken token;
    EXPECT_FALSE(lexer.ReadToken(&token));
    EXPECT_TRUE(lexer.loaded);
    // The bad character is not consumed, so another read would meet it again. A caller must stop
    // on false rather than retry in a loop.
    EXPECT_EQ(*lexer.cursor, '@');
}

// --- sources ---

TEST(LexerSources, ReadWithoutSourceIsAnError) {
    zkLexer lexer;
    zkToken token;
    try {
        lexer.ReadToken(&token);
        FAIL() << "no error";
    } catch (const zkException& e) {
        // There is no file or line to name yet, so the message carries the method name instead of
        // the usual frame.
        EXPECT_STREQ(e.error, "zkLexer::ReadToken: no file loaded");
    }
}

// A lexer holds one source at a time, and FreeSource has to come before the next load.
TEST(LexerSources, LoadWhileLoadedIsAnError) {
    TestHost().fileSystem.AddFile("a.txt", "x");
    const std::string source = "y";
    zkLexer lexer(source.c_str(), 1, "mem");
    try {
        lexer.LoadFile("a.txt");
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "zkLexer::LoadFile: another script already loaded");
    }
    // The refused LoadFile must leave the first source in place, or this second load would
    // succeed.
    try {
        lexer.LoadMemory("z", 1, "other");
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "zkLexer::LoadMemory: another script already loaded");
    }
}

TEST(LexerSources, LoadFileReadsWholeFile) {
    TestHost().fileSystem.AddFile("scripts/a.txt", "alpha \\beta", 1234);
    zkLexer lexer("scripts/a.txt", LexFlag_AllowPathNames);
    ASSERT_TRUE(lexer.loaded);
    // The stored name is the full path that the file system resolved, not the relative one passed
    // in. Error messages use it as well.
    EXPECT_STREQ(lexer.fileName.c_str(), "/test/scripts/a.txt");
    EXPECT_EQ(lexer.fileTime, 1234);
    EXPECT_EQ(lexer.length, 11);
    EXPECT_EQ(lexer.line, 1);
    // The file is closed again by the time the constructor returns; reading tokens works from the
    // loaded text.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "alpha");
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "/beta");
    lexer.FreeSource();
    EXPECT_FALSE(lexer.loaded);
    // It may load another source afterwards.
    EXPECT_TRUE(lexer.LoadFile("/test/scripts/a.txt", true));
    EXPECT_STREQ(lexer.fileName.c_str(), "/test/scripts/a.txt");
}

TEST(LexerSources, MissingFileIsQuietFalse) {
    zkLexer lexer;
    // A missing file gives neither a message nor an exception, so the return value is the only
    // sign and callers have to check it.
    EXPECT_FALSE(lexer.LoadFile("nothing.txt"));
    EXPECT_FALSE(lexer.LoadFile("/test/nothing.txt", true));
    EXPECT_FALSE(lexer.loaded);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_TRUE(TestHost().common.errors.empty());
}

TEST(LexerSources, ErrorMessagesNameTheFile) {
    TestHost().fileSystem.AddFile("bad.txt", "x\n!@");
    zkLexer lexer("bad.txt", 0);
    zkToken token;
    // These two reads take "x" and "!", so the third one meets "@" on the second line.
    lexer.ReadToken(&token);
    lexer.ReadToken(&token);
    try {
        lexer.ReadToken(&token);
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "file /test/bad.txt, line 2: unknown punctuation @");
    }
}

// --- push-back and line reads ---

TEST(LexerPushBack, UnreadReturnsACopyOnce) {
    const std::string source = "a b";
    zkLexer lexer(source.c_str(), 3, "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    lexer.UnreadToken(&token);
    zkToken again;
    ASSERT_TRUE(lexer.ReadToken(&again));
    EXPECT_STREQ(again.text.c_str(), "a");
    // The slot is emptied by the read before, and reading goes on in the source behind "a".
    ASSERT_TRUE(lexer.ReadToken(&again));
    EXPECT_STREQ(again.text.c_str(), "b");
}

TEST(LexerPushBack, UnreadTwiceIsFatal) {
    const std::string source = "a";
    zkLexer lexer(source.c_str(), 1, "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    lexer.UnreadToken(&token);
    // There is one slot, so a second push-back without a read in between would lose a token. This
    // is a fatal error of the host, not a lexer error that the flags could soften.
    EXPECT_THROW(lexer.UnreadToken(&token), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkLexer::unreadToken, unread token twice\n");
}

TEST(LexerPushBack, ReadTokenOnLineStopsAtLineEnd) {
    const std::string source = "a\nb";
    zkLexer lexer(source.c_str(), 3, "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    // The next token lies on another line, so it is refused: the caller's token is cleared, while
    // cursor and line stay put. The plain read below can still fetch "b" and sees the one crossed
    // line.
    EXPECT_FALSE(lexer.ReadTokenOnLine(&token));
    EXPECT_STREQ(token.text.c_str(), "");
    EXPECT_EQ(lexer.line, 1);
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "b");
    EXPECT_EQ(token.linesCrossed, 1);
    // Reaching the end of the source gives the same false as reaching the end of the line.
    EXPECT_FALSE(lexer.ReadTokenOnLine(&token));
}

TEST(LexerPushBack, ReadTokenOnLineOnSameLine) {
    const std::string source = "a b";
    zkLexer lexer(source.c_str(), 3, "test");
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    ASSERT_TRUE(lexer.ReadTokenOnLine(&token));
    EXPECT_STREQ(token.text.c_str(), "b");
}

// --- punctuation tables ---

const PunctuationEntry kCustomTable[] = {
    {"<>", 7},
    {"<", 8},
    {"<>", 9},
    {"=>", 10},
    {nullptr, 0},
};

TEST(LexerPunctuationTable, CallerTable) {
    const std::string source = "<> < => +";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test", LexFlag_ErrorsAsWarnings);
    lexer.SetPunctuationTable(kCustomTable);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexertest::ToTok(token), (Tok{"<>", PUNCT, 7}));  // the first of two equal texts
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexertest::ToTok(token), (Tok{"<", PUNCT, 8}));
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexertest::ToTok(token), (Tok{"=>", PUNCT, 10}));
    // The caller's table replaces the default one instead of adding to it, so "+" is unknown now.
    EXPECT_FALSE(lexer.ReadToken(&token));
    EXPECT_EQ(TestHost().common.warnings.back(), Framed(1, "unknown punctuation +"));
    // The lookup goes by identifier, so it finds the second "<>" entry, which reading never
    // returns because the first one wins.
    EXPECT_STREQ(lexer.PunctuationText(9), "<>");
    EXPECT_STREQ(lexer.PunctuationText(99), "unkown punctuation");
}

// Texts on both sides of the room the matcher keeps inline (four bytes), and
// long candidates cut short by the end of the source.
const PunctuationEntry kLongTable[] = {
    {"<", 4},
    {"<<", 3},
    {"<<<<<", 2},
    {"<<<<<<", 1},
    {"=", 5},
    {"====", 7},
    {"=====", 6},
    {nullptr, 0},
};

TEST(LexerPunctuationTable, LongestMatchOfLongTexts) {
    const std::string source = "<<<<<<< <<<<< ===== ==== ====== === <<<<";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test");
    lexer.SetPunctuationTable(kLongTable);
    // Seven "<" split into six and one. Six "=" split into five and one, and since there is no
    // entry of three, "===" becomes three single tokens. The last "<<<<" checks that the entries
    // of five and six do not match beyond the end of the source; it reads as two pairs.
    const std::vector<Tok> expected = {
        {"<<<<<<", PUNCT, 1}, {"<", PUNCT, 4},  {"<<<<<", PUNCT, 2}, {"=====", PUNCT, 6},
        {"====", PUNCT, 7},   {"=====", PUNCT, 6}, {"=", PUNCT, 5},  {"=", PUNCT, 5},
        {"=", PUNCT, 5},      {"=", PUNCT, 5},  {"<<", PUNCT, 3},    {"<<", PUNCT, 3},
    };
    std::vector<Tok> read;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        read.push_back(lexertest::ToTok(token));
    }
    EXPECT_EQ(read, expected);
}

TEST(LexerPunctuationTable, BackToDefaultTable) {
    const std::string source = "+ <>";
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "test");
    lexer.SetPunctuationTable(kCustomTable);
    // Installing the same table again must change nothing.
    lexer.SetPunctuationTable(kCustomTable);
    // Null stands for the default table, whose index must come back along with the pointer.
    lexer.SetPunctuationTable(nullptr);
    EXPECT_EQ(lexer.punctuations, DefaultPunctuations);
    zkToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(lexertest::ToTok(token), (Tok{"+", PUNCT, 29}));
    ASSERT_TRUE(lexer.ReadToken(&token));
    // The default table has no "<>", so the text now splits and "<" comes first.
    EXPECT_EQ(lexertest::ToTok(token), (Tok{"<", PUNCT, 38}));
    EXPECT_STREQ(lexer.PunctuationText(46), "{");
    EXPECT_STREQ(lexer.PunctuationText(53), "\xEF\xBF\xBD");
}

TEST(LexerPunctuationTable, DefaultIndexIsShared) {
    zkLexer a;
    zkLexer b(LexFlag_NoErrors);
    // Comparing pointers, not contents: both lexers use one index for the default table, whatever
    // their flags.
    EXPECT_EQ(a.punctuationIndex, b.punctuationIndex);
    EXPECT_EQ(a.nextPunctuation, b.nextPunctuation);
    a.SetPunctuationTable(kCustomTable);
    // Installing a caller's table must give this lexer an index of its own and leave the shared
    // one to the others.
    EXPECT_NE(a.punctuationIndex, b.punctuationIndex);
}

TEST(LexerPunctuationTable, CallerTableMustBeInstalledAgainAfterFreeSource) {
    const std::string source = "<>";
    zkLexer lexer(LexFlag_ErrorsAsWarnings);
    lexer.SetPunctuationTable(kCustomTable);
    lexer.LoadMemory(source.c_str(), 2, "test");
    lexer.FreeSource();
    // FreeSource drops the index but keeps the table pointer, so the pointer does not show whether
    // the lexer can still match punctuation.
    EXPECT_EQ(lexer.punctuationIndex, nullptr);
    EXPECT_EQ(lexer.punctuations, kCustomTable);
    lexer.LoadMemory(source.c_str(), 2, "test");
    zkToken token;
    // Loading does not rebuild the index, so even a text from the kept table is unknown.
    EXPECT_FALSE(lexer.ReadToken(&token));
    EXPECT_EQ(TestHost().common.warnings.back(), Framed(1, "unknown punctuation <"));
    lexer.FreeSource();
    // The order matters: the table is installed after FreeSource, and passing the same pointer
    // again does rebuild the dropped index.
    lexer.SetPunctuationTable(kCustomTable);
    lexer.LoadMemory(source.c_str(), 2, "test");
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(token.subtype, 7);
}

}  // namespace
