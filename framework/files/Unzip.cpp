#include "framework/files/Unzip.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <zlib.h>

#include "baselib/memory/Heap.h"
#include "framework/files/RegularFile.h"

namespace {

constexpr uint32_t END_RECORD_SIGNATURE = 0x06054b50;
constexpr uint32_t CENTRAL_RECORD_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;

// Fixed bytes before the name of a central record and of a local header.
constexpr uint32_t CENTRAL_RECORD_FIXED_SIZE = 46;
constexpr uint32_t LOCAL_HEADER_FIXED_SIZE = 30;

// The end record is searched in the last 65535 bytes of the file, in
// windows that overlap by the signature's length.
constexpr int64_t END_RECORD_SEARCH_LIMIT = 0xffff;
constexpr int64_t END_RECORD_SEARCH_STEP = 1024;
constexpr int END_RECORD_SIGNATURE_SIZE = 4;

// General-purpose flag: CRC and sizes follow the data (the local header may hold zeros).
constexpr uint32_t FLAG_DATA_DESCRIPTOR = 0x8;

// Compressed bytes read per refill of an open member.
constexpr uint32_t READ_BUFFER_SIZE = 65536;
// Members are read into int-sized buffers and files: larger sizes are refused.
constexpr uint32_t MAX_MEMBER_SIZE = 0x7fffffff;
// The most bytes deflate data can expand to per compressed byte: its
// longest match, 258 bytes, costs at least two bits (258 * 8 / 2 = 1032).
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
// Raw deflate data: no zlib header, 32 KiB window.
constexpr int RAW_DEFLATE_WINDOW_BITS = -MAX_WBITS;

}  // namespace

// The state of the member opened for reading.
struct zkZipOpenMember {
    uint8_t* readBuffer = nullptr;       // READ_BUFFER_SIZE bytes of compressed input
    z_stream stream = {};                // inflate state, or the stored copy's cursors
    bool streamInitialised = false;      // inflateInit2 succeeded
    uint64_t localExtraPosition = 0;     // archive offset of the local extra field
    uint32_t localExtraSize = 0;
    uint64_t dataPosition = 0;           // archive offset of the first compressed byte
    bool dataStarted = false;            // the stream was positioned on the data
    uint32_t crc = 0;                    // running CRC-32 of what was delivered
    uint32_t expectedCrc = 0;            // from the central directory
    uint32_t compressedLeft = 0;         // compressed bytes not read from the file yet
    uint32_t uncompressedLeft = 0;       // bytes not delivered yet
    uint32_t delivered = 0;              // bytes delivered so far
    uint32_t method = ZIP_METHOD_STORED;
};

struct zkZipArchive {
    FILE* file = nullptr;
    int64_t fileLength = 0;              // measured when the archive was opened
    zkZipGlobalInfo global = {};
    int64_t bytesBefore = 0;             // bytes in front of the archive (a loader stub)
    uint32_t entryIndex = 0;
    uint32_t entryOffset = 0;            // archive offset of the current central record
    bool entryValid = false;
    int64_t endRecordPosition = 0;
    uint32_t centralSize = 0;
    uint32_t centralOffset = 0;
    zkZipEntryInfo entry = {};
    uint32_t localHeaderOffset = 0;
    zkZipOpenMember* member = nullptr;
};

