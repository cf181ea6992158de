// A GUI's save record: a copy built from the same definition reads it back
// and writes the same bytes; damaged records fail the read.

#include <climits>
#include <cstring>
#include <memory>

#include "baselib/file/File.h"
#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "tests/support/TestHost.h"
#include "tests/ui/window/GuiParseFixture.h"
#include "tests/ui/window/WindowDrawFixture.h"

namespace {

constexpr const char SAVED_GUI[] =
    "windowDef Desktop { rect 0,0,640,480\n"
    "  float level 3\n"
    "  onTime 100 { set \"gui::t\" 1 ; }\n"
    "  onNamedEvent go { set \"gui::went\" 1 ; }\n"
    "  windowDef A { rect 10,10,100,100 onAction { set \"gui::a\" 1 ; } }\n"
    "  windowDef B { rect 200,10,100,100 text \"bee\" onAction { } }\n"
    "}\n";

// A second GUI read from a definition, apart from the fixture's.
struct LoadedGui {
    zkUserInterfaceLocal gui;
    std::string text;

    explicit LoadedGui(const char* definition) : text(definition) {
        auto* desktop = new zkWindow(&gui);
        desktop->SetName("Desktop");
        desktop->SetFlag(WINFLAG_DESKTOP);
        gui.SetDesktop(desktop);
        zkParser src(text.c_str(), static_cast<int>(text.size()), "guis/copy.gui", GUI_LEXER_FLAGS);
        zkToken keyword;
        src.ReadToken(&keyword);
        desktop->Parse(&src, false);
        // As the user interface does after the desktop's block.
        desktop->SetFlag(WINFLAG_DESKTOP);
        desktop->FixupParms();
    }
};

class WindowSaveTest : public GuiParseTest {
protected:
    std::string Save(const zkUserInterfaceLocal& source) {
        zkFile* f = zkLib::fileSystem->OpenFileWrite("save.bin");
        source.WriteToSaveGame(f);
        zkLib::fileSystem->CloseFile(f);
        return TestHost().fileSystem.Contents("save.bin");
    }
    bool Restore(zkUserInterfaceLocal& target, const std::string& bytes) {
        AddFile("restore.bin", bytes);
        zkFile* f = zkLib::fileSystem->OpenFileRead("restore.bin");
        const bool read = target.ReadFromSaveGame(f);
        zkLib::fileSystem->CloseFile(f);
        return read;
    }
    // Runs a little of everything the record holds.
    void Exercise() {
        gui.SetStateString("score", "12");
        gui.SetTime(500);
        desktop->Tick(500);
        gui.SetTime(700);
        desktop->Tick(700);
        desktop->SetFocus(Win("A"));
        zkWindow* a = Win("A");
        a->AddTransition(&a->rect, zkVec4(0, 0, 10, 10), zkVec4(50, 50, 10, 10), 1000, 0.2f, 0.2f);
        a->AddTransition(&a->shear, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 0, 0), 1000, 0.0f, 0.0f);
        gui.SetTime(900);
        a->RunTransitions();
    }
};

TEST_F(WindowSaveTest, ACopyReadsTheRecordAndWritesTheSameBytes) {
    ASSERT_TRUE(Load(SAVED_GUI));
    Exercise();
    const std::string first = Save(gui);

    LoadedGui copy(SAVED_GUI);
    ASSERT_TRUE(Restore(copy.gui, first));
    EXPECT_STREQ(copy.gui.GetStateString("score"), "12");
    EXPECT_EQ(copy.gui.GetTime(), 900);
    zkWindow* copyDesktop = copy.gui.GetDesktop();
    // The definition gave the copy's focus to B; the record moves it to A.
    EXPECT_EQ(copyDesktop->GetFocusedChild(), copyDesktop->FindChildByName("A"));
    EXPECT_FALSE(copyDesktop->GetTimeEvent(0).pending);
    // The shear transition is saved with its code but not restored.
    zkWindow* a = copyDesktop->FindChildByName("A");
    ASSERT_EQ(a->TransitionCount(), 1);
    EXPECT_EQ(a->GetTransition(0).target, static_cast<zkWinVar*>(&a->rect));
    EXPECT_EQ(a->GetTransition(0).variableCode, 448);

    // A fresh copy restored from the copy's record writes it again byte for byte.
    LoadedGui again(SAVED_GUI);
    ASSERT_TRUE(Restore(again.gui, Save(copy.gui)));
    EXPECT_EQ(Save(again.gui), Save(copy.gui));
}

