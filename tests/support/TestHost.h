#ifndef TESTS_SUPPORT_TESTHOST_H
#define TESTS_SUPPORT_TESTHOST_H

// The test host: small implementations of the host interfaces that zkLib
// stores, so base-library code runs in tests exactly as in a deliverable.
// Error throws zkException like the engine; FatalError throws
// zkTestFatalError so fatal paths are tested without ending the process.

#include <map>
#include <strings.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "sys/Sys.h"

class zkTestFatalError : public std::runtime_error {
public:
    explicit zkTestFatalError(const std::string& text) : std::runtime_error(text) {}
};

// One call of SetScreenUpdateOnPrint and where in the output it came.
struct zkScreenUpdateCall {
    bool set = false;
    size_t linesBefore = 0;  // complete lines printed before the call
};

class zkTestCommon : public zkCommon {
public:
    // Everything printed, split into lines; a trailing partial line is kept in `pending`.
    std::vector<std::string> lines;
    std::string pending;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> fatalErrors;
    bool developer = false;
    std::vector<zkScreenUpdateCall> screenUpdateCalls;
    // The tool hook's calls: the tool flags and the spawn arguments passed.
    std::vector<std::pair<int, const zkDict*>> toolHooks;

    void Clear();
    // All printed text joined, partial line included.
    std::string Output() const;

