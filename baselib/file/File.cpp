/*
 * Builds typed and text operations on two virtual calls, Read and Write, which are fatal here
 * until a derived class replaces them. Integers and floats pass through a byte-order conversion in
 * both directions, so the stored form does not depend on the host. Unsigned integers reuse the
 * signed calls, while vectors, the matrix and single floats share ReadFloats and WriteFloats.
 * Apart from ReadString, the typed reads pass on the byte count unchecked, so a caller must
 * compare it with the size it expected.
 */
#include "baselib/file/File.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/memory/Heap.h"
#include "baselib/text/Str.h"

namespace {

// ReadString reads a stored text in pieces of at most this size, so a
// length field from a damaged or hostile file costs memory only for the
// bytes that are really there.
constexpr int STRING_READ_CHUNK = 65536;

}  // namespace

// --- raw operations: the base forms ---

const char* zkFile::GetName() {
    return "";
}

const char* zkFile::GetFullPath() {
    return "";
}

int zkFile::Read(void*, int) {
    zkLib::FatalError("zkFile::Read: cannot read from zkFile");
}

int zkFile::Write(const void*, int) {
    zkLib::FatalError("zkFile::Write: cannot write to zkFile");
}

int zkFile::Length() {
    return 0;
}

long long zkFile::Timestamp() {
    return 0;
}

int zkFile::Tell() {
    return 0;
}

void zkFile::ForceFlush() {}

void zkFile::Flush() {}

int zkFile::Seek(long, zkFileSeekOrigin) {
    return -1;
}

// Dispatches through the virtual Seek, so a stream that overrides only Seek gets a matching Rewind
// as well.
void zkFile::Rewind() {
    Seek(0, FS_SEEK_SET);
}

void zkFile::ReservedVoid45() {}

void zkFile::ReservedVoid46() {}

// --- text output ---

int zkFile::Printf(const char* fmt, ...) {
    char text[MAX_PRINT_CHARS + 1];
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (written < 0) {
        return 0;
    }
    // Text files written by the engine use DOS line ends.
    zkStr converted(text);
    // The replacement comes after the cut, so more than MAX_PRINT_CHARS bytes can go out: "a\nb\n"
    // is 4 characters and is written as 6.
    converted.ReplaceAll("\n", "\r\n");
    return Write(converted.c_str(), converted.Length());
}

int zkFile::VPrintf(const char* fmt, va_list args) {
    char text[MAX_PRINT_CHARS + 1];
    const int written = std::vsnprintf(text, sizeof(text), fmt, args);
    if (written < 0) {
        return 0;
    }
    // vsnprintf returns the length the uncut text would have had. For 5000 characters the buffer
    // holds 4094, and passing 5000 on would make Write read past its end.
    return Write(text, written < MAX_PRINT_CHARS ? written : MAX_PRINT_CHARS);
}

