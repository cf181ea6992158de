#ifndef FRAMEWORK_FILESYSTEM_FILESYSTEMLOCAL_H
#define FRAMEWORK_FILESYSTEM_FILESYSTEMLOCAL_H

// zkFileSystemLocal: the engine's one file system, a global object reached
// through `fileSystem`.
//
// Every lookup walks one ordered search-path list of folders and packs; the
// first entry that holds the file wins, so the mount order is the precedence
// of the data. Mounting puts every new entry at the head: later game folders
// beat earlier ones, within a game folder the loose files beat its packs and
// a pack beats the packs whose names sort before it.
//
// OS paths use '/'. Every relative path that is about to become an OS path,
// read or written, passes the one validator of FileNames.h first, so no
// relative name can reach outside the data folders. Path-building
// operations return text in static buffers; the code here copies each
// result into a zkStr before it builds the next path.
//
// The code is split by responsibility: Startup.cpp (start-up, mounting,
// `path`), FileAccess.cpp (lookup and reading), FileWrite.cpp (writing,
// copying, removing), LocateDLL.cpp, OSPaths.cpp, Listings.cpp,
// Commands.cpp, BackgroundDownload.cpp, InstallDiscovery.cpp (install
// folders, required base packs), Addons.cpp (addons, mods), PureLists.cpp
// (pure servers), GameCodePacks.cpp (packs of game code, downloads),
// AddonMaps.cpp (the maps addons declare) and PackPolicy.cpp (run-time
// packs and maps).

#include <atomic>
#include <cstdio>

#include <utility>
#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/decl/types/MapDeclList.h"
#include "framework/filesystem/AddonMaps.h"
#include "framework/filesystem/FolderCaseIndex.h"
#include "framework/filesystem/InstallRegistry.h"
#include "framework/filesystem/OfficialPacks.h"
#include "framework/filesystem/UrlDownload.h"
#include "framework/files/Pack.h"
#include "sys/threads/Threads.h"

class zkCmdArgs;
class zkInstallCandidates;
class zkHostFile;

// What the file system asks of the session. Nothing is asked while no
// hooks are installed.
class zkFileSystemHooks {
public:
    virtual ~zkFileSystemHooks() = default;
    // Bytes have been read: lets the loading screen advance.
    virtual void UpdateLoadingProgress(int bytes) = 0;
    // Redraws the screen at once.
    virtual void UpdateScreen() = 0;
};

// Search flags of the flags form of OpenFileRead.
enum zkFileSearchFlag : int {
    FSFLAG_SEARCH_DIRS = 0x1,         // search directory entries
    FSFLAG_SEARCH_PAKS = 0x2,         // search packs of the search-path list
    FSFLAG_PURE_NOREF = 0x4,          // do not mark the pack the file is found in as referenced
    FSFLAG_BINARY_ONLY = 0x8,         // search only packs that hold "binary.conf"
    FSFLAG_SEARCH_ADDONS = 0x10,      // afterwards search the addon packs that are not mounted
};

// A directory entry of the search path: a game folder beneath a base folder.
struct zkSearchFolder {
    zkStr path;      // OS base folder (fs_savepath, fs_basepath or fs_cdpath at mounting time)
    zkStr gameDir;   // game folder beneath it, for example "base"
};

// One node of the search-path list or the addon pack list: exactly one of
// pack and folder is set. The list owns the node and what it points to.
struct zkSearchEntry {
    zkPack* pack = nullptr;
    zkSearchFolder* folder = nullptr;
    zkSearchEntry* next = nullptr;
};

// One cached OS folder listing: the names, and the folder and extension
// they were listed for.
class zkDEntry : public zkList<zkStr> {
public:
    virtual ~zkDEntry() = default;

    zkStr directory;
    zkStr extension;
};

class zkFileSystemLocal : public zkFileSystem {
public:
    static constexpr int MAX_OSPATH_BUFFER = 1024;
    static constexpr int MAX_CACHED_DIRS = 6;
    static constexpr int MAX_GAME_OS = 6;
    // Start-up reads this file to prove that the data is usable.
    static constexpr const char* DEFAULT_CONFIG = "default.cfg";
    // The member that marks a pack as holding game code, and lists its modules.
    static constexpr const char* GAME_CODE_CONFIG = "binary.conf";
    // Retail packs' file names begin with this: they are always listed in the
    // pure lists and never offered for download.
    static constexpr const char* RETAIL_PACK_PREFIX = "pak";
    static constexpr int RETAIL_PACK_PREFIX_LENGTH = 3;

    zkFileSystemLocal();
    // Stops the background thread and frees what is still mounted.
    ~zkFileSystemLocal() override;

