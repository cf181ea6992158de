/*
 * Turns a definition keyword into a new window in two steps. FindWidgetKeyword scans a constant
 * table and returns the matching row, or null. ConstructWidget then calls the function stored in
 * that row, an instantiation of Make, so a word can be tested without building anything.
 */
#include "ui/WidgetKeywords.h"

#include "baselib/text/Str.h"
#include "ui/BindWindow.h"
#include "ui/ChoiceWindow.h"
#include "ui/EditWindow.h"
#include "ui/FieldWindow.h"
#include "ui/ListWindow.h"
#include "ui/MarkerWindow.h"
#include "ui/RenderWindow.h"
#include "ui/SliderWindow.h"
#include "ui/Window.h"
#include "ui/minigames/GameBearShootWindow.h"
#include "ui/minigames/GameBustOutWindow.h"
#include "ui/minigames/GameSSDWindow.h"

namespace {

template <typename widget_t>
zkWindow* Make(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) {
    return new widget_t(dc, gui);
}

// The two rows that make a zkBindWindow ignore letter case, so "BINDDEF" finds a row while
// "EDITDEF" finds none.
constexpr zkWidgetKeyword WIDGET_KEYWORDS[] = {
    {"editDef", true, Make<zkEditWindow>},
    {"choiceDef", true, Make<zkChoiceWindow>},
    {"sliderDef", true, Make<zkSliderWindow>},
    {"markerDef", true, Make<zkMarkerWindow>},
    {"bindDef", false, Make<zkBindWindow>},
    {"bindKeyDef", false, Make<zkBindWindow>},
    {"listDef", true, Make<zkListWindow>},
    {"fieldDef", true, Make<zkFieldWindow>},
    {"renderDef", true, Make<zkRenderWindow>},
    {"gameSSDDef", true, Make<zkGameSSDWindow>},
    {"gameBearShootDef", true, Make<zkGameBearShootWindow>},
    {"gameBustOutDef", true, Make<zkGameBustOutWindow>},
};

}  // namespace

const zkWidgetKeyword* FindWidgetKeyword(const char* word) {
    for (const zkWidgetKeyword& row : WIDGET_KEYWORDS) {
        const int difference = row.exactCase ? zkStr::Compare(row.keyword, word) : zkStr::CompareNoCase(row.keyword, word);
        if (difference == 0) {
            // The table has static storage, so the caller may keep this pointer and must not free
            // it.
            return &row;
        }
    }
    return nullptr;
}

zkWindow* ConstructWidget(const zkWidgetKeyword& row, zkGuiCanvas* dc, zkUserInterfaceLocal* gui) {
    return row.construct(dc, gui);
}
