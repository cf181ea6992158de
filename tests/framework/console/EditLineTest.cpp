/*
 * Drives a console edit line with simulated input and checks the text, cursor, scroll position,
 * completions and draw calls that result. Tests describe input as Step values, which Apply turns
 * into key and character events while the fixture's held-key set stands in for the modifier keys.
 * The line, the held keys and the overstrike mode outlive a single step, so a test that runs
 * several sequences has to reset them in between. The completion fixture adds three commands on
 * top of this, and the last tests compare recorded draw calls with exact coordinates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/console/EditLine.h"
#include "sys/clipboard/Clipboard.h"
#include "tests/framework/console/ConsoleFixture.h"

namespace {

// One input event: a character, or a key pressed with CTRL and/or SHIFT held.
struct Step {
    // TEXT sends a key-down and a character event for each byte, as real typing does. CHAR and KEY
    // send just one of the two, so a test can show which event an action hangs on.
    enum Kind { TEXT, CHAR, KEY } kind;
    std::string text;
    int code = 0;
    bool ctrl = false;
    bool shift = false;
};

Step Type(const std::string& text) {
    return {Step::TEXT, text};
}
Step Char(int code) {
    return {Step::CHAR, "", code};
}
Step Key(int code) {
    return {Step::KEY, "", code};
}
Step Ctrl(int code) {
    return {Step::KEY, "", code, true};
}
Step Shift(int code) {
    return {Step::KEY, "", code, false, true};
}

class EditLineTest : public ConsoleTestBase {
protected:
    void SetUp() override {
        ConsoleTestBase::SetUp();
        // Tests about scrolling set a narrower width; at 78 columns the short texts of the others
        // need no scrolling.
        line.SetWidth(78);
    }

    // The modifiers are in the held set before the event goes out, because the line is told only
    // the key code. The set is cleared again at the end, so a Ctrl step cannot turn the next plain
    // step into a Ctrl step.
    void Apply(const Step& step) {
        keys.held.clear();
        if (step.ctrl) {
            keys.held.insert(K_CTRL);
        }
        if (step.shift) {
            keys.held.insert(K_SHIFT);
        }
        switch (step.kind) {
            case Step::TEXT:
                // The cast keeps bytes above 127 positive where char is signed; without it they
                // would arrive as negative codes.
                for (char c : step.text) {
                    line.KeyDownEvent(static_cast<unsigned char>(c));
                    line.CharEvent(static_cast<unsigned char>(c));
                }
                break;
            case Step::CHAR:
                line.CharEvent(step.code);
                break;
            case Step::KEY:
                line.KeyDownEvent(step.code);
                break;
        }
        keys.held.clear();
    }

    zkEditLine line;
};

TEST_F(EditLineTest, KeySequencesGiveTextAndCursor) {
    // 255 characters fill the line: in insert mode one more is refused, while overstrike still
    // works because it does not lengthen the text.
    const std::string full(255, 'a');
    struct Case {
        const char* name;
        std::string clipboard;
        std::vector<Step> steps;
        std::string text;
        int cursor;
    };
    // Each case starts from an empty line in insert mode. In the first ctrl-left case the cursor
    // goes from 5 to 4 with the plain arrow, then to 3, the start of "cd"; a second ctrl-left
    // skips the blank and "ab" and ends at 0. Ctrl-right goes from 0 over "ab" and both blanks to
    // 4.
    const std::vector<Case> cases = {
        {"typing", "", {Type("abc")}, "abc", 3},
        {"insert in the middle", "", {Type("abc"), Key(K_LEFTARROW), Key(K_LEFTARROW), Type("X")},
         "aXbc", 2},
        {"backspace", "", {Type("abc"), Char(K_BACKSPACE)}, "ab", 2},
        {"ctrl-h is backspace", "", {Type("abc"), Char(EDIT_CHAR_CTRL_H)}, "ab", 2},
        {"backspace at the start", "", {Type("abc"), Key(K_HOME), Char(K_BACKSPACE)}, "abc", 0},
        {"delete at the cursor", "", {Type("abc"), Key(K_HOME), Key(K_DEL)}, "bc", 0},
        {"delete at the end", "", {Type("abc"), Key(K_DEL)}, "abc", 3},
        {"overstrike replaces", "", {Type("abc"), Key(K_LEFTARROW), Key(K_INS), Type("X")},
         "abX", 3},
        {"overstrike at the end appends", "", {Key(K_INS), Type("ab")}, "ab", 2},
        {"right arrow stops at the end", "", {Type("ab"), Key(K_RIGHTARROW)}, "ab", 2},
        {"left arrow stops at the start", "", {Type("ab"), Key(K_HOME), Key(K_LEFTARROW)}, "ab", 0},
        {"ctrl-left to the start of the word", "",
         {Type("ab cd"), Key(K_LEFTARROW), Ctrl(K_LEFTARROW)}, "ab cd", 3},
        {"ctrl-left twice to the first word", "",
         {Type("ab cd"), Key(K_LEFTARROW), Ctrl(K_LEFTARROW), Ctrl(K_LEFTARROW)},
         "ab cd", 0},
        {"ctrl-right over the word and its blanks", "",
         {Type("ab  cd"), Key(K_HOME), Ctrl(K_RIGHTARROW)}, "ab  cd", 4},
        {"home and end", "", {Type("abc"), Key(K_HOME), Key(K_END)}, "abc", 3},
        {"ctrl-a and ctrl-e keys", "", {Type("abc"), Ctrl('a')}, "abc", 0},
        {"ctrl-e key", "", {Type("abc"), Ctrl('a'), Ctrl('e')}, "abc", 3},
        {"ctrl-a and ctrl-e characters", "", {Type("abc"), Char(EDIT_CHAR_CTRL_A)}, "abc", 0},
        {"ctrl-e character", "", {Type("abc"), Char(EDIT_CHAR_CTRL_A), Char(EDIT_CHAR_CTRL_E)}, "abc", 3},
        {"ctrl-c clears", "", {Type("abc"), Char(EDIT_CHAR_CTRL_C)}, "", 0},
        {"other control characters are ignored", "", {Type("ab"), Char(7), Char(27)}, "ab", 2},
        {"modifier keys do nothing", "",
         {Type("ab"), Key(K_SHIFT), Key(K_CTRL), Key(K_ALT), Key(K_CAPSLOCK)},
         "ab", 2},
        {"a full line takes no more in insert mode", "", {Type(full), Type("b")}, full, 255},
        {"a full line can be overstruck", "", {Type(full), Key(K_HOME), Key(K_INS), Type("b")},
         "b" + full.substr(1), 1},
        {"ctrl-v pastes up to the line break", "one two\nthree", {Type("x"), Char(EDIT_CHAR_CTRL_V)}, "xone two", 8},
        {"shift-insert pastes", "pasted", {Shift(K_INS)}, "pasted", 6},
        {"shift-keypad-insert pastes", "kp", {Shift(K_KP_INS)}, "kp", 2},
    };
    for (const Case& c : cases) {
        // All cases share one line object, so text, mode and clipboard are set anew each time. A
        // case that pressed INS would otherwise leave overstrike on for the next one.
        line.Clear();
        keys.SetOverstrikeMode(false);
        Sys_CopyToClipboard(c.clipboard.c_str());
        for (const Step& step : c.steps) {
            Apply(step);
        }
        // The std::string on one side makes this a comparison of contents, not of pointers; where
        // both sides are C strings the tests use EXPECT_STREQ.
        EXPECT_EQ(line.GetBuffer(), c.text) << c.name;
        EXPECT_EQ(line.GetCursor(), c.cursor) << c.name;
    }
}

// Character codes come from event journals too, which a file can hold
// anything in: a code the line's bytes cannot hold is no character.
TEST_F(EditLineTest, CodesBeyondAByteAreIgnored) {
    Apply(Type("ab"));
    // Cutting these codes down to a byte would give wrong input: 0x161 would become 0x61, the
    // letter 'a', and 256 would become a zero that ends the string.
    for (int code : {256, 0x161, 0x10000, 1 << 30}) {
        Apply(Char(code));
        ASSERT_STREQ(line.GetBuffer(), "ab") << code;
        ASSERT_EQ(line.GetCursor(), 2) << code;
    }
    Apply(Char(K_BACKSPACE));
    // 255 is the largest code that fits in a byte, so it must still be stored. The backspace first
    // shortens "ab" to "a", which puts the new byte at index 1.
    Apply(Char(255));
    EXPECT_STREQ(line.GetBuffer(), "a\xff");
    EXPECT_EQ(line.GetCursor(), 2);
}

TEST_F(EditLineTest, ScrollFollowsTheCursorPastTheWidth) {
    line.SetWidth(8);
    Apply(Type("0123456789"));
    // The cursor after ten characters is at 10, and 10 - 8 + 1 = 3 is the smallest scroll that
    // leaves it a column of its own at the right edge.
    EXPECT_EQ(line.GetScroll(), 3);
    Apply(Key(K_HOME));
    EXPECT_EQ(line.GetScroll(), 0);
    Apply(Key(K_END));
    EXPECT_EQ(line.GetScroll(), 3);
}

// Text put in whole (a recalled history line, a completion) scrolls like the
// END key, so the cursor at its end stays on the line.
TEST_F(EditLineTest, TextPutInWholeScrollsToTheCursor) {
    line.SetWidth(8);
    line.SetBuffer("0123456789");
    EXPECT_EQ(line.GetCursor(), 10);
    EXPECT_EQ(line.GetScroll(), 3);
    // A shorter text must also undo the old scroll: with the cursor at 4, everything fits into 8
    // columns again.
    line.SetBuffer("0123");
    EXPECT_EQ(line.GetScroll(), 0);
}

void ListCmds_f(const zkCmdArgs&) {}

// The callback is given whole command lines, not bare arguments, since they are matched against
// everything typed so far.
void CompleteExecFiles(const zkCmdArgs&, argCompletionCallback_t callback) {
    callback("qqexec alpha.cfg");
    callback("qqexec beta.cfg");
}

class EditLineCompletion : public EditLineTest {
protected:
    void SetUp() override {
        EditLineTest::SetUp();
        // The first two names share "qqlist" and then differ, which gives an ambiguous completion.
        // Only the third has an argument completer. The handler does nothing, as the commands are
        // completed here but not run.
        commands->AddCommand("qqlistCmds", ListCmds_f, CMD_FL_SYSTEM, "");
        commands->AddCommand("qqlistVars", ListCmds_f, CMD_FL_SYSTEM, "");
        commands->AddCommand("qqexec", ListCmds_f, CMD_FL_SYSTEM, "", CompleteExecFiles);
    }
};

TEST_F(EditLineCompletion, TabCompletesTheSharedPrefixListsAndCycles) {
    // The capitals show that matching ignores case and that the completed text takes the spelling
    // of the registered name.
    Apply(Type("qqLI"));
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "qqlist");
    EXPECT_EQ(line.GetCursor(), 6);
    EXPECT_EQ(line.GetKeptLength(), 6);
    EXPECT_TRUE(Printed("]qqlist"));
    EXPECT_TRUE(Printed("    qqlistCmds"));
    EXPECT_TRUE(Printed("    qqlistVars"));

    // The first call stopped at the shared prefix; further calls put one full match at a time into
    // the line. With two matches the third of these calls is back at the first. Which match comes
    // first is left open.
    line.Complete();
    const std::string first = line.GetBuffer();
    line.Complete();
    const std::string second = line.GetBuffer();
    line.Complete();
    EXPECT_EQ(line.GetBuffer(), first);
    EXPECT_NE(first, second);
    for (const std::string& shown : {first, second}) {
        EXPECT_TRUE(shown == "qqlistCmds" || shown == "qqlistVars") << shown;
    }
    // The user's part stays marked, so the console highlights the rest.
    EXPECT_EQ(line.GetKeptLength(), 6);
    // The cursor stays behind the kept part while matches are shown, and that is why the next
    // typed character replaces the tail.
    EXPECT_EQ(line.GetCursor(), 6);
}

TEST_F(EditLineCompletion, TypingAfterCyclingDropsTheShownTailAndEndKeepsIt) {
    Apply(Type("qqli"));
    line.Complete();
    line.Complete();
    // The shown match ends after the kept "qqlist", so "x" follows those six characters and the
    // rest of the match is gone.
    Apply(Type("x"));
    EXPECT_STREQ(line.GetBuffer(), "qqlistx");

    line.Clear();
    Apply(Type("qqli"));
    line.Complete();
    line.Complete();
    const std::string shown = line.GetBuffer();
    // END moves the cursor behind the shown match and so accepts it; the "x" is then appended to
    // the full name.
    Apply(Key(K_END));
    Apply(Type("x"));
    EXPECT_EQ(line.GetBuffer(), shown + "x");
}

TEST_F(EditLineCompletion, ACompleteCommandListsItsArguments) {
    // The name is already complete, so the blank is added and the argument list printed in the
    // same call. The two arguments share nothing after the blank, and completion stays active for
    // cycling.
    Apply(Type("qqexec"));
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "qqexec ");
    EXPECT_TRUE(line.IsCompleting());
    EXPECT_TRUE(Printed("]qqexec "));
    EXPECT_TRUE(Printed("    qqexec alpha.cfg"));
    EXPECT_TRUE(Printed("    qqexec beta.cfg"));

    line.Clear();
    // Only one argument starts with "al", so it is filled in whole and there is nothing left to
    // cycle through.
    Apply(Type("qqexec al"));
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "qqexec alpha.cfg");
    EXPECT_FALSE(line.IsCompleting());
}

TEST_F(EditLineCompletion, AUniqueNameWithoutArgumentsGetsABlank) {
    Apply(Type("qqlistcm"));
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "qqlistCmds ");
    // Ten letters and the added blank put the cursor at 11.
    EXPECT_EQ(line.GetCursor(), 11);
    EXPECT_FALSE(line.IsCompleting());
}

TEST_F(EditLineCompletion, ALongCompletionScrollsToTheCursor) {
    line.SetWidth(8);
    Apply(Type("qqexec al"));
    // Nine characters in 8 columns scroll by 9 - 8 + 1 = 2. After completion the cursor is at 16,
    // which gives 16 - 8 + 1 = 9.
    EXPECT_EQ(line.GetScroll(), 2);
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "qqexec alpha.cfg");
    EXPECT_EQ(line.GetCursor(), 16);
    EXPECT_EQ(line.GetScroll(), 9);
}

TEST_F(EditLineCompletion, NothingToCompleteChangesNothing) {
    // Neither an empty line nor an unknown name may alter the text or print a list.
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "");
    Apply(Type("zzznothing"));
    line.Complete();
    EXPECT_STREQ(line.GetBuffer(), "zzznothing");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(EditLineTest, DrawsTheVisiblePartAndABlinkingCursor) {
    Apply(Type("abc"));
    // The blink is taken from this global tic counter, so it is fixed before each draw and put
    // back to 0 for later tests.
    com_ticNumber = 0;
    line.Draw(16.0f, 100.0f, 8.0f * 78.0f, true, nullptr);
    // The six calls are a colour, three glyphs, a colour and the cursor. Glyphs lie in a 16 by 16
    // grid: 'a' is 97 = 6 * 16 + 1, so its left edge is 1/16 = 0.0625 and its top 6/16 = 0.375.
    // The cursor is drawn at x = 16 + 3 * 8 = 40.
    ASSERT_EQ(render.calls.size(), 6u);
    EXPECT_EQ(render.calls[0], "color 1 1 1 1");
    EXPECT_EQ(render.calls[1], "pic 16 100 8 16 0.0625 0.375 0.125 0.4375 -");   // 'a'
    EXPECT_EQ(render.calls[4], "color 1 1 1 1");
    EXPECT_EQ(render.calls[5], "pic 40 100 8 16 0.625 0 0.6875 0.0625 -");      // cursor glyph 10 at 3

    render.calls.clear();
    com_ticNumber = 16;
    line.Draw(16.0f, 100.0f, 8.0f * 78.0f, true, nullptr);
    // Only the cursor picture is missing; the colour call before it still comes.
    EXPECT_EQ(render.calls.size(), 5u);  // the cursor is off every other 16 tics
    com_ticNumber = 0;
}

TEST_F(EditLineTest, AVisiblePartOfTheWholeBufferIsARecoverableError) {
    // The width is larger than the full line of 255 characters, so no scrolling shortens the part
    // to draw, and Draw must throw instead of going on.
    line.SetWidth(300);
    Apply(Type(std::string(255, 'a')));
    EXPECT_THROW(line.Draw(0.0f, 0.0f, 0.0f, false, nullptr), zkException);
}

}  // namespace
