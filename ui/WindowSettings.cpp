// Keyword-style settings of a window that scripts change at run time, and
// the screen-alignment words they share with the definition reader.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

// Accepts a number or a word, ignoring case. On failure *out keeps its old value, so a window with
// a bad setting stays aligned as it was.
bool ParseScreenAlign(const char* text, const char* nearWord, const char* farWord, uint8_t* out) {
    // Clamping comes before the narrowing to uint8_t: 300 becomes ALIGN_FAR instead of wrapping to
    // 44.
    if (zkStr::IsNumeric(text)) {
        *out = static_cast<uint8_t>(std::clamp(std::atoi(text), zkWindow::ALIGN_MIDDLE, zkWindow::ALIGN_FAR));
        return true;
    }
    if (zkStr::CompareNoCase(text, "middle") == 0 || zkStr::CompareNoCase(text, "center") == 0 ||
        zkStr::CompareNoCase(text, "default") == 0) {
        *out = zkWindow::ALIGN_MIDDLE;
    } else if (zkStr::CompareNoCase(text, nearWord) == 0) {
        *out = zkWindow::ALIGN_NEAR;
    } else if (zkStr::CompareNoCase(text, farWord) == 0) {
        *out = zkWindow::ALIGN_FAR;
    } else {
        return false;
    }
    return true;
}

bool IsOneOf(const char* name, const char* first, const char* second) {
    return zkStr::CompareNoCase(name, first) == 0 || zkStr::CompareNoCase(name, second) == 0;
}

}  // namespace

bool zkWindow::ParseScreenAlignX(const char* text, uint8_t* out) {
    return ParseScreenAlign(text, "left", "right", out);
}

bool zkWindow::ParseScreenAlignY(const char* text, uint8_t* out) {
    return ParseScreenAlign(text, "top", "bottom", out);
}

// Returns true once the name is a known setting and the value holds a token, even if that token is
// then rejected with a warning. False means that nothing was handled. The value must not be null,
// because its length is taken.
bool zkWindow::SetInternalVarValue(const char* varName, const char* value) {
    const int separator = zkStr::FindText(varName, "::", true, 0);
    // A separator at index 0 has no window name before it, so it does not count as a prefix.
    if (separator >= 1) {
        zkWindow* desktop = gui != nullptr ? gui->GetDesktop() : nullptr;
        if (desktop == nullptr) {
            return false;
        }
        // For "title::screenalignx" the separator is at 5: Left gives "title", and the name passed
        // on starts at 7, past both colons. The search starts at the desktop, so the target need
        // not be below this window.
        const zkStr windowName = zkStr(varName).Left(separator);
        zkWindow* window = desktop->FindChildByName(windowName.c_str());
        return window != nullptr && window->SetInternalVarValue(varName + separator + 2, value);
    }
    const bool horizontal = IsOneOf(varName, "screenalignx", "screenalignh");
    const bool vertical = IsOneOf(varName, "screenaligny", "screenalignv");
    if (!horizontal && !vertical) {
        return false;
    }
    zkLexer lexer(value, static_cast<int>(std::strlen(value)), "SetInternalVarValue",
                  zkUserInterfaceLocal::GUI_PARSER_FLAGS);
    zkToken token;
    // An empty value leaves the alignment alone and reports failure.
    if (!lexer.ReadToken(&token)) {
        return false;
    }
    // Only the first token of the value counts; anything after it is ignored.
    if (horizontal && !ParseScreenAlignX(token.text.c_str(), &screenAlignX)) {
        common->Warning("Window %s in gui %s: unknown screenalignx value '%s' (expected: middle|left|right)",
                        name.c_str(), GuiName(), token.text.c_str());
    } else if (vertical && !ParseScreenAlignY(token.text.c_str(), &screenAlignY)) {
        common->Warning("Window %s in gui %s: unknown screenaligny value '%s' (expected: middle|top|bottom)",
                        name.c_str(), GuiName(), token.text.c_str());
    }
    return true;
}
