// Writing, appending, copying and removing files, and temporary files.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/filesystem/HostFile.h"
#include "framework/files/FileNames.h"
#include "framework/files/RegularFile.h"

namespace {

constexpr const char* TEMPORARY_FILE_NAME = "<tempfile>";

const char* SkipLeadingSeparator(const char* path) {
    return path[0] == '/' || path[0] == '\\' ? path + 1 : path;
}

// An appended file stands at its end, and its size is its existing length.
int PositionAtEnd(FILE* stream) {
    std::fseek(stream, 0, SEEK_END);
    return MeasureRegularFileAsInt(stream);
}

}  // namespace

zkStr zkFileSystemLocal::BaseFolderFor(const char* basePathCVar) {
    const char* value = basePathCVar != nullptr ? cvarSystem->GetString(basePathCVar) : "";
    return zkStr(value[0] != '\0' ? value : fs_savepath.GetString());
}

// Every file the engine writes lands below the save folder, whatever base
// folder the caller names: the working folder (fs_cdpath) and the install
// folder (fs_basepath) belong to the user and the installation, and a run
// must not change them. What is written there is found again because the
// save folder is on the search path of every game folder; within one game
// folder it is searched after the working and install folders, so a file
// of the same name there is read first.
zkStr zkFileSystemLocal::WritableOSPath(const char* relativePath) {
    relativePath = SkipLeadingSeparator(relativePath);
    if (!IsValidRelativePath(relativePath)) {
        common->Warning("refusing unsafe relative path '%s'", relativePath);
        return zkStr();
    }
    const zkStr base = BaseFolderFor("fs_savepath");
    const zkStr game = gameFolder;
    return zkStr(BuildOSPath(base, game, relativePath));
}

zkFile* zkFileSystemLocal::OpenFileWrite(const char* relativePath, const char* basePath) {
    RequireInitialized();
    static_cast<void>(basePath);
    const zkStr osPath = WritableOSPath(relativePath);
    if (osPath.Length() == 0) {
        return nullptr;
    }
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenFileWrite: %s\n", osPath.c_str());
    }
    // The folder's cached listing may be about to change.
    ClearDirCache();
    common->DeveloperPrintf("writing to: %s\n", osPath.c_str());
    CreateOSPath(osPath);
    FILE* stream = OpenHostFile(osPath, "wb");
    if (stream == nullptr) {
        return nullptr;
    }
    return new zkHostFile(relativePath, osPath, stream, FILE_MODE_WRITE, 0, false);
}

zkFile* zkFileSystemLocal::OpenFileAppend(const char* relativePath, bool sync, const char* basePath) {
    RequireInitialized();
    static_cast<void>(basePath);
    const zkStr osPath = WritableOSPath(relativePath);
    if (osPath.Length() == 0) {
        return nullptr;
    }
    CreateOSPath(osPath);
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenFileAppend: %s\n", osPath.c_str());
    }
    FILE* stream = OpenHostFile(osPath, "ab");
    if (stream == nullptr) {
        return nullptr;
    }
    const int size = PositionAtEnd(stream);
    return new zkHostFile(relativePath, osPath, stream, FILE_MODE_WRITE | FILE_MODE_APPEND, size, sync);
}

zkFile* zkFileSystemLocal::OpenExplicitFileWrite(const char* osPath) {
    RequireInitialized();
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenExplicitFileWrite: %s\n", osPath);
    }
    common->DeveloperPrintf("writing to: %s\n", osPath);
    CreateOSPath(osPath);
    FILE* stream = OpenHostFile(osPath, "wb");
    return stream != nullptr ? new zkHostFile(osPath, osPath, stream, FILE_MODE_WRITE, 0, false) : nullptr;
}

