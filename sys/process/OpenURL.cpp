#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sys/process/Process.h"

extern char** environ;

namespace {

constexpr const char* LINK_OPENER = "xdg-open";
constexpr const char* ALLOWED_SCHEMES[] = {"http://", "https://"};

// Set by the first doExit call and never cleared.
bool exitSequenceBegun = false;

bool IsWebLink(const char* url) {
    for (const char* scheme : ALLOWED_SCHEMES) {
        const int length = static_cast<int>(std::strlen(scheme));
        if (zkStr::CompareNoCaseN(url, scheme, length) == 0 && url[length] != '\0') {
            return true;
        }
    }
    return false;
}

// The link goes to the opener as one argument: no shell ever parses it.
bool StartOpener(const char* url) {
    char* const arguments[] = {const_cast<char*>(LINK_OPENER), const_cast<char*>(url), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, LINK_OPENER, nullptr, nullptr, arguments, environ) != 0) {
        return false;
    }
    // The opener may outlive the call; reap it in the background so it never
    // stays behind as a zombie.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace

void Sys_OpenURL(const char* url, bool doExit) {
    if (exitSequenceBegun) {
        zkLib::common->DeveloperPrintf("OpenURL: already in an exit sequence, ignoring %s\n", url);
        return;
    }
    zkLib::common->Printf("Open URL: %s\n", url);
    if (url == nullptr || !IsWebLink(url) || !StartOpener(url)) {
        zkLib::common->Error("Could not open url: '%s' ", url != nullptr ? url : "");
    }
    if (doExit) {
        exitSequenceBegun = true;
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "quit\n");
    }
}
