#ifndef ENGINE_SESSION_SESSIONTEXT_H
#define ENGINE_SESSION_SESSIONTEXT_H

// Small text helpers the session's parts share.

#include <cstdarg>

#include "baselib/text/Str.h"
#include "framework/Common.h"

// The formatted text as a string.
zkStr SessionFormat(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
// The language table's text of an identifier ("#str_..."); other text unchanged.
const char* LangText(const char* text);
// Case-insensitive equality.
bool SameWord(const char* a, const char* b);

#endif
