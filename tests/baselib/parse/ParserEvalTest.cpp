// zkParser: the expression evaluator, seen through #eval, #evalfloat and #if.

#include <string>
#include <vector>

#include "tests/baselib/parse/ParserTestSupport.h"

using namespace parsertest;

namespace {

// Feeds directives through zkParser and compares what comes out: the tokens an evaluation pushes
// back into the stream, or the text of the error that stops it. Result tables go through
// ExpectEval, results that depend on defines or a kept branch through ExpectCase, and the error
// tables call ParseAll themselves. A negative result comes back as two tokens, the minus and the
// magnitude. The last tests pin the workspace limits and the state of the parser after a failure.
class ParserEvalTest : public ParserFixture {};

// The pointer is borrowed, so the text behind it has to stay valid until ExpectEval returns.
struct EvalCase {
    const char* expression;
    std::vector<std::string> tokens;  // what the directive pushes back
};

// The source holds nothing but the directive, so the tokens read back are the result alone. Both
// checks are EXPECTs, so a failing case does not stop the rest of its table.
void ExpectEval(const char* directive, const EvalCase& c) {
    const std::string source = std::string(directive) + " " + c.expression;
    SCOPED_TRACE(source);
    const ParseResult result = ParseAll(source);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.tokens, c.tokens);
}

// Unlike EvalCase, source includes the directive. Messages are matched to the last character; some
// end in a newline and others do not.
struct ErrorCase {
    const char* source;
    std::string error;
};

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; i++) {
        out += text;
    }
    return out;
}

}  // namespace

TEST_F(ParserEvalTest, IntegerArithmeticAndPriorities) {
    // Several rows change their result when grouped wrongly: 1 << 2 + 1 is 1 << 3 = 8, not 4 + 1 =
    // 5; 6 ^ 3 & 1 is 6 ^ 1 = 7, not 5 & 1 = 1; 1 | 2 ^ 3 is 1 | 1 = 1, not 3 ^ 3 = 0. Equal
    // priorities group from the left. The last row adds hexadecimal 16, octal 8 and binary 2.
    const EvalCase cases[] = {
        {"2 + 3 * 4", {"14"}},
        {"(2 + 3) * 4", {"20"}},
        {"10 - 2 - 3", {"5"}},
        {"100 / 10 / 5", {"2"}},
        {"2 * (3 + 4) - 1", {"13"}},
        {"((1 + 2) * (3 + 4))", {"21"}},
        {"1 + 2 == 3", {"1"}},
        {"1 < 2 == 1", {"1"}},
        {"6 & 3 | 8", {"10"}},
        {"6 ^ 3 & 1", {"7"}},
        {"1 | 2 ^ 3", {"1"}},
        {"3 > 2 && 2 > 1", {"1"}},
        {"0 || 0", {"0"}},
        {"0 || 2 && 3", {"1"}},
        {"1 << 2 + 1", {"8"}},
        {"7 != 7", {"0"}},
        {"7 >= 8", {"0"}},
        {"7 <= 8", {"1"}},
        {"!0", {"1"}},
        {"!5", {"0"}},
        {"!!5", {"1"}},
        {"~0", {"-", "1"}},
        {"1 + !0 * 3", {"4"}},
        {"!0 + 1", {"2"}},
        {"0x10 + 010 + 0b10", {"26"}},
    };
    for (const EvalCase& c : cases) {
        ExpectEval("#eval", c);
    }
}

TEST_F(ParserEvalTest, UnaryMinusBindsToTheNextNumber) {
    // A minus after an operator is a sign, so 2 - -3 is 5. Division truncates toward zero, and a
    // remainder takes the sign of the left operand: -7 % 3 is -1 but 7 % -3 is 1. Right shifts
    // keep the sign, so -1 >> 31 stays -1.
    const EvalCase cases[] = {
        {"-5 / 2", {"-", "2"}},
        {"3 - 10", {"-", "7"}},
        {"-2 * 3", {"-", "6"}},
        {"2 * -3", {"-", "6"}},
        {"- 2 + 3", {"1"}},
        {"2 - -3", {"5"}},
        {"-7 % 3", {"-", "1"}},
        {"7 % -3", {"1"}},
        {"-16 >> 2", {"-", "4"}},
        {"-1 >> 31", {"-", "1"}},
    };
    for (const EvalCase& c : cases) {
        ExpectEval("#eval", c);
    }
}

