#ifndef BASELIB_FILE_FILE_MEMORY_H
#define BASELIB_FILE_FILE_MEMORY_H

// zkFile_Memory: a stream over a memory buffer. The engine builds read views
// over buffers it already holds (preloaded demos); the writing forms fill a
// buffer of their own that grows in 16384-byte steps, at least doubling, or
// a caller's buffer of fixed size. A written file is read back after
// MakeReadOnly. The data is always followed by a 0 byte inside the buffer,
// so a written text can be used as a C string.

#include "baselib/file/File.h"
#include "baselib/text/Str.h"

class zkFile_Memory : public zkFile {
public:
    static constexpr int GRANULARITY = 16384;

    // An empty file in write mode that allocates its own buffer.
    explicit zkFile_Memory(const char* name);
    // Write mode over the caller's buffer of maxSize bytes; the data can
    // take maxSize - 1 of them (the 0 byte after it takes one). The caller
    // keeps owning the buffer. The size comes before the buffer so that a
    // call meant for the read view below can never pick this form.
    zkFile_Memory(const char* name, int maxSize, char* buffer);
    // Read mode over the caller's length bytes; the caller keeps owning them.
    zkFile_Memory(const char* name, const char* buffer, int length);
    ~zkFile_Memory() override;

    zkFile_Memory(const zkFile_Memory&) = delete;
    zkFile_Memory& operator=(const zkFile_Memory&) = delete;

    const char* GetName() override { return name.c_str(); }
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    int Length() override { return size; }
    int Tell() override { return static_cast<int>(current - data); }
    // Clamps a target outside the data to its start or end and returns -1.
    int Seek(long offset, zkFileSeekOrigin origin) override;

    // Switches to read mode and rewinds.
    virtual void MakeReadOnly();
    // Empties the file. With freeBuffer the file's own buffer is released
    // and both pointers become null; a caller's buffer is never released.
    virtual void Clear(bool freeBuffer = true);

    // The data (size bytes followed by a 0 byte once something was written).
    const char* GetDataPtr() const { return data; }

private:
    bool OwnsBuffer() const { return allocated > 0 && maxSize == 0; }
    // Makes room for needed bytes from the start; beyond the maximum size it
    // is the recoverable error and nothing changes.
    void Reserve(int needed);

    zkStr name;                  // what GetName reports
    int mode;                    // zkFileMode bits
    int maxSize;                 // 0: the file grows its own buffer; else the caller's buffer size
    int size = 0;                // bytes of data
    int allocated = 0;           // bytes in the buffer (0 for a read view)
    int granularity = GRANULARITY;  // growth step
    char* data;                  // start of the buffer
    char* current;               // read/write position
};

#endif
