#include "ui/GuiStrings.h"

#include "baselib/text/LangDict.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"

namespace {
constexpr const char LANGUAGE_ID_PREFIX[] = "#str_";
constexpr int LANGUAGE_ID_PREFIX_LENGTH = 5;
}  // namespace

const char* LocalizedGuiText(const char* text) {
    // The table answers other texts unchanged; asking only for identifiers
    // keeps GUIs usable before a language is loaded.
    if (zkStr::CompareN(text, LANGUAGE_ID_PREFIX, LANGUAGE_ID_PREFIX_LENGTH) != 0) {
        return text;
    }
    return common->GetLanguageDict().GetString(text);
}
