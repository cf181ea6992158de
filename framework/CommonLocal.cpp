// The common object's slots other than printing and errors (CommonPrint.cpp).
// Start-up, shutdown, the frame and the key-input forwards live with the
// services they drive, in framework/common/.

#include "framework/CommonLocal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "framework/CVarSystem.h"
#include "framework/CommonHooks.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"

namespace {

// Used until start-up installs the engine's hooks: a steady clock, standard
// error for platform output, no console, session or renderer.
class zkBuiltInCommonHooks : public zkCommonHooks {
public:
    int Milliseconds() override {
        static const auto start = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void ConsolePrint(const char*) override {}
    void SystemConsolePrint(const char* text) override { std::fputs(text, stderr); }
    void UpdateScreen() override {}
    void UpdateLoadingProgress() override {}
    bool IsRendererRunning() override { return false; }
    void StopSession() override {}
    void CopyToClipboard(const char*) override {}
    void ShowFatalError(const char* text) override {
        std::fprintf(stderr, "%s\n", text);
        ExitProcess(EXIT_FAILURE);
    }
    void ExitProcess(int exitCode) override {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
};

zkBuiltInCommonHooks builtInHooks;

}  // namespace

zkCommonLocal commonLocal;
zkCommon* common = &commonLocal;

zkCommonLocal::zkCommonLocal() : hooks(&builtInHooks) {}

zkCommonLocal::~zkCommonLocal() = default;

void zkCommonLocal::SetHooks(zkCommonHooks* newHooks) {
    hooks = newHooks != nullptr ? newHooks : &builtInHooks;
}

void zkCommonLocal::Quit() {
    // A build script sees a failed command-line command in the exit status.
    const int exitCode = commandLineFailure.Length() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    if (exitCode != EXIT_SUCCESS) {
        Printf("Exiting with status %d: %s\n", exitCode, commandLineFailure.c_str());
    }
    // While an error is handled its own path has shut down, or is about to.
    if (errorLevel == ERROR_NONE) {
        Shutdown();
    }
    hooks->ExitProcess(exitCode);
    std::abort();  // hooks whose exit returns break every caller's assumption
}

void zkCommonLocal::ReportCommandFailure(const char* reason) {
    if (commandLineRunning && commandLineFailure.Length() == 0) {
        commandLineFailure = reason;
    }
}

// Kept empty: this engine has no editing tools to open.
void zkCommonLocal::ReservedHook9(int, const zkDict*) {}

void zkCommonLocal::WriteFlaggedCVarsToFile(const char* fileName, int flags, const char* setCmd) {
    zkFile* file = OpenConfigurationFile(fileName);
    if (file == nullptr) {
        return;
    }
    cvarSystem->WriteFlaggedVariables(flags, setCmd, file);
    zkLib::fileSystem->CloseFile(file);
}
