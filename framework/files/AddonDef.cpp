/*
 * Turns the text of an addon's configuration into a heap-allocated zkAddonDef that the caller must
 * delete. One lexer is handed from step to step: ParseAddonDef finds the opening word,
 * ParseDependencies consumes the checksums up to the closing brace, and ParseMapBlock then runs
 * once per mapDef. The helpers report failure by returning false, and ParseAddonDef alone deletes
 * the partly filled definition.
 */
#include "framework/files/AddonDef.h"

#include <cstdio>

#include "baselib/parse/Lexer.h"

namespace {

// The flags every declaration text is read with: errors print as warnings,
// no string concatenation or escapes, path names and multi-character
// literals allowed, backslash concatenation.
constexpr int DECL_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_NoStringEscapes |
                                 LexFlag_AllowPathNames | LexFlag_AllowMultiCharLiterals |
                                 LexFlag_AllowBackslashStringConcat;
// Pins the combined value, so a changed LexFlag constant stops the build instead of quietly
// altering how declarations are read.
static_assert(DECL_LEXER_FLAGS == 0x189C);

constexpr const char* ADDON_SOURCE_NAME = "<addon.conf>";
constexpr const char* MAP_PATH_KEY = "path";

// Parses as unsigned so that all 32 bits fit, then stores the same bits in an int: "0x1F" gives 31
// and "FFFFFFFF" gives -1. On failure value is left alone.
bool ParseChecksum(const char* text, int& value) {
    unsigned int parsed = 0;
    if (std::sscanf(text, "0x%x", &parsed) == 1 || std::sscanf(text, "%x", &parsed) == 1) {
        value = static_cast<int>(parsed);
        return true;
    }
    return false;
}

bool ParseDependencies(zkLexer& lexer, zkAddonDef& def) {
    zkToken token;
    while (true) {
        if (!lexer.ReadToken(&token)) {
            return false;
        }
        // The type is tested along with the text, so a quoted "}" does not end the list.
        if (token.type == TokenType_Punctuation && token.text == "}") {
            return true;
        }
        if (token.type != TokenType_String) {
            lexer.Warning("Expected quoted string, but found '%s'", token.text.c_str());
            return false;
        }
        int checksum = 0;
        if (!ParseChecksum(token.text, checksum)) {
            lexer.Warning("Could not parse checksum '%s'", token.text.c_str());
            return false;
        }
        // Checksums keep their order in the text, and repeated ones are kept too.
        def.depends.Append(checksum);
    }
}

// One map block after its mapDef; the dictionary is appended even when
// the text ends inside the block.
bool ParseMapBlock(zkLexer& lexer, zkAddonDef& def) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Warning("Expected map path");
        return false;
    }
    zkDict* dict = new zkDict;
    // Appended before the rest is parsed, so the definition owns the dictionary from here on and
    // the early returns below need no cleanup.
    def.mapDecls.Append(dict);
    dict->Set(MAP_PATH_KEY, token.text);
    if (!lexer.ReadToken(&token)) {
        lexer.Warning("Expected {");
        return false;
    }
    // Text that ends where a key could start leaves the loop and counts as success, while text
    // that ends between a key and its value fails.
    bool more = lexer.ReadToken(&token);
    while (more && zkStr::CompareNoCase(token.text, "}") != 0) {
        if (token.type != TokenType_String) {
            lexer.Warning("Expected quoted string, but found '%s'", token.text.c_str());
            return false;
        }
        const zkStr key = token.text;
        zkToken value;
        if (!lexer.ReadToken(&value)) {
            lexer.Warning("Unexpected end of file");
            return false;
        }
        // A repeated key only causes a warning and parsing goes on. The map path is already
        // stored, so a "path" key inside the block is reported as well.
        if (dict->FindKey(key) != nullptr) {
            lexer.Warning("'%s' already defined", key.c_str());
        }
        dict->Set(key, value.text);
        more = lexer.ReadToken(&token);
    }
    return true;
}

}  // namespace

zkAddonDef::zkAddonDef() {
    depends.SetGranularity(GRANULARITY);
    mapDecls.SetGranularity(GRANULARITY);
}

zkAddonDef::~zkAddonDef() {
    for (int i = 0; i < mapDecls.Num(); i++) {
        delete mapDecls[i];
    }
}

zkAddonDef* ParseAddonDef(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    lexer.LoadMemory(text, length, ADDON_SOURCE_NAME);
    if (!lexer.SkipUntilString("addonDef")) {
        lexer.Warning("ParseAddonDef: no addonDef");
        return nullptr;
    }
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Warning("Expected {");
        return nullptr;
    }
    zkAddonDef* def = new zkAddonDef;
    if (!ParseDependencies(lexer, *def)) {
        delete def;
        return nullptr;
    }
    // Text between blocks is skipped. An addon without any mapDef is valid and has an empty
    // mapDecls, but one failed block discards the whole definition.
    while (lexer.SkipUntilString("mapDef")) {
        if (!ParseMapBlock(lexer, *def)) {
            delete def;
            return nullptr;
        }
    }
    return def;
}
