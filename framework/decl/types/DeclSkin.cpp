// Skins: parsing material pairs and model names, remapping, implicit skins.

#include "framework/decl/types/DeclSkin.h"

#include <cstdio>

#include "framework/DeclManager.h"
#include "framework/decl/types/DeclParseHelpers.h"

// Builds skins from text read two tokens at a time up to a closing brace: a pair either names an
// associated model or maps one material to another. SetDefaultSource can write such text itself
// when a material shares the skin's name.
zkDecl* AllocSkin() {
    return new zkDeclSkin;
}

zkDeclSkin::zkDeclSkin() {
    mappings.SetGranularity(LIST_GRANULARITY);
    associatedModels.SetGranularity(LIST_GRANULARITY);
}

const char* zkDeclSkin::DefaultDefinition() const {
    return "{\n\t\"*\"\t\"_default\"\n}";
}

bool zkDeclSkin::SetDefaultSource() {
    // A skin named like an existing material stands for that material.
    if (declManager->FindType(DECL_MATERIAL, GetName(), false) == nullptr) {
        return false;
    }
    char text[IMPLICIT_TEXT_SIZE];
    // The line break after the marker matters, since it ends the comment before the brace. A skin
    // named "foo" gets the single pair "_default foo".
    std::snprintf(text, sizeof(text), "skin %s // IMPLICITLY GENERATED\n{\n_default %s\n}\n", GetName(), GetName());
    base->SetText(text);
    return true;
}

bool zkDeclSkin::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    associatedModels.Clear();
    zkToken first;
    zkToken second;
    while (lexer.ReadToken(&first) && first != "}") {
        if (!lexer.ReadToken(&second)) {
            lexer.Warning("Unexpected end of file");
            MakeDefault();
            return false;
        }
        // The keyword is tested first, so a source material called "model" cannot be mapped.
        if (DeclIsWord(first, "model")) {
            associatedModels.Append(second.text);
            continue;
        }
        skinMapping_t mapping;
        mapping.from = first == "*" ? nullptr : declManager->FindMaterial(first.text.c_str(), true);
        mapping.to = declManager->FindMaterial(second.text.c_str(), true);
        mappings.Append(mapping);
    }
    return true;
}