int zkFile::WriteFloatString(const char* fmt, ...) {
    char text[FLOAT_STRING_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    int length;
    // va_end has to run on the exception path too, because each va_start needs its va_end in the
    // same function; the exception then continues to the caller.
    try {
        length = FS_WriteFloatString(text, sizeof(text), fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return Write(text, length);
}

// --- typed reads ---

int zkFile::ReadInt(int& value) {
    // Starting from zero gives value a defined result of 0 when Read delivers nothing, since it is
    // assigned whatever the outcome.
    int32_t stored = 0;
    const int result = Read(&stored, sizeof(stored));
    value = zkLib::byteOrder.LittleEndianInt32(stored);
    return result;
}

int zkFile::ReadUnsignedInt(unsigned int& value) {
    int signedValue = 0;
    const int result = ReadInt(signedValue);
    value = static_cast<unsigned int>(signedValue);
    return result;
}

int zkFile::ReadShort(short& value) {
    int16_t stored = 0;
    const int result = Read(&stored, sizeof(stored));
    value = zkLib::byteOrder.LittleEndianInt16(stored);
    return result;
}

int zkFile::ReadUnsignedShort(unsigned short& value) {
    short signedValue = 0;
    const int result = ReadShort(signedValue);
    value = static_cast<unsigned short>(signedValue);
    return result;
}

int zkFile::ReadChar(char& value) {
    return Read(&value, sizeof(value));
}

int zkFile::ReadUnsignedChar(unsigned char& value) {
    return Read(&value, sizeof(value));
}

int zkFile::ReadFloat(float& value) {
    return ReadFloats(&value, 1);
}

int zkFile::ReadBool(bool& value) {
    unsigned char stored = 0;
    const int result = ReadUnsignedChar(stored);
    value = stored != 0;
    return result;
}

int zkFile::ReadString(zkStr& string) {
    int length = 0;
    // An incomplete length field is treated like a negative one: the string keeps its old content.
    // A stored length of 0 also returns 0 but empties the string first, so the result alone does
    // not tell these cases apart.
    if (ReadInt(length) != static_cast<int>(sizeof(length)) || length < 0) {
        return 0;
    }
    string = "";
    if (length == 0) {
        return 0;
    }
    const int chunkSize = length < STRING_READ_CHUNK ? length : STRING_READ_CHUNK;
    char* chunk = static_cast<char*>(Mem_Alloc(chunkSize));
    int total = 0;
    // A length of 150000 is fetched as pieces of 65536, 65536 and 18928 bytes, all through the
    // same chunk.
    while (total < length) {
        const int wanted = length - total < chunkSize ? length - total : chunkSize;
        const int got = Read(chunk, wanted);
        if (got <= 0) {
            break;
        }
        // Grows by what has arrived, not by the stored length; the extra 1 leaves room for the
        // terminator.
        string.GrowBuffer(total + got + 1, true);
        // Appended byte by byte so that a stored 0 byte keeps its place.
        for (int i = 0; i < got; i++) {
            string += chunk[i];
        }
        total += got;
        // A piece shorter than requested is taken as the end of the data. What arrived stays in
        // the string and total reports its size.
        if (got < wanted) {
            break;
        }
    }
    Mem_Free(chunk);
    return total;
}

int zkFile::ReadVec2(zkVec2& vec) {
    return ReadFloats(vec.ToFloatPtr(), 2);
}

int zkFile::ReadVec3(zkVec3& vec) {
    return ReadFloats(vec.ToFloatPtr(), 3);
}

int zkFile::ReadVec4(zkVec4& vec) {
    return ReadFloats(vec.ToFloatPtr(), 4);
}

int zkFile::ReadVec5(zkVec5& vec) {
    return ReadFloats(vec.ToFloatPtr(), 5);
}

int zkFile::ReadVec6(zkVec6& vec) {
    return ReadFloats(vec.ToFloatPtr(), 6);
}

int zkFile::ReadMat3(zkMat3& mat) {
    return ReadFloats(mat.ToFloatPtr(), 9);
}

// Reads straight into the caller's storage and converts in place, without the zeroed temporary of
// ReadInt. After a short read the tail still derives from the caller's earlier contents, so the
// values count only when the result is count times 4.
int zkFile::ReadFloats(float* values, int count) {
    const int result = Read(values, count * static_cast<int>(sizeof(float)));
    for (int i = 0; i < count; i++) {
        values[i] = zkLib::byteOrder.LittleEndianFloat(values[i]);
    }
    return result;
}

// --- typed writes ---

int zkFile::WriteInt(int value) {
    const int32_t stored = zkLib::byteOrder.LittleEndianInt32(value);
    return Write(&stored, sizeof(stored));
}

// The cast keeps the bit pattern and ReadUnsignedInt reverses it: 4294967295 travels as -1.
int zkFile::WriteUnsignedInt(unsigned int value) {
    return WriteInt(static_cast<int>(value));
}

int zkFile::WriteShort(short value) {
    const int16_t stored = zkLib::byteOrder.LittleEndianInt16(value);
    return Write(&stored, sizeof(stored));
}

int zkFile::WriteUnsignedShort(unsigned short value) {
    return WriteShort(static_cast<short>(value));
}

int zkFile::WriteChar(char value) {
    return Write(&value, sizeof(value));
}

int zkFile::WriteUnsignedChar(unsigned char value) {
    return Write(&value, sizeof(value));
}

int zkFile::WriteFloat(float value) {
    return WriteFloats(&value, 1);
}

int zkFile::WriteBool(bool value) {
    return WriteUnsignedChar(value ? 1 : 0);
}

// The string must not be null, as strlen reads it. Text stops at its first 0 byte here, although
// ReadString would accept one inside.
int zkFile::WriteString(const char* string) {
    const int length = static_cast<int>(std::strlen(string));
    WriteInt(length);
    return Write(string, length);
}

int zkFile::WriteVec2(const zkVec2& vec) {
    return WriteFloats(vec.ToFloatPtr(), 2);
}

int zkFile::WriteVec3(const zkVec3& vec) {
    return WriteFloats(vec.ToFloatPtr(), 3);
}

int zkFile::WriteVec4(const zkVec4& vec) {
    return WriteFloats(vec.ToFloatPtr(), 4);
}

int zkFile::WriteVec5(const zkVec5& vec) {
    return WriteFloats(vec.ToFloatPtr(), 5);
}

int zkFile::WriteVec6(const zkVec6& vec) {
    return WriteFloats(vec.ToFloatPtr(), 6);
}

int zkFile::WriteMat3(const zkMat3& mat) {
    return WriteFloats(mat.ToFloatPtr(), 9);
}

int zkFile::WriteFloats(const float* values, int count) {
    // Room for the largest value written, the 3 × 3 matrix. count is not checked against it, so a
    // caller with more floats must raise it first.
    constexpr int MAX_FLOATS = 9;
    float stored[MAX_FLOATS];
    for (int i = 0; i < count; i++) {
        stored[i] = zkLib::byteOrder.LittleEndianFloat(values[i]);
    }
    return Write(stored, count * static_cast<int>(sizeof(float)));
}
