// zkParser: loading, the define table, define expansion, includes and the
// reading pipeline.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/baselib/parse/ParserTestSupport.h"

using namespace parsertest;

namespace {

// Checks zkParser from the define table upwards: directives, expansion, pasting, string joining,
// pushed-back tokens, loading, includes and the expect and parse helpers. Tables of small sources
// run through ParseAll or ExpectCase, which compare the tokens, warnings and error of a whole
// read; tests that look at lines, token kinds or serials drive a parser by hand. With
// LexFlag_ErrorsAsWarnings an error is logged as a warning and the call returns, so a test can go
// on reading after it. Files and logged messages live in the shared TestHost, which is why loops
// that build several parsers clear its log in between.
class ParserTest : public ParserFixture {};

// The bucket computed the long way: the sum in 64 bits reduced to a signed
// 32-bit value, the shifts as floor divisions.
int ReferenceDefineHash(const std::string& name) {
    uint64_t sum = 0;
    for (size_t i = 0; i < name.size(); i++) {
        // The byte is widened as unsigned, so 0xFF adds 255 times its weight and not -1 times. The
        // weight grows with the position, which makes AB and BA differ.
        sum += static_cast<uint64_t>(static_cast<unsigned char>(name[i])) * (119 + i);
    }
    sum &= 0xFFFFFFFFull;
    // Rebuilds by hand what a 32-bit signed integer would hold after wrapping: 0x80000000 becomes
    // -2147483648 and 0xFFFFFFFF becomes -1.
    const int64_t h = sum >= 0x80000000ull ? static_cast<int64_t>(sum) - 0x100000000ll : static_cast<int64_t>(sum);
    auto floorShift = [](int64_t value, int bits) {
        const int64_t divisor = int64_t{1} << bits;
        // Negative values round down as an arithmetic shift does: -1 shifted by 10 is -((1 + 1023)
        // / 1024) = -1, where a plain division would give 0.
        return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
    };
    // The mask keeps the low 11 bits, so the bucket lies in 0 to 2047 even when h is negative.
    return static_cast<int>((h ^ floorShift(h, 10) ^ floorShift(h, 20)) & 2047);
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; i++) {
        out += text;
    }
    return out;
}

}  // namespace

// --- define table ---

TEST_F(ParserTest, DefineHashOfTheSingleLetterA) {
    // Worked through: 65 * 119 = 7735, shifted by 10 that is 7 and by 20 it is 0. The low 11 bits
    // of 7735 are 1591, and 1591 ^ 7 = 1584.
    EXPECT_EQ(zkParser::DefineHash("A"), 1584);
}

TEST_F(ParserTest, DefineHashPropagatesTheSignOfAWrappedSum) {
    // 4000 bytes of 0xFF push the sum past 2^31, so it wraps negative.
    const std::vector<std::string> names = {"A", "abc", "MAX_VALUE", std::string(4000, '\xFF'),
                                            std::string(9000, '\xFE'), "\x80\x81\x82"};
    // The 9000 bytes of 0xFE sum to 10557891000, which passes 2^32 twice and leaves the positive
    // 1967956408, so wrapping is covered with either sign. The last name covers bytes above 0x7F
    // in a short sum.
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        EXPECT_EQ(zkParser::DefineHash(name.c_str()), ReferenceDefineHash(name));
    }
}

TEST_F(ParserTest, DefinesWithNamesInOneBucketStayApart) {
    // Two names with one bucket: "AB" and "BA" differ in sum, find a real
    // collision by search instead.
    std::string first = "n0";
    // Stays empty until a collision turns up, which also ends the search loop.
    std::string second;
    for (int i = 1; i < 100000 && second.empty(); i++) {
        const std::string candidate = "n" + std::to_string(i);
        if (zkParser::DefineHash(candidate.c_str()) == zkParser::DefineHash(first.c_str())) {
            second = candidate;
        }
    }
    ASSERT_FALSE(second.empty());
    // Removing the first name must leave its neighbour in the bucket alone: first comes back as a
    // plain name while second still expands to 2. A lookup that compared buckets and not names
    // would mix them up.
    const std::string source = "#define " + first + " 1\n#define " + second + " 2\n#undef " + first + "\n" +
                               first + " " + second;
    const ParseResult result = ParseAll(source);
    EXPECT_EQ(result.tokens, (std::vector<std::string>{first, "2"}));
    EXPECT_EQ(result.error, "");
}

// --- #define and #undef ---

