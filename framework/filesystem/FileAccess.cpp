// Finding and reading files: the search over folders and packs, the OS-file
// open with its case fall-back, the copy-files rule and whole-file reads with
// the journal.

#include <climits>
#include <cstdint>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/events/EventLoop.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/filesystem/HostFile.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"
#include "framework/files/RegularFile.h"
#include "sys/files/Paths.h"

namespace {

constexpr const char* CONFIG_EXTENSION = ".cfg";

// fs_copyfiles modes.
enum CopyFilesMode : int {
    COPY_FROM_CDPATH = 1,            // files found under fs_cdpath
    COPY_NEWER_FROM_CDPATH = 2,      // the same, and fs_cdpath copies newer than the saved ones
    COPY_FROM_CDPATH_OR_BASE = 3,    // files found under fs_cdpath or fs_basepath
    COPY_FROM_CDPATH_NOT_BASE = 4,   // files under fs_cdpath unless that is fs_basepath too
};

bool IsSeparator(char ch) {
    return ch == '/' || ch == '\\';
}

// The length test keeps the pointer from landing before the start of text when the suffix is
// longer. The comparison is case-sensitive.
bool EndsWith(const char* text, const char* suffix) {
    const size_t textLength = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return textLength >= suffixLength && std::strcmp(text + textLength - suffixLength, suffix) == 0;
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The array must end with a null pointer, which is what stops the loop.
bool EndsWithAny(const char* text, const char* const* suffixes) {
    for (; *suffixes != nullptr; suffixes++) {
        if (EndsWith(text, *suffixes)) {
            return true;
        }
    }
    return false;
}

// A configuration file: its first ".cfg" ends the path.
bool IsConfigFile(const char* relativePath) {
    // The character after the first match decides: "autoexec.cfg" passes, while "old.cfg.bak"
    // fails because a '.' follows instead of the end.
    const char* found = std::strstr(relativePath, CONFIG_EXTENSION);
    return found != nullptr && found[std::strlen(CONFIG_EXTENSION)] == '\0';
}

}  // namespace

// A non-empty search path is the sign that the file system has started; the public calls that
// depend on it come through here first.
void zkFileSystemLocal::RequireInitialized() const {
    if (searchPaths == nullptr) {
        common->FatalError("Filesystem call made without initialization\n");
    }
}

// Decides which files may come from a plain folder when packs are enforced. OpenFromFolder uses it
// twice: to refuse a file under fs_restrict or a server's pack list, and to notice that a file was
// loaded which pure mode would have refused. The comparisons are case-sensitive.
bool zkFileSystemLocal::FileAllowedFromDir(const char* relativePath) {
    static const char* const ALWAYS_ALLOWED[] = {".cfg", ".dat", ".dll", ".so", nullptr};
    static const char* const SAVEGAME_EXTENSIONS[] = {".tga", ".txt", ".save", nullptr};
    static const char* const IMAGE_FOLDERS[] = {"screenshots", "maps/game", "guis/assets/splash/addon"};
    constexpr const char* LIBRARY_EXTENSION = ".dylib";
    constexpr const char* SCRIPT_CONFIG_EXTENSION = ".scriptcfg";
    constexpr const char* SAVEGAME_FOLDER = "savegames";
    constexpr const char* IMAGE_EXTENSION = ".tga";

    const size_t length = std::strlen(relativePath);
    if (EndsWithAny(relativePath, ALWAYS_ALLOWED)) {
        return true;
    }
    // The name must be longer than the extension, so a path that is just ".dylib" is not accepted.
    if (length > std::strlen(LIBRARY_EXTENSION) && EndsWith(relativePath, LIBRARY_EXTENSION)) {
        return true;
    }
    if (length > std::strlen(SCRIPT_CONFIG_EXTENSION) && EndsWith(relativePath, SCRIPT_CONFIG_EXTENSION)) {
        return true;
    }
    // These extensions pass only below the savegame folder; a ".txt" elsewhere has to come from a
    // pack.
    if (StartsWith(relativePath, SAVEGAME_FOLDER) && EndsWithAny(relativePath, SAVEGAME_EXTENSIONS)) {
        return true;
    }
    for (const char* folder : IMAGE_FOLDERS) {
        if (StartsWith(relativePath, folder) && EndsWith(relativePath, IMAGE_EXTENSION)) {
            return true;
        }
    }
    return false;
}

// Tries the path as written, then, with fs_caseSensitiveOS set, looks through the folder for a
// name that differs only in case. openedName receives the spelling that was opened, without its
// folder, and is left untouched on failure.
FILE* zkFileSystemLocal::OpenHostFile(const char* osPath, const char* mode, zkStr* openedName) {
    FILE* stream = OpenRegularFile(osPath, mode);
    if (stream != nullptr) {
        if (openedName != nullptr) {
            *openedName = osPath;
            openedName->RemovePath();
        }
        return stream;
    }
    if (!fs_caseSensitiveOS.GetBool()) {
        return nullptr;
    }
    zkStr folder = osPath;
    folder.RemoveFileName();
    folder.TrimTrailingChar('/');
    zkList<zkStr> names;
    // Only the last part of the path is matched loosely. The folder is used as written, so a wrong
    // case in a folder name makes the listing fail or come back without the file.
    if (ListHostFolder(folder, "", names) == -1) {
        return nullptr;
    }
    for (int i = 0; i < names.Num(); i++) {
        const zkStr candidate = folder + "/" + names[i];
        if (zkStr::CompareNoCase(candidate, osPath) != 0) {
            continue;
        }
        stream = OpenRegularFile(candidate, mode);
        if (stream == nullptr) {
            common->Warning("zkFileSystemLocal::OpenFileRead: fs_caseSensitiveOS 1 could not open %s",
                            candidate.c_str());
            // On a case-sensitive disk several names can match, so a candidate that fails to open
            // does not end the search.
            continue;
        }
        if (fs_debug.GetBool()) {
            common->Printf("zkFileSystemLocal::OpenFileRead: changed %s to %s\n", osPath, candidate.c_str());
        }
        if (openedName != nullptr) {
            *openedName = names[i];
        }
        return stream;
    }
    return nullptr;
}

// Opens a file below a search folder and reports in openedPath the path that was really opened,
// which can differ in case from osPath. openedPath is written only on success.
FILE* zkFileSystemLocal::OpenFolderFile(const zkSearchFolder& folder, const zkStr& osPath, const char* relativePath,
                                        zkStr& openedPath) {
    zkStr openedName;
    FILE* stream = OpenHostFile(osPath, "rb", &openedName);
    if (stream != nullptr) {
        // The file name is replaced by the spelling on disk: asked for "A.map" and opened as
        // "a.map", the path ends in "a.map".
        openedPath = osPath;
        openedPath.RemoveFileName();
        openedPath += "/";
        openedPath += openedName;
        return stream;
    }
    // With the cvar set, OpenHostFile has already searched the folder without regard to case, so
    // the index is for the other setting.
    if (fs_caseSensitiveOS.GetBool()) {
        return nullptr;
    }
    // A path may or may not end in a separator. Trimming first gives a single '/' before the game
    // folder: "/games/" and "base" become "/games/base".
    zkStr root = folder.path;
    root.TrimTrailingChar('/');
    root.TrimTrailingChar('\\');
    root += "/";
    root += folder.gameDir;
    const zkStr found = caseIndex.Resolve(root, relativePath);
    if (found.Length() == 0) {
        return nullptr;
    }
    stream = OpenRegularFile(found, "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystemLocal::OpenFileRead: changed %s to %s\n", osPath.c_str(), found.c_str());
    }
    openedPath = found;
    return stream;
}

