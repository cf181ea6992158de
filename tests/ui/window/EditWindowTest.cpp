// Edit windows: typing with its limits and filters, insert and overtype,
// caret moves, the password mask, cvar ties, and the shared edit buffer's
// bounds when texts change from outside.

#include <string>

#include "tests/ui/window/WidgetFixture.h"
#include "ui/EditWindow.h"
#include "ui/GuiCanvas.h"
#include "ui/SliderWindow.h"

namespace {

// The tests type into one edit window and check its text, caret index, scroll position and cvar.
// Characters and backspace go in as character events through Type, while arrows, Home, End, Ins
// and Enter go in as key presses. Overtype mode belongs to the canvas and is shared by all edit
// windows, so Open switches it off before each case. Gaining focus puts the caret at the end of
// the text, and tests that assign the text directly call GainFocus again for that reason. The
// onMaxChars script marks the state key "full", and onEnter returns the command "entered".
class EditWindowTest : public WidgetTest {
protected:
    zkEditWindow* Edit(const char* name = "E") { return Widget<zkEditWindow>(name); }
    void Open(const std::string& settings, const std::string& more = "") {
        ASSERT_TRUE(LoadFresh("windowDef Desktop { rect 0,0,640,480\n"
                              "  editDef E { rect 0,0,202,42 textscale 0.25 " + settings + "\n"
                              "    onMaxChars { set \"gui::full\" \"1\" ; }\n"
                              "    onEnter { set \"cmd\" \"entered\" ; }\n"
                              "  }\n" + more +
                              "}\n"));
        canvas.overtypeMode = false;
        Focus("E");
    }
    const char* Text(const char* name = "E") { return Edit(name)->text.GetText(); }
    void TypeText(const std::string& typed) {
        // The cast keeps bytes above 127 from turning into negative character codes where char is
        // signed.
        for (char c : typed) {
            Type(static_cast<unsigned char>(c));
        }
    }
};

TEST_F(EditWindowTest, TypingStopsAtMaxCharsAndOvertypeReplaces) {
    Open("maxchars 5 text \"abcde\"");
    EXPECT_EQ(Edit()->CaretIndex(), 5);
    Type('f');
    EXPECT_STREQ(Text(), "abcde");
    EXPECT_STREQ(State("full"), "1");

    // Three steps bring the caret from 5 to 2, in front of the c. Overtyping is allowed in a full
    // text because the length does not grow: X replaces c and the caret moves on to 3.
    Press(K_LEFTARROW);
    Press(K_LEFTARROW);
    Press(K_LEFTARROW);
    Press(K_INS);
    EXPECT_TRUE(canvas.overtypeMode);
    Type('X');
    EXPECT_STREQ(Text(), "abXde");
    EXPECT_EQ(Edit()->CaretIndex(), 3);
}

TEST_F(EditWindowTest, NumericFieldsTakeOnlyDigitsAndPoints) {
    Open("numeric 1");
    // The letters and the minus are filtered out one by one, which leaves "12.5"; a numeric field
    // cannot take a sign.
    TypeText("1a-2.5x");
    EXPECT_STREQ(Text(), "12.5");
    Type(K_BACKSPACE);
    EXPECT_STREQ(Text(), "12.");
    EXPECT_STREQ(Press(K_ENTER), "entered");
}

TEST_F(EditWindowTest, AReleaseRunsOnlyItsReleaseScriptAndLeavesTheText) {
    const struct {
        int key;
        const char* script;
    } releases[] = {
        {'a', "action"}, {K_BACKSPACE, "action"}, {K_LEFTARROW, "action"}, {K_ENTER, "enter"}, {K_KP_ENTER, "enter"},
    };
    for (const auto& r : releases) {
        Open("text \"ab\"\n"
             "    onActionRelease { set \"gui::released\" \"action\" ; }\n"
             "    onEnterRelease { set \"gui::released\" \"enter\" ; }");
        // Clearing the state removes the mark of the row before, which would otherwise hide a
        // script that did not run.
        gui.GetStateDict().Clear();
        Release(r.key);
        EXPECT_STREQ(State("released"), r.script) << r.key;
        EXPECT_STREQ(Text(), "ab") << r.key;
        EXPECT_EQ(Edit()->CaretIndex(), 2) << r.key;
    }
}

TEST_F(EditWindowTest, InsTogglesOvertypeForEveryEditWindow) {
    Open("text \"abc\"", "  editDef Other { rect 0,50,202,42 text \"xyz\" }\n");
    Press(K_INS);
    Focus("Other");
    Press(K_HOME);
    // Ins was pressed in the first window, yet Q replaces the x in the second. After Ins is
    // pressed again, R is inserted at index 1.
    Type('Q');
    EXPECT_STREQ(Text("Other"), "Qyz");
    Press(K_INS);
    Type('R');
    EXPECT_STREQ(Text("Other"), "QRyz");
}

TEST_F(EditWindowTest, CtrlArrowsMoveByWords) {
    Open("text \"one two\"");
    keys.held.insert(K_CTRL);
    // The caret stops at the starts of words: from the end at 7 to the t at 4, then to 0. Going
    // right it skips the space as well and lands on 4, not 3.
    Press(K_LEFTARROW);
    EXPECT_EQ(Edit()->CaretIndex(), 4);
    Press(K_LEFTARROW);
    EXPECT_EQ(Edit()->CaretIndex(), 0);
    Press(K_RIGHTARROW);
    EXPECT_EQ(Edit()->CaretIndex(), 4);
    Press(K_HOME);
    EXPECT_EQ(Edit()->CaretIndex(), 0);
    Press(K_END);
    EXPECT_EQ(Edit()->CaretIndex(), 7);
}

TEST_F(EditWindowTest, APasswordShowsOneStarPerByte) {
    // The colour code ^1 counts as two ordinary bytes here, so the five bytes give five stars. If
    // it were applied as a colour, only three would show.
    Open("text \"a^1bc\" password 1");
    // Without the focus no caret is drawn, so the drawn text holds the stars alone.
    Win("E")->ClearFlag(WINFLAG_HAS_FOCUS);
    render.quads.clear();
    Draw();
    EXPECT_EQ(DrawnText(), "*****");
}

TEST_F(EditWindowTest, ASingleLineScrollsToKeepTheCaretInside) {
    Open("maxchars 100");
    // The widths are measured from the loaded font, so the expected scroll does not depend on a
    // particular glyph size.
    const int glyph = canvas.MeasureText("a", 0.25f, -1);
    const int widest = canvas.WidestGlyph(0.25f);
    ASSERT_GT(glyph, 0);
    const std::string typed(40, 'a');
    TypeText(typed);
    // The caret stays one widest glyph inside the 200-unit text area.
    EXPECT_EQ(Edit()->ScrollX(), widest + 40 * glyph - 200);
    Press(K_HOME);
    EXPECT_EQ(Edit()->ScrollX(), 0);
}

// A text area of 200.5 units: the caret needs the scroll that keeps it inside the half unit too.
TEST_F(EditWindowTest, AFractionalTextAreaScrollsByTheWholeUnitsThatKeepTheCaretInside) {
    Open("maxchars 100 rect 0,0,202.5,42");
    const int glyph = canvas.MeasureText("a", 0.25f, -1);
    const int widest = canvas.WidestGlyph(0.25f);
    ASSERT_GT(glyph, 0);
    ASSERT_GT(widest + 40 * glyph, 201) << "forty glyphs overflow the area";
    TypeText(std::string(40, 'a'));
    EXPECT_EQ(Edit()->ScrollX(), widest + 40 * glyph - 201);
}

TEST_F(EditWindowTest, LiveCvarFollowsTypingAndIsCappedByCvarMax) {
    cvars->SetString("ui_testRate", "10");
    Open("cvar \"ui_testRate\" cvarMax 500");
    gui.Activate(true, 0);
    EXPECT_STREQ(Text(), "10");
    // The text has just been read from the cvar, so the caret is moved behind it before typing.
    Press(K_END);
    Type('0');
    EXPECT_STREQ(cvars->GetString("ui_testRate"), "100");
    // The text now reads as 1000, above the cvarMax of 500, so the cvar gets 500.
    Type('0');
    EXPECT_STREQ(cvars->GetString("ui_testRate"), "500");
}

TEST_F(EditWindowTest, WithoutLiveUpdateOnlyTheExactGroupWritesTheCvar) {
    cvars->SetString("ui_testName", "old");
    Open("cvar \"ui_testName\" liveUpdate 0 cvarGroup \"player\"");
    gui.Activate(true, 0);
    Press(K_END);
    Type('s');
    EXPECT_STREQ(cvars->GetString("ui_testName"), "old");
    // The group name is compared with its case, so "Player" does not write the cvar.
    gui.HandleNamedEvent("cvar write Player");
    EXPECT_STREQ(cvars->GetString("ui_testName"), "old");
    gui.HandleNamedEvent("cvar write player");
    EXPECT_STREQ(cvars->GetString("ui_testName"), "olds");
    cvars->SetString("ui_testName", "new");
    gui.HandleNamedEvent("cvar read player");
    EXPECT_STREQ(Text(), "new");
}

TEST_F(EditWindowTest, OvertypeNeverWritesPastTheEditBuffer) {
    // The limit is set to 5000 so that the edit buffer's own length, and not maxchars, is what
    // stops the typing.
    Open("maxchars 5000");
    const std::string full(zkEditWindow::MAX_EDIT_LENGTH, 'a');
    Edit()->text = full.c_str();
    Edit()->GainFocus();
    // With the caret at the end there is no byte to replace, so overtyping would append just as
    // inserting does. Both modes must refuse the byte and run onMaxChars.
    for (bool overtype : {false, true}) {
        canvas.overtypeMode = overtype;
        gui.SetStateString("full", "0");
        Type('b');
        EXPECT_EQ(Edit()->text.Length(), zkEditWindow::MAX_EDIT_LENGTH) << overtype;
        EXPECT_STREQ(State("full"), "1") << overtype;
    }
}

TEST_F(EditWindowTest, BackspaceInATextLongerThanMaxCharsEditsItAsIfItEndedThere) {
    const struct {
        int caret;
        const char* left;
        int caretAfter;
    } cases[] = {
        {3, "abde", 2},  // inside the limit: one byte goes, the tail past the limit too
        {5, "abcd", 4},  // at the limit
        {8, "abcd", 4},  // past it
    };
    for (const auto& c : cases) {
        Open("maxchars 5");
        Edit()->text = "abcdefgh";  // set from outside, as a cvar or state key does
        Edit()->GainFocus();
        keys.held.insert(K_CTRL);
        Press(K_HOME);
        // CTRL must be up again before the loop, or each right arrow would jump by a word instead
        // of one byte.
        keys.held.clear();
        for (int i = 0; i < c.caret; i++) {
            Press(K_RIGHTARROW);
        }
        ASSERT_EQ(Edit()->CaretIndex(), c.caret);
        Type(K_BACKSPACE);
        EXPECT_STREQ(Text(), c.left) << c.caret;
        EXPECT_EQ(Edit()->CaretIndex(), c.caretAfter) << c.caret;
    }
}

// A GUI file may give any number: a limit of none or below takes the default.
TEST_F(EditWindowTest, ALimitOfZeroOrBelowBecomesTen) {
    for (const char* limit : {"0", "-5"}) {
        Open(std::string("maxchars ") + limit + " text \"abc\"");
        EXPECT_EQ(Edit()->MaxChars(), 10) << limit;
        // "abc" becomes "ab", and of the ten typed letters eight fit, d to k, which brings the
        // text to exactly ten.
        Type(K_BACKSPACE);
        TypeText("defghijklm");
        EXPECT_STREQ(Text(), "abdefghijk") << limit;
    }
}

// A GUI file's sizes can overflow to an infinity; typing still keeps the caret in view by whole pixels and lines
// inside the int range, and the field draws.
TEST_F(EditWindowTest, SizesThatOverflowStillTypeAndDraw) {
    // Seven factors of a million make 1e42, above the largest float of about 3.4e38, so the result
    // is an infinity. The 1e30 borders are still finite floats but far outside the int range, and
    // converting either kind to int unchecked is undefined in C++.
    const std::string huge = "1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000 * 1000000";
    const std::string settings[] = {
        "bordersize 1e30",
        "bordersize -1e30",
        "rect 0, 0, -1 * " + huge + ", 20",
        "password 1 textscale " + huge,
        "wrap 1 rect 0, 0, 100, " + huge,
        "wrap 1 rect 0, 0, 100, -1 * " + huge,
        "wrap 1 textscale " + huge,
    };
    for (const std::string& setting : settings) {
        SCOPED_TRACE(setting);
        Open(setting + " text \"ab\"");
        Press(K_END);
        TypeText("cd");
        Draw();
        EXPECT_STREQ(Text(), "abcd");
        EXPECT_GE(Edit()->ScrollX(), 0);
    }
}

TEST_F(EditWindowTest, TheCaretIsBroughtBackIntoATextShortenedFromOutside) {
    Open("text \"a long line of text\"");
    Edit()->text = "ab";
    // The caret still stands where the long text ended, far past the two bytes now there. It has
    // to be brought back to 2 before the X goes in.
    Type('X');
    EXPECT_STREQ(Text(), "abX");

    // Wrapped: the line starts of the long text are stale when DOWN moves.
    Open("wrap 1 text \"first line of words and then some more words to wrap\"");
    // The caret is taken to the very start so that DOWN has a line below to move to; the assertion
    // after it makes sure the text really wrapped.
    Press(K_HOME);
    keys.held.insert(K_CTRL);
    Press(K_HOME);
    keys.held.clear();
    ASSERT_GE(Edit()->LineStarts().Num(), 2);
    Edit()->text = "ab";
    // The start of the second line lies beyond the new text, so the caret ends up behind "ab" and
    // Y is appended.
    Press(K_DOWNARROW);
    Type('Y');
    EXPECT_STREQ(Text(), "abY");
    Type(K_BACKSPACE);
    Type(K_BACKSPACE);
    Type(K_BACKSPACE);
    // The text has three bytes, so this fourth backspace meets an empty text and must do nothing.
    Type(K_BACKSPACE);
    EXPECT_STREQ(Text(), "");
}

TEST_F(EditWindowTest, A3000ByteLineDraws) {
    // The limit is above 3000, so the whole line counts as valid text.
    Open("maxchars 4000");
    const std::string line(3000, 'w');
    Edit()->text = line.c_str();
    Edit()->GainFocus();
    render.quads.clear();
    Draw();
    EXPECT_FALSE(Glyphs().empty());
}

TEST_F(EditWindowTest, WrappedTextScrollsToTheCaretLineOrWithForceScrollToTheEnd) {
    std::string words;
    for (int i = 0; i < 6; i++) {
        words += "wrapped text of many short words runs over several lines in a window only a few lines high ";
    }
    Open("wrap 1 text \"" + words + "\"");
    const int lines = Edit()->LineStarts().Num();
    // The text area is 40 units high, and a line takes its font height plus 5. A partly visible
    // line is not counted.
    const int visible = static_cast<int>(40.0f / static_cast<float>(canvas.LineHeight(0.25f) + 5));
    // The text must be longer than the window, or there would be no scrolling to check.
    ASSERT_GT(lines, visible + 1);
    EXPECT_FLOAT_EQ(Edit()->Scroller()->GetHigh(), static_cast<float>(lines - visible + 1));
    // The focus put the caret at the end: its line is the last one shown.
    EXPECT_EQ(Edit()->CaretLine(), lines - 1);
    EXPECT_FLOAT_EQ(Edit()->Scroller()->GetValue(), static_cast<float>(lines - visible));
    keys.held.insert(K_CTRL);
    // The scroller follows the caret, so moving it to the first line brings the scroll back to 0.
    Press(K_HOME);
    EXPECT_FLOAT_EQ(Edit()->Scroller()->GetValue(), 0.0f);

    // A read-only window has no caret to follow, so forceScroll alone brings the end into view.
    // The text and size are the same as before, so the line counts above still hold.
    Open("wrap 1 readonly 1 forceScroll 1 text \"" + words + "\"");
    EXPECT_FLOAT_EQ(Edit()->Scroller()->GetValue(), static_cast<float>(lines - visible));
}

// A menu's Enter: the field being typed into answers first; only when it
// returns no command does a desktop that wants Enter run its own scripts.
TEST_F(EditWindowTest, EnterGoesToTheFieldFirstAndThenToADesktopThatWantsIt) {
    ASSERT_TRUE(LoadFresh("windowDef Desktop { rect 0,0,640,480 wantenter 1\n"
                          "  onAction { set \"gui::desk\" \"action\" ; }\n"
                          "  onActionRelease { set \"gui::desk\" \"release\" ; }\n"
                          "  editDef Named { rect 0,0,200,20 onEnter { set \"cmd\" \"save\" ; } }\n"
                          "  editDef Plain { rect 0,30,200,20 }\n"
                          "}\n"));
    const struct {
        const char* focus;
        bool press;
        const char* command;
        const char* desk;
    } cases[] = {
        {"Named", true, "save", "<none>"},
        {"Plain", true, "", "action"},
        {"Plain", false, "", "release"},
    };
    for (const auto& c : cases) {
        gui.GetStateDict().Clear();
        Focus(c.focus);
        EXPECT_STREQ(c.press ? Press(K_ENTER) : Release(K_ENTER), c.command) << c.focus << c.press;
        EXPECT_STREQ(State("desk"), c.desk) << c.focus << c.press;
    }
}

TEST_F(EditWindowTest, ReadOnlyTextHasNoCaretAndTakesNoTyping) {
    Open("readonly 1 text \"fixed\"");
    // An index of -1 stands for no caret, so code that uses the index as a position in the text
    // has to check for it first.
    EXPECT_EQ(Edit()->CaretIndex(), -1);
    TypeText("zz");
    Type(K_BACKSPACE);
    EXPECT_STREQ(Text(), "fixed");

    // Caret keys move no caret into the text, with or without CTRL.
    for (bool ctrl : {false, true}) {
        keys.held.clear();
        if (ctrl) {
            keys.held.insert(K_CTRL);
        }
        for (int key : {K_RIGHTARROW, K_LEFTARROW, K_END, K_HOME, K_DEL, K_INS}) {
            Press(key);
            EXPECT_EQ(Edit()->CaretIndex(), -1) << key << (ctrl ? " with ctrl" : "");
        }
    }
    EXPECT_STREQ(Text(), "fixed");
    // Ins was among the keys, so a read-only window must not switch the shared mode for the other
    // edit windows either.
    EXPECT_FALSE(canvas.overtypeMode);
}

}  // namespace