TEST_F(ParserEvalTest, IntegerArithmeticWraps) {
    // Values wrap to 32 bits: 65536 * 65536 is 2^32 and leaves 0. Shift counts are taken modulo
    // 32, so 1 << 33 shifts by 1 and 8 >> 35 by 3.
    const EvalCase cases[] = {
        {"2147483647 + 1", {"-", "2147483648"}},
        {"65536 * 65536", {"0"}},
        {"0 - 2147483647 - 2", {"2147483647"}},
        {"1 << 31", {"-", "2147483648"}},
        {"1 << 33", {"2"}},
        {"8 >> 35", {"1"}},
        {"4294967295", {"-", "1"}},
        // The smallest value divided by -1 does not trap: the quotient wraps
        // to itself and the remainder is 0.
        {"(0 - 2147483647 - 1) / -1", {"-", "2147483648"}},
        {"(0 - 2147483647 - 1) % -1", {"0"}},
    };
    for (const EvalCase& c : cases) {
        ExpectEval("#eval", c);
    }
}

TEST_F(ParserEvalTest, Ternary) {
    // A nonzero condition counts as true, so 1 + 1 picks 5. The nested choices need their
    // parentheses: SyntaxErrors has the bare form as an error.
    const EvalCase cases[] = {
        {"1 ? 2 : 3", {"2"}},
        {"0 ? 2 : 3", {"3"}},
        {"1 + 1 ? 5 : 6", {"5"}},
        {"(0 ? 1 : 0) ? 7 : 8", {"8"}},
        {"1 ? (0 ? 1 : 4) : 9", {"4"}},
        // The choice binds more loosely than ||: 1 ? 2 : (0 || 3).
        {"1 ? 2 : 0 || 3", {"2"}},
    };
    for (const EvalCase& c : cases) {
        ExpectEval("#eval", c);
    }
}

TEST_F(ParserEvalTest, DefinedAndDefines) {
    // A has an empty body, so the defined rows hold only if the name is taken before expansion.
    // NEG expands to a minus and a 4, which still act as one signed number. SUM relies on its own
    // parentheses: without them 1 + 2 * 3 would give 7.
    const Case cases[] = {
        {"#define A\n#eval defined(A) && !defined B", {"1"}, {}, ""},
        {"#define A\n#eval defined A && !defined(B)", {"1"}, {}, ""},
        {"#define B\n#eval defined(A) || defined B", {"1"}, {}, ""},
        {"#eval defined(A)", {"0"}, {}, ""},
        {"#define N 3\n#eval N * 2", {"6"}, {}, ""},
        {"#define SUM(a, b) (a + b)\n#eval SUM(1, 2) * 3", {"9"}, {}, ""},
        {"#define NEG -4\n#eval NEG * 2", {"-", "8"}, {}, ""},
        {"#define A\n#if defined(A)\nyes\n#endif", {"yes"}, {}, ""},
        {"#if 2 + 3 * 4 == 14\nyes\n#endif", {"yes"}, {}, ""},
        {"#if (2 + 3) * 4 == 20\nyes\n#endif", {"yes"}, {}, ""},
        {"#if -5 / 2 == -2\nyes\n#endif", {"yes"}, {}, ""},
        {"#if 1 + \\\n 1 == 2\nyes\n#endif", {"yes"}, {}, ""},
    };
    for (const Case& c : cases) {
        ExpectCase(c);
    }
}

