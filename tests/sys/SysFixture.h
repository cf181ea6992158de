#ifndef TESTS_SYS_SYSFIXTURE_H
#define TESTS_SYS_SYSFIXTURE_H

// A fresh command system and cvar system for every test, behind the global
// pointers the platform layer uses, with every static cvar of the program
// registered. A second start of the program must never be refused by the
// single-instance rule in a test: "win_allowMultipleInstances" is 1 unless a
// test turns it off itself.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "baselib/core/Lib.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "framework/Common.h"
#include "tests/support/TestHost.h"

// The static registration list as the program loaded it (registering stores
// the "registered" mark in the head; the links between the objects stay).
inline zkCVar* LoadedStaticCVars() {
    static zkCVar* const head = zkCVar::staticVars;
    return head;
}

class SysTest : public testing::Test {
protected:
    void SetUp() override {
        LoadedStaticCVars();
        savedCmdSystem = cmdSystem;
        savedCVarSystem = cvarSystem;
        savedLibCVarSystem = zkLib::cvarSystem;
        savedCommon = common;
        cmdSystem = commands.get();
        cvarSystem = cvars.get();
        zkLib::cvarSystem = cvars.get();
        common = &TestHost().common;
        commands->Init();
        cvars->Init();
        zkCVar::staticVars = LoadedStaticCVars();
        zkCVar::RegisterStaticVars(cvars.get());
        cvars->SetBool("win_allowMultipleInstances", true);
    }

    void TearDown() override {
        cvars->Shutdown();
        commands->Shutdown();
        cmdSystem = savedCmdSystem;
        cvarSystem = savedCVarSystem;
        zkLib::cvarSystem = savedLibCVarSystem;
        common = savedCommon;
    }

    // A folder of its own under the system's temporary folder, removed after the test.
    std::string TempFolder() {
        if (tempFolder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-sys-XXXXXX").string();
            tempFolder = mkdtemp(pattern.data());
            removeFolder = std::make_unique<FolderRemover>(tempFolder);
        }
        return tempFolder;
    }

    std::unique_ptr<zkCmdSystemLocal> commands = std::make_unique<zkCmdSystemLocal>();
    std::unique_ptr<zkCVarSystemLocal> cvars = std::make_unique<zkCVarSystemLocal>();

private:
    struct FolderRemover {
        explicit FolderRemover(std::string folder) : folder(std::move(folder)) {}
        ~FolderRemover() { std::filesystem::remove_all(folder); }
        std::string folder;
    };

    zkCmdSystem* savedCmdSystem = nullptr;
    zkCVarSystem* savedCVarSystem = nullptr;
    zkCVarSystem* savedLibCVarSystem = nullptr;
    zkCommon* savedCommon = nullptr;
    std::string tempFolder;
    std::unique_ptr<FolderRemover> removeFolder;
};

// Runs the body in a child process (for state that is fixed once per process,
// and for paths that end the process) and returns the child's exit status.
// What the body prints to the pipe comes back in `output`.
inline int RunInChild(const std::function<int(int pipeOut)>& body, std::string* output = nullptr) {
    int channel[2];
    if (pipe(channel) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const int code = body(channel[1]);
        _exit(code);
    }
    close(channel[1]);
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    while ((count = read(channel[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void WriteText(int pipeOut, const std::string& text) {
    const ssize_t written = write(pipeOut, text.data(), text.size());
    (void)written;
}

#endif
