#ifndef TESTS_SYS_SYSFIXTURE_H
#define TESTS_SYS_SYSFIXTURE_H

// The framework's fixture (fresh command and cvar systems with every static
// cvar registered) plus a temporary folder. A second start of the program must never be refused by the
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

#include "tests/framework/FrameworkFixture.h"
#include "tests/support/TestHost.h"

class SysTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetBool("win_allowMultipleInstances", true);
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

private:
    struct FolderRemover {
        explicit FolderRemover(std::string folder) : folder(std::move(folder)) {}
        ~FolderRemover() { std::filesystem::remove_all(folder); }
        std::string folder;
    };

    std::string tempFolder;
    std::unique_ptr<FolderRemover> removeFolder;
};

// Everything the descriptor gives until its end; the descriptor is closed.
inline std::string ReadToEnd(int descriptor) {
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    while ((count = read(descriptor, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    return text;
}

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
    const std::string text = ReadToEnd(channel[0]);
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
