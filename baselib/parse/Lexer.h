#ifndef BASELIB_PARSE_LEXER_H
#define BASELIB_PARSE_LEXER_H

// The tokeniser behind every text format: declarations, materials, maps,
// models, GUIs, scripts, language tables, command lines and configuration
// text. One source is held in memory and read in a single forward pass; flags
// bend the grammar for the different formats. Problems are reported with the
// source name and line through the host, and the flags decide whether an
// error unwinds (the host's recoverable error), becomes a warning or stays
// silent. Every reading operation returns false when it fails.
//
// Punctuation is found by longest match through a per-first-byte index whose
// chains are ordered longest first, so the first complete match wins; the
// chains are also flattened into a matcher that is cheaper to walk. All
// lexers on the default table share one index and matcher, built once.
//
// The code is split by responsibility: Lexer.cpp (sources, white space,
// strings, names, punctuation, reporting), LexerNumbers.cpp (number
// grammar), LexerParse.cpp (expect/check/parse helpers),
// LexerBinaryWrite.cpp (the binary twin written while the text is read),
// PunctuationMatcher.h (the flattened punctuation lookup) and TokenText.h
// (token texts written in place from ranges of known length).

#include <cstdint>

#include "baselib/core/Lib.h"
#include "baselib/parse/Token.h"
#include "baselib/text/Str.h"

class zkFile;
class zkPunctuationMatcher;

// Lexer flags. The preprocessing parser sets them on every lexer it holds.
enum zkLexFlag : uint32_t {
    LexFlag_NoErrors = 0x1,                     // Error prints nothing (it still records the error)
    LexFlag_NoWarnings = 0x2,                   // Warning prints nothing
    LexFlag_ErrorsAsWarnings = 0x4,             // Error prints as a host warning and returns
    LexFlag_NoStringConcat = 0x8,               // adjacent quoted texts are not joined
    LexFlag_NoStringEscapes = 0x10,             // a backslash inside quotes is an ordinary character
    LexFlag_AllowPathNames = 0x80,              // names may start with '.', '/', '\' and hold '/', '\', ':', '.'
    LexFlag_AllowNumberNames = 0x100,           // a number running into a letter, digit or '_' becomes a name
    LexFlag_AllowIPAddresses = 0x200,           // numbers with three dots are IP addresses (with an optional port)
    LexFlag_AllowFloatExceptions = 0x400,       // special float forms (1.#INF ...) are not errors
    LexFlag_AllowMultiCharLiterals = 0x800,     // literals may hold more than one character without a warning
    LexFlag_AllowBackslashStringConcat = 0x1000,  // with NoStringConcat: "a" \ "b" still joins
    LexFlag_OnlyStrings = 0x2000,               // only strings, literals and names; names may hold '-'
    LexFlag_BinaryRead = 0x20000000,            // read binary token twins where they exist
    LexFlag_BinaryBigEndian = 0x40000000,       // asks for big-endian twins; they are written little-endian
                                                // anyway, the only order the twin reader reads
    LexFlag_BinaryWrite = 0x80000000,           // every token read is also written to the binary twin
};

// One punctuation of a table; a table ends with an entry whose text is null.
struct PunctuationEntry {
    const char* text;
    int ident;  // positive; the first entry of a text wins when two share it
};

// The default table: 54 entries whose identifiers equal their positions.
extern const PunctuationEntry DefaultPunctuations[];

class zkLexer {
public:
    zkLexer();
    explicit zkLexer(int flags);
    zkLexer(const char* fileName, int flags = 0, bool osPath = false);
    // Loads a memory source as LoadMemory does, starting at line 1.
    zkLexer(const char* text, int length, const char* name, int flags = 0);
    ~zkLexer();

    zkLexer(const zkLexer&) = delete;
    zkLexer& operator=(const zkLexer&) = delete;

    // False, without a message, when the file does not open.
    bool LoadFile(const char* fileName, bool osPath = false);
    // Uses the caller's buffer without copying it: it must stay valid while
    // loaded and hold a NUL at offset length (or earlier).
    bool LoadMemory(const char* text, int length, const char* name, int startLine = 1);
    void FreeSource();

    // False at the end of the source or after an error.
    bool ReadToken(zkToken* token);
    // Gives one token back; the next read returns a copy of it.
    void UnreadToken(const zkToken* token);
    // The next token only if it stands on the current line; otherwise the
    // stream is left unchanged and the token's text is emptied.
    bool ReadTokenOnLine(zkToken* token);
    // The cursor has reached the end; a pushed-back token is not considered.
    bool EndOfFile() const;
    // Bytes of the source after the read position (a token given back counts as read): a reader bounds the
    // counts its text states by what these bytes can hold before it sizes anything by them.
    int BytesLeft() const;
    bool HadError() const { return hadError; }
    // The white space and comments before the last token; returns their length.
    int LastWhiteSpace(zkStr& out) const;