TEST_F(ParserTest, DefineDirective) {
    // Each row gives the source, the tokens, the warnings and the error. A redefinition warns and
    // the later body wins, while #undef of an unknown name is silent. A define's own name in its
    // body stays as plain text, with one warning per occurrence. The name has to stand on the
    // directive's line, so a bare #define does not take the A below it.
    const Case cases[] = {
        {"#define A 1 2\nA", {"1", "2"}, {}, ""},
        {"#define A\nx A y", {"x", "y"}, {}, ""},
        {"#define A 1\n#define A 2\nA", {"2"}, {"redefinition of 'A'"}, ""},
        {"#define A 1\n#undef A\nA", {"A"}, {}, ""},
        {"#undef NOT_THERE\nx", {"x"}, {}, ""},
        {"#define a 1\nA a", {"A", "1"}, {}, ""},
        // Names that share a define's first byte, or its name up to the last byte, are not it.
        {"#define B1 1\nB B1 B2 B10", {"B", "1", "B2", "B10"}, {}, ""},
        {"#define _z 1\n#define z_ 2\n_z z_ _ z", {"1", "2", "_", "z"}, {}, ""},
        {"#define \xE4x 1\n\xE4x \xE4y", {"1", "\xE4y"}, {}, ""},
        {"#define A 1 \\\n 2\nA", {"1", "2"}, {}, ""},
        {"#define X X + 1\nX", {"X", "+", "1"}, {"recursive define (removed recursion)"}, ""},
        {"#define X X X\nX", {"X", "X"},
         {"recursive define (removed recursion)", "recursive define (removed recursion)"}, ""},
        {"#define", {}, {}, "#define without name"},
        {"#define 1", {}, {}, "expected name after #define, found '1'"},
        {"#define\nA", {}, {}, "#define without name"},
        {"#undef", {}, {}, "undef without name"},
        {"#undef 1", {}, {}, "expected name but found '1'"},
        {"#define A(1) x", {}, {}, "invalid define parameter"},
        {"#define A(a,a) x", {}, {}, "two the same define parameters"},
        {"#define A(a", {}, {}, "define parameters not terminated"},
        {"#define A(a b) x", {}, {}, "define not terminated"},
        {"#define A(", {}, {}, "expected define parameter"},
        {"#define A ## b", {}, {}, "define with misplaced ##"},
        {"#define A b ##", {}, {}, "define with misplaced ##"},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserTest, ParameterListOnlyWhenParenthesisFollowsTheNameDirectly) {
    // At the definition even a comment between name and parenthesis turns the list into body text,
    // while a call may have a space there. An empty list makes a define without parameters, so in
    // F() the parentheses stay in the stream after the 7. A define with an empty body still
    // consumes its arguments.
    const Case cases[] = {
        {"#define A(x) x\nA (1)", {"1"}, {}, ""},
        {"#define A (x)\nA", {"(", "x", ")"}, {}, ""},
        {"#define A/**/(x) x\nA", {"(", "x", ")", "x"}, {}, ""},
        {"#define F() 7\nF", {"7"}, {}, ""},
        {"#define F() 7\nF()", {"7", "(", ")"}, {}, ""},
        {"#define F(a, b)\nF(1, 2) x", {"x"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserTest, MisplacedPastingKeepsTheDefine) {
    const std::string source = "#define A ## b\nA";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    zkToken token;
    // The error makes this read return 0, though the define has been entered in the table.
    EXPECT_EQ(parser.ReadToken(&token), 0);
    // An ASSERT, because the next check indexes the list.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    // The body ends where the next line starts, so that is the line reported.
    EXPECT_EQ(TestHost().common.warnings[0], Framed(2, "define with misplaced ##"));
    const ParseResult rest = Collect(parser);
    // A misplaced ## has nothing to paste here and comes out as an ordinary token.
    EXPECT_EQ(rest.tokens, (std::vector<std::string>{"##", "b"}));
}

// --- expansion ---

TEST_F(ParserTest, ArgumentsAndSubstitution) {
    // Commas inside nested parentheses do not split an argument, and arguments may span lines. A
    // missing argument is a warning and expands to nothing, but a missing parenthesis or an
    // unclosed list is an error. Arguments are expanded before they are put in, so F(ONE) gives 1
    // 1, and a call may be nested in its own argument.
    const Case cases[] = {
        {"#define F(a, b) b a\nF(1, 2)", {"2", "1"}, {}, ""},
        {"#define F(a) [a]\nF((1, 2))", {"[", "(", "1", ",", "2", ")", "]"}, {}, ""},
        {"#define F(a) a\nF(\n1\n)", {"1"}, {}, ""},
        {"#define F(a, b) a b\nF(1)", {"1"}, {"too few define parameters"}, ""},
        {"#define F(a, b) a b\nF(1,)", {"1"}, {"too few define parameters"}, ""},
        {"#define F(a, b) a b\nF(1, 2, 3)", {"1", "2"}, {}, ""},
        {"#define F(a, b) a b\nF(1, 2, 3, 4)", {"1", "2"}, {"too many define parameters"}, ""},
        {"#define F(a, b) a b\nF(, 2)", {"2"}, {"too many comma's"}, ""},
        {"#define F(a) a\nF", {}, {}, "define 'F' missing parameters"},
        {"#define F(a) a\nF x", {}, {}, "define 'F' missing parameters"},
        {"#define F(a) a\nF(1", {}, {}, "define 'F' incomplete"},
        {"#define X X\n#define F(a) a\nF(X)", {"X"}, {"recursive define (removed recursion)"}, ""},
        {"#define ONE 1\n#define F(a) a a\nF(ONE)", {"1", "1"}, {}, ""},
        {"#define F(a) a\nF(F(F(7)))", {"7"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserTest, ArgumentCountLimits) {
    std::string manyArguments = "#define F(a) a\nF(1";
    // The text already holds one argument, so adding MAX_DEFINE_PARMS more makes one too many.
    for (int i = 1; i <= zkParser::MAX_DEFINE_PARMS; i++) {
        manyArguments += ",1";
    }
    manyArguments += ")";
    ParseResult result = ParseAll(manyArguments);
    EXPECT_EQ(result.error, "define 'F' with too many parameters");

    std::string manyParameters = "#define G(p0";
    for (int i = 1; i <= zkParser::MAX_DEFINE_PARMS; i++) {
        // The names have to differ, as a repeated parameter would raise its own error before the
        // count is reached.
        manyParameters += ",p" + std::to_string(i);
    }
    manyParameters += ") x\nG(1)";
    result = ParseAll(manyParameters);
    EXPECT_EQ(result.error, "define with more than 128 parameters");
}

TEST_F(ParserTest, StringizingAndPasting) {
    // Stringizing joins the token texts without spaces, so S(a b) gives ab. Pasting works on
    // texts: 1.5 and 2 make 1.52, but 1.5 and 2.5 would have two points and are refused, as are
    // hexadecimal and binary operands. A ## that arrives through an argument is no operator and
    // passes through, which the row with P shows.
    const Case cases[] = {
        {"#define S(x) #x\nS(a b)", {"ab"}, {}, ""},
        {"#define S(x) # y x\nS(1)", {"y", "1"}, {"stringizing operator without define parameter"}, ""},
        {"#define C(a,b) a ## b\nC(foo,1)", {"foo1"}, {}, ""},
        {"#define C(a,b) a ## b\nC(foo,bar)", {"foobar"}, {}, ""},
        {"#define C(a,b) a ## b\nC(1,2)", {"12"}, {}, ""},
        {"#define C(a,b) a ## b\nC(1.5,2)", {"1.52"}, {}, ""},
        {"#define C(a,b) a ## b\nC(\"x\",\"y\")", {"xy"}, {}, ""},
        {"#define C3(a,b,c) a ## b ## c\nC3(x,y,z)", {"xyz"}, {}, ""},
        {"#define P(a) x a\nP(##)", {"x", "##"}, {}, ""},
        {"#define C(a,b) a ## b\nC(1.5,2.5)", {}, {}, "can't merge '1.5' with '2.5'"},
        {"#define C(a,b) a ## b\nC(foo,2.5)", {}, {}, "can't merge 'foo' with '2.5'"},
        {"#define C(a,b) a ## b\nC(0x1,2)", {}, {}, "can't merge '0x1' with '2'"},
        {"#define C(a,b) a ## b\nC(1,0b1)", {}, {}, "can't merge '1' with '0b1'"},
        {"#define C(a,b) a ## b\nC(\"x\",y)", {}, {}, "can't merge 'x' with 'y'"},
        {"#define C(a,b) a ## b\nC(+,y)", {}, {}, "can't merge '+' with 'y'"},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserTest, ExpansionTokensKeepTheirKinds) {
    // The tables above compare texts, in which the string ab and a name ab look alike, so the
    // types are checked here one token at a time.
    const std::string source = "#define S(x) #x\n#define C(a,b) a ## b\nS(a b) C(foo,1) C(1,2)";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(token.type, TokenType_String);
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(token.type, TokenType_Name);
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(token.type, TokenType_Number);
    EXPECT_EQ(token.GetIntValue(), 12);
}

TEST_F(ParserTest, PastedNumberIsValuedFromItsNewText) {
    // The first operand arrives with its value already computed; the pasted
    // token must not keep that value.
    const std::string source = "#define C(a,b) a ## b\nend";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));  // end, after the define has run
    zkToken number;
    number.text = "1";
    number.type = TokenType_Number;
    number.subtype = NumberFlag_Integer | NumberFlag_Decimal;
    ASSERT_EQ(number.GetIntValue(), 1);
    // Starting from a token that was really read carries over its other fields, such as its line;
    // the text and type are then replaced.
    zkToken name = token;
    name.text = "C";
    name.type = TokenType_Name;
    zkToken punctuation = token;
    punctuation.type = TokenType_Punctuation;
    zkToken two = number;
    two.text = "2";
    two.subtype = NumberFlag_Integer | NumberFlag_Decimal;
    // Pushed last-first: C ( 1 , 2 )
    punctuation.text = ")";
    parser.UnreadToken(&punctuation);
    parser.UnreadToken(&two);
    punctuation.text = ",";
    parser.UnreadToken(&punctuation);
    parser.UnreadToken(&number);
    punctuation.text = "(";
    parser.UnreadToken(&punctuation);
    parser.UnreadToken(&name);
    // The name is popped first, and its argument list is then gathered from the pushed-back tokens
    // as well, before the source is touched again.
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "12");
    // A value kept from the first operand would show up here as 1 although the text says 12.
    EXPECT_EQ(token.GetIntValue(), 12);
}

TEST_F(ParserTest, ExpansionTakesTheLineOfTheName) {
    const std::string source = "#define F(a) x a y\nstart\n\nF(\narg)";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));  // start, line 2
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "x");
    EXPECT_EQ(token.line, 4);
    EXPECT_EQ(token.linesCrossed, 2);  // the name's
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "arg");
    EXPECT_EQ(token.line, 5);  // arguments keep their own lines
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "y");
    EXPECT_EQ(token.line, 4);
    EXPECT_EQ(token.linesCrossed, 0);
}

