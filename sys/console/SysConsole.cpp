#include "sys/console/SysConsole.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "sys/main/TerminalText.h"
#include "sys/process/Process.h"

zkCVar win_viewlog("win_viewlog", "0", CVAR_INTEGER | CVAR_SYSTEM, "");
zkCVar win_outputDebugString("win_outputDebugString", "1", CVAR_BOOL | CVAR_SYSTEM, "");
zkCVar win_outputEditString("win_outputEditString", "1", CVAR_BOOL | CVAR_SYSTEM, "");

namespace {

// Bytes read ahead of the lines handed over; reading pauses while it is full,
// so a fast writer waits in its pipe instead of filling memory.
constexpr int READ_AHEAD_SIZE = 4096;
constexpr int MAX_VISIBILITY_LEVEL = 2;

struct SysConsoleState {
    bool created = false;
    bool inputOpen = false;
    bool quitOnClose = false;
    int inputDescriptor = STDIN_FILENO;
    FILE* log = nullptr;     // standard output unless a test set another
    FILE* errors = nullptr;  // standard error unless a test set another
    char errorText[SYS_CONSOLE_ERROR_SIZE] = {};
    char readAhead[READ_AHEAD_SIZE] = {};
    int readAheadLength = 0;
    bool droppingLine = false;  // the rest of a line longer than the read-ahead is skipped
    char pendingInput[SYS_CONSOLE_INPUT_SIZE] = {};
    char takenInput[SYS_CONSOLE_INPUT_SIZE] = {};
};

SysConsoleState state;

// Typed lines are echoed into the log unless "win_outputEditString" was
// turned off (before the cvar system runs, the default, on, holds).
bool EchoEnabled() {
    const zkCVar* echo = cvarSystem != nullptr && cvarSystem->IsInitialized() ? cvarSystem->Find("win_outputEditString")
                                                                              : nullptr;
    return echo == nullptr || echo->GetBool();
}

FILE* LogStream() {
    return state.log != nullptr ? state.log : stdout;
}

FILE* ErrorStream() {
    return state.errors != nullptr ? state.errors : stderr;
}

// A program put in the background of its terminal's shell is stopped when
// it reads the terminal; it reads again once it is in the foreground.
bool InputIsForeground() {
    return isatty(state.inputDescriptor) == 0 || tcgetpgrp(state.inputDescriptor) == getpgrp();
}

// Reads what the input holds without waiting; the end of the input or a
// read failure closes it.
void ReadAvailableInput() {
    if (!InputIsForeground()) {
        return;
    }
    while (state.inputOpen && state.readAheadLength < READ_AHEAD_SIZE) {
        pollfd request{state.inputDescriptor, POLLIN, 0};
        if (poll(&request, 1, 0) <= 0) {
            return;
        }
        const ssize_t count = read(state.inputDescriptor, state.readAhead + state.readAheadLength,
                                   static_cast<size_t>(READ_AHEAD_SIZE - state.readAheadLength));
        if (count > 0) {
            state.readAheadLength += static_cast<int>(count);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            state.inputOpen = false;
        }
    }
}

void Consume(int count) {
    std::memmove(state.readAhead, state.readAhead + count, static_cast<size_t>(state.readAheadLength - count));
    state.readAheadLength -= count;
}

// A line that fills the whole read-ahead is dropped whole: running its
// head, or its tail as a command of its own, would run something nobody
// wrote as one line. True once its line break has been passed.
bool SkipDroppedLine() {
    const void* newline = std::memchr(state.readAhead, '\n', static_cast<size_t>(state.readAheadLength));
    if (newline == nullptr) {
        state.readAheadLength = 0;
        state.droppingLine = state.inputOpen;
        return false;
    }
    Consume(static_cast<int>(static_cast<const char*>(newline) - state.readAhead) + 1);
    state.droppingLine = false;
    return true;
}

void StartDroppingLine() {
    state.droppingLine = true;
    char notice[SYS_CONSOLE_INPUT_SIZE];
    zkStr::snPrintf(notice, sizeof(notice), "input line of %d bytes or more dropped\n", READ_AHEAD_SIZE);
    Sys_AppendConsoleText(notice);
}

// Length of the next complete line in the read-ahead, without its line
// break; -1 when none is complete. A last line without a break counts once
// the input has ended; a read-ahead full of one line starts dropping it.
int NextLineLength(int* consumed) {
    const void* newline = std::memchr(state.readAhead, '\n', static_cast<size_t>(state.readAheadLength));
    if (newline != nullptr) {
        const int length = static_cast<int>(static_cast<const char*>(newline) - state.readAhead);
        *consumed = length + 1;
        return length;
    }
    if (state.readAheadLength == READ_AHEAD_SIZE) {
        StartDroppingLine();
        return -1;
    }
    if (!state.inputOpen && state.readAheadLength > 0) {
        *consumed = state.readAheadLength;
        return state.readAheadLength;
    }
    return -1;
}

// Moves whole lines from the read-ahead into the pending input while they
// fit, echoing each one.
void TakeCompleteLines() {
    for (;;) {
        if (state.droppingLine && !SkipDroppedLine()) {
            return;
        }
        int consumed = 0;
        int length = NextLineLength(&consumed);
        if (length < 0 && !state.droppingLine) {
            return;
        }
        if (length < 0) {
            continue;
        }
        if (length > 0 && state.readAhead[length - 1] == '\r') {
            length--;
        }
        const int pending = static_cast<int>(std::strlen(state.pendingInput));
        const int room = SYS_CONSOLE_MAX_LINE - pending;
        // A line that does not fit whole waits for the next frame, unless
        // it could never fit: then it is cut, as a typed line would be.
        if (room <= 0 || (length > room && pending > 0)) {
            return;
        }
        const int kept = length < room ? length : room;
        char line[SYS_CONSOLE_INPUT_SIZE];
        std::memcpy(line, state.readAhead, static_cast<size_t>(kept));
        line[kept] = '\0';
        zkStr::Append(state.pendingInput, sizeof(state.pendingInput), line);
        zkStr::Append(state.pendingInput, sizeof(state.pendingInput), "\n");
        Consume(consumed);

        if (EchoEnabled()) {
            char echo[SYS_CONSOLE_INPUT_SIZE + 3];
            zkStr::snPrintf(echo, sizeof(echo), "]%s\n", line);
            Sys_AppendConsoleText(echo);
        }
    }
}

}  // namespace

