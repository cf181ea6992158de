// Guides: loading the ".guide" files, applying a guide to its arguments and
// expanding inline-guide calls inside decl text.

#include "framework/decl/DeclGuide.h"

#include <algorithm>
#include <string_view>

#include "baselib/containers/TextHash.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"

namespace {

constexpr const char* GUIDE_FOLDER = "guides";
constexpr const char* GUIDE_EXTENSION = ".guide";
constexpr const char* INLINE_GUIDE_WORD = "inlineGuide";

// Non-overlapping occurrences, left to right, as ReplaceAll counts them.
long long CountOccurrences(const zkStr& text, const zkStr& pattern) {
    const std::string_view view(text.c_str(), static_cast<size_t>(text.Length()));
    const std::string_view wanted(pattern.c_str(), static_cast<size_t>(pattern.Length()));
    long long count = 0;
    for (size_t at = view.find(wanted); at != std::string_view::npos; at = view.find(wanted, at + wanted.size())) {
        count++;
    }
    return count;
}

// The body without its outermost braces, when it has them.
void StripOuterBraces(zkStr& body) {
    const int first = zkStr::FindChar(body, '{', 0);
    int last = -1;
    for (int i = body.Length() - 1; i > first && first >= 0; i--) {
        if (body[i] == '}') {
            last = i;
            break;
        }
    }
    if (first >= 0 && last > first) {
        body = body.Substring(first + 1, last - first - 1);
    }
}

int Offset(const zkLexer& lexer) {
    return static_cast<int>(lexer.cursor - lexer.buffer);
}

}  // namespace

bool ApplyDeclGuide(const zkDeclGuide& guide, zkLexer& lexer, zkStr& out, const char* sourceName, bool isInline) {
    if (!lexer.ExpectTokenString("(")) {
        return false;
    }
    zkList<zkStr> args;
    zkToken token;
    while (lexer.ReadToken(&token) && token != ")") {
        if (token != ",") {
            args.Append(token.text);
        }
    }
    if (args.Num() != guide.parms.Num()) {
        lexer.Warning("Guide '%s' expects %d parms but got %d in '%s'", guide.name.c_str(), guide.parms.Num(),
                      args.Num(), sourceName);
    }
    out = guide.body;
    if (isInline) {
        StripOuterBraces(out);
    }
    const int replaced = std::min(guide.parms.Num(), args.Num());
    for (int i = 0; i < replaced; i++) {
        const zkStr& parm = guide.parms[i];
        if (parm.Length() == 0) {
            continue;
        }
        // Replacements act on what earlier ones put in, so the length is
        // checked before each one instead of after the whole expansion.
        const long long grown = out.Length() + CountOccurrences(out, parm) * (args[i].Length() - parm.Length());
        if (grown > MAX_GUIDE_EXPANSION_LENGTH) {
            lexer.Warning("Guide '%s' expands to more than %d characters in '%s'", guide.name.c_str(),
                          MAX_GUIDE_EXPANSION_LENGTH, sourceName);
            return false;
        }
        out.ReplaceAll(parm, args[i]);
    }
    return true;
}

// Names are not unique: the guide read first wins, so the whole chain is
// walked for the lowest position.
const zkDeclGuide* zkDeclManagerLocal::FindGuide(const char* guideName, bool inlineOnly) const {
    int first = -1;
    for (int i = guideHash.First(zkTextHash::NoCase(guideName)); i != -1; i = guideHash.Next(i)) {
        if ((!inlineOnly || guides[i].isInline) && zkStr::CompareNoCase(guides[i].name, guideName) == 0 &&
            (first == -1 || i < first)) {
            first = i;
        }
    }
    return first != -1 ? &guides[first] : nullptr;
}

void zkDeclManagerLocal::LoadGuides() {
    zkFileList* list = zkLib::fileSystem->ListFiles(GUIDE_FOLDER, GUIDE_EXTENSION, false, false);
    common->Printf("Parsing Guides...\n");
    for (int i = 0; i < list->GetNumFiles(); i++) {
        LoadGuideFile(zkStr(GUIDE_FOLDER) + "/" + list->GetFile(i));
    }
    common->Printf("Found %d guides...\n", guides.Num());
    zkLib::fileSystem->FreeFileList(list);
}