// A record saved without a focus window leaves the one the definition chose.
TEST_F(WindowSaveTest, ASavedFocusOfNoneKeepsTheDefinitionsFocus) {
    constexpr const char TABS_GUI[] =
        "windowDef Desktop { rect 0,0,640,480\n"
        "  tabContainerDef Tabs { rect 0,0,300,200\n"
        "    tabDef P0 { rect 0,24,300,176 windowDef A { rect 10,30,50,20 onAction { } } }\n"
        "    tabDef P1 { rect 0,24,300,176 windowDef B { rect 10,30,50,20 onAction { } } }\n"
        "  }\n"
        "}\n";
    ASSERT_TRUE(Load(TABS_GUI));
    ASSERT_EQ(desktop->GetFocusedChild(), Win("B"));
    // Showing the first tab takes the focus from the window in the second.
    Win("Tabs")->UpdateTabs(false);
    ASSERT_EQ(desktop->GetFocusedChild(), nullptr);

    LoadedGui copy(TABS_GUI);
    zkWindow* copyDesktop = copy.gui.GetDesktop();
    ASSERT_EQ(copyDesktop->GetFocusedChild(), copyDesktop->FindChildByName("B"));
    ASSERT_TRUE(Restore(copy.gui, Save(gui)));
    EXPECT_EQ(copyDesktop->GetFocusedChild(), copyDesktop->FindChildByName("B"));
}

// Focus and capture belong to the whole tree: a nested window that held them gets them back, not the
// desktop's child of the same number.
TEST_F(WindowSaveTest, ANestedFocusAndCaptureComeBackOnTheirOwnWindows) {
    constexpr const char NESTED_GUI[] =
        "windowDef Desktop { rect 0,0,640,480\n"
        "  windowDef X { rect 0,0,50,20 onAction { } }\n"
        "  windowDef C { rect 100,100,300,200\n"
        "    windowDef A { rect 10,30,50,20 onAction { } }\n"
        "    windowDef B { rect 70,30,50,20 onAction { } }\n"
        "  }\n"
        "}\n";
    ASSERT_TRUE(Load(NESTED_GUI));
    desktop->SetFocus(Win("B"));
    Win("C")->SetCapture(Win("B"));
    ASSERT_EQ(desktop->GetFocusedChild(), Win("B"));
    ASSERT_EQ(desktop->GetCaptureChild(), Win("B"));

    LoadedGui copy(NESTED_GUI);
    zkWindow* copyDesktop = copy.gui.GetDesktop();
    copyDesktop->SetFocus(copyDesktop->FindChildByName("X"));
    ASSERT_TRUE(Restore(copy.gui, Save(gui)));
    EXPECT_EQ(copyDesktop->GetFocusedChild(), copyDesktop->FindChildByName("B"));
    EXPECT_EQ(copyDesktop->GetCaptureChild(), copyDesktop->FindChildByName("B"));
    // Written again, the record is the same.
    EXPECT_EQ(Save(copy.gui), Save(gui));
}

TEST_F(WindowSaveTest, ShearTransitionsAreWrittenWithTheirCode) {
    ASSERT_TRUE(Load(SAVED_GUI));
    zkWindow* a = Win("A");
    zkWindow* owner = nullptr;
    EXPECT_EQ(desktop->FindVarOwner(&a->shear, &owner), 280);
    EXPECT_EQ(owner, a);
    EXPECT_EQ(desktop->FindVarOwner(&a->colorViews[2][3], &owner), 1168);
    EXPECT_EQ(desktop->FindVarOwner(&a->rotate, &owner), 1736);
    EXPECT_EQ(desktop->FindVarOwner(&a->text, &owner), -1);
    EXPECT_EQ(a->VarForCode(1600), &a->colorViews[4][2]);
    EXPECT_EQ(a->VarForCode(280), nullptr);
}

