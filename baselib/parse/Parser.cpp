// zkParser: the object, its sources and includes, the reading pipeline and
// the expect/parse/skip helpers over the preprocessed stream.

#include "baselib/parse/Parser.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "baselib/memory/Heap.h"
#include "baselib/parse/NumberParse.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"

namespace {

// Marks the folder inside a pack in a source's full path.
constexpr const char* PACK_FOLDER_MARK = ".pk4/";

}  // namespace

// --- token lists ---

void zkParserTokenList::Append(const zkToken& token) {
    // The static_cast assigns only the zkToken part of the node, so expansionDepth keeps its
    // default of 0 in every list built here.
    parserToken_t* node = new parserToken_t;
    static_cast<zkToken&>(*node) = token;
    // The copy brought along the link of the token it was made from. Left in place, it would make
    // this list run on into another one.
    node->next = nullptr;
    if (tail == nullptr) {
        head = node;
    } else {
        tail->next = node;
    }
    tail = node;
}

// A token must follow the given one, since its link is read without a null check. The head has no
// predecessor and so cannot be removed this way. When the last token goes, tail steps back to the
// given token, or the next Append would write through a freed node.
void zkParserTokenList::RemoveNext(parserToken_t* token) {
    parserToken_t* removed = Next(token);
    token->next = removed->next;
    if (tail == removed) {
        tail = token;
    }
    delete removed;
}

// Both ends are forgotten before the chain is returned, so a later Clear or the destructor frees
// nothing twice. From then on the caller owns the nodes, to link elsewhere or to pass to
// FreeChain.
parserToken_t* zkParserTokenList::Release() {
    parserToken_t* first = head;
    head = nullptr;
    tail = nullptr;
    return first;
}

void zkParserTokenList::Clear() {
    FreeChain(Release());
}

void zkParserTokenList::FreeChain(parserToken_t* first) {
    while (first != nullptr) {
        // The link has to be read before the node that holds it is deleted.
        parserToken_t* following = Next(first);
        delete first;
        first = following;
    }
}

// --- construction ---

zkParser::zkParser() {
    Init(0);
}

zkParser::zkParser(int newFlags) {
    Init(newFlags);
}

zkParser::zkParser(const char* buffer, int length, const char* name, int newFlags) {
    Init(newFlags);
    LoadMemory(buffer, length, name);
}

// Shared by all constructors, because most plain members have no initializer of their own. The
// define table stays null here and is allocated by the first successful load.
void zkParser::Init(int newFlags) {
    loaded = 0;
    osPath = false;
    flags = newFlags;
    SetSource(nullptr);
    tokens = nullptr;
    defineHash = nullptr;
    std::fill(std::begin(defineFirstBytes), std::end(defineFirstBytes), 0);
    indentStack = nullptr;
    skip = 0;
    marker = nullptr;
    lastTokenDepth = 0;
    activeExpansions = 0;
    expansionTokens = 0;
    directiveDepth = 0;
    definesInProgress = nullptr;
}

// Sources are freed from the current one down to the loaded one, each link being read before its
// lexer is deleted. The define table goes last, as it holds the heads of the chains the defines
// hang on.
zkParser::~zkParser() {
    while (scriptStack != nullptr) {
        zkLexer* below = scriptStack->next;
        delete scriptStack;
        scriptStack = below;
    }
    FreePushedTokens();
    FreeConditionals();
    FreeDefines();
    Mem_Free(defineHash);
}

// --- loading ---

int zkParser::LoadFile(const char* fileName, bool fileIsOSPath) {
    if (loaded) {
        zkLib::common->FatalError("zkParser::loadFile: another source already loaded");
    }
    // The unique_ptr frees the lexer when the file does not open. Nothing in the parser has
    // changed by then, so loaded is still 0 and another load may be tried.
    std::unique_ptr<zkLexer> script = std::make_unique<zkLexer>(0);
    if (!script->LoadFile(fileName, fileIsOSPath)) {
        return 0;
    }
    osPath = fileIsOSPath;
    InstallSource(script.release(), fileName);
    return 1;
}

int zkParser::LoadMemory(const char* buffer, int length, const char* name) {
    if (loaded) {
        zkLib::common->FatalError("zkParser::loadMemory: another source already loaded");
    }
    std::unique_ptr<zkLexer> script = std::make_unique<zkLexer>(0);
    if (!script->LoadMemory(buffer, length, name, 1)) {
        return 0;
    }
    InstallSource(script.release(), name);
    return 1;
}