TEST_F(ParserTest, NestedDefinesExpandAgain) {
    // Bodies are expanded where they are used, not where they are defined: B and C are defined
    // after A and still take effect. A define with an empty body vanishes wherever it stands.
    const Case cases[] = {
        {"#define A B C\n#define B 1\n#define C 2\nA", {"1", "2"}, {}, ""},
        {"#define A F(3)\n#define F(x) x x\nA", {"3", "3"}, {}, ""},
        {"#define E\nE E E x E", {"x"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserTest, MutuallyRecursiveDefinesStopAtTheDepthLimit) {
    const std::string limit = std::to_string(zkParser::MAX_EXPANSION_DEPTH);
    // A and B expand into each other without producing a token; the token
    // at the limit is an A (even depth).
    ParseResult result = ParseAll("#define A B\n#define B A\nA");
    EXPECT_TRUE(result.tokens.empty());
    // Neither body contains its own name, so the removal of direct recursion does not apply, and
    // the depth limit is what ends the loop.
    EXPECT_EQ(result.error, "define 'A' nested more than " + limit + " levels deep");

    // Each step produces a token: the stream would never end.
    result = ParseAll("#define A x B\n#define B y A\nA");
    // Each level yields one x or y before it goes deeper, so the number of tokens equals the depth
    // limit.
    ASSERT_EQ(result.tokens.size(), static_cast<size_t>(zkParser::MAX_EXPANSION_DEPTH));
    EXPECT_EQ(result.tokens[0], "x");
    EXPECT_EQ(result.tokens[1], "y");
    EXPECT_EQ(result.error, "define 'A' nested more than " + limit + " levels deep");

    // Growing expansions stop the same way.
    result = ParseAll("#define A B B\n#define B A A\nA");
    // The first branch alone reaches the depth limit, so the doubling at each level never gets to
    // run its full course.
    EXPECT_EQ(result.error, "define 'A' nested more than " + limit + " levels deep");
}

TEST_F(ParserTest, DefinesNestedInArgumentsStopAtTheDepthLimit) {
    // No define is recursive here: the depth comes purely from calls written inside arguments.
    const int deep = zkParser::MAX_EXPANSION_DEPTH + 10;
    ParseResult result = ParseAll("#define F(x) x\n" + Repeat("F(", deep) + "1" + Repeat(")", deep));
    EXPECT_EQ(result.error,
              "define 'F' nested more than " + std::to_string(zkParser::MAX_EXPANSION_DEPTH) + " levels deep");

    // One level below the limit has to work, so the limit is pinned from this side too.
    const int allowed = zkParser::MAX_EXPANSION_DEPTH - 1;
    result = ParseAll("#define F(x) x\n" + Repeat("F(", allowed) + "1" + Repeat(")", allowed));
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"1"}));
    EXPECT_EQ(result.error, "");
}

