#ifndef FRAMEWORK_FILES_FILE_PERMANENT_H
#define FRAMEWORK_FILES_FILE_PERMANENT_H

// zkFile_Permanent: a file of the operating system, read and written through
// a C runtime stream. Made only by the file system, which opens the stream,
// measures the size and decides whether every write is flushed.

#include <cstdio>

#include "baselib/file/File.h"
#include "baselib/text/Str.h"

class zkFile_Permanent : public zkFile {
public:
    // Takes over handle (null is allowed: reads then return 0).
    zkFile_Permanent(const char* name, const char* fullPath, FILE* handle, int mode, int size,
                     bool flushAfterWrite);
    ~zkFile_Permanent() override;

    zkFile_Permanent(const zkFile_Permanent&) = delete;
    zkFile_Permanent& operator=(const zkFile_Permanent&) = delete;

    const char* GetName() override { return name.c_str(); }
    const char* GetFullPath() override { return fullPath.c_str(); }
    // Reads in 64 KiB chunks; a chunk that brings nothing is tried once more.
    int Read(void* buffer, int length) override;
    // All or nothing: 0 after a part that could not be written twice.
    int Write(const void* buffer, int length) override;
    // Measured when opened for reading or appending, then grown by writes.
    int Length() override { return size; }
    long long Timestamp() override;
    int Tell() override;
    // Makes the stream unbuffered.
    void ForceFlush() override;
    void Flush() override;
    // Returns the C library's result (0 on success).
    int Seek(long offset, zkFileSeekOrigin origin) override;

private:
    zkStr name;              // the relative path, or the OS path of an explicit open
    zkStr fullPath;          // the OS path
    int mode;                // zkFileMode bits
    int size;                // bytes in the file as far as this object knows
    FILE* handle;            // owned
    bool flushAfterWrite;    // flush the stream after every complete write
};

#endif