    zkFileSystemLocal(const zkFileSystemLocal&) = delete;
    zkFileSystemLocal& operator=(const zkFileSystemLocal&) = delete;

    void Init() override;
    void Restart() override;
    void Shutdown(bool reloading) override;
    bool IsInitialized() const override { return searchPaths != nullptr; }
    bool IsCopyFilesEnabled() override;
    zkModList* ListMods() override;
    void FreeModList(zkModList* modList) override;
    zkFileList* ListFiles(const char* relativePath, const char* extension, bool sort = false,
                          bool fullRelativePath = false, const char* gameDir = nullptr) override;
    zkFileList* ListFilesTree(const char* relativePath, const char* extension, bool sort = false,
                              const char* gameDir = nullptr) override;
    void FreeFileList(zkFileList* fileList) override;
    const char* OSPathToRelativePath(const char* osPath) override;
    const char* RelativePathToOSPath(const char* relativePath, const char* basePath = "fs_savepath") override;
    const char* BuildOSPath(const char* base, const char* game, const char* relativePath) override;
    void CreateOSPath(const char* osPath) override;
    bool FileIsInPAK(const char* relativePath) override;
    void BuildPureServerList() override;
    bool BuildGamePakChecksums() override;
    zkPureReply SetPureServerChecksums(const int serverChecksums[MAX_PURE_PAKS], int serverGameCodeChecksum,
                                       int missingChecksums[MAX_PURE_PAKS], int* missingGameCodeChecksum) override;
    void GetPureServerList(int checksums[MAX_PURE_PAKS], int osIndex, int* gameCodeChecksum) override;
    void SetRestartChecksums(const int checksums[MAX_PURE_PAKS], int gameCodeChecksum) override;
    void ClearPureServerList() override;
    int GetGamePakOSMask() override;
    int ReadFile(const char* relativePath, void** buffer, long long* timestamp = nullptr) override;
    void FreeFile(void* buffer) override;
    int WriteFile(const char* relativePath, const void* buffer, int size,
                  const char* basePath = "fs_savepath") override;
    void RemoveFile(const char* relativePath) override;
    zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles = true,
                         const char* gameDir = nullptr) override;
    zkFile* OpenFileWrite(const char* relativePath, const char* basePath = "fs_savepath") override;
    zkFile* OpenFileAppend(const char* relativePath, bool sync = false,
                           const char* basePath = "fs_basepath") override;
    zkFile* OpenFileByMode(const char* relativePath, int mode) override;
    zkFile* OpenExplicitFileRead(const char* osPath) override;
    zkFile* OpenExplicitFileWrite(const char* osPath) override;
    zkFile* OpenExplicitFileAppend(const char* osPath) override;
    void CloseFile(zkFile* file) override;
    void QueueBackgroundDownload(zkBackgroundDownload* request) override;
    void ResetReadCount() override { readCount = 0; }
    int GetReadCount() override { return readCount; }
    void AddToReadCount(int bytes) override;
    void LocateDLL(const char* baseName, char dllPath[MAX_OSPATH], bool updateChecksum) override;
    void ClearDirCache() override;
    bool HasExpansion() override;
    bool IsExpansionActive() override;
    void CopyFile(const char* fromOSPath, const char* toOSPath) override;
    int ValidateDownloadPak(int checksum, char path[MAX_DOWNLOAD_PATH], bool isBinary) override;
    zkFile* MakeTemporaryFile() override;
    int AddZipFile(const char* path) override;
    int GetPackChecksum(const char* relativePath) override;
    zkFindResult FindFile(const char* path, bool scheduleAddons = false) override;
    int GetNumMaps() override;
    const zkDict* GetMapDecl(int index) override;
    void FindMapScreenshot(const char* path, char* buffer, int size) override;
    bool FilenameCompare(const char* a, const char* b) const override;
    bool IsProductionMode() override;
    bool RenameExplicitFile(const char* fromOSPath, const char* toOSPath) override;
    void RemoveExplicitFile(const char* osPath) override;

    // Starts the "backgroundDownload" thread once; a second call only says so.
    virtual void StartBackgroundDownloadThread();
    // The search of every read: searchFlags are zkFileSearchFlag bits; the
    // pack that held the file goes to foundInPack (null for a folder hit).
    virtual zkFile* OpenFileRead(const char* relativePath, int searchFlags, zkPack** foundInPack,
                                 bool allowCopyFiles = true, const char* gameDir = nullptr);

    // A pack member the engine cannot use (a GUI that does not parse):
    // later reads pass over this pack's copy to the next one on the search
    // path. Forgotten when the search path is freed.
    void RefusePackMember(const zkPack* pack, const char* relativePath);
    bool IsRefusedPackMember(const zkPack* pack, const char* relativePath) const;

    // The start-up sequence shared by Init and Restart.
    void MountSearchPaths();
    // Adds the directory entry {root, gameDir} and its packs at the head.
    void MountGameFolder(const char* root, const char* gameDir);
    // The `path` listing.
    void PrintSearchPaths();
    // Whether AddZipFile added the pack at this OS path during this run.
    bool WasFetchedFromServer(const char* osPath) const;
    // Lists an OS folder (through the cache while fs_caseSensitiveOS is
    // set); the count, or -1 when the folder cannot be listed.
    int ListHostFolder(const char* directory, const char* extension, zkList<zkStr>& list);
    // Waits for the background thread to finish what is queued, ends it and
    // joins it. Shutdown(false) calls it; a later Init starts a new one.
    void StopBackgroundDownloadThread();
    bool IsBackgroundThreadRunning() const { return backgroundThreadRunning; }

    // Null removes the hooks.
    void SetHooks(zkFileSystemHooks* newHooks) { hooks = newHooks; }
    // Asks the session to redraw the screen (touchFileList does between files).
    void UpdateScreen();

    const zkSearchEntry* GetSearchPaths() const { return searchPaths; }
    const zkSearchEntry* GetAddonPaks() const { return addonPaks; }
    const char* GetGameFolder() const { return gameFolder.c_str(); }
    bool IsLoadedFromDirectory() const { return loadedFromDir; }
    const zkList<int>& GetAddonChecksums() const { return addonChecksums; }
    // Worked out at its first reading (see UpdateModuleChecksums).
    int GetGameDLLChecksum();
    int GetGamePakChecksum() const { return gameCodePakChecksum; }
    int GetLoadedFileCount() const { return loadedFileCount; }
    int GetFilesInMemoryCount() const { return filesInMemoryCount; }

    // --- install discovery and required base packs (InstallDiscovery.cpp) ---
    // Whether the folder's "base" holds one of the known base packs.
    bool FolderHasBaseGameFiles(const char* folder);
    // The working folder, then the usual install folders; the first that
    // holds the base game files.
    bool DiscoverBasePath(zkStr& out);
    // Whether a complete, unmodified retail layout is mounted; message
    // collects one line per problem.
    bool ValidateOfficialBasePacks(zkStr& message);
    // The mounted pack of that file name inside a "base" folder, highest precedence first.
    zkPack* FindOfficialBasePack(const char* fileName) const;
    // Where install discovery reads what installers recorded (tests; null
    // restores this platform's, which has none).
    void SetInstallRegistry(zkInstallRegistry* registry) {
        installRegistry = registry != nullptr ? registry : &noRegistry;
    }
    // Replaces the table of official packs (tests; start-up merges the checksum file into it).
    void SetOfficialPackTable(const zkOfficialPackTable& table) { officialPacks = table; }
    const zkOfficialPackTable& GetOfficialPackTable() const { return officialPacks; }

    // --- addons and mods (Addons.cpp) ---
    // Decides which addon packs stay on the search path and moves the others
    // to the addon pack list; the scheduled addon checksums are used up.
    void ActivateAddons();
    // Marks the packs an activated addon needs as searched, recursively.
    void ActivateAddonDependencies(zkPack* pack);

    // --- pure lists (PureLists.cpp) ---
    // Whether a pack is listed always, when referenced, or never; cached in the pack.
    zkPackPureStatus ComputePackPureStatus(zkPack* pack);
    // Puts the packs of the restart checksum list into the server's order.
    void ReorderForPureRestart();
    // The first pack with the checksum on the search path, then (when asked) on the addon pack list.
    zkPack* FindPackByChecksum(int checksum, bool includeAddons) const;
    const zkList<zkPack*>& GetServerPaks() const { return serverPaks; }
    const zkList<int>& GetRestartChecksums() const { return restartChecksums; }
    int GetGamePakForOS(int os) const { return gamePakForOS[os]; }

    // The instance the console commands act on: the one that registered them last.
    static zkFileSystemLocal* commandTarget;

