// The interpreter: values and opcodes, calls and their limits, malformed
// programs, event calls with their argument words and multi-frame events.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/ScriptObject.h"
#include "game/script/ScriptOpcodes.h"
#include "tests/game/script/InterpreterFixture.h"
#include "tests/support/TestHost.h"

namespace {

// Statement `statement` becomes a jump to statement `target`.
void ReplaceWithJump(zkProgram& program, int statement, int target) {
    constantValue_t offset{};
    offset.intValue = target - statement;
    scriptStatement_t jump = program.GetStatement(statement);
    jump.opcode = OP_GOTO;
    jump.a = program.NewConstant(&scriptJumpType, offset, "");
    program.ChangeStatement(statement) = jump;
}

// A statement `r++` added after the last one.
void AddIncrementOfR(zkProgram& program) {
    scriptStatement_t* increment = program.NewStatement();
    *increment = scriptStatement_t{};
    increment->opcode = OP_UINC_F;
    increment->a = program.FindDef(nullptr, "r", &scriptNamespaceDef);
}

TEST_F(InterpreterTest, ArithmeticAndConversionsOfRunTimeValues) {
    struct Case {
        const char* body;
        float expected;
    };
    const Case cases[] = {
        {"a = 7; b = 3; r = a % b;", 1.0f},
        {"a = -7; b = 2; r = a % b;", -1.0f},
        {"a = 7.9; b = 0.5; r = a % b;", 0.0f},       // the divisor truncates to 0: no trap
        {"a = 5; b = 0; r = a % b;", 5.0f},            // divide by zero warns and keeps a
        {"a = 1; b = 0; r = a / b;", 1e30f},
        {"a = 3e10; r = int(a);", 2147483647.0f},      // saturates instead of overflowing
        {"a = -3e10; r = int(a);", -2147483648.0f},
        {"a = 3e10; r = ~a;", -2147483648.0f},
        {"a = 6; b = 3; r = a & b;", 2.0f},
        {"a = 6; b = 3; r = a | b;", 7.0f},
        {"a = 3e10; b = 1; r = a & b;", 1.0f},
        {"a = 10; b = 4; a %= b; r = a;", 2.0f},
        {"a = 10; b = 0.25; a %= b; r = a;", 0.0f},
        {"a = 2; b = 3; c = a < b; d = b < a; r = (c && d);", 0.0f},
        {"a = 2; b = 3; c = a < b; d = b < a; r = (c || d);", 1.0f},
        {"a = 2; b = 5; a *= b; a -= 1; a /= 3; r = a;", 3.0f},
        {"a = 2; r = -a;", -2.0f},
        {"a = 2; r = !a;", 0.0f},
        {"a = 4; a++; a++; a--; r = a;", 5.0f},
        {"a = 4; r = a++;", 5.0f},                     // a postfix step yields the stepped variable
        {"a = 4; r = a--;", 3.0f},
        {"r = (a = 3) + 1;", 4.0f},                    // an assignment yields the value it stored
        {"a = b = c = 2.5; r = a + b + c;", 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        gameLocal.program.PrepareCompile();
        Compile(std::string("float r; void t() { float a; float b; float c; float d; ") + c.body + " }");
        Start("t");
        EXPECT_EQ(GlobalFloat("r"), c.expected);
    }
}

// The value of an assignment is still read after the statements of the
// rest of the expression: none of them may take over its temporary.
TEST_F(InterpreterTest, AnAssignedValueLastsUntilTheExpressionAroundItUsesIt) {
    const struct {
        const char* body;
        const char* result;
    } cases[] = {
        {"float y; float z; r = \"\" + (y = a + b) * (z = c + d);", "21"},
        {"float y; r = \"\" + (y = a + b) * (c + d);", "21"},
        {"float y; r = \"\" + ((y = a + b) + (y = a * b) * 10);", "23"},
        {"float x; float y; r = \"\" + (x = y = a + b) * (c + d);", "21"},
        {"string s; string u = \"p\"; string w = \"q\"; r = (s = u + w) + (w + u);", "pqqp"},
        {"vector v; vector p = '1 0 0'; vector q = '0 1 0'; r = \"\" + ((v = p + q) - (q + q));", "1 -1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        gameLocal.program.PrepareCompile();
        Compile(std::string("string r;\nvoid t() { float a = 1; float b = 2; float c = 3; float d = 4; ") + c.body +
                " }");
        Start("t");
        EXPECT_EQ(GlobalString("r"), c.result);
    }
}

TEST_F(InterpreterTest, FloatAndVectorTextAndConcatenation) {
    Compile("string s1; string s2; string s3; string s4; string s5;\n"
            "void t() { float a = 3; float b = 2.5; float z = -0; vector v = '1 2.5 -3';\n"
            "  s1 = a; s2 = b; s3 = z; s4 = v; s5 = \"x\" + a + v + (a > 1); }");
    Start("t");
    EXPECT_EQ(GlobalString("s1"), "3");
    EXPECT_EQ(GlobalString("s2"), "2.500000");
    EXPECT_EQ(GlobalString("s3"), "0");
    EXPECT_EQ(GlobalString("s4"), "1 2.5 -3");
    EXPECT_EQ(GlobalString("s5"), "x31 2.5 -31");
}

TEST_F(InterpreterTest, AConcatenationLongerThan127CharactersIsCut) {
    Compile("string s; void t() { float i; s = \"\"; for (i = 0; i < 20; i++) { s = s + \"0123456789\"; } }");
    Start("t");
    EXPECT_EQ(GlobalString("s").size(), 127u);
}

// A parameter after a vector parameter is read where the caller pushed it.
TEST_F(InterpreterTest, CallsPassParametersAndReturnEachKind) {
    Compile("float f; vector v; string s;\n"
            "float add(float x, float y) { return x + y; }\n"
            "vector scale(vector a, float k) { return a * k; }\n"
            "string twice(string a) { return a + a; }\n"
            "void t() { f = add(2, add(3, 4)); v = scale('1 2 3', 2); s = twice(\"ab\"); }");
    Start("t");
    EXPECT_EQ(GlobalFloat("f"), 9.0f);
    EXPECT_EQ(GlobalVector("v")[2], 6.0f);
    EXPECT_EQ(GlobalString("s"), "abab");
}

TEST_F(InterpreterTest, SixtyFourNestedCallsRunAndTheSixtyFifthOverflows) {
    Compile("float depth; float reached;\n"
            "void down(float n) { reached = n; if (n < depth) { down(n + 1); } }\n"
            "void t() { down(1); }");
    *gameLocal.program.FindDef(nullptr, "depth", &scriptNamespaceDef)->value.floatPtr = 63;
    EXPECT_EQ(RunError("t"), "");
    EXPECT_EQ(GlobalFloat("reached"), 63.0f) << "t and 63 calls of down: 64 frames";
    zkThread::Restart();
    *gameLocal.program.FindDef(nullptr, "depth", &scriptNamespaceDef)->value.floatPtr = 64;
    EXPECT_NE(RunError("t").find("call stack overflow"), std::string::npos);
}

TEST_F(InterpreterTest, AFrameLargerThanTheLocalsStackIsRefusedWithItsMessage) {
    std::string body = "void big() { ";
    for (int i = 0; i < 100; i++) {
        body += "string s" + std::to_string(i) + "; ";
    }
    Compile(body + "}\nvoid t() { big(); }");
    EXPECT_NE(RunError("t").find("EnterFuncton: locals stack overflow\n"), std::string::npos);
}

// Recursion whose arguments fill the locals stack before the call depth
// runs out stops at the push that does not fit, with that push's message.
TEST_F(InterpreterTest, ArgumentsPushedPastTheLocalsStackAreRefusedWithTheirMessage) {
    const struct {
        const char* type;
        int count;
        const char* message;
    } cases[] = {
        {"float", 30, "Push: locals stack overflow\n"},
        {"vector", 16, "Push: locals stack overflow\n"},
        {"string", 10, "PushString: locals stack overflow\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string parms;
        std::string args;
        std::string first;
        for (int i = 0; i < c.count; i++) {
            const std::string comma = i ? ", " : "";
            parms += comma + c.type + " p" + std::to_string(i);
            args += comma + "p" + std::to_string(i);
            first += comma + "p";
        }
        gameLocal.program.PrepareCompile();
        Compile("void down(" + parms + ") { down(" + args + "); }\nvoid t() { " + c.type + " p; down(" + first +
                "); }");
        const std::string error = RunError("t");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find("call stack overflow"), std::string::npos) << error;
    }
}

TEST_F(InterpreterTest, ALoopWithoutAWaitStopsAtTheStatementBudget) {
    Compile("void t() { while (1) { } }");
    EXPECT_NE(RunError("t").find("runaway loop error"), std::string::npos);
}

// A loop runs nine statements a turn, and t four more: 555555 turns are the
// last statement under the budget however the statements are run.
TEST_F(InterpreterTest, TheBudgetCountsEveryStatementOfALoop) {
    Compile("float n; float s; void t() { float i; for (i = 0; i < n; i++) { s = s + i * 0.5; } }");
    for (const float turns : {555555.0f, 555556.0f}) {
        SCOPED_TRACE(turns);
        zkThread::Restart();
        *gameLocal.program.FindDef(nullptr, "n", &scriptNamespaceDef)->value.floatPtr = turns;
        const bool runaway = RunError("t").find("runaway loop error") != std::string::npos;
        EXPECT_EQ(runaway, turns > 555555.0f);
    }
}

// The budget is counted over every statement however the run leaves the
// loop: a turn of t's loop runs every statement of t but the first store and
// the last test and return, and those of what the turn calls.
TEST_F(InterpreterTest, TheBudgetCountsTheStatementsOfCallsAndOfTheGeneralPath) {
    const struct {
        const char* body;
        const char* called;   // the function each turn calls, or null
    } cases[] = {
        {"f();", "f"},
        {"h(s);", "h"},
        {"text = text + \"a\"; text = \"\";", nullptr},
    };
    constexpr int OUTSIDE_THE_LOOP = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        gameLocal.program.PrepareCompile();
        Compile(std::string("float n; float s; string text; vector v;\n"
                            "void f() { s = s + 1; }\nvoid h(float x) { s = x + 1; }\n"
                            "void t() { float i; for (i = 0; i < n; i++) { ") +
                c.body + " } }");
        const scriptFunction_t* t = gameLocal.program.FindFunction("t");
        int perTurn = t->statementCount - 2;
        if (c.called != nullptr) {
            perTurn += gameLocal.program.FindFunction(c.called)->statementCount;
        }
        const int lastTurns = (SCRIPT_MAX_STATEMENTS_PER_RUN - 1 - OUTSIDE_THE_LOOP) / perTurn;
        for (const int turns : {lastTurns, lastTurns + 1}) {
            SCOPED_TRACE(turns);
            zkThread::Restart();
            *gameLocal.program.FindDef(nullptr, "n", &scriptNamespaceDef)->value.floatPtr = static_cast<float>(turns);
            *gameLocal.program.FindDef(nullptr, "s", &scriptNamespaceDef)->value.floatPtr = 0;
            const bool runaway = RunError("t").find("runaway loop error") != std::string::npos;
            EXPECT_EQ(runaway, turns > lastTurns);
        }
    }
}

// Each case rewrites the first statement of t and runs it from the start.
// A jump without its offset record fails only when it would be taken.
TEST_F(InterpreterTest, MalformedStatementsStayInBoundsWithAnError) {
    Compile("float r; float yes = 1; void t() { float a = 1; r = a + 1; }");
    const int at = gameLocal.program.FindFunction("t")->firstStatement;
    const scriptStatement_t saved = gameLocal.program.GetStatement(at);
    zkVarDef* yes = gameLocal.program.FindDef(nullptr, "yes", &scriptNamespaceDef);

    zkVarDef farForward(&scriptJumpType);
    farForward.value.immediate = 1000000;
    zkVarDef farBack(&scriptJumpType);
    farBack.value.immediate = -1000000;
    // The first targets past either end: statement 0 and the one after the last.
    zkVarDef toZero(&scriptJumpType);
    toZero.value.immediate = -at;
    zkVarDef pastEnd(&scriptJumpType);
    pastEnd.value.immediate = gameLocal.program.NumStatements() - at;
    const std::string pastEndError =
        "jump to statement " + std::to_string(gameLocal.program.NumStatements()) + " outside the program";
    zkVarDef farLocal(&scriptFloatType);
    farLocal.state = DEF_STACK;
    farLocal.value.offset = SCRIPT_LOCALS_BYTES;
    const auto rewritten = [&](uint16_t opcode, zkVarDef* a, zkVarDef* b) {
        scriptStatement_t statement = saved;
        statement.opcode = opcode;
        statement.a = a;
        statement.b = b;
        return statement;
    };
    const struct {
        scriptStatement_t statement;
        const char* error;   // empty: t runs to its end
    } cases[] = {
        {rewritten(OP_BREAK, saved.a, saved.b), "Bad opcode 121"},
        {rewritten(200, saved.a, saved.b), "Bad opcode 200"},
        {rewritten(OP_GOTO, &farForward, nullptr), "outside the program"},
        {rewritten(OP_GOTO, &farBack, nullptr), "outside the program"},
        {rewritten(OP_GOTO, &toZero, nullptr), "jump to statement 0 outside the program"},
        {rewritten(OP_GOTO, &pastEnd, nullptr), pastEndError.c_str()},
        {rewritten(OP_UINC_F, &farLocal, nullptr), "outside the locals stack"},
        {rewritten(OP_GOTO, nullptr, nullptr), "missing operand"},
        {rewritten(OP_IF, yes, nullptr), "missing operand"},
        {rewritten(OP_IFNOT, yes, nullptr), ""},
        {rewritten(OP_IF, yes, &farForward), "outside the program"},
        {rewritten(OP_IFNOT, yes, &farBack), ""},
        // Statements with a handler for each operand kind check their frame slots as well.
        {rewritten(OP_LT, &farLocal, yes), "outside the locals stack"},
        {rewritten(OP_ADD_F, yes, &farLocal), "outside the locals stack"},
        {rewritten(OP_MUL_F, yes, yes), "missing operand"},
        {rewritten(OP_UDEC_F, &farLocal, nullptr), "outside the locals stack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(scriptOpcodes[c.statement.opcode < NUM_OPCODES ? c.statement.opcode : 0].name) +
                     " " + c.error);
        zkThread::Restart();
        gameLocal.program.ChangeStatement(at) = c.statement;
        const std::string error = RunError("t");
        if (c.error[0] == '\0') {
            EXPECT_EQ(error, "");
            EXPECT_EQ(GlobalFloat("r"), 1.0f) << "a was never set";
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    gameLocal.program.ChangeStatement(at) = saved;
}

// The interpreter runs a decoded copy of the statements; each case changes
// the program after a run and runs it again.
TEST_F(InterpreterTest, AStatementRewrittenAfterARunRunsAsRewritten) {
    // "r = a + 1" is an addition whose store the run takes along; once the
    // store is an increment of s, the addition must not store into r.
    Compile("float r; float s; void t() { float a = 1; r = a + 1; }");
    Start("t");
    ASSERT_EQ(GlobalFloat("r"), 2.0f);
    const int store = gameLocal.program.FindFunction("t")->firstStatement + 2;
    ASSERT_EQ(gameLocal.program.GetStatement(store).opcode, OP_STORE_F);
    scriptStatement_t increment = gameLocal.program.GetStatement(store);
    increment.opcode = OP_UINC_F;
    increment.a = gameLocal.program.FindDef(nullptr, "s", &scriptNamespaceDef);
    gameLocal.program.ChangeStatement(store) = increment;
    *gameLocal.program.FindDef(nullptr, "r", &scriptNamespaceDef)->value.floatPtr = 0;
    Start("t");
    EXPECT_EQ(GlobalFloat("r"), 0.0f);
    EXPECT_EQ(GlobalFloat("s"), 1.0f);
}

TEST_F(InterpreterTest, FunctionsCompiledAfterARunRunBesideTheEarlierOnes) {
    Compile("float r; void first() { float i; for (i = 0; i < 5; i++) { r = r + 1; } }");
    Start("first");
    ASSERT_EQ(GlobalFloat("r"), 5.0f);
    ASSERT_TRUE(gameLocal.program.CompileSource("script/second.script",
                                                "void second() { float i; for (i = 0; i < 3; i++) { r = r + 10; } }\n"
                                                "void third() { while (r < 100) { r = r * 2; } }",
                                                false));
    const struct {
        const char* function;
        float r;
    } runs[] = {{"second", 35}, {"first", 40}, {"third", 160}, {"second", 190}};
    for (const auto& run : runs) {
        Start(run.function);
        EXPECT_EQ(GlobalFloat("r"), run.r) << run.function;
    }
}

// A statement added after the last one runs when a jump reaches it, and the
// run stops with an error past it, as past any last statement.
TEST_F(InterpreterTest, AStatementAddedAfterARunRunsAndTheRunStopsPastIt) {
    Compile("float r; void t() { r = r + 1; }");
    Start("t");
    ASSERT_EQ(GlobalFloat("r"), 1.0f);
    zkProgram& program = gameLocal.program;
    const int first = program.FindFunction("t")->firstStatement;
    const int added = program.NumStatements();
    AddIncrementOfR(program);
    ReplaceWithJump(program, first, added);

    const std::string error = RunError("t");
    EXPECT_NE(error.find("statement " + std::to_string(added + 1) + " outside the program"), std::string::npos)
        << error;
    EXPECT_EQ(GlobalFloat("r"), 2.0f);
}

// A restart drops what was compiled after start-up; what is compiled next
// takes the same statement numbers and must run as itself.
TEST_F(InterpreterTest, CodeCompiledWhereDroppedCodeWasRunsAsCompiled) {
    gameLocal.program.Init("");
    const struct {
        const char* text;
        float r;
    } versions[] = {
        {"float r; void t() { float i; for (i = 0; i < 4; i++) { r = r + 1; } }", 4},
        {"float r; void t() { float i; for (i = 0; i < 2; i++) { r = r + 10; } }", 20},
        {"float r; void t() { float i; for (i = 0; i < 3; i++) { r = r - 1; } r = r * 3; }", -9},
    };
    for (const auto& version : versions) {
        gameLocal.program.Restart();
        Compile(version.text);
        Start("t");
        EXPECT_EQ(GlobalFloat("r"), version.r) << version.text;
    }
}

// A jump whose target was past the last statement when it was first run is
// checked each time it is taken: once a statement is added there, it runs.
TEST_F(InterpreterTest, AJumpPastTheEndRunsTheStatementAddedThereLater) {
    Compile("float r; void t() { r = r + 1; }");
    zkProgram& program = gameLocal.program;
    const int first = program.FindFunction("t")->firstStatement;
    const int added = program.NumStatements();
    ReplaceWithJump(program, first, added);
    std::string error = RunError("t");
    EXPECT_NE(error.find("jump to statement " + std::to_string(added) + " outside the program"), std::string::npos)
        << error;
    ASSERT_EQ(GlobalFloat("r"), 0.0f);

    zkThread::Restart();
    AddIncrementOfR(program);
    error = RunError("t");
    EXPECT_NE(error.find("statement " + std::to_string(added + 1) + " outside the program"), std::string::npos)
        << error;
    EXPECT_EQ(GlobalFloat("r"), 1.0f);
}

// A restart drops the code compiled after start-up; a start-up jump into
// that code then fails as a jump outside the program, and runs nothing of
// what was dropped.
TEST_F(InterpreterTest, AJumpIntoCodeARestartDroppedFailsOutsideTheProgram) {
    TestHost().fileSystem.AddFile("script/startup.script", "float r; void t() { r = r + 1; }");
    zkProgram& program = gameLocal.program;
    program.Init("script/startup.script");
    Compile("void before() { r = r + 100; }\nvoid u() { r = r + 5; }");
    const int first = program.FindFunction("t")->firstStatement;
    const int target = program.FindFunction("u")->firstStatement;
    ReplaceWithJump(program, first, target);
    ASSERT_EQ(RunError("t"), "");
    ASSERT_EQ(GlobalFloat("r"), 5.0f);

    program.Restart();
    const std::string error = RunError("t");
    EXPECT_NE(error.find("jump to statement " + std::to_string(target) + " outside the program"), std::string::npos)
        << error;
    EXPECT_EQ(GlobalFloat("r"), 0.0f);
}

// The float comparisons, arithmetic and steps have a handler for each kind
// of operand: every mix of frame and global operands gives what C++ gives.
TEST_F(InterpreterTest, FloatStatementsGiveTheSameForEveryKindOfOperand) {
    const struct {
        const char* op;
        float (*expected)(float, float);
    } ops[] = {
        {"<", [](float x, float y) { return x < y ? 1.0f : 0.0f; }},
        {"<=", [](float x, float y) { return x <= y ? 1.0f : 0.0f; }},
        {">", [](float x, float y) { return x > y ? 1.0f : 0.0f; }},
        {">=", [](float x, float y) { return x >= y ? 1.0f : 0.0f; }},
        {"==", [](float x, float y) { return x == y ? 1.0f : 0.0f; }},
        {"!=", [](float x, float y) { return x != y ? 1.0f : 0.0f; }},
        {"*", [](float x, float y) { return x * y; }},
        {"+", [](float x, float y) { return x + y; }},
        {"-", [](float x, float y) { return x - y; }},
    };
    const char* const lefts[] = {"la", "ga"};
    const char* const rights[] = {"lb", "gb"};
    const float values[][2] = {{3.0f, -2.5f}, {1.5f, 1.5f}, {-4.0f, 0.25f}};
    for (const auto& op : ops) {
        for (const char* left : lefts) {
            for (const char* right : rights) {
                SCOPED_TRACE(std::string(left) + " " + op.op + " " + right);
                gameLocal.program.PrepareCompile();
                Compile(std::string("float x; float y; float ga; float gb; float r;\n"
                                    "void t() { float la = x; float lb = y; ga = x; gb = y; r = ") +
                        left + " " + op.op + " " + right + "; }");
                for (const auto& value : values) {
                    *gameLocal.program.FindDef(nullptr, "x", &scriptNamespaceDef)->value.floatPtr = value[0];
                    *gameLocal.program.FindDef(nullptr, "y", &scriptNamespaceDef)->value.floatPtr = value[1];
                    Start("t");
                    EXPECT_EQ(GlobalFloat("r"), op.expected(value[0], value[1])) << value[0] << ", " << value[1];
                }
                // The run took the statement's own handler for its kinds.
                const scriptDecodedStatement_t* decoded = gameLocal.program.DecodedStatements();
                const int last = gameLocal.program.FindFunction("t")->firstStatement +
                                 gameLocal.program.FindFunction("t")->statementCount - 1;
                bool specialised = false;
                for (int i = last; i >= gameLocal.program.FindFunction("t")->firstStatement; i--) {
                    specialised = specialised || decoded[i].handler >= DECODED_KINDS;
                }
                EXPECT_TRUE(specialised);
            }
        }
    }
    for (const char* step : {"la++; la++; la--; r = la;", "ga++; ga++; ga--; r = ga;"}) {
        SCOPED_TRACE(step);
        gameLocal.program.PrepareCompile();
        Compile(std::string("float ga = 2; float r; void t() { float la = 2; ") + step + " }");
        Start("t");
        EXPECT_EQ(GlobalFloat("r"), 3.0f);
    }
}

TEST_F(InterpreterTest, AnIfOnNegativeZeroJumps) {
    Compile("float r; void t() { float z = -0; r = 0; if (z) { r = 1; } }");
    Start("t");
    EXPECT_EQ(GlobalFloat("r"), 1.0f);
}

// "gf0 = 3 && !25" is "(gf0 = 3) && !25": the store hands its constant on
// as its value, and folding that use must leave the constant to the store.
TEST_F(InterpreterTest, FoldingTheValueOfAnAssignmentKeepsTheConstantItStores) {
    Compile("float gf0; float fa = 2; float fb = 5;\n"
            "void t() { gf0 = 3 && ! 25; fa *= 3 && ! 25; fb = 4 || 0; }");
    Start("t");
    EXPECT_EQ(GlobalFloat("gf0"), 3.0f);
    EXPECT_EQ(GlobalFloat("fa"), 6.0f);
    EXPECT_EQ(GlobalFloat("fb"), 4.0f);
}

// A chain of a few hundred "else if" branches takes the branch that matches
// and leaves the chain from every branch, the last "else" included.
TEST_F(InterpreterTest, ALongElseIfChainRunsTheMatchingBranchOnly) {
    std::string chain = "float x; float r; float after;\nvoid t() {\n";
    for (int i = 0; i < 300; i++) {
        chain += std::string(i == 0 ? "" : "else ") + "if (x == " + std::to_string(i) + ") r = " +
                 std::to_string(i * 2) + ";\n";
    }
    chain += "else r = -1;\nafter = after + 1;\n}\n";
    Compile(chain);
    const struct {
        float x;
        float r;
    } cases[] = {{0, 0}, {1, 2}, {150, 300}, {299, 598}, {300, -1}};
    for (const auto& c : cases) {
        *gameLocal.program.FindDef(nullptr, "x", &scriptNamespaceDef)->value.floatPtr = c.x;
        const float afterBefore = GlobalFloat("after");
        Start("t");
        EXPECT_EQ(GlobalFloat("r"), c.r) << c.x;
        EXPECT_EQ(GlobalFloat("after"), afterBefore + 1) << c.x;
    }
}

TEST_F(InterpreterTest, ReturningFromTheOutermostFunctionEndsTheThread) {
    Compile("void t() { }");
    const scriptFunction_t* func = gameLocal.program.FindFunction("t");
    auto* thread = new zkThread(func);
    EXPECT_TRUE(thread->Start());
    EXPECT_TRUE(thread->IsDying());
    EXPECT_TRUE(thread->GetInterpreter().Execute()) << "the next run returns at once";
    Frame();
    EXPECT_EQ(zkThread::NumThreads(), 0) << "the posted removal deleted it";
}

// --- event calls ---

TEST_F(InterpreterTest, EntityEventsReceiveTheirArgumentsByFormatLetter) {
    Compile("void t() {\n"
            "  $probe.probeTextAndVector(\"hello\", '1 2 3');\n"
            "  $probe.probeEntity($other);\n"
            "  $probe.probeEntityOrNone($nobody);\n"
            "  $probe.probeNumber(-3.9);\n"
            "  $probe.probeNumber(5e20);\n"
            "}");
    SpawnProbe(20, "probe");
    SpawnProbe(21, "other");
    Start("t");
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"sv hello 1 2 3", "e other", "E none", "d -3", "d 2147483647"}));
    EXPECT_EQ(zkThread::NumThreads(), 1) << "ended, removal pending";
}

TEST_F(InterpreterTest, EventReturnsReachTheScriptByTheirLetter) {
    Compile("float f; float d; vector v; string s; entity e;\n"
            "void t() { f = $probe.probeReturnFloat(); d = $probe.probeReturnNumber(); v = $probe.probeReturnVector();\n"
            "  s = $probe.probeReturnText(); e = $probe.probeReturnEntity(); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    Start("t");
    EXPECT_EQ(GlobalFloat("f"), 2.5f);
    EXPECT_EQ(GlobalFloat("d"), -7.0f);
    EXPECT_EQ(GlobalVector("v")[1], 2.0f);
    EXPECT_EQ(GlobalString("s"), "text");
    const zkVarDef* e = gameLocal.program.FindDef(nullptr, "e", &scriptNamespaceDef);
    EXPECT_EQ(*e->value.intPtr, probe->entityNumber + 1);
}

TEST_F(InterpreterTest, EventsOnNoEntityReturnSafeValuesAndPopTheirArguments) {
    Compile("float f; vector v; string s; entity e; float used;\n"
            "void t() { f = 5; v = '1 1 1'; s = \"x\"; e = $probe;\n"
            "  f = $nobody.probeReturnFloat(); v = $nobody.probeReturnVector(); s = $nobody.probeReturnText();\n"
            "  e = $nobody.probeReturnEntity(); $nobody.probeTextAndVector(\"a\", '1 2 3'); }");
    SpawnProbe(20, "probe");
    auto* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GlobalFloat("f"), 0.0f);
    EXPECT_EQ(GlobalVector("v")[0], 0.0f);
    EXPECT_EQ(GlobalString("s"), "");
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "e", &scriptNamespaceDef)->value.intPtr, 0);
    EXPECT_EQ(thread->GetInterpreter().LocalsUsed(), 0);
    EXPECT_TRUE(probeCalls.empty());
}

