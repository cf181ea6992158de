#ifndef FRAMEWORK_FILES_FILE_INZIP_H
#define FRAMEWORK_FILES_FILE_INZIP_H

// zkFile_InZip: a member of a pack, read through a zip reader handle of its
// own (so several members of one pack can be read at once). Compressed data
// cannot be positioned directly: seeking to the start or from the end
// reopens the member and re-reads up to the target, so pack readers should
// read sequentially. Made only by the file system (OpenPackMember).

#include "baselib/file/File.h"
#include "baselib/text/Str.h"
#include "framework/files/Unzip.h"

class zkFile_InZip : public zkFile {
public:
    // Takes over handle, which must have the member open.
    zkFile_InZip(const char* name, const char* fullPath, uint32_t entryPosition, int size, zkZipHandle handle);
    ~zkFile_InZip() override;

    zkFile_InZip(const zkFile_InZip&) = delete;
    zkFile_InZip& operator=(const zkFile_InZip&) = delete;

    const char* GetName() override { return name.c_str(); }
    const char* GetFullPath() override { return fullPath.c_str(); }
    // Reads in 64 KiB chunks; a short chunk ends the read. A reader error
    // before any byte arrived is returned as it is (negative).
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    int Length() override { return size; }
    long long Timestamp() override { return 0; }
    // Uncompressed bytes read so far, or ZIP_BAD_ARGUMENT without an open member.
    int Tell() override;
    void ForceFlush() override;
    void Flush() override;
    // From the current position only forwards (a negative offset fails).
    int Seek(long offset, zkFileSeekOrigin origin) override;

private:
    // Skips count bytes by reading them; 0 when all arrived, else -1.
    int Skip(long count);

    zkStr name;                // the relative path
    zkStr fullPath;            // pack file name + "/" + relative path
    uint32_t entryPosition;    // the member's central-directory record, for reopening
    int size;                  // uncompressed size
    zkZipHandle handle;        // owned
};

#endif
