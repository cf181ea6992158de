/*
 * Serves tokens from one of two sources: a binary twin, which is decoded here, or a zkLexer over
 * the text, to which calls are forwarded while textLexer is set. LoadFile tries the twin first
 * unless a text lexer already exists, and falls back to the text when the twin is missing or
 * older. On a twin, ReadToken takes a header byte, picks a decoder by its kind bits and rebuilds
 * the token's text, type and values from a refillable buffer; the check, expect and parse
 * operations build on it and on one push-back slot. The running offset and the size of the last
 * token must change together, since giving a token back undoes exactly one step.
 */
#include "baselib/parse/LexerBinary.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/math/FloatBits.h"
#include "baselib/parse/LexerBinaryFormat.h"
#include "baselib/parse/TokenText.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "baselib/parse/MatrixParse.h"
#include "baselib/parse/NumberParse.h"
#include "framework/FileSystem.h"

using namespace zkBinaryToken;

namespace {

// Enough for "%f" of any single-precision value.
constexpr int NUMBER_TEXT_SIZE = 64;

// Indexed by the size code in a number header; DecodeNumber rejects codes past the end before it
// indexes.
constexpr int PAYLOAD_SIZES[] = {1, 2, 4};
constexpr int PAYLOAD_SIZE_CODES = 3;

// com_binaryWrite values.
constexpr int BINARY_WRITE_LITTLE_ENDIAN = 1;
constexpr int BINARY_WRITE_BIG_ENDIAN = 2;

// Taking the array by reference keeps its real size for sizeof; a longer message is cut off and
// still terminated.
void FormatMessage(char (&text)[zkLib::MESSAGE_BUFFER_SIZE], const char* fmt, va_list args) {
    std::vsnprintf(text, sizeof(text), fmt, args);
}

zkFile* OpenForReading(const char* name, bool osPath) {
    return osPath ? zkLib::fileSystem->OpenExplicitFileRead(name) : zkLib::fileSystem->OpenFileRead(name, true, nullptr);
}

// Copies the bits instead of casting the pointer, which would break the language's aliasing rules.
float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The reader prints every number it decodes, as "%ld", "%lu" or "%f" would.
// printf costs more than all the rest of the decoding, so these write the
// same texts directly.

constexpr int FLOAT_EXPONENT_MASK = 0xFF;
constexpr int FLOAT_EXPONENT_SPECIAL = 0xFF;
// With the mantissa taken as a whole number, a value is significand * 2^(exponent - 150): 1.0 has
// exponent 127 and significand 2^23, giving 2^23 * 2^-23.
constexpr int FLOAT_EXPONENT_BIAS = 150;      // bias 127 plus the 23 mantissa bits
// Exponent 0 has no implicit leading one and uses the same power as exponent 1, which is 1 - 150.
constexpr int FLOAT_DENORMAL_EXPONENT = -149;
constexpr uint64_t MICRO_UNITS = 1000000;     // "%f" prints six decimals
constexpr int FRACTION_DIGITS = 6;
// It also keeps the 64-bit shifts in PrintFixed defined, as shifting by 64 or more is not.
constexpr int MAX_EXACT_SHIFT = 63;           // beyond it the scaled value rounds to 0
constexpr int SPECIAL_TEXT_LENGTH = 3;        // "nan", "inf"

using uint128 = unsigned __int128;

// "00" to "99": digits are written two at a time.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; i++) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> DIGIT_PAIRS = MakeDigitPairs();
constexpr int MAX_UINT64_DIGITS = 20;

// The pair must lie in 0 to 99, as it indexes the table directly.
void PutPair(char* out, uint64_t pair) {
    std::memcpy(out, &DIGIT_PAIRS[2 * pair], 2);
}

// Zero counts as one digit. The length test comes first because for 20-digit values the last
// multiplication wraps bound, which must then not be compared.
int DecimalLength(uint64_t value) {
    int length = 1;
    for (uint64_t bound = 10; length < MAX_UINT64_DIGITS && value >= bound; bound *= 10) {
        length++;
    }
    return length;
}

// Writes the decimal digits of value, from the last pair backwards, and
// returns the end.
char* PrintDigits64(char* out, uint64_t value) {
    // Knowing the length first lets the digits be written back to front in their final place:
    // 12345 puts "45", then "23", then the single "1".
    char* const end = out + DecimalLength(value);
    char* at = end;
    while (value >= 100) {
        at -= 2;
        PutPair(at, value % 100);
        value /= 100;
    }
    if (value >= 10) {
        PutPair(at - 2, value);
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return end;
}

// Writes the decimal digits of value and returns the end. Only the largest
// floats need more than 64 bits; their digits above the lowest 19 come first.
char* PrintDigits(char* out, uint128 value) {
    // The quotient can itself exceed 64 bits, so the recursion may run twice: the largest float,
    // about 3.4e38, prints as 1 + 19 + 19 digits.
    constexpr uint64_t LOW_DIGITS_UNIT = 10000000000000000000u;  // 10^19
    constexpr int LOW_DIGITS = 19;
    if (value <= UINT64_MAX) {
        return PrintDigits64(out, static_cast<uint64_t>(value));
    }
    out = PrintDigits(out, value / LOW_DIGITS_UNIT);
    uint64_t low = static_cast<uint64_t>(value % LOW_DIGITS_UNIT);
    // Fills all 19 places, so zeros at the front of the low part are kept; stopping when low
    // reaches 0 would drop digits from the middle of the number.
    for (int i = LOW_DIGITS - 1; i >= 0; i--) {
        out[i] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    return out + LOW_DIGITS;
}

// "%ld" of value; returns the end of the text (not terminated).
char* PrintInteger(char* out, int64_t value) {
    if (value < 0) {
        *out++ = '-';
    }
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude has no
    // signed counterpart.
    const uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return PrintDigits64(out, magnitude);
}

// "%f" of a single-precision value: the exact binary value rounded to six
// decimals, ties to even, as the C library prints it. Returns the end of the
// text (not terminated).
char* PrintFixed(char* out, float value) {
    // The sign comes from the bit and not from a comparison with zero, so negative zero prints as
    // "-0.000000". The longest result is 47 characters (sign, 39 digits, point, six decimals),
    // which fits NUMBER_TEXT_SIZE.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (bits & FLOAT_SIGN_BIT) {
        *out++ = '-';
    }
    const int exponent = static_cast<int>(bits >> FLOAT_MANTISSA_BITS) & FLOAT_EXPONENT_MASK;
    const uint32_t mantissa = bits & FLOAT_MANTISSA_MASK;
    if (exponent == FLOAT_EXPONENT_SPECIAL) {
        const char* special = mantissa != 0 ? "nan" : "inf";
        std::memcpy(out, special, SPECIAL_TEXT_LENGTH);
        return out + SPECIAL_TEXT_LENGTH;
    }
    const uint64_t significand = exponent == 0 ? mantissa : (mantissa | FLOAT_IMPLICIT_ONE);
    const int power = exponent == 0 ? FLOAT_DENORMAL_EXPONENT : exponent - FLOAT_EXPONENT_BIAS;
    uint128 whole;
    uint64_t micro = 0;
    if (power >= 0) {
        // The largest finite exponent, 254, gives a shift of 104; a 24-bit significand then still
        // fits in 128 bits.
        whole = static_cast<uint128>(significand) << power;
    } else {
        const int shift = -power;
        // Scaling to millionths first turns the rest into integer rounding. 0.5 has significand
        // 2^23 and shift 24, so scaled >> shift is 500000 with no remainder.
        const uint64_t scaled = significand * MICRO_UNITS;  // below 2^44
        uint64_t rounded = 0;
        if (shift <= MAX_EXACT_SHIFT) {
            rounded = scaled >> shift;
            const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
            // The shift is at least 1 in this branch, so shift - 1 is never negative.
            const uint64_t half = uint64_t{1} << (shift - 1);
            // An exact half goes to the even neighbour: 0.0078125 is 7812.5 millionths and stays
            // at 7812, while 0.0234375 is 23437.5 and becomes 23438.
            if (remainder > half || (remainder == half && (rounded & 1))) {
                rounded++;
            }
        }
        // Splitting after the rounding lets a carry reach the whole part: the float just below 1
        // rounds to 1000000 millionths and prints as "1.000000".
        whole = rounded / MICRO_UNITS;
        micro = rounded % MICRO_UNITS;
    }
    out = PrintDigits(out, whole);
    *out++ = '.';
    // Three pairs keep the leading zeros of the fraction: 7812 becomes "00", "78", "12".
    PutPair(out, micro / 10000);
    PutPair(out + 2, micro / 100 % 100);
    PutPair(out + 4, micro % 100);
    return out + FRACTION_DIGITS;
}

// Every code's text in four bytes, NUL-padded, and its length: a decoded
// punctuation is copied in one fixed-size move, without being measured.
constexpr int PUNCTUATION_BYTES = 4;
// A text of four characters fills bytes completely and leaves no NUL, so length has to be used to
// find its end.
struct PunctuationText {
    std::array<char, PUNCTUATION_BYTES> bytes;
    int length;
};

constexpr std::array<PunctuationText, PUNCTUATION_CODE_COUNT> MakePunctuationTexts() {
    std::array<PunctuationText, PUNCTUATION_CODE_COUNT> texts{};
    // A code whose text is null keeps length 0 and four NUL bytes.
    for (int i = 0; i < PUNCTUATION_CODE_COUNT; i++) {
        const char* text = PUNCTUATION_CODES[i].text;
        for (int n = 0; text != nullptr && text[n] != '\0'; n++) {
            texts[i].bytes.at(n) = text[n];  // a text too long stops the compile here
            texts[i].length = n + 1;
        }
    }
    return texts;
}
constexpr std::array<PunctuationText, PUNCTUATION_CODE_COUNT> PUNCTUATION_TEXTS = MakePunctuationTexts();
// Stops the build if the second or the last code has no text, as happens when the table has fewer
// entries than its count.
static_assert(PUNCTUATION_TEXTS[1].length > 0 && PUNCTUATION_TEXTS[PUNCTUATION_CODE_COUNT - 1].length > 0);

}  // namespace

Lexer::Lexer(int lexFlags)
    : binaryIn(nullptr),
      offset(0),
      lastTokenSize(0),
      tokenAvailable(false),
      textLexer(nullptr),
      flags(lexFlags),
      fileTime(0),
      readPosition(0),
      readEnd(0) {
    // Without the binary-read flag the text lexer exists from the start, so LoadFile goes straight
    // to the text. With it, textLexer stays null until a load has to fall back.
    if (!HasFlag(LexFlag_BinaryRead)) {
        textLexer = new zkLexer(flags);
    }
}

Lexer::~Lexer() {
    zkLib::fileSystem->CloseFile(binaryIn);
    delete textLexer;
}

// --- sources ---

bool Lexer::LoadFile(const char* fileName, bool osPath) {
    // A lexer that has fallen back to text stays on text for later loads too, until FreeSource
    // drops the text lexer.
    if (textLexer != nullptr) {
        return textLexer->LoadFile(fileName, osPath);
    }
    FreeSource();
    zkStr twinName = fileName;
    twinName += TWIN_SUFFIX;
    const TwinState twin = OpenTwin(fileName, twinName.c_str(), osPath);
    if (twin == TwinState::Opened) {
        return true;
    }
    textLexer = new zkLexer(fileName, flags, osPath);
    // Dropping the failed text lexer leaves no source, so IsLoaded reports false and the next
    // LoadFile looks for a twin again.
    if (!textLexer->loaded) {
        delete textLexer;
        textLexer = nullptr;
        return false;
    }
    // Only a missing twin is reported, and only after the text has loaded; a stale twin is passed
    // over silently.
    if (twin == TwinState::Missing && HasFlag(LexFlag_BinaryRead)) {
        BinaryWarning("%s not found, loading ascii version", twinName.c_str());
    }
    return true;
}

// Opens the twin unless its text is newer; keeps the text's time stamp (or
// the twin's, when there is no text) as the source's file time.
Lexer::TwinState Lexer::OpenTwin(const char* fileName, const char* twinName, bool osPath) {
    zkFile* twin = OpenForReading(twinName, osPath);
    if (twin == nullptr) {
        return TwinState::Missing;
    }
    // Serves as the file time only when the text does not open; a twin can be loaded without its
    // text.
    long long sourceTime = twin->Timestamp();
    zkFile* text = OpenForReading(fileName, osPath);
    if (text != nullptr) {
        const long long textTime = text->Timestamp();
        zkLib::fileSystem->CloseFile(text);
        // Equal time stamps keep the twin; only a strictly newer text makes it stale.
        if (textTime > sourceTime) {
            zkLib::fileSystem->CloseFile(twin);
            return TwinState::Stale;
        }
        sourceTime = textTime;
    }
    binaryIn = twin;
    // Marks the buffer as empty, so the first read fetches from the new file and not bytes left
    // from an earlier one.
    readPosition = 0;
    readEnd = 0;
    // Keeps the low 32 bits of the time stamp; going through the unsigned type discards the upper
    // bits explicitly.
    fileTime = static_cast<int>(static_cast<uint32_t>(sourceTime));
    return TwinState::Opened;
}

void Lexer::FreeSource() {
    zkLib::fileSystem->CloseFile(binaryIn);
    binaryIn = nullptr;
    delete textLexer;
    textLexer = nullptr;
    // A token given back from the previous source must not open the next one.
    tokenAvailable = false;
    fileTime = 0;
    readPosition = 0;
    readEnd = 0;
}

bool Lexer::IsLoaded() const {
    // The text lexer is asked first because it may exist without a loaded source.
    return textLexer != nullptr ? textLexer->loaded : binaryIn != nullptr;
}

int Lexer::GetFileTime() const {
    return textLexer != nullptr ? textLexer->fileTime : fileTime;
}

bool Lexer::EndOfFile() const {
    if (textLexer != nullptr) {
        return textLexer->EndOfFile();
    }
    // The file position runs ahead of decoding by whatever is still buffered, so both must be used
    // up: once a short file has been fetched whole, Tell is at the end while its tokens still
    // wait. A token given back is not considered.
    return binaryIn == nullptr || (readPosition >= readEnd && binaryIn->Tell() >= binaryIn->Length());
}

// --- reporting ---

void Lexer::Error(const char* fmt, ...) {
    // The message is formatted once here and passed on through "%s", so a percent sign inside the
    // finished text is not taken as a format again.
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    if (textLexer != nullptr) {
        textLexer->Error("%s", text);
        return;
    }
    BinaryError("%s", text);
}

void Lexer::Warning(const char* fmt, ...) {
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    if (textLexer != nullptr) {
        textLexer->Warning("%s", text);
        return;
    }
    BinaryWarning("%s", text);
}

// Raises the host's error without consulting the lexer flags. The decoding code relies on this
// call not returning: what follows it has no fallback, and ReadBytes would otherwise loop on an
// empty buffer.
void Lexer::BinaryError(const char* fmt, ...) {
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    // The offset advances only after a token is decoded, so an error during decoding names the
    // place where that token's header stands.
    zkLib::Error("Lexer: offset: %d '%s'", offset, text);
}

void Lexer::BinaryWarning(const char* fmt, ...) {
    char text[zkLib::MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    zkLib::common->Warning("Lexer: '%s'", text);
}

// --- decoding ---

bool Lexer::FillReadBuffer() {
    // A count of zero or less leaves an empty buffer and returns false, which the reading methods
    // treat as an unexpected end.
    const int count = binaryIn->Read(readBuffer, READ_BUFFER_SIZE);
    readPosition = 0;
    readEnd = count > 0 ? count : 0;
    return readEnd > 0;
}

// Copies in pieces when the bytes cross the end of the buffer: with 5 wanted and 3 left, it takes
// 3, refills and takes 2.
void Lexer::ReadBytes(void* out, int count) {
    uint8_t* bytes = static_cast<uint8_t*>(out);
    while (count > 0) {
        if (readPosition >= readEnd && !FillReadBuffer()) {
            BinaryError("unexpected end of binary token file");
        }
        const int available = readEnd - readPosition;
        const int take = count < available ? count : available;
        std::memcpy(bytes, readBuffer + readPosition, static_cast<size_t>(take));
        readPosition += take;
        bytes += take;
        count -= take;
    }
}

uint8_t Lexer::ReadByte() {
    if (readPosition >= readEnd && !FillReadBuffer()) {
        BinaryError("unexpected end of binary token file");
    }
    return readBuffer[readPosition++];
}

// Little-endian 1, 2 or 4 bytes.
uint32_t Lexer::ReadPayload(int size) {
    uint8_t bytes[4] = {};
    // Copying a fixed four bytes is quicker than a variable size. Only size bytes are consumed;
    // the others belong to the next tokens and are masked off below. Near the buffer's end the
    // exact read is used, as four bytes may not be there.
    if (readEnd - readPosition >= 4) {
        std::memcpy(bytes, readBuffer + readPosition, 4);
        readPosition += size;
    } else {
        ReadBytes(bytes, size);
    }
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    // For size 2, the bytes 34 12 AA BB (hex) assemble to 0xBBAA1234 and the mask leaves 0x1234.
    // Size 4 is taken apart because shifting a 32-bit value by 32 is undefined.
    return size == 4 ? value : value & ((1u << (8 * size)) - 1);
}

// Appends to out without clearing it, so callers empty the text first. The NUL is consumed but not
// stored.
void Lexer::ReadTerminatedText(zkStr& out) {
    for (;;) {
        if (readPosition >= readEnd && !FillReadBuffer()) {
            BinaryError("unexpected end of binary token file");
        }
        const uint8_t* start = readBuffer + readPosition;
        const void* terminator = std::memchr(start, '\0', static_cast<size_t>(readEnd - readPosition));
        const int end = terminator != nullptr ? static_cast<int>(static_cast<const uint8_t*>(terminator) - readBuffer)
                                              : readEnd;
        // Without a terminator the whole rest of the buffer is text, and the loop goes on after a
        // refill.
        zkTokenText::Append(out, reinterpret_cast<const char*>(start), end - readPosition);
        if (terminator != nullptr) {
            readPosition = end + 1;
            return;
        }
        readPosition = end;
    }
}

bool Lexer::ReadToken(zkToken* token) {
    if (textLexer != nullptr) {
        return textLexer->ReadToken(token);
    }
    // UnreadToken moved the offset back, and lastTokenSize still describes the same token, so this
    // restores the offset exactly.
    if (tokenAvailable) {
        *token = pushedToken;
        tokenAvailable = false;
        offset += lastTokenSize + 1;
        return true;
    }
    // Most tokens start inside the buffer: the end of the file is looked
    // for only when it is used up.
    uint8_t header;
    if (readPosition < readEnd) {
        header = readBuffer[readPosition++];
    } else if (EndOfFile()) {
        return false;
    } else {
        // EndOfFile has just ruled out the end, so ReadByte refills the buffer and returns its
        // first byte.
        header = ReadByte();
    }
    switch (header & KIND_MASK) {
        case KIND_STRING:
        case KIND_LITERAL:
        case KIND_NAME:
            DecodeText(token, header);
            break;
        case KIND_NUMBER:
            DecodeNumber(token, header);
            break;
        case KIND_PUNCTUATION:
        case KIND_PUNCTUATION_ODD:
            DecodePunctuation(token, header);
            break;
        default:
            BinaryError("invalid token header 0x%02x", header);
    }
    // The extra 1 is the header byte: a name of 5 inline bytes moves the offset by 6.
    offset += lastTokenSize + 1;
    return true;
}

// The text is read straight into the token; a NUL among inline bytes stays
// part of it, as the writer stored it.
void Lexer::DecodeText(zkToken* token, uint8_t header) {
    // Relies on the three text kinds being numbered one below their token types; changing either
    // numbering breaks this.
    token->type = (header & KIND_MASK) + 1;
    // Length 0 in the header does not mean an empty text but says that a NUL-terminated text
    // follows, which may itself be empty.
    const int inlineLength = header >> LENGTH_SHIFT;
    if (inlineLength > 0) {
        ReadBytes(zkTokenText::Room(token->text, inlineLength + 1), inlineLength);
        zkTokenText::SetLength(token->text, inlineLength);
        lastTokenSize = inlineLength;
    } else {
        zkTokenText::Clear(token->text);
        ReadTerminatedText(token->text);
        // Counts the terminator, which takes a byte in the twin but is not part of the text.
        lastTokenSize = token->text.Length() + 1;
    }
    // For strings, literals and names the subtype carries the text length.
    token->subtype = token->text.Length();
}

void Lexer::DecodeNumber(zkToken* token, uint8_t header) {
    const int numberKind = (header >> NUMBER_KIND_SHIFT) & NUMBER_KIND_MASK;
    // The size code sits in the topmost bits of the byte, so the shift alone isolates it.
    const int sizeCode = header >> NUMBER_SIZE_SHIFT;
    const bool known = sizeCode < PAYLOAD_SIZE_CODES && (numberKind == NUMBER_SIGNED || numberKind == NUMBER_UNSIGNED ||
                                                         numberKind == NUMBER_SINGLE || numberKind == NUMBER_DOUBLE);
    // Must come before the table lookup below, which a larger size code would overrun.
    if (!known) {
        BinaryError("invalid number header 0x%02x", header);
    }
    const int size = PAYLOAD_SIZES[sizeCode];
    const uint32_t raw = ReadPayload(size);
    token->type = TokenType_Number;
    lastTokenSize = size;

    char* const text = zkTokenText::Room(token->text, NUMBER_TEXT_SIZE);
    char* end;
    if (numberKind == NUMBER_SIGNED || numberKind == NUMBER_UNSIGNED) {
        uint32_t value = raw;
        // Only two-byte signed payloads need widening: 0xFFFE becomes -2. A one-byte payload is
        // read as 0 to 255, so 0xC8 is 200, and four bytes already carry their sign.
        if (numberKind == NUMBER_SIGNED && size == 2) {
            value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw)));
        }
        token->intValue = value;
        token->floatValue = static_cast<double>(value);
        if (numberKind == NUMBER_SIGNED) {
            end = PrintInteger(text, static_cast<int32_t>(value));
            token->subtype = SUBTYPE_SIGNED;
        } else {
            // The unsigned value widens to 64 bits without a sign, so 0xFFFFFFFF prints as
            // 4294967295.
            end = PrintInteger(text, value);
            token->subtype = SUBTYPE_UNSIGNED;
        }
    } else {
        // Every payload form holds a single-precision value exactly.
        float value;
        // Short payloads hold whole numbers, one byte unsigned and two bytes signed; only the
        // four-byte form holds the float's own bits.
        if (size == 1) {
            value = static_cast<float>(raw);
        } else if (size == 2) {
            value = static_cast<float>(static_cast<int16_t>(raw));
        } else {
            value = FloatFromBits(raw);
        }
        token->floatValue = static_cast<double>(value);
        token->intValue = zkToken::TruncateToInt32(token->floatValue);
        end = PrintFixed(text, value);
        // Single and double differ only in the subtype given to the token; both are decoded from
        // the same single-precision payload.
        token->subtype = numberKind == NUMBER_SINGLE ? SUBTYPE_SINGLE : SUBTYPE_DOUBLE;
    }
    zkTokenText::SetLength(token->text, static_cast<int>(end - text));
}