zkFile* zkFileSystemLocal::OpenExplicitFileAppend(const char* osPath) {
    RequireInitialized();
    if (fs_debug.GetBool()) {
        common->Printf("zkFileSystem::OpenExplicitFileAppend: %s\n", osPath);
    }
    common->DeveloperPrintf("appending to: %s\n", osPath);
    CreateOSPath(osPath);
    FILE* stream = OpenHostFile(osPath, "ab");
    if (stream == nullptr) {
        return nullptr;
    }
    const int size = PositionAtEnd(stream);
    return new zkHostFile(osPath, osPath, stream, FILE_MODE_WRITE | FILE_MODE_APPEND, size, false);
}

int zkFileSystemLocal::WriteFile(const char* relativePath, const void* buffer, int size, const char* basePath) {
    RequireInitialized();
    if (relativePath == nullptr || buffer == nullptr) {
        common->FatalError("zkFileSystemLocal::WriteFile: NULL parameter");
    }
    zkFile* file = OpenFileWrite(relativePath, basePath);
    if (file == nullptr) {
        common->Printf("Failed to open %s\n", relativePath);
        return -1;
    }
    const int written = file->Write(buffer, size);
    CloseFile(file);
    return written;
}

void zkFileSystemLocal::RemoveFile(const char* relativePath) {
    relativePath = SkipLeadingSeparator(relativePath);
    if (!IsValidRelativePath(relativePath)) {
        common->Warning("refusing unsafe relative path '%s'", relativePath);
        return;
    }
    // Only the save folder's copy: the working folder is not the engine's to change.
    const zkStr savePath = fs_savepath.GetString();
    if (savePath.Length() > 0) {
        // unlink, not remove: a relative path never deletes a folder.
        const zkStr osPath = BuildOSPath(savePath, gameFolder, relativePath);
        if (osPath.Length() > 0) {
            unlink(osPath);
        }
    }
    ClearDirCache();
}

void zkFileSystemLocal::CopyFile(const char* fromOSPath, const char* toOSPath) {
    common->Printf("copy %s to %s\n", fromOSPath, toOSPath);
    FILE* source = OpenHostFile(fromOSPath, "rb");
    if (source == nullptr) {
        return;
    }
    // The copy goes through one heap block, whose size is an int.
    const int64_t length = MeasureRegularFile(source);
    if (length < 0 || length >= INT_MAX) {
        std::fclose(source);
        common->Warning("zkFileSystemLocal::CopyFile: %s is too large to copy", fromOSPath);
        return;
    }
    void* data = Mem_Alloc(length > 0 ? static_cast<int>(length) : 1);
    const size_t got = std::fread(data, 1, static_cast<size_t>(length), source);
    std::fclose(source);
    if (got != static_cast<size_t>(length)) {
        Mem_Free(data);
        common->FatalError("short read in zkFileSystemLocal::CopyFile()\n");
    }
    CreateOSPath(toOSPath);
    FILE* destination = OpenRegularFile(toOSPath, "wb");
    if (destination == nullptr) {
        common->Printf("could not create destination file\n");
        Mem_Free(data);
        return;
    }
    const size_t written = std::fwrite(data, 1, static_cast<size_t>(length), destination);
    std::fclose(destination);
    Mem_Free(data);
    if (written != static_cast<size_t>(length)) {
        common->FatalError("short write in zkFileSystemLocal::CopyFile()\n");
    }
}

zkFile* zkFileSystemLocal::MakeTemporaryFile() {
    FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        common->Warning("zkFileSystem::MakeTemporaryFile failed: %s", std::strerror(errno));
        return nullptr;
    }
    return new zkHostFile(TEMPORARY_FILE_NAME, TEMPORARY_FILE_NAME, stream, FILE_MODE_READ | FILE_MODE_WRITE, 0,
                          false);
}

bool zkFileSystemLocal::RenameExplicitFile(const char* fromOSPath, const char* toOSPath) {
    return std::rename(fromOSPath, toOSPath) == 0;
}

void zkFileSystemLocal::RemoveExplicitFile(const char* osPath) {
    unlink(osPath);
}
