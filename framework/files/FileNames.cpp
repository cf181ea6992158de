/*
 * Checks, trims and compares path text in place, character by character; nothing here allocates,
 * touches the disk or changes its argument. Separators are recognised through IsPathSeparator,
 * except that FilenameCompare folds both strings with FoldForCompare as it walks them. The pointer
 * SkipLeadingCurrentFolders returns points into the caller's string, so it lives only as long as
 * that string.
 */
#include "framework/files/FileNames.h"

#include <cstring>

namespace {

// "." or ".." between start and end.
bool IsDotComponent(const char* start, const char* end) {
    const long length = end - start;
    return (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
}

char FoldForCompare(char ch) {
    // Folding goes by ASCII range rather than by locale, so bytes above 127 must match exactly.
    if (ch >= 'a' && ch <= 'z') {
        return static_cast<char>(ch - ('a' - 'A'));
    }
    if (ch == '\\' || ch == ':') {
        return '/';
    }
    return ch;
}

}  // namespace

bool IsValidRelativePath(const char* path) {
    if (path == nullptr || path[0] == '\0' || IsPathSeparator(path[0])) {
        return false;
    }
    const char* componentStart = path;
    for (const char* p = path;; p++) {
        if (*p == ':') {
            return false;
        }
        // The terminating zero closes the last component too: "a/.." is refused there, as "../a"
        // is at its slash.
        if (*p == '\0' || IsPathSeparator(*p)) {
            if (IsDotComponent(componentStart, p)) {
                return false;
            }
            if (*p == '\0') {
                return true;
            }
            componentStart = p + 1;
        }
    }
}

const char* SkipLeadingCurrentFolders(const char* path) {
    while (path[0] == '.' && IsPathSeparator(path[1])) {
        path += 2;
        // Repeated separators go as well: ".//a" would otherwise leave "/a", which
        // IsValidRelativePath refuses as absolute.
        while (IsPathSeparator(path[0])) {
            path++;
        }
    }
    return path;
}

bool IsSafeGameFolderName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '.') {
        return false;
    }
    int length = 0;
    for (const char* p = name; *p != '\0'; p++, length++) {
        const char ch = *p;
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '_' || ch == '-' || ch == '.';
        // length counts the characters already accepted, so a 63rd passes at length 62 and a 64th
        // is refused at 63.
        if (!safe || length >= MAX_GAME_FOLDER_NAME) {
            return false;
        }
    }
    return true;
}

bool FilenameCompare(const char* a, const char* b) {
    for (;; a++, b++) {
        if (FoldForCompare(*a) != FoldForCompare(*b)) {
            return true;
        }
        // The two characters matched, so a zero here ends both strings and neither is read past
        // its end.
        if (*a == '\0') {
            return false;
        }
    }
}

bool IsPathSeparator(char ch) {
    return ch == '/' || ch == '\\';
}

int RootPathLength(const char* root) {
    int length = static_cast<int>(std::strlen(root));
    while (length > 1 && IsPathSeparator(root[length - 1])) {
        length--;
    }
    return length;
}
