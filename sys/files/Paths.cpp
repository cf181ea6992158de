#include "sys/files/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* PRODUCT_FOLDER = "Vantrel";

// The variable's text when it is set and not empty, else null.
const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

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
    built = true;
    if (const char* dataHome = NonEmptyVariable("XDG_DATA_HOME")) {
        savePath = dataHome;
    } else if (const char* home = NonEmptyVariable("HOME")) {
        savePath = home;
        savePath.AppendPath(".local/share");
    } else {
        savePath = Sys_CurrentDirectory();
        return savePath.c_str();
    }
    savePath.AppendPath(PRODUCT_FOLDER);
    return savePath.c_str();
}

void Sys_MakeDirectory(const char* osPath) {
    constexpr mode_t FOLDER_MODE = 0777;
    mkdir(osPath, FOLDER_MODE);
}

long long Sys_FileTimeStamp(FILE* file) {
    struct stat status {};
    fstat(fileno(file), &status);
    return static_cast<long long>(status.st_mtime);
}
