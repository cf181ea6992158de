#ifndef TESTS_UI_WINDOW_WIDGETFIXTURE_H
#define TESTS_UI_WINDOW_WIDGETFIXTURE_H

// Widget windows read from small GUI texts, driven through the GUI object
// the way the session drives a menu (events at a GUI time, named events,
// redraws) and drawn into the recording render system. Held keys come
// from a fake key table; language identifiers from a table of the test.

#include <set>
#include <string>

#include "baselib/text/LangDict.h"
#include "framework/common/AsyncTic.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "tests/ui/window/WindowDrawFixture.h"

class WidgetKeys : public zkKeyInput {
public:
    void Init() override {}
    void Shutdown() override {}
    void NoteKeyEvent(int, bool) override {}
    bool IsDown(int key) const override { return held.count(key) != 0; }
    void ClearStates() override { held.clear(); }
    bool GetOverstrikeMode() const override { return false; }
    void SetOverstrikeMode(bool) override {}
    int ActionForKey(int) const override { return 0; }
    const char* KeyName(int, bool) override { return ""; }
    void BindKey(int, const char*) override {}
    const char* BindingOfKey(int) override { return ""; }
    const char* BindingForKeyName(const char*) override { return nullptr; }
    bool IsKeyBoundTo(int, const char*) const override { return false; }
    int CountKeysBoundTo(const char*) const override { return 0; }
    bool UnbindAllKeysOf(const char*) override { return false; }
    bool RunKeyBinding(int) override { return false; }
    const char* KeysForBinding(const char*) override { return ""; }
    void WriteBindings(zkFile*) override {}

    std::set<int> held;
};

class LanguageTestCommon : public zkTestCommon {
public:
    zkLangDict& GetLanguageDict() override { return table; }
    zkLangDict table;
};

class WidgetTest : public WindowDrawTest {
protected:
    void SetUp() override {
        WindowDrawTest::SetUp();
        savedKeys = keyInput;
        keyInput = &keys;
        com_ticNumber = 0;  // the caret blinks with the tic
    }
    void TearDown() override {
        keyInput = savedKeys;
        WindowDrawTest::TearDown();
    }

    // Language identifiers resolve through a table read from a test file.
    void UseLanguage(const std::string& entries) {
        AddFile("strings/test.lang", "{\n" + entries + "\n}\n");
        ASSERT_TRUE(language.table.Load("strings/test.lang"));
        common = &language;
    }
    // Reads the text into a new desktop, as a GUI rebuild does.
    bool LoadFresh(const std::string& text) {
        desktop = new zkWindow(&gui);
        desktop->SetName("Desktop");
        desktop->SetFlag(WINFLAG_DESKTOP);
        gui.SetDesktop(desktop);
        desktop->SetDC(&canvas);
        return Load(text);
    }
    const char* Send(int type, int value, int value2, int time) {
        zkSysEvent event{};
        event.type = type;
        event.value = value;
        event.value2 = value2;
        return gui.HandleEvent(&event, time);
    }
    const char* Press(int key, int time = 0) { return Send(SE_KEY, key, 1, time); }
    const char* Release(int key, int time = 0) { return Send(SE_KEY, key, 0, time); }
    const char* Type(int c, int time = 0) { return Send(SE_CHAR, c, 0, time); }
    const char* ClickAt(float x, float y, int time = 0) {
        gui.SetCursor(x, y);
        return Press(K_MOUSE1, time);
    }
    void Draw(int time = 0) {
        gui.SetTime(time);
        desktop->Redraw(0.0f, 0.0f);
    }
    // The caret glyph: an underscore in overtype mode, else a bar.
    std::string Caret() const { return canvas.overtypeMode ? "_" : "|"; }
    void Focus(const char* name) { desktop->SetFocus(Win(name)); }
    template <typename widget_t>
    widget_t* Widget(const char* name) {
        return dynamic_cast<widget_t*>(Win(name));
    }

    WidgetKeys keys;
    LanguageTestCommon language;

private:
    zkKeyInput* savedKeys = nullptr;
};

#endif
