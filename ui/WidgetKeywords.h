#ifndef UI_WIDGETKEYWORDS_H
#define UI_WIDGETKEYWORDS_H

// The keywords of a definition that make widget and minigame windows, each
// with the constructor of its class. A row whose class is not built yet
// has no constructor: the reader then makes a plain window and says so in
// a developer warning, so a definition using the keyword still loads.

class zkGuiCanvas;
class zkUserInterfaceLocal;
class zkWindow;

using widgetConstructor_t = zkWindow* (*)(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);

struct zkWidgetKeyword {
    const char* keyword;
    bool exactCase;                  // compared with letter case
    widgetConstructor_t construct;   // null until the widget's class exists
};

// The row whose keyword the word is, or null.
const zkWidgetKeyword* FindWidgetKeyword(const char* word);

// A new window of the row's class, or a plain window with a developer
// warning while the row has no constructor.
zkWindow* ConstructWidget(const zkWidgetKeyword& row, zkGuiCanvas* dc, zkUserInterfaceLocal* gui);

#endif
