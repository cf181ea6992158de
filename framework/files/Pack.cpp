#include "framework/files/Pack.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/hash/MD4.h"
#include "baselib/memory/Heap.h"
#include "framework/files/AddonDef.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"
#include "framework/files/RegularFile.h"

namespace {

constexpr uint32_t PACK_HASH_WEIGHT = 119;
constexpr uint32_t PACK_HASH_MASK = zkPack::HASH_SIZE - 1;
// Member names are read into this buffer; longer names are cut.
constexpr uint32_t MAX_MEMBER_NAME = 2048;
constexpr const char* ADDON_CONFIG_NAME = "addon.conf";

// The size of the file at path, or -1 when it is not a regular file that
// can be opened.
int64_t MeasureFile(const char* osPath) {
    FILE* file = OpenRegularFile(osPath, "rb");
    if (file == nullptr) {
        return -1;
    }
    const int64_t length = MeasureRegularFile(file);
    std::fclose(file);
    return length;
}

void StoreLittleEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

// Lookups compare names with only the ASCII letters folded (FilenameCompare): lowering a byte above 127 too, as
// the case table does, would make a UTF-8 or Windows-1252 name differ from the very name it was packed with.
void LowerAsciiLetters(zkStr& name) {
    for (int i = 0; i < name.Length(); i++) {
        if (name[i] >= 'A' && name[i] <= 'Z') {
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
        }
    }
}

// Fills an entry from the walk's current record; false when the member is
// refused because its declared sizes or offset do not fit the pack (reading
// it would allocate, and wait for, data that is not there). A refused
// member keeps no name, so listings pass it over as lookups do.
bool StoreEntry(zkPack& pack, zkPackEntry& entry, const char* storedName) {
    const char* name = SkipLeadingCurrentFolders(storedName);
    uint32_t position = 0;
    ZipGetEntryPosition(pack.handle, &position);
    entry.position = static_cast<int>(position);
    if (!ZipCurrentEntryFitsArchive(pack.handle)) {
        return false;
    }
    entry.name = name;
    LowerAsciiLetters(entry.name);
    entry.name.ToForwardSlashes();
    // A name that could escape the data folders is kept out of the
    // buckets, so no lookup ever finds it.
    if (IsValidRelativePath(name)) {
        const int bucket = HashPackFileName(name);
        entry.next = pack.hashTable[bucket];
        pack.hashTable[bucket] = &entry;
    }
    return true;
}

// What the member reader does not read, counted per pack so that each
// gets one warning naming the pack and its first member of that kind.
struct unsupportedMembers_t {
    const char* what;
    int count = 0;
    zkStr first;
};
enum unsupportedKind_t { UNSUPPORTED_DEFLATE64, UNSUPPORTED_BZIP2, UNSUPPORTED_LZMA, UNSUPPORTED_METHOD,
                         UNSUPPORTED_ENCRYPTION, UNSUPPORTED_ZIP64, UNSUPPORTED_KINDS };
using unsupportedTable_t = unsupportedMembers_t[UNSUPPORTED_KINDS];

constexpr uint32_t ZIP_METHOD_DEFLATE64 = 9;
constexpr uint32_t ZIP_METHOD_BZIP2 = 12;
constexpr uint32_t ZIP_METHOD_LZMA = 14;
constexpr uint32_t ZIP_FLAG_ENCRYPTED = 0x1;
// A size of all ones defers to the zip64 extra field.
constexpr uint32_t ZIP64_SIZE_MARK = 0xFFFFFFFFu;

void NoteUnsupported(unsupportedTable_t& table, unsupportedKind_t kind, const char* name) {
    if (table[kind].count++ == 0) {
        table[kind].first = name;
    }
}

void NoteUnsupportedMember(unsupportedTable_t& table, const zkZipEntryInfo& info, const char* name) {
    if ((info.flags & ZIP_FLAG_ENCRYPTED) != 0) {
        NoteUnsupported(table, UNSUPPORTED_ENCRYPTION, name);
    }
    if (info.compressedSize == ZIP64_SIZE_MARK || info.uncompressedSize == ZIP64_SIZE_MARK) {
        NoteUnsupported(table, UNSUPPORTED_ZIP64, name);
    }
    switch (info.method) {
        case ZIP_METHOD_STORED:
        case ZIP_METHOD_DEFLATED:
            break;
        case ZIP_METHOD_DEFLATE64:
            NoteUnsupported(table, UNSUPPORTED_DEFLATE64, name);
            break;
        case ZIP_METHOD_BZIP2:
            NoteUnsupported(table, UNSUPPORTED_BZIP2, name);
            break;
        case ZIP_METHOD_LZMA:
            NoteUnsupported(table, UNSUPPORTED_LZMA, name);
            break;
        default:
            NoteUnsupported(table, UNSUPPORTED_METHOD, name);
            break;
    }
}

void WarnUnsupported(const unsupportedTable_t& table, const char* osPath) {
    for (const unsupportedMembers_t& kind : table) {
        if (kind.count > 0) {
            zkLib::Warning("pack %s: %d member(s) use %s, which is not supported, and cannot be read (first: %s)",
                           osPath, kind.count, kind.what, kind.first.c_str());
        }
    }
}

// Reads the directory into the entry table and returns how many entries
// contributed a CRC to crcs (4 bytes each); refused counts the members
// StoreEntry refused. Their CRCs still count: the checksum depends on the
// directory only, the same on every machine.
int ReadEntryTable(zkPack& pack, unsigned char* crcs, int& refused, unsupportedTable_t& unsupported) {
    int crcCount = 0;
    refused = 0;
    ZipGoToFirstEntry(pack.handle);
    for (int i = 0; i < pack.entryCount; i++) {
        zkZipEntryInfo info;
        char name[MAX_MEMBER_NAME];
        if (ZipGetCurrentEntryInfo(pack.handle, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != ZIP_OK) {
            break;
        }
        if (info.uncompressedSize > 0) {
            StoreLittleEndian(crcs + 4 * crcCount, info.crc);
            crcCount++;
        }
        NoteUnsupportedMember(unsupported, info, name);
        if (!StoreEntry(pack, pack.entries[i], name)) {
            refused++;
        }
        ZipGoToNextEntry(pack.handle);
    }
    return crcCount;
}

// A pack holding "addon.conf" at its root is an addon; its definition is
// parsed when the member has content. An empty or unreadable member, or one
// that fails to parse, leaves an addon without a definition.
void ReadAddonConfig(zkPack& pack) {
    const zkPackEntry* entry = FindPackEntry(pack, ADDON_CONFIG_NAME);
    if (entry == nullptr) {
        return;
    }
    pack.addon = true;
    zkFile_InZip* member = OpenPackMember(pack, *entry, ADDON_CONFIG_NAME);
    if (member == nullptr) {
        return;
    }
    // The declared size comes from the pack: the text and its terminating zero must fit the allocator's int.
    const int length = member->Length();
    if (length > 0 && length < INT_MAX) {
        char* text = static_cast<char*>(Mem_Alloc(length + 1));
        const int got = member->Read(text, length);
        if (got == length) {
            text[length] = '\0';
            pack.addonDef = ParseAddonDef(text, length);
        }
        Mem_Free(text);
    }
    delete member;
}

// Readers size their buffers by a member's declared size, and deflate data may declare up to 1032 bytes per
// compressed byte. A declaration past this ratio (and this size) is confirmed by inflating the member once
// before anyone allocates it, so what a pack makes a reader allocate follows the data it really holds.
constexpr uint64_t TRUSTED_INFLATE_RATIO = 16;
constexpr uint32_t TRUSTED_MEMBER_BYTES = 1 << 20;
constexpr uint32_t CONFIRM_CHUNK_BYTES = 1 << 16;

bool SizeNeedsConfirming(const zkZipEntryInfo& info) {
    return info.method == ZIP_METHOD_DEFLATED && info.uncompressedSize > TRUSTED_MEMBER_BYTES &&
           info.uncompressedSize > TRUSTED_INFLATE_RATIO * info.compressedSize;
}

// Reads the open member to its end: true when it delivers every byte it declares.
bool InflatesToDeclaredSize(zkZipHandle handle, uint32_t declared) {
    std::vector<unsigned char> scratch(CONFIRM_CHUNK_BYTES);
    uint32_t delivered = 0;
    int got = 0;
    while ((got = ZipReadCurrentEntry(handle, scratch.data(), CONFIRM_CHUNK_BYTES)) > 0) {
        delivered += static_cast<uint32_t>(got);
    }
    return delivered == declared;
}

// Inflates the open member once and opens it again at its first byte; false, with a warning when the data falls
// short of the declared size, when it cannot be read.
bool ConfirmDeclaredSize(const zkPack& pack, zkZipHandle handle, uint32_t position, uint32_t declared,
                         const char* relativePath) {
    if (!InflatesToDeclaredSize(handle, declared)) {
        zkLib::Warning("pack %s: %s holds less than the %u bytes it declares and cannot be read", pack.osPath.c_str(),
                       relativePath, declared);
        return false;
    }
    ZipSetEntryPosition(handle, position);
    return ZipOpenCurrentEntry(handle) == ZIP_OK;
}

}  // namespace

zkPack::~zkPack() {
    ZipClose(handle);
    delete[] entries;
    delete addonDef;
}

int HashPackFileName(const char* name) {
    uint32_t hash = 0;
    for (uint32_t i = 0; name[i] != '\0'; i++) {
        uint32_t ch = static_cast<uint32_t>(zkStr::CharToLower(static_cast<unsigned char>(name[i])));
        if (ch == '.') {
            break;
        }
        if (ch == '\\') {
            ch = '/';
        }
        hash += ch * (i + PACK_HASH_WEIGHT);
    }
    return static_cast<int>(hash & PACK_HASH_MASK);
}

zkPack* LoadPack(const char* osPath) {
    const int64_t length = MeasureFile(osPath);
    if (length < 0) {
        return nullptr;
    }
    zkZipHandle handle = ZipOpen(osPath);
    zkZipGlobalInfo global;
    if (handle == nullptr || ZipGetGlobalInfo(handle, &global) != ZIP_OK) {
        // A file named like a pack that does not read is a damaged or half-copied pack: say so, or a mod's
        // maps and definitions vanish without a word.
        zkLib::Warning("pack %s is not a zip archive that can be read; left out", osPath);
        ZipClose(handle);
        return nullptr;
    }
    zkPack* pack = new zkPack;
    pack->osPath = osPath;
    pack->handle = handle;
    pack->entryCount = static_cast<int>(global.entryCount);
    pack->length = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    pack->entries = new zkPackEntry[global.entryCount > 0 ? global.entryCount : 1];

    unsigned char* crcs = static_cast<unsigned char*>(Mem_Alloc(4 * static_cast<int>(global.entryCount)));
    int refused = 0;
    unsupportedTable_t unsupported = {{"Deflate64 compression", 0, ""}, {"bzip2 compression", 0, ""},
                                      {"LZMA compression", 0, ""},      {"another compression method", 0, ""},
                                      {"encryption", 0, ""},            {"zip64 sizes", 0, ""}};
    const int crcCount = ReadEntryTable(*pack, crcs, refused, unsupported);
    if (refused > 0) {
        zkLib::Warning("pack %s: %d member(s) declare more data than the pack holds and are left out", osPath,
                       refused);
    }
    WarnUnsupported(unsupported, osPath);
    pack->checksum = static_cast<int>(BlockChecksumMD4(crcs, 4 * crcCount));
    Mem_Free(crcs);

    ReadAddonConfig(*pack);
    return pack;
}

const zkPackEntry* FindPackEntry(const zkPack& pack, const char* relativePath) {
    if (!IsValidRelativePath(relativePath)) {
        return nullptr;
    }
    for (const zkPackEntry* entry = pack.hashTable[HashPackFileName(relativePath)]; entry != nullptr;
         entry = entry->next) {
        if (!FilenameCompare(entry->name.c_str(), relativePath)) {
            return entry;
        }
    }
    return nullptr;
}

zkFile_InZip* OpenPackMember(const zkPack& pack, const zkPackEntry& entry, const char* relativePath) {
    zkZipHandle handle = ZipReopen(pack.osPath.c_str(), pack.handle);
    if (handle == nullptr) {
        zkLib::FatalError("Couldn't reopen %s", pack.osPath.c_str());
    }
    const uint32_t position = static_cast<uint32_t>(entry.position);
    zkZipEntryInfo info;
    ZipSetEntryPosition(handle, position);
    if (ZipGetCurrentEntryInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != ZIP_OK ||
        ZipOpenCurrentEntry(handle) != ZIP_OK) {
        ZipClose(handle);
        return nullptr;
    }
    if (SizeNeedsConfirming(info) &&
        !ConfirmDeclaredSize(pack, handle, position, info.uncompressedSize, relativePath)) {
        ZipClose(handle);
        return nullptr;
    }
    zkStr fullPath = pack.osPath;
    fullPath += "/";
    fullPath += relativePath;
    return new zkFile_InZip(relativePath, fullPath.c_str(), position, static_cast<int>(info.uncompressedSize),
                            handle);
}

int GetFileChecksum(zkFile* file) {
    // Read a buffer at a time: the game module is checksummed at every start, and a debug build of it is
    // larger than a hundred megabytes.
    constexpr int BUFFER_BYTES = 1 << 20;
    file->Seek(0, FS_SEEK_END);
    const int length = file->Tell();
    file->Seek(0, FS_SEEK_SET);
    std::vector<unsigned char> buffer(static_cast<size_t>(std::clamp(length, 1, BUFFER_BYTES)));
    zkStreamChecksumMD4 checksum;
    bool complete = length >= 0;
    for (int done = 0; complete && done < length;) {
        const int piece = std::min(length - done, BUFFER_BYTES);
        complete = file->Read(buffer.data(), piece) == piece;
        if (complete) {
            checksum.Add(buffer.data(), piece);
        }
        done += piece;
    }
    if (!complete) {
        zkLib::FatalError("Short read in zkFileSystemLocal::GetFileChecksum()\n");
    }
    return static_cast<int>(checksum.Folded());
}
