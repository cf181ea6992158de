// Expression registers: register entries read for built-in variables, both
// copy directions per type, what stops a binding from applying, re-binding,
// and the save record with a damaged save per rule.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "tests/ui/window/WindowFixture.h"

namespace {

// Every test works on one window, "w", at GUI time 1000, so the word time in an entry evaluates to
// 1000. A test adds entries through Entry(), evaluates them with EvalRegs() and then looks at the
// window's variables or at the bytes that Save() returns.
class RegisterSetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = AddWindow("w");
        gui.SetTime(1000);
    }
    // Reads a register entry as the definition reader does for a variable word.
    void Entry(const char* name, int type, zkWinVar* var, const std::string& text) {
        // The parser lives only for this call, so the register set can keep nothing that points
        // into it.
        zkParser src(text.c_str(), static_cast<int>(text.size()), "entry", GUI_LEXER_FLAGS);
        window->GetRegisterSet().AddReg(name, type, &src, window, var);
    }
    // Copies the bytes out, because the memory file and its buffer are gone on return.
    std::vector<char> Save() {
        zkFile_Memory file("save");
        window->GetRegisterSet().WriteToSaveGame(&file);
        return std::vector<char>(file.GetDataPtr(), file.GetDataPtr() + file.Length());
    }
    // Reads into the set that is already there, so a record is checked against the entries the
    // test added. The result tells whether it was accepted.
    bool Restore(const std::vector<char>& bytes) {
        zkFile_Memory file("load", bytes.data(), static_cast<int>(bytes.size()));
        return window->GetRegisterSet().ReadFromSaveGame(&file);
    }
    zkWindow* window = nullptr;
};

TEST_F(RegisterSetTest, EntriesDriveTheirVariableByType) {
    auto* maxChars = new zkWinInt;
    window->AddDefinedVar(maxChars);
    auto* scale = new zkWinVec2;
    window->AddDefinedVar(scale);
    // One entry holds an expression per component, separated by commas. With time at 1000 they
    // give 1000 / 100 = 10, 2 * 3 = 6, 100 - 1 = 99 and 4.
    Entry("rect", RegType_Rect, &window->rect, "time / 100, 2 * 3, 100 - 1, (4)");
    // A comparison yields a number: 1000 > 500 gives 1 for the last component.
    Entry("forecolor", RegType_Vec4, &window->foreColor, "1, 0.5, 0, time > 500");
    Entry("textscale", RegType_Float, &window->textScale, "0.25 * 2");
    // The value is -2.7. Truncation gives -2, where rounding down would give -3, so the sign
    // matters to this check.
    Entry("maxchars", RegType_Int, maxChars, "0 - 2.7");
    Entry("scale", RegType_Vec2, scale, "3, 4");
    // 0.5 has to count as true, so the value can't pass through an integer on its way to the bool.
    Entry("noevents", RegType_Bool, &window->noEvents, "0.5");
    auto* huge = new zkWinInt;
    window->AddDefinedVar(huge);
    Entry("itemheight", RegType_Int, huge, "1e20");
    window->EvalRegs(-1, true);
    EXPECT_STREQ(window->rect.GetText(), "10 6 99 4");
    EXPECT_STREQ(window->foreColor.GetText(), "1 0.5 0 1");
    EXPECT_FLOAT_EQ(static_cast<float>(window->textScale), 0.5f);
    EXPECT_EQ(static_cast<int>(*maxChars), -2);  // toward zero
    EXPECT_STREQ(scale->GetText(), "3 4");
    EXPECT_TRUE(window->noEvents);
    EXPECT_EQ(static_cast<int>(*huge), 2147483647);  // the range's end, not an undefined cast
}