    void Init(int, const char**, const char*) override {}
    void Shutdown() override {}
    [[noreturn]] void Quit() override { throw zkTestFatalError("quit"); }
    bool IsInitialized() const override { return true; }
    void Frame() override {}
    void ModalFrame(bool, bool) override {}
    void AsyncUpdate() override {}
    void ApplyStartupVariable(const char*, bool) override {}
    void ReservedHook9(int toolFlags, const zkDict* spawnArgs) override { toolHooks.push_back({toolFlags, spawnArgs}); }
    void SetToolActive(bool) override {}
    void WriteConfigToFile(const char*) override {}
    void WriteFlaggedCVarsToFile(const char*, int, const char*) override {}
    void BeginPrintRedirect(char*, int, void (*)(char*)) override {}
    void EndPrintRedirect() override {}
    void SetScreenUpdateOnPrint(bool set) override { screenUpdateCalls.push_back({set, lines.size()}); }
    void Printf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void VPrintf(const char* fmt, va_list args) override;
    void DeveloperPrintf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void DeveloperWarning(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void PrintWarnings() override {}
    void ClearWarnings(const char*) override { warnings.clear(); }
    [[noreturn]] void Error(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    [[noreturn]] void FatalError(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    // The language table a test lends; without one, asking for it fails the test.
    zkLangDict* languageDict = nullptr;
    zkLangDict& GetLanguageDict() override {
        if (languageDict == nullptr) {
            throw zkTestFatalError("no language table in tests");
        }
        return *languageDict;
    }
    const char* GetKeysForBinding(const char*) override { return ""; }
    const char* GetBindingForKey(const char*) override { return nullptr; }
    int GetActionState(int) override { return 0; }
    bool GetKeyState(int) override { return false; }

private:
    void Append(const std::string& text);
};

class zkTestSys : public zkSys {
public:
    // The counter advances by `counterStep` at every read, from `counter`.
    double counter = 0.0;
    double counterStep = 0.0;
    double processorHz = 3.0e9;
    // What the host reports until a test says otherwise; every test starts from it.
    static constexpr int DEFAULT_PROCESSOR_FEATURES = CPUID_INTEL;
    int processorFeatures = DEFAULT_PROCESSOR_FEATURES;
    int milliseconds = 0;
    std::vector<std::string> debuggerLines;

    void DebuggerPrintf(const char* fmt, ...) override __attribute__((format(printf, 2, 3)));
    void DebuggerVPrintf(const char* fmt, va_list args) override;
    double GetHighResCounter() override;
    double GetProcessorHz() override { return processorHz; }
    int GetProcessorFeatures() override { return processorFeatures; }
    const char* GetProcessorName() override { return "test processor"; }
    const char* GetFpuStateText() override { return ""; }
    bool QueryFpuStatus() override { return false; }
    void SetFlushToZero(bool) override {}
    void SetDenormalsAreZero(bool) override {}
    void SetFpuExceptions() override {}
    // Every pin and unpin asked for, in order: (address, size in bytes).
    std::vector<std::pair<void*, int>> lockedRanges;
    std::vector<std::pair<void*, int>> unlockedRanges;
    bool LockMemory(void* address, int size) override;
    bool UnlockMemory(void* address, int size) override;
    void ReservedVoid13() override {}
    const char* ReservedText14() override { return ""; }
    const char* ReservedText15() override { return ""; }
    void ReservedVoid16() override {}
    void* DLL_Load(const char*) override { return nullptr; }
    void* DLL_GetProcAddress(void*, const char*) override { return nullptr; }
    void DLL_Unload(void*) override {}
    void DLL_BuildFileName(const char* baseName, char* out, int outSize) override;
    zkSysEvent* MakeMouseButtonEvent(zkSysEvent* out, int, bool) override { return out; }
    zkSysEvent* MakeMouseMoveEvent(zkSysEvent* out, int, int) override { return out; }
    void OpenURL(const char*, bool) override {}
    void LaunchProcess(const char*, bool) override {}
    bool ReservedBool25() override { return false; }
    void ReservedVoid26() override {}
    bool IsAuxDisplayPresent() override { return false; }
    void ResetAuxDisplay(int, int, int, int, int) override {}
    bool ReadAuxDisplayButtons(int* out) override;
    void ClearAuxDisplay() override {}
    void PresentAuxDisplay(int) override {}
    void ReservedVoid32() override {}
    void DrawAuxDisplayText(const char*, int, int, const void*) override {}
    void DrawAuxDisplayImage(int, int, int, const float*) override {}
    int GetMilliseconds() override { return milliseconds; }
};

// A cvar system reduced to a name -> text map (names compare ignoring case).
// Setting by name writes the map; records, flags, commands and files are not
// modelled (the framework's own tests use the real cvar system).
class zkTestCVarSystem : public zkCVarSystem {
public:
    void Set(const std::string& name, const std::string& value);
    void Clear() {
        values.clear();
        modifiedFlags = 0;
    }

    void Init() override {}
    void Shutdown() override { Clear(); }
    bool IsInitialized() const override { return true; }
    void Register(zkCVar* cvar) override;
    zkCVar* Find(const char*) override { return nullptr; }
    void SetString(const char* name, const char* value, int) override { Set(name, value != nullptr ? value : ""); }
    void SetBool(const char* name, bool value, int) override { Set(name, value ? "1" : "0"); }
    void SetInteger(const char* name, int value, int) override { Set(name, std::to_string(value)); }
    void SetFloat(const char* name, float value, int) override { Set(name, std::to_string(value)); }
    const char* GetString(const char* name) const override;
    bool GetBool(const char* name) const override { return GetInteger(name) != 0; }
    int GetInteger(const char* name) const override;
    float GetFloat(const char* name) const override;
    bool HandleCommand(const zkCmdArgs&) override { return false; }
    void EnumerateNames(argCompletionCallback_t callback) override;
    void CompleteValueArgs(const char*, argCompletionCallback_t) override {}
    void SetModifiedFlags(int flags) override { modifiedFlags |= flags; }
    int GetModifiedFlags() const override { return modifiedFlags; }
    void ClearModifiedFlags(int flags) override { modifiedFlags &= ~flags; }
    void ResetFlaggedVariables(int) override {}
    void RemoveFlaggedCompletion(int) override {}
    void WriteFlaggedVariables(int, const char*, zkFile*) const override {}
    const zkDict* GetFlaggedAsDict(int) override { return nullptr; }
    void SetFromDict(const zkDict&) override {}

    std::vector<std::string> registered;

private:
    int modifiedFlags = 0;
    const std::string* Lookup(const char* name) const;
    std::map<std::string, std::string> values;
};

// How a file was flushed while it was open.
struct zkTestFlushRecord {
    bool forced = false;   // ForceFlush was called
    int flushes = 0;       // Flush calls
};

// An in-memory file: reads from or writes to a byte vector of the file system.
class zkTestFile : public zkFile {
public:
    zkTestFile(std::string path, std::vector<char>* data, bool writing, long long timestamp,
               zkTestFlushRecord* flushRecord = nullptr);

    const char* GetFullPath() override { return fullPath.c_str(); }
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    int Length() override { return static_cast<int>(data->size()); }
    long long Timestamp() override { return timestamp; }
    int Tell() override { return position; }
    // Positions anywhere in 0 .. length; -1 (position unchanged) outside.
    int Seek(long offset, zkFileSeekOrigin origin) override;
    void ForceFlush() override;
    void Flush() override;

private:
    std::string fullPath;
    std::vector<char>* data;
    bool writing;
    long long timestamp;
    int position = 0;
    zkTestFlushRecord* flushRecord;
};

// An in-memory file system: relative paths map to byte vectors. OS paths are
// "/test/<relative path>" so the file objects have a full path to report.
class zkTestFileSystem : public zkFileSystem {
public:
    static constexpr const char* OS_ROOT = "/test/";

    void AddFile(const std::string& relativePath, const std::string& contents, long long timestamp = 1);
    bool HasFile(const std::string& relativePath) const { return files.count(relativePath) != 0; }
    std::string Contents(const std::string& relativePath) const;
    void Clear() {
        files.clear();
        readCount = 0;
        initialized = true;
        refuseWrites = false;
        listFilesCalls = 0;
        treeListings.clear();
        dllPaths.clear();
        locatedNames.clear();
    }
    int OpenFileCount() const { return openFiles; }
    // Sets the time stamp of an existing file.
    void SetTimestamp(const std::string& relativePath, long long timestamp);
    // Bytes reported through AddToReadCount since the last Clear.
    long long ReadCount() const { return readCount; }
    // The flushes of the file's last opening for writing (all clear when never written).
    zkTestFlushRecord Flushes(const std::string& relativePath) const;
    // The paths of all files, in sorted order.
    std::vector<std::string> Paths() const;
    // Answered by IsInitialized.
    bool initialized = true;
    // While set, OpenFileWrite fails (returns null).
    bool refuseWrites = false;
    // Calls of ListFiles since the last Clear.
    int listFilesCalls = 0;
    // Each ListFilesTree call since the last Clear: the folder, the extension
    // and the game folder asked for ("" for none), in call order.
    struct TreeListing {
        std::string folder;
        std::string extension;
        std::string gameDir;
    };
    std::vector<TreeListing> treeListings;
    // LocateDLL's answers by module base name, and the names it was asked for in order.
    std::map<std::string, std::string> dllPaths;
    std::vector<std::string> locatedNames;

    const char* OSPathToRelativePath(const char* osPath) override;
    int ReadFile(const char* relativePath, void** buffer, long long* timestamp) override;
    void FreeFile(void* buffer) override;
    zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles, const char* gameDir) override;
    zkFile* OpenFileWrite(const char* relativePath, const char* basePath) override;
    zkFile* OpenExplicitFileRead(const char* osPath) override;
    zkFile* OpenExplicitFileWrite(const char* osPath) override;
    void CloseFile(zkFile* file) override;
    bool RenameExplicitFile(const char* fromOSPath, const char* toOSPath) override;
    void RemoveExplicitFile(const char* osPath) override;
    void AddToReadCount(int bytes) override;
    bool IsInitialized() const override { return initialized; }
    // Folders are the '/'-separated prefixes of the stored paths; a leading
    // or trailing '/' of the folder is ignored.
    zkFileList* ListFiles(const char* relativePath, const char* extension, bool sort, bool fullRelativePath,
                          const char* gameDir) override;
    void FreeFileList(zkFileList* fileList) override;

    // The remaining slots: only what an in-memory store can answer. Paths
    // under OS_ROOT stand for the stored files; the mounting, pure, addon
    // and map operations have nothing to work on.
    void Init() override {}
    void Restart() override {}
    void Shutdown(bool) override {}
    bool IsCopyFilesEnabled() override { return false; }
    zkModList* ListMods() override { return new zkModList; }
    void FreeModList(zkModList* modList) override { delete modList; }
    zkFileList* ListFilesTree(const char* relativePath, const char* extension, bool sort,
                              const char* gameDir) override;
    const char* RelativePathToOSPath(const char* relativePath, const char*) override;
    const char* BuildOSPath(const char*, const char*, const char* relativePath) override {
        return RelativePathToOSPath(relativePath, nullptr);
    }
    void CreateOSPath(const char*) override {}
    bool FileIsInPAK(const char*) override { return false; }
    void BuildPureServerList() override {}
    bool BuildGamePakChecksums() override { return false; }
    zkPureReply SetPureServerChecksums(const int*, int, int* missingChecksums, int* missingGameCodeChecksum) override;
    void GetPureServerList(int* checksums, int, int* gameCodeChecksum) override;
    void SetRestartChecksums(const int*, int) override {}
    void ClearPureServerList() override {}
    int GetGamePakOSMask() override { return -1; }
    int WriteFile(const char* relativePath, const void* buffer, int size, const char* basePath) override;
    void RemoveFile(const char* relativePath) override { files.erase(relativePath); }
    zkFile* OpenFileAppend(const char* relativePath, bool sync, const char* basePath) override;
    zkFile* OpenFileByMode(const char* relativePath, int mode) override;
    zkFile* OpenExplicitFileAppend(const char* osPath) override {
        return OpenFileAppend(OSPathToRelativePath(osPath), false, "fs_basepath");
    }
    void QueueBackgroundDownload(zkBackgroundDownload* request) override;
    void ResetReadCount() override { readCount = 0; }
    int GetReadCount() override { return static_cast<int>(readCount); }
    // The path set in dllPaths for the base name, else the empty path.
    void LocateDLL(const char* baseName, char* dllPath, bool) override;
    void ClearDirCache() override {}
    bool HasExpansion() override { return false; }
    bool IsExpansionActive() override { return false; }
    void CopyFile(const char* fromOSPath, const char* toOSPath) override;
    int ValidateDownloadPak(int, char* path, bool) override {
        path[0] = '\0';
        return 0;
    }
    zkFile* MakeTemporaryFile() override { return nullptr; }
    int AddZipFile(const char*) override { return 0; }
    int GetPackChecksum(const char*) override { return 0; }
    zkFindResult FindFile(const char* path, bool) override { return HasFile(path) ? FIND_YES : FIND_NO; }
    int GetNumMaps() override { return 0; }
    const zkDict* GetMapDecl(int) override { return nullptr; }
    void FindMapScreenshot(const char*, char* buffer, int size) override;
    bool FilenameCompare(const char* a, const char* b) const override { return strcasecmp(a, b) != 0; }
    bool IsProductionMode() override { return false; }

private:
    std::string osPathBuffer;
    struct Entry {
        std::vector<char> data;
        long long timestamp = 1;
        zkTestFlushRecord flushRecord;
    };
    std::map<std::string, Entry> files;
    std::string relativeBuffer;
    int openFiles = 0;
    long long readCount = 0;
};

// A declaration manager that records the materials asked for; it has no
// declarations, so every lookup answers null.
class zkTestDeclManager : public zkDeclManager {
public:
    struct MaterialLookup {
        std::string name;
        bool makeDefault;
    };
    std::vector<MaterialLookup> materialsAsked;

    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override;

    // Nothing else is recorded or held.
    void Init() override {}
    void Shutdown() override {}
    void Reload(bool) override {}
    void StartLevelLoad() override {}
    void FinishLevelLoad() override {}
    void SetInsideLevelLoad(bool) override {}
    bool IsInsideLevelLoad() const override { return false; }
    void RegisterDeclType(const char*, zkDeclType, zkDeclAllocator) override {}
    void AddDeclFolder(const char*, const char*, zkDeclType) override {}
    int GetChecksum() const override { return 0; }
    int GetNumDeclTypes() const override { return 0; }
    const char* GetDeclNameFromType(zkDeclType) const override { return ""; }
    zkDeclType GetDeclTypeFromName(const char*) const override { return DECL_MAX_TYPES; }
    const zkDecl* FindType(zkDeclType, const char*, bool) override { return nullptr; }
    zkDecl* FindDeclUnparsed(zkDeclType, const char*, bool) override { return nullptr; }
    void ReloadFile(const char*, bool) override {}
    int GetNumDecls(zkDeclType) override { return 0; }
    const zkDecl* DeclByIndex(zkDeclType, int, bool) override { return nullptr; }
    void ListType(const zkCmdArgs&, zkDeclType) override {}
    void PrintType(const zkCmdArgs&, zkDeclType) override {}
    zkDecl* CreateNewDecl(zkDeclType, const char*, const char*) override { return nullptr; }
    bool RenameDecl(zkDeclType, const char*, const char*) override { return false; }
    void DeclShowPrintf(const char*, ...) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void LoadGuides() override {}
    bool ExpandGuide(const zkStr&, zkLexer&, zkStr&) override { return false; }
    bool ExpandInlineGuide(const zkStr&, zkStr&) override { return false; }
    const zkDeclTable* FindTable(const char*, bool) override { return nullptr; }
    const zkDeclSkin* FindSkin(const char*, bool) override { return nullptr; }
    const zkSoundShader* FindSoundShader(const char*, bool) override { return nullptr; }
    const xjDeclMatType* FindMaterialType(const char*, bool) override { return nullptr; }
    const xjDeclLipSync* FindLipSync(const char*, bool) override { return nullptr; }
    const xjDeclPlayback* FindPlayback(const char*, bool) override { return nullptr; }
    const zkDecl* FindEffect(const char*, bool) override { return nullptr; }
    const zkMaterial* MaterialByIndex(int, bool) override { return nullptr; }
    const zkDeclTable* TableByIndex(int, bool) override { return nullptr; }
    const zkDeclSkin* SkinByIndex(int, bool) override { return nullptr; }
    const zkSoundShader* SoundShaderByIndex(int, bool) override { return nullptr; }
    const xjDeclMatType* MaterialTypeByIndex(int, bool) override { return nullptr; }
    const xjDeclLipSync* LipSyncByIndex(int, bool) override { return nullptr; }
    const xjDeclPlayback* PlaybackByIndex(int, bool) override { return nullptr; }
    const zkDecl* EffectByIndex(int, bool) override { return nullptr; }
};

// The one host of a test program, installed into zkLib by the test main.
struct zkTestHost {
    zkTestCommon common;
    zkTestSys sys;
    zkTestCVarSystem cvarSystem;
    zkTestFileSystem fileSystem;
    // Installed as the map reader's declaration manager.
    zkTestDeclManager declManager;

    // Points zkLib at this host's objects.
    void Install();
    // Clears what earlier tests recorded.
    void Reset();
};

zkTestHost& TestHost();

#endif
