/*
 * Puts a C stream behind the zkFile interface. Read and Write loop until the whole request is done
 * or a second attempt moves nothing, and the positioning and flushing methods hand over to the C
 * library. The mode given at construction decides which directions are allowed; using another is a
 * fatal error. Write also advances size, the value Length reports, while reading and seeking leave
 * it alone.
 */
#include "framework/files/File_Permanent.h"

#include <sys/stat.h>

#include "framework/FileSystem.h"

namespace {

// OS reads go in pieces of at most this size so the loading bar moves.
constexpr int READ_CHUNK_SIZE = 65536;

}  // namespace

zkFile_Permanent::zkFile_Permanent(const char* name, const char* fullPath, FILE* handle, int mode, int size,
                                   bool flushAfterWrite)
    : name(name), fullPath(fullPath), mode(mode), size(size), handle(handle), flushAfterWrite(flushAfterWrite) {}

zkFile_Permanent::~zkFile_Permanent() {
    if (handle != nullptr) {
        // fclose also writes out what the stream still buffers, so destroying the object completes
        // writes that were not flushed.
        std::fclose(handle);
    }
}

int zkFile_Permanent::Read(void* buffer, int length) {
    if ((mode & FILE_MODE_READ) == 0) {
        zkLib::FatalError("zkFile_Permanent::Read: %s not opened in read mode", name.c_str());
    }
    if (handle == nullptr) {
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    int remaining = length;
    // Set by the first empty fread and not cleared again, so one call tolerates a single empty
    // attempt however many chunks it reads.
    bool retried = false;
    while (remaining > 0) {
        const int chunk = remaining < READ_CHUNK_SIZE ? remaining : READ_CHUNK_SIZE;
        const int got = static_cast<int>(std::fread(out, 1, static_cast<size_t>(chunk), handle));
        zkLib::fileSystem->AddToReadCount(got);
        // With 40 bytes left in the file, a request for 100 gets those 40, then two empty reads,
        // and returns 40.
        if (got == 0) {
            if (retried) {
                return length - remaining;
            }
            retried = true;
        }
        out += got;
        remaining -= got;
    }
    return length;
}

int zkFile_Permanent::Write(const void* buffer, int length) {
    if ((mode & FILE_MODE_WRITE) == 0) {
        zkLib::FatalError("zkFile_Permanent::Write: %s not opened in write mode", name.c_str());
    }
    const char* in = static_cast<const char*>(buffer);
    int remaining = length;
    bool retried = false;
    while (remaining > 0) {
        const int written = static_cast<int>(std::fwrite(in, 1, static_cast<size_t>(remaining), handle));
        if (written == 0) {
            if (retried) {
                zkLib::Printf("zkFile_Permanent::Write: 0 bytes written to %s\n", name.c_str());
                // The 0 reports that the request was not completed; pieces accepted before the
                // failure stay in the stream and in size.
                return 0;
            }
            retried = true;
        }
        in += written;
        remaining -= written;
        size += written;
    }
    if (flushAfterWrite) {
        std::fflush(handle);
    }
    return length;
}

long long zkFile_Permanent::Timestamp() {
    struct stat status;
    // fstat asks through the open descriptor, so the time belongs to the file that was opened,
    // even if its path has since been given to another one.
    if (handle == nullptr || fstat(fileno(handle), &status) != 0) {
        return 0;
    }
    return static_cast<long long>(status.st_mtime);
}

int zkFile_Permanent::Tell() {
    return static_cast<int>(std::ftell(handle));
}

void zkFile_Permanent::ForceFlush() {
    std::setvbuf(handle, nullptr, _IONBF, 0);
}

void zkFile_Permanent::Flush() {
    std::fflush(handle);
}

int zkFile_Permanent::Seek(long offset, zkFileSeekOrigin origin) {
    int whence;
    switch (origin) {
        case FS_SEEK_CUR:
            whence = SEEK_CUR;
            break;
        case FS_SEEK_END:
            // The interface counts backwards from the end, the C library forwards.
            offset = -offset;
            // An offset of 10 in a 100-byte file is now -10 and lands on byte 90; 0 lands on the
            // end.
            whence = SEEK_END;
            break;
        case FS_SEEK_SET:
            whence = SEEK_SET;
            break;
        default:
            zkLib::FatalError("zkFile_Permanent::Seek: bad origin for %s\n", name.c_str());
    }
    return std::fseek(handle, offset, whence);
}
