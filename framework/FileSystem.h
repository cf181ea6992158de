#ifndef FRAMEWORK_FILESYSTEM_H
#define FRAMEWORK_FILESYSTEM_H

// The file system: the one interface through which both deliverables find,
// read and write files. Relative paths ('/' separators) resolve through an
// ordered search-path list of folders and .pk4 packs; the first entry that
// holds a file wins.
//
// The game module calls this interface by slot, so the declared order below,
// empty placeholders included, is a binary contract: never reorder, insert
// or remove an operation. Operations added later go after the last slot.
// The engine's one implementation is zkFileSystemLocal.

#include <atomic>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkDict;
class zkFile;
class zkFileList;

// The time stamp reported for a file that does not exist.
constexpr long long FILE_NOT_FOUND_TIMESTAMP = 4294967295LL;

// Longest OS path a module location holds, terminator included.
constexpr int MAX_OSPATH = 256;
// Size of the path buffer of ValidateDownloadPak.
constexpr int MAX_DOWNLOAD_PATH = 1024;
// Checksum arrays exchanged with pure servers: at most 127 packs and a 0.
constexpr int MAX_PURE_PAKS = 128;

// What FindFile learnt about a file.
enum zkFindResult : int {
    FIND_NO = 0,      // not found
    FIND_YES = 1,     // found in a folder or a searched pack
    FIND_ADDON = 2,   // found only in an addon that is not searched yet: a restart is needed
};

// The answer of SetPureServerChecksums.
enum zkPureReply : int {
    PURE_OK = 0,             // play at once
    PURE_RESTART = 1,        // restart the file system in the server's order
    PURE_MISSING = 2,        // packs are missing; their checksums are returned
    PURE_NODLL = 3,          // no usable game code
};

// Kinds of background request.
enum zkDownloadOpcode : int {
    DLTYPE_URL = 0,    // a URL download (any value but DLTYPE_FILE means this)
    DLTYPE_FILE = 1,   // a read of a block of an OS file
};

// Progress of a URL download.
enum zkDownloadStatus : int {
    DL_WAIT = 0,     // queued
    DL_DONE = 2,     // finished: every promised byte arrived
    DL_ABORT = 3,    // set by the caller while it runs: stop it (it then ends failed)
    DL_FAILED = 4,   // failed; errorText says why
};

// A request for the background read thread. The caller owns the record and
// keeps it alive until `completed` is set; it must not touch the file either
// until then.
struct zkBackgroundDownload {
    static constexpr int ERROR_TEXT_SIZE = 1024;

    zkBackgroundDownload* next = nullptr;   // queue link, set by the file system
    int opcode = DLTYPE_URL;                // zkDownloadOpcode
    zkFile* file = nullptr;                 // the file read, or the file a download goes into
    int position = 0;                       // file read: byte offset to read from
    int length = 0;                         // file read: bytes to read
    void* buffer = nullptr;                 // file read: destination
    zkStr url;                              // URL download: the address
    char errorText[ERROR_TEXT_SIZE] = {};   // URL download: why it failed
    // URL download: the size the caller was promised; more bytes fail the
    // download at once, fewer fail it at the end. 0: no size was promised.
    int bytesExpected = 0;
    std::atomic<int> bytesReceived{0};      // URL download: bytes that arrived so far
    std::atomic<int> status{DL_WAIT};       // zkDownloadStatus; the caller may set DL_ABORT
    // Set last, with release ordering, once the request has been served;
    // read it with acquire ordering before using anything else.
    std::atomic<bool> completed{false};
};

// The mods that ListMods found: folder names and one-line descriptions.
// Entry 0 is the base game. Freed with FreeModList.
class zkModList {
public:
    int GetNumMods() const { return mods.Num(); }
    const char* GetMod(int index) const { return mods[index].c_str(); }
    const char* GetDescription(int index) const { return descriptions[index].c_str(); }

    zkList<zkStr> mods;
    zkList<zkStr> descriptions;
};