// The length is measured from the open stream rather than by path, so it belongs to the very file
// that will be read.
zkHostFile* zkFileSystemLocal::MakeReadFile(const char* name, const char* fullPath, FILE* stream) {
    return new zkHostFile(name, fullPath, stream, FILE_MODE_READ, MeasureRegularFileAsInt(stream), false);
}

// The time is read through an open stream, so a file that exists but cannot be opened counts as
// not found. Callers must test for that value before comparing times.
long long zkFileSystemLocal::ModificationTime(const char* osPath) {
    FILE* stream = OpenRegularFile(osPath, "rb");
    if (stream == nullptr) {
        return FILE_NOT_FOUND_TIMESTAMP;
    }
    const long long time = Sys_FileTimeStamp(stream);
    std::fclose(stream);
    return time;
}

// The usual search: folders and packs on the search path, without the addon packs that were set
// aside.
zkFile* zkFileSystemLocal::OpenFileRead(const char* relativePath, bool allowCopyFiles, const char* gameDir) {
    return OpenFileRead(relativePath, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, nullptr, allowCopyFiles, gameDir);
}

// Makes later searches pass over this member of this pack and go on to the next place that has the
// file. A null pack, as OpenFileRead reports for a file from a folder, is ignored, and a pair is
// stored once.
void zkFileSystemLocal::RefusePackMember(const zkPack* pack, const char* relativePath) {
    if (pack != nullptr && !IsRefusedPackMember(pack, relativePath)) {
        refusedPackMembers.emplace_back(pack, relativePath);
    }
}