void zkParser::InstallSource(zkLexer* script, const char* name) {
    // The lexer was created with flags 0 and did its loading under them; the parser's flags apply
    // from here on, to the reading of tokens.
    script->flags = flags;
    script->SetPunctuationTable(nullptr);
    SetSource(script);
    filename = name;
    FreePushedTokens();
    FreeConditionals();
    skip = 0;
    loaded = 1;
    // Cleared memory makes every chain head null, so all buckets start out empty.
    if (defineHash == nullptr) {
        defineHash = static_cast<parserDefine_t**>(
            Mem_ClearedAlloc(DEFINE_HASH_SIZE * static_cast<int>(sizeof(parserDefine_t*))));
    }
}

void zkParser::SetFlags(int newFlags) {
    // Both places need the new value: the member is what sources included later are given, and the
    // loop reaches those already open.
    flags = newFlags;
    for (zkLexer* script = scriptStack; script != nullptr; script = script->next) {
        script->flags = newFlags;
    }
}

void zkParser::ClearMarker() {
    // A null marker is the signal for ReadSourceToken to record the start of the next token it
    // takes from a source. Pushed-back tokens do not set it.
    marker = nullptr;
}

// --- reporting ---

void zkParser::Error(const char* fmt, ...) {
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (scriptStack != nullptr) {
        // The finished text goes through "%s" so that a percent sign in it, perhaps from a quoted
        // token, is not taken for a format. Text longer than the buffer has been cut by vsnprintf.
        scriptStack->Error("%s", text);
    }
}

void zkParser::Warning(const char* fmt, ...) {
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (scriptStack != nullptr) {
        scriptStack->Warning("%s", text);
    }
}

// --- token helpers ---

bool zkParser::IsPunctuation(const zkToken& token, const char* text) {
    // The first characters first: most tokens asked about are other punctuation.
    return token.type == TokenType_Punctuation && token.text.c_str()[0] == text[0] && token == text;
}

// Fills every field for a token that stands in no source text: there is no white space to point
// at, and linesCrossed is 0 so that it counts as being on the same line as the token before it.
zkToken zkParser::MakeToken(int type, const char* text, int subtype, int line) {
    zkToken token;
    token.text = text;
    token.type = type;
    token.subtype = subtype;
    token.line = line;
    token.linesCrossed = 0;
    token.flags = 0;
    token.intValue = 0;
    token.floatValue = 0.0;
    token.whiteSpaceStart = nullptr;
    token.whiteSpaceEnd = nullptr;
    token.next = nullptr;
    return token;
}

// Puts a copy at the front of the list, so a run of tokens must be pushed last one first to be
// read in its proper order.
void zkParser::PushToken(const zkToken& token, int expansionDepth) {
    parserToken_t* node = new parserToken_t;
    static_cast<zkToken&>(*node) = token;
    node->expansionDepth = expansionDepth;
    node->next = tokens;
    tokens = node;
}

// lastTokenDepth belongs to the token read last, so this suits only that token. Pushing it back
// with depth 0 instead would restart the count that stops defines naming each other.
void zkParser::UnreadSourceToken(const zkToken* token) {
    PushToken(*token, lastTokenDepth);
}

void zkParser::FreePushedTokens() {
    zkParserTokenList::FreeChain(tokens);
    tokens = nullptr;
}

// --- sources ---

int zkParser::SourceCount() const {
    int count = 0;
    for (const zkLexer* script = scriptStack; script != nullptr; script = script->next) {
        count++;
    }
    return count;
}

