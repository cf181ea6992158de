#include "baselib/parse/Lexer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "baselib/parse/PunctuationMatcher.h"
#include "baselib/parse/TokenText.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"

const PunctuationEntry DefaultPunctuations[] = {
    {">>=", 1}, {"<<=", 2}, {"...", 3}, {"##", 4}, {"&&", 5},
    {"||", 6}, {">=", 7}, {"<=", 8}, {"==", 9}, {"!=", 10},
    {"*=", 11}, {"/=", 12}, {"%=", 13}, {"+=", 14}, {"-=", 15},
    {"++", 16}, {"--", 17}, {"&=", 18}, {"|=", 19}, {"^=", 20},
    {">>", 21}, {"<<", 22}, {"->", 23}, {"::", 24}, {".*", 25},
    {"*", 26}, {"/", 27}, {"%", 28}, {"+", 29}, {"-", 30},
    {"=", 31}, {"&", 32}, {"|", 33}, {"^", 34}, {"~", 35},
    {"!", 36}, {">", 37}, {"<", 38}, {".", 39}, {",", 40},
    {";", 41}, {":", 42}, {"?", 43}, {"(", 44}, {")", 45},
    {"{", 46}, {"}", 47}, {"[", 48}, {"]", 49}, {"\\", 50},
    {"#", 51}, {"$", 52},
    // The replacement character's three bytes; 0xEF is a letter, so text
    // never reaches these two: they exist for PunctuationText only.
    {"\xEF\xBF\xBD", 53}, {"\xEF\xBF\xBD", 54},
    {nullptr, 0},
};

