// The platform's side of the common object: its print, clock, clipboard and
// process-ending hooks, and the platform services of start-up.

#include "engine/main/EngineServices.h"

#include <SDL3/SDL_messagebox.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "framework/CVar.h"
#include "framework/CommonHooks.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "mapcompiler/DmapCommand.h"
#include "sys/clipboard/Clipboard.h"
#include "sys/console/SysConsole.h"
#include "sys/files/Paths.h"
#include "sys/info/SystemInfo.h"
#include "sys/main/AsyncThread.h"
#include "sys/main/TerminalText.h"
#include "sys/net/NetAdr.h"
#include "sys/process/Process.h"
#include "sys/process/Processor.h"
#include "sys/sdl/InputEvents.h"
#include "sys/sdl/KeyMap.h"
#include "sys/threads/Threads.h"

namespace {

// Platform output goes to the terminal unless "win_outputDebugString" was
// turned off (it is on by default).
bool PlatformOutputEnabled() {
    // A print can come before the cvar system exists or is initialized, so both are checked before
    // the lookup and the pointer stays null until then.
    const zkCVar* output = cvarSystem != nullptr && cvarSystem->IsInitialized()
                               ? cvarSystem->Find("win_outputDebugString")
                               : nullptr;
    // A variable that can't be found counts as on, which keeps early start-up output visible on
    // the terminal.
    return output == nullptr || output->GetBool();
}

// Nearly every hook is a plain forward to a Sys_ function or an engine global. The object holds no
// data of its own, so the hooks depend only on those globals being ready when they are called.
class zkEngineCommonHooks : public zkCommonHooks {
public:
    int Milliseconds() override { return Sys_Milliseconds(); }
    void ConsolePrint(const char* text) override { console->Print(text); }
    void SystemConsolePrint(const char* text) override {
        if (PlatformOutputEnabled()) {
            Sys_WriteTerminalText(stdout, text);
        }
    }
    void UpdateScreen() override { session->UpdateScreen(true); }
    void UpdateLoadingProgress() override { session->UpdateLoadingProgress(); }
    bool IsRendererRunning() override { return renderSystem->IsOpenGLRunning(); }
    void StopSession() override { session->Stop(); }
    void CopyToClipboard(const char* text) override { Sys_CopyToClipboard(text); }
    void ShowFatalError(const char* text) override {
        // The tic thread is stopped first, so no tic runs behind the error display.
        Sys_StopAsyncThread();
        // The text goes through "%s" so that a percent sign in an error message is printed and not
        // read as a format.
        Sys_ShowFatalError("%s", text);
    }
    void ExitProcess(int exitCode) override {
        // Same order as for a fatal error: the thread ends before the process is taken down around
        // it.
        Sys_StopAsyncThread();
        Sys_ExitProcess(exitCode);
    }
    cmdFunction_t MapCompilerCommand() override { return Dmap_f; }
};

// The start-up services in the same forwarding style, also without data. The message box is the
// one service with a decision of its own.
class zkEngineCommonPlatform : public zkCommonPlatform {
public:
    int Milliseconds() override { return Sys_Milliseconds(); }
    void EnterCriticalSection(int index) override { Sys_EnterCriticalSection(index); }
    void LeaveCriticalSection(int index) override { Sys_LeaveCriticalSection(index); }
    void StopAsyncThread() override { Sys_StopAsyncThread(); }
    void StartPlatform() override { Sys_StartPlatform(); }
    // This platform takes nothing at start-up that must be given back.
    void ShutdownPlatform() override {}
    void InitNetworking() override { Sys_InitNetworking(); }
    bool IsOtherInstanceRunning() override { return Sys_IsOtherInstanceRunning(); }
    const char* InstanceLockPath() override { return Sys_InstanceLockPath(); }
    bool MakeOwnerOnlyFile(const char* osPath) override { return Sys_MakeOwnerOnlyFile(osPath); }
    void ShowConsole(int level, bool quitOnClose) override { Sys_ShowConsole(level, quitOnClose); }
    void SetMouseGrab(bool grab) override { Sys_SetMouseGrab(grab); }
    void ApplyKeyboardLanguage() override { Sys_ApplyKeyboardLanguage(); }
    void ShowWarningBox(const char* caption, const char* text) override {
        // A box would wait for a click that nobody can give in a non-interactive run, so SDL isn't
        // even tried there. If SDL fails to show the box, the warning also ends up on stderr, so
        // it is not lost either way.
        if (Sys_IsNonInteractive() || !SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr)) {
            std::fprintf(stderr, "%s: %s\n", caption, text);
        }
    }
    double ProcessorHz() override { return Sys_ProcessorHz(); }
    int SystemRamMB() override { return Sys_SystemRamMB(); }
    int VideoRamMB() override { return Sys_VideoRamMB(); }
    int ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list) override {
        return Sys_ListDirectory(directory, extension, list);
    }
};

// One object of each kind for the whole run. The accessors below return references to them, so
// callers may keep the address and must not delete it.
zkEngineCommonHooks engineHooks;
zkEngineCommonPlatform enginePlatform;

}  // namespace

zkCommonHooks& EngineCommonHooks() {
    return engineHooks;
}

zkCommonPlatform& EngineCommonPlatform() {
    return enginePlatform;
}

// Works from the environment and standard input alone, so it can be asked before any engine system
// is up.
bool Sys_IsNonInteractive() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset, and either display is enough: DISPLAY
    // empty with WAYLAND_DISPLAY=wayland-0 still has a display.
    const bool noDisplay = (display == nullptr || display[0] == '\0') && (wayland == nullptr || wayland[0] == '\0');
    // For CI only its presence counts, so CI=0 or an empty CI also makes the run non-interactive.
    return noDisplay || std::getenv("CI") != nullptr || isatty(STDIN_FILENO) == 0;
}
