/*
 * Reads and writes demo files: a plain header and scheme number, then data that passes through a
 * compressor. Opening in either direction first closes what was open, then sets up the file, the
 * optional log and the compressor. Strings travel in full the first time and as a table index
 * after that; both sides number them by order of arrival, so reads must follow the sequence of the
 * writes.
 */
#include "framework/files/DemoFile.h"

#include <cstring>

#include "baselib/file/File_Memory.h"
#include "baselib/memory/Heap.h"
#include "framework/CVar.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/files/Compressor.h"

namespace {

constexpr const char* READ_LOG_NAME = "demoread.log";
constexpr const char* WRITE_LOG_NAME = "demowrite.log";
// A record kind read at the end of the content is zeroed in the buffer.
constexpr int END_RECORD_KIND_SIZE = 4;
// What a failed index read leaves: outside every table.
constexpr int UNREADABLE_INDEX = -2;

}  // namespace

zkCVar com_logDemos("com_logDemos", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_STATIC,
                    "Write demo.log with debug information in it");
zkCVar com_compressDemos("com_compressDemos", "1", CVAR_INTEGER | CVAR_SYSTEM | CVAR_STATIC | CVAR_ARCHIVE,
                         "Compression scheme for demo files\n"
                         "0: None    (Fast, large files)\n"
                         "1: LZW     (Fast to compress, Fast to decompress, medium/small files)\n"
                         "2: LZSS    (Slow to compress, Fast to decompress, small files)\n"
                         "3: Huffman (Fast to compress, Slow to decompress, medium files)\n"
                         "See also: The 'CompressDemo' command");
zkCVar com_preloadDemos("com_preloadDemos", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_STATIC | CVAR_ARCHIVE,
                        "Load the whole demo in to RAM before running it");

zkDemoFile::zkDemoFile() {
    strings.SetGranularity(STRING_TABLE_GRANULARITY);
}

zkDemoFile::~zkDemoFile() {
    Close();
}

const char* zkDemoFile::GetName() {
    return file != nullptr ? file->GetName() : "";
}

const char* zkDemoFile::GetFullPath() {
    return file != nullptr ? file->GetFullPath() : "";
}

// A number without a case of its own gets LZW, so a scheme from a header or the variable yields a
// compressor whatever its value. Close deletes it.
zkCompressor* zkDemoFile::AllocCompressor(int scheme) {
    switch (scheme) {
    case DEMO_COMPRESS_NONE:
        return zkCompressor::AllocNoCompression();
    case DEMO_COMPRESS_LZSS:
        return zkCompressor::AllocLZSS();
    case DEMO_COMPRESS_HUFFMAN:
        return zkCompressor::AllocHuffman();
    default:
        return zkCompressor::AllocLZW();
    }
}

void zkDemoFile::OpenLog(const char* fileName) {
    if (com_logDemos.GetBool()) {
        logFile = fileSystem->OpenFileWrite(fileName);
    }
}

// Compares the whole block, zero padding included. On a mismatch or a file shorter than the block,
// the file is rewound and taken as uncompressed, so its first bytes count as data.
int zkDemoFile::ReadHeader() {
    char header[HEADER_SIZE] = {};
    char expected[HEADER_SIZE] = {};
    std::memcpy(expected, HEADER_TEXT, std::strlen(HEADER_TEXT));
    int scheme = DEMO_COMPRESS_NONE;
    if (file->Read(header, HEADER_SIZE) == HEADER_SIZE && std::memcmp(header, expected, HEADER_SIZE) == 0) {
        file->ReadInt(scheme);
    } else {
        file->Rewind();
    }
    return scheme;
}

bool zkDemoFile::OpenForReading(const char* relativePath) {
    Close();
    openedPath = relativePath;
    file = fileSystem->OpenFileRead(relativePath, true, nullptr);
    if (file == nullptr) {
        return false;
    }
    if (com_preloadDemos.GetBool()) {
        const int length = file->Length();
        // An empty file still gets a one-byte block. Close frees it, after closing the memory file
        // built on it below.
        preloadBuffer = static_cast<char*>(Mem_Alloc(length > 0 ? length : 1));
        const int got = file->Read(preloadBuffer, length);
        fileSystem->CloseFile(file);
        zkStr name;
        zkStr::FormatTo(name, "preloaded(%s)", relativePath);
        file = new zkFile_Memory(name, preloadBuffer, got > 0 ? got : 0);
    }
    OpenLog(READ_LOG_NAME);
    writing = false;
    // The header comes first: it decides the scheme and leaves the file at the first byte the
    // compressor is to read.
    compressor = AllocCompressor(ReadHeader());
    compressor->Init(file, false, WORD_LENGTH);
    return true;
}