namespace {

constexpr int DEFAULT_PUNCTUATION_COUNT = 54;
constexpr int FIRST_BYTE_COUNT = 256;
constexpr int NO_ENTRY = -1;

// One index for the default table, shared by every lexer and never freed.
struct SharedPunctuationIndex {
    int first[FIRST_BYTE_COUNT];
    int next[DEFAULT_PUNCTUATION_COUNT];
    alignas(zkPunctuationMatcher) unsigned char matcherStorage[zkPunctuationMatcher::StorageSize(
        DEFAULT_PUNCTUATION_COUNT)];
    const zkPunctuationMatcher* matcher;
};

int CountEntries(const PunctuationEntry* table) {
    int count = 0;
    while (table[count].text != nullptr) {
        count++;
    }
    return count;
}

// Chains per first byte, ordered by decreasing length; entries of equal
// length keep table order, so the first of two equal texts wins.
void BuildPunctuationIndex(const PunctuationEntry* table, int* first, int* next) {
    for (int b = 0; b < FIRST_BYTE_COUNT; b++) {
        first[b] = NO_ENTRY;
    }
    const int count = CountEntries(table);
    for (int i = 0; i < count; i++) {
        next[i] = NO_ENTRY;
    }
    for (int i = 0; i < count; i++) {
        const size_t length = std::strlen(table[i].text);
        const unsigned char firstByte = static_cast<unsigned char>(table[i].text[0]);
        int previous = NO_ENTRY;
        int j = first[firstByte];
        while (j != NO_ENTRY && std::strlen(table[j].text) >= length) {
            previous = j;
            j = next[j];
        }
        next[i] = j;
        if (previous == NO_ENTRY) {
            first[firstByte] = i;
        } else {
            next[previous] = i;
        }
    }
}

SharedPunctuationIndex& DefaultIndex() {
    static SharedPunctuationIndex index;
    static const bool built = [] {
        BuildPunctuationIndex(DefaultPunctuations, index.first, index.next);
        index.matcher = zkPunctuationMatcher::Build(index.matcherStorage, DefaultPunctuations,
                                                    DEFAULT_PUNCTUATION_COUNT, index.first, index.next);
        return true;
    }();
    static_cast<void>(built);
    return index;
}

inline unsigned char Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

inline bool IsWhiteSpace(unsigned char c) {
    return c != '\0' && c <= ' ';
}

inline bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// What a byte means to the lexer: the bits say which names it may continue
// (by the flags that allow it), the start class which rule a token that
// begins with it follows.
enum NameByteBit : uint8_t {
    NameByte_Name = 0x1,   // letter, digit or '_'
    NameByte_Path = 0x2,   // '/', '\', ':' and '.', with path names
    NameByte_Dash = 0x4,   // '-', when only strings are read
};

// The start class lives in the high bits of a byte's class.
constexpr int START_SHIFT = 4;

enum StartClass : uint8_t {
    Start_Punctuation,     // anything else: matched against the table
    Start_Digit,           // a number
    Start_Dot,             // a number when a digit follows, else a path name or punctuation
    Start_Quote,           // '"' or '\'': a string or literal
    Start_Name,            // a letter or '_'
    Start_Separator,       // '/' or '\': a path name or punctuation
};

// Letters are the bytes the string library's upper-case table maps. The
// table is built on first use, as the case table may not be ready while
// static objects are initialised.
const uint8_t* ByteClasses() {
    static const std::array<uint8_t, FIRST_BYTE_COUNT> classes = [] {
        std::array<uint8_t, FIRST_BYTE_COUNT> built{};
        for (int c = 0; c < FIRST_BYTE_COUNT; c++) {
            const bool digit = IsDigit(static_cast<unsigned char>(c));
            if (zkStr::upperCaseTable[c] != 0 || digit || c == '_') {
                built[c] = NameByte_Name | ((digit ? Start_Digit : Start_Name) << START_SHIFT);
            }
        }
        for (const unsigned char c : {'/', '\\', ':', '.'}) {
            built[c] |= NameByte_Path;
        }
        built['-'] |= NameByte_Dash;
        built['.'] |= Start_Dot << START_SHIFT;
        built['"'] |= Start_Quote << START_SHIFT;
        built['\''] |= Start_Quote << START_SHIFT;
        built['/'] |= Start_Separator << START_SHIFT;
        built['\\'] |= Start_Separator << START_SHIFT;
        return built;
    }();
    return classes.data();
}

inline StartClass StartClassOf(const uint8_t* classes, unsigned char c) {
    return static_cast<StartClass>(classes[c] >> START_SHIFT);
}

inline bool IsNameChar(unsigned char c) {
    return (ByteClasses()[c] & NameByte_Name) != 0;
}

// Skips bytes 0x01-0x20, counting line breaks.
inline const char* SkipPlainWhiteSpace(const char* p, int& lines) {
    while (IsWhiteSpace(static_cast<unsigned char>(*p))) {
        lines += *p == '\n' ? 1 : 0;
        p++;
    }
    return p;
}

inline bool StartsComment(const char* p) {
    return p[0] == '/' && (p[1] == '/' || p[1] == '*');
}

// Bytes that continue a run of plain characters inside quotes; a backslash
// ends the run so that the loop can decide whether it starts an escape.
inline bool IsOrdinaryStringByte(char c, char quote) {
    return c != quote && c != '\0' && c != '\n' && c != '\\';
}

// Every backslash a token stores becomes '/', so paths read from text always
// use forward slashes.
inline char Stored(int c) {
    return c == '\\' ? '/' : static_cast<char>(c);
}

// Writes count bytes (never a NUL) as a token stores them.
inline void CopyStored(char* to, const char* from, int count) {
    for (int i = 0; i < count; i++) {
        to[i] = Stored(from[i]);
    }
}

// Escape values are one byte; larger numbers are clamped to it.
constexpr int MAX_ESCAPE_VALUE = 255;

int EscapeDigitValue(unsigned char c, int radix) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (radix == 16 && c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (radix == 16 && c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return NO_ENTRY;
}

// From "//" past the line break; stops on the NUL that ends the source.
inline const char* SkipLineComment(const char* p, int& lines) {
    p += 2;
    while (*p != '\n') {
        if (*p == '\0') {
            return p;
        }
        p++;
    }
    lines++;
    return p + 1;
}

}  // namespace

// --- construction and sources ---

zkLexer::zkLexer() {
    Init(0);
}

zkLexer::zkLexer(int flags) {
    Init(flags);
}

zkLexer::zkLexer(const char* fileName, int flags, bool osPath) {
    Init(flags);
    LoadFile(fileName, osPath);
}

zkLexer::zkLexer(const char* text, int length, const char* name, int flags) {
    Init(flags);
    LoadMemory(text, length, name, 1);
}

zkLexer::~zkLexer() {
    FreeSource();
}

void zkLexer::Init(int lexFlags) {
    loaded = false;
    ownsBuffer = false;
    buffer = nullptr;
    cursor = nullptr;
    end = nullptr;
    lastCursor = nullptr;
    whiteSpaceStart = nullptr;
    whiteSpaceEnd = nullptr;
    fileTime = 0;
    length = 0;
    line = 0;
    lastLine = 0;
    tokenAvailable = false;
    flags = lexFlags;
    punctuations = nullptr;
    punctuationIndex = nullptr;
    nextPunctuation = nullptr;
    punctuationMatcher = nullptr;
    next = nullptr;
    hadError = false;
    binaryOut = nullptr;
    binaryWrittenEnd = nullptr;
    binaryOutUnusable = false;
    SetPunctuationTable(nullptr);
}

bool zkLexer::LoadFile(const char* name, bool osPath) {
    if (loaded) {
        zkLib::common->Error("zkLexer::LoadFile: another script already loaded");
    }
    zkFile* file = osPath ? zkLib::fileSystem->OpenExplicitFileRead(name)
                          : zkLib::fileSystem->OpenFileRead(name, true, nullptr);
    if (file == nullptr) {
        return false;
    }
    // Room for the terminating NUL must not overflow the size.
    const int reportedLength = file->Length();
    const int fileLength = reportedLength < 0 ? 0 : std::min(reportedLength, INT_MAX - 1);
    char* text = static_cast<char*>(Mem_Alloc(fileLength + 1));
    // A short read ends the source where the data ends instead of leaving
    // uninitialised bytes inside it.
    const int bytesRead = file->Read(text, fileLength);
    const int textLength = bytesRead > 0 ? bytesRead : 0;
    text[textLength] = '\0';
    fileTime = static_cast<int>(static_cast<uint32_t>(file->Timestamp()));
    fileName = file->GetFullPath();
    zkLib::fileSystem->CloseFile(file);

    buffer = text;
    cursor = text;
    lastCursor = text;
    whiteSpaceStart = text;
    whiteSpaceEnd = text;
    length = textLength;
    end = text + textLength;
    line = 1;
    lastLine = 1;
    tokenAvailable = false;
    ownsBuffer = true;
    loaded = true;

    if (HasFlag(LexFlag_BinaryWrite)) {
        OpenBinaryOutput(name, osPath);
    }
    return true;
}

bool zkLexer::LoadMemory(const char* text, int textLength, const char* name, int startLine) {
    if (loaded) {
        zkLib::common->Error("zkLexer::LoadMemory: another script already loaded");
    }
    fileName = name;
    buffer = text;
    cursor = text;
    lastCursor = text;
    whiteSpaceStart = text;
    whiteSpaceEnd = text;
    length = textLength;
    end = text + textLength;
    line = startLine;
    lastLine = startLine;
    fileTime = 0;
    tokenAvailable = false;
    ownsBuffer = false;
    loaded = true;
    return true;
}

void zkLexer::FreeSource() {
    FreePunctuationIndex();
    FinishBinaryOutput(loaded && cursor >= end);
    if (ownsBuffer) {
        Mem_Free(const_cast<char*>(buffer));
        ownsBuffer = false;
    }
    buffer = nullptr;
    cursor = nullptr;
    end = nullptr;
    lastCursor = nullptr;
    tokenAvailable = false;
    pushedToken.text = "";
    loaded = false;
}

// --- punctuation tables ---

void zkLexer::FreePunctuationIndex() {
    SharedPunctuationIndex& shared = DefaultIndex();
    if (punctuationIndex != nullptr && punctuationIndex != shared.first) {
        Mem_Free(punctuationIndex);
        punctuationIndex = nullptr;
    }
    if (nextPunctuation != nullptr && nextPunctuation != shared.next) {
        Mem_Free(nextPunctuation);
        nextPunctuation = nullptr;
    }
    if (punctuationMatcher != nullptr && punctuationMatcher != shared.matcher) {
        Mem_Free(const_cast<zkPunctuationMatcher*>(punctuationMatcher));
        punctuationMatcher = nullptr;
    }
}

void zkLexer::SetPunctuationTable(const PunctuationEntry* table) {
    SharedPunctuationIndex& shared = DefaultIndex();
    if (table == nullptr || table == DefaultPunctuations) {
        // Arrays of an earlier own table would otherwise leak here.
        FreePunctuationIndex();
        punctuations = DefaultPunctuations;
        punctuationIndex = shared.first;
        nextPunctuation = shared.next;
        punctuationMatcher = shared.matcher;
        return;
    }
    if (punctuationIndex == nullptr || punctuationIndex == shared.first) {
        punctuationIndex = static_cast<int*>(Mem_Alloc(FIRST_BYTE_COUNT * static_cast<int>(sizeof(int))));
    }
    if (nextPunctuation != nullptr && nextPunctuation != shared.next) {
        Mem_Free(nextPunctuation);
    }
    if (punctuationMatcher != nullptr && punctuationMatcher != shared.matcher) {
        Mem_Free(const_cast<zkPunctuationMatcher*>(punctuationMatcher));
    }
    const int count = CountEntries(table);
    nextPunctuation = static_cast<int*>(Mem_Alloc(count * static_cast<int>(sizeof(int))));
    punctuations = table;
    BuildPunctuationIndex(table, punctuationIndex, nextPunctuation);
    void* storage = Mem_Alloc(static_cast<int>(zkPunctuationMatcher::StorageSize(count)));
    punctuationMatcher = zkPunctuationMatcher::Build(storage, table, count, punctuationIndex, nextPunctuation);
}

const char* zkLexer::PunctuationText(int ident) const {
    for (const PunctuationEntry* entry = punctuations; entry->text != nullptr; entry++) {
        if (entry->ident == ident) {
            return entry->text;
        }
    }
    return "unkown punctuation";
}

// --- reporting ---

void zkLexer::Error(const char* fmt, ...) {
    hadError = true;
    if (HasFlag(LexFlag_NoErrors)) {
        return;
    }
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (HasFlag(LexFlag_ErrorsAsWarnings)) {
        zkLib::common->Warning("file %s, line %d: %s", fileName.c_str(), line, text);
    } else {
        zkLib::common->Error("file %s, line %d: %s", fileName.c_str(), line, text);
    }
}

void zkLexer::Warning(const char* fmt, ...) {
    if (HasFlag(LexFlag_NoWarnings)) {
        return;
    }
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    zkLib::common->Warning("file %s, line %d: %s", fileName.c_str(), line, text);
}

// --- reading ---

bool zkLexer::EndOfFile() const {
    return cursor >= end;
}

int zkLexer::BytesLeft() const {
    return cursor < end ? static_cast<int>(end - cursor) : 0;
}

int zkLexer::LastWhiteSpace(zkStr& out) const {
    zkTokenText::Clear(out);
    const int count = static_cast<int>(whiteSpaceEnd - whiteSpaceStart);
    if (count > 0) {
        zkTokenText::Append(out, whiteSpaceStart, count);
    }
    return count;
}

void zkLexer::Rewind() {
    cursor = lastCursor;
    line = lastLine;
}

void zkLexer::UnreadToken(const zkToken* token) {
    if (tokenAvailable) {
        zkLib::common->FatalError("zkLexer::unreadToken, unread token twice\n");
    }
    pushedToken = *token;
    tokenAvailable = true;
}

bool zkLexer::ReadTokenOnLine(zkToken* token) {
    if (!ReadToken(token)) {
        Rewind();
        return false;
    }
    if (token->linesCrossed == 0) {
        return true;
    }
    Rewind();
    token->text = "";
    return false;
}

bool zkLexer::ReadToken(zkToken* token) {
    if (!loaded) {
        zkLib::common->Error("zkLexer::ReadToken: no file loaded");
    }
    if (tokenAvailable) {
        tokenAvailable = false;
        *token = pushedToken;
        return true;
    }
    const char* p = cursor;
    lastCursor = p;
    lastLine = line;
    whiteSpaceStart = p;
    token->whiteSpaceStart = p;
    // Plain white space is skipped here; comments and the end of the source
    // take the full path.
    int lines = line;
    p = SkipPlainWhiteSpace(p, lines);
    cursor = p;
    line = lines;
    if (*p == '\0' || StartsComment(p)) {
        if (!SkipComments()) {
            zkTokenText::Clear(token->text);
            FinishBinaryOutput(true);
            return false;
        }
        p = cursor;
    }
    whiteSpaceEnd = p;
    token->whiteSpaceEnd = p;
    token->line = line;
    token->linesCrossed = line - lastLine;
    token->flags = 0;
    if (!ReadTokenAt(token, p)) {
        return false;
    }
    if (binaryOut != nullptr) {
        RecordBinaryToken(*token);
    }
    return true;
}

// Picks the rule for the token whose first byte is at p (the cursor).
inline bool zkLexer::ReadTokenAt(zkToken* token, const char* p) {
    const unsigned char c = Byte(p);
    const uint8_t* classes = ByteClasses();
    if (HasFlag(LexFlag_OnlyStrings)) {
        if (StartClassOf(classes, c) == Start_Quote) {
            return ReadString(token, static_cast<char>(c));
        }
        ReadName(token);
        return true;
    }
    switch (StartClassOf(classes, c)) {
        case Start_Digit:
            return ReadNumberOrName(token);
        case Start_Dot:
            if (IsDigit(Byte(p + 1))) {
                return ReadNumberOrName(token);
            }
            break;
        case Start_Quote:
            return ReadString(token, static_cast<char>(c));
        case Start_Name:
            ReadName(token);
            return true;
        case Start_Separator:
        case Start_Punctuation:
            break;
    }
    if (HasFlag(LexFlag_AllowPathNames) && StartClassOf(classes, c) != Start_Punctuation) {
        ReadName(token);
        return true;
    }
    return ReadPunctuation(token);
}

bool zkLexer::ReadNumberOrName(zkToken* token) {
    if (!ReadNumber(token)) {
        return false;
    }
    if (HasFlag(LexFlag_AllowNumberNames) && IsNameChar(Byte(cursor))) {
        ContinueName(token);
    }
    return true;
}

// Skips white space and comments, counting lines. False when the source ends
// (a NUL byte ends it wherever it stands). The scans run on local copies of
// the cursor and line: a char pointer may alias the lexer's own fields, so
// scanning through the members would reload and store them at every byte.
bool zkLexer::SkipWhiteSpace() {
    int lines = line;
    const char* p = SkipPlainWhiteSpace(cursor, lines);
    cursor = p;
    line = lines;
    if (StartsComment(p)) {
        return SkipComments();
    }
    return *p != '\0';
}

// The rest of SkipWhiteSpace from the start of a comment.
bool zkLexer::SkipComments() {
    const char* p = cursor;
    int lines = line;
    for (;;) {
        p = SkipPlainWhiteSpace(p, lines);
        if (!StartsComment(p)) {
            break;
        }
        if (p[1] == '/') {
            p = SkipLineComment(p, lines);
        } else {
            line = lines;
            p = SkipBlockComment(p);
            lines = line;
        }
    }
    cursor = p;
    line = lines;
    return *p != '\0';
}

// From "/*" past the first "*/", counting lines in `line`; stops on the NUL
// that ends the source.
const char* zkLexer::SkipBlockComment(const char* p) {
    // Start on the opening star so that "/*/" closes at once.
    p++;
    for (;;) {
        p++;
        if (*p == '\0') {
            return p;
        }
        if (*p == '\n') {
            line++;
        } else if (*p == '/') {
            if (p[-1] == '*') {
                return p + 1;
            }
            if (p[1] == '*') {
                Warning("nested comment");
            }
        }
    }
}

// Copy a run of source bytes (never a NUL) into the token's text in one pass.
void zkLexer::SetSource(zkToken* token, const char* from, const char* to) {
    const int count = static_cast<int>(to - from);
    CopyStored(zkTokenText::Room(token->text, count + 1), from, count);
    zkTokenText::SetLength(token->text, count);
}

void zkLexer::AppendSource(zkToken* token, const char* from, const char* to) {
    const int at = token->text.Length();
    const int count = static_cast<int>(to - from);
    CopyStored(zkTokenText::Room(token->text, at + count + 1) + at, from, count);
    zkTokenText::SetLength(token->text, at + count);
}

// --- strings and literals ---

bool zkLexer::FitsQuotes(const char* text, char quote) {
    const char stops[] = {quote, '\n', '\0'};
    return std::strpbrk(text, stops) == nullptr;
}

bool zkLexer::ReadString(zkToken* token, char quote) {
    zkTokenText::Clear(token->text);
    token->type = quote == '"' ? TokenType_String : TokenType_Literal;
    cursor++;
    for (;;) {
        const char c = *cursor;
        if (c == '\\' && !HasFlag(LexFlag_NoStringEscapes)) {
            zkTokenText::Append(token->text, Stored(ReadEscape()));
        } else if (c == quote) {
            cursor++;
            const StringJoin join = JoinNextStringPiece(quote);
            if (join == StringJoin::Failed) {
                return false;
            }
            if (join == StringJoin::Ended) {
                break;
            }
        } else if (c == '\0') {
            Error("missing trailing quote");
            return false;
        } else if (c == '\n') {
            Error("newline inside string");
            return false;
        } else {
            const char* runEnd = cursor + 1;
            while (IsOrdinaryStringByte(*runEnd, quote)) {
                runEnd++;
            }
            AppendSource(token, cursor, runEnd);
            cursor = runEnd;
        }
    }
    if (token->type == TokenType_String) {
        token->subtype = token->text.Length();
    } else {
        token->subtype = static_cast<unsigned char>(token->text.c_str()[0]);
        if (token->text.Length() != 1 && !HasFlag(LexFlag_AllowMultiCharLiterals)) {
            Warning("literal is not one character long");
        }
    }
    return true;
}

// After a closing quote: joins the next quoted piece when the flags allow it.
// When the token ends after a look-ahead, the cursor goes back to just after
// the quote so the white space is read again before the next token.
zkLexer::StringJoin zkLexer::JoinNextStringPiece(char quote) {
    const bool backslashJoin = HasFlag(LexFlag_AllowBackslashStringConcat) && quote == '"';
    if (HasFlag(LexFlag_NoStringConcat) && !backslashJoin) {
        return StringJoin::Ended;
    }
    const char* afterQuote = cursor;
    const int afterQuoteLine = line;
    if (!SkipWhiteSpace()) {
        cursor = afterQuote;
        line = afterQuoteLine;
        return StringJoin::Ended;
    }
    if (HasFlag(LexFlag_NoStringConcat)) {
        if (*cursor != '\\') {
            cursor = afterQuote;
            line = afterQuoteLine;
            return StringJoin::Ended;
        }
        cursor++;
        SkipWhiteSpace();
        if (*cursor != quote) {
            Error("expecting string after '' terminated line");
            return StringJoin::Failed;
        }
        cursor++;
        return StringJoin::Joined;
    }
    if (*cursor != quote) {
        cursor = afterQuote;
        line = afterQuoteLine;
        return StringJoin::Ended;
    }
    cursor++;
    return StringJoin::Joined;
}

// Reads the escape that starts at the backslash under the cursor and returns
// its one-byte value. Numbers stop growing once they are past a byte, so a
// long run of digits cannot wrap back into range.
int zkLexer::ReadEscape() {
    cursor++;
    const unsigned char c = Byte(cursor);
    int value;
    switch (c) {
        case '\\': value = '\\'; break;
        case 'n': value = '\n'; break;
        case 'r': value = '\r'; break;
        case 't': value = '\t'; break;
        case 'v': value = '\v'; break;
        case 'b': value = '\b'; break;
        case 'f': value = '\f'; break;
        case 'a': value = '\a'; break;
        case '\'': value = '\''; break;
        case '"': value = '"'; break;
        case '?': value = '?'; break;
        case 'x':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': {
            const int radix = c == 'x' ? 16 : 10;
            if (c == 'x') {
                cursor++;
            }
            value = 0;
            for (int digit; (digit = EscapeDigitValue(Byte(cursor), radix)) != NO_ENTRY; cursor++) {
                if (value <= MAX_ESCAPE_VALUE) {
                    value = value * radix + digit;
                }
            }
            if (value > MAX_ESCAPE_VALUE) {
                Warning("too large value in escape character");
                value = MAX_ESCAPE_VALUE;
            }
            return value;
        }
        default:
            // The byte after the backslash is read again as an ordinary character.
            Error("unknown escape char");
            return 0;
    }
    cursor++;
    return value;
}

