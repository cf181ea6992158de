#ifndef TESTS_FUZZ_FUZZLEXEROPERATIONS_H
#define TESTS_FUZZ_FUZZLEXEROPERATIONS_H

// The reading operations that both lexer fronts (the text lexer and the
// twin-reading Lexer) offer, run as a sequence chosen from a seed. A target
// adds the operations only its front has through a callback.

#include <cstddef>
#include <cstdint>

#include "baselib/parse/Token.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// Operations 0 to SHARED_LEXER_OPERATIONS - 1 are the shared ones.
constexpr int SHARED_LEXER_OPERATIONS = 8;

// Runs up to `steps` operations, fewer when the source ends first. An
// operation at or past SHARED_LEXER_OPERATIONS goes to
// more(operation - SHARED_LEXER_OPERATIONS, token, seed).
template <class Reader, class More>
void RunLexerOperations(Reader& lexer, uint32_t seed, size_t steps, int operationCount, More&& more) {
    zkToken token;
    float matrix[6];
    // UnreadToken may follow only a successful ReadToken: a second pushed
    // token is the caller's fault, and fatal.
    bool mayUnread = false;
    for (size_t step = 0; step < steps && !lexer.EndOfFile(); step++) {
        const int operation = static_cast<int>(NextChoice(seed) % static_cast<uint32_t>(operationCount));
        const bool unreadBefore = mayUnread;
        mayUnread = false;
        switch (operation) {
            case 0:
            case 1:
                mayUnread = lexer.ReadToken(&token);
                break;
            case 2:
                if (unreadBefore) {
                    lexer.UnreadToken(&token);
                }
                break;
            case 3: lexer.ReadTokenOnLine(&token); break;
            case 4: lexer.CheckTokenString("{"); break;
            case 5: lexer.ParseInt(); break;
            case 6: {
                bool error = false;
                lexer.ParseFloat(&error);
                break;
            }
            case 7: lexer.Parse2DMatrix(2, 3, matrix); break;
            default: more(operation - SHARED_LEXER_OPERATIONS, token, seed); break;
        }
    }
}

}  // namespace fuzz

#endif
