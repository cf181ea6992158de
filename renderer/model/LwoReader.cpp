/*
 * Decodes the big-endian numbers, indices and padded strings of LightWave data, from a file or
 * from a block in memory. Both readers keep a sticky error mark: callers can read several fields
 * in a row and test once at the end, because reads after a failure give 0 or null. The file
 * reader's mark lasts until ResetCount, the buffer reader's for its whole life. Strings and byte
 * blocks come back as heap memory that the caller must free.
 */
#include "renderer/model/LwoReader.h"

#include <climits>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/memory/Heap.h"

namespace {

// The first byte of a VX index that announces the 4-byte form.
constexpr uint8_t VX_LONG_MARKER = 0xFF;
// Bytes a string scan reads from the file at a time.
constexpr int STRING_SCAN_STEP = 64;

// The bytes are copied rather than cast, so they may start at any address. Both readers take their
// floats through here, so both flush denormals.
float FloatFromBigEndian(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    BigEndianRevBytes(&value, sizeof(value), 1);
    return LwoFlushDenormal(value);
}

// A heap copy of `length` bytes with a terminator after them.
char* CopyTerminated(const uint8_t* bytes, long long length) {
    char* copy = static_cast<char*>(Mem_Alloc(static_cast<int>(length + 1)));
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    return copy;
}

}  // namespace

// Tests the exponent bits as an integer. They are all zero for denormals and for both zeros, so -0
// comes back as +0; 1.0 is 0x3F800000 and passes unchanged.
float LwoFlushDenormal(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const bool exponentZero = (bits & 0x7F800000u) == 0;
    return exponentZero ? 0.0f : value;
}

void* LwoClearedArray(long long count, long long elementSize) {
    // Dividing the limit avoids an overflow in the product. For 20-byte elements INT_MAX / 20
    // allows 107374182 of them. The element size must not be 0.
    if (count <= 0 || count > INT_MAX / elementSize) {
        return nullptr;
    }
    return Mem_ClearedAlloc(static_cast<int>(count * elementSize));
}

long long zkLwoReader::Tell() const {
    return file->Tell();
}

long long zkLwoReader::Remaining() const {
    return static_cast<long long>(file->Length()) - file->Tell();
}

// Skipped bytes are not added to count, so a caller that skips has to measure by position or add
// them itself.
bool zkLwoReader::Skip(long long length) {
    if (failed || length < 0 || length > Remaining() ||
        file->Seek(static_cast<long>(length), FS_SEEK_CUR) != 0) {
        failed = true;
        return false;
    }
    return true;
}

// A failed read clears the buffer, which is why U2, U4 and F4 can decode it without a check and
// still answer 0. The count grows only after a full read.
bool zkLwoReader::ReadExact(void* buffer, int length) {
    if (failed) {
        std::memset(buffer, 0, static_cast<size_t>(length));
        return false;
    }
    const int got = file->Read(buffer, length);
    if (got != length) {
        std::memset(buffer, 0, static_cast<size_t>(length));
        failed = true;
        return false;
    }
    count += length;
    return true;
}

uint8_t zkLwoReader::U1() {
    if (failed) {
        return 0;
    }
    uint8_t value = 0;
    const int got = file->Read(&value, 1);
    if (got < 0) {
        failed = true;
        return 0;
    }
    // A byte missing at the end of the file reads as 0 and still counts.
    count += 1;
    return got == 1 ? value : 0;
}