bool zkFileSystemLocal::IsRefusedPackMember(const zkPack* pack, const char* relativePath) const {
    for (const auto& [refusedPack, path] : refusedPackMembers) {
        if (refusedPack == pack && ::FilenameCompare(path.c_str(), relativePath) == 0) {
            return true;
        }
    }
    return false;
}

// Walks the search path in order and returns the first file that opens, so an earlier entry hides
// the same name in later ones. foundInPack stays null when the file came from a folder. The caller
// owns the result and returns it with CloseFile.
zkFile* zkFileSystemLocal::OpenFileRead(const char* relativePath, int searchFlags, zkPack** foundInPack,
                                        bool allowCopyFiles, const char* gameDir) {
    RequireInitialized();
    if (relativePath == nullptr) {
        common->FatalError("zkFileSystemLocal::OpenFileRead: NULL 'relativePath' parameter passed\n");
    }
    if (foundInPack != nullptr) {
        *foundInPack = nullptr;
    }
    // One leading separator is forgiven: "/maps/a.map" is searched as "maps/a.map".
    if (IsSeparator(relativePath[0])) {
        relativePath++;
    }
    // Nothing outside the data folders can be named: such a path is simply not found.
    if (!IsValidRelativePath(relativePath)) {
        return nullptr;
    }
    // Every pack is looked up with the same bucket number, so the name is hashed once for the
    // whole search.
    const int bucket = HashPackFileName(relativePath);

    for (zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        zkFile* file = nullptr;
        if (entry->folder != nullptr) {
            if ((searchFlags & FSFLAG_SEARCH_DIRS) != 0) {
                file = OpenFromFolder(*entry->folder, relativePath, allowCopyFiles, gameDir);
            }
        } else if ((searchFlags & FSFLAG_SEARCH_PAKS) != 0 && entry->pack->hashTable[bucket] != nullptr) {
            zkPack* pack = entry->pack;
            // While a server dictates the packs, one that is not permitted is skipped as if it did
            // not hold the file, and the search goes on.
            if (serverPaks.Num() > 0 && !PackAllowedWhilePure(pack)) {
                continue;
            }
            if ((searchFlags & FSFLAG_BINARY_ONLY) != 0 && !PackHoldsGameCode(pack)) {
                continue;
            }
            if (!refusedPackMembers.empty() && IsRefusedPackMember(pack, relativePath)) {
                continue;
            }
            file = OpenFromPack(*pack, relativePath, bucket);
            if (file != nullptr) {
                if (foundInPack != nullptr) {
                    *foundInPack = pack;
                }
                // Opening a member marks its pack as referenced, once. FSFLAG_PURE_NOREF lets a
                // caller look into a pack without leaving that mark.
                if (!pack->referenced && (searchFlags & FSFLAG_PURE_NOREF) == 0) {
                    if (fs_debug.GetBool()) {
                        zkStr packName = pack->osPath;
                        packName.RemovePath();
                        common->Printf("zkFileSystem::OpenFileRead: %s -> adding %s to referenced paks\n",
                                       relativePath, packName.c_str());
                    }
                    pack->referenced = true;
                }
                if (fs_debug.GetBool()) {
                    common->Printf("zkFileSystem::OpenFileRead: %s (found in '%s')\n", relativePath,
                                   pack->osPath.c_str());
                }
            }
        }
        if (file != nullptr) {
            return file;
        }
    }

    // The packs set aside by ActivateAddons come last, so they supply a file only when the search
    // path did not. A hit here does not mark the pack as referenced.
    if ((searchFlags & FSFLAG_SEARCH_ADDONS) != 0) {
        for (zkSearchEntry* entry = addonPaks; entry != nullptr; entry = entry->next) {
            zkFile* file = OpenFromPack(*entry->pack, relativePath, bucket);
            if (file == nullptr) {
                continue;
            }
            if (fs_debug.GetBool()) {
                common->Printf("zkFileSystem::OpenFileRead: %s (found in addon pk4 '%s')\n", relativePath,
                               entry->pack->osPath.c_str());
            }
            if (foundInPack != nullptr) {
                *foundInPack = entry->pack;
            }
            return file;
        }
    }

    if (fs_debug.GetBool()) {
        common->Printf("Can't find %s\n", relativePath);
    }
    return nullptr;
}