// Punctuation from the code table gets the default table's identifier, so
// type checks by identifier work on twins as on text.
void Lexer::DecodePunctuation(zkToken* token, uint8_t header) {
    const int index = PunctuationIndex(header);
    token->type = TokenType_Punctuation;
    // This index marks a text outside the code table. The subtype is then the text's length and
    // not an identifier from the table.
    if (index == PUNCTUATION_TEXT_FOLLOWS) {
        token->text = "";
        ReadTerminatedText(token->text);
        token->subtype = token->text.Length();
        lastTokenSize = token->text.Length() + 1;
        return;
    }
    if (index >= PUNCTUATION_CODE_COUNT) {
        BinaryError("invalid punctuation header 0x%02x", header);
    }
    const PunctuationText& text = PUNCTUATION_TEXTS[index];
    // Copies all four bytes whatever the length; the padding after a shorter text is cut off by
    // SetLength.
    std::memcpy(zkTokenText::Room(token->text, PUNCTUATION_BYTES), text.bytes.data(), PUNCTUATION_BYTES);
    zkTokenText::SetLength(token->text, text.length);
    token->subtype = PUNCTUATION_CODES[index].ident;
    // The header alone carries the punctuation, so the offset moves by just 1.
    lastTokenSize = 0;
}

// --- reading operations ---