// Every change of the current source takes a number no source has had, in any
// parser, so a caller can keep what it derived from one until the number moves.
void zkParser::SetSource(zkLexer* script) {
    static std::atomic<uint64_t> lastSerial{0};
    scriptStack = script;
    // fetch_add returns the value before the addition, hence the + 1: the first serial is 1.
    // Relaxed order is enough because the numbers only have to differ, not to order other memory.
    sourceSerial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

void zkParser::PopSource() {
    // A source must be current. The one below is installed before the ended lexer is deleted, so
    // scriptStack never points at freed memory.
    zkLexer* ended = scriptStack;
    SetSource(ended->next);
    delete ended;
}

// The raw stage of the pipeline: pushed-back tokens first, then the top source, dropping to the
// one below when an included source ends. Directives and defines are left to the callers, which is
// why directive code can read operands through it unexpanded.
int zkParser::ReadSourceToken(zkToken* token) {
    if (scriptStack == nullptr) {
        zkLib::common->FatalError("zkParser::ReadSourceToken: not loaded");
    }
    bool sourceEnded = false;
    for (;;) {
        if (tokens != nullptr) {
            parserToken_t* head = tokens;
            tokens = static_cast<parserToken_t*>(head->next);
            *token = *head;
            // The copied link still points into the pushed-back list, whose nodes are freed as
            // they are read.
            token->next = nullptr;
            lastTokenDepth = head->expansionDepth;
            delete head;
            return 1;
        }
        if (scriptStack->ReadToken(token)) {
            // The first token after an included file never counts as being on
            // the line of the directive that included it.
            if (sourceEnded) {
                token->linesCrossed++;
            }
            if (marker == nullptr) {
                marker = token->whiteSpaceEnd;
            }
            lastTokenDepth = 0;
            return 1;
        }
        // An included source that ends, normally or on a lexer error, takes
        // its open blocks with it, so no block refers to a source that is
        // gone. The loaded source stays after a lexer error and may be read
        // on: its blocks stay open, so a skipping block keeps skipping.
        const bool endedNormally = scriptStack->EndOfFile();
        // The loaded source is never popped, so after the end of input there is still a lexer for
        // Error and CurrentFileName to use.
        if (scriptStack->next == nullptr) {
            if (endedNormally) {
                CloseConditionals(scriptStack, true);
            }
            return 0;
        }
        CloseConditionals(scriptStack, endedNormally);
        PopSource();
        sourceEnded = true;
    }
}

// Gives the tokens of one directive line and returns 0 at its end, putting the first token of the
// next line back. For "1 \" followed by a line "2", the 2 has crossed one line, which the
// backslash allowed, so it is returned too. The allowance starts at 0 again with each call.
int zkParser::ReadLineToken(zkToken* token) {
    int allowedLinesCrossed = 0;
    for (;;) {
        if (!ReadSourceToken(token)) {
            return 0;
        }
        if (token->linesCrossed > allowedLinesCrossed) {
            UnreadSourceToken(token);
            return 0;
        }
        if (!IsSinglePunctuation(*token, '\\')) {
            return 1;
        }
        // A backslash continues the directive on the next line.
        allowedLinesCrossed = 1;
    }
}

int zkParser::ReadExpandedToken(zkToken* token) {
    for (;;) {
        if (!ReadSourceToken(token)) {
            return 0;
        }
        const int depth = lastTokenDepth;
        // Directives are handled before the skip test, since an #else or #endif inside a dropped
        // block must still be seen. Evaluations and defines come after it, so dropped text expands
        // nothing.
        if (IsSinglePunctuation(*token, '#')) {
            if (!HandleDirective()) {
                return 0;
            }
            continue;
        }
        if (skip > 0) {
            continue;
        }
        if ((scriptStack->flags & LexFlag_NoDollarDirectives) == 0 && IsSinglePunctuation(*token, '$')) {
            // A nonzero result means the '$' was dealt with and reading goes on; on 0 the '$'
            // itself is handed out as an ordinary token. The saved depth is restored because the
            // handler may have read further tokens.
            if (HandleDollarDirective()) {
                continue;
            }
            lastTokenDepth = depth;
            return 1;
        }
        if (token->type == TokenType_Name && (token->flags & TokenFlag_RecursiveDefine) == 0) {
            parserDefine_t* define = FindDefine(token->text.c_str());
            if (define != nullptr) {
                // The expansion is pushed back and the loop reads it like other input. With A
                // defined as B and B as 7, reading A pushes B, the next turn pushes 7 and the
                // third returns 7. An empty body simply leads on to the token after the name.
                if (!PushDefineExpansion(define, *token, depth)) {
                    return 0;
                }
                continue;
            }
        }
        lastTokenDepth = depth;
        return 1;
    }
}

// Adjacent strings are joined in a loop rather than by reading recursively,
// so a long run of strings cannot exhaust the stack.
int zkParser::ReadToken(zkToken* token) {
    if (!ReadExpandedToken(token)) {
        return 0;
    }
    if (token->type != TokenType_String || (scriptStack->flags & LexFlag_NoStringConcat) != 0) {
        return 1;
    }
    const int depth = lastTokenDepth;
    zkToken following;
    // For "a" "b" 5 the caller gets the single string ab, and the 5 goes back with its own depth.
    while (ReadExpandedToken(&following)) {
        if (following.type != TokenType_String) {
            UnreadSourceToken(&following);
            break;
        }
        token->text += following.text;
    }
    // Looking ahead moved lastTokenDepth on; it must again describe the token being returned, in
    // case the caller unreads it.
    lastTokenDepth = depth;
    return 1;
}

int zkParser::UnreadToken(const zkToken* token) {
    // Depth 0 makes the token count like one that came straight from a source.
    PushToken(*token, 0);
    return 1;
}

// --- includes ---

int zkParser::HandleInclude() {
    zkToken operand;
    if (!ReadSourceToken(&operand) || operand.linesCrossed > 0) {
        Error("#include without file name");
        return 0;
    }
    if (operand.type == TokenType_String) {
        return IncludeQuotedFile(operand);
    }
    if (IsPunctuation(operand, "<")) {
        return IncludeAngleFile();
    }
    Error("#include without file name");
    return 0;
}

// The folder of the current source, as a path relative to the game's data
// folders where the file system knows one, joined with the operand.
void zkParser::BuildIncludeCandidate(const char* operand, zkStr& candidate) {
    // With the current source "x/defs.pk4/script/main.txt" and the operand "util.txt", the folder
    // becomes "x/defs.pk4/script", then "script" once the part up to the pack mark is cut, and the
    // candidate is "script/util.txt".
    zkStr directory = scriptStack->fileName;
    directory.ToForwardSlashes();
    int lastSlash = directory.Length() - 1;
    while (lastSlash >= 0 && directory[lastSlash] != '/') {
        lastSlash--;
    }
    directory = lastSlash < 0 ? zkStr("") : directory.Left(lastSlash);

    const int packFolder = zkStr::FindText(directory.c_str(), PACK_FOLDER_MARK, true, 0);
    if (packFolder >= 0) {
        directory = directory.c_str() + packFolder + static_cast<int>(std::strlen(PACK_FOLDER_MARK));
    } else {
        const char* relative = zkLib::fileSystem->OSPathToRelativePath(directory.c_str());
        if (relative != nullptr && relative[0] != '\0') {
            directory = relative;
        }
    }
    directory.TrimTrailingChar('/');
    directory.TrimTrailingChar('\\');

    zkStr name = operand;
    name.ToForwardSlashes();
    if (directory.Length() == 0) {
        candidate = name;
        return;
    }
    directory += '/';
    // An operand that already starts with the folder is kept as it is, ignoring case: in the
    // folder "script/", "script/util.txt" does not become "script/script/util.txt".
    if (zkStr::CompareNoCaseN(name.c_str(), directory.c_str(), directory.Length()) == 0) {
        candidate = name;
    } else {
        candidate = directory + name;
    }
}

// Tries the file beside the including source first and then the operand as written, with a fresh
// lexer for the second attempt. Only when both fail is it an error.
int zkParser::IncludeQuotedFile(const zkToken& operand) {
    zkStr candidate;
    BuildIncludeCandidate(operand.text.c_str(), candidate);
    std::unique_ptr<zkLexer> script = std::make_unique<zkLexer>(0);
    if (!script->LoadFile(candidate.c_str(), osPath)) {
        script = std::make_unique<zkLexer>(0);
        if (!script->LoadFile(operand.text.c_str(), osPath)) {
            Error("file '%s' not found", operand.text.c_str());
            return 0;
        }
    }
    return PushIncludedSource(script.release());
}

int zkParser::IncludeAngleFile() {
    zkStr path;
    zkToken token;
    bool closed = false;
    while (ReadSourceToken(&token)) {
        if (token.linesCrossed > 0) {
            UnreadSourceToken(&token);
            break;
        }
        if (IsPunctuation(token, ">")) {
            closed = true;
            break;
        }
        // The lexer splits a path between angle brackets into several tokens, which are joined
        // here without the white space between them. A missing '>' only warns, and the name
        // gathered so far is used.
        path += token.text;
    }
    if (!closed) {
        Warning("#include missing trailing >");
    }
    if (path.Length() == 0) {
        Error("#include without file name between < >");
        return 0;
    }
    // Tested only after the operand has been read, so its tokens are consumed and an empty name is
    // still reported.
    if ((flags & LexFlag_NoAngleIncludes) != 0) {
        return 1;
    }
    std::unique_ptr<zkLexer> script = std::make_unique<zkLexer>(0);
    if (!script->LoadFile(path.c_str(), osPath)) {
        Error("file '%s' not found", path.c_str());
        return 0;
    }
    return PushIncludedSource(script.release());
}

int zkParser::PushIncludedSource(zkLexer* loadedScript) {
    // Takes ownership at once, so the early returns below free the lexer that is not installed.
    std::unique_ptr<zkLexer> script(loadedScript);
    script->flags = flags;
    script->SetPunctuationTable(nullptr);
    for (const zkLexer* open = scriptStack; open != nullptr; open = open->next) {
        if (zkStr::CompareNoCase(open->fileName.c_str(), script->fileName.c_str()) == 0) {
            Warning("'%s' recursively included", script->fileName.c_str());
            // A file that is already open is left out but counts as success, so reading goes on
            // after the directive.
            return 1;
        }
    }
    // Distinct names can still lead back to the same file (links, packs), so
    // the chain has a limit besides the name check.
    if (SourceCount() >= MAX_INCLUDE_DEPTH) {
        Error("#include nested more than %d levels deep", MAX_INCLUDE_DEPTH);
        return 0;
    }
    // The new source is linked above the current one, which later resumes right after the
    // directive. Tokens already pushed back are still read before the included text.
    script->next = scriptStack;
    SetSource(script.release());
    return 1;
}

// --- expect, parse and skip ---

int zkParser::ExpectAnyToken(zkToken* token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return 0;
    }
    return 1;
}

