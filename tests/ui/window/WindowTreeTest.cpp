// The window object: defaults, variable look-ups, the child tree, focus
// and capture, hit tests, run-time settings, activation and the order of
// the virtual operations.

#include <string>

#include "tests/support/VtableIndex.h"
#include "tests/ui/window/WindowFixture.h"

namespace {

using WindowTreeTest = WindowTest;

// The expected texts and numbers are the values a new window starts with. The -1 in timeLine and
// activeTab lies outside the range of real times and tab numbers, so 0 stays usable for both.
TEST_F(WindowTreeTest, ResetGivesTheTableDefaultsAndWritesBoundDefaults) {
    zkWindow* w = AddWindow("w");
    EXPECT_TRUE(w->visible);
    EXPECT_STREQ(w->matColor.GetText(), "1 1 1 1");
    EXPECT_STREQ(w->foreColor.GetText(), "1 1 1 1");
    EXPECT_STREQ(w->backColor.GetText(), "0 0 0 0");
    EXPECT_FLOAT_EQ(static_cast<float>(w->textScale), 0.35f);
    EXPECT_EQ(w->forceAspectWidth, 640.0f);
    EXPECT_EQ(w->forceAspectHeight, 480.0f);
    EXPECT_EQ(w->timeLine, -1);
    EXPECT_EQ(w->activeTab, -1);
    EXPECT_STREQ(w->GetDefinitionKeyword(), "windowDef");

    // Colour views point into their colour.
    zkWinVar* alpha = w->LookupWinVar("MATCOLOR_W", false, nullptr);
    // The name is asked for in upper case and ends in _w, the fourth component. Writing through
    // the view changes that component alone, so the first three stay 1 in the colour's text.
    ASSERT_NE(alpha, nullptr);
    alpha->Set("0.5");
    EXPECT_STREQ(w->matColor.GetText(), "1 1 1 0.5");

    // Once bound, the variable shares its value with the GUI state under "shown". It is set to
    // false first so that the "1" found afterwards can only come from CommonInit writing the
    // default back through the binding.
    w->visible.Init("gui::shown", w);
    w->visible = false;
    w->CommonInit();
    EXPECT_STREQ(gui.GetStateDict().GetString("shown"), "1");
}

TEST_F(WindowTreeTest, LookupsFindBuiltinsUserVariablesSplineAndStateNames) {
    zkWindow* w = AddWindow("w");
    EXPECT_EQ(w->LookupWinVar("Visible", false, nullptr), &w->visible);
    EXPECT_EQ(w->LookupWinVar("backgroundname", false, nullptr), &w->backGroundName);
    EXPECT_EQ(w->LookupWinVar("nothing", false, nullptr), nullptr);

    // A user variable named "text" hides the built-in one.
    auto* own = new zkWinStr;
    // User variables are matched without regard to case, as the built-in ones are, and are tried
    // before them. Reversing that order would make "TEXT" return the window's own text member.
    own->SetName("text");
    w->AddDefinedVar(own);
    EXPECT_EQ(w->LookupWinVar("TEXT", false, nullptr), own);

    // Spline variables are made once, named as asked.
    zkWinVar* trails = w->LookupWinVar("TRAILS", false, nullptr);
    // The spelling of the first request becomes the variable's name. The later request for
    // "trails" must find this same object, so the search ignores case and a default is filled in
    // only when the variable is made.
    ASSERT_NE(trails, nullptr);
    EXPECT_STREQ(trails->GetText(), "10");
    EXPECT_STREQ(trails->GetName(), "TRAILS");
    EXPECT_EQ(w->LookupWinVar("trails", false, nullptr), trails);
    // Texts are compared exactly: duration prints with six decimals, while trails and splinein
    // print as plain whole numbers.
    EXPECT_STREQ(w->LookupWinVar("splinein", false, nullptr)->GetText(), "1");
    EXPECT_STREQ(w->LookupWinVar("duration", false, nullptr)->GetText(), "1000.000000");

    // State names make a new bound variable every time.
    const int before = w->DefinedVarCount();
    // The name loses its "gui::" prefix and the variable joins the window's defined ones, so two
    // look-ups of one state name raise the count by 2. Code that looks up state names repeatedly
    // makes the window grow each time.
    zkWinVar* first = w->LookupWinVar("gui::score", false, nullptr);
    zkWinVar* second = w->LookupWinVar("gui::score", false, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsBound());
    EXPECT_STREQ(first->GetName(), "score");
    EXPECT_EQ(w->DefinedVarCount(), before + 2);
}

TEST_F(WindowTreeTest, BuiltinNamesAndColourViewsResolveInAnyCaseAndNearMissesDoNot) {
    zkWindow* w = AddWindow("w");
    // A null var marks a name that must not resolve. In colorViews the first index is the colour
    // (back 0, mat 1, fore 2, hover 3, border 4) and the second the component (r 0, g 1, b 2, w
    // 3), so "forecolor_B" is [2][2]. The near misses are a letter short or long, have a missing,
    // wrong or doubled suffix, or are empty or overlong.
    const struct {
        const char* name;
        zkWinVar* var;
    } cases[] = {
        {"NOTIME", &w->noTime},
        {"noevents", &w->noEvents},
        {"Background", &w->backGroundName},
        {"BACKGROUNDNAME", &w->backGroundName},
        {"backgroundleft", &w->backgroundEdges[0]},
        {"BackgroundBottom", &w->backgroundEdges[3]},
        {"backgroundgreyed", &w->backgroundGreyed},
        {"TabTextScales", &w->tabTextScales},
        {"MODEL1", &w->model1},
        {"hideCursor", &w->hideCursor},
        {"backcolor", &w->backColor},
        {"BACKCOLOR_R", &w->colorViews[0][0]},
        {"matColor_g", &w->colorViews[1][1]},
        {"forecolor_B", &w->colorViews[2][2]},
        {"HoverColor_w", &w->colorViews[3][3]},
        {"bordercolor_r", &w->colorViews[4][0]},
        {"visibl", nullptr},
        {"visiblex", nullptr},
        {"backcolor_", nullptr},
        {"backcolor_x", nullptr},
        {"backcolor_rr", nullptr},
        {"matcolor_w_", nullptr},
        {"", nullptr},
        {"a_name_far_longer_than_any_built_in_one", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w->LookupWinVar(c.name, false, nullptr), c.var) << c.name;
    }
}

TEST_F(WindowTreeTest, WindowQualifiedNamesResolveOnlyWithFixup) {
    zkWindow* menu = AddWindow("menu");
    zkWindow* button = AddWindow("button");
    // The second argument allows a look-up to leave the window and search for the one named before
    // "::". Without it the same name yields null, and with it an unknown or empty window name
    // still does.
    EXPECT_EQ(button->LookupWinVar("menu::visible", true, nullptr), &menu->visible);
    EXPECT_EQ(button->LookupWinVar("menu::visible", false, nullptr), nullptr);
    EXPECT_EQ(button->LookupWinVar("nowhere::visible", true, nullptr), nullptr);
    EXPECT_EQ(button->LookupWinVar("::visible", true, nullptr), nullptr);

    zkWindow* owner = nullptr;
    // The owner result is overwritten by a successful look-up even when there is nothing to
    // report: the desktop's look-up replaces the button left by the previous call with null, so a
    // caller can't rely on its old value surviving.
    EXPECT_EQ(button->LookupWinVar("rect", false, &owner), &button->rect);
    EXPECT_EQ(owner, button);
    EXPECT_EQ(desktop->LookupWinVar("rect", false, &owner), &desktop->rect);
    EXPECT_EQ(owner, nullptr);  // no parent
}

TEST_F(WindowTreeTest, FindChildByNameSearchesItselfThenDepthFirstInDrawingOrder) {
    zkWindow* a = AddWindow("a");
    zkWindow* inner = AddWindow("x", a);
    zkWindow* b = AddWindow("b");
    AddWindow("x", b);
    // The search begins with the window it is called on, which is why the desktop finds itself. It
    // goes down into a before it reaches b, so of the two windows named "x" the one inside a wins.
    EXPECT_EQ(desktop->FindChildByName("DESKTOP"), desktop);
    EXPECT_EQ(a->FindChildByName("a"), a);
    EXPECT_EQ(desktop->FindChildByName("X"), inner);
    EXPECT_EQ(desktop->FindChildByName("none"), nullptr);

    // A window inserted before another is drawn, and so searched, first.
    auto* front = new zkWindow(&gui);
    front->SetName("x");
    // The second argument is the sibling to insert before, so front takes index 0 ahead of a. That
    // alone changes what the name "x" means to later searches. A null window is refused with
    // false.
    EXPECT_TRUE(desktop->InsertChild(front, a));
    EXPECT_EQ(desktop->FindChildByName("x"), front);
    EXPECT_EQ(desktop->GetChild(0), front);
    EXPECT_FALSE(desktop->InsertChild(nullptr, a));
}

// The fix-up binds window-qualified names to the windows the search above
// finds: itself first, depth first in drawing order, in any case; and a
// window added after the fix-up is found by the next search.
TEST_F(WindowTreeTest, FixupBindsQualifiedNamesToTheWindowsTheSearchFinds) {
    // Two pairs of names differ only in case: "X" in a against "x" in b, and the top-level "a"
    // against "A" in b. In both pairs the one reached first must receive the text and the other
    // must stay empty.
    zkWindow* a = AddWindow("a");
    zkWindow* inner = AddWindow("X", a);
    zkWindow* b = AddWindow("b");
    zkWindow* later = AddWindow("x", b);
    zkWindow* twin = AddWindow("A", b);
    zkWindow* caller = AddWindow("caller");
    // The last command names a window that does not exist. It must neither stop the script nor
    // change the text of another window.
    SetScript(caller, ON_ACTION,
              "{ set \"x::text\" one ; set \"A::text\" two ; set \"DESKTOP::text\" three ; "
              "set \"b::text\" four ; set \"none::text\" five ; }");
    caller->RunScript(ON_ACTION);
    EXPECT_STREQ(inner->text.GetText(), "one");
    EXPECT_STREQ(later->text.GetText(), "");
    EXPECT_STREQ(a->text.GetText(), "two");
    EXPECT_STREQ(twin->text.GetText(), "");
    EXPECT_STREQ(desktop->text.GetText(), "three");
    EXPECT_STREQ(b->text.GetText(), "four");

    // A window fixed up alone binds through the same tree.
    zkWindow* alone = AddWindow("alone", b);
    SetScript(alone, ON_ACTION, "{ set \"x::text\" six ; }");
    alone->FixupParms();
    alone->RunScript(ON_ACTION);
    EXPECT_STREQ(inner->text.GetText(), "six");

    auto* front = new zkWindow(&gui);
    front->SetName("x");
    // The parent is set by hand before the insertion, which links front into the desktop's list of
    // children.
    front->SetParent(desktop);
    ASSERT_TRUE(desktop->InsertChild(front, a));
    EXPECT_EQ(desktop->FindChildByName("x"), front);
    // The same qualified name in a new script now binds to front, which comes before a. inner
    // keeps "six", which shows that the new script no longer reaches it.
    SetScript(caller, ON_ACTION, "{ set \"x::text\" seven ; }");
    caller->RunScript(ON_ACTION);
    EXPECT_STREQ(front->text.GetText(), "seven");
    EXPECT_STREQ(inner->text.GetText(), "six");
}

TEST_F(WindowTreeTest, FocusNeedsAFocusableWindowAndCaptureReturnsThePreviousHolder) {
    zkWindow* plain = AddWindow("plain");
    zkWindow* one = AddWindow("one");
    zkWindow* two = AddWindow("two");
    one->SetFlag(WINFLAG_FOCUSABLE);
    two->SetFlag(WINFLAG_FOCUSABLE);
    // SetFocus returns the previous holder, so null can mean either a refusal or that nobody held
    // the focus. The next check tells them apart: plain did not receive it.
    EXPECT_EQ(desktop->SetFocus(plain), nullptr);
    EXPECT_EQ(desktop->GetFocusedChild(), nullptr);
    EXPECT_EQ(desktop->SetFocus(one), nullptr);
    // Moving the focus updates three things together: the desktop's record, the flag taken from
    // the old holder and the flag given to the new one. A change that misses one leaves two
    // windows believing they have the focus.
    EXPECT_EQ(desktop->SetFocus(two), one);
    EXPECT_EQ(one->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_NE(two->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_EQ(desktop->GetFocusedChild(), two);
    EXPECT_EQ(two->GetFocusedChild(), nullptr);  // only the desktop answers

    EXPECT_EQ(desktop->SetCapture(one), nullptr);
    EXPECT_EQ(desktop->SetCapture(two), one);
    EXPECT_EQ(one->GetFlags() & WINFLAG_HAS_CAPTURE, 0u);
    EXPECT_EQ(desktop->GetCaptureChild(), two);
    // The capture is released through the holder, yet the desktop must forget it too, since
    // GetCaptureChild reads the desktop's record.
    two->ClearCapture();
    EXPECT_EQ(desktop->GetCaptureChild(), nullptr);
    EXPECT_EQ(two->GetFlags() & WINFLAG_HAS_CAPTURE, 0u);
}

TEST_F(WindowTreeTest, HitTestsIncludeEdgesAndScreenSumsTruncate) {
    zkWindow* w = AddWindow("w");
    w->actualX = 10.0f;
    w->actualY = 20.0f;
    // The tested area starts at the actual position (10, 20) and takes its size from drawRect. A
    // size of 5 by 5 therefore reaches 15, 25 with both edges included, and 15.01 is outside. An
    // area with neither width nor height contains nothing, not even its own corner.
    const struct {
        float w, h, x, y;
        bool inside;
    } cases[] = {
        {0, 0, 10, 20, false},  // nothing to hit
        {5, 5, 10, 20, true},   {5, 5, 15, 25, true}, {5, 5, 15.01f, 25, false},
        {0, 5, 10, 22, true},  // one dimension is enough
    };
    for (const auto& c : cases) {
        w->drawRect = zkRectangle(0, 0, c.w, c.h);
        EXPECT_EQ(w->Contains(c.x, c.y), c.inside) << c.w << " " << c.h << " " << c.x << " " << c.y;
    }
    // A rectangle passed in is given in drawRect's coordinates and is moved by the actual position
    // minus drawRect's origin, here by 6 and 16. It then spans x 16 to 18 and y 26 to 28, so 16
    // lies on the edge and 19 is beyond it.
    w->drawRect = zkRectangle(4, 4, 50, 50);
    EXPECT_TRUE(w->Contains(zkRectangle(10, 10, 2, 2), 16.0f, 26.0f));
    EXPECT_FALSE(w->Contains(zkRectangle(10, 10, 2, 2), 19.0f, 26.0f));

    zkWindow* child = AddWindow("child", w);
    // Fractions are chosen so that cutting after each step differs from cutting once at the end.
    // For y, 1.6 becomes 1, 1 + 3.6 becomes 4 and 4 + 0.5 becomes 4, while the plain sum of 5.7
    // would give 5.
    desktop->rect = zkRectangle(0.5f, 0.5f, 0, 0);
    w->rect = zkRectangle(10.7f, 3.6f, 0, 0);
    child->rect = zkRectangle(1.6f, 1.6f, 0, 0);
    float point[2] = {0.0f, 0.0f};
    child->ClientToScreen(point);
    EXPECT_EQ(point[0], 11.0f);  // (int)((int)((int)1.6 + 10.7) + 0.5), not (int)12.8
    EXPECT_EQ(point[1], 4.0f);
    // The way back must subtract the same truncated sum. With an untruncated 12.8 the point would
    // not return to 0.
    child->ScreenToClient(point);
    EXPECT_EQ(point[0], 0.0f);
}

TEST_F(WindowTreeTest, ScreenAlignmentSettingsChangeAtRunTime) {
    zkWindow* w = AddWindow("panel");
    // accepted tells whether the setting was handled, not whether its value was understood:
    // "sideways" returns true, warns and leaves 0. An empty value or a name other than an
    // alignment returns false without a warning. A window prefix is accepted when it names the
    // window itself.
    const struct {
        const char* name;
        const char* value;
        bool accepted;
        int x, y;
        const char* warning;
    } cases[] = {
        {"screenalignx", "right", true, 2, 0, nullptr},
        {"SCREENALIGNH", "5", true, 2, 0, nullptr},  // numbers are clamped
        {"screenaligny", "bottom", true, 0, 2, nullptr},
        {"screenalignv", "center", true, 0, 0, nullptr},
        {"screenalignx", "sideways", true, 0, 0, "unknown screenalignx value 'sideways'"},
        {"screenalignx", "", false, 0, 0, nullptr},
        {"rect", "1 2 3 4", false, 0, 0, nullptr},
        {"panel::screenalignx", "left", true, 1, 0, nullptr},
        {"elsewhere::screenalignx", "left", false, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Both alignments and the recorded warnings are cleared for each row. Otherwise the 2 or
        // the warning left by an earlier row could satisfy or spoil a later one.
        w->screenAlignX = w->screenAlignY = 0;
        TestHost().common.Clear();
        EXPECT_EQ(w->SetInternalVarValue(c.name, c.value), c.accepted) << c.name << " " << c.value;
        EXPECT_EQ(w->screenAlignX, c.x) << c.name << " " << c.value;
        EXPECT_EQ(w->screenAlignY, c.y) << c.name << " " << c.value;
        // Rows that expect no warning look for the word "unknown", so a stray complaint about the
        // value fails them as well.
        EXPECT_EQ(Warned(c.warning != nullptr ? c.warning : "unknown"), c.warning != nullptr) << c.name;
    }
}

TEST_F(WindowTreeTest, ActivationRunsEveryWindowsScriptAndMarksTheCommandText) {
    zkWindow* child = AddWindow("child");
    SetScript(desktop, ON_ACTIVATE, "{ set cmd top ; }");
    SetScript(child, ON_ACTIVATE, "{ set cmd inner ; }");
    SetScript(child, ON_DEACTIVATE, "{ set cmd off ; }");
    // The text starts non-empty because a separator is appended only then. Two windows turn "x"
    // into "x ; " and then "x ;  ; ". The scripts' own commands don't go here but to each window's
    // pending command.
    zkStr commands = "x";
    desktop->Activate(true, commands);
    EXPECT_STREQ(desktop->PendingCommand().c_str(), "top");
    EXPECT_STREQ(child->PendingCommand().c_str(), "inner");
    // Each window appends its separator to a non-empty text.
    EXPECT_STREQ(commands.c_str(), "x ;  ; ");
    desktop->Activate(false, commands);
    // Pending commands pile up until they are taken: the second script's command is joined to the
    // first with " ; " and does not replace it.
    EXPECT_STREQ(child->PendingCommand().c_str(), "inner ; off");
}

TEST_F(WindowTreeTest, DeadOrMissingScriptListsAreNotRun) {
    zkWindow* w = AddWindow("w");
    // SCRIPT_COUNT is one past the last slot, so the index must be checked before the table is
    // read.
    EXPECT_FALSE(w->RunScript(SCRIPT_COUNT));
    EXPECT_FALSE(w->RunScript(ON_ACTION));  // empty slot
    zkScriptList* list = SetScript(w, ON_ACTION, "{ set cmd ran ; }");
    EXPECT_TRUE(w->RunScript(ON_ACTION));
    EXPECT_STREQ(w->PendingCommand().c_str(), "ran");

    // The list object still exists, but it is no longer registered as live, and RunScriptList goes
    // by that registration. Had it run again, the pending command would read "ran ; ran".
    zkScriptList::ClearLiveLists();
    EXPECT_FALSE(w->RunScriptList(list));
    EXPECT_TRUE(Warned("GUI: skipping invalid script list"));
    EXPECT_STREQ(w->PendingCommand().c_str(), "ran");
}

TEST_F(WindowTreeTest, VirtualOperationsKeepTheirSlots) {
    // Each pair holds the position found in the virtual table and the expected slot, counted from
    // 1 after the destructor. Adding, removing or moving a virtual method of zkWindow shifts those
    // behind it, so the first slot reported is where the order changed.
    const int slots[][2] = {
        {VtableIndex(&zkWindow::MemorySize), 1},         {VtableIndex(&zkWindow::LookupWinVar), 2},
        {VtableIndex(&zkWindow::Parse), 3},              {VtableIndex(&zkWindow::HandleEvent), 4},
        {VtableIndex(&zkWindow::Redraw), 5},             {VtableIndex(&zkWindow::ChildRecurseHook6), 6},
        {VtableIndex(&zkWindow::ChildRecurseHook7), 7},  {VtableIndex(&zkWindow::FinishParse), 8},
        {VtableIndex(&zkWindow::RunOnInit), 9},          {VtableIndex(&zkWindow::Activate), 10},
        {VtableIndex(&zkWindow::Trigger), 11},           {VtableIndex(&zkWindow::GainFocus), 12},
        {VtableIndex(&zkWindow::LoseFocus), 13},         {VtableIndex(&zkWindow::GainCapture), 14},
        {VtableIndex(&zkWindow::LoseCapture), 15},       {VtableIndex(&zkWindow::EmptyHook16), 16},
        {VtableIndex(&zkWindow::EmptyHook17), 17},       {VtableIndex(&zkWindow::Draw), 18},
        {VtableIndex(&zkWindow::MouseExit), 19},         {VtableIndex(&zkWindow::MouseEnter), 20},
        {VtableIndex(&zkWindow::DrawBackground), 21},    {VtableIndex(&zkWindow::RouteMouse), 22},
        {VtableIndex(&zkWindow::SetPartner), 23},        {VtableIndex(&zkWindow::PartnerUpdated), 24},
        {VtableIndex(&zkWindow::StateChanged), 25},      {VtableIndex(&zkWindow::ReadFromDemoFile), 26},
        {VtableIndex(&zkWindow::WriteToDemoFile), 27},   {VtableIndex(&zkWindow::WriteToSaveGame), 28},
        {VtableIndex(&zkWindow::ReadFromSaveGame), 29},  {VtableIndex(&zkWindow::EmptyHook30), 30},
        {VtableIndex(&zkWindow::EmptyHook31), 31},       {VtableIndex(&zkWindow::RunNamedEvent), 32},
        {VtableIndex(&zkWindow::ParseWindowKeyword), 33},
    };
    for (const auto& slot : slots) {
        // The destructor fills table entries 0 and 1.
        EXPECT_EQ(slot[0], TableIndexOfSlot(slot[1])) << "slot " << slot[1];
    }
}


class WindowEventsTest : public WindowTest {};

TEST_F(WindowEventsTest, TriggersAndStateChangesRunScriptsAndExpressions) {
    zkWindow* child = AddWindow("child");
    // The length passed must match the text: 18 characters here. The register ties the four
    // expressions to the child's rect, so evaluating it writes the rect.
    zkParser src("time / 10, 0, 1, 1", 18, "entry", GUI_LEXER_FLAGS);
    child->GetRegisterSet().AddReg("rect", RegType_Rect, &src, child, &child->rect);
    SetScript(desktop, ON_TRIGGER, "{ set cmd top ; }");
    SetScript(child, ON_TRIGGER, "{ set cmd child ; }");
    gui.SetTime(500);
    // One call on the desktop runs the trigger scripts of the desktop and its child and evaluates
    // the child's register: 500 / 10 gives the 50 in the rect.
    desktop->Trigger();
    EXPECT_STREQ(desktop->PendingCommand().c_str(), "top");
    EXPECT_STREQ(child->PendingCommand().c_str(), "child");
    EXPECT_STREQ(child->rect.GetText(), "50 0 1 1");  // the state change evaluated it
    // Setting the time alone does not touch the rect; StateChanged evaluates the registers down
    // the tree, giving 800 / 10 = 80.
    gui.SetTime(800);
    desktop->StateChanged(false);
    EXPECT_STREQ(child->rect.GetText(), "80 0 1 1");
}

TEST_F(WindowEventsTest, NamedEventsReachEveryMatchingWindowAndCreditSwitches) {
    zkWindow* credits = AddWindow("credits");
    // The keyword makes this window answer the enable, disable and reset events itself, with no
    // script of its own.
    credits->SetDefinitionKeyword("creditDef");
    zkWindow* inner = AddWindow("inner", credits);
    auto* list = new zkScriptList;
    zkParser src("{ set cmd got ; }", 17, "s", GUI_LEXER_FLAGS);
    inner->ParseScript(&src, *list);
    inner->AddNamedEvent("Enable", list);
    desktop->FixupParms();
    // Any value other than -1 will do here, so that the reset at the end has something to change.
    credits->trailStartTime = 40;
    // One event does two jobs on its way down: it switches credits on and runs the script of
    // inner, whose event was added as "Enable", so names match in any case.
    desktop->RunNamedEvent("ENABLE");
    EXPECT_STREQ(inner->PendingCommand().c_str(), "got");
    EXPECT_TRUE(credits->creditsEnabled);
    desktop->RunNamedEvent("disable");
    EXPECT_FALSE(credits->creditsEnabled);
    desktop->RunNamedEvent("Reset");
    EXPECT_EQ(credits->trailStartTime, -1);
}

// A script sets one of the call variables; the next redraw of that window
// sends its named event to the whole GUI once and clears the variable.
TEST_F(WindowEventsTest, CallVariablesSendTheirNamedEventsToTheDesktopOnce) {
    zkWindow* credits = AddWindow("credits");
    credits->SetDefinitionKeyword("creditDef");
    zkWindow* caller = AddWindow("caller");
    // enabled and startTime are the credit window's state expected after each call. The rows build
    // on each other: the reset row expects false because the disable row left it so.
    const struct {
        const char* var;
        bool enabled;
        int startTime;
    } calls[] = {{"onCallEnable", true, 40}, {"onCallDisable", false, 40}, {"onCallReset", false, -1}};
    credits->trailStartTime = 40;
    for (const auto& c : calls) {
        // The variable belongs to caller, while the effects are checked on credits, a sibling. The
        // event therefore has to travel by way of the desktop.
        zkWinVar* var = caller->LookupWinVar(c.var, true, nullptr);
        ASSERT_NE(var, nullptr) << c.var;
        var->Set("1");
        caller->RunCallEvents();
        EXPECT_EQ(credits->creditsEnabled, c.enabled) << c.var;
        EXPECT_EQ(credits->trailStartTime, c.startTime) << c.var;
        EXPECT_STREQ(var->GetText(), "0") << c.var;
        // The switch is turned to the opposite value so that a repeated enable or disable would
        // show. It is set back afterwards, since the next row starts from it.
        credits->creditsEnabled = !c.enabled;
        caller->RunCallEvents();  // cleared: nothing is sent again
        EXPECT_EQ(credits->creditsEnabled, !c.enabled) << c.var;
        credits->creditsEnabled = c.enabled;
    }

    // "onStart" restarts a credit window's scroll when it slides in.
    gui.SetTime(700);
    // Unlike the call variables, onStart acts on the window that holds it. The current GUI time,
    // 700, becomes the scroll's start and replaces the -1 left by the last reset.
    credits->LookupWinVar("splineIn", true, nullptr)->Set("1");
    zkWinVar* start = credits->LookupWinVar("onStart", true, nullptr);
    start->Set("1");
    credits->RunCallEvents();
    EXPECT_EQ(credits->trailStartTime, 700);
    EXPECT_STREQ(start->GetText(), "0");
}

TEST_F(WindowEventsTest, ResetTimeRestartsTheTimeLineFromTheGivenTime) {
    zkWindow* w = AddWindow("w");
    for (int time : {50, 100, 200}) {
        w->AddTimeEvent(time, new zkScriptList);
    }
    w->noTime = true;
    gui.SetTime(1000);
    w->AddTransition(&w->rect, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 1, 1), 100, 0, 0);  // ends at 1100
    gui.SetTime(1200);
    w->AddTransition(&w->rect, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 1, 1), 100, 0, 0);  // still running
    // The time line is placed so that 100 msec of it have already passed: 1200 - 100 = 1100. The
    // call also lets time run again by clearing noTime and drops transitions already over, so the
    // one that ended at 1100 goes and the one started at 1200 stays.
    w->ResetTime(100);
    EXPECT_EQ(w->timeLine, 1100);
    EXPECT_FALSE(w->noTime);
    EXPECT_EQ(w->TransitionCount(), 1);
    EXPECT_EQ(w->GetTransition(0).startTime, 1200.0f);
}

TEST_F(WindowEventsTest, TransitionsStartWithTheirPhases) {
    zkWindow* w = AddWindow("w");
    gui.SetTime(100);
    // accel and decel are shares of the whole time, and the linear part gets the rest: 1000 with
    // 0.25 and 0.25 gives 250, 500 and 250. Shares adding up to more than 1 are divided by their
    // sum, so 0.75 and 0.75 become 0.5 each and leave no linear part. The starting phase is the
    // first one that has any time.
    const struct {
        int time;
        float accel, decel;
        int phase;
        float accelTime, linearTime, decelTime;
    } cases[] = {
        {1000, 0.25f, 0.25f, TRANSITION_ACCELERATING, 250, 500, 250},
        {1000, 0.0f, 0.0f, TRANSITION_LINEAR, 0, 1000, 0},
        {1000, 0.0f, 1.0f, TRANSITION_DECELERATING, 0, 0, 1000},
        {1000, 0.75f, 0.75f, TRANSITION_ACCELERATING, 500, 0, 500},  // shares scaled to fit
        {0, 0.5f, 0.5f, TRANSITION_NO_DURATION, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Without this, GetTransition(0) would keep returning the first row's transition.
        w->ClearTransitions();
        w->AddTransition(&w->rect, zkVec4(0, 0, 0, 0), zkVec4(10, 20, 30, 40), c.time, c.accel, c.decel);
        const zkWindowTransition& tr = w->GetTransition(0);
        EXPECT_EQ(tr.phaseType, c.phase) << c.time << " " << c.accel << " " << c.decel;
        EXPECT_EQ(tr.accelTime, c.accelTime) << c.accel;
        EXPECT_EQ(tr.linearTime, c.linearTime) << c.accel;
        EXPECT_EQ(tr.decelTime, c.decelTime) << c.accel;
        EXPECT_EQ(tr.startTime, 100.0f);
        EXPECT_EQ(tr.currentTime, -1.0f);
    }
    // 10 units over a full-speed second of 0.5 linear + 0.5 averaged ramps.
    w->ClearTransitions();
    w->AddTransition(&w->rect, zkVec4(0, 0, 0, 0), zkVec4(10, 0, 0, 0), 1000, 0.25f, 0.25f);
    // Each ramp runs at half the full speed on average, so two ramps of 0.25 s count as 0.25 s
    // together. With the linear 0.5 s that makes 0.75 s, and a speed of about 13.33 covers 1.67 +
    // 6.67 + 1.67 = 10 units.
    EXPECT_FLOAT_EQ(w->GetTransition(0).speed.x, 10.0f / 0.75f);
}

TEST_F(WindowEventsTest, TabContainersShowTheWantedTabOnInit) {
    zkWindow* tabs = AddWindow("tabs");
    tabs->SetDefinitionKeyword("tabContainerDef");
    zkWindow* pages[3];
    for (int i = 0; i < 3; i++) {
        pages[i] = AddWindow(("page" + std::to_string(i)).c_str(), tabs);
        pages[i]->SetDefinitionKeyword("tabDef");
    }
    // A child without the tabDef keyword is not counted, so the container has 3 tabs although it
    // has 4 children.
    AddWindow("not a tab", tabs);
    auto* active = new zkWinStr;
    // The wanted tab comes from a user variable of the container. The 7 is beyond the last tab, so
    // it is clamped to 2, and the clamped number is written back to the variable.
    active->SetName("activetab");
    *active = "7";
    tabs->AddDefinedVar(active);
    SetScript(pages[2], ON_TABACTIVATE, "{ set cmd shown ; }");
    SetScript(desktop, ON_INIT, "{ set cmd init ; }");
    // The call runs the desktop's own init script and goes on to the nested container, which shows
    // one page, hides the others and runs the activation script of the page shown.
    desktop->RunOnInit();
    EXPECT_STREQ(desktop->PendingCommand().c_str(), "init");
    EXPECT_EQ(tabs->CountTabs(), 3);
    EXPECT_EQ(tabs->activeTab, 2);
    EXPECT_STREQ(active->GetText(), "2");
    EXPECT_FALSE(pages[0]->visible);
    EXPECT_TRUE(pages[2]->visible);
    EXPECT_STREQ(pages[2]->PendingCommand().c_str(), "shown");
}

TEST_F(WindowEventsTest, CleanUpFreesTheDefinitionAndResets) {
    zkWindow* w = AddWindow("w");
    // Measured before anything is added, this is the size that CleanUp has to bring the window
    // back to.
    const int empty = w->MemorySize();
    // The command text is long on purpose: a short one would stay inside the string object and add
    // no separate storage to count.
    SetScript(w, ON_ACTION, "{ set cmd \"a much longer command text than fits inline\" ; }");
    w->LookupWinVar("gui::somewhere", false, nullptr);
    zkParser src("1 + 2", 5, "e", GUI_LEXER_FLAGS);
    // Parsing the expression leaves operations and registers in the window, which CleanUp must
    // also drop.
    w->ParseExpression(&src);
    EXPECT_GT(w->MemorySize(), empty);
    AddWindow("child", w);
    // The window itself survives and can still be used; its script, variables, expression data,
    // child and name are gone. Pointers to any of those must not be used after this call.
    w->CleanUp();
    EXPECT_EQ(w->MemorySize(), empty);
    EXPECT_EQ(w->GetChildCount(), 0);
    EXPECT_EQ(w->ExpressionOpCount(), 0);
    EXPECT_EQ(w->RegisterCount(), 0);
    EXPECT_EQ(w->GetScript(ON_ACTION), nullptr);
    EXPECT_STREQ(w->GetName(), "");
}

}  // namespace