// A transition moving another window's variable is saved with that window's
// code and name and comes back on the first window of that name in search
// order; one moving a variable without a code is not restored.
TEST_F(WindowSaveTest, TransitionsOfOtherWindowsComeBackOnTheFirstWindowOfTheirName) {
    constexpr const char TWINS_GUI[] =
        "windowDef Desktop { rect 0,0,640,480\n"
        "  windowDef A { rect 10,10,100,100 windowDef X { rect 0,0,5,5 } }\n"
        "  windowDef B { rect 200,10,100,100 windowDef X { rect 1,1,5,5 } }\n"
        "}\n";
    ASSERT_TRUE(Load(TWINS_GUI));
    zkWindow* a = Win("A");
    zkWindow* b = Win("B");
    zkWindow* firstX = a->GetChild(0);
    zkWindow* secondX = b->GetChild(0);
    const zkVec4 from(0, 0, 0, 0);
    const zkVec4 to(1, 1, 1, 1);
    a->AddTransition(&a->rect, from, to, 1000, 0.0f, 0.0f);
    b->AddTransition(&a->colorViews[2][2], from, to, 1000, 0.0f, 0.0f);
    b->AddTransition(&firstX->rect, from, to, 1000, 0.0f, 0.0f);
    b->AddTransition(&secondX->backColor, from, to, 1000, 0.0f, 0.0f);
    b->AddTransition(&b->text, from, to, 1000, 0.0f, 0.0f);
    zkWindow* owner = nullptr;
    EXPECT_EQ(desktop->FindVarOwner(&secondX->backColor, &owner), 496);
    EXPECT_EQ(owner, secondX);
    const std::string bytes = Save(gui);

    LoadedGui copy(TWINS_GUI);
    ASSERT_TRUE(Restore(copy.gui, bytes));
    zkWindow* copyA = copy.gui.GetDesktop()->GetChild(0);
    zkWindow* copyB = copy.gui.GetDesktop()->GetChild(1);
    zkWindow* copyFirstX = copyA->GetChild(0);
    ASSERT_EQ(copyA->TransitionCount(), 1);
    EXPECT_EQ(copyA->GetTransition(0).target, static_cast<zkWinVar*>(&copyA->rect));
    ASSERT_EQ(copyB->TransitionCount(), 3);
    EXPECT_EQ(copyB->GetTransition(0).target, static_cast<zkWinVar*>(&copyA->colorViews[2][2]));
    EXPECT_EQ(copyB->GetTransition(1).target, static_cast<zkWinVar*>(&copyFirstX->rect));
    EXPECT_EQ(copyB->GetTransition(2).target, static_cast<zkWinVar*>(&copyFirstX->backColor));
    // Found again outside a save, the owner is searched through the tree.
    EXPECT_EQ(copy.gui.GetDesktop()->FindVarOwner(&copyFirstX->backColor, &owner), 496);
    EXPECT_EQ(owner, copyFirstX);
    EXPECT_EQ(copy.gui.GetDesktop()->FindVarOwner(&copyB->text, &owner), -1);
}

struct DamageCase {
    const char* name;
    // Changes the saved bytes.
    void (*damage)(std::string& bytes);
};

void PutInt(std::string& bytes, size_t offset, int32_t value) {
    std::memcpy(&bytes[offset], &value, sizeof(value));
}

// The offset of the desktop record: after the state pairs, flags, time,
// three command texts and the cursor.
size_t DesktopOffset(const std::string& bytes) {
    int32_t pairs = 0;
    std::memcpy(&pairs, bytes.data(), 4);
    size_t at = 4;
    auto skipString = [&] {
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        at += 4 + static_cast<size_t>(length);
    };
    for (int i = 0; i < 2 * pairs; i++) {
        skipString();
    }
    at += 3 + 4;
    skipString();
    skipString();
    skipString();
    return at + 8;
}

const DamageCase DAMAGE_CASES[] = {
    {"pair count beyond the bytes", [](std::string& b) { PutInt(b, 0, 0x7fffffff); }},
    {"negative key length", [](std::string& b) { PutInt(b, 4, -5); }},
    {"key length beyond the bytes", [](std::string& b) { PutInt(b, 4, 0x40000000); }},
    {"window command length beyond the bytes", [](std::string& b) { PutInt(b, DesktopOffset(b), 0x40000000); }},
    {"record cut short", [](std::string& b) { b.resize(b.size() - 7); }},
};

TEST_F(WindowSaveTest, DamagedRecordsFailTheRead) {
    ASSERT_TRUE(Load(SAVED_GUI));
    Exercise();
    const std::string good = Save(gui);
    for (const DamageCase& c : DAMAGE_CASES) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        LoadedGui copy(SAVED_GUI);
        EXPECT_FALSE(Restore(copy.gui, bytes));
    }
}