TEST_F(ParserEvalTest, FloatMode) {
    // Results carry two decimals, also those of comparisons and !. The sign survives rounding, so
    // -0.001 comes back as a minus and 0.00.
    const EvalCase cases[] = {
        {"2 / 3", {"0.67"}},
        {"1.5 * 2", {"3.00"}},
        {"-1.5", {"-", "1.50"}},
        // Too small for single precision: -0 keeps its minus.
        {"-1e-50", {"-", "0.00"}},
        {"-0.001", {"-", "0.00"}},
        {"0.5 ? 2 : 3", {"2.00"}},
        {"0 ? 2 : 3", {"3.00"}},
        {"0.1 + 0.2 > 0.29", {"1.00"}},
        {"!0.0", {"1.00"}},
        {"1 == 1.0", {"1.00"}},
        {"7 / 2", {"3.50"}},
    };
    for (const EvalCase& c : cases) {
        ExpectEval("#evalfloat", c);
    }
}

TEST_F(ParserEvalTest, FloatModeConditionUsesTheFloatValue) {
    // The integer value of 0.5 is 0, so in integer mode the same ternary
    // takes the other branch.
    ExpectEval("#eval", {"0.5 ? 2 : 3", {"3"}});
    ExpectEval("#evalfloat", {"0.5 ? 2 : 3", {"2.00"}});
}

