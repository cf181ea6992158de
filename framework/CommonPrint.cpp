// The print core of the common object: printing with its outputs (print
// redirection, console, platform output, log file), warnings, and the
// recoverable and fatal error paths.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "baselib/core/Exception.h"
#include "framework/CVar.h"
#include "framework/CmdSystem.h"
#include "framework/CommonHooks.h"
#include "framework/CommonLocal.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"

// Formats console text and sends it either to a caller's redirect buffer or to the console,
// platform output and log file, and ends errors by exception or process exit. Printf, the warnings
// and the developer prints all pass through VPrintf, while SystemPrintf reaches the platform
// output directly. The log opens lazily, on the first print that finds it enabled and the file
// system ready. Error and FatalError share errorLevel and errorMessage: errorLevel tells a nested
// error from a first one and stops screen updates during a fatal one. EndFatalError is the common
// end of both and never returns.
zkCVar developer("developer", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT, "developer mode");
zkCVar logFile("logFile", "0", CVAR_SYSTEM | CVAR_NOCHEAT, "1 = buffer log, 2 = flush after each print", 0, 2,
               IntegerRangeArgCompletion<0, 2>);
zkCVar logFileName("logFileName", zkCommonLocal::DEFAULT_LOG_NAME, CVAR_SYSTEM | CVAR_NOCHEAT,
                   "name of log file, if empty, kconsole.log will be used");
zkCVar com_timestampPrints("com_timestampPrints", "0", CVAR_SYSTEM,
                           "print time with each console print, 1 = msec, 2 = sec", 0, 2,
                           IntegerRangeArgCompletion<0, 2>);

namespace {

constexpr const char* AUTO_LOG_NAME = "auto";
// Holds strftime fields, so it only becomes a real path through the '%' expansion in OpenLogFile;
// a start at 14:07:09 ends the name in 140709.log.
constexpr const char* AUTO_LOG_PATTERN = "logs/Vantrel_%Y%m%d_%H%M%S.log";
// A log name holding '%' is expanded with strftime into at most this many characters.
constexpr int MAX_EXPANDED_LOG_NAME = 256;
// com_timestampPrints 1 stamps whole seconds, any other non-zero value milliseconds.
constexpr int TIMESTAMP_SECONDS = 1;

// Errors closer together than this count as one burst; the fourth error of a
// burst after its first is fatal.
constexpr unsigned int RAPID_ERROR_MS = 100;
constexpr int MAX_RAPID_ERRORS = 3;

// Exit status of the process-ending error paths.
constexpr int ERROR_EXIT_CODE = EXIT_FAILURE;

constexpr const char* FULLSCREEN_OFF_COMMAND = "vid_restart partial windowed\n";

int CompareWarnings(const zkStr* a, const zkStr* b) {
    return zkStr::CompareNoCase(*a, *b);
}

// A warning is printed as one line that ends in its own line end; many callers'
// texts end in one already, which would leave a blank line after the warning.
void CutTrailingLineEnd(char* text) {
    const size_t length = std::strlen(text);
    // The length test keeps an empty text from being indexed before its start. Only one line end
    // goes, so "a\n\n" still ends in one.
    if (length > 0 && text[length - 1] == '\n') {
        text[length - 1] = '\0';
    }
}

}  // namespace

// Bypasses VPrintf, and with it redirection, console and log, so it can be used from inside
// VPrintf and from a nested fatal error without recursing.
void zkCommonLocal::SystemPrintf(const char* fmt, ...) {
    char text[MAX_PRINT_MSG];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    hooks->SystemConsolePrint(text);
}

void zkCommonLocal::Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VPrintf(fmt, args);
    va_end(args);
}

