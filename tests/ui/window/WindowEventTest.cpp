// Routing input through a window tree, ticks and time events, transitions
// and the rotate transform.

#include <cstring>

#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "tests/ui/window/GuiParseFixture.h"
#include "tests/ui/window/WidgetFixture.h"

namespace {

zkSysEvent KeyEvent(int key, bool down) {
    zkSysEvent event{};
    event.type = SE_KEY;
    event.value = key;
    event.value2 = down ? 1 : 0;
    return event;
}

class WindowEventTest : public GuiParseTest {
protected:
    // Every key goes in at the desktop, not at the window under test, so routing is part of what
    // is checked. The update flag is local and dropped; what a test looks at is the state or the
    // focus left behind.
    const char* Send(int key, bool down) {
        const zkSysEvent event = KeyEvent(key, down);
        bool update = false;
        return desktop->HandleEvent(&event, &update);
    }
    // The GUI clock and the tick get the same time. Tests that need the result of Tick make the
    // two calls themselves.
    void TickAt(int time) {
        gui.SetTime(time);
        desktop->Tick(time);
    }
};

// Rects are relative to the parent: B at 10,10 inside W at 100,100 covers 110 to 160 on both axes,
// while W covers 100 to 300. Each window sets its own names, so a script run on the wrong window
// shows up.
constexpr const char BUTTON_GUI[] =
    "windowDef Desktop { rect 0,0,640,480\n"
    "  windowDef W { rect 100,100,200,200\n"
    "    onAction { set \"gui::wAction\" 1 ; }\n"
    "    onActionRelease { set \"gui::wRelease\" 1 ; }\n"
    "    windowDef B { rect 10,10,50,50\n"
    "      onAction { set \"gui::bAction\" 1 ; }\n"
    "      onActionRelease { set \"gui::bRelease\" 1 ; }\n"
    "    }\n"
    "  }\n"
    "}\n";

// The cursor at 120,120 lies in both W and B. The press runs the child's action but the parent's
// release script, and the release then runs only the child's release script.
TEST_F(WindowEventTest, PressOnAButtonRunsItsActionAndTheParentsReleaseOnce) {
    ASSERT_TRUE(Load(BUTTON_GUI));
    gui.SetCursor(120.0f, 120.0f);
    Send(K_MOUSE1, true);
    EXPECT_STREQ(State("bAction"), "1");
    EXPECT_STREQ(State("wRelease"), "1");
    EXPECT_STREQ(State("wAction"), "<none>");
    EXPECT_STREQ(State("bRelease"), "<none>");
    EXPECT_TRUE(zkWindow::ActionRanThisEvent());

    // Without this, the values set by the press would still be there, and the checks below could
    // not tell whether the release had run the scripts again.
    gui.GetStateDict().Clear();
    Send(K_MOUSE1, false);
    EXPECT_STREQ(State("bRelease"), "1");
    EXPECT_STREQ(State("wRelease"), "<none>");
    EXPECT_STREQ(State("bAction"), "<none>");
    EXPECT_STREQ(State("wAction"), "<none>");
    // The action byte is reset by the next desktop event.
    EXPECT_FALSE(zkWindow::ActionRanThisEvent());
}

TEST_F(WindowEventTest, PressOutsideTheButtonRunsTheWindowsAction) {
    ASSERT_TRUE(Load(BUTTON_GUI));
    // Inside W, which ends at 300, but past B, which ends at 160.
    gui.SetCursor(250.0f, 250.0f);
    Send(K_MOUSE1, true);
    EXPECT_STREQ(State("wAction"), "1");
    EXPECT_STREQ(State("bAction"), "<none>");
}

TEST_F(WindowEventTest, AModalChildTakesThePressAndComesToTheFront) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  onAction { set \"gui::desk\" 1 ; }\n"
                     "  windowDef M { rect 0,0,300,300 modal 1 }\n"
                     "  windowDef N { rect 400,0,100,100 }\n"
                     "}\n"));
    // Children start in file order, so N is last, which is the front place. M can only get there
    // through the press below.
    ASSERT_EQ(desktop->GetChild(desktop->GetChildCount() - 1), Win("N"));
    gui.SetCursor(50.0f, 50.0f);
    Send(K_MOUSE1, true);
    EXPECT_STREQ(State("desk"), "<none>");
    EXPECT_EQ(desktop->GetChild(desktop->GetChildCount() - 1), Win("M"));

    // A point outside both children. The press reaches the desktop's own action although M is
    // still modal, so the modal child blocked the desktop only for the press it took itself.
    gui.SetCursor(600.0f, 400.0f);
    Send(K_MOUSE1, true);
    EXPECT_STREQ(State("desk"), "1");
}

