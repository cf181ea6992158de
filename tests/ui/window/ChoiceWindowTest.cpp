// Choice windows: entry and value lists, stepping, letters, cvar and state
// round trips live and on the settings menus' named events.

#include <string>

#include "baselib/text/CmdArgs.h"
#include "framework/CVar.h"
#include "tests/ui/window/WidgetFixture.h"
#include "ui/ChoiceWindow.h"

namespace {

// Each test builds a one-window desktop with its own choiceDef settings, sends keys or clicks, and
// reads back the index, the entry lists, the cvar and the GUI state. The two scripts leave marks
// in the state keys "action" and "release", so a test can tell which of them ran. A bound window
// takes its index from the cvar when it is loaded and again when it is drawn, which is why a test
// that changes the cvar from outside draws before it looks. The window has the focus after Open,
// so keys need no click first.
class ChoiceWindowTest : public WidgetTest {
protected:
    zkChoiceWindow* Choice() { return Widget<zkChoiceWindow>("C"); }
    void Open(const std::string& settings) {
        ASSERT_TRUE(LoadFresh("windowDef Desktop { rect 0,0,640,480\n"
                              "  choiceDef C { rect 0,0,200,20 textscale 0.25 " + settings + "\n"
                              "    onAction { set \"gui::action\" \"1\" ; }\n"
                              "    onActionRelease { set \"gui::release\" \"1\" ; }\n"
                              "  }\n"
                              "}\n"));
        Focus("C");
    }
    // Entries are joined with a bar because a semicolon or space could be part of what is tested.
    std::string Entries() {
        std::string joined;
        for (int i = 0; i < Choice()->Choices().Num(); i++) {
            joined += std::string(i > 0 ? "|" : "") + Choice()->Choices()[i].c_str();
        }
        return joined;
    }
};

TEST_F(ChoiceWindowTest, EntriesClosedBySemicolonsAreTranslated) {
    UseLanguage("\"#str_10001\" \"Low\"\n\"#str_10002\" \"High\"\n\"#str_10003\" \"Off;On\"");
    struct row_t {
        const char* choices;
        const char* entries;
    };
    // Only an entry closed by a semicolon is looked up by itself, so the last "#str_10002" stays
    // as written. A text that is one lone key is translated first and split afterwards, which
    // turns "Off;On" into two entries. Blank entries are dropped and the space before a semicolon
    // is trimmed.
    const row_t rows[] = {
        {"#str_10001;#str_10002;plain", "Low|High|plain"},
        {"#str_10001;#str_10002", "Low|#str_10002"},
        {"two words ; ;last", "two words|last"},
        {"#str_10003", "Off|On"},
    };
    for (const row_t& row : rows) {
        Open(std::string("choices \"") + row.choices + "\"");
        EXPECT_EQ(Entries(), row.entries) << row.choices;
    }
}

TEST_F(ChoiceWindowTest, ValuesTakeALoneMinusAsASignAndMatchTheEntries) {
    struct row_t {
        const char* values;
        std::vector<std::string> expected;
    };
    // A minus joins the number after it even across a space. Missing values are filled with the
    // entry texts, here b and c, and the surplus 4 is dropped, so there are as many values as
    // entries.
    const row_t rows[] = {
        {"-1;5;7", {"-1", "5", "7"}},
        {"- 2", {"-2", "b", "c"}},
        {"1;2;3;4", {"1", "2", "3"}},
    };
    for (const row_t& row : rows) {
        Open(std::string("choices \"a;b;c\" values \"") + row.values + "\"");
        const zkList<zkStr>& values = Choice()->Values();
        // The count is asserted first because the loop below indexes three values.
        ASSERT_EQ(values.Num(), 3) << row.values;
        for (int i = 0; i < 3; i++) {
            EXPECT_STREQ(values[i].c_str(), row.expected[static_cast<size_t>(i)].c_str()) << row.values;
        }
    }
}

TEST_F(ChoiceWindowTest, ArrowsWrapAndLiveUpdateWritesTheCvarAtOnce) {
    cvars->SetString("ui_testChoice", "2");
    Open("choices \"a;b;c\" cvar \"ui_testChoice\"");
    EXPECT_EQ(Choice()->CurrentIndex(), 2);
    // A step right from the last index, 2, wraps to 0, and the step left further down wraps back
    // to 2.
    Press(K_RIGHTARROW);
    EXPECT_EQ(Choice()->CurrentIndex(), 0);
    EXPECT_STREQ(cvars->GetString("ui_testChoice"), "0");
    EXPECT_STREQ(State("action"), "1");
    Press(K_LEFTARROW);
    EXPECT_EQ(Choice()->CurrentIndex(), 2);
    EXPECT_STREQ(cvars->GetString("ui_testChoice"), "2");

    // A console change shows on the next draw.
    cvars->SetString("ui_testChoice", "1");
    Draw();
    EXPECT_EQ(Choice()->CurrentIndex(), 1);
    EXPECT_EQ(DrawnText(), "b");

    // Releasing the mouse only runs the release script.
    gui.SetStateString("action", "0");
    gui.SetCursor(10.0f, 10.0f);
    Release(K_MOUSE1);
    EXPECT_STREQ(State("release"), "1");
    EXPECT_STREQ(State("action"), "0");
    EXPECT_EQ(Choice()->CurrentIndex(), 1);
}

// The mouse reaches the window through the desktop's routing: the left
// button steps forward, the right one back, and neither steps it from
// outside the window.
TEST_F(ChoiceWindowTest, MouseButtonsOnTheWindowStepForwardAndBack) {
    cvars->SetString("ui_testChoice", "0");
    Open("choices \"a;b;c\" cvar \"ui_testChoice\"");
    const struct {
        float x;
        int button;
        int index;
    } clicks[] = {
        {10.0f, K_MOUSE1, 1}, {10.0f, K_MOUSE1, 2}, {10.0f, K_MOUSE2, 1},
        {10.0f, K_MOUSE2, 0}, {10.0f, K_MOUSE2, 2}, {300.0f, K_MOUSE1, 2}, {300.0f, K_MOUSE2, 2},
    };
    for (const auto& c : clicks) {
        gui.SetCursor(c.x, 10.0f);
        Press(c.button);
        Release(c.button);
        EXPECT_EQ(Choice()->CurrentIndex(), c.index) << c.button << " at " << c.x;
        EXPECT_EQ(cvars->GetInteger("ui_testChoice"), c.index) << c.button << " at " << c.x;
    }
}

// Flag 0x10000 makes a cvar read-only to typed console lines only; the menu's
// widgets write through the code path, which sets with force, so a menu
// choice of a read-only cvar (the server rate, the guid) takes effect.
TEST_F(ChoiceWindowTest, AReadOnlyCvarTakesTheMenusChoice) {
    // Static, because registering hands over the address of this object, which must outlive the
    // test body. The lookup keeps it from being registered twice.
    static zkCVar readOnly("ui_testReadOnly", "0", CVAR_INTEGER | CVAR_GUI | CVAR_ARCHIVE | CVAR_ROM, "");
    if (cvars->Find("ui_testReadOnly") == nullptr) {
        cvars->Register(&readOnly);
    }
    readOnly.SetString("0");
    Open("choices \"a;b;c\" cvar \"ui_testReadOnly\"");
    Press(K_RIGHTARROW);
    EXPECT_STREQ(cvars->GetString("ui_testReadOnly"), "1");
    gui.HandleNamedEvent("cvar write");
    EXPECT_STREQ(cvars->GetString("ui_testReadOnly"), "1");
    // A typed console line is what the flag refuses.
    cvars->HandleCommand(zkCmdArgs("ui_testReadOnly 2", false));
    EXPECT_STREQ(cvars->GetString("ui_testReadOnly"), "1");
}

TEST_F(ChoiceWindowTest, ALetterCyclesThroughTheEntriesStartingWithIt) {
    cvars->SetString("ui_testLetter", "1");
    Open("choices \"Alpha;Bravo;Beta\" cvar \"ui_testLetter\"");
    // The search starts after the current entry and ignores case. From Bravo at 1 it finds Beta at
    // 2, and the next one wraps round to Bravo. A letter that matches nothing leaves both index
    // and cvar alone.
    Type('b');
    EXPECT_EQ(Choice()->CurrentIndex(), 2);
    EXPECT_STREQ(State("release"), "1");
    Type('B');
    EXPECT_EQ(Choice()->CurrentIndex(), 1);
    Type('z');
    EXPECT_EQ(Choice()->CurrentIndex(), 1);
    EXPECT_STREQ(cvars->GetString("ui_testLetter"), "1");
}

TEST_F(ChoiceWindowTest, WithoutLiveUpdateTheCvarWaitsForItsGroupsWriteEvent) {
    cvars->SetString("ui_testDeferred", "0");
    Open("choices \"a;b;c\" cvar \"ui_testDeferred\" gui \"deferredIndex\" liveUpdate 0 updateGroup \"video\"");
    Press(K_RIGHTARROW);
    // The pending choice lives in a state key with the cvar's name until the write event copies it
    // to the cvar.
    EXPECT_STREQ(State("ui_testDeferred"), "1");
    EXPECT_STREQ(cvars->GetString("ui_testDeferred"), "0");
    // Neither event may write: one names another group, and the other differs from "video" only in
    // case, which counts.
    gui.HandleNamedEvent("cvar write audio");
    gui.HandleNamedEvent("cvar write Video");
    EXPECT_STREQ(cvars->GetString("ui_testDeferred"), "0");
    gui.HandleNamedEvent("cvar write video");
    EXPECT_STREQ(cvars->GetString("ui_testDeferred"), "1");
    EXPECT_STREQ(State("deferredIndex"), "1");

    cvars->SetString("ui_testDeferred", "2");
    // A read event goes the other way and replaces the pending choice with the cvar's value.
    gui.HandleNamedEvent("cvar read video");
    EXPECT_STREQ(State("ui_testDeferred"), "2");
}

TEST_F(ChoiceWindowTest, TextModeFindsTheCvarAmongTheValuesIgnoringCase) {
    struct row_t {
        const char* cvar;
        int index;
    };
    // The cvar is compared with the values, not with the entries. "HIGH" matches "high" at 1,
    // while "medium" matches nothing and falls back to index 0.
    const row_t rows[] = {{"HIGH", 1}, {"low", 0}, {"medium", 0}};
    for (const row_t& row : rows) {
        cvars->SetString("ui_testMode", row.cvar);
        Open("choices \"Low;High\" values \"low;high\" choicetype 1 cvar \"ui_testMode\"");
        EXPECT_EQ(Choice()->CurrentIndex(), row.index) << row.cvar;
    }
    // The last row left the index at 0, so this step selects 1 and stores the value "high", not
    // the number and not the entry "High".
    Press(K_RIGHTARROW);
    EXPECT_STREQ(cvars->GetString("ui_testMode"), "high");
}

TEST_F(ChoiceWindowTest, AnEntryWithoutAValueStoresAnEmptyText) {
    // The values are matched to the entries only when the values change:
    // an entry added later has none. Sixteen values fill the list's block.
    std::string entries;
    std::string values;
    for (int i = 0; i < 16; i++) {
        entries += "e" + std::to_string(i) + ";";
        values += "v" + std::to_string(i) + ";";
    }
    cvars->SetString("ui_testLagging", "v15");
    Open("choices \"" + entries + "\" values \"" + values + "\" choicetype 1 cvar \"ui_testLagging\"");
    EXPECT_EQ(Choice()->CurrentIndex(), 15);
    // The entries grow to 17 while the values stay at 16, so index 16 is valid for one list and
    // just past the end of the other.
    Choice()->LookupWinVar("choices", false, nullptr)->Set((entries + "late").c_str());
    Draw();
    ASSERT_EQ(Choice()->Choices().Num(), 17);
    ASSERT_EQ(Choice()->Values().Num(), 16);
    // The step from 15 to 16 must check the length of the value list before reading it, and stores
    // an empty text.
    Press(K_RIGHTARROW);
    EXPECT_EQ(Choice()->CurrentIndex(), 16);
    EXPECT_STREQ(cvars->GetString("ui_testLagging"), "");
}

TEST_F(ChoiceWindowTest, OnlyABoundWindowClampsAndFillsAnEmptyList) {
    // With no cvar the index 5 is kept although there are two entries, and drawing has to accept
    // it by showing nothing.
    Open("choices \"a;b\" currentchoice 5");
    Draw();
    EXPECT_EQ(Choice()->CurrentIndex(), 5);
    EXPECT_EQ(DrawnText(), "");

    cvars->SetString("ui_testEmpty", "3");
    // With a cvar and no choices, a placeholder becomes the one entry, and the cvar's 3 is brought
    // down to 0.
    Open("cvar \"ui_testEmpty\"");
    EXPECT_EQ(Choice()->CurrentIndex(), 0);
    EXPECT_EQ(Entries(), "No Choices Defined");
}

// An unbound window keeps the file's index as it is: a step from either end of the int range wraps into the list.
TEST_F(ChoiceWindowTest, AStepFromAnIndexAtAnEndOfTheIntRangeWrapsIntoTheList) {
    // A step beyond the last entry gives 0 and one below zero gives the last entry, here 1. So
    // 2147483647 stepped left is still too high and gives 0, and -2147483648 stepped right is
    // still negative and gives 1. The outward steps would overflow an int if they were simply
    // added.
    const struct {
        const char* index;
        int key;
        int stepped;
    } cases[] = {{"2147483647", K_RIGHTARROW, 0}, {"-2147483648", K_LEFTARROW, 1},
                 {"2147483647", K_LEFTARROW, 0}, {"-2147483648", K_RIGHTARROW, 1}};
    for (const auto& c : cases) {
        Open(std::string("choices \"a;b\" currentchoice ") + c.index);
        ASSERT_EQ(std::to_string(Choice()->CurrentIndex()), c.index);
        Press(c.key);
        EXPECT_EQ(Choice()->CurrentIndex(), c.stepped) << c.index << " " << c.key;
        Draw();
    }
}

TEST_F(ChoiceWindowTest, AnUnknownCvarWarnsAndBindsNothing) {
    Open("choices \"a;b\" cvar \"ui_noSuchChoice\" gui \"someIndex\"");
    EXPECT_TRUE(Warned("zkChoiceWindow::InitVars: gui 'guis/test.gui' window 'C' references undefined cvar "
                       "'ui_noSuchChoice'"));
    // The index may still step, but with the cvar unknown the state key given by "gui" is not
    // written either.
    Press(K_RIGHTARROW);
    EXPECT_STREQ(State("someIndex"), "<none>");
}

}  // namespace