void zkCommonLocal::VPrintf(const char* fmt, va_list args) {
    // Prints made before the cvar system is up are dropped, because the lines below depend on cvar
    // values.
    if (!cvarSystem->IsInitialized()) {
        return;
    }
    char message[MAX_PRINT_MSG];
    int stampLength = 0;
    const int stampMode = com_timestampPrints.GetInteger();
    if (stampMode != 0) {
        int time = hooks->Milliseconds();
        if (stampMode == TIMESTAMP_SECONDS) {
            time /= 1000;
        }
        stampLength = std::snprintf(message, sizeof(message), "[%i]", time);
    }
    const int textLength = std::vsnprintf(message + stampLength, sizeof(message) - stampLength, fmt, args);
    // vsnprintf returns the length the text wanted, not what fitted. With a 4-character stamp
    // "[12]", 4091 characters of text still fit; one more makes 4096 > 4095, and the message is
    // cut to 4094 characters plus a line end.
    if (stampLength + textLength > MAX_PRINT_MSG - 1) {
        message[MAX_PRINT_MSG - 2] = '\n';
        message[MAX_PRINT_MSG - 1] = '\0';
        SystemPrintf("zkCommon::VPrintf: truncated to %d characters\n", static_cast<int>(std::strlen(message)) - 1);
    }

    // Redirected text goes to the buffer alone: console, platform output, log and screen updates
    // are all skipped.
    if (redirectBuffer != nullptr) {
        PrintToRedirect(message);
        return;
    }
    hooks->ConsolePrint(message);
    hooks->SystemConsolePrint(message);
    PrintToLog(message);
    // During a fatal error, drawing is left alone; the message has already reached the text
    // outputs above.
    if (errorLevel != ERROR_FATAL) {
        if (refreshOnPrint) {
            hooks->UpdateScreen();
        }
        hooks->UpdateLoadingProgress();
    }
}

// Appends to the text held in the buffer, flushing first when the new message would not fit beside
// the terminator. With size 16 and 10 characters held, a message of 8 gives 18 > 15, so the 10 are
// flushed and the 8 start an empty buffer.
void zkCommonLocal::PrintToRedirect(const char* message) {
    int held = static_cast<int>(std::strlen(redirectBuffer));
    const int length = static_cast<int>(std::strlen(message));
    if (held + length > redirectSize - 1) {
        redirectFlush(redirectBuffer);
        redirectBuffer[0] = '\0';
        held = 0;
    }
    // A message longer than the whole buffer is cut to what the buffer holds.
    const int room = redirectSize - 1 - held;
    const int copied = length < room ? length : room;
    std::memcpy(redirectBuffer + held, message, static_cast<size_t>(copied));
    redirectBuffer[held + copied] = '\0';
}

void zkCommonLocal::PrintToLog(const char* message) {
    // The file system is tested because prints can come before it exists or is initialized; such
    // messages miss the log but do not count as a failed opening.
    if (logFile.GetInteger() == 0 || logFileFailed || zkLib::fileSystem == nullptr ||
        !zkLib::fileSystem->IsInitialized()) {
        return;
    }
    if (logFileHandle == nullptr && !logFileOpening) {
        OpenLogFile();
    }
    // Still null while OpenLogFile is running, so prints made by the opening itself skip the log.
    if (logFileHandle != nullptr) {
        logFileHandle->Write(message, static_cast<int>(std::strlen(message)));
        logFileHandle->Flush();
    }
}