TEST_F(WindowEventTest, TabMovesTheFocusWithoutWrappingAndShiftTabMovesItBack) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  windowDef P { rect 0,0,640,480\n"
                     "    windowDef A { rect 0,0,10,10 onAction { } }\n"
                     "    windowDef B { rect 20,0,10,10 onAction { } }\n"
                     "  }\n"
                     "}\n"));
    // The global input is swapped for a local one so the test decides whether shift is held. The
    // pointer has to be put back before this object goes out of scope, so the loop uses EXPECT,
    // which goes on after a failure, and not ASSERT, which would return early.
    WidgetKeys keys;
    zkKeyInput* const savedKeys = keyInput;
    keyInput = &keys;
    // Focus starts at A. Tab goes to B and a second tab stays there, as B is the last; shift+tab
    // goes back to A and stays there, and the final tab shows that movement still works after
    // hitting an end.
    const struct {
        bool shift;
        const char* focus;
    } presses[] = {{false, "B"}, {false, "B"}, {true, "A"}, {true, "A"}, {false, "B"}};
    desktop->SetFocus(Win("A"));
    for (const auto& p : presses) {
        keys.held.clear();
        if (p.shift) {
            keys.held.insert(K_SHIFT);
        }
        Send(K_TAB, true);
        EXPECT_EQ(desktop->GetFocusedChild(), Win(p.focus)) << (p.shift ? "shift+tab to " : "tab to ") << p.focus;
    }
    keyInput = savedKeys;
}

TEST_F(WindowEventTest, EscapeRunsOnEscOnlyOnAPress) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480 onESC { set \"gui::esc\" 1 ; } }\n"));
    // The release comes first because nothing is cleared in between: after a press the name would
    // be set already and this check would prove nothing.
    Send(K_ESCAPE, false);
    EXPECT_STREQ(State("esc"), "<none>");
    Send(K_ESCAPE, true);
    EXPECT_STREQ(State("esc"), "1");
}

// A window that asks for Enter runs its action on the press and its release
// script on the release; one that does not ask runs neither.
TEST_F(WindowEventTest, EnterRunsTheActionsOnlyOfAWindowThatWantsIt) {
    const struct {
        const char* flag;
        bool down;
        const char* action;
        const char* release;
    } rows[] = {
        {"wantenter 1", true, "1", "<none>"},
        {"wantenter 1", false, "<none>", "1"},
        {"", true, "<none>", "<none>"},
        {"", false, "<none>", "<none>"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(Load(std::string("windowDef Desktop { rect 0,0,640,480 ") + row.flag +
                         "\n  onAction { set \"gui::action\" 1 ; }\n"
                         "  onActionRelease { set \"gui::release\" 1 ; }\n"
                         "}\n",
                         true));
        // The same names are used by all rows, so a value from the row before has to go before the
        // key is sent.
        gui.GetStateDict().Clear();
        Send(K_ENTER, row.down);
        EXPECT_STREQ(State("action"), row.action) << row.flag << (row.down ? " press" : " release");
        EXPECT_STREQ(State("release"), row.release) << row.flag << (row.down ? " press" : " release");
    }
}

TEST_F(WindowEventTest, MouseMovesRunEnterAndExitScripts) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  windowDef H { rect 0,0,100,100\n"
                     "    onMouseEnter { set \"gui::entered\" 1 ; }\n"
                     "    onMouseExit { set \"gui::left\" 1 ; }\n"
                     "  }\n"
                     "}\n"));
    // Only the type is set. Where the mouse is comes from the cursor of the GUI, so the same event
    // serves for the move into H and the move out of it.
    zkSysEvent move{};
    move.type = SE_MOUSE;
    gui.SetCursor(50.0f, 50.0f);
    desktop->HandleEvent(&move, nullptr);
    EXPECT_STREQ(State("entered"), "1");
    EXPECT_STREQ(State("left"), "<none>");
    gui.SetCursor(300.0f, 300.0f);
    desktop->HandleEvent(&move, nullptr);
    EXPECT_STREQ(State("left"), "1");
}