void Sys_CreateConsole() {
    state.created = true;
    state.inputOpen = true;
    state.readAheadLength = 0;
    state.droppingLine = false;
    state.pendingInput[0] = '\0';
}

void Sys_DestroyConsoleWindow() {
    state.created = false;
    state.inputOpen = false;
}

void Sys_SetConsoleStreams(int inputDescriptor, FILE* log, FILE* errors) {
    state.inputDescriptor = inputDescriptor;
    state.log = log;
    state.errors = errors;
    state.errorText[0] = '\0';
    state.readAheadLength = 0;
    state.droppingLine = false;
    state.pendingInput[0] = '\0';
    state.inputOpen = state.created;
}

void Sys_ShowConsole(int visLevel, bool quitOnClose) {
    state.quitOnClose = quitOnClose;
    if (!state.created) {
        return;
    }
    // A terminal cannot be hidden or minimised: the levels are checked only. The level is win_viewlog as typed,
    // so a wrong one is a warning, not the end of the program.
    if ((visLevel < 0 || visLevel > MAX_VISIBILITY_LEVEL) && zkLib::common != nullptr) {
        zkLib::common->Warning("Invalid visLevel %d sent to Sys_ShowConsole", visLevel);
    }
}

bool Sys_ConsoleQuitsOnClose() {
    return state.quitOnClose;
}

void Sys_AppendConsoleText(const char* text) {
    if (!state.created) {
        return;
    }
    const size_t length = std::strlen(text);
    if (length > SYS_CONSOLE_MAX_APPEND) {
        text += length - SYS_CONSOLE_MAX_APPEND;
    }
    Sys_WriteTerminalText(LogStream(), text);
}

const char* Sys_TakeConsoleLine() {
    if (!state.created) {
        return nullptr;
    }
    ReadAvailableInput();
    TakeCompleteLines();
    if (state.pendingInput[0] == '\0') {
        return nullptr;
    }
    zkStr::Copynz(state.takenInput, state.pendingInput, sizeof(state.takenInput));
    state.pendingInput[0] = '\0';
    return state.takenInput;
}

void Sys_ShowConsoleError(const char* text) {
    if (state.errorText[0] != '\0') {
        return;
    }
    zkStr::Copynz(state.errorText, text, sizeof(state.errorText));
    if (state.errorText[0] == '\0') {
        return;
    }
    Sys_WriteTerminalText(ErrorStream(), (std::string(text) + "\n").c_str());
    state.inputOpen = false;
}

const char* Sys_ConsoleErrorText() {
    return state.errorText;
}