class zkFileSystem {
public:
    // The base game's folder and the expansion's, under every search root, and the packs' extension.
    static constexpr const char* BASE_GAME_DIR = "base";
    static constexpr const char* EXPANSION_GAME_DIR = "v7xp";
    static constexpr const char* PACK_EXTENSION = ".pk4";

    virtual ~zkFileSystem() = default;                                                                  // 0

    // Settles the base folders, mounts the search paths, starts the
    // background read thread and proves "default.cfg" readable.
    virtual void Init() = 0;                                                                            // 1
    // Shutdown(true), then mounts again.
    virtual void Restart() = 0;                                                                         // 2
    virtual void Shutdown(bool reloading) = 0;                                                          // 3
    virtual bool IsInitialized() const = 0;                                                             // 4
    virtual bool IsCopyFilesEnabled() = 0;                                                              // 5
    virtual zkModList* ListMods() = 0;                                                                  // 6
    // Null is ignored.
    virtual void FreeModList(zkModList* modList) = 0;                                                   // 7
    // The names found under the folder over every search path, each at most
    // once. extension holds alternatives separated by '|' ("" lists every
    // file, "/" lists sub-folders). The caller frees the list with FreeFileList.
    virtual zkFileList* ListFiles(const char* relativePath, const char* extension, bool sort = false,
                                  bool fullRelativePath = false, const char* gameDir = nullptr) = 0;   // 8
    // Files of the folder and all its sub-folders, relative to the search-path root.
    virtual zkFileList* ListFilesTree(const char* relativePath, const char* extension, bool sort = false,
                                      const char* gameDir = nullptr) = 0;                               // 9
    // Null is ignored.
    virtual void FreeFileList(zkFileList* fileList) = 0;                                                // 10
    // Relative path under the first data folder of an OS path, or "" when
    // none applies. The text lives in a buffer the next call overwrites.
    virtual const char* OSPathToRelativePath(const char* osPath) = 0;                                   // 11
    // BuildOSPath under the folder named by the base-path cvar (fs_savepath's
    // value when that is empty) and the current game folder.
    virtual const char* RelativePathToOSPath(const char* relativePath,
                                             const char* basePath = "fs_savepath") = 0;                 // 12
    // base/game/relative as an OS path in a buffer the next call overwrites;
    // "" when the result does not fit.
    virtual const char* BuildOSPath(const char* base, const char* game, const char* relativePath) = 0;  // 13
    // Creates every missing folder on the way to the file.
    virtual void CreateOSPath(const char* osPath) = 0;                                                  // 14
    virtual bool FileIsInPAK(const char* relativePath) = 0;                                             // 15
    virtual void BuildPureServerList() = 0;                                                             // 16
    virtual bool BuildGamePakChecksums() = 0;                                                           // 17
    virtual zkPureReply SetPureServerChecksums(const int serverChecksums[MAX_PURE_PAKS],
                                               int serverGameCodeChecksum,
                                               int missingChecksums[MAX_PURE_PAKS],
                                               int* missingGameCodeChecksum) = 0;                       // 18
    virtual void GetPureServerList(int checksums[MAX_PURE_PAKS], int osIndex,
                                   int* gameCodeChecksum) = 0;                                          // 19
    virtual void SetRestartChecksums(const int checksums[MAX_PURE_PAKS], int gameCodeChecksum) = 0;    // 20
    virtual void ClearPureServerList() = 0;                                                             // 21
    virtual int GetGamePakOSMask() = 0;                                                                 // 22
    // Length of the file, or -1 when it is not found. The buffer holds the
    // whole file plus a terminating 0 byte and goes back through FreeFile.
    virtual int ReadFile(const char* relativePath, void** buffer, long long* timestamp = nullptr) = 0;  // 23
    virtual void FreeFile(void* buffer) = 0;                                                            // 24
    // Bytes written, or -1 when the file cannot be created.
    virtual int WriteFile(const char* relativePath, const void* buffer, int size,
                          const char* basePath = "fs_savepath") = 0;                                    // 25
    virtual void ReservedVoid26() {}                                                                    // 26
    // Deletes the file under fs_savepath; failures are ignored.
    virtual void RemoveFile(const char* relativePath) = 0;                                              // 27
    virtual zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles = true,
                                 const char* gameDir = nullptr) = 0;                                    // 28
    // Every write and append goes below fs_savepath, whatever basePath names
    // (it is kept for callers); the missing folders are created.
    virtual zkFile* OpenFileWrite(const char* relativePath, const char* basePath = "fs_savepath") = 0;  // 29
    virtual zkFile* OpenFileAppend(const char* relativePath, bool sync = false,
                                   const char* basePath = "fs_basepath") = 0;                           // 30
    // Mode 0 reads, 1 writes, 2 appends; others are fatal.
    virtual zkFile* OpenFileByMode(const char* relativePath, int mode) = 0;                             // 31
    virtual zkFile* OpenExplicitFileRead(const char* osPath) = 0;                                       // 32
    virtual zkFile* OpenExplicitFileWrite(const char* osPath) = 0;                                      // 33
    virtual zkFile* OpenExplicitFileAppend(const char* osPath) = 0;                                     // 34
    // Closes the file and deletes the object; null is allowed.
    virtual void CloseFile(zkFile* file) = 0;                                                           // 35
    virtual void QueueBackgroundDownload(zkBackgroundDownload* request) = 0;                            // 36
    virtual void ResetReadCount() = 0;                                                                  // 37
    virtual int GetReadCount() = 0;                                                                     // 38
    // Counts bytes read from disk or packs for the loading bar; n <= 0 is ignored.
    virtual void AddToReadCount(int bytes) = 0;                                                         // 39
    // The OS path of a loadable module file (MAX_OSPATH characters), or "".
    virtual void LocateDLL(const char* baseName, char dllPath[MAX_OSPATH], bool updateChecksum) = 0;    // 40
    virtual void ClearDirCache() = 0;                                                                   // 41
    virtual bool HasExpansion() = 0;                                                                    // 42
    virtual bool IsExpansionActive() = 0;                                                               // 43
    virtual void CopyFile(const char* fromOSPath, const char* toOSPath) = 0;                            // 44
    virtual int ValidateDownloadPak(int checksum, char path[MAX_DOWNLOAD_PATH], bool isBinary) = 0;     // 45
    // An anonymous temporary file, deleted when closed; null on failure.
    virtual zkFile* MakeTemporaryFile() = 0;                                                            // 46
    // Appends a pack under fs_savepath to the search path; its checksum, 0 on failure.
    virtual int AddZipFile(const char* path) = 0;                                                       // 47
    virtual zkFindResult FindFile(const char* path, bool scheduleAddons = false) = 0;                   // 48
    virtual int GetNumMaps() = 0;                                                                       // 49
    virtual const zkDict* GetMapDecl(int index) = 0;                                                    // 50
    virtual void FindMapScreenshot(const char* path, char* buffer, int size) = 0;                       // 51
    // False when the names are equal (ASCII case ignored, '\' and ':' equal
    // to '/'), true when they differ.
    virtual bool FilenameCompare(const char* a, const char* b) const = 0;                               // 52
    virtual bool IsProductionMode() = 0;                                                                // 53

    // Renames a closed file, replacing a file of the new name; false when it fails.
    virtual bool RenameExplicitFile(const char* fromOSPath, const char* toOSPath) = 0;                  // 54
    // Deletes a closed file; nothing when it does not exist.
    virtual void RemoveExplicitFile(const char* osPath) = 0;                                            // 55
    // The checksum of the pack at fs_savepath joined with relativePath (where
    // AddZipFile would find it), without adding it to the search path; 0
    // when it is not a readable pack.
    virtual int GetPackChecksum(const char* relativePath) = 0;                                          // 56
};

// The engine's file system.
extern zkFileSystem* fileSystem;

#endif