// --- names ---

inline void zkLexer::ReadName(zkToken* token) {
    token->type = TokenType_Name;
    // The first byte is taken whatever it is.
    cursor = StoreNameRun(token, cursor, cursor + 1);
    token->subtype = token->text.Length();
}

// A number running into a name becomes one name that keeps all of the
// number's source characters, suffix letters included.
void zkLexer::ContinueName(zkToken* token) {
    token->type = TokenType_Name;
    cursor = StoreNameRun(token, whiteSpaceEnd, cursor);
    token->subtype = token->text.Length();
}

// The token's text becomes the source bytes from start to p followed by the
// run of bytes from p that may continue a name, copied while the run is
// scanned; returns the end of the run.
inline const char* zkLexer::StoreNameRun(zkToken* token, const char* start, const char* p) {
    zkStr& text = token->text;
    int count = static_cast<int>(p - start);
    char* out = zkTokenText::Room(text, count + 1);
    CopyStored(out, start, count);
    const uint8_t* classes = ByteClasses();
    const uint8_t accepted = NameByte_Name | (HasFlag(LexFlag_AllowPathNames) ? NameByte_Path : 0) |
                             (HasFlag(LexFlag_OnlyStrings) ? NameByte_Dash : 0);
    int room = text.Capacity() - 1;
    for (unsigned char c; (classes[c = Byte(p)] & accepted) != 0; p++) {
        if (count == room) {
            zkTokenText::SetLength(text, count);
            out = zkTokenText::Room(text, count + 2);
            room = text.Capacity() - 1;
        }
        out[count++] = Stored(c);
    }
    zkTokenText::SetLength(text, count);
    return p;
}

