// The decl-file splitter: cuts a file into decls, detects duplicates, takes
// guide-defined decls and reads changed files again.

#include "framework/decl/DeclSourceFile.h"

#include "baselib/core/Lib.h"
#include "baselib/hash/MD5.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"

namespace {

constexpr const char* END_WITHOUT_DEFINITION = "Type without definition at end of file";
constexpr const char* MISSING_DECL_NAME = "Missing decl name";

// One checksum serves whole files and single decls; StoreDefinition compares its result with a
// stored decl's textChecksum to recognise an identical copy.
int TextChecksum(const char* text, int length) {
    return static_cast<int>(BlockChecksumMD5(reinterpret_cast<const unsigned char*>(text), length));
}

// Counted from the start of the loaded text, so the result can index the text string that
// LoadAndSplit handed to the lexer.
int Offset(const zkLexer& lexer) {
    return static_cast<int>(lexer.cursor - lexer.buffer);
}

}  // namespace

// Works in one pass: SplitOne runs until the file ends, StoreDefinition marks the decls it meets,
// and DefaultRemovedDecls then handles those left unmarked. When the read fails, the old
// timestamp, checksum and decls stay in place.
int zkDeclSourceFile::LoadAndSplit() {
    common->DeveloperPrintf("...loading '%s'\n", path.c_str());
    void* buffer = nullptr;
    long long readTimestamp = 0;
    const int length = zkLib::fileSystem->ReadFile(path, &buffer, &readTimestamp);
    if (length < 0) {
        // An unreadable file must not stop the engine: its decls stay as they are.
        common->Warning("couldn't load %s", path.c_str());
        return checksum;
    }
    timestamp = readTimestamp;
    // The text ends at the first 0 byte.
    zkStr text;
    text = static_cast<const char*>(buffer);
    zkLib::fileSystem->FreeFile(buffer);

    zkLexer lexer(DECL_LEXER_FLAGS);
    if (!lexer.LoadMemory(text, text.Length(), path, 1)) {
        common->Error("Couldn't parse %s", path.c_str());
    }
    // The marks of the previous read must go first; otherwise StoreDefinition would take the decls
    // of a reread file for duplicates and ignore their new text.
    for (zkDeclLocal* decl = firstDecl; decl != nullptr; decl = decl->nextInFile) {
        decl->seenInLastParse = false;
    }
    lexer.flags = DECL_LEXER_FLAGS;
    checksum = TextChecksum(text, text.Length());
    size = length;

    int mark = Offset(lexer);
    int line = lexer.line;
    while (SplitOne(lexer, text, mark, line) == Step::Next) {
    }
    // size and lineCount must be set by now, because DefaultRemovedDecls places removed decls at
    // the end of the file with them.
    lineCount = lexer.line;
    DefaultRemovedDecls();
    return checksum;
}

zkDeclSourceFile::Step zkDeclSourceFile::SplitOne(zkLexer& lexer, const zkStr& text, int& mark, int& line) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return Step::Stop;
    }
    const Step step = CutDecl(lexer, token, text, mark, line);
    // Moves on even when CutDecl dropped the piece, so rejected text does not become the start of
    // the next decl's span.
    mark = Offset(lexer);
    line = lexer.line;
    return step;
}

// Everything after the first token of one decl. Faulty pieces are warned
// about and dropped; Stop only at the end of the file.
zkDeclSourceFile::Step zkDeclSourceFile::CutDecl(zkLexer& lexer, zkToken& token, const zkStr& text, int mark,
                                                 int line) {
    // Two forms are accepted: 'type name { ... }' and 'guide type name guideName ...'. The type
    // may be left out where the file has a registered default type.
    const bool throughGuide = zkStr::CompareNoCase(token.text, "guide") == 0;
    if (throughGuide && !lexer.ReadToken(&token)) {
        lexer.Warning("%s", END_WITHOUT_DEFINITION);
        return Step::Stop;
    }
    zkDeclType type = declManagerLocal.GetDeclTypeFromName(token.text);
    if (type == DECL_MAX_TYPES) {
        if (token == "{") {
            lexer.Warning("%s", MISSING_DECL_NAME);
            // The argument is false where the opening brace has already been read and true where
            // it is still to come.
            lexer.SkipBracedSection(false);
            return Step::Next;
        }
        if (defaultType == DECL_MAX_TYPES) {
            // One token is dropped and splitting resumes at the next. For 'foo bar { }' with two
            // unknown words this warns twice; the brace then gives the missing-name warning and
            // its body is skipped.
            lexer.Warning("No type");
            return Step::Next;
        }
        if (!declManagerLocal.IsRegisteredType(defaultType)) {
            // A folder whose default type nobody registers: the decl is
            // skipped instead of ending the engine.
            lexer.Warning("decl type %d of '%s' is not registered", defaultType, token.text.c_str());
            lexer.SkipBracedSection(true);
            return Step::Next;
        }
        // The unknown word is the decl's name, so it goes back for the name read below.
        lexer.UnreadToken(&token);
        type = defaultType;
    }

    zkToken name;
    if (!lexer.ReadToken(&name)) {
        lexer.Warning("%s", END_WITHOUT_DEFINITION);
        return Step::Stop;
    }
    if (name == "{") {
        lexer.Warning("%s", MISSING_DECL_NAME);
        lexer.SkipBracedSection(false);
        return Step::Next;
    }
    if (type == DECL_EXPORT) {
        lexer.SkipBracedSection(true);
        return Step::Next;
    }

    zkStr declText;
    bool expanded = throughGuide;
    if (throughGuide) {
        if (!ReadGuidedText(lexer, name.text, declText)) {
            return Step::Next;
        }
    } else {
        zkToken brace;
        if (!lexer.ReadToken(&brace)) {
            lexer.Warning("%s", END_WITHOUT_DEFINITION);
            return Step::Stop;
        }
        if (brace != "{") {
            lexer.Warning("Expecting '{' but found '%s'", brace.text.c_str());
            return Step::Next;
        }
        // The brace was read just to check it; the skip below has to see it again to find the
        // matching end.
        lexer.UnreadToken(&brace);
        lexer.SkipBracedSection(true);
        // The span reaches from the end of the previous piece to just after the closing brace, so
        // it holds the type and name as well as the body.
        const zkStr span = text.Substring(mark, Offset(lexer) - mark);
        declText = span;
        expanded = declManagerLocal.ExpandInlineGuide(name.text, declText);
        if (!expanded) {
            // Whatever the failed expansion did to declText, the decl gets the text as it stands
            // in the file.
            declText = span;
        }
    }
    StoreDefinition(lexer, type, name.text, declText, expanded, mark, line);
    return Step::Next;
}