// An entity whose class lacks the event answers like no entity; only a
// developer hears about it, and the thread goes on.
TEST_F(InterpreterTest, AnEventTheEntityLacksIsReportedOnlyToADeveloper) {
    Compile("float f; float after;\nvoid t() { f = 5; f = $plain.probeReturnFloat(); after = after + 1; }");
    auto* plain = new zkEntity;
    plain->entityNumber = 21;
    plain->name = "plain";
    gameLocal.entities[21] = plain;
    gameLocal.entitySpawnCounts[21] = 22;
    gameLocal.program.SetEntity("plain", plain);
    spawned.push_back(plain);
    for (const bool developing : {false, true}) {
        const ScopedCVarValue developerSetting(developer, developing ? 1 : 0);
        TestHost().common.warnings.clear();
        Start("t");
        EXPECT_EQ(GlobalFloat("f"), 0.0f) << developing;
        EXPECT_EQ(GlobalFloat("after"), developing ? 2.0f : 1.0f) << developing;
        if (!developing) {
            EXPECT_TRUE(TestHost().common.warnings.empty()) << TestHost().common.warnings[0];
            continue;
        }
        ASSERT_EQ(TestHost().common.warnings.size(), 1u);
        EXPECT_NE(TestHost().common.warnings[0].find("Function 'probeReturnFloat' not supported on entity 'plain'"),
                  std::string::npos)
            << TestHost().common.warnings[0];
    }
    EXPECT_TRUE(probeCalls.empty());
}