// --- punctuation ---

inline bool zkLexer::ReadPunctuation(zkToken* token) {
    // A caller's table must be installed again after FreeSource; until then
    // nothing matches instead of reading through a freed index.
    const zkPunctuationMatcher::Candidate* match =
        punctuationMatcher != nullptr ? punctuationMatcher->Match(cursor) : nullptr;
    if (match == nullptr) {
        return UnknownPunctuation(token);
    }
    const int length = match->length;
    if (length <= zkPunctuationMatcher::INLINE_BYTES) {
        // All four inline bytes are copied at once (a fixed-size copy); the
        // terminator then cuts them to the text's length.
        std::memcpy(zkTokenText::Room(token->text, zkPunctuationMatcher::INLINE_BYTES + 1), match->bytes,
                    zkPunctuationMatcher::INLINE_BYTES);
    } else {
        std::memcpy(zkTokenText::Room(token->text, length + 1), punctuationMatcher->Text(*match),
                    static_cast<size_t>(length));
    }
    zkTokenText::SetLength(token->text, length);
    token->type = TokenType_Punctuation;
    token->subtype = match->ident;
    cursor += length;
    return true;
}

bool zkLexer::UnknownPunctuation(zkToken* token) {
    zkTokenText::Clear(token->text);
    Error("unknown punctuation %c", Byte(cursor));
    return false;
}
