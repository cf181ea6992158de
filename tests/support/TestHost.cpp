/*
 * Implements the engine services that library code reaches through static pointers, and keeps what
 * passes through them where a test can read it. TestHost returns one shared host; its Install must
 * run before code that uses those pointers, and Reset is meant for use between tests. Printed text
 * runs through FormatV and Append into whole lines. The file system holds its files in memory by
 * relative path, and an opened zkTestFile works directly on the stored bytes, so the stored entry
 * has to outlive the open file.
 */
#include "tests/support/TestHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/mapfile/MapFile.h"
#include "framework/CVar.h"
#include "framework/FileList.h"

namespace {

// Formats in two passes: the first measures, the second writes. The measuring pass uses up its
// argument list, hence the copy. Empty text and a formatting error both give an empty string. The
// caller still has to end its own args.
std::string FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed <= 0) {
        return std::string();
    }
    // The extra byte is for the terminator that vsnprintf writes. For the text "42", needed is 2,
    // the buffer is 3 bytes, and the resize below cuts it back to 2.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

// Changes just the letters A to Z, so the result does not depend on the locale and other bytes
// pass through unchanged.
std::string LowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace

// --- zkTestCommon ---

void zkTestCommon::Clear() {
    lines.clear();
    // An unfinished line left here would be glued to the front of the next test's first line.
    pending.clear();
    warnings.clear();
    errors.clear();
    fatalErrors.clear();
    developer = false;
    screenUpdateCalls.clear();
    toolHooks.clear();
}

// Rebuilds the text as it was printed: completed lines get back the newline that Append removed,
// and the unfinished rest follows without one.
std::string zkTestCommon::Output() const {
    std::string all;
    for (const std::string& line : lines) {
        all += line;
        all += '\n';
    }
    return all + pending;
}

// Collects text until a newline completes a line, so one line may come from several prints. With
// "x" pending, appending "a\nb" stores the line "xa" and leaves "b" pending.
void zkTestCommon::Append(const std::string& text) {
    pending += text;
    size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, newline));
        pending.erase(0, newline + 1);
    }
}

void zkTestCommon::Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VPrintf(fmt, args);
    va_end(args);
}

void zkTestCommon::VPrintf(const char* fmt, va_list args) {
    Append(FormatV(fmt, args));
}

// Clear turns developer off, so a test that wants this output has to set the flag after clearing.
void zkTestCommon::DeveloperPrintf(const char* fmt, ...) {
    if (!developer) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    VPrintf(fmt, args);
    va_end(args);
}

void zkTestCommon::Warning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);
    // The list keeps the bare message, so tests can compare it without the prefix that goes into
    // the printed output.
    warnings.push_back(text);
    Append("^3WARNING: ^1" + text + "\n");
}

void zkTestCommon::DeveloperWarning(const char* fmt, ...) {
    if (!developer) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);
    // Goes into the same list as ordinary warnings, so a test that counts warnings gets a
    // different number with developer on.
    warnings.push_back(text);
    Append("^3WARNING: " + text + "\n");
}

// Does not return. The message is recorded and printed before the throw, so a test can still read
// it after catching the exception.
void zkTestCommon::Error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);
    errors.push_back(text);
    Append("********************\nERROR: " + text + "\n********************\n");
    throw zkException(text.c_str());
}

// Throws a different type than Error, so that a test can tell the two apart. The text goes to
// fatalErrors and not into the printed output.
void zkTestCommon::FatalError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);
    fatalErrors.push_back(text);
    throw zkTestFatalError(text);
}

// --- zkTestSys ---

void zkTestSys::DebuggerPrintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    DebuggerVPrintf(fmt, args);
    va_end(args);
}

// Stores one entry per call with its newlines intact, unlike the line splitting done for common
// output.
void zkTestSys::DebuggerVPrintf(const char* fmt, va_list args) {
    debuggerLines.push_back(FormatV(fmt, args));
}