// Opens a file from one search folder, or returns null so that the search continues. The checks
// that need no disk access come first.
zkFile* zkFileSystemLocal::OpenFromFolder(const zkSearchFolder& folder, const char* relativePath,
                                          bool allowCopyFiles, const char* gameDir) {
    if ((fs_restrict.GetBool() || serverPaks.Num() > 0) && !FileAllowedFromDir(relativePath)) {
        return nullptr;
    }
    // A null or empty gameDir accepts every folder; otherwise the names must be equal.
    if (gameDir != nullptr && gameDir[0] != '\0' && folder.gameDir != gameDir) {
        return nullptr;
    }
    const zkStr osPath = BuildOSPath(folder.path, folder.gameDir, relativePath);
    if (osPath.Length() == 0) {
        return nullptr;
    }
    zkStr fullPath;
    FILE* stream = OpenFolderFile(folder, osPath, relativePath, fullPath);
    if (stream == nullptr) {
        return nullptr;
    }
    // The copy step needs the spelling on disk, not the one that was asked for.
    zkStr openedName = fullPath;
    openedName.RemovePath();
    zkFile* file = MakeReadFile(relativePath, fullPath, stream);

    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenFileRead: %s (found in '%s/%s')\n", relativePath, folder.path.c_str(),
                       folder.gameDir.c_str());
    }
    // This runs for the first such file only, since loadedFromDir then stays set. If the engine is
    // restarting with a server's pack list, the file breaks that list and the restart fails;
    // otherwise a developer message notes that pure mode will need a restart.
    if (!loadedFromDir && !FileAllowedFromDir(relativePath)) {
        if (restartChecksums.Num() > 0) {
            delete file;
            common->FatalError(
                "'%s' loaded from directory: Failed to restart with pure mode restrictions for server connect",
                relativePath);
        }
        common->DeveloperPrintf(
            "filesystem: switching to pure mode will require a restart. '%s' loaded from directory.\n",
            relativePath);
        loadedFromDir = true;
    }
    // Copying follows a successful open, so a missing file is never copied. The caller still gets
    // the file that was opened, not the copy.
    if (allowCopyFiles && fs_copyfiles.GetInteger() > 0) {
        CopyFromFolder(folder, relativePath, fullPath, openedName);
    }
    return file;
}

// bucket must be the hash of the same relativePath. Different names can share a bucket, so the
// chain is compared name by name; FilenameCompare gives 0 for a match.
zkFile* zkFileSystemLocal::OpenFromPack(const zkPack& pack, const char* relativePath, int bucket) {
    for (const zkPackEntry* entry = pack.hashTable[bucket]; entry != nullptr; entry = entry->next) {
        if (!::FilenameCompare(entry->name, relativePath)) {
            return OpenPackMember(pack, *entry, relativePath);
        }
    }
    return nullptr;
}

// A pack whose status is PACK_PURE_NEVER stays usable whatever the server lists. Others must be in
// serverPaks, compared by pointer.
bool zkFileSystemLocal::PackAllowedWhilePure(zkPack* pack) {
    if (ComputePackPureStatus(pack) == PACK_PURE_NEVER) {
        return true;
    }
    return serverPaks.FindIndex(pack) >= 0;
}