TEST_F(InterpreterTest, AMissingRequiredEntityEndsTheThreadWithAWarning) {
    Compile("float after; void t() { $probe.probeEntity($nobody); after = 1; }");
    SpawnProbe(20, "probe");
    Start("t");
    EXPECT_EQ(GlobalFloat("after"), 0.0f);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("Entity not found for event 'probeEntity'. Terminating thread."),
              std::string::npos);
}

TEST_F(InterpreterTest, AMultiFrameEventRerunsItsCallUntilItEnds) {
    Compile("float after; void t() { $probe.probeThreeFrames(4); after = 1; }");
    SpawnProbe(20, "probe");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"frames 4"}));
    EXPECT_EQ(GlobalFloat("after"), 0.0f);
    EXPECT_GT(thread->GetInterpreter().LocalsUsed(), 0) << "the arguments stay pushed";
    Frame();
    EXPECT_EQ(GlobalFloat("after"), 0.0f);
    Frame();
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"frames 4", "frames 4", "frames 4"}));
    EXPECT_EQ(GlobalFloat("after"), 1.0f) << "the statement after the call runs in the frame the event ends";
}

// A monster removed while a map script waits for its move: the call then finds no receiver, the
// multi-frame event is over, and the script goes on and waits as it asks from then on.
TEST_F(InterpreterTest, AMultiFrameEventWhoseEntityIsRemovedEndsAndTheScriptGoesOn) {
    Compile("float after; float steps;\n"
            "void t() { $probe.probeThreeFrames(4); after = 1; sys.wait(0.1); steps = steps + 1;\n"
            "  sys.wait(0.1); steps = steps + 1; }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    const int number = thread->GetThreadNum();
    delete probe;
    ASSERT_EQ(gameLocal.entities[20], nullptr);
    Frame();
    EXPECT_EQ(GlobalFloat("after"), 1.0f);
    EXPECT_FALSE(thread->GetInterpreter().InMultiFrameEvent());
    EXPECT_EQ(thread->GetInterpreter().LocalsUsed(), gameLocal.program.FindFunction("t")->frameSize)
        << "the call's arguments were popped once";
    for (int frame = 0; frame < 20 && zkThread::GetThread(number) != nullptr; frame++) {
        Frame();
        if (frame == 3) {
            EXPECT_EQ(GlobalFloat("steps"), 0.0f) << "the first wait lasts its time";
        }
    }
    EXPECT_EQ(GlobalFloat("steps"), 2.0f);
    EXPECT_EQ(zkThread::GetThread(number), nullptr) << "the thread ran to its end";
}

// A thread started on an object's method runs at once with the object as self and its own number; once
// its entity is removed, its next event call on no entity ends it with a warning naming it.
TEST_F(InterpreterTest, AnObjectThreadEndsAtItsFirstEventCallAfterItsOwnerIsRemoved) {
    Compile("object holder { float n; void run(float step); };\n"
            "float number; float started; float after;\n"
            "void holder::run(float step) { n = step; started = n; sys.wait(0.1); $nobody.probeReturnFloat();\n"
            "  after = 1; }\n"
            "void t() { holder h; h = $probe; number = thread h.run(5); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    Start("t");
    EXPECT_EQ(GlobalFloat("started"), 5.0f) << "the thread ran inside the statement that started it";
    const int number = static_cast<int>(GlobalFloat("number"));
    zkThread* worker = zkThread::GetThread(number);
    ASSERT_NE(worker, nullptr);
    EXPECT_STREQ(worker->GetThreadName(), "holder::run");
    EXPECT_TRUE(worker->HasOwner());
    EXPECT_EQ(worker->OwnerHandle(), gameLocal.GetSpawnId(probe));

    delete probe;
    TestHost().common.Clear();
    for (int frame = 0; frame < 20 && zkThread::GetThread(number) != nullptr; frame++) {
        Frame();
    }
    EXPECT_EQ(zkThread::GetThread(number), nullptr);
    EXPECT_EQ(GlobalFloat("after"), 0.0f) << "the thread ended at the call";
    EXPECT_NE(TestHost().common.Output().find(
                  "WARNING: Thread 'holder::run' was still running after threadOwner was removed.\n"),
              std::string::npos)
        << TestHost().common.Output();
}

TEST_F(InterpreterTest, AMultiFrameEventBegunForAnotherEntityOrBesideAnotherOneIsAnError) {
    Compile("void other() { $probe.probeMultiFrameMisuse(0); }\nvoid twice() { $probe.probeMultiFrameMisuse(1); }");
    SpawnProbe(20, "probe");
    EXPECT_NE(RunError("other").find("zkInterpreter::BeginMultiFrameEvent called with wrong entity"),
              std::string::npos);
    EXPECT_NE(RunError("twice").find("zkInterpreter::BeginMultiFrameEvent called with wrong event"),
              std::string::npos);
}

TEST_F(InterpreterTest, BeginningAMultiFrameEventOutsideAThreadIsAGameError) {
    ScriptProbe* probe = SpawnProbe(20, "probe");
    EXPECT_THROW(zkThread::BeginMultiFrameEvent(probe, &EV_Remove), zkException);
    EXPECT_THROW(zkThread::EndMultiFrameEvent(probe, &EV_Remove), zkException);
}

// A member store whose value comes from a call that removes the object
// writes nothing: the address is resolved when the store runs.
TEST_F(InterpreterTest, AMemberStoreAfterItsObjectWasRemovedWritesNothing) {
    Compile("object holder { float f; float g; };\n"
            "void t(holder h) { h.f = $probe.probeRemoveSelf(); }\n"
            "void u(holder h) { h.g = $probe.probeReturnFloat(); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    const scriptFunction_t* u = gameLocal.program.FindFunction("u");
    auto* first = new zkThread();
    first->CallFunction(probe, u, false);
    first->Start();
    float g = 0;
    std::memcpy(&g, probe->scriptObject.GetVariable("g", KIND_FLOAT), sizeof(g));
    EXPECT_EQ(g, 2.5f) << "a live object takes the store";

    const scriptFunction_t* t = gameLocal.program.FindFunction("t");
    auto* second = new zkThread();
    second->CallFunction(probe, t, false);
    second->Start();
    EXPECT_EQ(gameLocal.entities[20], nullptr);
}

}  // namespace

namespace {

// A class name that names nothing, a built-in type or a function leaves the
// object empty with its warning, even when it had a class before.
TEST_F(InterpreterTest, AnObjectTakesOnlyAScriptClassAndLosesItsOldOneOnARefusal) {
    Compile("object holder { float f; };\nvoid t() { }");
    const struct {
        const char* name;
        const char* warning;
    } refused[] = {
        {"nowhere", "Unknown type 'nowhere'"},
        {"float", "Unknown type 'float'"},
        {"t", "Can't create object of type 't'.  Must be an object type."},
    };
    for (const auto& c : refused) {
        zkScriptObject object;
        ASSERT_TRUE(object.SetType("holder"));
        TestHost().common.warnings.clear();
        EXPECT_FALSE(object.SetType(c.name)) << c.name;
        EXPECT_FALSE(object.HasObject()) << c.name;
        EXPECT_EQ(object.Data(), nullptr) << c.name;
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.name;
        EXPECT_NE(TestHost().common.warnings[0].find(c.warning), std::string::npos) << TestHost().common.warnings[0];
    }
}

// Fields of a derived class follow the ancestor's block; a field asked for
// with another kind is not there; the nearest ancestor's "init" constructs.
TEST_F(InterpreterTest, DerivedObjectsFindInheritedFieldsAndConstructor) {
    Compile("object base { float a1; void init(); };\nobject derived : base { vector b1; };\n"
            "void base::init() { }");
    zkScriptObject empty;
    EXPECT_EQ(empty.GetConstructor(), nullptr);
    zkScriptObject object;
    ASSERT_TRUE(object.SetType("derived"));
    EXPECT_EQ(object.GetVariable("a1", KIND_FLOAT), object.Data());
    EXPECT_EQ(object.GetVariable("a1", KIND_VECTOR), nullptr);
    EXPECT_EQ(object.GetVariable("b1", KIND_VECTOR), object.Data() + gameLocal.program.FindTypeByName("base")->Size());
    ASSERT_NE(object.GetConstructor(), nullptr);
    EXPECT_EQ(object.GetConstructor()->name, "base::init");
}

// A field read through a reference whose entity is gone gives the kind's zero and no report.
TEST_F(InterpreterTest, FieldsReadThroughAReferenceToAGoneEntityAreZero) {
    Compile("object holder { float f; vector v; string s; };\nholder h; float rf; vector rv; string rs;\n"
            "void fill() { h = $probe; h.f = 3; h.v = '1 2 3'; h.s = \"x\"; }\n"
            "void read() { rf = h.f; rv = h.v; rs = h.s; }\nvoid write() { h.f = 7; }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    Start("fill");
    Start("read");
    EXPECT_EQ(GlobalFloat("rf"), 3.0f);
    EXPECT_EQ(GlobalVector("rv")[2], 3.0f);
    EXPECT_EQ(GlobalString("rs"), "x");

    gameLocal.entities[20] = nullptr;
    TestHost().common.Clear();
    Start("write");
    Start("read");
    gameLocal.entities[20] = probe;
    EXPECT_EQ(GlobalFloat("rf"), 0.0f);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(GlobalVector("rv")[i], 0.0f) << i;
    }
    EXPECT_EQ(GlobalString("rs"), "");
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_EQ(TestHost().common.Output(), "");
    float f = 0;
    std::memcpy(&f, probe->scriptObject.GetVariable("f", KIND_FLOAT), sizeof(f));
    EXPECT_EQ(f, 3.0f) << "the write through the gone reference reached nothing";
}

// "++" and "--" after a member read through a reference or through "self."
// change the member, and give its value after the step.
TEST_F(InterpreterTest, StepsOfAMemberReadThroughAReferenceChangeTheMember) {
    const struct {
        const char* body;
        float member;
        float value;
    } cases[] = {
        {"h.g++; h.g++;", 6.0f, 0.0f},
        {"h.g--;", 3.0f, 0.0f},
        {"r = h.g++;", 5.0f, 5.0f},
        {"r = h.g--; r = r * 10;", 3.0f, 30.0f},
        {"h.bump(); h.bump(); h.g--;", 5.0f, 0.0f},
    };
    std::string text = "object holder { float g; void bump(); };\nholder h; float r;\n"
                       "void holder::bump() { self.g++; }\n";
    for (size_t i = 0; i < std::size(cases); i++) {
        text += "void t" + std::to_string(i) + "() { h = $probe; h.g = 4; r = 0; " + cases[i].body + " }\n";
    }
    Compile(text);
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].body);
        Start(("t" + std::to_string(i)).c_str());
        float member = 0.0f;
        std::memcpy(&member, probe->scriptObject.GetVariable("g", KIND_FLOAT), sizeof(member));
        EXPECT_EQ(member, cases[i].member);
        EXPECT_EQ(GlobalFloat("r"), cases[i].value);
    }
}

TEST_F(InterpreterTest, AnObjectStoreKeepsOnlyAReferenceWhoseClassFits) {
    Compile("object alpha { float a; };\nobject beta { float b; };\n"
            "beta held; alpha other;\nvoid t() { held = $probe; other = $probe; }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_TRUE(probe->scriptObject.SetType("alpha"));
    Start("t");
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "held", &scriptNamespaceDef)->value.intPtr, 0);
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "other", &scriptNamespaceDef)->value.intPtr, 21);
}

TEST_F(InterpreterTest, AnErrorPrintsTheStackFromTheCurrentFunctionToTheOldestFrame) {
    Compile("void c() { float big = 2147483647; float i; while (1) { i++; } }\n"
            "void b() { c(); }\nvoid a() { b(); }");
    TestHost().common.Clear();
    const std::string error = RunError("a");
    EXPECT_NE(error.find("script/test.script(1): Thread 'a': runaway loop error"), std::string::npos) << error;
    EXPECT_EQ(TestHost().common.Output().rfind("script/test.script : c\n"
                                               "script/test.script : b, line 2\n"
                                               "script/test.script : a, line 3\n"
                                               "<NO FUNCTION>\n", 0),
              0u)
        << TestHost().common.Output();
}

}  // namespace