TEST_F(WindowSaveTest, ATransitionCountBeyondTheBytesFailsTheRead) {
    ASSERT_TRUE(Load("windowDef Desktop { }\n"));
    const std::string good = Save(gui);
    // The transition count follows the three child numbers; with no events,
    // scripts, variables or registers it sits 4 bytes before the register set.
    std::string bytes = good;
    LoadedGui probe("windowDef Desktop { }\n");
    ASSERT_TRUE(Restore(probe.gui, good));
    const size_t countAt = good.size() - 4 - 4;
    int32_t count = -1;
    std::memcpy(&count, good.data() + countAt, 4);
    ASSERT_EQ(count, 0);
    PutInt(bytes, countAt, 0x10000000);
    LoadedGui copy("windowDef Desktop { }\n");
    EXPECT_FALSE(Restore(copy.gui, bytes));
}

TEST_F(WindowSaveTest, AChildRecordThatClaimsTheDesktopRoleIsRefused) {
    ASSERT_TRUE(Load(SAVED_GUI));
    Exercise();
    // A's record carries the desktop bit; its running transition would be
    // resolved by A and then again by the desktop.
    zkWindow* a = Win("A");
    a->SetFlag(WINFLAG_DESKTOP);
    const std::string bytes = Save(gui);
    a->ClearFlag(WINFLAG_DESKTOP);
    LoadedGui copy(SAVED_GUI);
    EXPECT_FALSE(Restore(copy.gui, bytes));
    zkWindow* copyA = copy.gui.GetDesktop()->FindChildByName("A");
    EXPECT_EQ(copyA->GetFlags() & WINFLAG_DESKTOP, 0u);
    // Nothing waits for a fix-up, and a good save still restores over it.
    EXPECT_TRUE(Restore(copy.gui, Save(gui)));
    ASSERT_EQ(copyA->TransitionCount(), 1);
    EXPECT_EQ(copyA->GetTransition(0).target, static_cast<zkWinVar*>(&copyA->rect));
}

TEST_F(WindowSaveTest, SavedTimesAtTheEndsOfTheRangeRunWithoutOverflow) {
    ASSERT_TRUE(Load(SAVED_GUI));
    gui.SetTime(INT_MAX - 10);
    ASSERT_TRUE(desktop->Tick(INT_MAX - 10));
    const std::string bytes = Save(gui);
    LoadedGui copy(SAVED_GUI);
    ASSERT_TRUE(Restore(copy.gui, bytes));
    zkWindow* copyDesktop = copy.gui.GetDesktop();
    // The clock came back round: no tick, and the time event is not due.
    copy.gui.SetTime(INT_MIN + 10);
    EXPECT_FALSE(copyDesktop->Tick(INT_MIN + 10));
    copyDesktop->RunTimeEvents();
    EXPECT_STREQ(copy.gui.GetStateString("t", "<none>"), "<none>");
    // A time line restarted there runs the event 100 msec later.
    copyDesktop->ResetTime(0);
    copy.gui.SetTime(INT_MIN + 110);
    copyDesktop->RunTimeEvents();
    EXPECT_STREQ(copy.gui.GetStateString("t", "<none>"), "1");
    copyDesktop->ResetTime(INT_MAX);
    copyDesktop->RunTimeEvents();
}

// The save form of a window with its hideCursor left out, as versions
// before 17 wrote it: the two bytes that differ between a save with the
// cursor hidden and one without, with the flag byte before them.
std::string WithoutHideCursor(const std::string& shown, const std::string& hidden) {
    size_t at = 0;
    while (at < shown.size() && shown[at] == hidden[at]) {
        at++;
    }
    std::string old = shown;
    old.erase(at - 1, 2);
    return old;
}

TEST_F(WindowSaveTest, HideCursorIsReadOnlyFromSavesOfVersion17On) {
    constexpr const char ONE_WINDOW[] = "windowDef Desktop { rect 0,0,640,480 float level 3 }\n";
    ASSERT_TRUE(Load(ONE_WINDOW));
    *dynamic_cast<zkWinFloat*>(desktop->FindDefinedVar("level")) = 7.0f;
    const std::string shown = Save(gui);
    desktop->hideCursor = true;
    const std::string hidden = Save(gui);
    ASSERT_EQ(shown.size(), hidden.size());
    const std::string version16 = WithoutHideCursor(shown, hidden);

    testSession.saveVersion = 16;
    LoadedGui old(ONE_WINDOW);
    old.gui.GetDesktop()->hideCursor = true;
    ASSERT_TRUE(Restore(old.gui, version16));
    EXPECT_FALSE(old.gui.GetDesktop()->hideCursor);
    // The user variables follow the background name directly.
    EXPECT_EQ(old.gui.GetDesktop()->FindDefinedVar("level")->AsFloat(), 7.0f);

    testSession.saveVersion = 17;
    LoadedGui current(ONE_WINDOW);
    ASSERT_TRUE(Restore(current.gui, hidden));
    EXPECT_TRUE(current.gui.GetDesktop()->hideCursor);
    EXPECT_EQ(current.gui.GetDesktop()->FindDefinedVar("level")->AsFloat(), 7.0f);
    LoadedGui misread(ONE_WINDOW);
    EXPECT_FALSE(Restore(misread.gui, version16));
}