void zkCommonLocal::OpenLogFile() {
    zkStr name = logFileName.GetString();
    if (name.Length() == 0) {
        name = zkCommonLocal::DEFAULT_LOG_NAME;
    }
    if (zkStr::CompareNoCase(name, AUTO_LOG_NAME) == 0) {
        name = AUTO_LOG_PATTERN;
    }
    const std::time_t now = std::time(nullptr);
    if (zkStr::FindChar(name, '%', 0) >= 0) {
        char expanded[MAX_EXPANDED_LOG_NAME + 1];
        // strftime returns 0 when the result does not fit, leaving the buffer unusable; the
        // unexpanded name is then kept.
        if (std::strftime(expanded, sizeof(expanded), name, std::localtime(&now)) > 0) {
            name = expanded;
        }
    }
    logFileOpening = true;
    logFileHandle = zkLib::fileSystem->OpenFileWrite(name, "fs_savepath");
    logFileOpening = false;
    if (logFileHandle == nullptr) {
        // Must be set before FatalError, whose shutdown may print and would otherwise try to open
        // the log again.
        logFileFailed = true;
        FatalError("failed to open log file '%s'\n", name.c_str());
    }
    if (logFile.GetInteger() > 1) {
        logFileHandle->ForceFlush();
    }
    // Re-enters PrintToLog with the handle already set, so this line lands in the log ahead of the
    // message that caused the opening. asctime's text brings a line end of its own.
    Printf("log file '%s' opened on %s\n", name.c_str(), std::asctime(std::localtime(&now)));
}

void zkCommonLocal::CloseLogFile() {
    if (logFileHandle == nullptr) {
        return;
    }
    // Cleared before the handle goes, since a print that finds a null handle and logging still on
    // would open the file again.
    logFile.SetInteger(0);
    zkLib::fileSystem->CloseFile(logFileHandle);
    logFileHandle = nullptr;
}

void zkCommonLocal::DeveloperPrintf(const char* fmt, ...) {
    if (!cvarSystem->IsInitialized() || !developer.GetBool()) {
        return;
    }
    char text[MAX_PRINT_MSG];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // A developer print never redraws the screen.
    const bool refresh = refreshOnPrint;
    // Printf reads this member, so it is switched off around the call and then put back to the
    // caller's setting.
    refreshOnPrint = false;
    Printf("^1%s", text);
    refreshOnPrint = refresh;
}

void zkCommonLocal::Warning(const char* fmt, ...) {
    char text[MAX_PRINT_MSG];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    CutTrailingLineEnd(text);
    Printf("^3WARNING: ^1%s\n", text);
    // A full list only stops the recording; the warning has already been printed.
    if (warnings.Num() >= MAX_WARNING_LIST) {
        return;
    }
    const zkStr warning = text;
    // A repeated warning is printed each time but listed once.
    if (warnings.FindIndex(warning) < 0) {
        warnings.Append(warning);
    }
}

// Printed only in developer mode and never added to the list that PrintWarnings shows.
void zkCommonLocal::DeveloperWarning(const char* fmt, ...) {
    if (!developer.GetBool()) {
        return;
    }
    char text[MAX_PRINT_MSG];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    CutTrailingLineEnd(text);
    Printf("^3WARNING: %s\n", text);
}

void zkCommonLocal::PrintWarnings() {
    if (warnings.Num() == 0) {
        return;
    }
    // Sorts the stored list itself, ignoring case, so the order in which warnings arrived is lost.
    warnings.Sort(CompareWarnings);
    Printf("------------- Warnings ---------------\n");
    Printf("during %s...\n", warningCaption.c_str());
    for (int i = 0; i < warnings.Num(); i++) {
        Printf("^3WARNING: ^1%s\n", warnings[i].c_str());
    }
    if (warnings.Num() < MAX_WARNING_LIST) {
        Printf("%d warnings\n", warnings.Num());
    } else {
        Printf("more than %d warnings\n", MAX_WARNING_LIST);
    }
}

void zkCommonLocal::ClearWarnings(const char* caption) {
    warningCaption = caption;
    warnings.Clear();
}

void zkCommonLocal::BeginPrintRedirect(char* buffer, int size, void (*flush)(char* buffer)) {
    // Bad arguments leave a redirection already in force untouched. A size of 1 is the least that
    // holds the terminator.
    if (buffer == nullptr || size < 1 || flush == nullptr) {
        return;
    }
    // The buffer stays the caller's and must outlive the redirection. Redirections do not nest: a
    // new one replaces the old without flushing it.
    redirectBuffer = buffer;
    redirectSize = size;
    redirectFlush = flush;
    redirectBuffer[0] = '\0';
}