// 24 defines, each naming the one below twice: a few hundred bytes that
// expand to 2^23 copies of the innermost body within the depth limit.
std::string DoublingDefines(const std::string& innermost) {
    std::string text = "#define D0 " + innermost + "\n";
    for (int i = 1; i < 24; i++) {
        // For i = 1 this writes D1 as D0 D0, for i = 2 D2 as D1 D1, so Dn holds 2^n copies of the
        // innermost body.
        const std::string below = "D" + std::to_string(i - 1);
        text += "#define D" + std::to_string(i) + " " + below + " " + below + "\n";
    }
    return text;
}

// The define named is the one whose expansion crossed the limit, which
// depends on how the expansions nest; the rest of the message does not.
bool IsTokenLimitError(const std::string& error) {
    const std::string tail = "' expands to more than " + std::to_string(zkParser::MAX_EXPANSION_TOKENS) + " tokens";
    // Searching backwards from position 0 tests the start of the string. The length check has to
    // come before compare, because the subtraction is unsigned and would wrap for a message
    // shorter than the tail.
    return error.rfind("define '", 0) == 0 && error.size() > tail.size() &&
           error.compare(error.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ParserTest, OneExpansionProducesAtMostTheTokenLimit) {
    const std::string sources[] = {
        // Read as text, the expansion streams token by token until the limit.
        DoublingDefines("x") + "D23",
        // As an argument it is expanded whole before the define that takes it.
        DoublingDefines("x") + "#define F(a) a\nF(D23)",
        // Parentheses are no values, so only the token limit stops them.
        DoublingDefines("(") + "#if D23",
        // A parameter used many times multiplies its argument inside one body.
        "#define T(a) a a a a a a a a a a a a a a a a\n" + Repeat("T(", 6) + "x" + Repeat(")", 6),
        // Stringizing counts the tokens a string is made of.
        "#define S(a) #a #a #a #a #a #a #a #a #a #a #a #a #a #a #a #a\n#define T(a) a a a a a a a a a a a a a a a a\n"
        "S(T(T(T(T(x)))))",
    };
    for (const std::string& source : sources) {
        // The trace shows the last line of the source, which is the part that triggers the
        // expansion.
        SCOPED_TRACE(source.substr(source.rfind('\n') + 1));
        const ParseResult result = ParseAll(source);
        EXPECT_TRUE(IsTokenLimitError(result.error)) << result.error;
        // A streamed expansion has handed out tokens before the error, so the list may be filled
        // but stays bounded. By contrast, six nested T calls alone would stand for 16^6 = 16777216
        // tokens.
        EXPECT_LE(result.tokens.size(), static_cast<size_t>(zkParser::MAX_EXPANSION_TOKENS));
    }
}

TEST_F(ParserTest, TheTokenLimitCountsEachOutermostExpansionOnItsOwn) {
    // One D16 produces 3 * 2^16 - 2 tokens, its nested names included: two
    // of them in a row stay within the limit, but not as one argument.
    static_assert(3 * (1 << 16) - 2 <= zkParser::MAX_EXPANSION_TOKENS &&
                  2 * (3 * (1 << 16) - 2) > zkParser::MAX_EXPANSION_TOKENS);
    // The names count as well: D16 gives 2 + 4 + ... + 2^16 = 2^17 - 2 names on its way down and
    // 2^16 copies of x, together 196606.
    const std::string defines = DoublingDefines("x");
    ParseResult result = ParseAll(defines + "D16 D16");
    EXPECT_EQ(result.error, "");
    // Of each expansion the 2^16 copies of x reach the reader, the names do not.
    EXPECT_EQ(result.tokens.size(), size_t{1} << 17);
    // Both D16 are now expanded on behalf of the same F, so their counts add up.
    result = ParseAll(defines + "#define F(a) a\nF(D16 D16)");
    EXPECT_TRUE(IsTokenLimitError(result.error)) << result.error;
}

TEST_F(ParserTest, DepthLimitErrorLetsReadingGoOnWhenErrorsReturn) {
    const std::string source = "#define A B\n#define B A\nA x";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    zkToken token;
    EXPECT_EQ(parser.ReadToken(&token), 0);
    const ParseResult rest = Collect(parser);
    // Nothing of the abandoned expansion is left in the stream; reading resumes with the token
    // after the name.
    EXPECT_EQ(rest.tokens, (std::vector<std::string>{"x"}));
}

// --- strings ---

TEST_F(ParserTest, AdjacentStringsJoin) {
    // Strings join whether they come from the source or from a define. To find the next one the
    // parser reads ahead, which runs a directive in between: in the row with Q the define takes
    // effect before Q is looked up. A token that turns out not to be a string is kept, as the x in
    // the last row shows.
    const Case cases[] = {
        {"\"a\" \"b\"", {"ab"}, {}, ""},
        // The lexer itself joins quoted texts across lines, so a name
        // stands between the define and the strings.
        {"#define B \"b\"\nx \"a\" B", {"x", "ab"}, {}, ""},
        {"#define B \"b\"\nx \"a\" B B y", {"x", "abb", "y"}, {}, ""},
        {"\"a\"\n#define Q \"q\"\nQ", {"aq"}, {}, ""},
        {"\"a\" x", {"a", "x"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
    // With the flag set, strings from defines stay separate too.
    ExpectCase({"#define B \"b\"\n\"a\" B", {"a", "b"}, {}, ""}, LexFlag_NoStringConcat);
}

TEST_F(ParserTest, ALongRunOfJoinedStringsDoesNotRecurse) {
    // One level of recursion per string would exhaust the stack at this length, so joining has to
    // be a loop.
    const int count = 100000;
    const ParseResult result = ParseAll("#define S \"s\"\nx \"a\"" + Repeat(" S", count) + " y");
    ASSERT_EQ(result.tokens.size(), 3u);
    EXPECT_EQ(result.tokens[1], "a" + std::string(count, 's'));
    EXPECT_EQ(result.tokens[2], "y");
}

// --- pushed-back tokens ---

TEST_F(ParserTest, PushedBackTokensComeBackLastFirstAndAreExpanded) {
    const std::string source = "#define N 5\nz end";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));  // z, after the define has run
    for (const char* text : {"a", "b", "N"}) {
        // The same variable is overwritten for the next text, so the parser has to keep a copy of
        // what it is given.
        token.text = text;
        EXPECT_EQ(parser.UnreadToken(&token), 1);
    }
    const ParseResult result = Collect(parser);
    // N was pushed last and so is read first, and it is looked up in the define table at that
    // moment.
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"5", "b", "a", "end"}));
}