// Every byte of a real GUI's save flipped in turn, and every cut: the read
// either fails or leaves a GUI that runs a frame, saves and restores again.
TEST_F(WindowSaveTest, FlippedAndCutSavesAreRefusedOrRunCleanly) {
    ASSERT_TRUE(Load(SAVED_GUI));
    Exercise();
    const std::string good = Save(gui);
    LoadedGui copy(SAVED_GUI);
    int accepted = 0;
    for (size_t at = 0; at < good.size(); at++) {
        for (const unsigned char mask : {0x01, 0x80}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            if (!Restore(copy.gui, bytes)) {
                continue;
            }
            accepted++;
            zkWindow* copyDesktop = copy.gui.GetDesktop();
            copy.gui.SetTime(copy.gui.GetTime() + 100);
            copyDesktop->Tick(copy.gui.GetTime());
            copyDesktop->RunTransitions();
            const zkSysEvent press = [] {
                zkSysEvent event{};
                event.type = SE_KEY;
                event.value = K_MOUSE1;
                event.value2 = 1;
                return event;
            }();
            copy.gui.HandleEvent(&press, copy.gui.GetTime());
            const std::string again = Save(copy.gui);
            ASSERT_TRUE(Restore(copy.gui, again)) << "byte " << at;
        }
    }
    EXPECT_GT(accepted, 0);
    for (size_t length = 0; length < good.size(); length++) {
        EXPECT_FALSE(Restore(copy.gui, good.substr(0, length))) << length;
    }
}

}  // namespace

namespace {

// Saves are outside data: a value in them can be any bit pattern.
class WindowSaveDrawTest : public WindowDrawTest {
protected:
    bool RestoreDrawn(LoadedGui& copy, const std::string& bytes) {
        copy.gui.GetDesktop()->SetDC(&canvas);
        AddFile("restore.bin", bytes);
        zkFile* f = zkLib::fileSystem->OpenFileRead("restore.bin");
        const bool read = copy.gui.ReadFromSaveGame(f);
        zkLib::fileSystem->CloseFile(f);
        return read;
    }
};

constexpr const char DRAWN_GUI[] =
    "windowDef Desktop { rect 0,0,640,480 backcolor 1,1,1,1\n"
    "  onTime 100 { set \"gui::t\" 1 ; }\n"
    "  windowDef A { rect 10,10,100,100 text \"alpha beta gamma delta\" textscale 0.3 bordersize 1\n"
    "    bordercolor 1,0,0,1 shadow 1 onAction { set \"gui::a\" 1 ; } }\n"
    "  windowDef B { rect 200,10,100,100 text \"bee\" rotate 10 shear 0.1, 0 onAction { } }\n"
    "}\n";

// Bytes of a save damaged in sign, exponent and low bits: whatever the read
// accepts draws its next frames.
TEST_F(WindowSaveDrawTest, AcceptedDamagedSavesDrawTheirNextFrames) {
    ASSERT_TRUE(Load(DRAWN_GUI));
    zkFile* f = zkLib::fileSystem->OpenFileWrite("save.bin");
    gui.WriteToSaveGame(f);
    zkLib::fileSystem->CloseFile(f);
    const std::string good = TestHost().fileSystem.Contents("save.bin");
    {
        LoadedGui copy(DRAWN_GUI);
        ASSERT_TRUE(RestoreDrawn(copy, good));
        render.quads.clear();
        copy.gui.GetDesktop()->Redraw(0.0f, 0.0f);
        EXPECT_NE(DrawnText().find("bee"), std::string::npos) << DrawnText();
    }
    int accepted = 0;
    for (size_t at = 0; at < good.size(); at++) {
        for (const unsigned char mask : {0x01, 0x40, 0x7f, 0x80, 0xff}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            LoadedGui copy(DRAWN_GUI);
            if (!RestoreDrawn(copy, bytes)) {
                continue;
            }
            accepted++;
            zkWindow* copyDesktop = copy.gui.GetDesktop();
            copyDesktop->Redraw(0.0f, 0.0f);
            copy.gui.SetTime(copy.gui.GetTime() + 100);
            copyDesktop->Redraw(0.0f, 0.0f);
        }
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