bool Lexer::ReadTokenOnLine(zkToken* token) {
    if (textLexer != nullptr) {
        return textLexer->ReadTokenOnLine(token);
    }
    // The decoder keeps no line numbers, so on a twin this is a plain ReadToken, and false means
    // the end of the twin.
    return ReadToken(token);
}

void Lexer::UnreadToken(const zkToken* token) {
    if (textLexer != nullptr) {
        textLexer->UnreadToken(token);
        return;
    }
    // There is one slot, so a second token given back before the next read is fatal.
    if (tokenAvailable) {
        zkLib::common->FatalError("Lexer::unreadToken, unread token twice\n");
    }
    pushedToken = *token;
    // Subtracts the size of the last token read, so the token given back has to be that one.
    offset -= lastTokenSize + 1;
    tokenAvailable = true;
}

bool Lexer::CheckTokenString(const char* text) {
    if (textLexer != nullptr) {
        return textLexer->CheckTokenString(text);
    }
    zkToken token;
    // At the end of the twin there is nothing to give back, and the caller sees the same false as
    // for a mismatch.
    if (!ReadToken(&token)) {
        return false;
    }
    if (token == text) {
        return true;
    }
    UnreadToken(&token);
    return false;
}

bool Lexer::ExpectTokenString(const char* text) {
    if (textLexer != nullptr) {
        return textLexer->ExpectTokenString(text);
    }
    zkToken token;
    // Unlike CheckTokenString, the end of the twin is an error here, and so is a different token,
    // which is not given back.
    if (!ReadToken(&token)) {
        BinaryError("couldn't find expected '%s'", text);
    }
    if (token != text) {
        BinaryError("expected '%s' but found '%s'", text, token.text.c_str());
    }
    return true;
}