TEST_F(ParserTest, ManyPushedBackTokens) {
    const std::string source = "end";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    token.type = TokenType_Number;
    token.subtype = NumberFlag_Integer | NumberFlag_Decimal;
    for (int i = 0; i < 1000; i++) {
        // The temporary string ends with this statement, so the assignment must copy the
        // characters.
        token.text = std::to_string(i).c_str();
        parser.UnreadToken(&token);
    }
    // No read happened between the pushes, so all 1000 tokens were held at once; they come back in
    // reverse and before the source's own token.
    for (int i = 999; i >= 0; i--) {
        ASSERT_TRUE(parser.ReadToken(&token));
        ASSERT_EQ(std::string(token.text.c_str()), std::to_string(i));
    }
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "end");
}

// --- loading ---

TEST_F(ParserTest, ReadingUnloadedIsFatal) {
    zkParser parser;
    zkToken token;
    EXPECT_THROW(parser.ReadToken(&token), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkParser::ReadSourceToken: not loaded");
}

TEST_F(ParserTest, SecondLoadIsFatal) {
    // The file exists, so the failure of LoadFile below can only come from the source already
    // loaded.
    TestHost().fileSystem.AddFile("a.txt", "a");
    const std::string source = "x";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    EXPECT_THROW(parser.LoadMemory(source.c_str(), 1, "again"), zkTestFatalError);
    EXPECT_THROW(parser.LoadFile("a.txt"), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors,
              (std::vector<std::string>{"zkParser::loadMemory: another source already loaded",
                                        "zkParser::loadFile: another source already loaded"}));
}

TEST_F(ParserTest, MissingFileLoadsNothingSilently) {
    zkParser parser;
    // A missing file is reported by the return value alone, which leaves it to the caller whether
    // to complain.
    EXPECT_EQ(parser.LoadFile("missing.txt"), 0);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_TRUE(TestHost().common.errors.empty());
    // Still unloaded, so it can load once more.
    TestHost().fileSystem.AddFile("there.txt", "t");
    EXPECT_EQ(parser.LoadFile("there.txt"), 1);
    EXPECT_EQ(Collect(parser).tokens, (std::vector<std::string>{"t"}));
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(ParserTest, ReportsWithoutASourceSayNothing) {
    zkParser parser;
    // With a source and default flags an error throws, as ParseFloatErrorUnwindsWithoutErrorFlags
    // shows. Without a source the call returns.
    parser.Error("nothing %d", 1);
    parser.Warning("nothing %d", 2);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_TRUE(TestHost().common.errors.empty());
}

// --- includes ---

TEST_F(ParserTest, IncludeSearchesTheSourceFolderThenTheNameAsWritten) {
    zkTestFileSystem& files = TestHost().fileSystem;
    // The three includes take different routes: a.txt is found in the folder of main.txt,
    // scripts/a.txt already carries that folder, and b.txt is missing there and found under its
    // name as written.
    files.AddFile("scripts/main.txt", "#include \"a.txt\"\n#include \"scripts/a.txt\"\n#include \"b.txt\"\nend");
    files.AddFile("scripts/a.txt", "a");
    // A name that already starts with the source's folder is not joined to it again.
    files.AddFile("scripts/scripts/a.txt", "doubled");
    files.AddFile("b.txt", "b");
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("scripts/main.txt"), 1);
    const ParseResult result = Collect(parser);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"a", "a", "b", "end"}));
    // Files are closed by the time the tokens have been read, while the parser still exists.
    EXPECT_EQ(files.OpenFileCount(), 0);
}

