// Lexer steps shared by the decl parsers.

#include "framework/decl/types/DeclParseHelpers.h"

// Wraps the token reads that the decl parsers have in common. A parser calls DeclBeginParse first,
// which leaves the lexer just inside the outer brace, and then uses the other helpers on that same
// lexer.
void DeclBeginParse(zkLexer& lexer, const zkDecl& decl, const char* text, int length) {
    lexer.LoadMemory(text, length, decl.GetSourceFile(), decl.GetSourceLine());
    lexer.flags = DECL_LEXER_FLAGS;
    lexer.SkipUntilString("{");
}

zkStr DeclReadValue(zkLexer& lexer) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        // Callers cannot tell the end of the text from a quoted empty value.
        return zkStr();
    }
    return token.text;
}

bool DeclIsWord(const zkToken& token, const char* word) {
    return zkStr::CompareNoCase(token.text.c_str(), word) == 0;
}

void DeclExpectComma(zkLexer& lexer) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Error("couldn't find expected ','");
        return;
    }
    if (token != ",") {
        lexer.UnreadToken(&token);
        lexer.Error("expected ',' but found '%s'", token.text.c_str());
    }
}
