#ifndef FRAMEWORK_FILES_PACK_H
#define FRAMEWORK_FILES_PACK_H

// Pack files: zip archives with the extension .pk4 holding the game's data.
// Loading a pack reads its central directory once: every member name is
// lower-cased, hashed into 1024 buckets and kept with the position of its
// central-directory record, so a lookup hashes the wanted name once and
// compares only one chain, and an opened member is reached without a scan.
//
// The pack checksum identifies a pack's contents to pure servers: the MD4
// fold of the CRC-32 values of all non-empty members in directory order.
// It ignores file and member names and compression methods, but not order.

#include <cstdint>

#include "baselib/text/Str.h"
#include "framework/files/Unzip.h"

class zkFile;
class zkFile_InZip;
struct zkAddonDef;

// Whether a pack holds the game code's "binary.conf"; worked out on first need.
enum zkPackCodeFlag : int32_t {
    PACK_CODE_UNKNOWN = 0,  // not looked up yet
    PACK_CODE_PRESENT = 1,  // the pack holds "binary.conf"
    PACK_CODE_ABSENT = 2,   // it does not
};

// How a pack takes part in a pure server's list; worked out on first need.
enum zkPackPureStatus : int32_t {
    PACK_PURE_UNKNOWN = 0,          // not computed yet
    PACK_PURE_WHEN_REFERENCED = 1,  // listed only when a file of it was read
    PACK_PURE_ALWAYS = 2,           // always listed
    PACK_PURE_NEVER = 3,            // never listed; searched even while pure
};

struct zkPackEntry {
    zkStr name;                   // path inside the archive, lower case, '/' separators
    int position = 0;             // offset of the member's central-directory record
    zkPackEntry* next = nullptr;  // next entry of the same bucket
};

class zkPack {
public:
    static constexpr int HASH_SIZE = 1024;

    zkPack() = default;
    // Closes the archive and frees the entry table.
    ~zkPack();

    zkPack(const zkPack&) = delete;
    zkPack& operator=(const zkPack&) = delete;

    zkStr osPath;                                // the pack's OS path as loaded
    zkZipHandle handle = nullptr;                // keeps the parsed directory; members reopen it
    int checksum = 0;                            // pack checksum (see above)
    int entryCount = 0;                          // entries the end record declares
    int length = 0;                              // size of the pack file when loaded (at most INT_MAX)
    bool referenced = false;                     // a file was read from it
    zkPackCodeFlag codeFlag = PACK_CODE_UNKNOWN;
    bool addon = false;                          // it holds "addon.conf" at its root
    bool addonSearch = false;                    // the addon is searched
    zkAddonDef* addonDef = nullptr;              // the parsed "addon.conf", or null; owned by the pack
    zkPackPureStatus pureStatus = PACK_PURE_UNKNOWN;
    bool newDownload = false;                    // added while running
    // Fetched from a server during this run, also when mounted again after
    // a restart: its GUIs run no console text.
    bool fromServer = false;
    zkPackEntry* hashTable[HASH_SIZE] = {};      // bucket heads
    zkPackEntry* entries = nullptr;              // entryCount entries; storage of the chains
};

// The bucket (0-1023) of a name: lower-cased bytes before the first '.',
// '\' counted as '/', each weighted by its index + 119.
int HashPackFileName(const char* name);

// Loads the pack at an OS path; null, silently, when the file cannot be
// opened, is not a regular file or is not a readable archive. A damaged
// directory record ends the table early: the pack keeps the entries read so
// far. Members whose declared sizes or offset the pack cannot hold are left
// out of the lookup with one warning naming the pack.
zkPack* LoadPack(const char* osPath);

// The entry named relativePath (compared with FilenameCompare), or null.
// Names that fail IsValidRelativePath are never found; of entries with the
// same name the later one in the directory wins.
const zkPackEntry* FindPackEntry(const zkPack& pack, const char* relativePath);

// Opens a member for reading through its own reader handle. Null when the
// member cannot be read (its local header disagrees with the directory, its
// sizes are unusable or its method is unknown), so it counts as not found.
// A deflated member declaring far more than its compressed size is inflated
// once first: one that falls short is warned about and not opened, so no
// reader allocates the size it declares.
// A pack whose file cannot be reopened is a fatal error.
zkFile_InZip* OpenPackMember(const zkPack& pack, const zkPackEntry& entry, const char* relativePath);

// The MD4 fold of a whole file's bytes; a short read is fatal.
int GetFileChecksum(zkFile* file);

#endif
