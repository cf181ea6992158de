// Lip-sync decls: texts and per-language viseme strings.

#include "framework/decl/types/DeclLipSync.h"

#include "framework/Common.h"
#include "framework/decl/types/DeclParseHelpers.h"

// Reads keyword and value pairs between the decl's braces into text fields and a dictionary of
// viseme strings keyed by language. AllocLipSync creates the empty decl and Parse fills it through
// the shared lexer helpers.
zkDecl* AllocLipSync() {
    return new xjDeclLipSync;
}

const char* xjDeclLipSync::DefaultDefinition() const {
    return "{ description \"<DEFAULTED>\" }";
}

bool xjDeclLipSync::Parse(const char* source, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, source, length);

    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (token == "visemes") {
            const zkStr language = DeclReadValue(lexer);
            // Both values are read before the language is checked, so a rejected pair is fully
            // consumed and parsing resumes at the next keyword.
            const zkStr visemeString = DeclReadValue(lexer);
            // A '%' in a language name would later act as a format directive.
            if (zkStr::FindChar(language.c_str(), '%', 0) >= 0) {
                common->Warning("SetLipSyncData: language %s for lipsync '%s' has invalid character %% in it",
                                language.c_str(), GetName());
            } else {
                // A language named twice keeps one entry, with the later string.
                visemes.Set(language.c_str(), visemeString.c_str());
            }
        } else if (token == "hmm") {
            hmm = DeclReadValue(lexer);
        } else if (token == "text") {
            text = DeclReadValue(lexer);
        } else if (token == "description") {
            description = DeclReadValue(lexer);
        } else {
            lexer.Error("Invalid or unexpected token %s\n", token.text.c_str());
            // Fields read before the unknown word keep their new values.
            return false;
        }
    }
    return true;
}
