#ifndef FRAMEWORK_COMMONHOOKS_H
#define FRAMEWORK_COMMONHOOKS_H

// What the print core and the error paths of the common object need from the
// platform layer, the console, the session and the renderer, and the tool
// commands it registers from the libraries above the framework. The common
// object reaches them only through this interface, so it runs without any of
// them: start-up installs the engine's implementation, tests install one
// that records the calls and turns the process-ending ones into exceptions.

#include "framework/CmdSystem.h"

class zkCommonHooks {
public:
    virtual ~zkCommonHooks() = default;

    // The millisecond clock (print time stamps, the rapid-error rule).
    virtual int Milliseconds() = 0;
    // The in-game console's print.
    virtual void ConsolePrint(const char* text) = 0;
    // The platform's debugger output and system console window.
    virtual void SystemConsolePrint(const char* text) = 0;
    // Redraws the screen at once (prints while screen updates on print are on).
    virtual void UpdateScreen() = 0;
    // Lets the session refresh its loading screen.
    virtual void UpdateLoadingProgress() = 0;
    // The render system has opened its window.
    virtual bool IsRendererRunning() = 0;
    // Ends the current game, demo and network session.
    virtual void StopSession() = 0;
    virtual void CopyToClipboard(const char* text) = 0;
    // The system error display; never returns.
    [[noreturn]] virtual void ShowFatalError(const char* text) = 0;
    // Ends the process at once; never returns.
    [[noreturn]] virtual void ExitProcess(int exitCode) = 0;
    // The map compiler's "dmap" command; null leaves the command out.
    virtual cmdFunction_t MapCompilerCommand() { return nullptr; }
};

#endif
