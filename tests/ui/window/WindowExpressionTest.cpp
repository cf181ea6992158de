// Window expressions: grouping and priorities, every opcode, shared
// constants, variable and table terms, division by zero, conditionals, the
// operation limit and when evaluation re-runs.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/ui/window/WindowFixture.h"

namespace {

// Expressions are compiled from text into operations and registers of a window, then evaluated,
// and the resulting number is compared. Parsing returns the register that will hold the result,
// and EvalRegs fills the registers and reads that one. Register 0 is the time, which is why the
// clock is set to a value that is easy to recognise. Names that are not known at parse time need a
// FixupParms between the two steps.
class WindowExpressionTest : public WindowTest {
protected:
    // The base setup has to come first, as it makes the desktop that AddWindow hangs the window
    // under. The state values are texts, "12" and "0", which expressions read as numbers.
    void SetUp() override {
        WindowTest::SetUp();
        window = AddWindow("w");
        gui.SetTime(2500);
        gui.GetStateDict().Set("score", "12");
        gui.GetStateDict().Set("zero", "0");
    }
    zkWindow* window = nullptr;
};

TEST_F(WindowExpressionTest, OperatorsOfOnePriorityGroupFromTheRight) {
    // Both sides of a modulo are cut to integers, so 7.9 % 3 is 7 % 3 = 1, and the result takes
    // the sign of the left side, as in -7 % 3 = -1. Logic and comparisons give 1 or 0, so 0 || 2
    // is 1 and not 2. In the last row the false value is (12 - 2) * 2 = 20.
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"1 - 2 - 3", 2.0f},  // 1 - (2 - 3)
        {"8 / 4 / 2", 4.0f},  // 8 / (4 / 2)
        {"8 - 4 - 2", 6.0f},
        {"2 * 3 + 4", 10.0f},
        {"(1 - 2) - 3", -4.0f},
        {"7 % 0", 0.0f},  // modulo 1
        {"7.9 % 3", 1.0f},
        {"-7 % 3", -1.0f},
        {"1e20 % 7", 1.0f},            // the integer range's top, 2147483647
        {"-2147483648 % -1", 0.0f},  // would overflow as integers
        {"3 > 2", 1.0f},  {"2 >= 3", 0.0f}, {"2 < 3", 1.0f},  {"3 <= 3", 1.0f},
        {"3 == 3", 1.0f}, {"3 != 3", 0.0f}, {"1 && 0", 0.0f}, {"0 || 2", 1.0f},
        {"1 + 1 > 1 && 0 < 1", 1.0f},
        {"time", 2500.0f},
        {"TIME / 100", 25.0f},
        {"-5", -5.0f},
        {"- 5", -5.0f},
        {".", 0.0f},
        {"\"gui::score\" + 1", 13.0f},  // state names are quoted: "::" is punctuation
        {"ramp[0.5] + 1", 6.0f},  // halfway between 0 and 10
        {"ramp[1.5]", 10.0f},  // clamped
        {"1 ? 7 : 9", 7.0f},
        {"0 ? 7 : 9", 9.0f},
        {"\"gui::zero\" ? 7", 0.0f},  // no ":": the false value is 0
        {"1 ? 7", 7.0f},
        // A computed false value is ready before the choice reads it.
        {"0 ? 1 : 2 + 3", 5.0f},
        {"0 ? 1 : 2 * 3 + 1", 7.0f},
        {"1 ? 1 : 2 + 3", 1.0f},
        {"1 ? 2 + 3 : 4 * 5", 5.0f},
        {"\"gui::zero\" ? 1 : (\"gui::score\" - 2) * 2", 20.0f},
    };
    for (const auto& c : cases) {
        // Each row has to compile and run without a warning, so those of an earlier row must not
        // linger. This holds for 7 % 0 too, unlike a division by zero.
        TestHost().common.Clear();
        EXPECT_FLOAT_EQ(Evaluate(window, c.text), c.expected) << c.text;
        EXPECT_TRUE(TestHost().common.warnings.empty()) << c.text << ": " << TestHost().common.Output();
    }
}