bool zkDeclSourceFile::ReadGuidedText(zkLexer& lexer, const zkStr& declName, zkStr& out) {
    zkToken guideName;
    // Ends without a warning: the caller returns Next, and the following SplitOne finds no token
    // and stops.
    if (!lexer.ReadToken(&guideName)) {
        return false;
    }
    const zkDeclGuide* guide = declManagerLocal.FindGuide(guideName.text, false);
    if (guide == nullptr) {
        lexer.Warning("Guide name '%s' not found in '%s'", guideName.text.c_str(), declName.c_str());
        lexer.SkipRestOfLine();
        return false;
    }
    if (!ApplyDeclGuide(*guide, lexer, out, declName, false)) {
        return false;
    }
    // The result is not needed, since CutDecl already counts a guided decl as expanded.
    declManagerLocal.ExpandInlineGuide(declName, out);
    return true;
}

// A new name is created and linked; a decl of this file not yet met in this read takes the new
// text; one from another file, or met already, keeps its first definition.
void zkDeclSourceFile::StoreDefinition(zkLexer& lexer, zkDeclType type, const zkStr& name, const zkStr& declText,
                                       bool expanded, int mark, int line) {
    const int length = declText.Length();
    zkDeclLocal* decl = declManagerLocal.FindTypeWithoutParsing(type, name, false);
    if (decl != nullptr && (decl->sourceFile != this || decl->seenInLastParse)) {
        // The first definition stays in force; an identical copy is no news.
        const bool identical = decl->textLength == length && decl->textChecksum == TextChecksum(declText, length);
        if (!identical && decl_warnOnOverride.GetInteger() != 0) {
            lexer.Warning("%s '%s' previously defined at %s:%i", declManagerLocal.GetDeclNameFromType(type),
                          name.c_str(), decl->GetSourceFile(), decl->sourceLine);
        }
        return;
    }
    bool parseAgain = false;
    if (decl != nullptr) {
        // Must be read before the state is reset below. A decl that was still unparsed is not
        // parsed here.
        parseAgain = decl->state != DS_UNPARSED;
    } else {
        decl = declManagerLocal.FindTypeWithoutParsing(type, name, true);
        // Linking happens just once, at creation; a reread finds the existing decl and skips this,
        // so the list gets no double entries.
        decl->nextInFile = firstDecl;
        firstDecl = decl;
    }
    decl->seenInLastParse = true;
    decl->expandedText = expanded;
    decl->StoreText(declText, length);
    decl->sourceFile = this;
    decl->sourceOffset = mark;
    decl->sourceLength = length;
    decl->sourceLine = line;
    decl->state = DS_UNPARSED;
    // Objects in use take the new text at once.
    if (parseAgain) {
        decl->ParseNow();
    }
}

// Removed decls stay in the list. If the name returns in a later read, StoreDefinition finds it
// with the same sourceFile and a cleared mark, and fills it again.
void zkDeclSourceFile::DefaultRemovedDecls() {
    for (zkDeclLocal* decl = firstDecl; decl != nullptr; decl = decl->nextInFile) {
        if (decl->seenInLastParse) {
            continue;
        }
        decl->MakeDefault();
        decl->sourceOffset = size;
        decl->sourceLength = 0;
        decl->sourceLine = lineCount;
    }
}

void zkDeclSourceFile::Reload(bool force) {
    if (!force && timestamp != 0) {
        // If the call leaves this at 0, it differs from the non-zero timestamp and the file is
        // read again.
        long long current = 0;
        zkLib::fileSystem->ReadFile(path, nullptr, &current);
        if (current == timestamp) {
            return;
        }
    }
    LoadAndSplit();
}