// Returns the value from before the step, which makes timings repeatable. From counter 0 with step
// 5, three calls give 0, 5 and 10; with step 0 time stands still.
double zkTestSys::GetHighResCounter() {
    const double now = counter;
    counter += counterStep;
    return now;
}

// outSize includes the terminator; a name that does not fit is cut short but still terminated.
void zkTestSys::DLL_BuildFileName(const char* baseName, char* out, int outSize) {
    std::snprintf(out, static_cast<size_t>(outSize), "%s.so", baseName);
}

// No memory is locked. The range is noted so a test can match it against the one later passed to
// UnlockMemory.
bool zkTestSys::LockMemory(void* address, int size) {
    lockedRanges.emplace_back(address, size);
    return true;
}

bool zkTestSys::UnlockMemory(void* address, int size) {
    unlockedRanges.emplace_back(address, size);
    return true;
}

bool zkTestSys::ReadAuxDisplayButtons(int* out) {
    if (out != nullptr) {
        *out = 0;
    }
    return false;
}

// --- zkTestCVarSystem ---

void zkTestCVarSystem::Set(const std::string& name, const std::string& value) {
    // Storing under the lower-case name makes lookups ignore case: setting "Abc" and then "abc"
    // leaves one variable with the second value.
    values[LowerCase(name.c_str())] = value;
}

// Notes the name without storing a value, so a registered variable still reads as unset until Set
// is called for it.
void zkTestCVarSystem::Register(zkCVar* cvar) {
    registered.emplace_back(cvar->GetName());
}

// Null tells an unset variable from one set to an empty string. The pointer refers to the stored
// value, so it is valid just as long as that value stays unchanged.
const std::string* zkTestCVarSystem::Lookup(const char* name) const {
    auto it = values.find(LowerCase(name));
    return it == values.end() ? nullptr : &it->second;
}

const char* zkTestCVarSystem::GetString(const char* name) const {
    const std::string* value = Lookup(name);
    return value == nullptr ? "" : value->c_str();
}

// Text that does not start with a number gives 0, the same as an unset variable; "12abc" gives 12.
int zkTestCVarSystem::GetInteger(const char* name) const {
    const std::string* value = Lookup(name);
    return value == nullptr ? 0 : std::atoi(value->c_str());
}

float zkTestCVarSystem::GetFloat(const char* name) const {
    const std::string* value = Lookup(name);
    return value == nullptr ? 0.0f : std::strtof(value->c_str(), nullptr);
}

void zkTestCVarSystem::EnumerateNames(argCompletionCallback_t callback) {
    for (const auto& value : values) {
        callback(value.first.c_str());
    }
}

// --- zkTestFile ---

zkTestFile::zkTestFile(std::string path, std::vector<char>* data, bool writing, long long timestamp,
                       zkTestFlushRecord* flushRecord)
    : fullPath(std::move(path)), data(data), writing(writing), timestamp(timestamp), flushRecord(flushRecord) {}

// The record is optional. Files opened for writing or appending get the one in their entry, so
// Flushes can still report it after the file is closed.
void zkTestFile::ForceFlush() {
    if (flushRecord != nullptr) {
        flushRecord->forced = true;
    }
}

void zkTestFile::Flush() {
    if (flushRecord != nullptr) {
        flushRecord->flushes++;
    }
}

