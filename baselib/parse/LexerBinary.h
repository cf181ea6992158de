#ifndef BASELIB_PARSE_LEXERBINARY_H
#define BASELIB_PARSE_LEXERBINARY_H

// The front through which the map reader reads its sources: it decodes a
// binary token twin itself (one header byte per token, no tokenising), or
// forwards every operation to a zkLexer that reads the text.
//
// A twin older than its text is ignored, so an edited source is never
// shadowed by a stale twin; while a twin is read, the file time reported is
// the text's, so callers that compare file times see the source's time.

#include <cstdint>

#include "baselib/core/Lib.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"

class zkFile;

class Lexer {
public:
    explicit Lexer(int flags);
    ~Lexer();

    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    bool LoadFile(const char* fileName, bool osPath = false);
    void FreeSource();
    bool IsLoaded() const;
    int GetFileTime() const;
    bool EndOfFile() const;

    bool ReadToken(zkToken* token);
    // Binary twins have no lines: the same as ReadToken there.
    bool ReadTokenOnLine(zkToken* token);
    void UnreadToken(const zkToken* token);
    bool CheckTokenString(const char* text);
    bool ExpectTokenString(const char* text);
    bool ExpectTokenType(int type, int subtype, zkToken* token);
    int ParseInt();
    float ParseFloat(bool* errorFlag = nullptr);
    bool Parse1DMatrix(int count, float* m);
    bool Parse2DMatrix(int rows, int columns, float* m);

    // While a twin is read: "Lexer: offset: %d '%s'" through the host's
    // error, which does not return; otherwise the text lexer's Error.
    void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

    zkFile* binaryIn;       // the twin being read, or null
    int offset;             // bytes consumed from twins since construction
    zkToken pushedToken;
    int lastTokenSize;      // payload bytes of the last token decoded
    bool tokenAvailable;
    zkLexer* textLexer;     // the text lexer operations go to; null while a twin is read
    int flags;              // zkLexFlag bits, passed on to the text lexer
    int fileTime;           // the source's time stamp while a twin is read

    // The twin is read through this buffer rather than with a file call per byte.
    static constexpr int READ_BUFFER_SIZE = 4096;
    uint8_t readBuffer[READ_BUFFER_SIZE];
    int readPosition;
    int readEnd;

private:
    bool HasFlag(uint32_t flag) const { return (static_cast<uint32_t>(flags) & flag) != 0; }
    enum class TwinState { Opened, Missing, Stale };
    TwinState OpenTwin(const char* fileName, const char* twinName, bool osPath);
    // Decoding failures: the host's error, which does not return.
    [[noreturn]] void BinaryError(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    void BinaryWarning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    bool FillReadBuffer();
    uint8_t ReadByte();
    void ReadBytes(void* out, int count);
    uint32_t ReadPayload(int size);
    void ReadTerminatedText(zkStr& out);
    void DecodeText(zkToken* token, uint8_t header);
    void DecodeNumber(zkToken* token, uint8_t header);
    void DecodePunctuation(zkToken* token, uint8_t header);
};

// A Lexer whose binary flags follow the cvars "com_binaryRead" (read twins
// where they exist) and "com_binaryWrite" (1: write twins; 2: the same, asked
// for big-endian). The caller owns the result.
Lexer* CreateLexer(int flags);

#endif
