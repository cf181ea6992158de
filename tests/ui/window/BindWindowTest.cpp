// Bind windows: a click waits for the next key, which becomes a binding
// command; the wait survives nothing that frees the window.

#include <string>

#include "framework/CmdSystem.h"
#include "tests/ui/window/WidgetFixture.h"
#include "ui/BindWindow.h"
#include "ui/UserInterfaceManagerLocal.h"

namespace {

// The tests click a 200 by 20 bind window, send it a further key and compare the text that the key
// event returns, which is the console command to run. Between the two events the GUI holds the
// window as its pending bind window, and that is the state the reload test puts at risk. The key
// name to draw is read from a GUI state key named after the command, here "_attack". The onAction
// script is there to show that a click does not run it.
constexpr const char BIND_GUI[] =
    "windowDef Desktop { rect 0,0,640,480\n"
    "  bindDef B { rect 0,0,200,20 textscale 0.25 bind \"_attack\" forecolor 1,1,1,1 hovercolor 1,0,0,1\n"
    "    onAction { set \"gui::action\" \"1\" ; }\n"
    "  }\n"
    "}\n";

class BindWindowTest : public WidgetTest {
protected:
    // GUIs loaded through the manager stay in its list, so they are freed here, while the base
    // fixture is still set up.
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        WidgetTest::TearDown();
    }
    zkBindWindow* Bind() { return Widget<zkBindWindow>("B"); }
    // The result is that of the press; the release is sent too, so that the button is up before
    // the next key.
    const char* ClickBind(int time = 0) {
        const char* result = ClickAt(10.0f, 10.0f, time);
        Release(K_MOUSE1, time);
        return result;
    }
};

TEST_F(BindWindowTest, TheKeyAfterAClickBecomesTheCommand) {
    ASSERT_TRUE(Load(BIND_GUI));
    struct row_t {
        int key;
        const char* command;
    };
    // Escape removes the binding instead of being bound. A mouse button pressed during the wait
    // counts as the awaited key, so a second click gives a bind command and does not start a new
    // wait.
    const row_t rows[] = {
        {K_ESCAPE, "clearbind \"_attack\""},
        {'a', "bind 97 \"_attack\""},
        {K_MOUSE1, "bind 187 \"_attack\""},
    };
    for (const row_t& row : rows) {
        EXPECT_STREQ(ClickBind(), "");
        EXPECT_TRUE(Bind()->AwaitingKey());
        EXPECT_STREQ(Press(row.key), row.command);
        EXPECT_FALSE(Bind()->AwaitingKey());
        Release(row.key);
    }
    // The window never runs the base handling: no onAction on a click.
    EXPECT_STREQ(State("action"), "<none>");
}

TEST_F(BindWindowTest, ReleasesAndMouseMovesLeaveTheWindowIdle) {
    ASSERT_TRUE(Load(BIND_GUI));
    // Focus and a cursor inside the window make sure the events could reach it, so staying idle is
    // the window's own choice.
    Focus("B");
    gui.SetCursor(10.0f, 10.0f);
    Release(K_MOUSE1);
    Send(SE_MOUSE, 3, 3, 0);
    EXPECT_FALSE(Bind()->AwaitingKey());
    EXPECT_EQ(gui.GetPendingBindWindow(), nullptr);
}

TEST_F(BindWindowTest, ItShowsTheBoundKeyNameOrThePromptInTheHoverColour) {
    UseLanguage("\"#str_07000\" \"PRESS\"\n\"#str_07001\" \"NONE\"");
    ASSERT_TRUE(Load(BIND_GUI));
    Draw();
    EXPECT_EQ(DrawnText(), "NONE");
    // Setting the state key by hand stands in for the step that looks up key names.
    gui.SetStateString("_attack", "MOUSE1");
    render.quads.clear();
    Draw();
    EXPECT_EQ(DrawnText(), "MOUSE1");
    ASSERT_FALSE(Glyphs().empty());
    // Index 1 is green, which tells the two colours apart: 1 in the white forecolor and 0 in the
    // red hovercolor.
    EXPECT_EQ(Glyphs()[0].colour[1], 1.0f);

    ClickBind();
    render.quads.clear();
    Draw();
    EXPECT_EQ(DrawnText(), "PRESS");
    ASSERT_FALSE(Glyphs().empty());
    EXPECT_EQ(Glyphs()[0].colour[1], 0.0f);
}

// Names the keys of a command after the command, so a test sees which was asked.
class NamingKeys : public WidgetKeys {
public:
    const char* KeysForBinding(const char* command) override {
        // The text is kept in a member so that the returned pointer stays valid until the next
        // call.
        shown = std::string("keys of ") + command;
        return shown.c_str();
    }
    std::string shown;
};

TEST_F(BindWindowTest, KeyNamesGoUnderTheCommandAnIndirectKeyNames) {
    NamingKeys naming;
    keyInput = &naming;
    const std::string text = std::string("windowDef Desktop { rect 0,0,640,480\n") +
                            "  bindDef B { rect 0,0,200,20 bind \"*slot\" }\n"
                            "  bindDef C { rect 0,30,200,20 bind \"_jump\" }\n}\n";
    ASSERT_TRUE(Load(text));
    // The name "*slot" means that the command is the value of the state key "slot". That value has
    // to be set before the names are filled in, and the key name is then stored under "_attack",
    // not under "*slot".
    gui.SetStateString("slot", "_attack");
    gui.SetKeyBindingNames();
    EXPECT_STREQ(State("_attack"), "keys of _attack");
    EXPECT_STREQ(State("_jump"), "keys of _jump");
    EXPECT_STREQ(State("*slot"), "<none>");
    // The global pointer must stop pointing at the local object before that goes out of scope.
    keyInput = &keys;
}

void ReloadAllGuis(const zkCmdArgs&) {
    userInterfaceManager->Reload(true);
}

TEST_F(BindWindowTest, AWaitingWindowFreedByAReloadIsNeverCalled) {
    cmdSystem->AddCommand("reloadGuis", ReloadAllGuis, CMD_FL_RENDERER, "reloads guis");
    AddFile("guis/bind.gui", BIND_GUI);
    auto* loaded = static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui("guis/bind.gui", true));
    ASSERT_NE(loaded, nullptr);
    zkSysEvent click{};
    click.type = SE_KEY;
    click.value = K_MOUSE1;
    click.value2 = 1;
    loaded->SetCursor(10.0f, 10.0f);
    loaded->HandleEvent(&click, 100);
    ASSERT_NE(loaded->GetPendingBindWindow(), nullptr);

    Run("reloadGuis all");
    cmdSystem->RemoveCommand("reloadGuis");
    zkSysEvent key{};
    key.type = SE_KEY;
    key.value = 'a';
    key.value2 = 1;
    // The reload keeps the GUI object but rebuilds its windows, so the wait must be forgotten. The
    // key then returns no command, where a stale pointer would have reached a freed window.
    EXPECT_STREQ(loaded->HandleEvent(&key, 200), "");

    // The rebuilt window waits and binds like the first.
    loaded->HandleEvent(&click, 300);
    EXPECT_STREQ(loaded->HandleEvent(&key, 400), "bind 97 \"_attack\"");
}

}  // namespace
