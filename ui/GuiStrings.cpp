#include "ui/GuiStrings.h"

#include "baselib/text/LangDict.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"

namespace {
}  // namespace

const char* LocalizedGuiText(const char* text) {
    // The table answers other texts unchanged; asking only for identifiers
    // keeps GUIs usable before a language is loaded.
    if (zkStr::CompareN(text, zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) != 0) {
        return text;
    }
    return common->GetLanguageDict().GetString(text);
}
