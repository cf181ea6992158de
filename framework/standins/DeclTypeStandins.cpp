/*
 * Creates material and sound shader decls, and scans a material's text only far enough to learn
 * whether it draws.
 */
#include "framework/standins/DeclTypeStandins.h"

#include "baselib/parse/Lexer.h"
#include "framework/Common.h"

void zkDeclTextOnly::PrintDetails() const {
    common->Printf("no parser for this decl type yet: only its text is kept\n");
}

zkDecl* AllocMaterialStandin() {
    return new zkMaterial;
}
zkDecl* AllocSoundShaderStandin() {
    return new zkSoundShader;
}

bool zkMaterial::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    lexer.LoadMemory(text, length, GetSourceFile(), GetSourceLine());
    lexer.flags = DECL_LEXER_FLAGS;
    lexer.SkipUntilString("{");
    // Cleared first, so a second parse does not keep the earlier answer.
    drawn = false;
    // The outer brace is already consumed, so "{ { } }" runs 1, 2, 1, 0 and sets drawn at the
    // inner brace.
    int depth = 1;
    zkToken token;
    while (depth > 0 && lexer.ReadToken(&token)) {
        if (token == "{") {
            depth++;
            drawn = true;
        } else if (token == "}") {
            depth--;
        } else if (depth == 1 && zkStr::CompareNoCase(token.text.c_str(), "guisurf") == 0) {
            drawn = true;
        }
    }
    return true;
}
