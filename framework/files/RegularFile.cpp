/*
 * Turns a stdio mode into open(2) flags, opens and vets a bare descriptor, and only then wraps it
 * in a stream. Until fdopen succeeds the descriptor belongs to OpenRegularFile, afterwards to the
 * stream, so the caller's fclose releases it. The measuring functions use fstat, which leaves the
 * stream's read position alone.
 */
#include "framework/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// Permission bits of a created file before the process's umask, as fopen uses.
constexpr mode_t CREATED_FILE_PERMISSIONS = 0666;

struct zkOpenFlags {
    int flags = 0;          // open(2) flags, without O_TRUNC
    bool truncate = false;  // "w": emptied once the file is known to be regular
};

bool ParseMode(const char* mode, zkOpenFlags& out) {
    bool update = false;
    // The '+' may follow the 'b' or precede it: "rb+" and "r+b" both give O_RDWR.
    for (const char* c = mode + 1; *c != '\0'; c++) {
        update = update || *c == '+';
    }
    switch (mode[0]) {
        case 'r':
            out.flags = update ? O_RDWR : O_RDONLY;
            return true;
        case 'w':
            out.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
            out.truncate = true;
            return true;
        case 'a':
            out.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            return true;
        default:
            return false;
    }
}

bool IsRegular(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

FILE* OpenRegularFile(const char* osPath, const char* mode) {
    zkOpenFlags openFlags;
    if (osPath == nullptr || mode == nullptr || !ParseMode(mode, openFlags)) {
        errno = EINVAL;
        return nullptr;
    }
    struct stat status {};
    // A failed stat is no refusal: the name may not exist yet, and open then creates it or sets
    // errno.
    if (stat(osPath, &status) == 0 && !S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    const int descriptor =
        open(osPath, openFlags.flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, CREATED_FILE_PERMISSIONS);
    if (descriptor < 0) {
        return nullptr;
    }
    // F_SETFL replaces the whole set of status flags, so the current ones are read first;
    // otherwise O_APPEND would be lost.
    const int statusFlags = fcntl(descriptor, F_GETFL);
    const bool usable = IsRegular(descriptor) && statusFlags != -1 &&
                        fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) == 0 &&
                        (!openFlags.truncate || ftruncate(descriptor, 0) == 0);
    FILE* stream = usable ? fdopen(descriptor, mode) : nullptr;
    if (stream == nullptr) {
        // Saved first because close may overwrite errno.
        const int error = usable ? errno : EINVAL;
        close(descriptor);
        errno = error;
    }
    return stream;
}

int64_t MeasureRegularFile(FILE* stream) {
    struct stat status {};
    if (stream == nullptr || fstat(fileno(stream), &status) != 0) {
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

int MeasureRegularFileAsInt(FILE* stream) {
    const int64_t length = MeasureRegularFile(stream);
    if (length < 0) {
        return 0;
    }
    // A file of 3221225472 bytes gives 2147483647; a plain cast would give a negative length.
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}