// The pack is searched for the game code configuration on the first call, and the answer is kept
// in codeFlag for later ones.
bool zkFileSystemLocal::PackHoldsGameCode(zkPack* pack) {
    if (pack->codeFlag == PACK_CODE_UNKNOWN) {
        pack->codeFlag = FindPackEntry(*pack, zkFileSystemLocal::GAME_CODE_CONFIG) != nullptr ? PACK_CODE_PRESENT : PACK_CODE_ABSENT;
    }
    return pack->codeFlag == PACK_CODE_PRESENT;
}

// Applies the fs_copyfiles mode to a file just opened from a folder. The switch only picks a
// source; an empty source means that nothing is copied. The destination lies in the same game
// folder under fs_savepath.
void zkFileSystemLocal::CopyFromFolder(const zkSearchFolder& folder, const char* relativePath,
                                       const char* openedOSPath, const char* openedName) {
    const zkStr savePath = fs_savepath.GetString();
    const zkStr cdPath = fs_cdpath.GetString();
    zkStr destination = BuildOSPath(savePath, folder.gameDir, relativePath);
    if (destination.Length() == 0) {
        return;
    }
    // The destination takes the file name as found on disk, so the copy keeps that spelling even
    // if the request used another case.
    destination.RemoveFileName();
    destination += "/";
    destination += openedName;

    // Two of these can be true at once when the cvars name the same folder. That is the case in
    // which modes 1 and 4 differ: mode 4 then copies nothing.
    const bool fromCdPath = folder.path == cdPath;
    const bool fromSavePath = folder.path == savePath;
    const bool fromBasePath = folder.path == fs_basepath.GetString();
    zkStr source;
    switch (fs_copyfiles.GetInteger()) {
        case COPY_FROM_CDPATH:
            if (fromCdPath) {
                source = openedOSPath;
            }
            break;
        case COPY_NEWER_FROM_CDPATH:
            if (fromCdPath) {
                source = openedOSPath;
            } else if (fromSavePath || fromBasePath) {
                // The file came from the save or base folder, but fs_cdpath may hold a newer one.
                // With times 200 there and 100 in the save folder it is copied; with equal times,
                // or with either file missing, it is not.
                const zkStr cdFile = BuildOSPath(cdPath, folder.gameDir, relativePath);
                const long long cdTime = ModificationTime(cdFile);
                const long long savedTime = ModificationTime(destination);
                if (cdTime != FILE_NOT_FOUND_TIMESTAMP && savedTime != FILE_NOT_FOUND_TIMESTAMP &&
                    savedTime < cdTime) {
                    source = cdFile;
                }
            }
            break;
        case COPY_FROM_CDPATH_OR_BASE:
            if (fromCdPath || fromBasePath) {
                source = openedOSPath;
            }
            break;
        case COPY_FROM_CDPATH_NOT_BASE:
            if (fromCdPath && !fromBasePath) {
                source = openedOSPath;
            }
            break;
        default:
            break;
    }
    // Copying a file onto itself would only truncate and rewrite it.
    if (source.Length() > 0 && source != destination) {
        CopyFile(source, destination);
    }
}