TEST_F(WindowEventTest, TimeEventsRunInListOrderAndTicksKeepTheirInterval) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  onTime 100 { set \"gui::last\" \"100\" ; set \"gui::t100\" 1 ; }\n"
                     "  onTime 50 { set \"gui::last\" \"50\" ; set \"gui::t50\" 1 ; }\n"
                     "}\n"));
    // The first tick is the start that event times count from. Were they absolute, 1000 would
    // already be past both 50 and 100 and the events would run here.
    TickAt(1000);
    EXPECT_STREQ(State("t100"), "<none>");
    TickAt(1120);
    EXPECT_STREQ(State("t100"), "1");
    EXPECT_STREQ(State("t50"), "1");
    // At 120 msec both events are due in the same tick. The one for 100 stands first in the text
    // and runs first, so the one for 50 writes the name last; the list is not sorted by time.
    EXPECT_STREQ(State("last"), "50");

    // A reset makes every event pending again; a tick within 16 msec runs none.
    desktop->ResetTime(0);
    gui.GetStateDict().Clear();
    // Only 10 msec after the tick at 1120, so it is turned down and the pending events stay
    // pending. The tick at 1250 is 130 msec after that one and runs them.
    EXPECT_FALSE(desktop->Tick(1130));
    EXPECT_STREQ(State("t50"), "<none>");
    gui.SetTime(1250);
    EXPECT_TRUE(desktop->Tick(1250));
    EXPECT_STREQ(State("t50"), "1");
}

// One row of the transition table. accel and decel are fractions of time, while the three expected
// phases are in msec and add up to time.
struct TransitionCase {
    int time;
    float accel;
    float decel;
    float expectAccel;
    float expectLinear;
    float expectDecel;
    int probe;          // msec after the start
    float expectValue;  // the moved component at probe
};

class TransitionTest : public WindowEventTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, PhasesAndValues) {
    const TransitionCase& c = GetParam();
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480 windowDef T { rect 0,0,10,10 } }\n"));
    zkWindow* t = Win("T");
    gui.SetTime(1000);
    // All four components run from 0 to 1, so any of them reads directly as the fraction of the
    // way covered.
    t->AddTransition(&t->backColor, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 1, 1), c.time, c.accel, c.decel);
    ASSERT_EQ(t->TransitionCount(), 1);
    const zkWindowTransition& tr = t->GetTransition(0);
    EXPECT_FLOAT_EQ(tr.accelTime, c.expectAccel);
    EXPECT_FLOAT_EQ(tr.linearTime, c.expectLinear);
    EXPECT_FLOAT_EQ(tr.decelTime, c.expectDecel);
    // The value depends on the GUI time at the moment of the run, so the clock is moved first.
    gui.SetTime(1000 + c.probe);
    t->RunTransitions();
    EXPECT_NEAR(t->backColor.Value().x, c.expectValue, 1e-4f);
    // At the full duration the end value is exact, and the run that finds the last transition
    // finished also empties the list and drops the flag.
    gui.SetTime(1000 + c.time);
    t->RunTransitions();
    EXPECT_FLOAT_EQ(t->backColor.Value().y, 1.0f);
    EXPECT_EQ(t->TransitionCount(), 0);
    EXPECT_EQ(t->GetFlags() & WINFLAG_TRANSITIONING, 0u);
}

