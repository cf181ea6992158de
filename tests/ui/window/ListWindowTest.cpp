// List windows: rows read from GUI state, keyboard and mouse selection with
// scrolling, double clicks, type-ahead, columns and icon cells.

#include <cstdlib>
#include <limits>
#include <string>

#include "tests/ui/window/WidgetFixture.h"
#include "ui/ListWindow.h"
#include "ui/SliderWindow.h"

namespace {

// Rows 20 high in a text area 80 high (the window less the 2-unit text
// inset): four visible rows.
std::string ListGui(const std::string& settings = "") {
    // The extra settings go after the fixed ones in the same listDef block, so a test can add tab
    // stops, orientation or material names without repeating the window. The onEnter script sets
    // "entered" as the command, which is the text the press helpers return when the script has
    // run.
    return "windowDef Desktop { rect 0,0,640,480\n"
           "  listDef L { rect 0,0,300,82 listname \"lst\" itemheight 20 textscale 0.1 " + settings + "\n"
           "    onEnter { set \"cmd\" \"entered\" ; }\n"
           "  }\n"
           "}\n";
}

// Rows reach the list through GUI state keys "lst_item_0", "lst_item_1" and so on, and the list
// publishes its row count and selection under the same "lst" prefix. Tests that use Open write the
// rows first, because it loads and activates the GUI in one go.
class ListWindowTest : public WidgetTest {
protected:
    zkListWindow* List() { return Widget<zkListWindow>("L"); }
    // Writes from key 0 upwards and leaves higher keys as they were, so a shorter set written over
    // a longer one would still be followed by the old rows.
    void Items(const std::vector<std::string>& items) {
        for (size_t i = 0; i < items.size(); i++) {
            gui.SetStateString(("lst_item_" + std::to_string(i)).c_str(), items[i].c_str());
        }
    }
    void NumberedItems(int count) {
        for (int i = 0; i < count; i++) {
            gui.SetStateString(("lst_item_" + std::to_string(i)).c_str(), ("row " + std::to_string(i)).c_str());
        }
    }
    // Loads the list with its rows and gives it the focus.
    void Open(const std::string& settings = "") {
        // A failed assertion here returns from Open, not from the test that called it: activation
        // and focus are skipped and the test body carries on.
        ASSERT_TRUE(Load(ListGui(settings)));
        gui.Activate(true, 0);
        Focus("L");
    }
    // Gives the first selected row. The -100 for an empty selection stays distinct from -1, which
    // a click in an empty list stores as a selection entry.
    int Selected() { return List()->Selection().Num() > 0 ? List()->Selection()[0] : -100; }
    // The cursor's y on a row shown at that position.
    static float RowY(int position) { return 3.0f + 20.0f * static_cast<float>(position) + 10.0f; }
};

TEST_F(ListWindowTest, RowsComeFromItemKeysUpToTheFirstMissingOneSkippingEmptyTexts) {
    // Key 1 is present but empty, so it yields no row and reading continues to "b". Key 3 does not
    // exist, which ends the reading before key 4.
    Items({"a", "", "b"});
    gui.SetStateString("lst_item_4", "after the gap");
    Open();
    ASSERT_EQ(List()->RowCount(), 2);
    EXPECT_STREQ(State("lst_num"), "2");
    Draw();
    EXPECT_EQ(DrawnText(), "ab");
}

TEST_F(ListWindowTest, AtMost1024ItemKeysAreRead) {
    NumberedItems(1100);
    Open();
    EXPECT_EQ(List()->RowCount(), zkListWindow::MAX_ITEMS);
}

TEST_F(ListWindowTest, KeysMoveTheSelectionAndScrollItIntoView) {
    NumberedItems(10);
    Open();
    // Ten rows less the four visible ones leave 6 as the highest first row.
    EXPECT_FLOAT_EQ(List()->Scroller()->GetHigh(), 6.0f);

    Press(K_PGDN);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(List()->FirstRow(), 0);
    Press(K_DOWNARROW);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(List()->FirstRow(), 0);
    // Row 3 was the last visible one, so selecting row 4 shifts the view by a single row, to rows
    // 1 to 4.
    Press(K_DOWNARROW);
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(List()->FirstRow(), 1);
    EXPECT_STREQ(State("lst_sel_0"), "4");
    EXPECT_STREQ(State("lst_numsel"), "1");

    // CTRL scrolls without moving the selection, never past the last page.
    keys.held.insert(K_CTRL);
    // Ten steps from first row 1 would reach 11, but scrolling stops at 6, where rows 6 to 9 fill
    // the view.
    for (int i = 0; i < 10; i++) {
        Press(K_DOWNARROW);
    }
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(List()->FirstRow(), 6);
    keys.held.clear();

    // The wheel moves the selection from 4 to 3. Row 3 lies above the view that CTRL left at row
    // 6, so the view jumps back until row 3 is its top row.
    Press(K_MWHEELUP);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(List()->FirstRow(), 3);
    for (int i = 0; i < 20; i++) {
        Press(K_DOWNARROW);
    }
    EXPECT_EQ(Selected(), 9);
    EXPECT_EQ(List()->FirstRow(), 6);
}

TEST_F(ListWindowTest, KeysFromASelectionAtTheEndsOfTheIntRangeLandOnTheFirstOrLastRow) {
    const struct {
        const char* selection;
        int key;
        int expected;
    } cases[] = {
        {"2147483647", K_DOWNARROW, 9},
        {"2147483647", K_PGDN, 9},
        {"-2147483648", K_UPARROW, 0},
        {"-2147483648", K_PGUP, 0},
    };
    // Stepping down from 2147483647 or up from -2147483648 does not fit an int, so the result has
    // to be limited to rows 0 to 9 without wrapping round.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        NumberedItems(10);
        // The selection is put into state before Open because the list takes its starting
        // selection from there.
        gui.SetStateString("lst_sel_0", c.selection);
        Open();
        // Confirms that the extreme value survived loading; had it been limited there, the key
        // press would no longer test the range.
        ASSERT_EQ(List()->Selection()[0], std::atoi(c.selection));
        Press(c.key);
        EXPECT_EQ(Selected(), c.expected) << c.selection << " " << c.key;
        EXPECT_STREQ(State("lst_sel_0"), std::to_string(c.expected).c_str());
    }
}