TEST_F(ParserTest, IncludeFromAMemorySourceInsideAPack) {
    TestHost().fileSystem.AddFile("scripts/x.txt", "x");
    const std::string source = "#include \"x.txt\"";
    // The folder for the include comes from the name given to the memory source. The part up to
    // the pack has to be dropped, since the file is registered as scripts/x.txt.
    zkParser parser(source.c_str(), static_cast<int>(source.size()), "pak000.pk4/scripts/main.txt");
    EXPECT_EQ(Collect(parser).tokens, (std::vector<std::string>{"x"}));
}

TEST_F(ParserTest, IncludeErrors) {
    TestHost().fileSystem.AddFile("sub/x.txt", "x");
    // The file name has to stand on the directive's line, so a quoted name on the next line does
    // not count. A missing trailing > is a warning and the name gathered so far is used; an empty
    // name is an error.
    const Case cases[] = {
        {"#include", {}, {}, "#include without file name"},
        {"#include\n\"sub/x.txt\"", {}, {}, "#include without file name"},
        {"#include 5", {}, {}, "#include without file name"},
        {"#include \"nope.txt\"", {}, {}, "file 'nope.txt' not found"},
        {"#include <nope.txt>", {}, {}, "file 'nope.txt' not found"},
        {"#include <>", {}, {}, "#include without file name between < >"},
        {"#include <sub/x.txt>\ny", {"x", "y"}, {}, ""},
        // The token of the next line was pushed back, and pushed-back tokens
        // are read before any source.
        {"#include <sub/x.txt\ny", {"y", "x"}, {"#include missing trailing >"}, ""},
        {"#include <\ny", {}, {"#include missing trailing >"}, "#include without file name between < >"},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
    // With this flag the angle form is skipped without an error, even though the file does not
    // exist, and reading goes on behind it.
    ExpectCase({"#include <nope.txt> y", {"y"}, {}, ""}, LexFlag_NoAngleIncludes);
}

TEST_F(ParserTest, TheSourceSerialMovesWithEveryChangeOfSourceAndNeverReturns) {
    TestHost().fileSystem.AddFile("main.txt", "m1 m2\n#include \"inc.txt\"\nm3 m4");
    TestHost().fileSystem.AddFile("inc.txt", "i1 i2");
    // A snapshot taken right after a token was read, so file and serial belong to the source that
    // the parser stood in at that moment.
    struct Read {
        std::string text;
        std::string file;
        uint64_t serial;
    };
    const auto readAll = [](zkParser& parser) {
        std::vector<Read> reads;
        zkToken token;
        while (parser.ReadToken(&token)) {
            reads.push_back({token.text.c_str(), parser.CurrentFileName(), parser.CurrentSourceSerial()});
        }
        return reads;
    };
    std::vector<Read> first;
    {
        // The inner scope destroys this parser before the next ones are made, while its reads live
        // on in first. A serial taken from an address or counted per parser could then repeat.
        zkParser parser;
        ASSERT_EQ(parser.LoadFile("main.txt"), 1);
        first = readAll(parser);
    }
    // The checks below index six reads: two before the include, two inside it and two after it.
    ASSERT_EQ(first.size(), 6u);
    for (const Read& read : first) {
        EXPECT_EQ(read.file, read.text[0] == 'm' ? "/test/main.txt" : "/test/inc.txt") << read.text;
    }
    EXPECT_EQ(first[0].serial, first[1].serial) << "no change of source between m1 and m2";
    EXPECT_EQ(first[2].serial, first[3].serial);
    EXPECT_EQ(first[4].serial, first[5].serial);
    EXPECT_NE(first[1].serial, first[2].serial) << "the include";
    EXPECT_NE(first[3].serial, first[4].serial) << "the include's end";
    EXPECT_NE(first[4].serial, first[1].serial) << "back in the same file, but not the same serial";

    // Parsers made after the first one ended, perhaps where it was.
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("main.txt"), 1);
    zkParser other;
    ASSERT_EQ(other.LoadFile("main.txt"), 1);
    // Both parsers are loaded before either is read, so their serials are drawn while the two are
    // alive together.
    const std::vector<Read> again = readAll(parser);
    const std::vector<Read> elsewhere = readAll(other);
    for (const std::vector<Read>* later : {&again, &elsewhere}) {
        ASSERT_EQ(later->size(), first.size());
        for (const Read& read : *later) {
            // Every later read is held against each read of the first parser, not just the one at
            // the same position.
            for (const Read& before : first) {
                EXPECT_NE(read.serial, before.serial) << read.text << " and " << before.text;
            }
        }
    }
    EXPECT_NE(again[0].serial, elsewhere[0].serial) << "two parsers never share a serial";
}

