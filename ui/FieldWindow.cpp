/*
 * Draws one line of text with a caret whose position is read from the GUI state at each Draw. The
 * number of hidden leading bytes is kept between draws and worked out again when the text's length
 * or the caret value changes.
 */
#include "ui/FieldWindow.h"

#include "baselib/parse/Parser.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

zkFieldWindow::zkFieldWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {}

zkFieldWindow::~zkFieldWindow() = default;

bool zkFieldWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    if (zkStr::CompareNoCase(name, "cursorvar") == 0) {
        ParseString(src, caretStateKey);
        return true;
    }
    if (zkStr::CompareNoCase(name, "showcursor") == 0) {
        showCaret = src->ParseBool();
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

void zkFieldWindow::Draw(int, float, float) {
    if (dc == nullptr || gui == nullptr) {
        return;
    }
    text.Update();
    const int len = text.Length();
    const zkDictPair* caretValue = gui->State().FindKey(caretStateKey.c_str());
    // A missing key counts as caret 0. The raw value is compared with the last one below, so it
    // must not be clamped before that.
    caretIndex = LeadingInt(caretValue != nullptr ? caretValue->GetValue() : "0");
    SetFont();
    if (len != lastTextLength || caretIndex != lastCaretIndex) {
        lastTextLength = len;
        lastCaretIndex = caretIndex;
        hiddenChars = 0;
        int width = dc->MeasureText(text.GetText(), textScale, -1);
        // Trailing bytes that would have to go for the text to fit: that
        // many leading ones are hidden instead.
        for (int n = len; static_cast<float>(width) > textRect.w && n > 0;) {
            n--;
            width = n > 0 ? dc->MeasureText(text.GetText(), textScale, n) : 0;
            hiddenChars++;
        }
    }
    // If not even one byte fits, the text is drawn from its start instead of vanishing.
    if (hiddenChars >= len) {
        hiddenChars = 0;
    }
    if (caretIndex > len) {
        caretIndex = len;
    }
    const bool caretShown = (flags & WINFLAG_HAS_FOCUS) != 0 || showCaret;
    // A caret before the text shows none; one far below 0 must not wrap around.
    const int cursor = caretShown && caretIndex >= 0 ? caretIndex - hiddenChars : -1;
    dc->DrawTextBlock(text.GetText() + hiddenChars, textScale, 0, foreColor.Value(), textRect, false, cursor);
}