uint16_t zkLwoReader::U2() {
    uint8_t bytes[2];
    ReadExact(bytes, 2);
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t zkLwoReader::U4() {
    // Each byte is widened to unsigned before the shift, as a top byte of 0x80 or more would not
    // fit a signed int.
    uint8_t bytes[4];
    ReadExact(bytes, 4);
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

float zkLwoReader::F4() {
    uint8_t bytes[4];
    ReadExact(bytes, 4);
    return FloatFromBigEndian(bytes);
}

// The 2-byte form reaches 0xFEFF, since a first byte of 0xFF marks the long form: 00 2A gives 42,
// FF 01 00 00 gives 65536.
int zkLwoReader::VX() {
    const uint8_t first = U1();
    if (first == VX_LONG_MARKER) {
        const int high = U1();
        const int middle = U1();
        const int low = U1();
        return (high << 16) | (middle << 8) | low;
    }
    return (first << 8) | U1();
}

// Null stands for an empty string as well as for a failure; Failed() tells them apart.
char* zkLwoReader::S0() {
    if (failed) {
        return nullptr;
    }
    const long long start = Tell();
    // Find the terminator, then read the padded string in one go.
    long long length = 0;
    bool terminated = false;
    uint8_t scan[STRING_SCAN_STEP];
    while (!terminated) {
        const int got = file->Read(scan, STRING_SCAN_STEP);
        if (got <= 0) {
            break;
        }
        const void* zero = std::memchr(scan, 0, static_cast<size_t>(got));
        if (zero != nullptr) {
            length += static_cast<const uint8_t*>(zero) - scan;
            terminated = true;
        } else {
            length += got;
        }
    }
    // The seek comes first in the test, so the scan is undone even when no terminator was found.
    if (file->Seek(static_cast<long>(start), FS_SEEK_SET) != 0 || !terminated) {
        failed = true;
        return nullptr;
    }
    // Gives 4 for 3 characters, 6 for 4 and 2 for none.
    const long long padded = (length + 2) & ~1LL;  // terminator, then to even
    if (length == 0) {
        Skip(2);
        count += failed ? 0 : 2;
        return nullptr;
    }
    char* text = static_cast<char*>(Bytes(padded));
    if (text != nullptr) {
        text[length] = '\0';
    }
    return text;
}

void* zkLwoReader::Bytes(long long length) {
    if (failed || length < 0 || length > Remaining()) {
        failed = true;
        return nullptr;
    }
    if (length == 0) {
        return nullptr;
    }
    void* block = Mem_Alloc(static_cast<int>(length));
    if (!ReadExact(block, static_cast<int>(length))) {
        Mem_Free(block);
        return nullptr;
    }
    return block;
}

char* zkLwoReader::Text(long long length) {
    uint8_t* bytes = static_cast<uint8_t*>(Bytes(length));
    // Bytes gives null for length 0 too; that case yields a one-byte heap string here, so null
    // from Text means failure.
    if (bytes == nullptr) {
        return failed ? nullptr : CopyTerminated(reinterpret_cast<const uint8_t*>(""), 0);
    }
    char* text = CopyTerminated(bytes, length);
    Mem_Free(bytes);
    return text;
}

// Only checks and marks; the caller moves the position. After one overrun even a request that
// would fit is refused.
bool zkLwoBufferReader::Take(int length) {
    if (overrun || Remaining() < length) {
        overrun = true;
        return false;
    }
    return true;
}

uint16_t zkLwoBufferReader::U2() {
    if (!Take(2)) {
        return 0;
    }
    const uint16_t value = static_cast<uint16_t>((data[position] << 8) | data[position + 1]);
    position += 2;
    return value;
}

uint32_t zkLwoBufferReader::U4() {
    if (!Take(4)) {
        return 0;
    }
    const uint8_t* bytes = data + position;
    position += 4;
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

float zkLwoBufferReader::F4() {
    if (!Take(4)) {
        return 0.0f;
    }
    const float value = FloatFromBigEndian(data + position);
    position += 4;
    return value;
}

int zkLwoBufferReader::VX() {
    if (!Take(2)) {
        return 0;
    }
    if (data[position] != VX_LONG_MARKER) {
        return U2();
    }
    // The marker byte is still unread here, so the long form needs all four bytes, and bytes[0] is
    // left out of the result.
    if (!Take(4)) {
        return 0;
    }
    const uint8_t* bytes = data + position;
    position += 4;
    return (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

char* zkLwoBufferReader::S0() {
    if (!Take(1)) {
        return nullptr;
    }
    const uint8_t* start = data + position;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(Remaining()));
    const long long length = zero != nullptr ? static_cast<const uint8_t*>(zero) - start : Remaining();
    const long long padded = (length + 2) & ~1LL;
    // Clamped, as the padding may lie beyond the buffer. With 3 bytes left and no terminator,
    // length is 3 and padded 4: the position goes to size, and the fourth byte of the cleared copy
    // ends the string.
    position = padded < Remaining() ? position + padded : size;
    if (length == 0) {
        return nullptr;
    }
    // The copy holds the padded length, like strings read from the file.
    char* text = static_cast<char*>(Mem_ClearedAlloc(static_cast<int>(padded)));
    std::memcpy(text, start, static_cast<size_t>(length));
    return text;
}