bool Lexer::ExpectTokenType(int type, int subtype, zkToken* token) {
    if (textLexer != nullptr) {
        return textLexer->ExpectTokenType(type, subtype, token);
    }
    if (!ReadToken(token)) {
        BinaryError("couldn't read expected token");
    }
    if (token->type != type) {
        BinaryError("expected a %s but found '%s'", zkLexer::TypeWord(type), token->text.c_str());
    }
    if (token->type == TokenType_Number) {
        // Every bit asked for must be set in the token's subtype, while extra bits are accepted; a
        // subtype of 0 therefore accepts any number.
        if ((token->subtype & subtype) != subtype) {
            zkStr expected;
            zkLexer::DescribeNumberSubtype(subtype, expected);
            BinaryError("expected %s but found '%s'", expected.c_str(), token->text.c_str());
        }
    } else if (token->type == TokenType_Punctuation) {
        if (subtype < 0) {
            BinaryError("BUG: wrong punctuation subtype");
        }
        if (token->subtype != subtype) {
            BinaryError("expected '%s' but found '%s'", "", token->text.c_str());
        }
    }
    // For strings, literals and names only the type has been compared; their subtype argument is
    // ignored.
    return true;
}

int Lexer::ParseInt() {
    if (textLexer != nullptr) {
        return textLexer->ParseInt();
    }
    zkToken token;
    if (!ReadToken(&token)) {
        BinaryError("couldn't read expected integer");
    }
    // A minus sign arrives as a punctuation token of its own, so "-5" is two reads; after the sign
    // anything but an integer is an error.
    if (token.type == TokenType_Punctuation && token == "-") {
        ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token);
        return Negated(token.GetIntValue());
    }
    if (token.type != TokenType_Number || token.subtype == NumberFlag_Float) {
        BinaryError("expected integer value, found '%s'", token.text.c_str());
    }
    return token.GetIntValue();
}