// Returns the length, or -1 on failure. The outputs are reset first, so a failed read leaves a
// null buffer. With a null buffer pointer the file is only measured. A returned buffer has a zero
// after its last byte, not counted in the length, and must go back through FreeFile.
int zkFileSystemLocal::ReadFile(const char* relativePath, void** buffer, long long* timestamp) {
    if (timestamp != nullptr) {
        *timestamp = FILE_NOT_FOUND_TIMESTAMP;
    }
    if (buffer != nullptr) {
        *buffer = nullptr;
    }
    RequireInitialized();
    if (relativePath == nullptr || relativePath[0] == '\0') {
        common->FatalError("zkFileSystemLocal::ReadFile with empty name\n");
    }
    const bool configFile = IsConfigFile(relativePath);
    // This can run without an event loop or a journal file; journaling then counts as off.
    const bool journaling = eventLoop != nullptr && eventLoop->journalDataFile != nullptr;
    const int journalMode = journaling ? eventLoop->JournalMode() : JOURNAL_OFF;
    // During playback a configuration comes from the journal instead of the disk, so the replay
    // sees the recorded text even if the file has changed since.
    if (configFile && buffer != nullptr && journalMode == JOURNAL_PLAYBACK) {
        return ReadFromJournal(relativePath, buffer);
    }

    // Measuring a file never copies it.
    zkFile* file = OpenFileRead(relativePath, buffer != nullptr);
    if (file == nullptr) {
        return -1;
    }
    if (timestamp != nullptr) {
        *timestamp = file->Timestamp();
    }
    const int length = file->Length();
    if (buffer == nullptr) {
        CloseFile(file);
        return length;
    }
    // The terminating zero must fit the allocator's int size as well.
    const int64_t allocation = static_cast<int64_t>(length) + 1;
    // The sum is made in 64 bits: a length of 2147483647 gives 2147483648, which no longer fits an
    // int and is refused.
    if (length < 0 || allocation > INT_MAX) {
        CloseFile(file);
        common->Warning("zkFileSystemLocal::ReadFile: %s is too large to read whole (%d bytes)", relativePath,
                        length);
        return -1;
    }
    char* data = static_cast<char*>(Mem_ClearedAlloc(static_cast<int>(allocation)));
    const int got = file->Read(data, length);
    // The file is closed before the length check, so the failure path has just the buffer to free.
    CloseFile(file);
    // A damaged pack member or a shrinking file must not pass as the whole file.
    if (got != length) {
        Mem_Free(data);
        common->Warning("zkFileSystemLocal::ReadFile: short read of %s (%d of %d bytes)", relativePath, got,
                        length);
        return -1;
    }
    data[length] = '\0';
    loadedFileCount++;
    filesInMemoryCount++;
    *buffer = data;
    // Recorded only after the whole file was read, so a short read does not reach the journal.
    if (configFile && journalMode == JOURNAL_RECORD) {
        RecordConfigInJournal(relativePath, data, length);
    }
    return length;
}

// Reads back what RecordConfigInJournal wrote: a length and then that many bytes. The journal
// holds no file name, so configurations must be requested in the order in which they were
// recorded.
int zkFileSystemLocal::ReadFromJournal(const char* relativePath, void** buffer) {
    zkFile* journal = eventLoop->journalDataFile;
    common->DeveloperPrintf("Loading %s from journal file.\n", relativePath);
    int length = 0;
    if (journal->ReadInt(length) != static_cast<int>(sizeof(length)) || length < 0) {
        return -1;
    }
    // The journal's length is checked against what the journal still holds
    // before anything is allocated, and the terminating zero must fit too.
    const int64_t allocation = static_cast<int64_t>(length) + 1;
    // With 60 of 100 journal bytes already read, a length of 41 is more than the 40 left and stops
    // the program before memory is taken.
    if (length > journal->Length() - journal->Tell() || allocation > INT_MAX) {
        common->FatalError("Read from journalDataFile failed");
    }
    char* data = static_cast<char*>(Mem_ClearedAlloc(static_cast<int>(allocation)));
    if (journal->Read(data, length) != length) {
        Mem_Free(data);
        common->FatalError("Read from journalDataFile failed");
    }
    data[length] = '\0';
    // Counted just like a file from disk, because the buffer is released through the same
    // FreeFile.
    loadedFileCount++;
    filesInMemoryCount++;
    *buffer = data;
    return length;
}

// The length goes first, since ReadFromJournal needs it to size its buffer.
void zkFileSystemLocal::RecordConfigInJournal(const char* relativePath, const void* data, int length) {
    zkFile* journal = eventLoop->journalDataFile;
    common->DeveloperPrintf("Writing %s to journal file.\n", relativePath);
    journal->WriteInt(length);
    journal->Write(data, length);
    // Flushed at once, so the entry does not wait in a buffer and get lost if the program ends
    // abruptly.
    journal->Flush();
}

// Takes buffers from ReadFile. The counter drops by one for each, so a buffer from elsewhere would
// upset it. Null is a fatal error here, so callers test for it first.
void zkFileSystemLocal::FreeFile(void* buffer) {
    RequireInitialized();
    if (buffer == nullptr) {
        common->FatalError("zkFileSystemLocal::FreeFile( NULL )");
    }
    filesInMemoryCount--;
    Mem_Free(buffer);
}

