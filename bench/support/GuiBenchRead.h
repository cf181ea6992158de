#ifndef BENCH_SUPPORT_GUIBENCHREAD_H
#define BENCH_SUPPORT_GUIBENCHREAD_H

// A GUI read from text in memory as the user interface reads a file: the
// reader over the text, the desktop's window tree, then the fix-up.

#include <memory>
#include <string>

#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/DeclManager.h"
#include "tests/support/EngineCommandSystems.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

// The command, cvar and declaration services the GUI readers use.
inline void StartGuiBenchServices() {
    StartEngineCommandSystems();
    declManager = &TestHost().declManager;
}

// The GUI, or null when the desktop's block did not read.
inline std::unique_ptr<zkUserInterfaceLocal> ReadBenchGui(const std::string& text, const char* path) {
    auto gui = std::make_unique<zkUserInterfaceLocal>();
    auto* desktop = new zkWindow(gui.get());
    gui->SetDesktop(desktop);
    zkParser src(text.c_str(), static_cast<int>(text.size()), path, zkUserInterfaceLocal::GUI_PARSER_FLAGS);
    zkToken keyword;
    src.ReadToken(&keyword);
    if (!desktop->Parse(&src, false)) {
        return nullptr;
    }
    desktop->SetFlag(WINFLAG_DESKTOP);
    desktop->FixupParms();
    return gui;
}

#endif
