// The program entry of Vantrel: sets the process up, starts the engine,
// starts the async tic thread and runs frames until a "quit" ends the process.
// SIGINT and SIGTERM reach the frame loop as a queued "quit".

#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"
#include "framework/CommonLocal.h"
#include "framework/FileSystem.h"
#include "framework/common/CommonCVars.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "sys/events/EventQueue.h"
#include "sys/SysLocal.h"
#include "sys/console/SysConsole.h"
#include "sys/info/SystemInfo.h"
#include "sys/main/AsyncThread.h"
#include "engine/main/EngineDeclTypes.h"
#include "engine/main/EngineServices.h"
#include "sys/process/Process.h"
#include "sys/sdl/InputEvents.h"

namespace {

constexpr int COMMAND_LINE_SIZE = 1024;
// A command line holding this word only starts the engine up.
constexpr const char* DEBUGGER_WORD = "+debugger";

char commandLineText[COMMAND_LINE_SIZE] = {};
sysMemoryStatus launchMemoryStatus{};

// The arguments joined with blanks, at most 1023 characters.
void KeepCommandLineText(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (i > 1) {
            zkStr::Append(commandLineText, sizeof(commandLineText), " ");
        }
        zkStr::Append(commandLineText, sizeof(commandLineText), argv[i]);
    }
}

bool ConsoleWanted() {
    return cvarSystem->GetInteger("win_viewlog") != 0 || com_skipRenderer.GetBool() ||
           cvarSystem->GetInteger("net_serverDedicated") != 0;
}

void ApplyViewLogChange() {
    zkCVar* viewLog = cvarSystem->Find("win_viewlog");
    if (viewLog == nullptr || !viewLog->IsModified()) {
        return;
    }
    if (!com_skipRenderer.GetBool() && cvarSystem->GetInteger("net_serverDedicated") != 1) {
        CommonPlatform().ShowConsole(viewLog->GetInteger(), false);
    }
    viewLog->ClearModified();
}

// A quit signal reaches the engine as the line "quit" typed at its terminal
// would, behind the commands already queued: every loop that pumps events
// (play, a waiting message box, a load) takes it, not only the main loop.
const char* TakeTerminalLine() {
    return Sys_TakeQuitRequest() ? "quit" : Sys_TakeConsoleLine();
}

}  // namespace

int main(int argc, char** argv) {
    // The system console comes first, so start-up output and fatal errors
    // have somewhere to go.
    Sys_CreateConsole();
    Sys_InstallQuitSignals();
    Sys_QueryMemoryStatus(&launchMemoryStatus);
    KeepCommandLineText(argc, argv);
    Sys_Milliseconds();

    zkLib::sys = sys;
    zkLib::fileSystem = fileSystem;
    SetCommonPlatform(&EngineCommonPlatform());
    commonLocal.SetHooks(&EngineCommonHooks());
    InstallEngineDeclTypes();
    // Each frame's pump drains the window's events, updates the mouse
    // capture and takes the lines typed into the terminal.
    Sys_SetEventSources({Sys_PumpSDLEvents, Sys_UpdateMouseGrab, TakeTerminalLine});

    // The arguments go over as they are, so one holding blanks stays one.
    common->Init(argc - 1, const_cast<const char**>(argv + 1), nullptr);

    try {
        Sys_StartAsyncThread();
    } catch (const zkException& error) {
        Sys_ShowFatalError("%s", error.error);
    }

    CommonPlatform().ShowConsole(ConsoleWanted() ? 1 : 0, ConsoleWanted());

    // The process ends with success without running a frame; the services
    // and threads are stopped first.
    if (std::strstr(commandLineText, DEBUGGER_WORD) != nullptr) {
        common->Quit();
    }

    for (;;) {
        ApplyViewLogChange();
        common->Frame();
    }
}