TEST_F(ParserTest, SelfIncludeWarnsOnceAndReadsOnce) {
    TestHost().fileSystem.AddFile("self.txt", "#include \"self.txt\"\nx");
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("self.txt"), 1);
    const ParseResult result = Collect(parser);
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"x"}));
    // The warning names the full path, and the rest of the file is still read.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"'/test/self.txt' recursively included"}));
}

TEST_F(ParserTest, MutualIncludeIsCaughtByName) {
    TestHost().fileSystem.AddFile("a.txt", "a1\n#include \"b.txt\"\na2");
    TestHost().fileSystem.AddFile("b.txt", "b1\n#include \"a.txt\"\nb2");
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("a.txt"), 1);
    const ParseResult result = Collect(parser);
    // Only the inner include of a.txt is skipped. The rest of b.txt and then of a.txt follows, in
    // the order in which the files were left.
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"a1", "b1", "b2", "a2"}));
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"'/test/a.txt' recursively included"}));
}

TEST_F(ParserTest, IncludeChainStopsAtTheDepthLimit) {
    // The extra files make sure that the depth limit ends the chain, and not the missing file that
    // the last one names.
    const int files = zkParser::MAX_INCLUDE_DEPTH + 5;
    for (int i = 0; i < files; i++) {
        TestHost().fileSystem.AddFile("f" + std::to_string(i) + ".txt",
                                      "#include \"f" + std::to_string(i + 1) + ".txt\"");
    }
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("f0.txt"), 1);
    const ParseResult result = Collect(parser);
    EXPECT_EQ(result.error,
              "#include nested more than " + std::to_string(zkParser::MAX_INCLUDE_DEPTH) + " levels deep");
    // Giving up in the middle of the chain must not leave a file open.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(ParserTest, IncludeChainBelowTheLimitIsRead) {
    const int files = zkParser::MAX_INCLUDE_DEPTH;
    // The loop stops one short, so the last file holds a plain token and no include. The first
    // file counts as a level, so MAX_INCLUDE_DEPTH files are allowed in total.
    for (int i = 0; i + 1 < files; i++) {
        TestHost().fileSystem.AddFile("f" + std::to_string(i) + ".txt",
                                      "#include \"f" + std::to_string(i + 1) + ".txt\"");
    }
    TestHost().fileSystem.AddFile("f" + std::to_string(files - 1) + ".txt", "deepest");
    zkParser parser;
    ASSERT_EQ(parser.LoadFile("f0.txt"), 1);
    EXPECT_EQ(Collect(parser).tokens, (std::vector<std::string>{"deepest"}));
}

TEST_F(ParserTest, FirstTokenAfterAnIncludedFileIsOnALaterLine) {
    TestHost().fileSystem.AddFile("inc.txt", "a");
    const std::string source = "#include \"inc.txt\" tail";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "tail");
    // The word stands on the directive's own line, but it follows a token from another file.
    // Counting a line as crossed keeps the two from passing as one line.
    EXPECT_EQ(token.linesCrossed, 1);
}

TEST_F(ParserTest, IncludedFilesShareDefinesAndFlags) {
    TestHost().fileSystem.AddFile("defs.txt", "#define ANSWER 42\n\"x\" \"y\"");
    const std::string source = "#include \"defs.txt\"\nANSWER";
    const ParseResult result = ParseAll(source, LexFlag_NoStringConcat);
    // x and y stay separate because the included source takes over the flag, and 42 shows that the
    // define outlives the file it came from.
    EXPECT_EQ(result.tokens, (std::vector<std::string>{"x", "y", "42"}));
}

TEST_F(ParserTest, SetFlagsReachesTheIncludedSource) {
    TestHost().fileSystem.AddFile("inc.txt", "x \"a\" \"b\"");
    const std::string source = "#include \"inc.txt\"";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "x");
    // The parser is inside inc.txt at this point, after x but before the strings, so the new flags
    // must reach a source that is already open.
    parser.SetFlags(LexFlag_NoStringConcat);
    EXPECT_EQ(Collect(parser).tokens, (std::vector<std::string>{"a", "b"}));
}

// --- expect, parse and skip ---