TEST_F(WindowExpressionTest, DivisionByZeroGivesTheDividendWithOneWarningPerEvaluation) {
    // Text and parser are gone when this returns. The compiled expression belongs to the window
    // and can be evaluated again from the register alone.
    const int reg = [&] {
        const std::string text = "\"gui::score\" / \"gui::zero\"";
        zkParser src(text.c_str(), static_cast<int>(text.size()), "e", GUI_LEXER_FLAGS);
        return window->ParseExpression(&src);
    }();
    EXPECT_EQ(window->EvalRegs(reg, true), 12.0f);
    EXPECT_EQ(CountWarnings("Divide by zero in window 'w' in guis/test.gui"), 1);
    window->EvalRegs(reg, true);
    // The warnings are not cleared after the first run, so the count goes from 1 to 2: the second
    // run warns again although nothing was parsed anew.
    EXPECT_EQ(CountWarnings("Divide by zero"), 2);
}

TEST_F(WindowExpressionTest, BadTermsWarnAndReadTheTime) {
    auto* area = new zkWinRectangle;
    area->SetName("area");
    // The variable is there before parsing, so the name is found and refused for its type. An
    // unknown name would be left for the fixup without this warning.
    window->AddDefinedVar(area);
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"- name", "Bad negative number 'name'"},
        {"area", "Var expression not vec4, float or int 'area'"},
    };
    for (const auto& c : cases) {
        TestHost().common.Clear();
        zkParser src(c.text, static_cast<int>(std::strlen(c.text)), "e", GUI_LEXER_FLAGS);
        // A term that cannot be used yields register 0, which is the time, so a caller always gets
        // a register it can read.
        EXPECT_EQ(window->ParseExpression(&src), 0) << c.text;
        EXPECT_TRUE(Warned(c.warning)) << c.text;
    }
}

TEST_F(WindowExpressionTest, ConstantsAreSharedByValueButNeverForNaN) {
    // The window is fresh, so the first constant takes register 1 and the next new value register
    // 2. Another constant asked for before this would shift both numbers.
    const int zero = window->expressionConstant(0.0f);
    EXPECT_EQ(zero, 1);  // register 0 is the time
    EXPECT_EQ(window->GetConstantRegister(0), -9999999.0f);
    // -0.0 compares equal to 0.0 and gets the same register. NaN is not equal even to itself, so
    // each request below takes a new one.
    EXPECT_EQ(window->expressionConstant(-0.0f), zero);
    EXPECT_EQ(window->expressionConstant(2.0f), 2);
    EXPECT_EQ(window->expressionConstant(2.0f), 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(window->expressionConstant(nan), window->expressionConstant(nan));
    // Temporaries are never shared as constants.
    const int temporary = window->expressionTemporary();
    EXPECT_NE(window->expressionConstant(0.0f), temporary);
}

TEST_F(WindowExpressionTest, VariableTermsReadByClassAndKeepTheirValues) {
    auto* level = new zkWinFloat;
    level->SetName("level");
    *level = 2.5f;
    window->AddDefinedVar(level);
    // Four different components, so reading the wrong one gives a different number.
    window->backColor = zkVec4(0.1f, 0.2f, 0.3f, 0.4f);
    window->text = "42.5";
    window->itemHeight = 9;
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"level * 2", 5.0f},
        {"backcolor[2]", 0.3f},
        {"backcolor[7]", 0.1f},  // outside 0..3: the float view
        {"backcolor", 0.1f},     // no index reads register 0, the time, which is not a component
        {"text", 42.5f},
        {"itemheight", 9.0f},
        {"visible", 1.0f},
        {"menu::nothing", 0.0f},  // never resolves
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Evaluate(window, c.text), c.expected) << c.text;
    }
    // Terms only read: after all the compiling, fixing up and evaluating above, the variables
    // still hold what was put in.
    EXPECT_EQ(static_cast<float>(*level), 2.5f);
    EXPECT_STREQ(window->text.GetText(), "42.5");
    EXPECT_TRUE(window->visible);
}