// Two shares of 0.75 do not fit in 1000 msec and come out as 500 each with no linear phase. In the
// third row the ramps cover 0.125 each and the linear part 0.5 at full speed, 0.75 in all, so
// after the first ramp the value is 0.125 / 0.75, about 0.167. With a time of 0 there are no
// phases, and the end value is there on the first run.
INSTANTIATE_TEST_SUITE_P(Window, TransitionTest,
                         ::testing::Values(TransitionCase{1000, 0.75f, 0.75f, 500, 0, 500, 500, 0.5f},
                                           TransitionCase{1000, 0.0f, 0.0f, 0, 1000, 0, 250, 0.25f},
                                           TransitionCase{1000, 0.25f, 0.25f, 250, 500, 250, 250, 0.125f / 0.75f},
                                           TransitionCase{0, 0.5f, 0.5f, 0, 0, 0, 0, 1.0f}));

TEST_F(WindowEventTest, AFinishedTransitionKeepsItsEndValueUntilTheLastOneEnds) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480 windowDef T { rect 0,0,10,10 } }\n"));
    zkWindow* t = Win("T");
    gui.SetTime(0);
    t->AddTransition(&t->backColor, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 1, 1), 100, 0, 0);
    // The two durations differ so that the first transition is over long before the second.
    // textScale is a single float and takes its value from the first component.
    t->AddTransition(&t->textScale, zkVec4(0, 0, 0, 0), zkVec4(2, 0, 0, 0), 1000, 0, 0);
    gui.SetTime(500);
    t->RunTransitions();
    // The transition of 100 msec is long over but still in the list. The other is halfway, 2 * 500
    // / 1000 = 1.
    EXPECT_EQ(t->TransitionCount(), 2);
    EXPECT_FLOAT_EQ(t->backColor.Value().x, 1.0f);
    EXPECT_NEAR(static_cast<float>(t->textScale), 1.0f, 1e-4f);
    // Overwriting the finished value shows that the entry is still at work: the next run writes
    // the end value 1 over this 0, and only then is the list emptied.
    t->backColor = zkVec4(0, 0, 0, 0);
    gui.SetTime(1000);
    t->RunTransitions();
    EXPECT_FLOAT_EQ(t->backColor.Value().x, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(t->textScale), 2.0f);
    EXPECT_EQ(t->TransitionCount(), 0);
}

TEST_F(WindowEventTest, RotationReachesTheDeviceContextAndNoTransformLeavesItAlone) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480 windowDef R { rect 0,0,100,100 } }\n"));
    zkGuiCanvas canvas;
    zkWindow* r = Win("R");
    r->SetDC(&canvas);
    // The client rect has to be worked out before SetupTransform, because the rotation turns about
    // its centre.
    r->CalcClientRect(0.0f, 0.0f);
    zkMat3 identity;
    identity.Identity();
    // A known starting transform, so the check below can tell that a window without rotation wrote
    // nothing different.
    canvas.SetTransform(zkVec3(0, 0, 0), identity);
    r->SetupTransform(0.0f, 0.0f);
    zkVec3 origin;
    zkMat3 matrix;
    canvas.GetTransform(origin, matrix);
    EXPECT_TRUE(matrix == identity);

    r->rotate = 90.0f;
    r->SetupTransform(0.0f, 0.0f);
    canvas.GetTransform(origin, matrix);
    // A quarter turn has a cosine of 0 and a sine of 1 or -1. The absolute value leaves the
    // direction of the turn open. The origin is the centre of the 100 by 100 rect, 50,50.
    EXPECT_NEAR(std::fabs(matrix[0][1]), 1.0f, 1e-5f);
    EXPECT_NEAR(matrix[0][0], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(origin.x, 50.0f);
    EXPECT_FLOAT_EQ(origin.y, 50.0f);
}

