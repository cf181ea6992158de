/*
 * Serves a pack member as a forward stream: Read pulls bytes from the reader handle, and Seek is
 * built on top of it, reopening the member where needed and letting Skip read and drop bytes up to
 * the target. The object keeps no position of its own; the handle's is the one that counts.
 * Writing and flushing are fatal errors.
 */
#include "framework/files/File_InZip.h"

#include "framework/FileSystem.h"

namespace {

// Pack reads go in pieces of at most this size so the loading bar moves.
constexpr int READ_CHUNK_SIZE = 65536;
// Seeking skips forward through this much scratch space at a time.
constexpr int SKIP_BUFFER_SIZE = 32768;

}  // namespace

zkFile_InZip::zkFile_InZip(const char* name, const char* fullPath, uint32_t entryPosition, int size,
                           zkZipHandle handle)
    : name(name), fullPath(fullPath), entryPosition(entryPosition), size(size), handle(handle) {}

zkFile_InZip::~zkFile_InZip() {
    ZipCloseCurrentEntry(handle);
    ZipClose(handle);
}

int zkFile_InZip::Read(void* buffer, int length) {
    char* out = static_cast<char*>(buffer);
    int total = 0;
    while (total < length) {
        const int wanted = length - total < READ_CHUNK_SIZE ? length - total : READ_CHUNK_SIZE;
        const int got = ZipReadCurrentEntry(handle, out + total, static_cast<uint32_t>(wanted));
        if (got < 1) {
            // Once some bytes have arrived, their count is returned in place of the reader's
            // result, so the caller sees a short read.
            return total == 0 ? got : total;
        }
        zkLib::fileSystem->AddToReadCount(got);
        total += got;
        if (got < wanted) {
            break;
        }
    }
    return total;
}

int zkFile_InZip::Write(const void*, int) {
    zkLib::FatalError("zkFile_InZip::Write: cannot write to the zipped file %s", name.c_str());
}

int zkFile_InZip::Tell() {
    return ZipTellCurrentEntry(handle);
}

void zkFile_InZip::ForceFlush() {
    zkLib::FatalError("zkFile_InZip::ForceFlush: cannot flush the zipped file %s", name.c_str());
}

void zkFile_InZip::Flush() {
    zkLib::FatalError("zkFile_InZip::Flush: cannot flush the zipped file %s", name.c_str());
}

int zkFile_InZip::Seek(long offset, zkFileSeekOrigin origin) {
    switch (origin) {
        case FS_SEEK_END:
            // The offset counts backwards from the end: 30 in a 100-byte member becomes position
            // 70, which is then reached from the start.
            offset = size - offset;
            [[fallthrough]];
        case FS_SEEK_SET:
            ZipSetEntryPosition(handle, entryPosition);
            ZipOpenCurrentEntry(handle);
            // A target at or before the start, such as 120 back from the end of 100 bytes, stops
            // at the first byte and counts as success.
            if (offset <= 0) {
                return 0;
            }
            [[fallthrough]];
        case FS_SEEK_CUR:
            return Skip(offset);
        default:
            zkLib::FatalError("zkFile_InZip::Seek: bad origin for %s\n", name.c_str());
    }
}

int zkFile_InZip::Skip(long count) {
    if (count < 0) {
        return -1;
    }
    char scratch[SKIP_BUFFER_SIZE];
    // A count of 70000 takes two full pieces and leaves 4464 for the last read. Skipped bytes pass
    // through Read, so they are added to the file system's read count too.
    while (count > SKIP_BUFFER_SIZE) {
        if (Read(scratch, SKIP_BUFFER_SIZE) != SKIP_BUFFER_SIZE) {
            return -1;
        }
        count -= SKIP_BUFFER_SIZE;
    }
    return Read(scratch, static_cast<int>(count)) == count ? 0 : -1;
}
