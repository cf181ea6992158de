#include "ui/WidgetKeywords.h"

#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "ui/Window.h"
#include "ui/minigames/GameBearShootWindow.h"
#include "ui/minigames/GameBustOutWindow.h"
#include "ui/minigames/GameSSDWindow.h"

namespace {

constexpr zkWidgetKeyword WIDGET_KEYWORDS[] = {
    {"editDef", true, nullptr},
    {"choiceDef", true, nullptr},
    {"sliderDef", true, nullptr},
    {"markerDef", true, nullptr},
    {"bindDef", false, nullptr},
    {"bindKeyDef", false, nullptr},
    {"listDef", true, nullptr},
    {"fieldDef", true, nullptr},
    {"renderDef", true, nullptr},
    {"gameSSDDef", true, NewGameSSDWindow},
    {"gameBearShootDef", true, NewGameBearShootWindow},
    {"gameBustOutDef", true, NewGameBustOutWindow},
};

}  // namespace

const zkWidgetKeyword* FindWidgetKeyword(const char* word) {
    for (const zkWidgetKeyword& row : WIDGET_KEYWORDS) {
        const int difference = row.exactCase ? zkStr::Compare(row.keyword, word) : zkStr::CompareNoCase(row.keyword, word);
        if (difference == 0) {
            return &row;
        }
    }
    return nullptr;
}

zkWindow* ConstructWidget(const zkWidgetKeyword& row, zkGuiCanvas* dc, zkUserInterfaceLocal* gui) {
    if (row.construct != nullptr) {
        return row.construct(dc, gui);
    }
    common->DeveloperWarning("GUI: %s windows are not available yet; reading a plain window instead", row.keyword);
    return new zkWindow(dc, gui);
}
