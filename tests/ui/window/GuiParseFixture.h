#ifndef TESTS_UI_WINDOW_GUIPARSEFIXTURE_H
#define TESTS_UI_WINDOW_GUIPARSEFIXTURE_H

// Reads a whole GUI text into the fixture's desktop as the user interface
// does: the first keyword, the desktop's block, the desktop flag, the
// fix-up over the whole tree.

#include <string>

#include "baselib/parse/Token.h"
#include "tests/ui/window/WindowFixture.h"

class GuiParseTest : public WindowTest {
protected:
    bool Load(const std::string& text, bool rebuild = false) {
        source = text;
        zkParser src(source.c_str(), static_cast<int>(source.size()), "guis/test.gui", GUI_LEXER_FLAGS);
        zkToken keyword;
        src.ReadToken(&keyword);
        const bool read = desktop->Parse(&src, rebuild);
        desktop->SetFlag(WINFLAG_DESKTOP);
        desktop->FixupParms();
        return read;
    }
    zkWindow* Win(const char* name) { return desktop->FindChildByName(name); }
    const char* State(const char* key) { return gui.GetStateDict().GetString(key, "<none>"); }

    std::string source;
};

#endif
