// Relative paths to OS paths and back, folder creation and name comparison.
// OS paths are built with '/', this platform's separator; '\' in a relative
// path counts as a separator and comes out as '/'.

#include <cstring>

#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "sys/files/Paths.h"

namespace {

// CreateOSPath cuts a path at this character alone, so the paths it gets must already use it;
// ToForwardSlashes leaves BuildOSPath's results in that form.
constexpr char OS_SEPARATOR = '/';
constexpr int DEBUG_PATH_CONVERSIONS = 2;

// BuildOSPath puts its own '/' after the result, so the bases "/opt/g" and "/opt/g/" both lead to
// "/opt/g/base/...".
zkStr WithoutTrailingSeparators(const char* text) {
    zkStr result = text;
    result.TrimTrailingChar('/');
    result.TrimTrailingChar('\\');
    return result;
}

// The first occurrence of component in path that is not at its start and
// has a separator on both sides; null when there is none.
const char* FindPathComponent(const char* path, const char* component) {
    // component must not be empty: strstr finds an empty text at each position, and the step past
    // the terminator would then read beyond path.
    const size_t length = std::strlen(component);
    for (const char* found = std::strstr(path, component); found != nullptr;
         found = std::strstr(found + 1, component)) {
        // With "base" and "/opt/base2/base/maps/a.map" the first hit is followed by '2' and is
        // passed over, and the second is returned. The test against path comes first because
        // found[-1] does not exist at the start.
        if (found > path && IsPathSeparator(found[-1]) && IsPathSeparator(found[length])) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The result lies in osPathBuffer, which the next conversion overwrites, so a caller that keeps it
// must copy it. It is "" when the path does not fit.
const char* zkFileSystemLocal::BuildOSPath(const char* base, const char* game, const char* relativePath) {
    if (fs_caseSensitiveOS.GetBool() || developer.GetBool()) {
        zkStr folderPart = relativePath;
        folderPart.RemoveFileName();
        zkStr testPath = game;
        testPath += "/";
        testPath += folderPart;
        // testPath holds the game folder and the folders of relativePath. Uppercase letters in
        // base or in the file name therefore bring no warning and are never lowered.
        if (zkStr::ContainsUpper(testPath)) {
            // Listing mod folders names folders nobody mounts: no warning for those.
            const bool unmountedFolder = !fs_caseSensitiveOS.GetBool() && relativePath[0] == '\0' &&
                                         zkStr::CompareNoCase(game, gameFolder) != 0 &&
                                         zkStr::CompareNoCase(game, fs_game.GetString()) != 0 &&
                                         zkStr::CompareNoCase(game, fs_game_base.GetString()) != 0;
            if (!unmountedFolder) {
                common->Warning("Non-portable: path contains uppercase characters: %s", testPath.c_str());
            }
            // With developer alone the warning is all that happens, and the path is built below
            // with its case unchanged. With fs_caseSensitiveOS the game "Base" and "Maps/Town.map"
            // become "base/maps/Town.map" under the base.
            if (fs_caseSensitiveOS.GetBool()) {
                zkStr fileName = relativePath;
                fileName.RemovePath();
                testPath.ToLower();
                testPath.TrimTrailingChar('/');
                testPath.TrimTrailingChar('\\');
                zkStr fixed = WithoutTrailingSeparators(base);
                fixed += "/";
                fixed += testPath;
                fixed += "/";
                fixed += fileName;
                fixed.ToForwardSlashes();
                if (StoreOSPath(fixed)) {
                    common->DeveloperPrintf("Fixed up to %s\n", osPathBuffer);
                }
                return osPathBuffer;
            }
        }
    }
    zkStr path = WithoutTrailingSeparators(base);
    path += "/";
    path += game;
    path += "/";
    path += relativePath;
    path.ToForwardSlashes();
    StoreOSPath(path);
    return osPathBuffer;
}

// A refusal also empties osPathBuffer, because BuildOSPath returns the buffer whatever the outcome
// and would otherwise hand out the path of an earlier call.
bool zkFileSystemLocal::StoreOSPath(const zkStr& path) {
    // A cut path would name another file: a path that does not fit is refused.
    if (path.Length() >= MAX_OSPATH_BUFFER) {
        common->Warning("OS path of %d characters is too long: %.64s...", path.Length(), path.c_str());
        osPathBuffer[0] = '\0';
        return false;
    }
    // The extra byte is the terminator; the length test above, with >=, has kept room for it.
    std::memcpy(osPathBuffer, path.c_str(), static_cast<size_t>(path.Length()) + 1);
    return true;
}

const char* zkFileSystemLocal::RelativePathToOSPath(const char* relativePath, const char* basePath) {
    // The empty path names the game folder itself; anything else must stay inside it.
    if (relativePath[0] != '\0' && !IsValidRelativePath(relativePath)) {
        common->Warning("refusing unsafe relative path '%s'", relativePath);
        osPathBuffer[0] = '\0';
        return osPathBuffer;
    }
    const zkStr base = BaseFolderFor(basePath);
    const zkStr game = gameFolder;
    return BuildOSPath(base, game, relativePath);
}

// Returns what follows the game folder: "/opt/g/base/maps/a.map" becomes "maps/a.map".
// BASE_GAME_DIR is tried before fs_game and fs_game_base, and the first one found decides. The
// result lies in relativePathBuffer until the next call.
const char* zkFileSystemLocal::OSPathToRelativePath(const char* osPath) {
    const char* component = FindPathComponent(osPath, zkFileSystem::BASE_GAME_DIR);
    if (component == nullptr && fs_game.GetString()[0] != '\0') {
        component = FindPathComponent(osPath, fs_game.GetString());
    }
    if (component == nullptr && fs_game_base.GetString()[0] != '\0') {
        component = FindPathComponent(osPath, fs_game_base.GetString());
    }
    const char* separator = nullptr;
    if (component != nullptr) {
        separator = std::strchr(component, '/');
        if (separator == nullptr) {
            separator = std::strchr(component, '\\');
        }
    }
    // A path that ends right after the folder's separator has length 0 and gives "", the same text
    // as a failure; the developer message is what tells them apart.
    const size_t length = separator != nullptr ? std::strlen(separator + 1) : 0;
    if (separator == nullptr || length >= MAX_OSPATH_BUFFER) {
        common->DeveloperPrintf("zkFileSystem::OSPathToRelativePath failed on %s\n", osPath);
        relativePathBuffer[0] = '\0';
        return relativePathBuffer;
    }
    std::memcpy(relativePathBuffer, separator + 1, length + 1);
    if (fs_debug.GetInteger() >= DEBUG_PATH_CONVERSIONS) {
        common->Printf("zkFileSystem::OSPathToRelativePath: %s becomes %s\n", osPath, relativePathBuffer);
    }
    return relativePathBuffer;
}

// Makes the parent folders from the top down, since a folder needs its parent first.
// "/opt/g/maps/a.map" makes "/opt", "/opt/g" and "/opt/g/maps"; the part after the last '/' is
// taken as a file name and not created.
void zkFileSystemLocal::CreateOSPath(const char* osPath) {
    if (std::strstr(osPath, "..") != nullptr || std::strstr(osPath, "::") != nullptr) {
        return;
    }
    zkStr path = osPath;
    // Starting at 1 skips the leading '/', which would otherwise ask for a folder with an empty
    // name.
    for (int i = 1; i < path.Length(); i++) {
        if (path[i] == OS_SEPARATOR) {
            // The terminator makes c_str() end at this folder for the one call; the separator is
            // put back before the loop goes on.
            path[i] = '\0';
            Sys_MakeDirectory(path.c_str());
            path[i] = OS_SEPARATOR;
        }
    }
}

bool zkFileSystemLocal::FilenameCompare(const char* a, const char* b) const {
    // The "::" is needed, or the method would call itself. As with the global function, false
    // means that the names match.
    return ::FilenameCompare(a, b);
}