void zkCommonLocal::EndPrintRedirect() {
    // Hands over what is left since the last flush; an empty buffer causes no call.
    if (redirectFlush != nullptr && redirectBuffer != nullptr && redirectBuffer[0] != '\0') {
        redirectFlush(redirectBuffer);
    }
    redirectBuffer = nullptr;
    redirectSize = 0;
    redirectFlush = nullptr;
}

void zkCommonLocal::Error(const char* fmt, ...) {
    refreshOnPrint = false;
    // An error can be recovered from only with the renderer running and fs_copyfiles at 0.
    int level = hooks->IsRendererRunning() && cvarSystem->GetInteger("fs_copyfiles") == 0 ? ERROR_RECOVERABLE
                                                                                            : ERROR_FATAL;
    if (errorLevel != ERROR_NONE) {
        // An error raised while a fatal one is handled exits at once, so shutdown cannot loop. One
        // raised while a recoverable error is handled becomes fatal.
        if (errorLevel == ERROR_FATAL) {
            hooks->ExitProcess(ERROR_EXIT_CODE);
        }
        level = ERROR_FATAL;
    }

    const int now = hooks->Milliseconds();
    // Unsigned subtraction keeps the gap right when the clock wraps. The gap is measured from the
    // previous error, not the first: errors at 1000, 1050, 1100, 1150 and 1200 ms count 0, 1, 2,
    // 3, 4, and the fifth is fatal.
    if (static_cast<unsigned int>(now) - static_cast<unsigned int>(lastErrorTime) >= RAPID_ERROR_MS) {
        errorBurstCount = 0;
    } else if (++errorBurstCount > MAX_RAPID_ERRORS) {
        level = ERROR_FATAL;
    }
    lastErrorTime = now;

    errorLevel = level;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(errorMessage, sizeof(errorMessage), fmt, args);
    va_end(args);
    hooks->CopyToClipboard(errorMessage);

    // An editor tool catches every error itself and keeps its session.
    if ((toolFlags & (TOOL_FLAG_GUIEDITOR | TOOL_FLAG_DEBUGGER)) != 0) {
        // Reset before the throw, or the next error would be taken for a nested one. This branch
        // throws even when the level is fatal.
        errorLevel = ERROR_NONE;
        throw zkException(errorMessage);
    }
    hooks->StopSession();
    Printf("********************\nERROR: %s\n********************\n", errorMessage);
    if (level == ERROR_RECOVERABLE) {
        errorLevel = ERROR_NONE;
        throw zkException(errorMessage);
    }
    EndFatalError();
}

void zkCommonLocal::FatalError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (errorLevel != ERROR_NONE) {
        // The first error's text must go out before the next line overwrites errorMessage with the
        // new one.
        SystemPrintf("FATAL: recursed fatal error:\n%s\n", errorMessage);
        std::vsnprintf(errorMessage, sizeof(errorMessage), fmt, args);
        va_end(args);
        SystemPrintf("%s\n", errorMessage);
        hooks->ExitProcess(ERROR_EXIT_CODE);
    }
    errorLevel = ERROR_FATAL;
    std::vsnprintf(errorMessage, sizeof(errorMessage), fmt, args);
    va_end(args);
    EndFatalError();
}

void zkCommonLocal::EndFatalError() {
    if (hooks->IsRendererRunning() && cvarSystem->GetBool("r_fullscreen")) {
        // Runs at once instead of waiting in the command buffer, because Shutdown follows
        // directly.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FULLSCREEN_OFF_COMMAND);
    }
    // errorLevel is still set here, so an error raised during shutdown takes the nested path and
    // exits.
    Shutdown();
    hooks->ShowFatalError(errorMessage);
    std::abort();  // hooks whose fatal display returns break every caller's assumption
}
