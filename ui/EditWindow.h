#ifndef UI_EDITWINDOW_H
#define UI_EDITWINDOW_H

// zkEditWindow: text entry. Single-line fields (optionally a password mask
// or numbers only) scroll sideways; wrapped multi-line text scrolls with a
// scrollbar the window makes itself. The edited text is the window's "text"
// variable, optionally tied to a cvar (live, or on the "cvar read <group>"
// and "cvar write <group>" named events) and loadable from a file.
//
// Every edit window edits in one shared buffer: input events never nest,
// and the overtype mode lives in the device context for all of them.

#include "ui/Window.h"

class zkCVar;
class zkSliderWindow;

class zkEditWindow : public zkWindow {
public:
    static constexpr int EDIT_BUFFER_SIZE = 4096;
    static constexpr int MAX_EDIT_LENGTH = EDIT_BUFFER_SIZE - 1;

    zkEditWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkEditWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;
    void FinishParse() override;
    void Activate(bool activate, zkStr& commands) override;
    void GainFocus() override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void Draw(int time, float x, float y) override;
    void RunNamedEvent(const char* eventName) override;

    // Moves the caret back into view: the scroll of a single line, the top
    // line of wrapped text.
    void KeepCaretVisible();

    int CaretIndex() const { return caretIndex; }
    int CaretLine() const { return caretLine; }
    int ScrollX() const { return scrollX; }
    int MaxChars() const { return maxChars; }
    const zkList<int>& LineStarts() const { return lineStarts; }
    zkSliderWindow* Scroller() const { return scroller; }

private:
    const char* HandleChar(const zkSysEvent* event, int len);
    const char* HandleKey(const zkSysEvent* event, int len);
    // Inserts or overwrites one byte at the caret; false when refused.
    bool TypeChar(int c, int len);
    void WordLeft();
    void WordRight(int len);
    // The buffer becomes the text; the cvar follows with live update.
    void CommitBuffer();
    void WriteCvar();
    void StoreCvar();
    const char* TakeCommand();

    int maxChars = 128;
    int scrollX = 0;
    int caretIndex = 0;
    int caretLine = 0;
    int cvarMax = 0;
    bool wrap = false;
    bool readonly = false;
    bool numeric = false;
    zkStr sourcePath;
    zkSliderWindow* scroller = nullptr;  // a child once parsed; owned here until then
    bool scrollerAttached = false;       // the scroller has joined the children
    zkList<int> lineStarts;
    float scrollbarWidth = 0.0f;
    int lastTextLength = 0;
    bool forceScroll = false;
    zkWinBool passwordVar;
    zkWinStr cvarVar;
    zkCVar* boundCvar = nullptr;  // not owned
    zkWinBool liveUpdateVar;
    zkWinStr cvarGroupVar;

    static char editBuffer[EDIT_BUFFER_SIZE];
};

#endif
