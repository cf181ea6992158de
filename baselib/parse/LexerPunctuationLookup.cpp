// Looking a punctuation up by its text: the game module's type-info tools
// turn operator texts back into the identifiers the lexer hands out.

#include <cstring>

#include "baselib/parse/Lexer.h"

int zkLexer::FindPunctuationId(const char* text) const {
    for (const PunctuationEntry* entry = punctuations; entry != nullptr && entry->text != nullptr; entry++) {
        if (std::strcmp(entry->text, text) == 0) {
            return entry->ident;
        }
    }
    return 0;
}
