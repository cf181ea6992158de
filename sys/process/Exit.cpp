/*
 * Formats debugger and fatal-error text in fixed stack buffers, writes it to stderr and, for fatal
 * errors, ends the process.
 */
#include <unistd.h>

#include <cstdio>

#include "baselib/text/Str.h"
#include "sys/main/TerminalText.h"
#include "sys/process/Process.h"

namespace {

constexpr int MESSAGE_BUFFER_SIZE = 4096;

}  // namespace

void Sys_DebuggerPrintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Sys_DebuggerVPrintf(fmt, args);
    va_end(args);
}

void Sys_DebuggerVPrintf(const char* fmt, va_list args) {
    char text[MESSAGE_BUFFER_SIZE];
    // Longer text is cut at 4095 characters and still terminated.
    std::vsnprintf(text, sizeof(text), fmt, args);
    Sys_WriteTerminalText(stderr, text);
}

void Sys_ExitProcess(int exitCode) {
    // _exit does not flush stdio buffers, so buffered output would be lost without this.
    std::fflush(nullptr);
    _exit(exitCode);
}

void Sys_ShowFatalError(const char* fmt, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    zkStr::Append(text, sizeof(text), "\n");
    Sys_WriteTerminalText(stderr, text);
    Sys_ExitProcess(SYS_EXIT_FATAL_ERROR);
}
