/*
 * Formats a load error once, cut to the buffer's size, then passes it on through "%s" so percent
 * signs quoted from a file stay literal.
 */
#include "game/anim/Md5Text.h"

#include <cstdarg>
#include <cstdio>

#include "game/GameLocal.h"

void Md5LoadError(zkLexer& parser, const char* fmt, ...) {
    char text[zkGameLocal::PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    parser.Error("%s", text);
    gameLocal.Error("%s", text);
}

void Md5Expect(zkLexer& parser, const char* text) {
    if (!parser.ExpectTokenString(text)) {
        Md5LoadError(parser, "expected '%s'", text);
    }
}
