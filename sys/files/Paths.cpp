#include "sys/files/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "baselib/core/Lib.h"

namespace {

constexpr const char* PRODUCT_FOLDER = "Vantrel";
constexpr mode_t OWNER_ONLY_MODE = 0600;
// Used when the system gives no size for the user database's record buffer.
constexpr long DEFAULT_PASSWD_BUFFER = 16384;

// A relative folder would put saved files below whatever folder the program
// was started from, so only absolute ones count.
bool IsAbsoluteFolder(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

zkStr Sys_SavePathFrom(const char* dataHome, const char* home, const char* userHome) {
    zkStr savePath;
    if (IsAbsoluteFolder(dataHome)) {
        savePath = dataHome;
    } else if (IsAbsoluteFolder(home)) {
        savePath = home;
        savePath.AppendPath(SYS_HOME_DATA_FOLDER);
    } else if (IsAbsoluteFolder(userHome)) {
        savePath = userHome;
        savePath.AppendPath(SYS_HOME_DATA_FOLDER);
    } else {
        zkLib::FatalError("%s", SYS_NO_SAVE_FOLDER_MESSAGE);
    }
    savePath.AppendPath(PRODUCT_FOLDER);
    return savePath;
}

zkStr Sys_UserDatabaseHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) {
        size = DEFAULT_PASSWD_BUFFER;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd record{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return zkStr();
    }
    return zkStr(found->pw_dir);
}

const char* Sys_CurrentDirectory() {
    static char buffer[SYS_MAX_PATH_CHARS + 1];
    if (getcwd(buffer, sizeof(buffer)) == nullptr) {
        buffer[0] = '\0';
    }
    return buffer;
}

const char* Sys_ExecutablePath() {
    static char buffer[SYS_MAX_PATH_CHARS + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, SYS_MAX_PATH_CHARS);
    buffer[length < 0 ? 0 : length] = '\0';
    return buffer;
}

const char* Sys_UserSavePath() {
    static zkStr savePath;
    static bool built = false;
    if (built) {
        return savePath.c_str();
    }
    const zkStr userHome = Sys_UserDatabaseHome();
    savePath = Sys_SavePathFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), userHome.c_str());
    built = true;
    return savePath.c_str();
}

void Sys_MakeDirectory(const char* osPath) {
    constexpr mode_t FOLDER_MODE = 0777;
    mkdir(osPath, FOLDER_MODE);
}

void Sys_MakeFolders(const char* osPath) {
    zkStr folder;
    for (const char* c = osPath; *c != '\0'; c++) {
        if (*c == '/' && folder.Length() > 0) {
            Sys_MakeDirectory(folder.c_str());
        }
        folder += *c;
    }
    Sys_MakeDirectory(folder.c_str());
}

bool Sys_MakeOwnerOnlyFile(const char* osPath) {
    zkStr folder = osPath;
    folder.RemoveFileName();
    if (folder.Length() > 0) {
        Sys_MakeFolders(folder.c_str());
    }
    // Without O_NONBLOCK a FIFO in the file's place would hold the open until
    // some reader came.
    const int file = open(osPath, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, OWNER_ONLY_MODE);
    if (file < 0) {
        return false;
    }
    // Only a regular file is a configuration file: a device or FIFO in its
    // place must keep its mode and is refused. An existing file keeps the
    // mode it was created with, so it is set explicitly.
    struct stat status {};
    const bool changed =
        fstat(file, &status) == 0 && S_ISREG(status.st_mode) && fchmod(file, OWNER_ONLY_MODE) == 0;
    close(file);
    return changed;
}

long long Sys_FileTimeStamp(FILE* file) {
    struct stat status {};
    fstat(fileno(file), &status);
    return static_cast<long long>(status.st_mtime);
}