// Copies at most what is left and returns that count. In a 10-byte file at position 8, a request
// for 5 bytes returns 2, and the next one returns 0. Files opened for writing cannot be read.
int zkTestFile::Read(void* buffer, int length) {
    if (writing || length <= 0) {
        return 0;
    }
    const int available = static_cast<int>(data->size()) - position;
    const int count = length < available ? length : available;
    if (count <= 0) {
        return 0;
    }
    std::memcpy(buffer, data->data() + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int zkTestFile::Seek(long offset, zkFileSeekOrigin origin) {
    const long length = static_cast<long>(data->size());
    long target = offset;
    if (origin == FS_SEEK_CUR) {
        target = position + offset;
    } else if (origin == FS_SEEK_END) {
        // An offset from the end counts backwards: with length 10, an offset of 3 leads to
        // position 7.
        target = length - offset;
    }
    // The end itself is a valid position. A target outside the file fails and leaves the position
    // where it was.
    if (target < 0 || target > length) {
        return -1;
    }
    position = static_cast<int>(target);
    return 0;
}

// Adds to the end of the stored bytes whatever the position is, so the data shows up in Contents
// before the file is closed.
int zkTestFile::Write(const void* buffer, int length) {
    if (!writing || length <= 0) {
        return 0;
    }
    const char* bytes = static_cast<const char*>(buffer);
    data->insert(data->end(), bytes, bytes + length);
    position += length;
    return length;
}


// --- zkTestFileSystem ---

void zkTestFileSystem::AddFile(const std::string& relativePath, const std::string& contents,
                               long long timestamp) {
    // Creates the entry or reuses the existing one, whose contents and timestamp are then
    // replaced.
    Entry& entry = files[relativePath];
    entry.data.assign(contents.begin(), contents.end());
    entry.timestamp = timestamp;
}

std::string zkTestFileSystem::Contents(const std::string& relativePath) const {
    auto it = files.find(relativePath);
    return it == files.end() ? std::string() : std::string(it->second.data.begin(), it->second.data.end());
}

// The result points into a buffer shared by all calls, so the next call overwrites it; callers
// that convert two paths copy the first. A path that does not begin with OS_ROOT gives an empty
// string.
const char* zkTestFileSystem::OSPathToRelativePath(const char* osPath) {
    const size_t rootLength = std::strlen(OS_ROOT);
    relativeBuffer = std::strncmp(osPath, OS_ROOT, rootLength) == 0 ? osPath + rootLength : "";
    return relativeBuffer.c_str();
}

// Returns the length without the added terminator, or -1 for an unknown file. With a null buffer
// it reports just length and timestamp. A returned buffer belongs to the caller, who releases it
// with FreeFile.
int zkTestFileSystem::ReadFile(const char* relativePath, void** buffer, long long* timestamp) {
    auto it = files.find(relativePath);
    if (it == files.end()) {
        if (timestamp != nullptr) {
            *timestamp = FILE_NOT_FOUND_TIMESTAMP;
        }
        if (buffer != nullptr) {
            *buffer = nullptr;
        }
        return -1;
    }
    if (timestamp != nullptr) {
        *timestamp = it->second.timestamp;
    }
    const size_t length = it->second.data.size();
    if (buffer != nullptr) {
        // One byte more than the contents, so that text can be parsed as a C string: 3 bytes of
        // data take 4 bytes here and the method still returns 3.
        char* copy = static_cast<char*>(std::malloc(length + 1));
        // An empty file has no data pointer to copy from.
        if (length > 0) {
            std::memcpy(copy, it->second.data.data(), length);
        }
        copy[length] = '\0';
        *buffer = copy;
    }
    return static_cast<int>(length);
}

void zkTestFileSystem::FreeFile(void* buffer) {
    std::free(buffer);
}

zkFile* zkTestFileSystem::OpenFileRead(const char* relativePath, bool, const char*) {
    auto it = files.find(relativePath);
    if (it == files.end()) {
        return nullptr;
    }
    // Balanced by CloseFile, so a test can check for files left open. Deleting the file directly
    // would leave the count too high.
    openFiles++;
    return new zkTestFile(std::string(OS_ROOT) + relativePath, &it->second.data, false, it->second.timestamp);
}

// Empties an existing file at once, before anything is written, and creates a missing one. The
// flush record starts afresh, while the timestamp stays.
zkFile* zkTestFileSystem::OpenFileWrite(const char* relativePath, const char*) {
    if (refuseWrites) {
        return nullptr;
    }
    Entry& entry = files[relativePath];
    entry.data.clear();
    entry.flushRecord = zkTestFlushRecord();
    openFiles++;
    return new zkTestFile(std::string(OS_ROOT) + relativePath, &entry.data, true, entry.timestamp,
                          &entry.flushRecord);
}

zkFile* zkTestFileSystem::OpenExplicitFileRead(const char* osPath) {
    return OpenFileRead(OSPathToRelativePath(osPath), true, nullptr);
}

zkFile* zkTestFileSystem::OpenExplicitFileWrite(const char* osPath) {
    return OpenFileWrite(OSPathToRelativePath(osPath), "fs_savepath");
}

void zkTestFileSystem::CloseFile(zkFile* file) {
    if (file != nullptr) {
        openFiles--;
        delete file;
    }
}

bool zkTestFileSystem::RenameExplicitFile(const char* fromOSPath, const char* toOSPath) {
    // Both names are copied into strings because the second conversion overwrites the buffer that
    // the first one returned.
    const std::string from = OSPathToRelativePath(fromOSPath);
    const std::string to = OSPathToRelativePath(toOSPath);
    auto it = files.find(from);
    if (from.empty() || to.empty() || it == files.end()) {
        return false;
    }
    // Renaming a file to itself succeeds without a change. Without this test the erase below would
    // remove the file.
    if (from != to) {
        // Assigned into the target's entry so that the entry itself stays put.
        files[to] = std::move(it->second);
        files.erase(from);
    }
    return true;
}

void zkTestFileSystem::RemoveExplicitFile(const char* osPath) {
    files.erase(OSPathToRelativePath(osPath));
}

// An unknown path is ignored, so no empty file comes into being by setting its time.
void zkTestFileSystem::SetTimestamp(const std::string& relativePath, long long timestamp) {
    auto it = files.find(relativePath);
    if (it != files.end()) {
        it->second.timestamp = timestamp;
    }
}

void zkTestFileSystem::AddToReadCount(int bytes) {
    if (bytes > 0) {
        readCount += bytes;
    }
}

zkTestFlushRecord zkTestFileSystem::Flushes(const std::string& relativePath) const {
    auto it = files.find(relativePath);
    return it == files.end() ? zkTestFlushRecord() : it->second.flushRecord;
}

std::vector<std::string> zkTestFileSystem::Paths() const {
    std::vector<std::string> paths;
    for (const auto& file : files) {
        paths.push_back(file.first);
    }
    return paths;
}

// Derives a folder listing from the flat set of stored paths, one level deep. The extension "/"
// asks for subfolders instead of files. The caller releases the list with FreeFileList.
zkFileList* zkTestFileSystem::ListFiles(const char* relativePath, const char* extension, bool sort,
                                         bool fullRelativePath, const char*) {
    listFilesCalls++;
    std::string folder = relativePath;
    while (!folder.empty() && folder.front() == '/') {
        folder.erase(0, 1);
    }
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    // Alternatives separated by '|'; the text after the last one always counts.
    std::vector<std::string> extensions;
    const std::string alternatives = extension;
    // ".a|.b" gives two extensions. An empty string gives one empty extension, which matches every
    // file name.
    for (size_t start = 0;;) {
        const size_t bar = alternatives.find('|', start);
        extensions.push_back(alternatives.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    const bool folders = extensions.size() == 1 && extensions[0] == "/";

    std::vector<std::string> names;
    for (const auto& file : files) {
        const std::string& path = file.first;
        // The slash is part of the comparison, so the folder "maps" does not take in
        // "maps2/a.map".
        if (!folder.empty() && path.compare(0, folder.size() + 1, folder + "/") != 0) {
            continue;
        }
        const std::string rest = folder.empty() ? path : path.substr(folder.size() + 1);
        const size_t slash = rest.find('/');
        std::string name;
        if (folders) {
            if (slash == std::string::npos) {
                continue;
            }
            // Folders exist just as parts of file paths: listing "maps" with "maps/x/a.map" stored
            // gives the name "x".
            name = rest.substr(0, slash);
        } else {
            if (slash != std::string::npos) {
                continue;
            }
            bool matches = false;
            for (const std::string& ext : extensions) {
                // Compares the end of the name without regard to case. The size check comes first
                // because a name shorter than the extension would put the pointer before its
                // start.
                matches = matches || (rest.size() >= ext.size() &&
                                      strcasecmp(rest.c_str() + rest.size() - ext.size(), ext.c_str()) == 0);
            }
            if (!matches) {
                continue;
            }
            name = rest;
        }
        if (fullRelativePath && !folder.empty()) {
            name = folder + "/" + name;
        }
        // A subfolder turns up once for each file below it, but is listed once.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    zkFileList* list = new zkFileList;
    list->basePath = relativePath;
    for (const std::string& name : names) {
        list->list.Append(zkStr(name.c_str()));
    }
    if (sort) {
        list->list.Sort([](const zkStr* a, const zkStr* b) { return zkStr::ComparePath(*a, *b); });
    }
    return list;
}

void zkTestFileSystem::FreeFileList(zkFileList* fileList) {
    delete fileList;
}

// Starts with the folder's own files and then lists the folder of each deeper path. All this goes
// through ListFiles, so one call here can raise listFilesCalls by several.
zkFileList* zkTestFileSystem::ListFilesTree(const char* relativePath, const char* extension, bool sort,
                                             const char* gameDir) {
    treeListings.push_back({relativePath, extension, gameDir != nullptr ? gameDir : ""});
    // Files of every depth under the folder: each stored path qualifies
    // when it lies below the folder and carries one of the extensions.
    zkFileList* list = ListFiles(relativePath, extension, sort, true, gameDir);
    std::string folder = relativePath;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    for (const auto& file : files) {
        const std::string& path = file.first;
        const bool below = folder.empty() || path.compare(0, folder.size() + 1, folder + "/") == 0;
        const size_t nameStart = folder.empty() ? 0 : folder.size() + 1;
        // Files directly in the folder are skipped, since the first listing already covers them.
        if (!below || path.find('/', nameStart) == std::string::npos) {
            continue;
        }
        zkFileList* deeper = ListFiles(path.substr(0, path.rfind('/')).c_str(), extension, false, true, gameDir);
        for (int i = 0; i < deeper->GetNumFiles(); i++) {
            // Two files in the same subfolder cause the same listing twice; this check keeps the
            // names from being added again.
            if (list->list.FindIndex(zkStr(deeper->GetFile(i))) < 0) {
                list->list.Append(zkStr(deeper->GetFile(i)));
            }
        }
        FreeFileList(deeper);
    }
    return list;
}

// Notes the name asked for and answers from dllPaths; an unknown module gives an empty path. The
// caller's buffer must hold MAX_OSPATH characters.
void zkTestFileSystem::LocateDLL(const char* baseName, char* dllPath, bool) {
    locatedNames.emplace_back(baseName);
    const auto found = dllPaths.find(baseName);
    const std::string path = found != dllPaths.end() ? found->second : std::string();
    zkStr::Copynz(dllPath, path.c_str(), MAX_OSPATH);
}

// The returned pointer is valid until the next call, which reuses the same buffer.
const char* zkTestFileSystem::RelativePathToOSPath(const char* relativePath, const char*) {
    osPathBuffer = std::string(OS_ROOT) + relativePath;
    return osPathBuffer.c_str();
}

zkPureReply zkTestFileSystem::SetPureServerChecksums(const int*, int, int* missingChecksums,
                                                     int* missingGameCodeChecksum) {
    missingChecksums[0] = 0;
    *missingGameCodeChecksum = 0;
    return PURE_OK;
}

// The game code output may be null here, but the checksum list must have room for one value.
void zkTestFileSystem::GetPureServerList(int* checksums, int, int* gameCodeChecksum) {
    checksums[0] = 0;
    if (gameCodeChecksum != nullptr) {
        *gameCodeChecksum = 0;
    }
}

// Replaces the whole file. Returns -1 when writes are refused; a size of 0 returns 0 and leaves an
// empty file.
int zkTestFileSystem::WriteFile(const char* relativePath, const void* buffer, int size, const char* basePath) {
    zkFile* file = OpenFileWrite(relativePath, basePath);
    if (file == nullptr) {
        return -1;
    }
    const int written = file->Write(buffer, size);
    CloseFile(file);
    return written;
}

zkFile* zkTestFileSystem::OpenFileAppend(const char* relativePath, bool, const char*) {
    if (refuseWrites) {
        return nullptr;
    }
    // Unlike OpenFileWrite, this keeps the bytes already stored; a missing file starts empty.
    Entry& entry = files[relativePath];
    entry.flushRecord = zkTestFlushRecord();
    openFiles++;
    // The in-memory file always writes at the end.
    return new zkTestFile(std::string(OS_ROOT) + relativePath, &entry.data, true, entry.timestamp,
                          &entry.flushRecord);
}

zkFile* zkTestFileSystem::OpenFileByMode(const char* relativePath, int mode) {
    switch (mode) {
        case 0:
            return OpenFileRead(relativePath, true, nullptr);
        case 1:
            return OpenFileWrite(relativePath, "fs_savepath");
        case 2:
            return OpenFileAppend(relativePath, true, "fs_basepath");
        default:
            // No value is returned after this, so the call must not come back.
            zkLib::FatalError("zkFileSystemLocal::OpenFileByMode: bad mode");
    }
}

// Finishes the request before returning, so no thread is involved and the file must be open
// already. Requests of another type are marked as failed.
void zkTestFileSystem::QueueBackgroundDownload(zkBackgroundDownload* request) {
    if (request->opcode == DLTYPE_FILE) {
        request->file->Seek(request->position, FS_SEEK_SET);
        request->file->Read(request->buffer, request->length);
    } else {
        request->status = DL_FAILED;
    }
    // Set last, with release order, so a reader that sees the flag through an acquire load also
    // sees the buffer and status.
    request->completed.store(true, std::memory_order_release);
}

void zkTestFileSystem::CopyFile(const char* fromOSPath, const char* toOSPath) {
    const std::string from = OSPathToRelativePath(fromOSPath);
    const std::string to = OSPathToRelativePath(toOSPath);
    auto it = files.find(from);
    if (it != files.end() && !to.empty()) {
        // Copies the bytes alone; the target keeps its own timestamp and flush record.
        files[to].data = it->second.data;
    }
}

void zkTestFileSystem::FindMapScreenshot(const char*, char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "guis/assets/loading/loading.tga");
}

// --- zkTestDeclManager ---

const zkMaterial* zkTestDeclManager::FindMaterial(const char* name, bool makeDefault) {
    // The request is noted, but null is returned even when makeDefault asks for a fallback
    // material.
    materialsAsked.push_back(MaterialLookup{name, makeDefault});
    return nullptr;
}

// --- zkTestHost ---

void zkTestHost::Install() {
    // The pointers refer to members of this host, so it must outlive the code that uses them.
    zkLib::common = &common;
    zkLib::sys = &sys;
    zkLib::cvarSystem = &cvarSystem;
    zkLib::fileSystem = &fileSystem;
    zkMapFile::declManager = &declManager;
}

// Works on the members in place, so the pointers set by Install stay valid. The counter step
// returns to 0, so a test that needs time to pass sets it afterwards.
void zkTestHost::Reset() {
    common.Clear();
    sys.counter = 0.0;
    sys.counterStep = 0.0;
    sys.processorFeatures = zkTestSys::DEFAULT_PROCESSOR_FEATURES;
    sys.lockedRanges.clear();
    sys.unlockedRanges.clear();
    cvarSystem.Clear();
    fileSystem.Clear();
    declManager.materialsAsked.clear();
}

zkTestHost& TestHost() {
    // Built on the first call, so it can also be used while other globals are being initialised.
    static zkTestHost host;
    return host;
}