// A token that does not match has been consumed and is not pushed back.
int zkParser::ExpectTokenString(const char* text) {
    zkToken token;
    if (!ReadToken(&token)) {
        Error("couldn't find expected '%s'", text);
        return 0;
    }
    if (token != text) {
        Error("expected '%s' but found '%s'", text, token.text.c_str());
        return 0;
    }
    return 1;
}

int zkParser::ExpectTokenType(int type, int subtype, zkToken* token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return 0;
    }
    if (token->type != type) {
        Error("expected a %s but found '%s'", zkLexer::TypeWord(type), token->text.c_str());
        return 0;
    }
    if (token->type == TokenType_Number) {
        // For numbers the subtype is a set of bits that must all be present; extra bits do no
        // harm, and 0 accepts any number.
        if ((token->subtype & subtype) != subtype) {
            zkStr expected;
            zkLexer::DescribeNumberSubtype(subtype, expected);
            Error("expected %s but found '%s'", expected.c_str(), token->text.c_str());
            return 0;
        }
    } else if (token->type == TokenType_Punctuation) {
        // For punctuation the subtype is a single identifier that has to match exactly. For the
        // remaining token types it is ignored.
        if (subtype < 0) {
            Error("BUG: wrong punctuation subtype");
            return 0;
        }
        if (token->subtype != subtype) {
            Error("expected '%s' but found '%s'", scriptStack->PunctuationText(subtype), token->text.c_str());
            return 0;
        }
    }
    return 1;
}