bool zkDemoFile::OpenForWriting(const char* relativePath) {
    Close();
    openedPath = relativePath;
    file = fileSystem->OpenFileWrite(relativePath, "fs_savepath");
    if (file == nullptr) {
        return false;
    }
    OpenLog(WRITE_LOG_NAME);
    writing = true;
    char header[HEADER_SIZE] = {};
    std::memcpy(header, HEADER_TEXT, std::strlen(HEADER_TEXT));
    file->Write(header, HEADER_SIZE);
    const int scheme = com_compressDemos.GetInteger();
    // Goes straight to the file, since the reader needs it to pick a decoder. The raw number is
    // stored: one without its own case codes as LZW here and maps to LZW again on reading.
    file->WriteInt(scheme);
    file->Flush();
    compressor = AllocCompressor(scheme);
    compressor->Init(file, true, WORD_LENGTH);
    return true;
}

// The order matters: the compressor finishes while its file is still open, and the preloaded
// buffer goes after the file that uses it. Pointers are nulled and the table emptied, so a
// repeated call finds nothing left to release. openedPath is kept for the error message in
// ReadHashString.
void zkDemoFile::Close() {
    if (writing && compressor != nullptr) {
        compressor->FinishCompression();
    }
    if (file != nullptr) {
        fileSystem->CloseFile(file);
        file = nullptr;
    }
    if (logFile != nullptr) {
        fileSystem->CloseFile(logFile);
        logFile = nullptr;
    }
    Mem_Free(preloadBuffer);
    preloadBuffer = nullptr;
    delete compressor;
    compressor = nullptr;
    for (int i = 0; i < strings.Num(); i++) {
        delete strings[i];
    }
    strings.Clear();
    stringHash.Free();
    writing = false;
    readCutShort = false;
}

int zkDemoFile::Read(void* buffer, int length) {
    const int got = compressor != nullptr ? compressor->Read(buffer, length) : 0;
    // Stays set from the first short read until Close, so one test covers many reads: asking for 4
    // bytes and getting 3 sets it.
    readCutShort = readCutShort || got < length;
    if (got == 0 && length >= END_RECORD_KIND_SIZE) {
        std::memset(buffer, 0, END_RECORD_KIND_SIZE);
    }
    return got;
}

int zkDemoFile::Write(const void* buffer, int length) {
    return compressor != nullptr ? compressor->Write(buffer, length) : 0;
}

// The returned text belongs to the table and lasts until Close; each entry is its own allocation,
// so it stays put when the table grows.
const char* zkDemoFile::ReadHashString() {
    if (logEnabled && logFile != nullptr) {
        logFile->Printf("%s > Reading hash string\n", logPrefix.c_str());
    }
    // The end of the data reads as zeros (see Read): an index that was not
    // read whole counts as outside the table.
    int index = UNREADABLE_INDEX;
    if (ReadInt(index) != static_cast<int>(sizeof(index))) {
        index = UNREADABLE_INDEX;
    }
    if (index == NEW_STRING_INDEX) {
        zkStr* text = new zkStr;
        ReadString(*text);
        strings.Append(text);
        return text->c_str();
    }
    if (index < 0 || index >= strings.Num()) {
        Close();
        common->Error("demo hash index out of range in %s", openedPath.c_str());
    }
    return strings[index]->c_str();
}

// Writing "a", "b", "a" into an empty table sends NEW_STRING_INDEX and "a", NEW_STRING_INDEX and
// "b", then index 0.
void zkDemoFile::WriteHashString(const char* text) {
    if (logEnabled && logFile != nullptr) {
        logFile->Printf("%s > Writing hash string\n", logPrefix.c_str());
    }
    const int hash = zkStr::Hash(text);
    for (int i = stringHash.First(hash); i != -1; i = stringHash.Next(i)) {
        // Different strings can share a hash, so an entry on the chain counts only once its text
        // matches too.
        if (*strings[i] == text) {
            WriteInt(i);
            return;
        }
    }
    stringHash.Add(hash, strings.Append(new zkStr(text)));
    WriteInt(NEW_STRING_INDEX);
    WriteString(text);
}

void zkDemoFile::ReadDict(zkDict& dict) {
    dict.Clear();
    int count = 0;
    if (ReadInt(count) != static_cast<int>(sizeof(count))) {
        count = 0;
    }
    for (int i = 0; i < count; i++) {
        // Separate statements fix the order: the key comes first in the stream, and C++ leaves
        // open which call argument is evaluated first.
        const zkStr key = ReadHashString();
        const zkStr value = ReadHashString();
        dict.Set(key, value);
    }
}

// Two pairs become the count 2 and four hash strings, each key before its value, as ReadDict
// expects them.
void zkDemoFile::WriteDict(const zkDict& dict) {
    const int count = dict.GetNumPairs();
    WriteInt(count);
    for (int i = 0; i < count; i++) {
        const zkDictPair* pair = dict.GetPair(i);
        WriteHashString(pair->GetKey());
        WriteHashString(pair->GetValue());
    }
}

// Needs an open log file but, unlike the hash string messages, does not look at logEnabled. The
// terminating zero is not written.
void zkDemoFile::Log(const char* text) {
    if (logFile != nullptr && text != nullptr && text[0] != '\0') {
        logFile->Write(text, static_cast<int>(std::strlen(text)));
    }
}
