// Writing the binary token twin while zkLexer reads the text.
//
// The twin is written under a temporary name and renamed to its real name
// only when the whole source has been read without an error, so a reader
// that stops early, fails, or meets a token the format cannot hold leaves no
// twin that would later be read as if it were the whole file. Tokens that a
// rewinding helper reads a second time are written once.

#include <cstring>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/LexerBinaryFormat.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"

using namespace zkBinaryToken;

namespace {

constexpr int MAX_NUMBER_RECORD = 5;  // header and a four-byte payload
constexpr uint32_t MAX_ONE_BYTE = 255;
constexpr uint32_t MAX_TWO_BYTES = 65535;
constexpr int32_t MIN_INT16 = -32768;
constexpr int32_t MAX_INT16 = 32767;

// A number record assembled little-endian, whatever the host or flags.
struct NumberRecord {
    uint8_t bytes[MAX_NUMBER_RECORD];
    int size = 0;

    void Put(uint8_t header, uint32_t value, int payloadSize) {
        bytes[0] = header;
        for (int i = 0; i < payloadSize; i++) {
            bytes[1 + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        size = 1 + payloadSize;
    }
};

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

NumberRecord EncodeInteger(uint32_t value, bool isUnsigned) {
    NumberRecord record;
    if (isUnsigned) {
        if (value <= MAX_ONE_BYTE) {
            record.Put(HEADER_UNSIGNED_1, value, 1);
        } else if (value <= MAX_TWO_BYTES) {
            record.Put(HEADER_UNSIGNED_2, value, 2);
        } else {
            record.Put(HEADER_UNSIGNED_4, value, 4);
        }
        return record;
    }
    const int32_t asSigned = static_cast<int32_t>(value);
    if (value <= MAX_ONE_BYTE) {
        record.Put(HEADER_SIGNED_1, value, 1);
    } else if (asSigned >= MIN_INT16 && asSigned <= MAX_INT16) {
        record.Put(HEADER_SIGNED_2, value, 2);
    } else {
        record.Put(HEADER_SIGNED_4, value, 4);
    }
    return record;
}

// Integral floats that fit a byte or 16 bits take the short forms (which read
// back as single precision); every other float is stored in single precision.
// Extended precision has no form of its own and is stored like double.
NumberRecord EncodeFloat(double value, uint32_t intValue, bool singlePrecision) {
    NumberRecord record;
    const float f = zkToken::ToSinglePrecision(value);
    const int32_t i = static_cast<int32_t>(intValue);
    if (static_cast<float>(i) == f) {
        if (i >= 0 && i <= static_cast<int32_t>(MAX_ONE_BYTE)) {
            record.Put(HEADER_SINGLE_1, static_cast<uint32_t>(i), 1);
            return record;
        }
        if (i >= MIN_INT16 && i <= MAX_INT16) {
            record.Put(HEADER_SINGLE_2, static_cast<uint32_t>(i), 2);
            return record;
        }
    }
    record.Put(singlePrecision ? HEADER_SINGLE_4 : HEADER_DOUBLE_4, FloatBits(f), 4);
    return record;
}

int FindPunctuationCode(const char* text) {
    for (int index = 1; index < PUNCTUATION_CODE_COUNT; index++) {
        if (std::strcmp(PUNCTUATION_CODES[index].text, text) == 0) {
            return index;
        }
    }
    return PUNCTUATION_TEXT_FOLLOWS;
}

}  // namespace

void zkLexer::OpenBinaryOutput(const char* sourceName, bool osPath) {
    zkStr temporaryName = sourceName;
    temporaryName += TWIN_SUFFIX;
    temporaryName += TEMPORARY_SUFFIX;
    binaryOut = osPath ? zkLib::fileSystem->OpenExplicitFileWrite(temporaryName.c_str())
                       : zkLib::fileSystem->OpenFileWrite(temporaryName.c_str(), "fs_savepath");
    binaryWrittenEnd = buffer;
    binaryOutUnusable = false;
}

// Called for every token read from the text. A token that starts before the
// end of the last one written was read again after a rewind.
void zkLexer::RecordBinaryToken(const zkToken& token) {
    if (token.whiteSpaceEnd < binaryWrittenEnd) {
        return;
    }
    WriteBinaryToken(token);
    binaryWrittenEnd = cursor;
}

void zkLexer::WriteBinaryToken(const zkToken& token) {
    if (binaryOut == nullptr || binaryOutUnusable) {
        return;
    }
    bool written = true;
    auto put = [&](const void* data, int size) {
        written = written && binaryOut->Write(data, size) == size;
    };

    switch (token.type) {
        case TokenType_String:
        case TokenType_Literal:
        case TokenType_Name: {
            const int kind = token.type - 1;
            const int textLength = token.text.Length();
            if (textLength >= 1 && textLength <= MAX_INLINE_LENGTH) {
                const uint8_t header = static_cast<uint8_t>((textLength << LENGTH_SHIFT) | kind);
                put(&header, 1);
                put(token.text.c_str(), textLength);
            } else if (std::memchr(token.text.c_str(), '\0', static_cast<size_t>(textLength)) != nullptr) {
                // A NUL inside a long text would end it early when read back.
                binaryOutUnusable = true;
            } else {
                const uint8_t header = static_cast<uint8_t>(kind);
                put(&header, 1);
                put(token.text.c_str(), textLength + 1);
            }
            break;
        }
        case TokenType_Number: {
            uint32_t intValue = token.intValue;
            double floatValue = token.floatValue;
            if (!(token.subtype & NumberFlag_ValuesValid)) {
                token.EvaluateNumber(intValue, floatValue);
            }
            NumberRecord record;
            if (token.subtype & NumberFlag_Integer) {
                record = EncodeInteger(intValue, (token.subtype & NumberFlag_Unsigned) != 0);
            } else if (token.subtype & NumberFlag_Float) {
                record = EncodeFloat(floatValue, intValue, (token.subtype & NumberFlag_SinglePrecision) != 0);
            } else {
                // IP addresses have no binary form.
                binaryOutUnusable = true;
                break;
            }
            put(record.bytes, record.size);
            break;
        }
        case TokenType_Punctuation: {
            const int index = FindPunctuationCode(token.text.c_str());
            const uint8_t header = PunctuationHeader(index);
            if (index == PUNCTUATION_TEXT_FOLLOWS) {
                zkLib::common->Warning("Unsupported punctuation: '%s'", token.text.c_str());
                put(&header, 1);
                put(token.text.c_str(), token.text.Length() + 1);
            } else {
                put(&header, 1);
            }
            break;
        }
        default:
            binaryOutUnusable = true;
            break;
    }
    if (!written) {
        binaryOutUnusable = true;
    }
}

// Closes the twin; renames it to its real name when it holds the whole
// source, removes it otherwise.
void zkLexer::FinishBinaryOutput(bool complete) {
    if (binaryOut == nullptr) {
        return;
    }
    const zkStr temporaryPath = binaryOut->GetFullPath();
    zkLib::fileSystem->CloseFile(binaryOut);
    binaryOut = nullptr;
    binaryWrittenEnd = nullptr;

    const int suffixLength = static_cast<int>(std::strlen(TEMPORARY_SUFFIX));
    const int pathLength = temporaryPath.Length();
    const bool named = pathLength > suffixLength &&
                       std::strcmp(temporaryPath.c_str() + pathLength - suffixLength, TEMPORARY_SUFFIX) == 0;
    if (complete && named && !hadError && !binaryOutUnusable) {
        const zkStr twinPath = temporaryPath.Left(pathLength - suffixLength);
        if (zkLib::fileSystem->RenameExplicitFile(temporaryPath.c_str(), twinPath.c_str())) {
            return;
        }
    }
    zkLib::fileSystem->RemoveExplicitFile(temporaryPath.c_str());
}