namespace {

// --- little-endian field reads ---

bool ReadBytes(FILE* file, void* out, size_t count) {
    return std::fread(out, 1, count, file) == count;
}

bool ReadU16(FILE* file, uint32_t& value) {
    uint8_t bytes[2];
    if (!ReadBytes(file, bytes, 2)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
    return true;
}

bool ReadU32(FILE* file, uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadBytes(file, bytes, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool SeekTo(FILE* file, int64_t position) {
    return position >= 0 && fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool Skip(FILE* file, uint32_t count) {
    return count == 0 || fseeko(file, static_cast<off_t>(count), SEEK_CUR) == 0;
}

template <class T>
T* NewOnHeap() {
    return new (Mem_Alloc(sizeof(T))) T();
}

template <class T>
void DeleteOnHeap(T* object) {
    object->~T();
    Mem_Free(object);
}

// --- the end record ---

bool IsEndRecordSignature(const uint8_t* bytes) {
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return value == END_RECORD_SIGNATURE;
}

// The file offset of the end record, or 0 when there is none. A signature at
// offset 0 does not count: no archive can precede its own end record.
int64_t ZipFindEndRecord(FILE* file, int64_t fileSize) {
    const int64_t limit = fileSize < END_RECORD_SEARCH_LIMIT ? fileSize : END_RECORD_SEARCH_LIMIT;
    uint8_t window[END_RECORD_SEARCH_STEP + END_RECORD_SIGNATURE_SIZE];
    int64_t covered = END_RECORD_SIGNATURE_SIZE;
    while (covered < limit) {
        covered = covered + END_RECORD_SEARCH_STEP > limit ? limit : covered + END_RECORD_SEARCH_STEP;
        const int64_t windowStart = fileSize - covered;
        const int64_t available = fileSize - windowStart;
        const int64_t windowSize = available < static_cast<int64_t>(sizeof(window)) ? available : sizeof(window);
        if (!SeekTo(file, windowStart) || !ReadBytes(file, window, static_cast<size_t>(windowSize))) {
            return 0;
        }
        for (int64_t i = windowSize - END_RECORD_SIGNATURE_SIZE; i >= 0; i--) {
            if (IsEndRecordSignature(window + i) && windowStart + i != 0) {
                return windowStart + i;
            }
        }
    }
    return 0;
}

// Reads the end record into the handle; false when it is unreadable or
// describes anything this reader does not handle.
bool ReadEndRecord(FILE* file, int64_t position, zkZipArchive& archive) {
    uint32_t signature;
    uint32_t diskNumber;
    uint32_t centralDisk;
    uint32_t entriesOnDisk;
    uint32_t comment;
    if (!SeekTo(file, position) || !ReadU32(file, signature) || !ReadU16(file, diskNumber) ||
        !ReadU16(file, centralDisk) || !ReadU16(file, entriesOnDisk) || !ReadU16(file, archive.global.entryCount) ||
        !ReadU32(file, archive.centralSize) || !ReadU32(file, archive.centralOffset) || !ReadU16(file, comment)) {
        return false;
    }
    archive.global.commentLength = comment;
    if (diskNumber != 0 || centralDisk != 0 || entriesOnDisk != archive.global.entryCount) {
        return false;
    }
    // 64-bit sum: offset + size must not wrap past a bogus check.
    const int64_t centralEnd = static_cast<int64_t>(archive.centralOffset) + archive.centralSize;
    if (position < centralEnd) {
        return false;
    }
    // Every record takes at least its fixed bytes: a count the directory cannot hold is damage, refused before
    // anyone sizes a table by it.
    if (static_cast<uint64_t>(archive.global.entryCount) * CENTRAL_RECORD_FIXED_SIZE > archive.centralSize) {
        return false;
    }
    archive.endRecordPosition = position;
    archive.bytesBefore = position - centralEnd;
    return true;
}

// --- central-directory records ---

void BreakDownDate(zkZipEntryInfo& info) {
    const uint32_t date = info.dosDate >> 16;
    const uint32_t time = info.dosDate & 0xffff;
    info.date.seconds = 2 * (time & 0x1f);
    info.date.minutes = (time >> 5) & 0x3f;
    info.date.hours = (time >> 11) & 0x1f;
    info.date.day = date & 0x1f;
    info.date.month = ((date >> 5) & 0xf) - 1;
    info.date.year = ((date >> 9) & 0x7f) + 1980;
}

// Reads up to size - 1 bytes of a text of `length` bytes into out, skips the
// rest; `terminate` decides whether a text that did not fit is still ended.
bool ReadText(FILE* file, uint32_t length, char* out, uint32_t size, bool terminateWhenCut) {
    if (out == nullptr || size == 0) {
        return Skip(file, length);
    }
    const bool fits = length < size;
    const uint32_t kept = fits ? length : size - 1;
    if (!ReadBytes(file, out, kept) || !Skip(file, length - kept)) {
        return false;
    }
    if (fits || terminateWhenCut) {
        out[kept] = '\0';
    }
    return true;
}

bool ReadBlock(FILE* file, uint32_t length, void* out, uint32_t size) {
    if (out == nullptr || size == 0) {
        return Skip(file, length);
    }
    const uint32_t kept = length < size ? length : size;
    return ReadBytes(file, out, kept) && Skip(file, length - kept);
}

struct zkEntryRecordOutput {
    zkZipEntryInfo* info = nullptr;
    uint32_t* localHeaderOffset = nullptr;
    char* name = nullptr;
    uint32_t nameSize = 0;
    void* extra = nullptr;
    uint32_t extraSize = 0;
    char* comment = nullptr;
    uint32_t commentSize = 0;
};

int ZipReadEntryRecord(const zkZipArchive& archive, uint32_t offset, const zkEntryRecordOutput& out) {
    FILE* file = archive.file;
    if (!SeekTo(file, archive.bytesBefore + offset)) {
        return ZIP_ERRNO;
    }
    uint32_t signature;
    if (!ReadU32(file, signature)) {
        return ZIP_ERRNO;
    }
    const int result = signature == CENTRAL_RECORD_SIGNATURE ? ZIP_OK : ZIP_BAD_ZIP_FILE;

    zkZipEntryInfo info = {};
    uint32_t localOffset;
    if (!ReadU16(file, info.versionMadeBy) || !ReadU16(file, info.versionNeeded) || !ReadU16(file, info.flags) ||
        !ReadU16(file, info.method) || !ReadU32(file, info.dosDate) || !ReadU32(file, info.crc) ||
        !ReadU32(file, info.compressedSize) || !ReadU32(file, info.uncompressedSize) ||
        !ReadU16(file, info.nameLength) || !ReadU16(file, info.extraLength) || !ReadU16(file, info.commentLength) ||
        !ReadU16(file, info.diskNumberStart) || !ReadU16(file, info.internalAttributes) ||
        !ReadU32(file, info.externalAttributes) || !ReadU32(file, localOffset)) {
        return ZIP_ERRNO;
    }
    BreakDownDate(info);
    if (!ReadText(file, info.nameLength, out.name, out.nameSize, true) ||
        !ReadBlock(file, info.extraLength, out.extra, out.extraSize) ||
        !ReadText(file, info.commentLength, out.comment, out.commentSize, false)) {
        return ZIP_ERRNO;
    }
    if (out.info != nullptr) {
        *out.info = info;
    }
    if (out.localHeaderOffset != nullptr) {
        *out.localHeaderOffset = localOffset;
    }
    return result;
}

// Makes the record at offset the handle's current entry.
int ReadCurrentEntry(zkZipArchive& archive, uint32_t offset) {
    archive.entryOffset = offset;
    zkEntryRecordOutput out;
    out.info = &archive.entry;
    out.localHeaderOffset = &archive.localHeaderOffset;
    const int result = ZipReadEntryRecord(archive, offset, out);
    archive.entryValid = result == ZIP_OK;
    return result;
}

// --- members ---

// Compares the local header with the central directory and finds where the
// member's data starts: after the local name and the local extra field,
// which may differ in size from the central one.
int ZipCheckLocalHeader(const zkZipArchive& archive, zkZipOpenMember& member) {
    FILE* file = archive.file;
    const zkZipEntryInfo& entry = archive.entry;
    if (!SeekTo(file, archive.bytesBefore + archive.localHeaderOffset)) {
        return ZIP_ERRNO;
    }
    uint32_t signature, version, flags, method, dosDate, crc, compressedSize, uncompressedSize, nameLength, extraLength;
    if (!ReadU32(file, signature) || !ReadU16(file, version) || !ReadU16(file, flags) || !ReadU16(file, method) ||
        !ReadU32(file, dosDate) || !ReadU32(file, crc) || !ReadU32(file, compressedSize) ||
        !ReadU32(file, uncompressedSize) || !ReadU16(file, nameLength) || !ReadU16(file, extraLength)) {
        return ZIP_ERRNO;
    }
    if (signature != LOCAL_HEADER_SIGNATURE || method != entry.method ||
        (method != ZIP_METHOD_STORED && method != ZIP_METHOD_DEFLATED) || nameLength != entry.nameLength) {
        return ZIP_BAD_ZIP_FILE;
    }
    // With a data descriptor the local header may carry zeros; only this
    // comparison is relaxed by it.
    if ((flags & FLAG_DATA_DESCRIPTOR) == 0 &&
        (crc != entry.crc || compressedSize != entry.compressedSize || uncompressedSize != entry.uncompressedSize)) {
        return ZIP_BAD_ZIP_FILE;
    }
    member.localExtraPosition = static_cast<uint64_t>(archive.localHeaderOffset) + LOCAL_HEADER_FIXED_SIZE + nameLength;
    member.localExtraSize = extraLength;
    member.dataPosition = member.localExtraPosition + extraLength;
    return ZIP_OK;
}

// The current entry's local header, name and compressed data end inside the
// file, and its uncompressed size is no more than its data can yield. Sums
// are 64-bit: 32-bit fields near their maximum cannot wrap into a pass.
bool FitsArchive(const zkZipArchive& archive) {
    const zkZipEntryInfo& entry = archive.entry;
    const uint64_t dataEnd = static_cast<uint64_t>(archive.bytesBefore) + archive.localHeaderOffset +
                             LOCAL_HEADER_FIXED_SIZE + entry.nameLength + entry.compressedSize;
    if (dataEnd > static_cast<uint64_t>(archive.fileLength)) {
        return false;
    }
    const uint64_t ratio = entry.method == ZIP_METHOD_STORED ? 1 : MAX_DEFLATE_RATIO;
    return entry.uncompressedSize <= ratio * entry.compressedSize;
}

// Sizes a reader cannot hold or the archive cannot contain, or a stored
// member whose two sizes disagree (its reading could never finish), make
// the entry unreadable.
bool HasUsableSizes(const zkZipArchive& archive) {
    const zkZipEntryInfo& entry = archive.entry;
    if (entry.compressedSize > MAX_MEMBER_SIZE || entry.uncompressedSize > MAX_MEMBER_SIZE ||
        !FitsArchive(archive)) {
        return false;
    }
    return entry.method != ZIP_METHOD_STORED || entry.compressedSize == entry.uncompressedSize;
}

void FreeMember(zkZipOpenMember* member) {
    if (member->streamInitialised) {
        inflateEnd(&member->stream);
    }
    Mem_Free(member->readBuffer);
    DeleteOnHeap(member);
}

// Loads the next piece of compressed input; false when the file fails.
bool RefillInput(const zkZipArchive& archive, zkZipOpenMember& member) {
    const uint32_t chunk = member.compressedLeft < READ_BUFFER_SIZE ? member.compressedLeft : READ_BUFFER_SIZE;
    // Only the first refill positions the stream: afterwards it stands right
    // after the previous piece, as nobody else reads this member's stream.
    if (!member.dataStarted) {
        if (!SeekTo(archive.file, archive.bytesBefore + static_cast<int64_t>(member.dataPosition))) {
            return false;
        }
        member.dataStarted = true;
    }
    if (!ReadBytes(archive.file, member.readBuffer, chunk)) {
        return false;
    }
    member.compressedLeft -= chunk;
    member.stream.next_in = member.readBuffer;
    member.stream.avail_in = chunk;
    return true;
}

void CountDelivered(zkZipOpenMember& member, const uint8_t* bytes, uint32_t count) {
    member.crc = static_cast<uint32_t>(crc32(member.crc, bytes, count));
    member.uncompressedLeft -= count;
    member.delivered += count;
}

}  // namespace

// --- archive ---

zkZipHandle ZipOpen(const char* osPath) {
    FILE* file = OpenRegularFile(osPath, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    zkZipArchive found;
    found.fileLength = MeasureRegularFile(file);
    const int64_t endRecord = found.fileLength > 0 ? ZipFindEndRecord(file, found.fileLength) : 0;
    if (endRecord == 0 || !ReadEndRecord(file, endRecord, found)) {
        std::fclose(file);
        return nullptr;
    }
    zkZipArchive* archive = NewOnHeap<zkZipArchive>();
    *archive = found;
    archive->file = file;
    return archive;
}

zkZipHandle ZipReopen(const char* osPath, zkZipHandle handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    FILE* file = OpenRegularFile(osPath, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    zkZipArchive* archive = NewOnHeap<zkZipArchive>();
    *archive = *handle;
    archive->file = file;
    archive->member = nullptr;
    return archive;
}

int ZipClose(zkZipHandle handle) {
    if (handle == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    if (handle->member != nullptr) {
        ZipCloseCurrentEntry(handle);
    }
    std::fclose(handle->file);
    DeleteOnHeap(handle);
    return ZIP_OK;
}

int ZipGetGlobalInfo(zkZipHandle handle, zkZipGlobalInfo* info) {
    if (handle == nullptr || info == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    *info = handle->global;
    return ZIP_OK;
}

// --- entries ---

int ZipGoToFirstEntry(zkZipHandle handle) {
    if (handle == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    handle->entryIndex = 0;
    return ReadCurrentEntry(*handle, handle->centralOffset);
}

int ZipGoToNextEntry(zkZipHandle handle) {
    if (handle == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    if (!handle->entryValid || handle->entryIndex + 1 >= handle->global.entryCount) {
        return ZIP_END_OF_LIST;
    }
    const zkZipEntryInfo& entry = handle->entry;
    const uint32_t next =
        handle->entryOffset + CENTRAL_RECORD_FIXED_SIZE + entry.nameLength + entry.extraLength + entry.commentLength;
    handle->entryIndex++;
    return ReadCurrentEntry(*handle, next);
}

int ZipGetCurrentEntryInfo(zkZipHandle handle, zkZipEntryInfo* info, char* name, uint32_t nameSize, void* extra,
                           uint32_t extraSize, char* comment, uint32_t commentSize) {
    if (handle == nullptr || !handle->entryValid) {
        return ZIP_BAD_ARGUMENT;
    }
    zkEntryRecordOutput out;
    out.info = info;
    out.name = name;
    out.nameSize = nameSize;
    out.extra = extra;
    out.extraSize = extraSize;
    out.comment = comment;
    out.commentSize = commentSize;
    return ZipReadEntryRecord(*handle, handle->entryOffset, out);
}

int ZipGetEntryPosition(zkZipHandle handle, uint32_t* position) {
    if (handle == nullptr || position == nullptr || !handle->entryValid) {
        return ZIP_BAD_ARGUMENT;
    }
    *position = handle->entryOffset;
    return ZIP_OK;
}

bool ZipCurrentEntryFitsArchive(zkZipHandle handle) {
    return handle != nullptr && handle->entryValid && FitsArchive(*handle);
}

int ZipSetEntryPosition(zkZipHandle handle, uint32_t position) {
    if (handle == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    ReadCurrentEntry(*handle, position);
    return ZIP_OK;
}

// --- member reading ---

int ZipOpenCurrentEntry(zkZipHandle handle) {
    if (handle == nullptr || !handle->entryValid) {
        return ZIP_BAD_ARGUMENT;
    }
    if (handle->member != nullptr) {
        ZipCloseCurrentEntry(handle);
    }
    zkZipOpenMember* member = NewOnHeap<zkZipOpenMember>();
    if (!HasUsableSizes(*handle) || ZipCheckLocalHeader(*handle, *member) != ZIP_OK) {
        DeleteOnHeap(member);
        return ZIP_BAD_ZIP_FILE;
    }
    member->readBuffer = static_cast<uint8_t*>(Mem_Alloc(READ_BUFFER_SIZE));
    member->expectedCrc = handle->entry.crc;
    member->compressedLeft = handle->entry.compressedSize;
    member->uncompressedLeft = handle->entry.uncompressedSize;
    member->method = handle->entry.method;
    if (member->method == ZIP_METHOD_DEFLATED) {
        // A failed start leaves the stream empty; reads then answer zlib's error.
        member->streamInitialised = inflateInit2(&member->stream, RAW_DEFLATE_WINDOW_BITS) == Z_OK;
    }
    handle->member = member;
    return ZIP_OK;
}

int ZipReadCurrentEntry(zkZipHandle handle, void* buffer, uint32_t length) {
    if (handle == nullptr || handle->member == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    zkZipOpenMember& member = *handle->member;
    if (member.readBuffer == nullptr) {
        return ZIP_END_OF_LIST;
    }
    if (length > member.uncompressedLeft) {
        length = member.uncompressedLeft;
    }
    if (length == 0) {
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    while (delivered < length) {
        if (member.stream.avail_in == 0 && member.compressedLeft > 0 && !RefillInput(*handle, member)) {
            return ZIP_ERRNO;
        }
        if (member.method == ZIP_METHOD_STORED) {
            // Nothing left to copy: the data ended early, stop rather than spin.
            if (member.stream.avail_in == 0) {
                break;
            }
            const uint32_t wanted = length - delivered;
            const uint32_t count = wanted < member.stream.avail_in ? wanted : member.stream.avail_in;
            std::memcpy(out + delivered, member.stream.next_in, count);
            member.stream.next_in += count;
            member.stream.avail_in -= count;
            CountDelivered(member, out + delivered, count);
            delivered += count;
            continue;
        }
        member.stream.next_out = out + delivered;
        member.stream.avail_out = length - delivered;
        const int status = inflate(&member.stream, Z_SYNC_FLUSH);
        const uint32_t produced = static_cast<uint32_t>(member.stream.next_out - (out + delivered));
        CountDelivered(member, out + delivered, produced);
        delivered += produced;
        if (status == Z_STREAM_END) {
            break;
        }
        if (status != Z_OK) {
            return status;
        }
    }
    return static_cast<int>(delivered);
}

int ZipTellCurrentEntry(zkZipHandle handle) {
    if (handle == nullptr || handle->member == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    return static_cast<int>(handle->member->delivered);
}

int ZipCloseCurrentEntry(zkZipHandle handle) {
    if (handle == nullptr || handle->member == nullptr) {
        return ZIP_BAD_ARGUMENT;
    }
    zkZipOpenMember* member = handle->member;
    const bool readToEnd = member->uncompressedLeft == 0;
    const int result = readToEnd && member->crc != member->expectedCrc ? ZIP_CRC_ERROR : ZIP_OK;
    FreeMember(member);
    handle->member = nullptr;
    return result;
}
