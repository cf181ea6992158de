#ifndef FRAMEWORK_COMMONLOCAL_H
#define FRAMEWORK_COMMONLOCAL_H

// The engine's common object: the one implementation of zkCommon, a global
// reached through `common`. It owns the print core (console, platform
// output, log file, print redirection), the warning list and the two error
// paths. Everything it needs from the platform layer, the console, the
// session and the renderer goes through zkCommonHooks, so it runs (and is
// tested) without them.

#include <atomic>

#include "baselib/containers/List.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"

class zkCommonHooks;
class zkGame;
class zkGameEdit;
class zkSession;
class zkCVar;
class zkFile;

// Cvars of the print core.
extern zkCVar developer;
extern zkCVar logFile;
extern zkCVar logFileName;
extern zkCVar com_timestampPrints;

// Tool words found on the command line that change how errors end.
enum zkToolFlag : int {
    TOOL_FLAG_GUIEDITOR = 0x4,   // "guieditor": errors always throw; the session is not stopped
    TOOL_FLAG_DEBUGGER = 0x8,    // "debugger": the same
    TOOL_FLAG_EDITOR = 0x2,              // "editor": the level editor runs
    TOOL_FLAG_MATERIAL_EDITOR = 0x1000,  // "materialEditor": the material editor runs
};

class zkCommonLocal : public zkCommon {
public:
    static constexpr int MAX_PRINT_MSG = 4096;
    static constexpr int MAX_WARNING_LIST = 256;
    // The user configuration: executed at start-up, rewritten by the frame
    // whenever an archived cvar changes.
    static constexpr const char* USER_CONFIG = "VantrelConfig.cfg";
    // The log file written under the save path when logFileName is empty (and its default).
    static constexpr const char* DEFAULT_LOG_NAME = "kconsole.log";
    // The module name the engine's SIMD selection prints.
    static constexpr const char* SIMD_MODULE_NAME = "tolm";

    // What errorLevel holds.
    enum ErrorLevel : int {
        ERROR_NONE = 0,
        ERROR_FATAL = 1,
        ERROR_RECOVERABLE = 2,
    };

    zkCommonLocal();
    ~zkCommonLocal() override;

    // Null puts the built-in hooks back: the platform clock, standard error
    // for platform output, and a plain exit for the process-ending calls.
    void SetHooks(zkCommonHooks* newHooks);
    // The log's part of the service shutdown: sets logFile to 0, so that no
    // later print opens the log again, and closes the open log file.
    void CloseLogFile();

    void Init(int argc, const char** argv, const char* commandLine) override;
    void Shutdown() override;
    [[noreturn]] void Quit() override;
    bool IsInitialized() const override { return initialized; }
    void Frame() override;
    void ModalFrame(bool execCommands, bool runNetwork) override;
    void AsyncUpdate() override;
    void ApplyStartupVariable(const char* name, bool once) override;
    void ReservedHook9(int toolFlags, const zkDict* spawnArgs) override;
    void SetToolActive(bool active) override;
    void WriteConfigToFile(const char* fileName) override;
    // Opens a configuration file for writing under "fs_savepath", owner-only
    // from its creation on; null, with a warning naming the file, when that
    // fails.
    zkFile* OpenConfigurationFile(const char* fileName);
    void WriteFlaggedCVarsToFile(const char* fileName, int flags, const char* setCmd) override;
    void BeginPrintRedirect(char* buffer, int size, void (*flush)(char* buffer)) override;
    void EndPrintRedirect() override;
    void SetScreenUpdateOnPrint(bool set) override { refreshOnPrint = set; }
    void Printf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void VPrintf(const char* fmt, va_list args) override;
    void DeveloperPrintf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void DeveloperWarning(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void PrintWarnings() override;
    void ClearWarnings(const char* caption) override;
    [[noreturn]] void Error(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    [[noreturn]] void FatalError(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    zkLangDict& GetLanguageDict() override;
    const char* GetKeysForBinding(const char* binding) override;
    const char* GetBindingForKey(const char* keyName) override;
    int GetActionState(int action) override;
    bool GetKeyState(int key) override;

    // zkToolFlag bits, set by the tool-word detection of start-up.
    int toolFlags = 0;

    // Start-up, frame and shutdown (framework/common/).
    void GetKeyTipForBinding(const char* binding, char* materialName, char* keyText, bool* wide) override;
    void InitServices();
    void ShutdownServices(bool reloading);
    void RegisterCommands();
    void DetectToolWords();
    void DetectMachineSpec();
    void ApplyMachineSpec();
    void DrawLoadingMessage(const char* text);
    // Draws the language table's text of the identifier on the loading screen.
    void DrawLoadingMessageFor(const char* identifier);
    void LoadLanguageTable();
    // Removes the paths of languages other than the named one.
    static void KeepLanguageFiles(zkList<zkStr>& paths, const char* language);
    void ReloadEngine(const zkCmdArgs& args);
    void RunAsyncTic();
    void LoadGameModule();
    void LoadKFXLibrary();
    void ReportKFXUnavailable(const char* reason);
    // The game-module and effects-library parts of the service shutdown.
    void UnloadGameModule();
    void UnloadKFXLibrary();
    bool IsShuttingDown() const { return shuttingDown; }
    bool IsToolActive() const { return toolActive; }
    // A process-ending error is being handled.
    bool IsHandlingError() const { return errorLevel != ERROR_NONE; }
    // A command reports that it failed (the text says why, in one line).
    // Among the command line's commands the run then ends with failure at
    // its quit, printing the first reason; a console's command ends nothing
    // and changes no exit status, so there the report is dropped.
    void ReportCommandFailure(const char* reason);

private:
    // Platform output of one formatted text (at most 4095 characters).
    void SystemPrintf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    void PrintToRedirect(const char* message);
    void PrintToLog(const char* message);
    void OpenLogFile();
    // The end of every fatal error: leave fullscreen, shut down, show the text.
    [[noreturn]] void EndFatalError();
    // After a recoverable error in a frame: the main menu with the error in a box.
    void ShowErrorInMainMenu(const char* message);

    bool initialized = false;
    bool refreshOnPrint = false;
    int errorLevel = ERROR_NONE;
    zkFile* logFileHandle = nullptr;
    char errorMessage[MAX_PRINT_MSG] = {};
    char* redirectBuffer = nullptr;
    int redirectSize = 0;
    void (*redirectFlush)(char* buffer) = nullptr;
    zkStr warningCaption;
    zkList<zkStr> warnings;

    // The print core's own state.
    bool logFileFailed = false;     // the log file did not open; no further attempt this run
    bool logFileOpening = false;    // prints caused by opening the log must not open it again
    int lastErrorTime = 0;          // for the rapid-error rule
    int errorBurstCount = 0;

    zkCommonHooks* hooks;

    // Start-up and shutdown state (framework/common/).
    bool started = false;                     // Init has begun; Shutdown has something to stop
    std::atomic<bool> shuttingDown = false;   // set by Shutdown, read by the async tic without a lock
    bool toolActive = false;
    void* gameModule = nullptr;
    void* effectsModule = nullptr;
    void (*effectsGameHook)(zkGame* game, zkGameEdit* gameEdit, zkSession* session) = nullptr;
    bool kfxUnavailableReported = false;      // the warning and the message box come once per run
    bool commandLineRunning = false;          // the command line's commands are queued and not yet all run
    zkStr commandLineFailure;                 // the first failure a command-line command reported
    zkLangDict languageTable;
};

extern zkCommonLocal commonLocal;

#endif