TEST_F(ListWindowTest, AClickSelectsTheRowUnderTheCursorAndBelowTheRowsTheLast) {
    NumberedItems(3);
    Open();
    ClickAt(50.0f, RowY(2), 1000);
    EXPECT_EQ(Selected(), 2);
    Release(K_MOUSE1, 1010);
    ClickAt(50.0f, RowY(0), 2000);
    EXPECT_EQ(Selected(), 0);
    Release(K_MOUSE1, 2010);
    // With three rows, position 3 is blank space: y is 3 + 60 + 10 + 1 = 74, below the last row,
    // and the click falls back to row 2.
    ClickAt(50.0f, RowY(3) + 1.0f, 3000);
    EXPECT_EQ(Selected(), 2);
}

TEST_F(ListWindowTest, AScrolledListFarAboveTheScreenTakesEventsWithoutOverflowingItsRowNumber) {
    NumberedItems(10);
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  listDef L { rect 0,-1e30,300,82 listname \"lst\" itemheight 20 textscale 0.1 }\n"
                     "}\n"));
    gui.Activate(true, 0);
    Focus("L");
    // The cursor is about 1e30 units below the list's top, some 5e28 rows of 20, which no int can
    // hold. Scrolling with CTRL makes the first row non-zero, so adding it to a row number already
    // at the int limit would overflow.
    keys.held.insert(K_CTRL);
    Press(K_DOWNARROW);
    ASSERT_EQ(List()->FirstRow(), 1);
    Press(K_DOWNARROW);
    EXPECT_EQ(List()->FirstRow(), 2);
    keys.held.clear();
    Draw();
}