    // Null installs the default table. A caller's table must outlive its use
    // and be installed again after FreeSource.
    void SetPunctuationTable(const PunctuationEntry* table);
    const char* PunctuationText(int ident) const;
    // The identifier of the first entry of the current table spelling text
    // exactly; 0 when there is none.
    int FindPunctuationId(const char* text) const;

    // "file %s, line %d: %s" through the host; flags decide error, warning or silence.
    void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

    // Parse helpers (LexerParse.cpp). Those that look ahead rewind the
    // cursor; only CheckTokenString uses the push-back slot.
    bool ExpectAnyToken(zkToken* token);
    bool ExpectTokenString(const char* text);
    bool ExpectTokenType(int type, int subtype, zkToken* token);
    bool CheckTokenString(const char* text);
    bool CheckTokenType(int type, int subtype, zkToken* token);
    bool PeekTokenString(const char* text);
    bool SkipUntilString(const char* text);
    bool SkipRestOfLine();
    bool SkipBracedSection(bool parseFirstBrace = true);
    const char* ParseBracedSection(zkStr& out);
    const char* ParseRestOfLine(zkStr& out);
    // Appends the raw rest of the line; the line break is left for the next read.
    const char* ReadRawLine(zkStr& out);
    int ParseInt();
    bool ParseBool();
    float ParseFloat(bool* errorFlag = nullptr);
    bool Parse1DMatrix(int count, float* m);
    bool Parse2DMatrix(int rows, int columns, float* m);

    // The word that messages print for a token type.
    static const char* TypeWord(int type);
    // "hex integer", "unsigned long integer" ...: the expected number subtype in messages.
    static void DescribeNumberSubtype(int subtype, zkStr& out);
    // Whether text, put between two of these quotes, reads back unchanged
    // while string escapes are off: it holds neither that quote nor a line break.
    static bool FitsQuotes(const char* text, char quote);

    // Writes one token to the binary twin (LexerBinaryWrite.cpp).
    void WriteBinaryToken(const zkToken& token);

    // --- state; callers read loaded, fileName, fileTime, line and flags ---
    bool loaded;
    zkStr fileName;             // full path for files, the caller's name for memory sources
    bool ownsBuffer;            // buffer came from LoadFile and is freed by FreeSource
    const char* buffer;
    const char* cursor;         // next character to read
    const char* end;            // buffer + length
    const char* lastCursor;     // cursor at the start of the last text read (before its white space)
    const char* whiteSpaceStart;
    const char* whiteSpaceEnd;
    int fileTime;               // 0 for memory sources
    int length;
    int line;
    int lastLine;               // line at the start of the last text read
    bool tokenAvailable;        // pushedToken waits
    int flags;                  // zkLexFlag bits
    const PunctuationEntry* punctuations;
    int* punctuationIndex;      // per first byte, the first entry of its chain or -1
    int* nextPunctuation;       // per entry, the next entry of its chain or -1
    const zkPunctuationMatcher* punctuationMatcher;  // the chains flattened for matching; null
                                                     // while a caller's table awaits reinstalling
    zkToken pushedToken;
    zkLexer* next;              // the preprocessing parser's stack of included sources
    bool hadError;              // set by every Error, printed or not
    zkFile* binaryOut;          // the twin being written, under its temporary name
    const char* binaryWrittenEnd;  // end of the last token written to the twin
    bool binaryOutUnusable;     // the twin cannot represent what was read: it is not kept

private:
    bool HasFlag(uint32_t flag) const { return (static_cast<uint32_t>(flags) & flag) != 0; }
    void Init(int flags);
    void FreePunctuationIndex();
    void Rewind();

    // Grammar (Lexer.cpp, LexerNumbers.cpp); each returns false after an error.
    bool SkipWhiteSpace();
    bool SkipComments();
    const char* SkipBlockComment(const char* p);
    bool ReadString(zkToken* token, char quote);
    enum class StringJoin { Joined, Ended, Failed };
    StringJoin JoinNextStringPiece(char quote);
    int ReadEscape();
    // The rules of the common tokens are inline, defined in the one file
    // that calls them (Lexer.cpp, and LexerNumbers.cpp for the suffixes),
    // so that reading a token is not a chain of calls.
    inline bool ReadTokenAt(zkToken* token, const char* p);
    inline void ReadName(zkToken* token);
    inline const char* StoreNameRun(zkToken* token, const char* start, const char* p);
    inline bool ReadPunctuation(zkToken* token);
    bool UnknownPunctuation(zkToken* token);
    void ContinueName(zkToken* token);
    bool ReadNumberOrName(zkToken* token);
    bool ReadNumber(zkToken* token);
    inline void ReadNumberSuffixes(zkToken* token);
    // Replace (Set) or extend (Append) the token's text by source bytes, with
    // every backslash stored as '/'.
    void SetSource(zkToken* token, const char* from, const char* to);
    void AppendSource(zkToken* token, const char* from, const char* to);

    // The binary twin (LexerBinaryWrite.cpp).
    void OpenBinaryOutput(const char* sourceName, bool osPath);
    void RecordBinaryToken(const zkToken& token);
    void FinishBinaryOutput(bool complete);
};

#endif