TEST_F(WindowExpressionTest, NamesUnknownWhileReadingResolveAtFixup) {
    // The length is given by hand and has to match the text, here 9 characters.
    zkParser src("later + 1", 9, "e", GUI_LEXER_FLAGS);
    const int reg = window->ParseExpression(&src);
    ASSERT_EQ(window->GetExpressionOp(0).b, EXPR_UNRESOLVED_NAME);
    EXPECT_EQ(window->EvalRegs(reg, true), 1.0f);  // skipped until resolved
    auto* later = new zkWinFloat;
    later->SetName("later");
    *later = 4.0f;
    window->AddDefinedVar(later);
    // The fixup starts at the desktop and reaches the window as its child. It has to follow
    // AddDefinedVar, or the name would still be unknown; afterwards the sum is 4 + 1 = 5 in the
    // same register, without parsing again.
    desktop->FixupParms();
    EXPECT_EQ(window->GetExpressionOp(0).b, EXPR_NO_INDEX);
    EXPECT_EQ(window->EvalRegs(reg, true), 5.0f);
}

TEST_F(WindowExpressionTest, TheOperationAfterTheLastIsRefusedAndTheFirstKept) {
    std::string text = "1";
    // The loop includes the limit, so there is one addition more than fits, and exactly one is
    // refused.
    for (int i = 0; i <= zkWindow::MAX_EXPRESSION_OPS; i++) {
        text += " + time";
    }
    zkParser src(text.c_str(), static_cast<int>(text.size()), "e", GUI_LEXER_FLAGS);
    window->ParseExpression(&src);
    EXPECT_EQ(window->ExpressionOpCount(), zkWindow::MAX_EXPRESSION_OPS);
    EXPECT_EQ(CountWarnings("expressionOp: gui guis/test.gui hit MAX_EXPRESSION_OPS"), 1);
    // Grouped from the right, the innermost addition was compiled first.
    EXPECT_EQ(window->GetExpressionOp(0).opcode, EXPR_ADD);
    // The innermost addition is the "time + time" at the end of the text, so its left operand is
    // register 0. The refused one is the outermost, "1 + ...".
    EXPECT_EQ(window->GetExpressionOp(0).a, 0);
}

TEST_F(WindowExpressionTest, EvalRegsReevaluatesOnlyWhenAskedOrAnotherWindowRan) {
    auto* counter = new zkWinFloat;
    counter->SetName("counter");
    window->AddDefinedVar(counter);
    zkParser src("counter + time", 14, "e", GUI_LEXER_FLAGS);
    const int reg = window->ParseExpression(&src);
    // No window has been evaluated since the setup reset the shared state, so even this call
    // without force computes: 0 + 2500.
    EXPECT_EQ(window->EvalRegs(reg, false), 2500.0f);
    *counter = 1.0f;
    EXPECT_EQ(window->EvalRegs(reg, false), 2500.0f);  // same window: no re-run
    EXPECT_EQ(window->EvalRegs(reg, true), 2501.0f);
    *counter = 2.0f;
    zkWindow* other = AddWindow("other");
    // Register -1 asks for no result; the call is there to make the other window the last one
    // evaluated. After that an unforced call on the first window computes afresh and sees the 2,
    // giving 2502.
    other->EvalRegs(-1, true);
    EXPECT_EQ(zkWindow::LastEvaluated(), other);
    EXPECT_EQ(window->EvalRegs(reg, false), 2502.0f);
    // The first index past the registers reads as 0 and not as whatever lies beyond them.
    EXPECT_EQ(window->EvalRegs(zkWindow::MAX_EXPRESSION_REGISTERS, false), 0.0f);
}

}  // namespace
