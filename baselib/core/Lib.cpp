/*
 * Holds the facade's static state and fills the byte-order table with swapping, identity and
 * sixtet routines that suit a little-endian machine; the free functions at the end call through
 * that table. Error, FatalError and Warning format into a stack buffer and hand over finished
 * text, while Printf passes its arguments on unformatted. InitByteOrder has to run before any
 * conversion, because the table's entries are null until then.
 */
#include "baselib/core/Lib.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/Common.h"

zkSys* zkLib::sys = nullptr;
zkCommon* zkLib::common = nullptr;
zkCVarSystem* zkLib::cvarSystem = nullptr;
zkFileSystem* zkLib::fileSystem = nullptr;
zkByteOrderTable zkLib::byteOrder = {};
int zkLib::baseFrameNumber = 0;

namespace {

// vsnprintf already cuts at size - 1 and terminates, which is the library's rule.
void FormatMessage(char (&buffer)[zkLib::MESSAGE_BUFFER_SIZE], const char* fmt, va_list args) {
    // The buffer comes in as a reference to an array, so sizeof gives 1024; with a plain pointer
    // parameter it would give the size of a pointer.
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
}

int16_t SwapInt16(int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    // The unsigned copy makes the right shift bring in zeros, and the narrowing cast drops what
    // the left shift pushed above bit 15: 0x1234 becomes 0x3412.
    return static_cast<int16_t>(static_cast<uint16_t>((v >> 8) | (v << 8)));
}

int16_t SameInt16(int16_t value) {
    return value;
}

int32_t SwapInt32(int32_t value) {
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}

int32_t SameInt32(int32_t value) {
    return value;
}

float SwapFloat(float value) {
    uint32_t bits;
    // The bits travel through memcpy because reading a float through an integer pointer would
    // break the language's aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    bits = __builtin_bswap32(bits);
    std::memcpy(&value, &bits, sizeof(bits));
    return value;
}

float SameFloat(float value) {
    return value;
}

void RevBytes(void* buffer, int elementSize, int elementCount) {
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (int e = 0; e < elementCount; e++) {
        uint8_t* element = bytes + static_cast<size_t>(e) * static_cast<size_t>(elementSize);
        // Swaps from both ends towards the middle, so four bytes exchange 0 with 3 and 1 with 2,
        // the middle byte of an odd size stays, and one-byte elements are left alone.
        for (int lo = 0, hi = elementSize - 1; lo < hi; lo++, hi--) {
            const uint8_t t = element[lo];
            element[lo] = element[hi];
            element[hi] = t;
        }
    }
}

void NoRevBytes(void*, int, int) {
}

void NoBitField(void*, int) {
}

// Takes the lowest byte first and cuts each group from the top bits down: 0x030201 gives 0, 16, 8,
// 3.
void SplitSixtets(uint8_t* out, int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b0 = static_cast<uint8_t>(v & 0xFF);
    const uint8_t b1 = static_cast<uint8_t>((v >> 8) & 0xFF);
    const uint8_t b2 = static_cast<uint8_t>((v >> 16) & 0xFF);
    out[0] = static_cast<uint8_t>(b0 >> 2);
    out[1] = static_cast<uint8_t>(((b0 & 3) << 4) | (b1 >> 4));
    out[2] = static_cast<uint8_t>(((b1 & 15) << 2) | (b2 >> 6));
    out[3] = static_cast<uint8_t>(b2 & 63);
}

// Inverse of SplitSixtets: 0, 16, 8, 3 gives the bytes 1, 2, 3 and so 0x030201. The masks with 255
// drop the bits that belong to the neighbouring byte.
int JoinSixtets(const uint8_t* in) {
    const uint32_t b0 = ((in[0] << 2) | ((in[1] >> 4) & 3)) & 255;
    const uint32_t b1 = ((in[1] << 4) | ((in[2] >> 2) & 15)) & 255;
    const uint32_t b2 = ((in[2] << 6) | in[3]) & 255;
    return static_cast<int>(b0 | (b1 << 8) | (b2 << 16));
}

}  // namespace

void zkLib::InitByteOrder() {
    byteOrder.BigEndianInt16 = SwapInt16;
    byteOrder.LittleEndianInt16 = SameInt16;
    byteOrder.BigEndianInt32 = SwapInt32;
    byteOrder.LittleEndianInt32 = SameInt32;
    byteOrder.BigEndianFloat = SwapFloat;
    byteOrder.LittleEndianFloat = SameFloat;
    byteOrder.BigEndianRevBytes = RevBytes;
    byteOrder.LittleEndianRevBytes = NoRevBytes;
    byteOrder.LittleEndianBitField = NoBitField;
    byteOrder.IntToSixtets = SplitSixtets;
    byteOrder.SixtetsToInt = JoinSixtets;
}

void zkLib::Error(const char* fmt, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    // Passed as an argument to "%s", so that a percent sign in the finished text is not read as a
    // conversion a second time.
    common->Error("%s", text);
    std::abort();  // a host whose error returns breaks every caller's assumption
}

void zkLib::FatalError(const char* fmt, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    common->FatalError("%s", text);
    std::abort();
}

void zkLib::Warning(const char* fmt, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    FormatMessage(text, fmt, args);
    va_end(args);
    common->Warning("%s", text);
}

void zkLib::Printf(const char* fmt, ...) {
    if (common == nullptr) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    common->VPrintf(fmt, args);
    va_end(args);
}

float BigEndianFloat(float value) {
    return zkLib::byteOrder.BigEndianFloat(value);
}

void BigEndianRevBytes(void* buffer, int elementSize, int elementCount) {
    zkLib::byteOrder.BigEndianRevBytes(buffer, elementSize, elementCount);
}

void LittleEndianBitField(void* buffer, int size) {
    zkLib::byteOrder.LittleEndianBitField(buffer, size);
}
