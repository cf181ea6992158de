#include "framework/files/FileNames.h"

namespace {

bool IsSeparator(char ch) {
    return ch == '/' || ch == '\\';
}

// "." or ".." between start and end.
bool IsDotComponent(const char* start, const char* end) {
    const long length = end - start;
    return (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
}

char FoldForCompare(char ch) {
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
    if (path == nullptr || path[0] == '\0' || IsSeparator(path[0])) {
        return false;
    }
    const char* componentStart = path;
    for (const char* p = path;; p++) {
        if (*p == ':') {
            return false;
        }
        if (*p == '\0' || IsSeparator(*p)) {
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

bool FilenameCompare(const char* a, const char* b) {
    for (;; a++, b++) {
        if (FoldForCompare(*a) != FoldForCompare(*b)) {
            return true;
        }
        if (*a == '\0') {
            return false;
        }
    }
}
