// The window object: defaults, variable look-ups, the child tree, focus
// and capture, hit tests, run-time settings, activation and the order of
// the virtual operations.

#include <string>

#include "tests/support/VtableIndex.h"
#include "tests/ui/window/WindowFixture.h"

namespace {

using WindowTreeTest = WindowTest;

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
    ASSERT_NE(alpha, nullptr);
    alpha->Set("0.5");
    EXPECT_STREQ(w->matColor.GetText(), "1 1 1 0.5");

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
    own->SetName("text");
    w->AddDefinedVar(own);
    EXPECT_EQ(w->LookupWinVar("TEXT", false, nullptr), own);

    // Spline variables are made once, named as asked.
    zkWinVar* trails = w->LookupWinVar("TRAILS", false, nullptr);
    ASSERT_NE(trails, nullptr);
    EXPECT_STREQ(trails->GetText(), "10");
    EXPECT_STREQ(trails->GetName(), "TRAILS");
    EXPECT_EQ(w->LookupWinVar("trails", false, nullptr), trails);
    EXPECT_STREQ(w->LookupWinVar("splinein", false, nullptr)->GetText(), "1");
    EXPECT_STREQ(w->LookupWinVar("duration", false, nullptr)->GetText(), "1000.000000");

    // State names make a new bound variable every time.
    const int before = w->DefinedVarCount();
    zkWinVar* first = w->LookupWinVar("gui::score", false, nullptr);
    zkWinVar* second = w->LookupWinVar("gui::score", false, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsBound());
    EXPECT_STREQ(first->GetName(), "score");
    EXPECT_EQ(w->DefinedVarCount(), before + 2);
}

TEST_F(WindowTreeTest, WindowQualifiedNamesResolveOnlyWithFixup) {
    zkWindow* menu = AddWindow("menu");
    zkWindow* button = AddWindow("button");
    EXPECT_EQ(button->LookupWinVar("menu::visible", true, nullptr), &menu->visible);
    EXPECT_EQ(button->LookupWinVar("menu::visible", false, nullptr), nullptr);
    EXPECT_EQ(button->LookupWinVar("nowhere::visible", true, nullptr), nullptr);
    EXPECT_EQ(button->LookupWinVar("::visible", true, nullptr), nullptr);

    zkWindow* owner = nullptr;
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
    EXPECT_EQ(desktop->FindChildByName("DESKTOP"), desktop);
    EXPECT_EQ(a->FindChildByName("a"), a);
    EXPECT_EQ(desktop->FindChildByName("X"), inner);
    EXPECT_EQ(desktop->FindChildByName("none"), nullptr);

    // A window inserted before another is drawn, and so searched, first.
    auto* front = new zkWindow(&gui);
    front->SetName("x");
    EXPECT_TRUE(desktop->InsertChild(front, a));
    EXPECT_EQ(desktop->FindChildByName("x"), front);
    EXPECT_EQ(desktop->GetChild(0), front);
    EXPECT_FALSE(desktop->InsertChild(nullptr, a));
}