int zkParser::ParseInt() {
    // The template reads back through this class's ReadToken, so a define may supply the number:
    // with WIDTH defined as 64, the text WIDTH parses as 64.
    return ParseSignedInt(*this);
}

float zkParser::ParseFloat() {
    zkToken token;
    if (!ReadToken(&token)) {
        Error("couldn't read expected floating point number");
        return 0.0f;
    }
    if (IsPunctuation(token, "-")) {
        // The minus sign is a token of its own, so -2.5 arrives as "-" and 2.5. Subtype 0 lets an
        // integer stand here as well.
        ExpectTokenType(TokenType_Number, 0, &token);
        return -zkToken::ToSinglePrecision(token.GetFloatValue());
    }
    if (token.type != TokenType_Number) {
        Error("expected float value, found '%s'", token.text.c_str());
        return 0.0f;
    }
    return zkToken::ToSinglePrecision(token.GetFloatValue());
}

bool zkParser::ParseBool() {
    return ParseNumberBool(*this);
}

// Tokens are joined with one space each, whatever stood between them, so "x=1" comes out as "x =
// 1". The first token of the next line is put back, and an empty rest gives "". The returned
// pointer belongs to out and holds only while that string is unchanged.
const char* zkParser::ParseRestOfLine(zkStr& out) {
    out = "";
    zkToken token;
    bool first = true;
    while (ReadToken(&token)) {
        if (token.linesCrossed > 0) {
            UnreadSourceToken(&token);
            break;
        }
        if (!first) {
            out += ' ';
        }
        out += token.text;
        first = false;
    }
    return out.c_str();
}

// The end of the line is noticed only by reading the first token beyond it, which is put back.
// Directives standing before that token have therefore already run. 0 means the input ended first.
int zkParser::SkipRestOfLine() {
    zkToken token;
    while (ReadToken(&token)) {
        if (token.linesCrossed > 0) {
            UnreadSourceToken(&token);
            return 1;
        }
    }
    return 0;
}

// The matching token is consumed, so reading continues behind it. Directives and defines still
// take effect on the way, and the comparison sees expanded text.
int zkParser::SkipUntilString(const char* text) {
    zkToken token;
    while (ReadToken(&token)) {
        if (token == text) {
            return 1;
        }
    }
    return 0;
}
