/*
 * Turns a click followed by a key press into a bind or clearbind command text, and draws the
 * current binding or a prompt. The awaitingKey flag links the two halves: HandleEvent sets it on a
 * left click and clears it on the next key press, while Draw picks text and colour by it.
 * FinishParse has to run first, since it ties bindVar to the state key that names the command.
 */
#include "ui/BindWindow.h"

#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiStrings.h"
#include "ui/UserInterfaceLocal.h"

namespace {

constexpr char PRESS_A_KEY[] = "#str_07000";
constexpr char NO_KEY_BOUND[] = "#str_07001";

}  // namespace

char zkBindWindow::commandBuffer[COMMAND_BUFFER_SIZE];

zkBindWindow::zkBindWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    bindVar = "";
    awaitingKey = false;
}

zkBindWindow::~zkBindWindow() {
    // A GUI still sending its next key press here would reach freed memory.
    if (gui != nullptr && gui->GetPendingBindWindow() == this) {
        gui->SetPendingBindWindow(nullptr);
    }
}

zkWinVar* zkBindWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    if (zkStr::CompareNoCase(name, "bind") == 0) {
        return &bindVar;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

void zkBindWindow::FinishParse() {
    // The command is copied out first because SetBinding changes the same variable that holds the
    // text.
    const zkStr command = bindVar.GetText();
    bindVar.SetBinding(StateDict(), command.c_str());
    bindVar.Update();
    flags |= WINFLAG_HOLD_CAPTURE | WINFLAG_FOCUSABLE;
}

void zkBindWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    bindVar.Update();
}

const char* zkBindWindow::HandleEvent(const zkSysEvent* event, bool*) {
    // Key releases are ignored, so letting go of the button that started the wait doesn't end it.
    if (event->type != SE_KEY || event->value2 == 0) {
        return "";
    }
    const int key = event->value;
    // Tested before the K_MOUSE1 check below, so a second left click while waiting binds the mouse
    // button instead of starting another wait.
    if (awaitingKey) {
        awaitingKey = false;
        const char* command = bindVar.ResolvedKey();
        if (key == K_ESCAPE) {
            zkStr::snPrintf(commandBuffer, COMMAND_BUFFER_SIZE, "clearbind \"%s\"", command);
        } else {
            // The key goes out as its number: key 188 for the command _forward gives: bind 188
            // "_forward".
            zkStr::snPrintf(commandBuffer, COMMAND_BUFFER_SIZE, "bind %i \"%s\"", key, command);
        }
        return commandBuffer;
    }
    if (key == K_MOUSE1) {
        awaitingKey = true;
        if (gui != nullptr) {
            gui->SetPendingBindWindow(this);
        }
    }
    return "";
}

void zkBindWindow::Draw(int, float, float) {
    if (dc == nullptr) {
        return;
    }
    const char* shown = nullptr;
    if (awaitingKey) {
        shown = LocalizedGuiText(PRESS_A_KEY);
    } else {
        // Rereads the state on each draw while not waiting, so a changed binding shows without
        // reopening the menu.
        if (bindVar.IsBound() && bindVar.ResolvedKey()[0] != '\0') {
            bindVar.Update();
        }
        shown = bindVar.Length() > 0 ? bindVar.GetText() : LocalizedGuiText(NO_KEY_BOUND);
    }
    zkVec4 colour = foreColor.Value();
    if (awaitingKey) {
        colour = hoverColor.Value();
    } else if (mouseOver) {
        // mouseOver is dropped here once the window takes no events or the cursor has left it, so
        // the highlight can't stick.
        if (noEvents) {
            mouseOver = false;
        } else if (gui != nullptr && Contains(gui->CursorX(), gui->CursorY())) {
            colour = hoverColor.Value();
        } else {
            mouseOver = false;
        }
    }
    SetFont();
    dc->DrawTextBlock(shown, textScale, textAlign, colour, textRect, false, -1);
}