TEST_F(WindowEventTest, TabContainerShowsTheClampedActiveTab) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  tabContainerDef C { rect 0,0,300,300 activetab 7\n"
                     "    tabDef T0 { rect 0,0,10,10 } tabDef T1 { rect 0,0,10,10 } tabDef T2 { rect 0,0,10,10 }\n"
                     "  }\n"
                     "}\n"));
    // Three tabs give the indices 0 to 2, so the 7 from the text is held to 2 and only T2 shows.
    Win("C")->UpdateTabs(true);
    EXPECT_FALSE(Win("T0")->visible);
    EXPECT_FALSE(Win("T1")->visible);
    EXPECT_TRUE(Win("T2")->visible);
}

TEST_F(WindowEventTest, AClickOnTheStripShowsThatTabAndRunsItsActivateScript) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  tabContainerDef C { rect 100,100,300,200\n"
                     "    activetab 0\n"  // a user variable takes the rest of its line
                     "    tabheight 24\n"
                     "    tabDef T0 { onTabActivate { set \"gui::shown\" \"T0\" ; } }\n"
                     "    tabDef T1 { onTabActivate { set \"gui::shown\" \"T1\" ; } }\n"
                     "    tabDef T2 { onTabActivate { set \"gui::shown\" \"T2\" ; } }\n"
                     "  }\n"
                     "}\n"));
    Win("C")->UpdateTabs(true);
    // The width of 300 is shared by three tabs, so T0 takes x from 100 to 200, T1 to 300 and T2 to
    // 400, and the strip takes y from 100 to 124. A click at 250,130 would mean T1 by its x but is
    // below the strip, so T0 from the click before stays.
    const struct {
        float x, y;
        const char* shown;
    } clicks[] = {{250, 110, "T1"}, {390, 123, "T2"}, {101, 100, "T0"}, {250, 130, "T0"}};  // the last below the strip
    for (const auto& c : clicks) {
        gui.SetCursor(c.x, c.y);
        Send(K_MOUSE1, true);
        Send(K_MOUSE1, false);
        for (const char* tab : {"T0", "T1", "T2"}) {
            EXPECT_EQ(static_cast<bool>(Win(tab)->visible), std::strcmp(tab, c.shown) == 0) << c.x << " " << tab;
        }
        EXPECT_STREQ(State("shown"), c.shown) << c.x;
        // Skipping the "T" of the name leaves the index, so "T2" is compared as "2": a click also
        // writes the variable, not just the visibility.
        EXPECT_STREQ(Win("C")->LookupWinVar("activetab", false, nullptr)->GetText(), c.shown + 1) << c.x;
    }
}

// The variable is GUI data: a number far outside the int range is still
// clamped to the tabs, and a text that is no number picks the first tab.
TEST_F(WindowEventTest, TabContainerClampsActiveTabTextsOutsideTheIntRange) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                     "  tabContainerDef C { rect 0,0,300,300 activetab \"1\"\n"
                     "    tabDef T0 { rect 0,0,10,10 } tabDef T1 { rect 0,0,10,10 } tabDef T2 { rect 0,0,10,10 }\n"
                     "  }\n"
                     "}\n"));
    zkWindow* container = Win("C");
    zkWinVar* activeTab = container->LookupWinVar("activetab", false, nullptr);
    ASSERT_NE(activeTab, nullptr);
    // 5e9 is above the largest int, 2147483647, and still has to end at the last tab. 1.9 is cut
    // to 1, not rounded to 2.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"1e30", "T2"}, {"-1e30", "T0"}, {"5e9", "T2"}, {"nan", "T0"}, {"1.9", "T1"}};
    for (const auto& c : cases) {
        activeTab->Set(c.text);
        // The variable keeps the text as it was given. The limit is applied when UpdateTabs reads
        // it, not when it is set.
        ASSERT_STREQ(activeTab->GetText(), c.text);
        container->UpdateTabs(true);
        for (const char* tab : {"T0", "T1", "T2"}) {
            EXPECT_EQ(static_cast<bool>(Win(tab)->visible), std::strcmp(tab, c.shown) == 0) << c.text << " " << tab;
        }
    }
}

}  // namespace
