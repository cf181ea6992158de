#ifndef FRAMEWORK_FILES_UNZIP_H
#define FRAMEWORK_FILES_UNZIP_H

// The zip reader behind pack files: single-volume archives whose members are
// stored or deflated (zlib's raw inflate, zlib's CRC-32). It is the only code
// that touches archive bytes, and archives come from other people, so every
// count, size and offset read from them is treated as untrusted: offsets are
// computed in 64 bits, sizes of 2 GiB and more or larger than the archive
// could hold are refused, and a member's reading always ends. Archives are
// opened only when they are regular files.
//
// Two features the file system relies on:
// - ZipReopen gives a second handle on an open archive that copies the
//   parsed central-directory state but owns its own stdio stream, so every
//   member being read has its own stream and several members of one pack can
//   be read at once without seeking each other's stream;
// - the position of an entry's central-directory record can be taken and set
//   again, so a member is reopened from a stored position without a scan.
//
// Calling order for a member: ZipReopen (or the loading handle),
// ZipSetEntryPosition, ZipOpenCurrentEntry, ZipReadCurrentEntry...,
// ZipCloseCurrentEntry (or ZipClose, which closes the member too).
// Nothing here prints; every operation answers a zkZipResult.

#include <cstdint>

enum zkZipResult {
    ZIP_OK = 0,
    ZIP_ERRNO = -1,             // a stdio seek or read failed
    ZIP_END_OF_LIST = -100,     // no entry after the current one (also: no read buffer)
    ZIP_BAD_ARGUMENT = -102,    // null handle, no current entry or no open member
    ZIP_BAD_ZIP_FILE = -103,    // a signature, consistency, size or method check failed
    ZIP_OUT_OF_MEMORY = -104,   // the heap ends the program instead, so never returned
    ZIP_CRC_ERROR = -105,       // a member read to its end does not match its CRC-32
};

struct zkZipGlobalInfo {
    uint32_t entryCount;     // entries declared by the end record
    uint32_t commentLength;  // bytes of the archive comment
};

// The DOS date-time word broken down.
struct zkZipDate {
    uint32_t seconds;  // 0-58, even
    uint32_t minutes;
    uint32_t hours;
    uint32_t day;      // 1-31
    uint32_t month;    // 0-11
    uint32_t year;     // from 1980
};

// One central-directory record, every field widened to 32 bits, in record order.
// The compression methods members are read with; others are refused.
constexpr uint32_t ZIP_METHOD_STORED = 0;
constexpr uint32_t ZIP_METHOD_DEFLATED = 8;

struct zkZipEntryInfo {
    uint32_t versionMadeBy;
    uint32_t versionNeeded;
    uint32_t flags;
    uint32_t method;             // 0 stored, 8 deflate; others are refused when opened
    uint32_t dosDate;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint32_t nameLength;
    uint32_t extraLength;
    uint32_t commentLength;
    uint32_t diskNumberStart;
    uint32_t internalAttributes;
    uint32_t externalAttributes;
    zkZipDate date;
};

struct zkZipArchive;
using zkZipHandle = zkZipArchive*;

// Opens and checks the archive; no entry is current yet. Null when the file
// cannot be opened or its end record is missing or inconsistent.
zkZipHandle ZipOpen(const char* osPath);
// A new handle on the same archive (the path must name it) with its own
// stream, a copy of the parsed state and no open member. Null when the file
// cannot be opened.
zkZipHandle ZipReopen(const char* osPath, zkZipHandle handle);
// Closes an open member, the stream, and frees the handle.
int ZipClose(zkZipHandle handle);
int ZipGetGlobalInfo(zkZipHandle handle, zkZipGlobalInfo* info);

int ZipGoToFirstEntry(zkZipHandle handle);
// ZIP_END_OF_LIST after the last entry; the current entry stays as it was.
int ZipGoToNextEntry(zkZipHandle handle);
// Reads the current record again and fills what is asked for (null skips).
// Texts longer than their buffer are cut to size - 1 characters; the name is
// always terminated, the comment when it fits.
int ZipGetCurrentEntryInfo(zkZipHandle handle, zkZipEntryInfo* info, char* name, uint32_t nameSize,
                           void* extra, uint32_t extraSize, char* comment, uint32_t commentSize);
// The current record's offset inside the archive (not counting bytes before it).
int ZipGetEntryPosition(zkZipHandle handle, uint32_t* position);
// Whether the current entry's declared local-header offset and sizes are
// possible in this archive: header, name and compressed data end inside the
// file, and the uncompressed size is at most what the data can yield (the
// same for stored data, 1032 times it for deflate). ZipOpenCurrentEntry
// refuses an entry that fails this; false without a valid current entry.
bool ZipCurrentEntryFitsArchive(zkZipHandle handle);
// Makes the record at that offset current; the entry is valid only when it
// could be read. The entry index is not changed. Always ZIP_OK for a handle.
int ZipSetEntryPosition(zkZipHandle handle, uint32_t position);

// Checks the local header against the central directory and prepares
// reading the current member.
int ZipOpenCurrentEntry(zkZipHandle handle);
// Bytes delivered (0 at the member's end), or a negative zkZipResult or zlib code.
int ZipReadCurrentEntry(zkZipHandle handle, void* buffer, uint32_t length);
// Uncompressed bytes delivered so far, or ZIP_BAD_ARGUMENT without an open member.
int ZipTellCurrentEntry(zkZipHandle handle);
// ZIP_CRC_ERROR when the member was read to its end and its CRC-32 differs;
// a member closed early is not checked.
int ZipCloseCurrentEntry(zkZipHandle handle);

#endif