TEST_F(ParserEvalTest, DivisionByZeroInBothModes) {
    // The divisor is tested after it has been computed, so (1 - 1) is caught like a literal 0.
    const ErrorCase cases[] = {
        {"#if 7 % 0", "divide by zero in #if/#elif\n"},
        {"#if 7 / 0", "divide by zero in #if/#elif\n"},
        {"#eval 7 / (1 - 1)", "divide by zero in #if/#elif\n"},
        {"#evalfloat 1 / 0", "divide by zero in #if/#elif\n"},
        {"#evalfloat 1 / 0.0", "divide by zero in #if/#elif\n"},
        // The integer value of 0.5 is 0, and both values are checked.
        {"#evalfloat 1 / 0.5", "divide by zero in #if/#elif\n"},
        {"#eval 1 / 0.5", "divide by zero in #if/#elif\n"},
        // 16777217 rounds to 16777216 as a float: the float divisor is 0
        // while the integer one is 1.
        {"#eval 1 / (16777217 - 16777216)", "divide by zero in #if/#elif\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ParseAll(c.source).error, c.error);
    }
}

TEST_F(ParserEvalTest, SyntaxErrors) {
    // A sign must stand right before a number; a parenthesis, a ! or a second minus after it is an
    // error. The pair -- is an operator of its own, so 1 -- 1 is not read as 1 - -1. Two values
    // without an operator between them are a syntax error.
    const ErrorCase cases[] = {
        {"#if", "no value after #if/#elif"},
        {"#if -(1)", "misplaced minus sign in #if/#elif"},
        {"#if - !1", "misplaced minus sign in #if/#elif"},
        {"#if - - 1", "misplaced minus sign in #if/#elif"},
        {"#if 1 -", "trailing operator in #if/#elif"},
        {"#if (1", "too many ( in #if/#elif"},
        {"#if 1)", "too many ) in #if/#elsif"},
        {"#if 1 2", "syntax error in #if/#elif"},
        {"#if (1)(2)", "syntax error in #if/#elif"},
        {"#define A\n#if 1 defined A", "syntax error in #if/#elif"},
        {"#if 1 ++ 1", "++ or -- used in #if/#elif"},
        {"#if 1 -- 1", "++ or -- used in #if/#elif"},
        {"#if 1 = 1", "invalid operator '=' in #if/#elif"},
        {"#if 1 , 1", "invalid operator ',' in #if/#elif"},
        {"#if * 1", "operator '*' after operator in #if/#elif"},
        {"#if 1 + * 1", "operator '*' after operator in #if/#elif"},
        {"#if 1 !", "! or ~ after value in #if/#elif"},
        {"#if 1 ~ 2", "! or ~ after value in #if/#elif"},
        {"#if defined", "defined() without name in #if/#elif"},
        {"#if defined()", "defined() without name in #if/#elif"},
        {"#if defined(A", "defined missing ) in #if/#elif"},
        {"#if defined(A 1", "defined missing ) in #if/#elif"},
        {"#if \"s\"", "can't Evaluate 's'"},
        {"#if 'c'", "can't Evaluate 'c'"},
        {"#if UNKNOWN", "can't Evaluate 'UNKNOWN', not defined"},
        {"#eval 1 ? 2 ? 3 : 4 : 5", "? after ? in #if/#elif"},
        {"#eval 1 : 2", ": without ? in #if/#elif"},
        {"#evalfloat 1 << 2", "illigal operator '<<' on floating point operands\n"},
        {"#evalfloat 1 >> 2", "illigal operator '>>' on floating point operands\n"},
        {"#evalfloat 1 % 2", "illigal operator '%' on floating point operands\n"},
        {"#evalfloat 1 & 2", "illigal operator '&' on floating point operands\n"},
        {"#evalfloat 1 | 2", "illigal operator '|' on floating point operands\n"},
        {"#evalfloat 1 ^ 2", "illigal operator '^' on floating point operands\n"},
        {"#evalfloat ~1", "illigal operator '~' on floating point operands\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        const ParseResult result = ParseAll(c.source);
        EXPECT_EQ(result.error, c.error);
        // A failed directive must not leave a partial value in the stream.
        EXPECT_TRUE(result.tokens.empty());
    }
}

TEST_F(ParserEvalTest, WorkspaceLimits) {
    const int values = zkParser::MAX_EVAL_VALUES;
    // 64 numbers and 63 operators fit; one more number does not.
    ExpectEval("#eval", {("1" + Repeat(" + 1", values - 1)).c_str(), {std::to_string(values)}});
    EXPECT_EQ(ParseAll("#eval 1" + Repeat(" + 1", values)).error, "out of value space\n");
    // 64 operators fit, the 65th does not.
    ExpectEval("#eval", {(Repeat("!", zkParser::MAX_EVAL_OPERATORS) + "1").c_str(), {"1"}});
    // An even count of ! turns 1 back into 1, hence the result expected above; the extra one here
    // must fail before anything is computed.
    EXPECT_EQ(ParseAll("#eval " + Repeat("!", zkParser::MAX_EVAL_OPERATORS + 1) + "1").error,
              "out of operator space\n");
}

TEST_F(ParserEvalTest, CollectingStopsAtTheValueLimit) {
    // 24 defines, each naming the one below twice, expand to 2^23 numbers;
    // the evaluator holds 64, so collecting must stop there and not after
    // expanding the whole expression.
    std::string defines = "#define D0 1\n";
    for (int i = 1; i < 24; i++) {
        const std::string below = "D" + std::to_string(i - 1);
        defines += "#define D" + std::to_string(i) + " " + below + " " + below + "\n";
    }
    // D23 is a row of numbers without operators, which would be a syntax error if it were
    // collected whole. Getting the space error instead shows that the limit acts during
    // collection.
    const ErrorCase cases[] = {
        {"#if D23\n#endif", "out of value space\n"},
        {"#eval D23", "out of value space\n"},
        {"$evalint(D23)", "out of value space\n"},
        {"$evalfloat(D23)", "out of value space\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ParseAll(defines + c.source).error, c.error);
    }
    // The operands of 'defined' are values as well.
    const std::string operands = "#define A\n#eval defined A" + Repeat(" + defined(A)", zkParser::MAX_EVAL_VALUES - 1);
    ExpectCase({operands.c_str(), {std::to_string(zkParser::MAX_EVAL_VALUES)}, {}, ""});
    // operands already holds 64 values, so this adds the 65th.
    EXPECT_EQ(ParseAll(operands + " + defined A").error, "out of value space\n");
}

TEST_F(ParserEvalTest, AFailedEvaluationLeavesNoResult) {
    const std::string source = "#eval 1 +\nnext";
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, LexFlag_ErrorsAsWarnings);
    zkToken token;
    // The 0 stands for the failed directive, not for the end of the source: reading goes on below.
    EXPECT_EQ(parser.ReadToken(&token), 0);
    EXPECT_EQ(Bodies(TestHost().common.warnings), (std::vector<std::string>{"trailing operator in #if/#elif"}));
    EXPECT_EQ(Collect(parser).tokens, (std::vector<std::string>{"next"}));
}