TEST_F(WindowTreeTest, FocusNeedsAFocusableWindowAndCaptureReturnsThePreviousHolder) {
    zkWindow* plain = AddWindow("plain");
    zkWindow* one = AddWindow("one");
    zkWindow* two = AddWindow("two");
    one->SetFlag(WINFLAG_FOCUSABLE);
    two->SetFlag(WINFLAG_FOCUSABLE);
    EXPECT_EQ(desktop->SetFocus(plain), nullptr);
    EXPECT_EQ(desktop->GetFocusedChild(), nullptr);
    EXPECT_EQ(desktop->SetFocus(one), nullptr);
    EXPECT_EQ(desktop->SetFocus(two), one);
    EXPECT_EQ(one->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_NE(two->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_EQ(desktop->GetFocusedChild(), two);
    EXPECT_EQ(two->GetFocusedChild(), nullptr);  // only the desktop answers

    EXPECT_EQ(desktop->SetCapture(one), nullptr);
    EXPECT_EQ(desktop->SetCapture(two), one);
    EXPECT_EQ(one->GetFlags() & WINFLAG_HAS_CAPTURE, 0u);
    EXPECT_EQ(desktop->GetCaptureChild(), two);
    two->ClearCapture();
    EXPECT_EQ(desktop->GetCaptureChild(), nullptr);
    EXPECT_EQ(two->GetFlags() & WINFLAG_HAS_CAPTURE, 0u);
}

TEST_F(WindowTreeTest, HitTestsIncludeEdgesAndScreenSumsTruncate) {
    zkWindow* w = AddWindow("w");
    w->actualX = 10.0f;
    w->actualY = 20.0f;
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
    w->drawRect = zkRectangle(4, 4, 50, 50);
    EXPECT_TRUE(w->Contains(zkRectangle(10, 10, 2, 2), 16.0f, 26.0f));
    EXPECT_FALSE(w->Contains(zkRectangle(10, 10, 2, 2), 19.0f, 26.0f));

    zkWindow* child = AddWindow("child", w);
    desktop->rect = zkRectangle(0.5f, 0.5f, 0, 0);
    w->rect = zkRectangle(10.7f, 3.6f, 0, 0);
    child->rect = zkRectangle(1.6f, 1.6f, 0, 0);
    float point[2] = {0.0f, 0.0f};
    child->ClientToScreen(point);
    EXPECT_EQ(point[0], 11.0f);  // (int)((int)((int)1.6 + 10.7) + 0.5), not (int)12.8
    EXPECT_EQ(point[1], 4.0f);
    child->ScreenToClient(point);
    EXPECT_EQ(point[0], 0.0f);
}

TEST_F(WindowTreeTest, ScreenAlignmentSettingsChangeAtRunTime) {
    zkWindow* w = AddWindow("panel");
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
        w->screenAlignX = w->screenAlignY = 0;
        TestHost().common.Clear();
        EXPECT_EQ(w->SetInternalVarValue(c.name, c.value), c.accepted) << c.name << " " << c.value;
        EXPECT_EQ(w->screenAlignX, c.x) << c.name << " " << c.value;
        EXPECT_EQ(w->screenAlignY, c.y) << c.name << " " << c.value;
        EXPECT_EQ(Warned(c.warning != nullptr ? c.warning : "unknown"), c.warning != nullptr) << c.name;
    }
}

TEST_F(WindowTreeTest, ActivationRunsEveryWindowsScriptAndMarksTheCommandText) {
    zkWindow* child = AddWindow("child");
    SetScript(desktop, ON_ACTIVATE, "{ set cmd top ; }");
    SetScript(child, ON_ACTIVATE, "{ set cmd inner ; }");
    SetScript(child, ON_DEACTIVATE, "{ set cmd off ; }");
    zkStr commands = "x";
    desktop->Activate(true, commands);
    EXPECT_STREQ(desktop->PendingCommand().c_str(), "top");
    EXPECT_STREQ(child->PendingCommand().c_str(), "inner");
    // Each window appends its separator to a non-empty text.
    EXPECT_STREQ(commands.c_str(), "x ;  ; ");
    desktop->Activate(false, commands);
    EXPECT_STREQ(child->PendingCommand().c_str(), "inner ; off");
}

TEST_F(WindowTreeTest, DeadOrMissingScriptListsAreNotRun) {
    zkWindow* w = AddWindow("w");
    EXPECT_FALSE(w->RunScript(SCRIPT_COUNT));
    EXPECT_FALSE(w->RunScript(ON_ACTION));  // empty slot
    zkScriptList* list = SetScript(w, ON_ACTION, "{ set cmd ran ; }");
    EXPECT_TRUE(w->RunScript(ON_ACTION));
    EXPECT_STREQ(w->PendingCommand().c_str(), "ran");

    zkScriptList::ClearLiveLists();
    EXPECT_FALSE(w->RunScriptList(list));
    EXPECT_TRUE(Warned("GUI: skipping invalid script list"));
    EXPECT_STREQ(w->PendingCommand().c_str(), "ran");
}

TEST_F(WindowTreeTest, VirtualOperationsKeepTheirSlots) {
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

}  // namespace
