#ifndef UI_BINDWINDOW_H
#define UI_BINDWINDOW_H

// zkBindWindow: shows the key bound to one command and binds a new one. A
// click makes it wait; the next key press anywhere in the GUI becomes a
// "bind" (or, for ESCAPE, "clearbind") command text for the menu code. The
// variable "bind" holds the command as its state key; the user interface
// writes the bound key's name under that key.

#include "ui/Window.h"

class zkBindWindow : public zkWindow {
public:
    static constexpr int COMMAND_BUFFER_SIZE = 256;

    zkBindWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkBindWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void FinishParse() override;
    void Activate(bool activate, zkStr& commands) override;
    void Draw(int time, float x, float y) override;

    bool AwaitingKey() const { return awaitingKey; }

private:
    zkWinStr bindVar;
    bool awaitingKey = false;

    // One buffer for every bind window: valid until the next command.
    static char commandBuffer[COMMAND_BUFFER_SIZE];
};

#endif
