#ifndef UI_FIELDWINDOW_H
#define UI_FIELDWINDOW_H

// zkFieldWindow: a display-only text line whose caret position another
// party writes into a GUI state key ("cursorvar"). A text wider than the
// window hides leading bytes so that its end stays in view.

#include "ui/Window.h"

class zkFieldWindow : public zkWindow {
public:
    zkFieldWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkFieldWindow() override;

    bool ParseWindowKeyword(const char* name, zkParser* src) override;
    void Draw(int time, float x, float y) override;

    int HiddenChars() const { return hiddenChars; }
    int CaretIndex() const { return caretIndex; }

private:
    int caretIndex = 0;
    int lastTextLength = 0;
    int lastCaretIndex = 0;
    int hiddenChars = 0;
    bool showCaret = false;
    zkStr caretStateKey;
};

#endif