TEST_F(ListWindowTest, AListTallerThanTheIntRangeOfRowsShowsEveryRowWithoutAScrollRange) {
    NumberedItems(10);
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  listDef L { rect 0,0,300,1e30 listname \"lst\" itemheight 20 textscale 0.1 }\n"
                     "}\n"));
    gui.Activate(true, 0);
    Focus("L");
    // A height of 1e30 holds about 5e28 rows, so all ten fit and no scroll range is left.
    EXPECT_FLOAT_EQ(List()->Scroller()->GetHigh(), 0.0f);
    Press(K_PGDN);
    EXPECT_EQ(Selected(), 9);
    EXPECT_EQ(List()->FirstRow(), 0);
    Draw();
    // "row 0" to "row 9" have five characters each, with the space counted.
    EXPECT_EQ(DrawnText().size(), 10u * 5u);
}

TEST_F(ListWindowTest, AClickInAnEmptyListPublishesTheSelectionMinusOne) {
    Open();
    ClickAt(50.0f, RowY(1), 1000);
    // The selection then has one entry, -1, so a count of 1 in "lst_numsel" does not by itself
    // mean that a real row is chosen.
    EXPECT_STREQ(State("lst_sel_0"), "-1");
    EXPECT_STREQ(State("lst_numsel"), "1");
}

TEST_F(ListWindowTest, ASecondPressOnTheSelectedRowWithin300MsRunsOnEnterOnce) {
    NumberedItems(4);
    Open();
    EXPECT_STREQ(ClickAt(50.0f, RowY(1), 1000), "");
    Release(K_MOUSE1, 1010);
    // The presses are 200 ms apart on one row, which counts as a double click. Below, 1250 comes
    // soon enough but on another row, and 1600 is 350 ms after it.
    EXPECT_STREQ(ClickAt(50.0f, RowY(1), 1200), "entered");
    Release(K_MOUSE1, 1210);
    // Another row within the time only selects it; a slow second press too.
    EXPECT_STREQ(ClickAt(50.0f, RowY(2), 1250), "");
    EXPECT_EQ(Selected(), 2);
    Release(K_MOUSE1, 1260);
    EXPECT_STREQ(ClickAt(50.0f, RowY(2), 1600), "");
    EXPECT_EQ(Selected(), 2);
    EXPECT_STREQ(Press(K_ENTER, 2000), "entered");
}

TEST_F(ListWindowTest, CtrlClicksToggleRowsOfAMultipleSelection) {
    NumberedItems(4);
    Open("multipleSel 1");
    ClickAt(50.0f, RowY(1), 1000);
    Release(K_MOUSE1, 1010);
    keys.held.insert(K_CTRL);
    // CTRL adds row 3 to row 1, and the same click at 3000 takes it out again. The second between
    // clicks keeps them clear of the 300 ms double-click time.
    ClickAt(50.0f, RowY(3), 2000);
    Release(K_MOUSE1, 2010);
    EXPECT_STREQ(State("lst_sel_0"), "1");
    EXPECT_STREQ(State("lst_sel_1"), "3");
    EXPECT_STREQ(State("lst_numsel"), "2");
    ClickAt(50.0f, RowY(3), 3000);
    EXPECT_STREQ(State("lst_numsel"), "1");
    EXPECT_TRUE(List()->IsRowSelected(1));
    EXPECT_FALSE(List()->IsRowSelected(3));
}

