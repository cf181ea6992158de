/*
 * Formats printf-style text through a fixed-size stack buffer, looks up language-table text with
 * null taken as empty, and compares words without regard to case.
 */
#include "engine/session/SessionText.h"

#include "baselib/text/LangDict.h"

zkStr SessionFormat(const char* fmt, ...) {
    char buffer[zkStr::FORMAT_SCRATCH_SIZE];
    va_list args;
    va_start(args, fmt);
    zkStr::snPrintfV(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return zkStr(buffer);
}

const char* LangText(const char* text) {
    return common->GetLanguageDict().GetString(text != nullptr ? text : "");
}

bool SameWord(const char* a, const char* b) {
    return zkStr::CompareNoCase(a, b) == 0;
}
