#ifndef FRAMEWORK_FILES_DEMOFILE_H
#define FRAMEWORK_FILES_DEMOFILE_H

// zkDemoFile: the container of render demos. A fixed 15-byte header names
// the compression scheme, and every content byte after it passes through
// that scheme's compressor. Repeated texts (model, material and entity
// names) are stored once: a hash string is an index into a table both
// sides build in the same order, -1 introducing a new text.
//
// A file whose first bytes are not the header is read as uncompressed
// content from its first byte. Indices read from a file are untrusted: one
// outside the table closes the demo and raises the recoverable error
// "demo hash index out of range" (a truncated file reads as such an index).

#include "baselib/containers/Dict.h"
#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/file/File.h"
#include "baselib/text/Str.h"

class zkCompressor;
class zkCVar;

extern zkCVar com_logDemos;
extern zkCVar com_compressDemos;
extern zkCVar com_preloadDemos;

// The compressors a demo can be written with.
enum zkDemoCompression : int {
    DEMO_COMPRESS_NONE = 0,
    DEMO_COMPRESS_LZW = 1,
    DEMO_COMPRESS_LZSS = 2,
    DEMO_COMPRESS_HUFFMAN = 3,   // any other value means LZW
};

class zkDemoFile : public zkFile {
public:
    static constexpr int HEADER_SIZE = 15;
    // Followed by zero bytes up to HEADER_SIZE.
    static constexpr const char* HEADER_TEXT = "Vantrel RDEMO";
    static constexpr int STRING_TABLE_GRANULARITY = 16;
    // A hash-string index announcing a new text.
    static constexpr int NEW_STRING_INDEX = -1;
    // Compressors code the content as bytes.
    static constexpr int WORD_LENGTH = 8;

    zkDemoFile();
    // Closes the demo.
    ~zkDemoFile() override;

    zkDemoFile(const zkDemoFile&) = delete;
    zkDemoFile& operator=(const zkDemoFile&) = delete;

    // The relative path the demo was opened with ("" before the first open),
    // kept after Close for the messages about it.
    const char* Path() const { return openedPath.c_str(); }
    // The underlying file's name and full path, or "" when nothing is open.
    const char* GetName() override;
    const char* GetFullPath() override;
    // Decoded content bytes; 0 at the end, when the first 4 bytes of the
    // buffer (if it has 4) are zeroed too, so a record kind read there is 0.
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    // A read since the demo was opened got fewer bytes than it asked for:
    // past the last record that is the end, inside one the file is cut short.
    bool ReadCutShort() const { return readCutShort; }

    // Both close what was open first; false (nothing open) when the file
    // cannot be opened.
    bool OpenForReading(const char* relativePath);
    bool OpenForWriting(const char* relativePath);
    // Finishes the compression when writing and releases everything;
    // invalidates the texts ReadHashString returned.
    void Close();

    // Valid until Close.
    const char* ReadHashString();
    void WriteHashString(const char* text);
    void ReadDict(zkDict& dict);
    void WriteDict(const zkDict& dict);

    // Writes the text to the debug log, when there is one.
    void Log(const char* text);
    void SetLogEnabled(bool enabled) { logEnabled = enabled; }
    void SetLogPrefix(const char* prefix) { logPrefix = prefix; }

    bool IsWriting() const { return writing; }
    // The file the content is read from or written to, or null.
    zkFile* GetUnderlyingFile() const { return file; }
    int GetStringCount() const { return strings.Num(); }

    // A new compressor for the scheme; unknown schemes get LZW.
    static zkCompressor* AllocCompressor(int scheme);

private:
    void OpenLog(const char* fileName);
    // Reads the header; without one, rewinds and answers scheme 0.
    int ReadHeader();

    bool writing = false;
    bool readCutShort = false;
    zkStr openedPath;
    char* preloadBuffer = nullptr;        // owned while a preloaded demo is open
    zkFile* file = nullptr;               // owned: the file, or a memory view over preloadBuffer
    zkCompressor* compressor = nullptr;   // owned
    zkList<zkStr*> strings;               // owned texts of the hash-string table
    zkHashIndex stringHash;               // strings by text hash: a written text is found without a scan
    zkFile* logFile = nullptr;            // owned, or null
    bool logEnabled = false;
    zkStr logPrefix;                      // begins the string-table log lines
};

#endif
