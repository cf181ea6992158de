#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "baselib/text/Str.h"
#include "sys/PlatformCVars.h"
#include "sys/files/Paths.h"
#include "sys/process/Process.h"

namespace {

constexpr const char* LOCK_FILE_NAME = "TOLM3.lock";
constexpr mode_t LOCK_FILE_MODE = 0600;

// Held open until the process ends; the kernel drops the lock with it, also
// after a crash, so a stale file never keeps the next run out.
int lockFile = -1;

}  // namespace

const char* Sys_InstanceLockPath() {
    static zkStr path;
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder != nullptr && runtimeFolder[0] != '\0') {
        path = runtimeFolder;
    } else {
        path = Sys_UserSavePath();
        // The save folder holds the lock before the file system creates it.
        Sys_MakeFolders(path.c_str());
    }
    path.AppendPath(LOCK_FILE_NAME);
    return path.c_str();
}

bool Sys_IsOtherInstanceRunning() {
    if (win_allowMultipleInstances.GetBool()) {
        return false;
    }
    if (lockFile >= 0) {
        return false;
    }
    const int file = open(Sys_InstanceLockPath(), O_RDWR | O_CREAT | O_CLOEXEC, LOCK_FILE_MODE);
    if (file < 0) {
        // Like a lock owned by someone we may not see: refuse to start.
        return errno == EACCES || errno == EPERM;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        close(file);
        return heldElsewhere;
    }
    lockFile = file;
    return false;
}
