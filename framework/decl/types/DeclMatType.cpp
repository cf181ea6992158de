// Material types: a description and a colour.

#include "framework/decl/types/DeclMatType.h"

#include "framework/decl/types/DeclParseHelpers.h"

// Fills a description and a three-byte colour from keyword and value pairs, with AllocMaterialType
// supplying the object that Parse works on.
zkDecl* AllocMaterialType() {
    return new xjDeclMatType;
}

const char* xjDeclMatType::DefaultDefinition() const {
    return "{ description \"<DEFAULTED>\" rgb 0,0,0 }";
}

bool xjDeclMatType::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (token == "rgb") {
            for (int i = 0; i < 3; i++) {
                if (i > 0) {
                    // Commas stand only between components, as in "rgb 10,20,30". A missing one is
                    // reported but its token stays unread, so "rgb 10 20 30" still yields 10, 20
                    // and 30.
                    DeclExpectComma(lexer);
                }
                // Only the low 8 bits are kept: 300 gives 44, -1 gives 255.
                rgb[i] = static_cast<uint8_t>(static_cast<unsigned>(lexer.ParseInt()) & 0xFFu);
            }
        } else if (token == "description") {
            description = DeclReadValue(lexer);
        } else {
            lexer.Error("xjDeclMatType::Parse: Invalid or unexpected token %s\n", token.text.c_str());
            return false;
        }
    }
    return true;
}
