/*
 * Runs the lexer's parsing helpers over short in-memory scripts and checks what they return, what
 * they leave to be read next and which message they produce. A test usually builds a Source, calls
 * the helpers in reading order, then reads one more token to prove where the lexer stopped. The
 * flags decide how a failure shows: by default it raises an exception that ErrorOf turns into
 * text, LexFlag_ErrorsAsWarnings sends the message to the shared test host, and LexFlag_NoErrors
 * leaves a false result and HadError. Warnings pile up in that host, so a test that counts them
 * twice clears the list in between.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "tests/baselib/parse/LexerTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

using lexertest::Framed;

// A memory lexer over its own copy of the source.
class Source {
public:
    explicit Source(const std::string& text, int flags = 0)
        : text_(text), lexer_(text_.c_str(), static_cast<int>(text_.size()), lexertest::SOURCE_NAME, flags) {}
    zkLexer& operator*() { return lexer_; }
    zkLexer* operator->() { return &lexer_; }

private:
    // Must stay declared above lexer_: members are initialised in declaration order, and the lexer
    // is built from a pointer into this string.
    std::string text_;
    zkLexer lexer_;
};

// Runs an operation that must raise the host error and returns its message.
template <typename Operation>
std::string ErrorOf(Operation operation) {
    try {
        operation();
    } catch (const zkException& e) {
        return e.error;
    }
    // Differs from the messages expected here, so an operation that raises nothing shows up as a
    // mismatch instead of passing.
    return "(no error)";
}

// A failed read becomes "(none)", which keeps it apart from an empty string token, whose text
// would be "".
std::string NextText(zkLexer& lexer) {
    zkToken token;
    return lexer.ReadToken(&token) ? std::string(token.text.c_str()) : std::string("(none)");
}

// Refers to the host's live list, not a snapshot, so later warnings appear in it. Assert the size
// before indexing.
const std::vector<std::string>& Warnings() {
    return TestHost().common.warnings;
}

// --- expecting and checking ---

TEST(LexerExpect, ExpectAnyToken) {
    Source source("a");
    zkToken token;
    EXPECT_TRUE(source->ExpectAnyToken(&token));
    EXPECT_STREQ(token.text.c_str(), "a");
    EXPECT_EQ(ErrorOf([&] { source->ExpectAnyToken(&token); }), Framed(1, "couldn't read expected token"));
}

TEST(LexerExpect, ExpectTokenString) {
    Source source("{ x");
    EXPECT_TRUE(source->ExpectTokenString("{"));
    // The mismatch consumes 'x' and does not give it back. The same call on the next line
    // therefore meets the end of the source and raises the other message.
    EXPECT_EQ(ErrorOf([&] { source->ExpectTokenString("}"); }), Framed(1, "expected '}' but found 'x'"));
    EXPECT_EQ(ErrorOf([&] { source->ExpectTokenString("}"); }), Framed(1, "couldn't find expected '}'"));
}

TEST(LexerExpect, ExpectTokenStringReturnsFalseWhenErrorsReturn) {
    Source source("x", LexFlag_NoErrors);
    EXPECT_FALSE(source->ExpectTokenString("y"));
    EXPECT_FALSE(source->ExpectTokenString("y"));
    EXPECT_TRUE(source->HadError());
}

TEST(LexerExpect, ExpectTokenTypeMessages) {
    struct Case {
        const char* source;
        int type;
        int subtype;
        const char* message;
    };
    // For numbers the subtype is a set of required flags. "10" fails 0x82 although it is decimal,
    // because it is no float, and the message names both requested properties. With several radix
    // flags at once, as in 0x1E, just one is named. The empty source fails before any type is
    // compared.
    const Case cases[] = {
        {"1.5", TokenType_Number, NumberFlag_Integer, "expected integer but found '1.5'"},
        {"10", TokenType_Number, 0x5, "expected hex integer but found '10'"},
        {"10", TokenType_Number, 0x9, "expected octal integer but found '10'"},
        {"10", TokenType_Number, 0x61, "expected unsigned long integer but found '10'"},
        {"10", TokenType_Number, 0x82, "expected decimal float but found '10'"},
        {"1.5", TokenType_Number, 0x1E, "expected binary but found '1.5'"},
        {"(", TokenType_Punctuation, 46, "expected '{' but found '('"},
        {"(", TokenType_Punctuation, -1, "BUG: wrong punctuation subtype"},
        {"abc", TokenType_Number, 0, "expected a number but found 'abc'"},
        {"abc", TokenType_String, 0, "expected a string but found 'abc'"},
        {"abc", TokenType_Literal, 0, "expected a literal but found 'abc'"},
        {"1", TokenType_Name, 0, "expected a name but found '1'"},
        {"1", TokenType_Punctuation, 0, "expected a punctuation but found '1'"},
        {"1", 9, 0, "expected a unknown type but found '1'"},
        {"", TokenType_Name, 0, "couldn't read expected token"},
    };
    for (const Case& c : cases) {
        // A failed expectation consumes its token, so the rows cannot share one lexer.
        Source source(c.source);
        zkToken token;
        EXPECT_EQ(ErrorOf([&] { source->ExpectTokenType(c.type, c.subtype, &token); }), Framed(1, c.message))
            << c.source;
    }
}

TEST(LexerExpect, ExpectTokenTypeAccepts) {
    Source source("0x10 abc ( \"s\" 1.5");
    zkToken token;
    EXPECT_TRUE(source->ExpectTokenType(TokenType_Number, NumberFlag_Hex, &token));
    EXPECT_EQ(token.GetIntValue(), 16);
    // The subtype of a name is not compared: 12345 passes although "abc" has three characters.
    EXPECT_TRUE(source->ExpectTokenType(TokenType_Name, 12345, &token));
    EXPECT_TRUE(source->ExpectTokenType(TokenType_Punctuation, 44, &token));
    EXPECT_TRUE(source->ExpectTokenType(TokenType_String, 0, &token));
    // Subtype 0 asks for no particular flag, so a float passes as well as an integer.
    EXPECT_TRUE(source->ExpectTokenType(TokenType_Number, 0, &token));
    EXPECT_STREQ(token.text.c_str(), "1.5");
}

TEST(LexerExpect, ExpectTokenTypeKeepsWhatWasRead) {
    Source source("abc", LexFlag_NoErrors);
    zkToken token;
    EXPECT_FALSE(source->ExpectTokenType(TokenType_Number, 0, &token));
    // The token that was read stays with the caller even though its type was wrong, unlike
    // CheckTokenType, which leaves the caller's token alone.
    EXPECT_STREQ(token.text.c_str(), "abc");
}

// Every failed check returns false once the error has returned.
TEST(LexerExpect, ExpectTokenTypeFailsOnEveryMismatchWhenErrorsReturn) {
    struct Case {
        const char* source;
        int type;
        int subtype;
    };
    const Case cases[] = {
        {"10", TokenType_Number, NumberFlag_Hex},
        {"(", TokenType_Punctuation, -1},
        {"(", TokenType_Punctuation, 46},
        {"", TokenType_Name, 0},
    };
    for (const Case& c : cases) {
        Source source(c.source, LexFlag_NoErrors);
        zkToken token;
        EXPECT_FALSE(source->ExpectTokenType(c.type, c.subtype, &token)) << c.source << " " << c.subtype;
        EXPECT_TRUE(source->HadError()) << c.source;
    }
}

TEST(LexerCheck, CheckTokenStringGivesBackAMismatch) {
    Source source("a b");
    EXPECT_FALSE(source->CheckTokenString("b"));
    // The mismatching token now waits in the push-back slot, and the next check takes it from
    // there.
    EXPECT_TRUE(source->tokenAvailable);
    EXPECT_TRUE(source->CheckTokenString("a"));
    EXPECT_TRUE(source->CheckTokenString("b"));
    EXPECT_FALSE(source->CheckTokenString("c"));
    // At the end of the source there was no token to give back, so the slot stays empty.
    EXPECT_FALSE(source->tokenAvailable);
}

TEST(LexerCheck, CheckTokenTypeRewindsOnMismatch) {
    Source source("name 2");
    zkToken token;
    token.text = "before";
    EXPECT_FALSE(source->CheckTokenType(TokenType_Number, 0, &token));
    EXPECT_STREQ(token.text.c_str(), "before");
    // Here a mismatch moves the lexer back instead of filling the push-back slot, and the caller's
    // token keeps its old text.
    EXPECT_FALSE(source->tokenAvailable);
    EXPECT_TRUE(source->CheckTokenType(TokenType_Name, 0, &token));
    EXPECT_STREQ(token.text.c_str(), "name");
    // The type fits but the hex flag is missing. That must rewind too, or the integer check below
    // would find nothing left to read.
    EXPECT_FALSE(source->CheckTokenType(TokenType_Number, NumberFlag_Hex, &token));
    EXPECT_TRUE(source->CheckTokenType(TokenType_Number, NumberFlag_Integer, &token));
    EXPECT_EQ(token.GetIntValue(), 2);
    EXPECT_FALSE(source->CheckTokenType(TokenType_Number, 0, &token));
}

TEST(LexerCheck, PeekTokenStringSeesTheSameTokenTwice) {
    Source source("x y");
    EXPECT_TRUE(source->PeekTokenString("x"));
    EXPECT_TRUE(source->PeekTokenString("x"));
    // A mismatching peek consumes nothing either, so "x" is still the next token read.
    EXPECT_FALSE(source->PeekTokenString("y"));
    EXPECT_EQ(NextText(*source), "x");
    EXPECT_TRUE(source->PeekTokenString("y"));
    EXPECT_EQ(NextText(*source), "y");
    EXPECT_FALSE(source->PeekTokenString("y"));
}

// --- skipping ---

TEST(LexerSkip, SkipUntilString) {
    Source source("a b ; c");
    // The matching token itself is consumed, which is why "c" comes next.
    EXPECT_TRUE(source->SkipUntilString(";"));
    EXPECT_EQ(NextText(*source), "c");
    EXPECT_FALSE(source->SkipUntilString(";"));
}

TEST(LexerSkip, SkipRestOfLine) {
    Source source("a b\nc");
    EXPECT_EQ(NextText(*source), "a");
    EXPECT_TRUE(source->SkipRestOfLine());
    zkToken token;
    ASSERT_TRUE(source->ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "c");
    EXPECT_EQ(token.line, 2);
    // After "c" there is no further line to reach, and that is reported as false.
    EXPECT_FALSE(source->SkipRestOfLine());
}

TEST(LexerSkip, SkipBracedSection) {
    Source nested("{ a { b } c } d");
    // With true the opening brace is still to be read. The depth goes 1, 2, 1, 0, and skipping
    // ends on the brace that brings it to 0.
    EXPECT_TRUE(nested->SkipBracedSection(true));
    EXPECT_EQ(NextText(*nested), "d");

    Source inside("a { b } } e");
    // With false the caller has already read the opening brace, so the count starts at one and the
    // second closing brace ends the section.
    EXPECT_TRUE(inside->SkipBracedSection(false));
    EXPECT_EQ(NextText(*inside), "e");

    // Without an opening brace the first token alone is consumed.
    Source noBrace("x y");
    EXPECT_TRUE(noBrace->SkipBracedSection(true));
    EXPECT_EQ(NextText(*noBrace), "y");

    // The source ends with two braces still open, which gives false.
    Source unterminated("{ a {");
    EXPECT_FALSE(unterminated->SkipBracedSection(true));

    // Braces inside strings do not count.
    Source quoted("{ \"}\" } z");
    EXPECT_TRUE(quoted->SkipBracedSection(true));
    EXPECT_EQ(NextText(*quoted), "z");
}

// --- collecting text ---

TEST(LexerCollect, ParseBracedSection) {
    zkStr out;
    Source simple("{ a \"b\" }");
    // The text is rebuilt from tokens, not copied: no space follows the opening brace, a space
    // follows each later token, and strings get their quotes back.
    EXPECT_STREQ(simple->ParseBracedSection(out), "{a \"b\" } ");

    Source nested("{ a { b } c }");
    EXPECT_STREQ(nested->ParseBracedSection(out), "{a { b } c } ");

    Source lines("{ a\n\nb }");
    // Two line breaks lie between "a" and "b", so two CR LF pairs are written before "b".
    EXPECT_STREQ(lines->ParseBracedSection(out), "{a \r\n\r\nb } ");

    Source escaped("{ \"q\\\"x\" }");
    // Strings are written in decoded form, so the escaped quote comes out without its backslash.
    EXPECT_STREQ(escaped->ParseBracedSection(out), "{\"q\"x\" } ");
}

TEST(LexerCollect, ParseBracedSectionErrors) {
    zkStr out = "stale";
    Source noBrace("x", LexFlag_NoErrors);
    // The old content of the output is dropped even when the opening brace is missing.
    EXPECT_STREQ(noBrace->ParseBracedSection(out), "");

    Source open("{ a { b }", LexFlag_ErrorsAsWarnings);
    // What was collected before the source ran out is still returned along with the message.
    EXPECT_STREQ(open->ParseBracedSection(out), "{a { b } ");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "missing closing brace"));
}

TEST(LexerCollect, ParseRestOfLine) {
    zkStr out = "stale";
    Source source("a b \"c d\"\ne");
    // Tokens are joined by one space, and strings lose their quotes here, unlike in
    // ParseBracedSection.
    EXPECT_STREQ(source->ParseRestOfLine(out), "a b c d");
    EXPECT_EQ(NextText(*source), "e");

    Source lastOnLine("a\nb");
    EXPECT_EQ(NextText(*lastOnLine), "a");
    // Nothing is left on the line, so the result is empty and the next line stays unread.
    EXPECT_STREQ(lastOnLine->ParseRestOfLine(out), "");
    EXPECT_EQ(NextText(*lastOnLine), "b");

    Source empties("\"\" x");
    // The separator is written even after an empty token, hence the leading space.
    EXPECT_STREQ(empties->ParseRestOfLine(out), " x");
}

TEST(LexerCollect, ReadRawLine) {
    Source source("  x\ty  \nz");
    const int lineBefore = source->line;
    zkStr out;
    // Blanks at both ends are trimmed and the tab becomes a space. The line break is consumed as
    // well, and the line check below proves it is counted once.
    EXPECT_STREQ(source->ReadRawLine(out), "x y");
    zkToken token;
    ASSERT_TRUE(source->ReadToken(&token));
    EXPECT_STREQ(token.text.c_str(), "z");
    EXPECT_EQ(source->line, lineBefore + 1);
}

TEST(LexerCollect, ReadRawLineAppendsAndKeepsBackslashes) {
    Source source("a\\b\r");
    zkStr out = "  pre";
    // Trimming covers the whole buffer, not just the added part: the two blanks that stood before
    // "pre" are gone as well.
    EXPECT_STREQ(source->ReadRawLine(out), "prea\\b");
    EXPECT_TRUE(source->EndOfFile());
}

TEST(LexerCollect, ReadRawLineIgnoresPushBack) {
    Source source("a b c");
    zkToken token;
    ASSERT_TRUE(source->ReadToken(&token));
    source->UnreadToken(&token);
    zkStr out;
    // Raw reading starts at the cursor, which already lies behind "a". The pushed-back token stays
    // in its slot and comes out afterwards, so the order is reversed here.
    EXPECT_STREQ(source->ReadRawLine(out), "b c");
    EXPECT_EQ(NextText(*source), "a");
}

// --- numbers ---

TEST(LexerParseNumbers, ParseInt) {
    Source source("-7 3.9 42 0x10 - 0");
    // The minus sign is a token of its own, so "-7" and "- 0" take the same path. An unsigned
    // float such as 3.9 is cut to 3 without complaint.
    EXPECT_EQ(source->ParseInt(), -7);
    EXPECT_EQ(source->ParseInt(), 3);
    EXPECT_EQ(source->ParseInt(), 42);
    EXPECT_EQ(source->ParseInt(), 16);
    EXPECT_EQ(source->ParseInt(), 0);
}

TEST(LexerParseNumbers, ParseIntOfTheMostNegativeValue) {
    Source source("- 2147483648");
    // The digits alone exceed the int range, and the value fits only once negated. The expected
    // value is spelled as a difference because 2147483648 is no int literal.
    EXPECT_EQ(source->ParseInt(), -2147483647 - 1);
}

TEST(LexerParseNumbers, ParseIntErrors) {
    Source word("abc", LexFlag_ErrorsAsWarnings);
    EXPECT_EQ(word->ParseInt(), 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected integer value, found 'abc'"));

    TestHost().common.Clear();
    Source minusFloat("- 2.5", LexFlag_ErrorsAsWarnings);
    // After a minus sign an integer is demanded, so 2.5 draws a message, yet the cut value is
    // still negated and returned.
    EXPECT_EQ(minusFloat->ParseInt(), -2);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected integer but found '2.5'"));

    Source empty("");
    EXPECT_EQ(ErrorOf([&] { empty->ParseInt(); }), Framed(1, "couldn't read expected integer"));
}

TEST(LexerParseNumbers, ParseBool) {
    Source source("1 0 7 x");
    EXPECT_TRUE(source->ParseBool());
    EXPECT_FALSE(source->ParseBool());
    // Any number other than 0 counts as true.
    EXPECT_TRUE(source->ParseBool());

    Source word("x", LexFlag_ErrorsAsWarnings);
    EXPECT_FALSE(word->ParseBool());
    // A single failure leaves two messages: one from the type check and one from ParseBool itself.
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected a number but found 'x'"));
    EXPECT_EQ(Warnings()[1], Framed(1, "couldn't read expected boolean"));
}

TEST(LexerParseNumbers, ParseFloat) {
    Source source("1.5 -2 - 0.25 3 1e39");
    EXPECT_EQ(source->ParseFloat(), 1.5f);
    EXPECT_EQ(source->ParseFloat(), -2.0f);
    EXPECT_EQ(source->ParseFloat(), -0.25f);
    EXPECT_EQ(source->ParseFloat(), 3.0f);
    // 1e39 lies beyond the largest float, about 3.4e38, and becomes infinity rather than an error.
    EXPECT_EQ(source->ParseFloat(), std::numeric_limits<float>::infinity());
}

TEST(LexerParseNumbers, ParseFloatWithErrorFlagWarns) {
    Source word("x");
    bool error = false;
    // Passing the flag replaces the exception: the failure is set in the flag and logged as a
    // warning even under default flags, and HadError stays false.
    EXPECT_EQ(word->ParseFloat(&error), 0.0f);
    EXPECT_TRUE(error);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected float value, found 'x'"));
    EXPECT_FALSE(word->HadError());

    TestHost().common.Clear();
    // The first call consumed "x", so this one meets the end of the source and gives the other
    // message.
    EXPECT_EQ(word->ParseFloat(&error), 0.0f);
    EXPECT_TRUE(error);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "couldn't read expected floating point number"));

    Source number("2.5");
    // Starts as true to prove that a successful parse resets it.
    error = true;
    EXPECT_EQ(number->ParseFloat(&error), 2.5f);
    EXPECT_FALSE(error);
}

TEST(LexerParseNumbers, ParseFloatWithoutFlagRaises) {
    Source word("x");
    EXPECT_EQ(ErrorOf([&] { word->ParseFloat(); }), Framed(1, "expected float value, found 'x'"));
    Source empty("");
    EXPECT_EQ(ErrorOf([&] { empty->ParseFloat(); }), Framed(1, "couldn't read expected floating point number"));
}

TEST(LexerParseNumbers, ParseFloatMinusNonNumber) {
    Source source("- x", LexFlag_ErrorsAsWarnings);
    const float value = source->ParseFloat();
    EXPECT_EQ(value, 0.0f);
    // Negating the 0 of the failed read gives negative zero, which compares equal to 0.0f. Only
    // the sign bit shows that the minus was applied.
    EXPECT_TRUE(std::signbit(value));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected a number but found 'x'"));
}

TEST(LexerParseNumbers, Parse1DMatrix) {
    float m[3] = {9, 9, 9};
    Source good("( 1 2 3 )");
    EXPECT_TRUE(good->Parse1DMatrix(3, m));
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 2.0f);
    EXPECT_EQ(m[2], 3.0f);

    float untouched[3] = {9, 9, 9};
    Source noParen("1 2 3", LexFlag_ErrorsAsWarnings);
    EXPECT_FALSE(noParen->Parse1DMatrix(3, untouched));
    EXPECT_EQ(untouched[0], 9.0f);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], Framed(1, "expected '(' but found '1'"));
    // The failed check for the parenthesis consumed "1", so reading goes on at "2".
    EXPECT_EQ(NextText(*noParen), "2");
}

TEST(LexerParseNumbers, Parse2DMatrix) {
    float m[6] = {};
    Source good("( ( 1 2 3 ) ( 4 5 6 ) )");
    EXPECT_TRUE(good->Parse2DMatrix(2, 3, m));
    for (int i = 0; i < 6; i++) {
        // Rows are stored one after another: the value 4, first in the second row, lands in m[3].
        EXPECT_EQ(m[i], static_cast<float>(i + 1));
    }

    // The second row lacks its parenthesis, so the failure of an inner row has to reach the
    // caller.
    Source badRow("( ( 1 2 3 ) 4 5 6 )", LexFlag_NoErrors);
    EXPECT_FALSE(badRow->Parse2DMatrix(2, 3, m));
}

}  // namespace
