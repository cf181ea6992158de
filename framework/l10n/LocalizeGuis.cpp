// "localizeGuis": rewrites GUI files with the values of their "text",
// "choices" and "...::text" keys replaced by language-table identifiers.
// The rewritten file keeps the layout of the file read, white space and
// comments included.

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/l10n/LocalizationTools.h"
#include "engine/session/Session.h"

namespace {

// GUI files: escapes inside quotes decoded, no string joining, errors as warnings.
constexpr int GUI_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat |
                                LexFlag_AllowMultiCharLiterals | LexFlag_AllowBackslashStringConcat;
constexpr const char* SCOPED_TEXT_SUFFIX = "::text";
// Must equal the character count of the suffix above, since IsTextKey steps back by this number
// from the end of a token.
constexpr int SCOPED_TEXT_SUFFIX_LENGTH = 6;

void Write(zkFile* file, const char* text) {
    file->Write(text, static_cast<int>(std::strlen(text)));
}

// The value between double quotes, with tabs and line breaks escaped again.
void WriteEscapedQuoted(zkFile* file, const char* value) {
    Write(file, "\"");
    for (const char* c = value; *c != '\0'; c++) {
        if (*c == '\t') {
            Write(file, "\\t");
        } else if (*c == '\n' || *c == '\r') {
            Write(file, "\\n");
        } else {
            file->Write(c, 1);
        }
    }
    Write(file, "\"");
}

// Call this after ReadToken and before the next one: the lexer holds only the white space that
// stood in front of the token read last.
void WriteWhiteSpaceBefore(zkFile* file, const zkLexer& source) {
    zkStr whiteSpace;
    source.LastWhiteSpace(whiteSpace);
    Write(file, whiteSpace.c_str());
}

bool IsTextKey(const zkStr& token) {
    const int length = token.Length();
    return zkStr::CompareNoCase(token.c_str(), "text") == 0 || zkStr::CompareNoCase(token.c_str(), "choices") == 0 ||
           (length >= SCOPED_TEXT_SUFFIX_LENGTH &&
            zkStr::CompareNoCase(token.c_str() + length - SCOPED_TEXT_SUFFIX_LENGTH, SCOPED_TEXT_SUFFIX) == 0);
}

// Copies the source token by token, each preceded by its own white space. After a key the next
// token is taken as its value in the same pass, so a value is never tested as a key itself.
void RewriteGui(zkLexer& source, zkFile* out, zkLangDict& table) {
    zkToken token;
    while (source.ReadToken(&token)) {
        WriteWhiteSpaceBefore(out, source);
        if (token.type == TokenType_String) {
            // The lexer hands over a string without its quotes, so they are put back here.
            Write(out, "\"");
            Write(out, token.text.c_str());
            Write(out, "\"");
        } else {
            Write(out, token.text.c_str());
        }
        // Worked out before the next ReadToken, which overwrites the token holding the key.
        const bool textKey = IsTextKey(token.text);
        // The value of "comment" is copied rather than localized, but it still has to be consumed
        // here: a comment whose value is "text" would otherwise be read as a key.
        if (!textKey && zkStr::CompareNoCase(token.text.c_str(), "comment") != 0) {
            continue;
        }
        // A file that ends right after a key keeps that key, which has already been written.
        if (!source.ReadToken(&token)) {
            return;
        }
        WriteWhiteSpaceBefore(out, source);
        WriteEscapedQuoted(out, textKey ? table.AddString(token.text.c_str()) : token.text.c_str());
    }
}

// Takes over the list and frees it, so callers can pass the result of ListFilesTree directly and
// must not use it afterwards.
void LocalizeGuiList(zkFileList* list, zkLangDict& table) {
    for (int i = 0; i < list->GetNumFiles(); i++) {
        LocalizeGui(list->GetFile(i), table);
    }
    zkLib::fileSystem->FreeFileList(list);
}

}  // namespace

// One table serves the whole run: it is loaded once, gains entries from each file and is saved at
// the end. Any argument other than "all" is taken as the path of a single GUI.
void LocalizeGuis_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("Usage: localizeGuis <all | gui>\n");
        return;
    }
    zkLangDict table;
    const zkStr fileName = LoadToolLanguageTable(table);
    if (zkStr::CompareNoCase(args.Argv(1), "all") == 0) {
        const char* game = cvarSystem->GetString("fs_game");
        const bool hasGame = game[0] != '\0';
        LocalizeGuiList(zkLib::fileSystem->ListFilesTree("guis", ".gui", true, hasGame ? game : nullptr), table);
        // The .pd guis belong to the expansion unless a mod is set.
        LocalizeGuiList(zkLib::fileSystem->ListFilesTree("guis", ".pd", true,
                                                         hasGame ? game : zkFileSystem::EXPANSION_GAME_DIR),
                        table);
    } else {
        LocalizeGui(args.Argv(1), table);
    }
    table.Save(fileName.c_str());
}

// Replaces one GUI through the save path. The source is read completely before the output is
// opened, because both use the same relative path and opening for writing could otherwise empty
// the file still to be read.
void LocalizeGui(const char* relativePath, zkLangDict& table) {
    void* buffer = nullptr;
    const int length = zkLib::fileSystem->ReadFile(relativePath, &buffer, nullptr);
    if (length <= 0 || buffer == nullptr) {
        // A file of length zero can still come with a buffer, which has to be released before the
        // file is skipped.
        if (buffer != nullptr) {
            zkLib::fileSystem->FreeFile(buffer);
        }
        return;
    }
    zkLexer source(GUI_LEXER_FLAGS);
    source.LoadMemory(static_cast<const char*>(buffer), length, relativePath, 1);
    zkFile* out = zkLib::fileSystem->OpenFileWrite(relativePath, "fs_savepath");
    if (out == nullptr) {
        common->Warning("localizeGuis: couldn't write %s", relativePath);
        zkLib::fileSystem->FreeFile(buffer);
        return;
    }
    common->Printf("Processing %s\n", relativePath);
    session->UpdateScreen(true);
    RewriteGui(source, out, table);
    zkLib::fileSystem->CloseFile(out);
    // Freed only after the rewrite, because the lexer was given this memory as its source.
    zkLib::fileSystem->FreeFile(buffer);
}
