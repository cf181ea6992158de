#ifndef TESTS_FRAMEWORK_FRAMEWORKFIXTURE_H
#define TESTS_FRAMEWORK_FRAMEWORKFIXTURE_H

// A fresh command system and cvar system for every test, installed behind
// the global pointers the framework uses, with every static cvar of the test
// program registered into them. Messages of both systems reach the test
// host's common object, where tests read them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "framework/CommonHooks.h"
#include "framework/SessionState.h"
#include "tests/support/TestHost.h"

// The static registration list as the program loaded it, taken before the
// first test registers it (registering stores the "registered" mark in the
// head; the links between the objects stay).
inline zkCVar* LoadedStaticCVars() {
    static zkCVar* const head = zkCVar::staticVars;
    return head;
}

// The lines of a written config file that mention `name`: the files also
// hold every cvar the program itself declares with the same flags.
inline std::string LinesNaming(const std::string& text, const std::string& name) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.find(name) != std::string::npos) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

class FrameworkTest : public testing::Test {
protected:
    void SetUp() override {
        LoadedStaticCVars();
        savedCmdSystem = cmdSystem;
        savedCVarSystem = cvarSystem;
        savedLibCVarSystem = zkLib::cvarSystem;
        savedCommon = common;
        cmdSystem = commands.get();
        cvarSystem = cvars.get();
        zkLib::cvarSystem = cvars.get();
        common = &TestHost().common;
        commands->Init();
        cvars->Init();
        zkCVar::staticVars = LoadedStaticCVars();
        zkCVar::RegisterStaticVars(cvars.get());
    }

    void TearDown() override {
        cvars->Shutdown();
        commands->Shutdown();
        sessionState = nullptr;
        cmdSystem = savedCmdSystem;
        cvarSystem = savedCVarSystem;
        zkLib::cvarSystem = savedLibCVarSystem;
        common = savedCommon;
    }

    // Appends the text and runs the buffer once.
    void Run(const char* text) {
        commands->BufferCommandText(CMD_EXEC_APPEND, text);
        commands->ExecuteBufferedCommands();
    }

    const std::vector<std::string>& Lines() const { return TestHost().common.lines; }
    bool Printed(const std::string& line) const {
        for (const std::string& printed : Lines()) {
            if (printed == line) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<zkCmdSystemLocal> commands = std::make_unique<zkCmdSystemLocal>();
    std::unique_ptr<zkCVarSystemLocal> cvars = std::make_unique<zkCVarSystemLocal>();

private:
    zkCmdSystem* savedCmdSystem = nullptr;
    zkCVarSystem* savedCVarSystem = nullptr;
    zkCVarSystem* savedLibCVarSystem = nullptr;
    zkCommon* savedCommon = nullptr;
};

// A session stand-in: multiplayer or not, with or without the async client.
class FakeSessionState : public zkSessionState {
public:
    FakeSessionState(bool multiplayer, bool asyncClient) : multiplayer(multiplayer), asyncClient(asyncClient) {}
    bool IsMultiplayer() const override { return multiplayer; }
    bool IsAsyncClientActive() const override { return asyncClient; }

private:
    bool multiplayer;
    bool asyncClient;
};

// Collects what a completion or enumeration calls back with. One collection
// at a time: callbacks are plain functions.
class Collected {
public:
    Collected() {
        Items().clear();
        calls = 0;
    }
    static void Add(const char* text) {
        Items().emplace_back(text);
        calls++;
    }
    static std::vector<std::string>& Items() {
        static std::vector<std::string> items;
        return items;
    }
    static inline int calls = 0;
};

// What the process-ending hooks throw in place of ending the process.
struct FatalErrorShown {
    std::string text;
};
struct ProcessExited {
    int exitCode;
};

// Records what the common object asks of the platform, console, session and
// renderer; the clock and the renderer state are set by the test.
class RecordingCommonHooks : public zkCommonHooks {
public:
    int Milliseconds() override { return milliseconds; }
    void ConsolePrint(const char* text) override { console += text; }
    void SystemConsolePrint(const char* text) override { systemConsole += text; }
    void UpdateScreen() override { screenUpdates++; }
    void UpdateLoadingProgress() override { loadingUpdates++; }
    bool IsRendererRunning() override { return rendererRunning; }
    void StopSession() override {
        sessionStops++;
        if (onStopSession) {
            onStopSession();
        }
    }
    void CopyToClipboard(const char* text) override { clipboard = text; }
    void ShowFatalError(const char* text) override { throw FatalErrorShown{text}; }
    void ExitProcess(int exitCode) override { throw ProcessExited{exitCode}; }

    int milliseconds = 0;
    bool rendererRunning = false;
    std::string console;
    std::string systemConsole;
    std::string clipboard;
    int screenUpdates = 0;
    int loadingUpdates = 0;
    int sessionStops = 0;
    // Runs inside StopSession: lets a test raise an error while one is handled.
    void (*onStopSession)() = nullptr;
};

#endif