// On a twin this behaves as the text lexer does without an error flag: the
// flag is neither cleared nor set, the end of the twin gives 0 without a
// message and a non-number warns. Only a text source uses the flag.
float Lexer::ParseFloat(bool* errorFlag) {
    if (textLexer != nullptr) {
        return textLexer->ParseFloat(errorFlag);
    }
    zkToken token;
    if (!ReadToken(&token)) {
        return 0.0f;
    }
    if (token.type == TokenType_Punctuation && token == "-") {
        // Subtype 0 asks for no particular number form, so "-2" and "-2.5" both pass.
        ExpectTokenType(TokenType_Number, 0, &token);
        return -zkToken::ToSinglePrecision(token.GetFloatValue());
    }
    if (token.type != TokenType_Number) {
        // The unexpected token stays consumed: the next read continues after it.
        BinaryWarning("expected float value, found '%s'", token.text.c_str());
        return 0.0f;
    }
    return zkToken::ToSinglePrecision(token.GetFloatValue());
}

bool Lexer::Parse1DMatrix(int count, float* m) {
    // Passing this lexer lets the shared helper read through the operations above, so matrices
    // parse the same way from a twin and from text.
    return ParseParenthesisedFloats(*this, count, m);
}

bool Lexer::Parse2DMatrix(int rows, int columns, float* m) {
    return ParseParenthesisedRows(*this, rows, columns, m);
}

// The caller owns the returned lexer and must delete it. The settings only add to the flags passed
// in; they never clear one.
Lexer* CreateLexer(int flags) {
    // Works on unsigned bits because LexFlag_BinaryWrite is the top bit of the 32.
    uint32_t lexFlags = static_cast<uint32_t>(flags);
    if (zkLib::cvarSystem->GetBool("com_binaryRead")) {
        lexFlags |= LexFlag_BinaryRead;
    }
    const int binaryWrite = zkLib::cvarSystem->GetInteger("com_binaryWrite");
    // Any other value adds no write flag. The write flags take effect through the zkLexer that
    // receives them, so they do nothing while a twin is being read.
    if (binaryWrite == BINARY_WRITE_LITTLE_ENDIAN) {
        lexFlags |= LexFlag_BinaryWrite;
    } else if (binaryWrite == BINARY_WRITE_BIG_ENDIAN) {
        lexFlags |= LexFlag_BinaryWrite | LexFlag_BinaryBigEndian;
    }
    return new Lexer(static_cast<int>(lexFlags));
}