TEST_F(RegisterSetTest, BoolEntriesTreatNaNAsTrue) {
    auto* nanVar = new zkWinFloat;
    // The name lets the entry text "nan" below find this variable, which is how a NaN gets into an
    // expression.
    nanVar->SetName("nan");
    *nanVar = std::nanf("");
    window->AddDefinedVar(nanVar);
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"0.5", true}, {"0.0", false}, {"nan", true}, {"0 - 0", false}};
    for (const auto& c : cases) {
        // Starts from the opposite value, so a binding that writes nothing fails the check.
        window->visible = !c.expected;
        Entry("visible", RegType_Bool, &window->visible, c.text);
        window->EvalRegs(-1, true);
        EXPECT_EQ(static_cast<bool>(window->visible), c.expected) << c.text;
    }
    // The entries above rebound one binding.
    EXPECT_EQ(window->GetRegisterSet().Num(), 1);
}

TEST_F(RegisterSetTest, BoundTakenOverOrStringBindingsAreNotWritten) {
    gui.GetStateDict().Set("area", "1 2 3 4");
    // The rect now gets its value from the state key "area". The entry for it below must change
    // neither the rect nor the key.
    window->rect.Init("gui::area", window);
    Entry("rect", RegType_Rect, &window->rect, "10, 20, 30, 40");
    Entry("textscale", RegType_Float, &window->textScale, "2");
    // A string entry sets its text when it is read. Its binding stays disabled, so evaluations
    // pass over it.
    Entry("text", RegType_String, &window->text, "\"hello\"");
    window->EvalRegs(-1, true);
    EXPECT_STREQ(window->rect.GetText(), "1 2 3 4");
    EXPECT_STREQ(gui.GetStateDict().GetString("area"), "1 2 3 4");
    EXPECT_FLOAT_EQ(static_cast<float>(window->textScale), 2.0f);
    EXPECT_STREQ(window->text.GetText(), "hello");
    // Also shows that bindings are found without regard to case.
    EXPECT_FALSE(window->GetRegisterSet().FindReg("TEXT")->enabled);

    // A script setting the variable clears its flag; the expression stops.
    window->textScale.SetExprDriven(false);
    window->textScale = 7.0f;
    window->EvalRegs(-1, true);
    EXPECT_FLOAT_EQ(static_cast<float>(window->textScale), 7.0f);

    // A look-up with fix-up (scripts, expressions) disables the binding of that name.
    Entry("rotate", RegType_Float, &window->rotate, "45");
    // Finds the binding "rotate" although the case differs.
    window->LookupWinVar("ROTATE", true, nullptr);
    EXPECT_FALSE(window->GetRegisterSet().FindReg("rotate")->enabled);
    // With the "$" in front the word is not the binding's name, so "rect" stays enabled.
    window->LookupWinVar("$rect", true, nullptr);
    EXPECT_TRUE(window->GetRegisterSet().FindReg("rect")->enabled);
}

TEST_F(RegisterSetTest, ASecondEntryReplacesTheRegistersOfTheFirst) {
    Entry("textscale", RegType_Float, &window->textScale, "1");
    // The same name in another case, so this must rebind the first entry and not add a second.
    Entry("TextScale", RegType_Float, &window->textScale, "time");
    ASSERT_EQ(window->GetRegisterSet().Num(), 1);
    // Register 0 holds the time, and an entry that is just "time" refers to it directly.
    EXPECT_EQ(window->GetRegisterSet()[0]->regs[0], 0);
    window->EvalRegs(-1, true);
    // The value would still be 1 if the first entry's register had been kept.
    EXPECT_FLOAT_EQ(static_cast<float>(window->textScale), 1000.0f);
}