void zkDeclManagerLocal::LoadGuideFile(const char* path) {
    zkLexer lexer;
    if (!lexer.LoadFile(path)) {
        return;
    }
    lexer.flags = DECL_LEXER_FLAGS;
    zkToken token;
    while (!lexer.EndOfFile() && lexer.ReadToken(&token)) {
        const bool isGuide = token == "guide";
        const bool isInline = token == INLINE_GUIDE_WORD;
        if (!isGuide && !isInline) {
            lexer.Error("Unexpected token in guide %s\n", token.text.c_str());
            continue;
        }
        ReadGuide(lexer, isInline);
    }
}

void zkDeclManagerLocal::ReadGuide(zkLexer& lexer, bool isInline) {
    zkDeclGuide guide;
    guide.isInline = isInline;
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return;
    }
    guide.name = token.text;
    lexer.ExpectTokenString("(");
    while (lexer.ReadToken(&token) && token != ")") {
        if (token != ",") {
            guide.parms.Append(token.text);
        }
    }
    lexer.ParseBracedSection(guide.body);
    // A lookup takes the first guide of a name, or the first inline one: a
    // later definition of the name stays in the list but out of the index,
    // so many definitions of one name do not lengthen every lookup.
    const bool findable =
        FindGuide(guide.name, false) == nullptr || (isInline && FindGuide(guide.name, true) == nullptr);
    const int position = guides.Append(guide);
    if (findable) {
        guideHash.Add(zkTextHash::NoCase(guides[position].name), position);
    }
}

bool zkDeclManagerLocal::ExpandGuide(const zkStr& sourceName, zkLexer& lexer, zkStr& out) {
    zkToken guideName;
    if (!lexer.ReadToken(&guideName)) {
        return false;
    }
    const zkDeclGuide* guide = FindGuide(guideName.text, false);
    if (guide == nullptr) {
        lexer.Warning("Guide name '%s' not found in '%s'", guideName.text.c_str(), sourceName.c_str());
        lexer.SkipRestOfLine();
        return false;
    }
    return ApplyDeclGuide(*guide, lexer, out, sourceName, false);
}

// Text before a call holds no call (it would have been expanded first), so
// scanning resumes at the start of the token before the last call, with its
// line number: the expansion may have joined onto that token.
bool zkDeclManagerLocal::ExpandInlineGuide(const zkStr& sourceName, zkStr& text) {
    bool expanded = false;
    int resumeOffset = 0;
    int resumeLine = 1;
    for (int expansions = 0;; expansions++) {
        const zkStr scanned = text;
        zkLexer lexer(DECL_LEXER_FLAGS);
        lexer.LoadMemory(scanned.c_str() + resumeOffset, scanned.Length() - resumeOffset, sourceName, resumeLine);
        lexer.flags = DECL_LEXER_FLAGS;

        zkToken token;
        int callStart = 0;
        int previousStart = 0;
        int previousLine = resumeLine;
        for (;;) {
            const int readStart = Offset(lexer);
            if (!lexer.ReadToken(&token)) {
                return expanded;
            }
            if (zkStr::CompareNoCase(token.text, INLINE_GUIDE_WORD) == 0) {
                callStart = readStart;
                break;
            }
            previousStart = static_cast<int>(token.whiteSpaceEnd - lexer.buffer);
            previousLine = token.line;
        }
        zkToken guideName;
        if (!lexer.ReadToken(&guideName)) {
            return expanded;
        }
        const zkDeclGuide* guide = FindGuide(guideName.text, true);
        if (guide == nullptr) {
            lexer.Warning("Guide name '%s' not found in '%s'", guideName.text.c_str(), sourceName.c_str());
            return expanded;
        }
        zkStr expansion;
        if (!ApplyDeclGuide(*guide, lexer, expansion, sourceName, true)) {
            return expanded;
        }
        const int callEnd = Offset(lexer);
        const long long newLength =
            static_cast<long long>(scanned.Length()) - (callEnd - callStart) + expansion.Length();
        if (expansions >= MAX_INLINE_GUIDE_EXPANSIONS || newLength > MAX_GUIDE_EXPANSION_LENGTH) {
            lexer.Warning("Inline guides in '%s' stopped after %d expansions", sourceName.c_str(), expansions);
            return expanded;
        }
        const int absoluteStart = resumeOffset + callStart;
        const int absoluteEnd = resumeOffset + callEnd;
        text = scanned.Substring(0, absoluteStart) + expansion +
               scanned.Substring(absoluteEnd, scanned.Length() - absoluteEnd);
        expanded = true;
        resumeOffset += previousStart;
        resumeLine = previousLine;
    }
}
