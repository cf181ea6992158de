#ifndef FRAMEWORK_DECL_DECLGUIDE_H
#define FRAMEWORK_DECL_DECLGUIDE_H

// Guides: named text templates with parameters, read from ".guide" files at
// manager start-up. A decl can be defined by a guide, and a decl body can
// call an inline guide anywhere; the expansion replaces the call before the
// text is stored, so decl types never see a guide.
//
// Expansion is bounded: a guide whose expansion calls itself, or whose
// replacements feed each other, would otherwise grow without end.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkLexer;

struct zkDeclGuide {
    zkStr name;
    zkList<zkStr> parms;
    zkStr body;  // the braced text as the lexer rebuilds it
    bool isInline = false;
};

// Inline-guide calls expanded in one text at most.
constexpr int MAX_INLINE_GUIDE_EXPANSIONS = 1024;
// Longest text a guide expansion may produce.
constexpr int MAX_GUIDE_EXPANSION_LENGTH = 1 << 20;

// Reads the argument list of one call from the lexer and writes the
// expansion to out. False when the list does not start or the result would
// be too long.
bool ApplyDeclGuide(const zkDeclGuide& guide, zkLexer& lexer, zkStr& out, const char* sourceName, bool isInline);

#endif