TEST_F(RegisterSetTest, SavesRoundTripIntoTheSameDefinition) {
    Entry("rect", RegType_Rect, &window->rect, "1, 2, 3, 4");
    Entry("visible", RegType_Bool, &window->visible, "1");
    // Switched off by hand so that the record holds one enabled and one disabled binding.
    window->GetRegisterSet().FindReg("visible")->enabled = false;
    window->EvalRegs(-1, true);
    const std::vector<char> saved = Save();
    // count, then per binding 1 + 2 + 4 + 8 + 4 + name + variable
    EXPECT_EQ(saved.size(), 4u + (19 + 4 + 17) + (19 + 7 + 2));

    // Both things are changed after saving, and nothing is evaluated after the load, so the old
    // values can only come from the record.
    window->rect = zkRectangle(9, 9, 9, 9);
    window->GetRegisterSet().FindReg("visible")->enabled = true;
    ASSERT_TRUE(Restore(saved));
    EXPECT_STREQ(window->rect.GetText(), "1 2 3 4");
    EXPECT_FALSE(window->GetRegisterSet().FindReg("visible")->enabled);
}

TEST_F(RegisterSetTest, ASaveThatDisagreesWithTheDefinitionIsRefused) {
    Entry("rect", RegType_Rect, &window->rect, "1, 2, 3, 4");
    const std::vector<char> good = Save();
    // A copy, not a reference, since it has to keep the state from before the loads.
    const zkRegister before = *window->GetRegisterSet()[0];
    // Offsets in the record: count 0, enabled 4, type 5, regCount 7,
    // regs 11, name length 19, name 23, variable 27.
    auto patched = [&](size_t offset, std::vector<unsigned char> bytes) {
        // Each case changes a fresh copy, so it breaks one rule only and keeps the record's
        // length.
        std::vector<char> copy = good;
        std::memcpy(copy.data() + offset, bytes.data(), bytes.size());
        return copy;
    };
    // Numbers are stored low byte first: {2, 0, 0, 0} claims two bindings where there is one,
    // {0x60, 0xea} is register 60000, and the name length becomes 2147483647. Type 4 is within the
    // range but is not this binding's type. The short record ends inside the rect's value.
    const struct {
        const char* rule;
        std::vector<char> bytes;
    } cases[] = {
        {"binding count", patched(0, {2, 0, 0, 0})},
        {"negative count", patched(0, {0xff, 0xff, 0xff, 0xff})},
        {"register type", patched(5, {4, 0})},
        {"type out of range", patched(5, {0x7f, 0x7f})},
        {"register count", patched(7, {0xff, 0xff, 0, 0})},
        {"register index", patched(11, {0x60, 0xea})},
        {"name length", patched(19, {0xff, 0xff, 0xff, 0x7f})},
        {"name", patched(23, {'x'})},
        {"cut short", std::vector<char>(good.begin(), good.end() - 3)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Restore(c.bytes)) << c.rule;
        // The cases share one window, so a refused load must leave the binding as it was, or later
        // cases would start from a damaged one.
        const zkRegister& after = *window->GetRegisterSet()[0];
        EXPECT_EQ(after.type, before.type) << c.rule;
        EXPECT_EQ(after.regCount, before.regCount) << c.rule;
        // Compares the whole array, including slots that a shorter binding would not use.
        EXPECT_EQ(std::memcmp(after.regs, before.regs, sizeof(before.regs)), 0) << c.rule;
    }
    // Still evaluates within the register array afterwards.
    window->EvalRegs(-1, true);
    EXPECT_STREQ(window->rect.GetText(), "1 2 3 4");
}

TEST_F(RegisterSetTest, ASaveCannotTurnAStringBindingOn) {
    Entry("text", RegType_String, &window->text, "hello");
    Entry("textscale", RegType_Float, &window->textScale, "1");  // so evaluations run
    std::vector<char> bytes = Save();
    // Byte 4 follows the four-byte count and belongs to the first binding, which is "text" because
    // it was added first.
    bytes[4] = 1;  // enabled
    EXPECT_FALSE(Restore(bytes));
    EXPECT_FALSE(window->GetRegisterSet()[0]->enabled);
    window->EvalRegs(-1, true);  // no "bad reg type" ending the program
    EXPECT_STREQ(window->text.GetText(), "hello");
}

}  // namespace
