#ifndef SYS_PROCESS_PROCESS_H
#define SYS_PROCESS_PROCESS_H

// Process-level services: debugger output, the single-instance rule,
// opening web links, the fatal-error display and the process exit.

#include <cstdarg>

#include "baselib/core/Lib.h"

// Formats at most 4095 characters and writes them to the standard error
// stream, this platform's debugger output, with colour escapes shown as the
// terminal takes them (Sys_WriteTerminalText).
void Sys_DebuggerPrintf(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
void Sys_DebuggerVPrintf(const char* fmt, va_list args);

// False when "win_allowMultipleInstances" is set. Otherwise takes the
// process-wide lock file (kept until the process ends) and reports whether
// another process already holds it or may not be let in.
bool Sys_IsOtherInstanceRunning();
// The lock file of the single-instance rule: "TOLM3.lock" in
// $XDG_RUNTIME_DIR, else in the user save folder.
const char* Sys_InstanceLockPath();

// Starts the desktop's link opener for an http or https link, without a
// shell; anything else, or an opener that cannot be started, is the
// recoverable error "Could not open url: '%s' ". With doExit the first such
// call begins the exit sequence by queueing "quit"; later calls are ignored.
void Sys_OpenURL(const char* url, bool doExit);

// Turns SIGINT and SIGTERM into a request for a normal quit, which the
// engine's event pump takes with Sys_TakeQuitRequest and runs as "quit". A
// second signal ends the process at once with the signal's default action,
// for a quit that does not finish.
void Sys_InstallQuitSignals();
// True when a quit signal arrived since the last call.
bool Sys_TakeQuitRequest();

// Exit codes of the process.
constexpr int SYS_EXIT_SUCCESS = 0;
constexpr int SYS_EXIT_FATAL_ERROR = 1;   // a fatal error ended the run

// Ends the process at once: flushes the C streams and leaves without running
// static destructors, which other threads (the async tic, the background
// read thread) may still be using. Never returns.
[[noreturn]] void Sys_ExitProcess(int exitCode = SYS_EXIT_SUCCESS);

// The system error display: writes the text and a line break to the
// standard error stream (colour escapes as for the debugger output) and
// ends the process with SYS_EXIT_FATAL_ERROR, so a failed run never reports
// success. Never returns.
[[noreturn]] void Sys_ShowFatalError(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);

#endif
