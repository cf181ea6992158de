#ifndef TESTS_UI_WINDOW_WINDOWFIXTURE_H
#define TESTS_UI_WINDOW_WINDOWFIXTURE_H

// A GUI object with a desktop, windows built in code, and the engine's
// decl manager over in-memory files (a table "ramp" for expressions).
// Expressions and scripts are read from text with the lexer flags GUI
// files use, so parser errors arrive as warnings.

#include <gtest/gtest.h>

#include <string>

#include "baselib/parse/Parser.h"
#include "tests/framework/decl/DeclFixture.h"
#include "tests/support/NullSession.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

constexpr int GUI_LEXER_FLAGS = zkUserInterfaceLocal::GUI_PARSER_FLAGS;

// The session as GUIs ask it: the version of the save being read (the
// current one unless a test says otherwise) and whether a save is loading.
class GuiTestSession : public zkNullSession {
public:
    static constexpr int CURRENT_SAVE_VERSION = 114;

    int GetSaveGameVersion() override { return saveVersion; }
    bool IsLoadingSaveGame() const override { return loadingSave; }

    int saveVersion = CURRENT_SAVE_VERSION;
    bool loadingSave = false;
};

class WindowTest : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        savedDecls = declManager;
        declManager = &declManagerLocal;
        savedSession = session;
        session = &testSession;
        Reset();
        AddFile("materials/tables.mtr", "table ramp { clamp { 0, 10 } }\n");
        declManagerLocal.Init();
        zkWindow::ResetSharedEvaluationState();
        gui.SetSourceFile("guis/test.gui");
        desktop = new zkWindow(&gui);
        desktop->SetName("Desktop");
        desktop->SetFlag(WINFLAG_DESKTOP);
        gui.SetDesktop(desktop);
    }
    void TearDown() override {
        gui.SetDesktop(nullptr);
        declManager = savedDecls;
        session = savedSession;
        zkWindow::ResetSharedEvaluationState();
        DeclTest::TearDown();
    }

    // A child of parent (the desktop when null) with that name.
    zkWindow* AddWindow(const char* name, zkWindow* parent = nullptr) {
        parent = parent != nullptr ? parent : desktop;
        auto* window = new zkWindow(&gui);
        window->SetName(name);
        window->SetParent(parent);
        parent->AddChildAndDraw(window);
        return window;
    }

    // Compiles one expression for the window and evaluates it.
    float Evaluate(zkWindow* window, const std::string& text) {
        zkParser src(text.c_str(), static_cast<int>(text.size()), "expression", GUI_LEXER_FLAGS);
        const int reg = window->ParseExpression(&src);
        window->FixupParms();
        return window->EvalRegs(reg, true);
    }

    // Reads one script block ("{ ... }") into the window's slot and fixes the tree up.
    zkScriptList* SetScript(zkWindow* window, int slot, const std::string& text) {
        auto* list = new zkScriptList;
        zkParser src(text.c_str(), static_cast<int>(text.size()), "script", GUI_LEXER_FLAGS);
        window->ParseScript(&src, *list);
        window->SetScript(slot, list);
        desktop->FixupParms();
        return list;
    }

    zkUserInterfaceLocal gui;
    zkWindow* desktop = nullptr;
    zkDeclManager* savedDecls = nullptr;
    GuiTestSession testSession;
    zkSession* savedSession = nullptr;
};

#endif
