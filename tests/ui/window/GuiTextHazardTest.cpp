// GUI texts that once reached freed or overrun memory or exhausted the
// stack: register entries over a name bound with another type, named events
// that send themselves, a window re-read while its child holds the focus,
// a widget with a scrollbar of its own re-read by a later block of its
// name, and command texts the console's lexer cannot read. Each is read whole and
// then driven through a frame of ticks and input.

#include <string>

#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "tests/ui/window/GuiParseFixture.h"

namespace {

class GuiTextHazardTest : public GuiParseTest {
protected:
    // A tick, a key press and release and a mouse move over the desktop.
    void DriveAFrame() {
        gui.SetTime(gui.GetTime() + 100);
        desktop->Tick(gui.GetTime());
        bool update = false;
        for (const bool down : {true, false}) {
            zkSysEvent key{};
            key.type = SE_KEY;
            key.value = K_ENTER;
            key.value2 = down ? 1 : 0;
            desktop->HandleEvent(&key, &update);
        }
        zkSysEvent move{};
        move.type = SE_MOUSE;
        desktop->HandleEvent(&move, &update);
    }
    int Count(const std::string& fragment) const {
        int count = 0;
        for (const std::string& line : TestHost().common.warnings) {
            count += line.find(fragment) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

constexpr const char OTHER_TYPE[] = "already has a register entry of another type";

TEST_F(GuiTextHazardTest, AnEntryOverANameBoundWithAnotherTypeIsRefusedAndReadingGoesOn) {
    const struct {
        const char* body;
        const char* name;      // the variable whose value must survive
        const char* expected;  // its text afterwards
    } cases[] = {
        {"forecolor 1, 1, 1, 1 definefloat forecolor 0.5", "forecolor", "1 1 1 1"},
        {"forecolor 1, 1, 1, 1 float forecolor 0.5", "forecolor", "1 1 1 1"},
        {"rect 1, 2, 3, 4 definefloat rect 9", "rect", "1 2 3 4"},
        {"definefloat tint 2 definevec4 tint 1, 2, 3, 4", "tint", "2.000000"},
        {"definevec4 tint 1, 2, 3, 4 definefloat tint 7", "tint", "1 2 3 4"},
        {"text \"words\" definefloat text 5", "text", "words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(std::string("windowDef Desktop { ") + c.body + " bordersize 2 }"));
        EXPECT_TRUE(Warned(OTHER_TYPE)) << TestHost().common.Output();
        // The entry is read whole: the next word is the next setting.
        EXPECT_EQ(desktop->borderSize, 2.0f);
        DriveAFrame();
        desktop->EvalRegs(-1, true);
        zkWinVar* var = desktop->LookupWinVar(c.name, false, nullptr);
        ASSERT_NE(var, nullptr);
        EXPECT_STREQ(var->GetText(), c.expected);
    }
}

TEST_F(GuiTextHazardTest, AnotherEntryOfTheSameTypeStillRebinds) {
    ASSERT_TRUE(Load("windowDef Desktop { definefloat level 2 + 3 forecolor 0, 0, 0, 1 forecolor 1, 0.5, 0.5, 1 "
                     "forecolor_w 0.25 }"));
    EXPECT_FALSE(Warned(OTHER_TYPE));
    DriveAFrame();
    EXPECT_STREQ(desktop->LookupWinVar("level", false, nullptr)->GetText(), "5.000000");
    EXPECT_STREQ(desktop->foreColor.GetText(), "1 0.5 0.5 0.25");
}

constexpr const char NESTING[] = "nests deeper than";

TEST_F(GuiTextHazardTest, ANamedEventThatSendsItselfStopsAtTheDepthLimitWithOneWarning) {
    ASSERT_TRUE(Load("windowDef Desktop { onNamedEvent loop { inc \"gui::n\" 1 ; namedEvent loop ; } }"));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        gui.SetStateInt("n", 0);
        TestHost().common.Clear();
        gui.HandleNamedEvent("loop");
        // The first run and 32 nested sends; the 33rd send is refused.
        EXPECT_EQ(gui.GetStateInt("n"), 33);
        EXPECT_EQ(Count(NESTING), 1) << TestHost().common.Output();
    }
}

TEST_F(GuiTextHazardTest, WindowsThatAnswerAnEventBySendingItAgainStopAtTheCountLimit) {
    // Three windows answer every send: the work would triple at each level.
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef A { onNamedEvent loop { inc \"gui::n\" 1 ; namedEvent loop ; } }\n"
                     " windowDef B { onNamedEvent loop { inc \"gui::n\" 1 ; namedEvent loop ; } }\n"
                     " windowDef C { onNamedEvent loop { inc \"gui::n\" 1 ; namedEvent loop ; } }\n"
                     "}\n"));
    constexpr int EXPECTED_RUNS = 3 + 3 * 3 * 1024;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        gui.SetStateInt("n", 0);
        TestHost().common.Clear();
        gui.HandleNamedEvent("loop");
        // Each first answer starts a chain of 1024 sends, each answered three times.
        EXPECT_EQ(gui.GetStateInt("n"), EXPECTED_RUNS);
        EXPECT_EQ(Count(NESTING), 3);
    }
}

TEST_F(GuiTextHazardTest, AWindowReReadWhileItsChildHasTheFocusLeavesNoPointerToTheChild) {
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        TearDown();
        SetUp();
        ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480\n"
                         " windowDef A { rect 0, 0, 100, 100 windowDef B { rect 0, 0, 50, 50 onAction { } } }\n"
                         " windowDef A { }\n"
                         "}\n",
                         rebuild));
        zkWindow* focus = desktop->GetFocusedChild();
        if (focus != nullptr) {
            EXPECT_EQ(desktop->FindChildByName(focus->GetName()), focus);
        }
        gui.SetCursor(10.0f, 10.0f);
        DriveAFrame();
    }
}

TEST_F(GuiTextHazardTest, AWidgetReReadByABlockOfItsNameKeepsOneScrollbar) {
    for (const char* keyword : {"editDef", "listDef"}) {
        for (const bool rebuild : {false, true}) {
            SCOPED_TRACE(std::string(keyword) + (rebuild ? " rebuilt" : " read again"));
            TearDown();
            SetUp();
            ASSERT_TRUE(Load(std::string("windowDef Desktop { rect 0, 0, 640, 480\n ") + keyword +
                                 " W { rect 0, 0, 100, 40 }\n"
                                 " windowDef W { rect 0, 0, 200, 40 }\n"
                                 "}\n",
                             rebuild));
            zkWindow* widget = Win("W");
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->rect.Value().w, 200.0f);
            int scrollbars = 0;
            for (int i = 0; i < widget->GetChildCount(); i++) {
                scrollbars += std::string(widget->GetChild(i)->GetName()) == "_scrollerWinV" ? 1 : 0;
            }
            EXPECT_EQ(scrollbars, 1);
            gui.SetCursor(190.0f, 20.0f);
            DriveAFrame();
        }
    }
}

TEST_F(GuiTextHazardTest, ACommandTextTheLexerCannotReadOnlyLosesItsSoundPrecache) {
    ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480\n"
                     " windowDef B { rect 0, 0, 50, 50 onAction { set \"cmd\" \"play \xA9\" ; } }\n"
                     " bordersize 3\n"
                     "}\n"));
    // A byte above 127 that is no letter is no token of the console's.
    EXPECT_TRUE(Warned("file command, line 1: unknown punctuation")) << TestHost().common.Output();
    EXPECT_EQ(desktop->borderSize, 3.0f);
    ASSERT_NE(Win("B")->GetScript(ON_ACTION), nullptr);
}

}  // namespace