TEST_F(ParserTest, ExpectOperations) {
    const std::string source = "#define OPEN {\nOPEN name 1.5 (";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    zkToken token;
    // Matching is done after expansion: the source says OPEN and the parser sees the brace.
    EXPECT_EQ(parser.ExpectTokenString("{"), 1);
    // Each mismatch uses up its token, so the next call meets the following one: name, then 1.5,
    // then the parenthesis, and then the end of the source.
    EXPECT_EQ(parser.ExpectTokenType(TokenType_Number, 0, &token), 0);
    EXPECT_EQ(parser.ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token), 0);
    EXPECT_EQ(parser.ExpectTokenType(TokenType_Punctuation, 46, &token), 0);
    EXPECT_EQ(parser.ExpectAnyToken(&token), 0);
    EXPECT_EQ(parser.ExpectTokenString("x"), 0);
    EXPECT_EQ(Bodies(TestHost().common.warnings),
              (std::vector<std::string>{"expected a number but found 'name'", "expected integer but found '1.5'",
                                        "expected '{' but found '('", "couldn't read expected token",
                                        "couldn't find expected 'x'"}));
}

TEST_F(ParserTest, ExpectTokenStringConsumesAMismatch) {
    const std::string source = "a b";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    EXPECT_EQ(parser.ExpectTokenString("b"), 0);
    EXPECT_EQ(Bodies(TestHost().common.warnings), (std::vector<std::string>{"expected 'b' but found 'a'"}));
    // This succeeds because the failed call above took the a away.
    EXPECT_EQ(parser.ExpectTokenString("b"), 1);
}

TEST_F(ParserTest, ParseNumbers) {
    struct IntCase {
        const char* source;
        int value;
        std::vector<std::string> messages;
    };
    // A minus may come from a define and apply to the number after it. A lone 3.9 is cut to 3
    // without a message, whereas 2.5 after a minus draws one and still yields -2. Failures return
    // 0, so the messages are what sets them apart from a real 0.
    const IntCase ints[] = {
        {"-7", -7, {}},
        {"3.9", 3, {}},
        {"#define N 5\nN", 5, {}},
        {"#define M -\nM 4", -4, {}},
        {"abc", 0, {"expected integer value, found 'abc'"}},
        {"- 2.5", -2, {"expected integer but found '2.5'"}},
        {"", 0, {"couldn't read expected integer"}},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.source);
        // The log is shared by the whole test, so without this the messages of earlier rows would
        // be compared again.
        TestHost().common.Clear();
        const std::string source = c.source;
        zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
        EXPECT_EQ(parser.ParseInt(), c.value);
        EXPECT_EQ(Bodies(TestHost().common.warnings), c.messages);
    }

    struct FloatCase {
        const char* source;
        float value;
        std::vector<std::string> messages;
    };
    const FloatCase floats[] = {
        {"1.5", 1.5f, {}},
        {"-0.25", -0.25f, {}},
        {"3", 3.0f, {}},
        {"x", 0.0f, {"expected float value, found 'x'"}},
        {"", 0.0f, {"couldn't read expected floating point number"}},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.source);
        TestHost().common.Clear();
        const std::string source = c.source;
        zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
        // Exact comparison works because 1.5, -0.25 and 3 have exact binary forms.
        EXPECT_EQ(parser.ParseFloat(), c.value);
        EXPECT_EQ(Bodies(TestHost().common.warnings), c.messages);
    }
}

TEST_F(ParserTest, ParseBool) {
    const std::string source = "1 0 x";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    EXPECT_TRUE(parser.ParseBool());
    EXPECT_FALSE(parser.ParseBool());
    // A failed read gives the same false as the 0 before it. It leaves two messages, one about the
    // token found and one about the missing boolean.
    EXPECT_FALSE(parser.ParseBool());
    EXPECT_EQ(Bodies(TestHost().common.warnings),
              (std::vector<std::string>{"expected a number but found 'x'", "couldn't read expected boolean"}));
}

TEST_F(ParserTest, ParseFloatErrorUnwindsWithoutErrorFlags) {
    const std::string source = "x";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    // Without LexFlag_ErrorsAsWarnings the error is logged and then thrown, so ParseFloat does not
    // return a value.
    EXPECT_THROW(parser.ParseFloat(), zkException);
    EXPECT_EQ(TestHost().common.errors, (std::vector<std::string>{Framed(1, "expected float value, found 'x'")}));
}

TEST_F(ParserTest, LineOperations) {
    const std::string source = "#define TWO 2\na TWO c\nd e\nf g\nh stop i";
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME);
    zkToken token;
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "a");
    zkStr line;
    // The rest of the line is expanded and joined with single spaces: TWO c becomes 2 c.
    EXPECT_STREQ(parser.ParseRestOfLine(line), "2 c");
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "d");
    // After d this drops the e and leaves the first token of the next line unread.
    EXPECT_EQ(parser.SkipRestOfLine(), 1);
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "f");
    // The search crosses the line end and takes the matching token with it, so i is next.
    EXPECT_EQ(parser.SkipUntilString("stop"), 1);
    ASSERT_TRUE(parser.ReadToken(&token));
    EXPECT_EQ(std::string(token.text.c_str()), "i");
    // At the end of the source there is no following line to stop at, hence the 0.
    EXPECT_EQ(parser.SkipRestOfLine(), 0);
    EXPECT_EQ(parser.SkipUntilString("never"), 0);
    // The string still held 2 c from the earlier call, so an empty result shows that it is reset
    // first.
    EXPECT_STREQ(parser.ParseRestOfLine(line), "");
}
