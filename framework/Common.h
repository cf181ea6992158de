#ifndef FRAMEWORK_COMMON_H
#define FRAMEWORK_COMMON_H

// The engine's common object: start-up, frame, printing, warnings and errors.
// The game module calls it by slot, so the declared order below is a binary
// contract with the module: never reorder, insert or remove an operation.
// The base library reaches it through zkLib::common.

#include <cstdarg>

class zkDict;
class zkLangDict;

#define ZK_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// The engine's version: the start-up's version line and the console's
// corner show "<PRODUCT_VERSION>.<ENGINE_BUILD_NUMBER>"; the game module's
// version text carries the same build number.
constexpr const char* PRODUCT_VERSION = "Vantrel-0.0.1";
constexpr int ENGINE_BUILD_NUMBER = 1283;
// What the engine's and the game module's version texts add after the build number, and the platform they name.
constexpr const char* BUILD_SUFFIX = "";
constexpr const char* BUILD_PLATFORM = "linux-x64";

class zkCommon {
public:
    virtual ~zkCommon() = default;                                                                      // 0

    virtual void Init(int argc, const char** argv, const char* commandLine) = 0;                        // 1
    virtual void Shutdown() = 0;                                                                        // 2
    [[noreturn]] virtual void Quit() = 0;                                                               // 3
    virtual bool IsInitialized() const = 0;                                                             // 4
    virtual void Frame() = 0;                                                                           // 5
    virtual void ModalFrame(bool execCommands, bool runNetwork) = 0;                                    // 6
    virtual void AsyncUpdate() = 0;                                                                     // 7
    virtual void ApplyStartupVariable(const char* name, bool once) = 0;                                 // 8
    // Tool activation: an entity asks for the editing tool its flags name, with its spawn arguments.
    virtual void ReservedHook9(int toolFlags, const zkDict* spawnArgs) = 0;                             // 9
    virtual void SetToolActive(bool active) = 0;                                                        // 10
    virtual void WriteConfigToFile(const char* fileName) = 0;                                           // 11
    virtual void WriteFlaggedCVarsToFile(const char* fileName, int flags, const char* setCmd) = 0;      // 12
    // While redirected, prints fill the buffer and nothing else; a print that
    // does not fit hands the buffer to flush first.
    virtual void BeginPrintRedirect(char* buffer, int size, void (*flush)(char* buffer)) = 0;           // 13
    // Flushes what the buffer still holds and ends the redirect.
    virtual void EndPrintRedirect() = 0;                                                                // 14
    // While set, every print also redraws the screen.
    virtual void SetScreenUpdateOnPrint(bool set) = 0;                                                  // 15
    // Prints to the console, the system console window, the log file and the debugger output.
    virtual void Printf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                               // 16
    virtual void VPrintf(const char* fmt, va_list args) = 0;                                            // 17
    virtual void DeveloperPrintf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                      // 18
    // Prints "^3WARNING: ^1%s\n" and keeps the text for the end-of-start-up repeat.
    virtual void Warning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                              // 19
    // Prints "^3WARNING: %s\n" only while "developer" is set.
    virtual void DeveloperWarning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                     // 20
    virtual void PrintWarnings() = 0;                                                                   // 21
    virtual void ClearWarnings(const char* caption) = 0;                                                // 22
    // Recoverable: unwinds to the frame or initialisation by throwing zkException. Never returns.
    [[noreturn]] virtual void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                   // 23
    // Unrecoverable: shuts the engine down and ends the process. Never returns.
    [[noreturn]] virtual void FatalError(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;              // 24
    virtual zkLangDict& GetLanguageDict() = 0;                                                          // 25
    virtual const char* GetKeysForBinding(const char* binding) = 0;                                     // 26
    virtual const char* GetBindingForKey(const char* keyName) = 0;                                      // 27
    // Clears the three outputs (each may be null); the engine overrides it.
    virtual void GetKeyTipForBinding(const char* /*binding*/, char* materialName, char* keyText,
                                     bool* wide) {                                                      // 28
        if (materialName != nullptr) {
            materialName[0] = '\0';
        }
        if (keyText != nullptr) {
            keyText[0] = '\0';
        }
        if (wide != nullptr) {
            *wide = false;
        }
    }
    virtual void SetLocalViewSensitivity(float /*sensitivity*/) {}                                     // 29
    // Copies the text (a null text as the empty one), cut to fit the buffer.
    virtual void FixupTextCodes(const char* text, char* out, int outSize) {                             // 30
        if (out == nullptr || outSize < 1) {
            return;
        }
        int i = 0;
        for (; text != nullptr && i < outSize - 1 && text[i] != '\0'; i++) {
            out[i] = text[i];
        }
        out[i] = '\0';
    }
    virtual int GetActionState(int action) = 0;                                                         // 31
    virtual bool GetKeyState(int key) = 0;                                                              // 32
};

// The engine's common object.
extern zkCommon* common;

#endif