TEST_F(ListWindowTest, TypingSelectsTheFirstRowStartingWithTheTypedTextUntilASecondPasses) {
    Items({"Apple", "Abd", "abc", "banana"});
    Open();
    // The typed text grows to "a", "aB", "abc" and is matched without regard to case, giving rows
    // 0, 1 and 2. The last key comes 1100 ms after "c", so the text restarts as "b" and finds
    // "banana"; "abcb" would match nothing.
    Type('a', 5000);
    Type('B', 5100);
    EXPECT_EQ(Selected(), 1);
    Type('c', 5200);
    EXPECT_EQ(Selected(), 2);
    Type('b', 6300);
    EXPECT_EQ(Selected(), 3);
}

TEST_F(ListWindowTest, TabStopsMakeColumnsWithAGapAndAnOpenLastColumn) {
    struct row_t {
        std::string settings;
        int widths[3];
        int aligns[3];
        int valigns[3];
    };
    // A width is the distance to the next stop less a gap of 4, so 100 - 0 - 4 = 96, and the open
    // last column has -1. The two alignment lists differ when they are short: two tabaligns for
    // three columns are dropped altogether, while a short tabvaligns applies to the columns it
    // covers and leaves 0 for the rest.
    const row_t rows[] = {
        {"tabstops \"0,100,200\"", {96, 96, -1}, {0, 0, 0}, {0, 0, 0}},
        {"tabstops \"0,100,200\" tabaligns \"1,2,1\" tabvaligns \"2\"", {96, 96, -1}, {1, 2, 1}, {2, 0, 0}},
        {"tabstops \"0,100,200\" tabaligns \"1,2\" tabvaligns \"1,2\"", {96, 96, -1}, {0, 0, 0}, {1, 2, 0}},
    };
    for (const row_t& row : rows) {
        ASSERT_TRUE(LoadFresh(ListGui(row.settings)));
        const zkList<zkTabColumn>& columns = List()->Columns();
        ASSERT_EQ(columns.Num(), 3) << row.settings;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(columns[i].x, 100 * i) << row.settings;
            EXPECT_EQ(columns[i].width, row.widths[i]) << row.settings;
            EXPECT_EQ(columns[i].align, row.aligns[i]) << row.settings;
            EXPECT_EQ(columns[i].valign, row.valigns[i]) << row.settings;
        }
    }
}

TEST_F(ListWindowTest, ColumnWidthsOfTabStopsAtTheEndsOfTheIntRangeStopThere) {
    // A minus sign is a token of its own: the stops are 2147483647, 0, 0, 2147483647.
    ASSERT_TRUE(LoadFresh(ListGui("tabstops \"2147483647,0,-2147483647\"")));
    const zkList<zkTabColumn>& columns = List()->Columns();
    ASSERT_EQ(columns.Num(), 4);
    // 0 - 2147483647 - 4 is below the int range and stops at its minimum. The next widths are 0 -
    // 0 - 4 = -4 and 2147483647 - 0 - 4, which still fits.
    EXPECT_EQ(columns[0].width, std::numeric_limits<int>::min());
    EXPECT_EQ(columns[1].width, -4);
    EXPECT_EQ(columns[2].width, std::numeric_limits<int>::max() - 4);
    EXPECT_EQ(columns[3].width, -1);
    // A frame of the list goes on; the third column has room for its cell.
    Items({"a\tb\tc\td"});
    gui.Activate(true, 0);
    Draw();
    EXPECT_FALSE(Glyphs().empty());
    EXPECT_STREQ(State("lst_hover"), "-1");
}

