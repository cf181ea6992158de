// zkParser: the '#' directives and the conditional blocks.

#include <string>
#include <vector>

#include "tests/baselib/parse/ParserTestSupport.h"

using namespace parsertest;

namespace {

// Rows of Case read in one order throughout: the source, the token texts expected, the warnings
// expected, and the error expected to unwind, empty when none should.
class ParserDirectivesTest : public ParserFixture {};

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; i++) {
        out += text;
    }
    return out;
}

}  // namespace

// Pins how each branch is chosen. An #elif goes by its own value, even when an earlier branch was
// read, so "#if 1 a #elif 1 b" gives both a and b. An #else turns round the condition just before
// it: after "#if 1 / #elif 0" it is read, giving a and c. A block inside a skipped one stays
// skipped whatever its own condition says, and a skipped #define or unknown directive has no
// effect.
TEST_F(ParserDirectivesTest, ConditionalChains) {
    const Case cases[] = {
        {"#if 1\na\n#endif\nz", {"a", "z"}, {}, ""},
        {"#if 0\na\n#endif\nz", {"z"}, {}, ""},
        {"#if 1\na\n#elif 1\nb\n#endif", {"a", "b"}, {}, ""},
        {"#if 0\na\n#elif 0\nb\n#else\nc\n#endif", {"c"}, {}, ""},
        {"#if 1\na\n#elif 0\nb\n#else\nc\n#endif", {"a", "c"}, {}, ""},
        {"#if 0\na\n#elif 1\nb\n#else\nc\n#endif", {"b"}, {}, ""},
        {"#if 0\na\n#else\nb\n#endif", {"b"}, {}, ""},
        {"#if 1\na\n#else\nb\n#endif", {"a"}, {}, ""},
        {"#if 0\n#if 1\na\n#endif\nb\n#endif\nc", {"c"}, {}, ""},
        {"#if 0\n#if 1\na\n#else\nb\n#endif\n#endif\nc", {"c"}, {}, ""},
        {"#if 1\n#if 0\na\n#else\nb\n#endif\n#endif", {"b"}, {}, ""},
        {"#define A\n#ifdef A\na\n#endif\n#ifndef A\nb\n#endif", {"a"}, {}, ""},
        {"#ifdef A\na\n#else\nb\n#endif\n#ifndef A\nc\n#endif", {"b", "c"}, {}, ""},
        {"#ifdef \\\n A\na\n#endif\nz", {"z"}, {}, ""},
        {"#if 0\n#bogus directive\n#endif\nx", {"x"}, {}, ""},
        {"#if 0\n#define A 1\n#endif\nA", {"A"}, {}, ""},
        {"#if 0\n\"s\" \"t\"\n#endif\nx", {"x"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

// A misplaced or malformed conditional is an error, while a block left open at the end of the
// source only warns, once per open block: "#if 0" with "#if 1" inside gives two. The expression of
// an #if is evaluated even inside a skipped block, which is why NOT_DEFINED_NAME fails there.
// #ifndef shares its messages with #ifdef, so they name #ifdef.
TEST_F(ParserDirectivesTest, ConditionalErrors) {
    const Case cases[] = {
        {"#else", {}, {}, "misplaced #else"},
        {"#endif", {}, {}, "misplaced #endif"},
        {"#elif 1", {}, {}, "misplaced #elif"},
        {"#if 1\n#else\n#else\n#endif", {}, {}, "#else after #else"},
        {"#if 1\n#else\n#elif 1\n#endif", {}, {}, "misplaced #elif"},
        {"#ifdef", {}, {}, "#ifdef without name"},
        {"#ifdef 1", {}, {}, "expected name after #ifdef, found '1'"},
        {"#ifndef", {}, {}, "#ifdef without name"},
        {"#ifndef \"x\"", {}, {}, "expected name after #ifdef, found 'x'"},
        {"#if 0\n#if NOT_DEFINED_NAME\n#endif\n#endif", {}, {}, "can't Evaluate 'NOT_DEFINED_NAME', not defined"},
        {"#define X X\n#if X\n#endif", {}, {"recursive define (removed recursion)"}, "can't Evaluate 'X', not defined"},
        {"#if 1\na", {"a"}, {"missing #endif"}, ""},
        {"#if 0\na\n#if 1\nb", {}, {"missing #endif", "missing #endif"}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

// With errors turned into warnings reading goes on after each failed
// directive, and the tokens that follow show which blocks are still open:
// the misplaced cases leave the stack as it was, "#else after #else" and a
// failed #elif have closed the top block, a failed #if opens nothing.
TEST_F(ParserDirectivesTest, FailedConditionalsAndTheBlockStack) {
    // These two files hold a lone directive, so a row can show that it finds no block of its own
    // while the including source has one open.
    TestHost().fileSystem.AddFile("else.txt", "#else\n");
    TestHost().fileSystem.AddFile("endif.txt", "#endif\n");
    // Second row, step by step: "#if 0" opens a skipping block, #else turns it to reading, and the
    // #elif after it fails and closes it. With no block open the leftover 1 comes out as a token,
    // #endif is misplaced, and z is read. In the third row z appears with no "missing #endif"
    // warning, which shows that the block is gone.
    const Case cases[] = {
        {"#if 0\n#else\n#else\n#endif\nz", {"z"}, {"#else after #else", "misplaced #endif"}, ""},
        // The failed #elif leaves its expression unread.
        {"#if 0\n#else\n#elif 1\n#endif\nz", {"1", "z"}, {"misplaced #elif", "misplaced #endif"}, ""},
        {"#if 0\n#elif\nz", {"z"}, {"no value after #if/#elif"}, ""},
        {"#if\nz\n#endif", {"z"}, {"no value after #if/#elif", "misplaced #endif"}, ""},
        {"#if 1\n#include \"else.txt\"\na\n#endif\nz", {"a", "z"}, {"misplaced #else"}, ""},
        {"#if 0\n#endif\n#endif\nz", {"z"}, {"misplaced #endif"}, ""},
        {"#if 1\n#include \"endif.txt\"\na\n#endif\nz", {"a", "z"}, {"misplaced #endif"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestHost().common.Clear();
        const std::string source = c.source;
        zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
        std::vector<std::string> tokens;
        zkToken token;
        // Each failure ends one read; a few more reads than lines reach the end.
        for (int reads = 0; reads < 16; reads++) {
            // A false result may be a failed directive rather than the end of the source, so the
            // loop must not stop on it.
            if (parser.ReadToken(&token)) {
                tokens.emplace_back(token.text.c_str());
            }
        }
        EXPECT_EQ(tokens, c.tokens);
        // The rows hold bare messages, without the file and line frame that the host receives.
        EXPECT_EQ(Bodies(TestHost().common.warnings), c.warnings);
    }
}

// Blocks belong to the source that opened them, so the #else finds nothing to match although the
// including source has an #if open.
TEST_F(ParserDirectivesTest, ElseInAnIncludedFileDoesNotCloseTheIncludingFilesBlock) {
    TestHost().fileSystem.AddFile("inc.txt", "#else\n");
    const ParseResult result = ParseAll("#if 1\n#include \"inc.txt\"\n#endif");
    EXPECT_EQ(result.error, "misplaced #else");
}

TEST_F(ParserDirectivesTest, IncludedFileClosesOnlyItsOwnBlocks) {
    // The block is left open on purpose, and the file ends on its second line, the line the
    // warning must carry.
    TestHost().fileSystem.AddFile("inc.txt", "#if 1\na");
    const std::string source = "#if 1\n#include \"inc.txt\"\nb\n#endif\nc";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    const ParseResult result = Collect(parser);
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(result.error, "");
    // Compared with the frame on, because the warning must name the included file and not the
    // including one. A single warning also shows that the outer #if was still open for its own
    // #endif.
    EXPECT_EQ(TestHost().common.warnings, (std::vector<std::string>{Framed(2, "missing #endif", "/test/inc.txt")}));
}

TEST_F(ParserDirectivesTest, SourceEndingOnALexerErrorTakesItsBlocksWithIt) {
    // The included file opens a skipping block and then fails to lex; the
    // including file's tokens after the include must not be skipped.
    TestHost().fileSystem.AddFile("inc.txt", "#if 0\nx `");
    const std::string source = "#include \"inc.txt\"\nafter\n#if 1\nin\n#endif";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    const ParseResult result = Collect(parser);
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"after", "in"}));
    // Only the lexer error is reported: the block dropped with the included source gives no
    // "missing #endif" warning. The token "in" shows that conditionals still work afterwards.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"unknown punctuation `"}));
}

TEST_F(ParserDirectivesTest, LoadedSourceKeepsItsBlocksAfterALexerError) {
    // The loaded source is not popped on a lexer error and reading goes on
    // in it: the skipping block must go on skipping up to its #endif.
    const std::string source = "#if 0\nx 1.2.3\nhidden\n#endif\nshown";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    zkToken token;
    // The lexer reports the malformed number even though its line is being skipped, and that ends
    // this read without a token.
    EXPECT_EQ(parser.ReadToken(&token), 0);
    const ParseResult rest = Collect(parser);
    EXPECT_EQ(rest.tokens, (std::vector<std::string>{"shown"}));
    // The warning from the failed first read is still in the list, as nothing cleared the host in
    // between.
    EXPECT_EQ(rest.warnings, (std::vector<std::string>{"more than one dot in number"}));
}

TEST_F(ParserDirectivesTest, DirectiveErrors) {
    const Case cases[] = {
        {"#", {}, {}, "found '#' without name"},
        {"#\nfoo", {}, {}, "found '#' at end of line"},
        {"# 1", {}, {}, "unknown precompiler directive '1'"},
        {"#foo", {}, {}, "unknown precompiler directive 'foo'"},
        {"#IF 1", {}, {}, "unknown precompiler directive 'IF'"},
        {"#line 5 \"x\"\na", {}, {}, "#line directive not supported"},
        {"#error \"broken\"\na", {}, {}, "#error: broken"},
        {"#error broken", {}, {}, "#error without string"},
        {"#error", {}, {}, "#error without string"},
        {"#warning \"careful\"\na", {"a"}, {"#warning: careful"}, ""},
        {"#warning careful\na", {}, {"#warning without string"}, ""},
        {"#pragma once more\na", {"a"}, {"#pragma directive not supported"}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

// Unlike a failed conditional, these two do not end the read once they are reported: the same read
// goes on to the next line and returns a.
TEST_F(ParserDirectivesTest, ReportedDirectivesLetReadingGoOnWhenErrorsReturn) {
    const Case cases[] = {
        {"#line 5 \"x\"\na", {"a"}, {"#line directive not supported"}, ""},
        {"#error \"broken\"\na", {"a"}, {"#error: broken"}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c, LexFlag_ErrorsAsWarnings);
    }
}

TEST_F(ParserDirectivesTest, MessagesCarryTheDirectivesLine) {
    const ParseResult result = ParseAll("a\n\n#pragma x\n#warning \"w\"\nb");
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{Framed(3, "#pragma directive not supported"), Framed(4, "#warning: w")}));
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"a", "b"}));
}

// Each "#define An(" leaves its parameter list open, so the next #define is met while that list is
// being read and runs one level further in. Nesting must end in an error at the limit instead of
// growing with the source.
TEST_F(ParserDirectivesTest, DirectivesNestedThroughDefineParameterListsStopAtTheLimit) {
    // A few levels past the limit, so that it is certain to be crossed.
    const int deep = zkParser::MAX_DIRECTIVE_DEPTH + 5;
    std::string source;
    for (int i = 0; i < deep; i++) {
        source += "#define A" + std::to_string(i) + "(\n";
    }
    const ParseResult result = ParseAll(source);
    EXPECT_EQ(result.error,
              "directives nested more than " + std::to_string(zkParser::MAX_DIRECTIVE_DEPTH) + " levels deep");
}

// While the list of F is being read, "#define G 5" runs as a full directive. The list then closes
// and G becomes the body of F. In the last line F expands to G and on to 5, and G gives the second
// 5.
TEST_F(ParserDirectivesTest, DirectiveInsideAParameterListIsRun) {
    const Case cases[] = {
        {"#define F(\n#define G 5\n) G\nF G", {"5", "5"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

// A define is known by name before its parameter list has been read, hence the redefinition
// warning in the second row. A directive inside the list can therefore remove the very define
// being filled, and finishing the outer one must not bring it back or disturb its replacement.
TEST_F(ParserDirectivesTest, DefineRemovedWhileItsParameterListIsRead) {
    const Case cases[] = {
        // #undef of the define being filled: it ends up undefined.
        {"#define A(\n#undef A\n) 2\nA", {"A"}, {}, ""},
        // A redefinition in the middle wins.
        {"#define A(\n#define A 1\n) 2\nA", {"1"}, {"redefinition of 'A'"}, ""},
        // An outer define removed from two levels in.
        {"#define A(\n#define B(\n#undef A\n) b\n) a\nA B", {"A", "b"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserDirectivesTest, DollarPassesThroughWhenDirectivesAreOff) {
    ExpectCase({"$evalint(1)", {"$", "evalint", "(", "1", ")"}, {}, ""}, LexFlag_NoDollarDirectives);
}

// A negative result comes out as two tokens, a minus and the magnitude: 3-10 gives "-" and "7".
// Floats have two decimals. Defines are expanded first, so N*7 with N as 6 gives 42, and the
// expression may span lines or end with the source. An unknown name after '$' is no error: both
// tokens pass through. An undefined name inside the parentheses only warns, hands back the '$',
// and reading resumes at the ")".
TEST_F(ParserDirectivesTest, DollarDirectives) {
    const Case cases[] = {
        {"$evalint(2*(3+4))", {"14"}, {}, ""},
        {"$evalint(3-10)", {"-", "7"}, {}, ""},
        {"$evalfloat(1/4)", {"0.25"}, {}, ""},
        {"$evalfloat(0-2.5)", {"-", "2.50"}, {}, ""},
        {"#define N 6\n$evalint(N*7)", {"42"}, {}, ""},
        {"$evalint(\n1 +\n2)", {"3"}, {}, ""},
        {"$evalint(1", {"1"}, {}, ""},
        {"$evalint(X) y", {"$", ")", "y"}, {"can't Evaluate 'X', not defined"}, ""},
        {"$foo", {"$", "foo"}, {}, ""},
        {"$ 1", {"$", "1"}, {}, ""},
        {"$", {}, {}, "found '$' without name"},
        {"$\nx", {}, {}, "found '$' at end of line"},
        {"$evalint", {}, {}, "no leading ( after $evalint/$evalfloat"},
        {"$evalint(", {}, {}, "nothing to Evaluate"},
        {"$evalint(\"s\")", {}, {}, "can't Evaluate 's'"},
        {"$evalint()", {}, {}, "trailing operator in #if/#elif"},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

// The x on the next line must not be lost: the failed directive gives back the '$' and leaves x
// for the next read.
TEST_F(ParserDirectivesTest, DollarFailureReturnsTheDollarWhenErrorsReturn) {
    ExpectCase({"$\nx", {"$", "x"}, {"found '$' at end of line"}, ""}, LexFlag_ErrorsAsWarnings);
}

TEST_F(ParserDirectivesTest, EvaluationResultTokens) {
    struct Expected {
        const char* text;
        int type;
        int subtype;
        // Unsigned, as it holds the magnitude without the sign: 0-2147483647-1 gives a minus and
        // 2147483648, one more than a signed 32-bit integer can hold.
        uint32_t intValue;
        double floatValue;
    };
    struct ResultCase {
        const char* source;
        std::vector<Expected> tokens;
    };
    // The two values in a row are compared only where its subtype has NumberFlag_ValuesValid;
    // elsewhere the zeros are just filler. An empty text means the text is not compared. In the
    // last row the factors are widened before multiplying, since a product near 1e60 would
    // overflow single precision.
    const ResultCase cases[] = {
        {"#eval 2 + 3", {{"5", TokenType_Number, 0x23, 0, 0.0}}},
        {"#eval 3 - 10", {{"-", TokenType_Punctuation, 30, 0, 0.0}, {"7", TokenType_Number, 0x23, 0, 0.0}}},
        {"#evalfloat 2 / 3", {{"0.67", TokenType_Number, 0xA2, 0, 0.0}}},
        {"$evalint(2*(3+4))", {{"14", TokenType_Number, 0x10023, 14, 14.0}}},
        {"$evalint(0-2147483647-1)",
         {{"-", TokenType_Punctuation, 30, 0, 0.0}, {"2147483648", TokenType_Number, 0x10023, 0x80000000u, 2147483648.0}}},
        {"$evalfloat(7/2)", {{"3.50", TokenType_Number, 0x100A2, 3, 3.5}}},
        // Too small for single precision: -0 keeps its minus.
        {"$evalfloat(-1e-50)",
         {{"-", TokenType_Punctuation, 30, 0, 0.0}, {"0.00", TokenType_Number, 0x100A2, 0, 0.0}}},
        {"#evalfloat -1e-50", {{"-", TokenType_Punctuation, 30, 0, 0.0}, {"0.00", TokenType_Number, 0xA2, 0, 0.0}}},
        // Each operand is rounded to single precision first; the product is
        // beyond every 32-bit integer.
        {"$evalfloat(1e30*1e30)",
         {{"", TokenType_Number, 0x100A2, zkToken::INVALID_INT_VALUE,
           static_cast<double>(1e30f) * static_cast<double>(1e30f)}}},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = std::string("\n\n") + c.source;
        zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
        zkToken token;
        for (const Expected& expected : c.tokens) {
            // Stops the test on a failed read, as the checks below would otherwise look at a token
            // that was not filled.
            ASSERT_TRUE(parser.ReadToken(&token));
            if (expected.text[0] != '\0') {
                EXPECT_EQ(std::string(token.text.c_str()), expected.text);
            }
            EXPECT_EQ(token.type, expected.type);
            EXPECT_EQ(token.subtype, expected.subtype);
            EXPECT_EQ(token.line, 3);
            EXPECT_EQ(token.flags, 0);
            EXPECT_EQ(token.whiteSpaceStart, nullptr);
            if (expected.type == TokenType_Number && (expected.subtype & NumberFlag_ValuesValid) != 0) {
                EXPECT_EQ(token.intValue, expected.intValue);
                EXPECT_DOUBLE_EQ(token.floatValue, expected.floatValue);
            }
        }
        // Nothing may be left over, such as the closing parenthesis.
        EXPECT_FALSE(parser.ReadToken(&token));
    }
}

// The minus and the number are separate tokens, and ParseInt must join them again to give -9.
TEST_F(ParserDirectivesTest, EvaluatedNumbersReadAsTheirValues) {
    const std::string source = "#eval 6 * 7\n#evalfloat 1 / 3\n#eval 0 - 9";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    EXPECT_EQ(parser.ParseInt(), 42);
    EXPECT_FLOAT_EQ(parser.ParseFloat(), 0.33f);  // the text is "%1.2f" of the result
    EXPECT_EQ(parser.ParseInt(), -9);
}

TEST_F(ParserDirectivesTest, ManyDirectivesInARow) {
    // Directives are read in a loop, not by recursion.
    const int count = 20000;
    // No token stands between the directives, so one read has to get through all 40000 before it
    // reaches "end". The #undef keeps each new #define from being a redefinition.
    const ParseResult result = ParseAll(Repeat("#define A 1\n#undef A\n", count) + "end");
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"end"}));
    EXPECT_EQ(result.error, "");
}
