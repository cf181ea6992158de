// Field windows: leading bytes hidden so a long text's end stays in view,
// with a caret whose position comes from a GUI state key.

#include <limits>
#include <string>

#include "tests/ui/window/WidgetFixture.h"
#include "ui/FieldWindow.h"

namespace {

// Draws one field bound to gui::line and reads the recorded quads back as text, so hidden leading
// bytes and the caret's place both show in plain strings. Open loads a fresh desktop and has to
// come before Show. Show sets both state keys and empties the quads before it draws, so DrawnText
// covers the latest draw alone.
class FieldWindowTest : public WidgetTest {
protected:
    zkFieldWindow* Field() { return Widget<zkFieldWindow>("F"); }
    void Open(const std::string& settings) {
        ASSERT_TRUE(LoadFresh("windowDef Desktop { rect 0,0,640,480\n"
                              "  fieldDef F { rect 0,0,102,20 text \"gui::line\" " + settings + " }\n"
                              "}\n"));
    }
    // Glyphs advance 10 at this scale: the 100-unit text area holds ten.
    void Show(const std::string& line, int caret) {
        gui.SetStateString("line", line.c_str());
        gui.SetStateInt("caret", caret);
        render.quads.clear();
        Draw();
    }
};

TEST_F(FieldWindowTest, AWideTextHidesItsLeadingBytes) {
    Open("textscale 0.25 cursorvar \"caret\"");
    const int advance = canvas.MeasureText("a", 0.25f, -1);
    ASSERT_GT(advance, 0);
    const int fits = 100 / advance;
    struct row_t {
        int length;
        int hidden;
    };
    // With an advance of 10 ten glyphs fit: 10 bytes hide none, 20 hide 10 and 11 hide 1.
    const row_t rows[] = {{fits, 0}, {2 * fits, fits}, {fits + 1, 1}};
    for (const row_t& row : rows) {
        Show(std::string(static_cast<size_t>(row.length), 'x'), row.length);
        EXPECT_EQ(Field()->HiddenChars(), row.hidden) << row.length;
        EXPECT_EQ(DrawnText(), std::string(static_cast<size_t>(row.length - row.hidden), 'x')) << row.length;
    }
}

TEST_F(FieldWindowTest, TheCaretIsClampedToTheTextAndHiddenWithoutFocusOrShowcursor) {
    Open("textscale 0.25 cursorvar \"caret\" showcursor 1");
    // The caret glyph follows the glyph it stands after.
    Show("abc", 50);
    EXPECT_EQ(Field()->CaretIndex(), 3);
    EXPECT_EQ(DrawnText(), "abc" + Caret());
    // The caret stands after the glyph at its index, so index 1 puts it behind the b.
    Show("abc", 1);
    EXPECT_EQ(DrawnText(), "ab" + Caret() + "c");

    // Without showcursor the caret is drawn only once the focus flag is set.
    Open("textscale 0.25 cursorvar \"caret\"");
    Show("abc", 1);
    EXPECT_EQ(DrawnText(), "abc");
    Field()->SetFlag(WINFLAG_HAS_FOCUS);
    Show("abc", 1);
    EXPECT_EQ(DrawnText(), "ab" + Caret() + "c");
}

TEST_F(FieldWindowTest, ACaretBeforeTheTextShowsNoCaretEvenAtTheBottomOfTheIntRange) {
    Open("textscale 0.25 cursorvar \"caret\" showcursor 1");
    const int advance = canvas.MeasureText("a", 0.25f, -1);
    // Twice the fitting length makes sure something is hidden.
    const std::string line(static_cast<size_t>(2 * (100 / advance)), 'x');
    // The lowest int is tried because subtracting from it would overflow.
    for (const int caret : {-3, std::numeric_limits<int>::min()}) {
        Show(line, caret);
        EXPECT_GT(Field()->HiddenChars(), 0) << caret;
        EXPECT_EQ(DrawnText(), line.substr(static_cast<size_t>(Field()->HiddenChars()))) << caret;
    }
}

TEST_F(FieldWindowTest, TheScrollIsKeptWhileLengthAndCaretStayTheSame) {
    Open("textscale 0.25 cursorvar \"caret\"");
    const int advance = canvas.MeasureText("a", 0.25f, -1);
    const int fits = 100 / advance;
    // The caret is at 0, yet it is the end that stays in view: 20 bytes hide the first 10.
    Show(std::string(static_cast<size_t>(2 * fits), 'x'), 0);
    EXPECT_EQ(Field()->HiddenChars(), fits);
    // Same length and caret: nothing is measured again.
    Show(std::string(static_cast<size_t>(2 * fits), 'y'), 0);
    EXPECT_EQ(Field()->HiddenChars(), fits);
    // The new length forces a new measurement, and five glyphs fit whole.
    Show("short", 0);
    EXPECT_EQ(Field()->HiddenChars(), 0);
}

TEST_F(FieldWindowTest, WithoutACaretKeyEveryDrawAsksForAnEmptyKey) {
    Open("textscale 0.25");
    ClearOutput();
    TestHost().common.developer = true;
    Show("abc", 0);
    EXPECT_TRUE(Warned("zkDict::FindKey: empty key"));
    EXPECT_EQ(Field()->CaretIndex(), 0);
}

}  // namespace
