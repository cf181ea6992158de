#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "sys/files/Paths.h"

namespace {

constexpr const char* SUBFOLDER_SELECTOR = "/";

// Whole-name match of a pattern of '*' (any run of characters), '?' (any one
// character) and plain characters compared ignoring ASCII case: the rules of
// the folder search the listing stands in for.
bool MatchesPattern(const char* pattern, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' ||
                   (*pattern != '\0' && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                            std::tolower(static_cast<unsigned char>(*name)))) {
            pattern++;
            name++;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') {
        pattern++;
    }
    return *pattern == '\0';
}

// Follows links, as the folder search does: a link to a folder is a folder.
bool IsFolder(const char* directory, const dirent* entry) {
    if (entry->d_type == DT_DIR) {
        return true;
    }
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
        return false;
    }
    zkStr path = directory;
    path.AppendPath(entry->d_name);
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int Sys_ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list) {
    list.Clear();
    if (extension == nullptr) {
        extension = "";
    }
    const bool wantFolders = std::strcmp(extension, SUBFOLDER_SELECTOR) == 0;
    zkStr pattern = "*";
    if (!wantFolders) {
        pattern += extension;
    }

    DIR* folder = opendir(directory);
    if (folder == nullptr) {
        return -1;
    }
    bool anyMatch = false;
    while (const dirent* entry = readdir(folder)) {
        if (!MatchesPattern(pattern.c_str(), entry->d_name)) {
            continue;
        }
        anyMatch = true;
        if (IsFolder(directory, entry) == wantFolders) {
            list.Append(zkStr(entry->d_name));
        }
    }
    closedir(folder);
    return anyMatch ? list.Num() : -1;
}