private:
    // --- start-up and mounting (Startup.cpp) ---
    void SettleBasePaths();
    bool FirstHoldingBaseGameFiles(const zkInstallCandidates& candidates, zkStr& out);
    // Merges the expected checksums of the file beside the program into the table.
    void LoadOfficialPackChecksums();
    void ProveDefaultConfigReadable();
    void AddCommands();
    void RemoveCommands();
    void FreeSearchList(zkSearchEntry*& head);
    bool HasDirectoryEntry(const char* root, const char* gameDir) const;
    void MountRoots(const char* gameDir);

    // --- pure lists (PureLists.cpp) ---
    // Appends the pack to the pure-server list; fatal when it is full.
    void AppendServerPak(zkPack* pack);
    // The checksums of a server's array up to its terminating 0, never past its MAX_PURE_PAKS slots.
    static int CountChecksums(const int checksums[MAX_PURE_PAKS]);
    // Whether the checksum at index already stands earlier in the array.
    static bool ListedBefore(const int checksums[MAX_PURE_PAKS], int index);
    // The pure-list step for a server checksum the local list does not hold
    // at position j; advances j when the pack is prepended.
    void MatchServerChecksum(int checksum, int& j, bool mayPrepend, bool& success, int missing[MAX_PURE_PAKS],
                             int& missingCount);
    zkPureReply CompareGameCode(int serverGameCodeChecksum, const char* moduleFileName, int bucket,
                                bool anyMissing, bool success, int* missingGameCodeChecksum);
    // Raises the fatal error of an impossible restart order; misplacedIndex
    // is -1 when the walk ended with checksums left.
    void FailPureRestart(int misplacedChecksum, int misplacedIndex);

    // --- game-code packs (GameCodePacks.cpp) ---
    void ReadBinaryConfig(zkPack* pack, const zkPackEntry& entry);

    // --- lookup (FileAccess.cpp) ---
    static bool FileAllowedFromDir(const char* relativePath);
    bool PackAllowedWhilePure(zkPack* pack);
    bool PackHoldsGameCode(zkPack* pack);
    zkFile* OpenFromFolder(const zkSearchFolder& folder, const char* relativePath, bool allowCopyFiles,
                           const char* gameDir);
    // The member of the pack named relativePath, whose bucket is given; null when absent or unreadable.
    zkFile* OpenFromPack(const zkPack& pack, const char* relativePath, int bucket);
    void CopyFromFolder(const zkSearchFolder& folder, const char* relativePath, const char* openedOSPath,
                        const char* openedName);
    // The modification time of an OS file, or FILE_NOT_FOUND_TIMESTAMP.
    long long ModificationTime(const char* osPath);
    // A file opened from the program folder for LocateDLL, or null.
    zkFile* OpenModuleFromProgramFolder(const char* baseName, const char* moduleFileName);
    // While pure: the module from the program folder when the game-code
    // pack holds a byte-identical copy, else null after a warning.
    zkFile* OpenPureModule(const char* baseName, const char* moduleFileName);
    // Sets the game-module checksum from the located module (0 for none) and
    // the game-code pack checksum from FindPackHoldingModule; takes the file.
    // Hashing the whole module is the dearest step of a start (a debug build
    // of it passes a hundred megabytes), and only the path listing and a pack
    // with a member of the module's name read the checksum: without such a
    // pack the module stays open and is hashed when the checksum is first read.
    void UpdateModuleChecksums(zkFile* module, const char* moduleFileName);
    // The first pack, in search order, with a member of the name that accept(pack, member) takes; null when none.
    template <typename Accept>
    const zkPack* FindPackWithMember(const char* fileName, Accept accept) const;
    // Closes the module kept for its checksum, which becomes 0.
    void ForgetModuleChecksum();
    // The checksum of the first pack of the search path holding a member of
    // the module's name with exactly the module's bytes, or 0.
    int FindPackHoldingModule(const char* moduleFileName, zkFile* module, int moduleChecksum);
    // Whether the member has the module's checksum and, confirmed byte for byte, its contents.
    // Whether the pack member is byte for byte the game module loadable from the program folder.
    bool PackHoldsRunningModule(const zkPack& pack, const zkPackEntry& entry, const char* moduleFileName);
    bool PackMemberIsModule(const zkPack& pack, const zkPackEntry& entry, const char* moduleFileName,
                            zkFile* module, int moduleChecksum);
    void RecordConfigInJournal(const char* relativePath, const void* data, int length);
    int ReadFromJournal(const char* relativePath, void** buffer);
    void RequireInitialized() const;

    // --- OS files (FileAccess.cpp) ---
    // Opens an OS file; regular files only. With fs_caseSensitiveOS set a
    // failed open retries the names of the folder that differ only in
    // letter case. openedName receives the file name actually opened.
    FILE* OpenHostFile(const char* osPath, const char* mode, zkStr* openedName = nullptr);
    // Opens a loose file of the search folder for reading: as named, else
    // (while fs_caseSensitiveOS is 0, the OS not folding case for us) the
    // file whose path components match without letter case. openedPath
    // receives the OS path actually opened.
    FILE* OpenFolderFile(const zkSearchFolder& folder, const zkStr& osPath, const char* relativePath,
                         zkStr& openedPath);
    // A read-mode file object over an open stream, its size measured.
    static zkHostFile* MakeReadFile(const char* name, const char* fullPath, FILE* stream);
    // The base folder named by a base-path cvar, or fs_savepath's value.
    static zkStr BaseFolderFor(const char* basePathCVar);
    // The OS path below the save folder of a relative path to be written;
    // "" (after a warning) when the path is refused or does not fit.
    zkStr WritableOSPath(const char* relativePath);

    // --- paths (OSPaths.cpp) ---
    // Copies the path into the OS path buffer; false (and "" there) when it does not fit.
    bool StoreOSPath(const zkStr& path);

    // --- listings (Listings.cpp) ---
    int CollectFolderFiles(const char* folder, const zkList<zkStr>& extensions, zkList<zkStr>& list,
                           zkHashIndex& hashIndex, bool fullRelativePath, const char* gameDir);
    int CollectFolderTree(const char* folder, const zkList<zkStr>& extensions, zkList<zkStr>& list,
                          zkHashIndex& hashIndex, const char* gameDir);
    void CollectPackNames(const zkPack& pack, const char* folder, const zkList<zkStr>& extensions,
                          zkList<zkStr>& list, zkHashIndex& hashIndex, bool fullRelativePath);

    // --- background read thread (BackgroundDownload.cpp) ---
    static unsigned int BackgroundThreadMain(void* parameter);
    void ServeBackgroundRequests();
    // A URL download into the request's file, on the worker.
    void Download(zkBackgroundDownload& request, const zkUrlDownloadLimits& limits);

    zkSearchEntry* searchPaths = nullptr;        // head of the search-path list; non-null = initialised
    std::vector<std::pair<const zkPack*, zkStr>> refusedPackMembers;
    zkSearchEntry* addonPaks = nullptr;          // addon packs taken off the search path
    zkStr gameFolder;                            // game folder of the last directory entry added

    zkList<zkPack*> serverPaks;                  // packs a pure server allows; empty = not pure
    zkList<int> restartChecksums;                // the server's pure list kept for the next start-up
    zkList<int> addonChecksums;                  // addons to activate at the next start-up
    zkList<zkStr> fetchedPackPaths;              // OS paths of the packs AddZipFile added; kept for the whole run
    int gameCodePakChecksum = 0;                 // pack that holds the running game code
    int restartGameCodePakChecksum = 0;          // the server's game-code pack, for the next start-up
    int gamePakForOS[MAX_GAME_OS] = {};          // game-code pack per operating-system number
    bool loadedFromDir = false;                  // a file pure mode would refuse came from a folder
    int gameDLLChecksum = 0;                     // checksum of the located game module
    zkFile* moduleAwaitingChecksum = nullptr;    // the located module while its checksum is still unread
    int expansionState = 0;                      // 0 not checked, -1 absent, 1 present

    int readCount = 0;                           // bytes read since ResetReadCount
    int loadedFileCount = 0;                     // whole-file reads into memory
    int filesInMemoryCount = 0;                  // buffers handed out and not yet freed

    zkDEntry dirCache[MAX_CACHED_DIRS];          // ring of OS folder listings
    int dirCacheIndex = 0;                       // next entry to write
    int dirCacheCount = 0;                       // entries filled
    zkFolderCaseIndex caseIndex;                 // loose files found whatever their letter case

    zkBackgroundDownload* backgroundDownloads = nullptr;   // queue head, guarded by critical section 0
    zkThreadInfo backgroundThread;                         // handle of the worker
    bool backgroundThreadRunning = false;                  // main thread only
    std::atomic<bool> backgroundThreadStopping{false};     // asks the worker to end once the queue is empty
    zkUrlDownloadLimits urlDownloadLimits;                 // copied at each queuing, guarded by critical section 0

    zkMapDeclList mapList;                       // the map dictionary GetMapDecl hands out
    zkFileSystemAddonMaps addonMaps{*this};      // the addon side of the map list

    zkFileSystemHooks* hooks = nullptr;
    zkOfficialPackTable officialPacks;           // names and expected checksums of the retail packs
    zkInstallRegistryLocal noRegistry;           // this platform keeps no registry of installed programs
    zkInstallRegistry* installRegistry = &noRegistry;

    char osPathBuffer[MAX_OSPATH_BUFFER] = {};
    char relativePathBuffer[MAX_OSPATH_BUFFER] = {};
};

extern zkFileSystemLocal fileSystemLocal;

#endif
