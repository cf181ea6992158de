#ifndef BASELIB_FILE_FILE_H
#define BASELIB_FILE_FILE_H

// zkFile: the stream interface of the whole system. OS files, pack members,
// memory buffers, bit-message views, compressors and demo files are all
// zkFile objects, and both deliverables call them by slot, so the order of
// the virtual operations below is binding: never reorder, insert or remove
// one (the slot numbers are checked by a test).
//
// Implementations supply the raw operations (Read, Write, Seek, ...). The
// typed operations and the text output are written once here on top of Read
// and Write; no implementation overrides them, so a value has the same bytes
// whatever stream carries it. Binary values are little-endian; floats are
// IEEE single precision stored as their four bytes.

#include <cstdarg>

#include "baselib/core/Lib.h"

class zkStr;
class zkVec2;
class zkVec3;
class zkVec4;
class zkVec5;
class zkVec6;
class zkMat3;

// Open-mode bits of the file classes.
enum zkFileMode {
    FILE_MODE_READ = 1,    // the stream can be read
    FILE_MODE_WRITE = 2,   // the stream can be written
    FILE_MODE_APPEND = 4,  // writes go to the end of an existing OS file
};

// Where Seek counts from. The numbering is the system's own, not the C
// library's SEEK_ values.
enum zkFileSeekOrigin {
    FS_SEEK_CUR = 0,  // from the current position
    FS_SEEK_END = 1,  // backwards from the end: the target is length - offset
    FS_SEEK_SET = 2,  // from the start
};

class zkFile {
public:
    // Largest text Printf and VPrintf write; longer text is cut.
    static constexpr int MAX_PRINT_CHARS = 4094;
    // Buffer WriteFloatString formats into.
    static constexpr int FLOAT_STRING_BUFFER_SIZE = 4096;

    virtual ~zkFile() = default;                                          // 0

    // "" unless the implementation has a name.
    virtual const char* GetName();                                        // 1
    // The file's full OS path; the lexer keeps it as the source name of its messages.
    virtual const char* GetFullPath();                                    // 2
    // Bytes read; fewer at the end of the file. The base form is a fatal error.
    virtual int Read(void* buffer, int length);                           // 3
    // Bytes written. The base form is a fatal error.
    virtual int Write(const void* buffer, int length);                    // 4
    virtual int Length();                                                 // 5
    // Modification time; 0 when the stream has none.
    virtual long long Timestamp();                                        // 6
    virtual int Tell();                                                   // 7
    virtual void ForceFlush();                                            // 8
    virtual void Flush();                                                 // 9
    // 0 on success, -1 on failure (the base form always fails).
    virtual int Seek(long offset, zkFileSeekOrigin origin);               // 10
    // Seek(0, FS_SEEK_SET).
    virtual void Rewind();                                                // 11
    // Formats at most 4094 characters, writes every "\n" as "\r\n" with one Write.
    virtual int Printf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);      // 12
    // Formats at most 4094 characters and writes them unchanged.
    virtual int VPrintf(const char* fmt, va_list args);                   // 13
    // Formats with FS_WriteFloatString (floats without trailing zeros) and writes.
    virtual int WriteFloatString(const char* fmt, ...);                   // 14

    // The typed reads return what their one Read returned, so a short read
    // shows as a result below the value's size.
    virtual int ReadInt(int& value);                                      // 15
    virtual int ReadUnsignedInt(unsigned int& value);                     // 16
    virtual int ReadShort(short& value);                                  // 17
    virtual int ReadUnsignedShort(unsigned short& value);                 // 18
    virtual int ReadChar(char& value);                                    // 19
    virtual int ReadUnsignedChar(unsigned char& value);                   // 20
    virtual int ReadFloat(float& value);                                  // 21
    // One byte; any non-zero value is true.
    virtual int ReadBool(bool& value);                                    // 22
    // An int length, then that many characters. Returns the characters read
    // (the length bytes are not counted); a negative length returns 0 and
    // leaves the string alone.
    virtual int ReadString(zkStr& string);                                // 23
    virtual int ReadVec2(zkVec2& vec);                                    // 24
    virtual int ReadVec3(zkVec3& vec);                                    // 25
    virtual int ReadVec4(zkVec4& vec);                                    // 26
    virtual int ReadVec5(zkVec5& vec);                                    // 27
    virtual int ReadVec6(zkVec6& vec);                                    // 28
    // Nine floats, row after row.
    virtual int ReadMat3(zkMat3& mat);                                    // 29

    virtual int WriteInt(int value);                                      // 30
    virtual int WriteUnsignedInt(unsigned int value);                     // 31
    virtual int WriteShort(short value);                                  // 32
    virtual int WriteUnsignedShort(unsigned short value);                 // 33
    virtual int WriteChar(char value);                                    // 34
    virtual int WriteUnsignedChar(unsigned char value);                   // 35
    virtual int WriteFloat(float value);                                  // 36
    // The byte 0 or 1.
    virtual int WriteBool(bool value);                                    // 37
    // strlen as an int, then the characters without a terminator; returns
    // what the character Write returned.
    virtual int WriteString(const char* string);                          // 38
    virtual int WriteVec2(const zkVec2& vec);                             // 39
    virtual int WriteVec3(const zkVec3& vec);                             // 40
    virtual int WriteVec4(const zkVec4& vec);                             // 41
    virtual int WriteVec5(const zkVec5& vec);                             // 42
    virtual int WriteVec6(const zkVec6& vec);                             // 43
    virtual int WriteMat3(const zkMat3& mat);                             // 44

    // Placeholders that keep the slot count; they do nothing.
    virtual void ReservedVoid45();                                        // 45
    virtual void ReservedVoid46();                                        // 46

private:
    int ReadFloats(float* values, int count);
    int WriteFloats(const float* values, int count);
};

// Formats like snprintf into buffer (at most size - 1 characters, always
// terminated) but writes a float given with a bare conversion ("%f", "%g",
// ...) as "%1.10f" with its trailing zeros and then its trailing point
// removed, so 2.0 becomes 2 and 0.5 stays 0.5. Conversions with flags, width
// or precision go to the C formatter unchanged. Only %%, e E f g G, d i o u
// x X, c and s are accepted; the two-character escapes \\ \n \t \v written
// in the format text are expanded. Anything else is a recoverable error.
// Returns the characters written.
int FS_WriteFloatString(char* buffer, int size, const char* fmt, va_list args);

#endif
