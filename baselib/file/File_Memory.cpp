/*
 * Reads and writes go through one position, current, inside the span that starts at data; size
 * marks the end of the data and allocated the end of the room. Ownership isn't stored: it follows
 * from allocated and maxSize, so the constructors and Clear must keep those two consistent. Write
 * asks Reserve for room before it copies, and a growing file may move to a new buffer there, so a
 * pointer from GetDataPtr doesn't outlive the next growth.
 */
#include "baselib/file/File_Memory.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "baselib/memory/Heap.h"

// Nothing is allocated until the first Write, so GetDataPtr returns null before that.
zkFile_Memory::zkFile_Memory(const char* name)
    : name(name), mode(FILE_MODE_WRITE), maxSize(0), data(nullptr), current(nullptr) {}

zkFile_Memory::zkFile_Memory(const char* name, int maxSize, char* buffer)
    : name(name), mode(FILE_MODE_WRITE), maxSize(maxSize), allocated(maxSize), data(buffer), current(buffer) {}

// allocated keeps its default of 0, which is why the destructor leaves these bytes alone.
zkFile_Memory::zkFile_Memory(const char* name, const char* buffer, int length)
    : name(name),
      mode(FILE_MODE_READ),
      maxSize(0),
      size(length),
      // A read view never writes through the pointer: Write needs the write bit.
      data(const_cast<char*>(buffer)),
      current(const_cast<char*>(buffer)) {}

zkFile_Memory::~zkFile_Memory() {
    if (OwnsBuffer()) {
        Mem_Free(data);
    }
}

int zkFile_Memory::Read(void* buffer, int length) {
    if ((mode & FILE_MODE_READ) == 0) {
        zkLib::FatalError("zkFile_Memory::Read: %s not opened in read mode", name.c_str());
    }
    // At the end of the data left is 0, so the read returns 0 rather than an error.
    const int left = static_cast<int>(data + size - current);
    if (length > left) {
        length = left;
    }
    if (length <= 0) {
        return 0;
    }
    std::memcpy(buffer, current, static_cast<size_t>(length));
    current += length;
    return length;
}

void zkFile_Memory::Reserve(int needed) {
    const int missing = needed - allocated;
    if (missing <= 0) {
        return;
    }
    // Raised before any member changes. With maxSize 8, seven bytes fit; an eighth needs 9 with
    // its 0 byte and ends here.
    if (maxSize != 0) {
        zkLib::Error("zkFile_Memory::Write: exceeded maximum size %d", maxSize);
    }
    // A need that is already a whole number of steps still gains one more step.
    // Growing by at least the current allocation keeps filling a large file
    // linear instead of copying the whole buffer every 16 kB.
    const int stepped = granularity - missing % granularity + missing;
    // Doubling applies only while the sum stays clear of int overflow. A first write of 100 bytes
    // needs 101 and allocates 16384; one byte beyond that adds 16384, the next growth 32768.
    const int increment = allocated <= INT_MAX / 2 - stepped ? std::max(stepped, allocated) : stepped;
    const int offset = static_cast<int>(current - data);
    char* grown = static_cast<char*>(Mem_Alloc(allocated + increment));
    if (size > 0) {
        std::memcpy(grown, data, static_cast<size_t>(size));
    }
    Mem_Free(data);
    data = grown;
    current = grown + offset;
    allocated += increment;
}

int zkFile_Memory::Write(const void* buffer, int length) {
    if ((mode & FILE_MODE_WRITE) == 0) {
        zkLib::FatalError("zkFile_Memory::Write: %s not opened in write mode", name.c_str());
    }
    if (length <= 0) {
        return 0;
    }
    const int offset = static_cast<int>(current - data);
    // The extra byte holds the terminator written below.
    Reserve(offset + length + 1);
    std::memcpy(current, buffer, static_cast<size_t>(length));
    current += length;
    // A write after a backwards seek overwrites; the data ends at the
    // farthest byte ever written.
    if (offset + length > size) {
        size = offset + length;
    }
    data[size] = '\0';
    return length;
}

int zkFile_Memory::Seek(long offset, zkFileSeekOrigin origin) {
    long target;
    switch (origin) {
        case FS_SEEK_CUR:
            target = static_cast<long>(current - data) + offset;
            break;
        case FS_SEEK_END:
            // The offset counts backwards from the end: 10 in a file of 100 bytes gives 90, while
            // -10 gives 110 and is clamped.
            target = static_cast<long>(size) - offset;
            break;
        case FS_SEEK_SET:
            target = offset;
            break;
        default:
            zkLib::FatalError("zkFile_Memory::Seek: bad origin for %s\n", name.c_str());
    }
    if (target < 0) {
        current = data;
        return -1;
    }
    if (target > size) {
        current = data + size;
        return -1;
    }
    current = data + target;
    return 0;
}

void zkFile_Memory::MakeReadOnly() {
    // Assigning the mode drops the write bit, so a later Write is fatal.
    mode = FILE_MODE_READ;
    Rewind();
}

void zkFile_Memory::Clear(bool freeBuffer) {
    size = 0;
    granularity = GRANULARITY;
    if (freeBuffer) {
        if (OwnsBuffer()) {
            Mem_Free(data);
        }
        // With allocated at 0, OwnsBuffer turns false and the destructor doesn't free the buffer
        // again.
        allocated = 0;
        data = nullptr;
        current = nullptr;
    } else {
        current = data;
    }
}