// Opens an OS path directly, without the search path, the packs or the folder restrictions. The
// case fall-back of OpenHostFile still applies.
zkFile* zkFileSystemLocal::OpenExplicitFileRead(const char* osPath) {
    RequireInitialized();
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenExplicitFileRead: %s\n", osPath);
    }
    common->DeveloperPrintf("zkFileSystem::OpenExplicitFileRead - reading from: %s\n", osPath);
    FILE* stream = OpenHostFile(osPath, "rb");
    return stream != nullptr ? MakeReadFile(osPath, osPath, stream) : nullptr;
}

// Reading searches folders and packs, with copying allowed. Another mode number than these three
// is a fatal error.
zkFile* zkFileSystemLocal::OpenFileByMode(const char* relativePath, int mode) {
    constexpr int MODE_READ = 0;
    constexpr int MODE_WRITE = 1;
    constexpr int MODE_APPEND = 2;
    switch (mode) {
        case MODE_READ:
            return OpenFileRead(relativePath, true, nullptr);
        case MODE_WRITE:
            return OpenFileWrite(relativePath, "fs_savepath");
        case MODE_APPEND:
            return OpenFileAppend(relativePath, true, "fs_basepath");
        default:
            break;
    }
    common->FatalError("zkFileSystemLocal::OpenFileByMode: bad mode");
    return nullptr;
}

// Deleting null does nothing, so a null file is accepted.
void zkFileSystemLocal::CloseFile(zkFile* file) {
    RequireInitialized();
    delete file;
}

// Searches the set-aside addon packs too and tells where the file is: FIND_YES for a folder or a
// pack in use, FIND_ADDON for an addon pack that is not searched. The file is really opened, so
// copying and the referenced mark happen as in a normal read.
zkFindResult zkFileSystemLocal::FindFile(const char* path, bool scheduleAddons) {
    zkPack* pack = nullptr;
    zkFile* file = OpenFileRead(path, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS | FSFLAG_SEARCH_ADDONS, &pack, true);
    if (file == nullptr) {
        return FIND_NO;
    }
    CloseFile(file);
    if (pack == nullptr) {
        return FIND_YES;
    }
    // The checksum is stored once and read by ActivateAddons, so the addon joins the search path
    // at the next activation, not now.
    if (scheduleAddons && pack->addon && addonChecksums.FindIndex(pack->checksum) < 0) {
        addonChecksums.Append(pack->checksum);
    }
    return pack->addon && !pack->addonSearch ? FIND_ADDON : FIND_YES;
}

// Looks through the pack tables without opening a member, so no pack is marked as referenced.
// Folders and the set-aside addon packs are not considered.
bool zkFileSystemLocal::FileIsInPAK(const char* relativePath) {
    RequireInitialized();
    if (relativePath == nullptr) {
        common->FatalError("zkFileSystemLocal::FileIsInPAK: NULL 'relativePath' parameter passed\n");
    }
    if (IsSeparator(relativePath[0])) {
        relativePath++;
    }
    if (!IsValidRelativePath(relativePath)) {
        return false;
    }
    const int bucket = HashPackFileName(relativePath);
    for (zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        zkPack* pack = entry->pack;
        // Packs that a server does not permit are passed over, as in OpenFileRead.
        if (pack == nullptr || (serverPaks.Num() > 0 && !PackAllowedWhilePure(pack))) {
            continue;
        }
        for (const zkPackEntry* member = pack->hashTable[bucket]; member != nullptr; member = member->next) {
            if (!::FilenameCompare(member->name, relativePath)) {
                return true;
            }
        }
    }
    return false;
}

// Zero and negative results, such as from a failed read, must not move the loading bar backwards.
// The total is kept even without hooks.
void zkFileSystemLocal::AddToReadCount(int bytes) {
    if (bytes <= 0) {
        return;
    }
    readCount += bytes;
    if (hooks != nullptr) {
        hooks->UpdateLoadingProgress(bytes);
    }
}

// Any positive mode counts as enabled, even one that CopyFromFolder has no case for.
bool zkFileSystemLocal::IsCopyFilesEnabled() {
    return fs_copyfiles.GetInteger() > 0;
}

bool zkFileSystemLocal::IsProductionMode() {
    return cvarSystem->GetInteger("com_productionMode") != 0;
}
