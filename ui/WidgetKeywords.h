#ifndef UI_WIDGETKEYWORDS_H
#define UI_WIDGETKEYWORDS_H

// The keywords of a definition that make widget and minigame windows, each
// with the constructor of its class.

class zkGuiCanvas;
class zkUserInterfaceLocal;
class zkWindow;

using widgetConstructor_t = zkWindow* (*)(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);

struct zkWidgetKeyword {
    const char* keyword;
    bool exactCase;                  // compared with letter case
    widgetConstructor_t construct;   // never null
};

// The row whose keyword the word is, or null.
const zkWidgetKeyword* FindWidgetKeyword(const char* word);

// A new window of the row's class.
zkWindow* ConstructWidget(const zkWidgetKeyword& row, zkGuiCanvas* dc, zkUserInterfaceLocal* gui);

#endif