TEST_F(ListWindowTest, ARowWithoutTabsSkipsAFirstColumnNarrowerThanFiveUnits) {
    const struct {
        const char* row;
        const char* tabstops;
        float columnX;  // of the column the row's first text lands in
    } cases[] = {
        {"plain", "tabstops \"0,9,50\"", 0.0f},  // the first column is 5 wide
        {"plain", "tabstops \"0,8,50\"", 8.0f},  // 4 wide: the text moves on
        {"\tplain", "tabstops \"0,8,50\"", 8.0f},
        {"plain\tx", "tabstops \"0,8,50\"", 0.0f},  // with a tab the cells keep their columns
        {"plain", "", 0.0f},                          // a single column is never skipped
    };
    float firstGlyphX = 0.0f;
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Items({c.row});
        Open(c.tabstops);
        Draw();
        const std::vector<recordedQuad_t> glyphs = Glyphs();
        ASSERT_FALSE(glyphs.empty()) << c.tabstops;
        // The first case must keep its text in the column at x 0: its glyph is the baseline for
        // the others, which cancels the text inset and the glyph's own offset.
        if (&c == &cases[0]) {
            firstGlyphX = glyphs[0].X(0);
        }
        EXPECT_FLOAT_EQ(glyphs[0].X(0) - firstGlyphX, c.columnX) << c.row << " " << c.tabstops;
        EXPECT_EQ(DrawnText()[0], 'p') << c.row << " " << c.tabstops;
    }
}

TEST_F(ListWindowTest, IconCellsDrawTheirMaterialOrDefaultAndEmptyCellsNothing) {
    Items({"mtr_ok\tx", "mtr_missing\ty", "\tz"});
    // Type 1 makes the first column an icon column, where the cell text names a setting of the
    // list that holds the material. "mtr_missing" has no such setting and gets the default
    // material, while the third row's empty cell draws no quad.
    Open("tabstops \"0,50\" tabTypes \"1,0\" tabIconSizes \"16,12\" mtr_ok \"guis/ok\"");
    Draw();
    const std::vector<recordedQuad_t> ok = QuadsOf(Mat("guis/ok"));
    ASSERT_EQ(ok.size(), 1u);
    // Left and top aligned in the cell: the text area starts 2 in, the cell 1 below the row.
    EXPECT_EQ(Box(ok[0]), quadBox_t({2, 3, 16, 12}));
    EXPECT_EQ(QuadsOf(Mat("_default")).size(), 1u);
    EXPECT_EQ(DrawnText(), "xyz");
}

TEST_F(ListWindowTest, ARowWithMoreCellsThanColumnsWarnsAndDropsTheRest) {
    // Two stops make two columns, so the third cell "c" has nowhere to go.
    Items({"a\tb\tc"});
    Open("tabstops \"0,100\"");
    Draw();
    EXPECT_EQ(DrawnText(), "ab");
    EXPECT_TRUE(Warned("window 'L' tabInfo.Num() exceeded"));
}

TEST_F(ListWindowTest, AStateChangeRereadsTheRowsButRefreshesNothingElseOfTheList) {
    gui.SetStateString("caption", "one");
    Items({"a"});
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  listDef L { rect 0,0,300,82 listname \"lst\" text \"gui::caption\" }\n"
                     "  windowDef W { rect 0,0,10,10 text \"gui::caption\" }\n"
                     "}\n"));
    gui.Activate(true, 0);
    Items({"a", "b"});
    gui.SetStateString("caption", "two");
    // Both windows bind their text to the same state key, so W shows that the change was delivered
    // while the list keeps "one". The second row was written after activation and is picked up by
    // this call.
    gui.StateChanged(0);
    EXPECT_EQ(List()->RowCount(), 2);
    EXPECT_STREQ(Win("W")->text.GetText(), "two");
    EXPECT_STREQ(List()->text.GetText(), "one");
}

TEST_F(ListWindowTest, TheScrollbarIsAChildAlongTheRightOrBottomEdge) {
    ASSERT_TRUE(Load(ListGui()));
    EXPECT_EQ(List()->Scroller()->GetParent(), List());
    EXPECT_STREQ(List()->Scroller()->GetName(), "_scrollerWinV");
    // Orientation is chosen while the GUI is read, so the horizontal case needs a load of its own,
    // and the scrollbar's name tells the two apart.
    ASSERT_TRUE(LoadFresh(ListGui("horizontal 1")));
    EXPECT_STREQ(List()->Scroller()->GetName(), "_scrollerWinH");
}

}  // namespace
