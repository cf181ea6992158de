// The common object's start-up and shutdown: the split of the command line
// into startup lines, zkCommon::Init, the ordered start and stop of every
// engine service, the applying of "set" startup lines and "reloadEngine".

#include <cstdio>
#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/simd/SIMD.h"
#include "framework/CVar.h"
#include "framework/CommonHooks.h"
#include "framework/CommonLocal.h"
#include "baselib/file/File.h"
#include "framework/common/CommonCVars.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "framework/common/KFXManager.h"
#include "framework/common/StartupLines.h"

namespace {

constexpr int VERSION_TEXT_SIZE = 256;

constexpr const char* OTHER_INSTANCE_MESSAGE =
    "another instance of Vantrel is running (it holds the lock file %s); "
    "set win_allowMultipleInstances 1 to start one more";

constexpr const char* INIT_WARNING_CAPTION = "Vantrel initialization";
constexpr const char* SHUTDOWN_WARNING_CAPTION = "Vantrel shutdown";

constexpr const char* MACHINE_SPEC_FILE = "config.spec";
constexpr const char* EDITOR_CONFIG = "editor.cfg";
constexpr const char* AUTOEXEC_CONFIG = "autoexec.cfg";

// A first start (no "config.spec") ends with this speaker count and a sound restart.
constexpr int FIRST_START_SPEAKERS = 6;

// A startup line whose first word begins so only sets a cvar; anything else
// is a real command and keeps the main menu from starting.
constexpr const char* SET_WORD_PREFIX = "set";
constexpr int SET_WORD_PREFIX_LENGTH = 3;

// reloadEngine's system console: shown at level 1 without quit-on-close, then hidden.
constexpr int CONSOLE_SHOWN = 1;
constexpr int CONSOLE_HIDDEN = 0;

char versionText[VERSION_TEXT_SIZE] = {};

struct VersionTextInit {
    VersionTextInit() {
        std::snprintf(versionText, sizeof(versionText), "%s.%d%s %s %s %s", PRODUCT_VERSION, ENGINE_BUILD_NUMBER,
                      BUILD_SUFFIX, BUILD_PLATFORM, __DATE__, __TIME__);
    }
} versionTextInit;

bool FileExists(const char* relativePath) {
    return zkLib::fileSystem->ReadFile(relativePath, nullptr) >= 0;
}

bool IsDedicatedServer() {
    return cvarSystem->GetInteger("net_serverDedicated") == 1;
}

// Key events go to key input, everything else to the session.
class zkEngineEventTarget : public zkEventTarget {
public:
    void NoteKeyEvent(int key, bool down) override { keyInput->NoteKeyEvent(key, down); }
    void ProcessEvent(const zkSysEvent* event) override { session->ProcessEvent(event); }
};

zkEngineEventTarget engineEventTarget;

}  // namespace

const char* EngineVersionText() {
    return versionText;
}

void zkCommonLocal::Init(int argc, const char** argv, const char* commandLine) {
    try {
        started = true;
        zkLib::common = this;
        zkLib::cvarSystem = cvarSystem;
        zkLib::Init();

        ClearWarnings(INIT_WARNING_CAPTION);

        const bool allLinesKept =
            commandLine != nullptr ? SplitStartupCommandLine(commandLine) : SplitStartupLines(argv, argc);

        cmdSystem->Init();
        cvarSystem->Init();
        // Prints are dropped until the cvar system runs, so the dropped
        // startup commands are reported only now.
        if (!allLinesKept) {
            Printf("^3WARNING: command line contains more than %d startup commands; extra commands were ignored\n",
                   MAX_STARTUP_LINES);
        }

        ApplyStartupVariable("win_outputDebugString", false);
        zkCVar::RegisterStaticVars(cvarSystem);
        Printf("%s\n", versionText);

        keyInput->Init();
        console->Init();

        CommonPlatform().StartPlatform();
        CommonPlatform().InitNetworking();

        ApplyStartupVariable(nullptr, false);

        // A refused start is a failed start, and says why.
        if (cvarSystem->GetInteger("net_serverDedicated") == 0 && CommonPlatform().IsOtherInstanceRunning()) {
            FatalError(OTHER_INSTANCE_MESSAGE, CommonPlatform().InstanceLockPath());
        }

        zkSIMD::InitProcessor(SIMD_MODULE_NAME, com_forceGenericSIMD.GetBool());
        com_forceGenericSIMD.ClearModified();

        RegisterCommands();
        InitServices();

        if (developer.GetBool() && logFile.GetInteger() != 0) {
            Printf("Command line (parsed):\n");
            for (int i = 0; i < startupLineCount; i++) {
                if (startupLines[i].Argc() == 0) {
                    continue;
                }
                Printf("  %d:", i);
                for (int j = 0; j < startupLines[i].Argc(); j++) {
                    Printf(" %s", startupLines[i].Argv(j));
                }
                Printf("\n");
            }
            Printf("CVar snapshot: g_autoScreenshot=%s com_autoScreenshot=%s\n",
                   cvarSystem->GetString("g_autoScreenshot"), cvarSystem->GetString("com_autoScreenshot"));
        }

        bool realCommandQueued = false;
        for (int i = 0; i < startupLineCount; i++) {
            if (startupLines[i].Argc() == 0) {
                continue;
            }
            cmdSystem->BufferCommandArgs(CMD_EXEC_APPEND, startupLines[i]);
            commandLineRunning = true;
            if (zkStr::CompareNoCaseN(startupLines[i].Argv(0), SET_WORD_PREFIX, SET_WORD_PREFIX_LENGTH) != 0) {
                realCommandQueued = true;
            }
        }
        if (!realCommandQueued) {
            session->StartMenu(true);
        }

        Printf("--- Common Initialization Complete ---\n");
        PrintWarnings();
        console->ClearNotifyLines();

        startupLineCount = 0;
        initialized = true;
    } catch (const zkException&) {
        // The services and threads started so far stop before the process ends.
        Shutdown();
        hooks->ShowFatalError("Error during initialization");
    }
}

void zkCommonLocal::ApplyStartupVariable(const char* name, bool once) {
    for (int i = 0; i < startupLineCount;) {
        const zkCmdArgs& line = startupLines[i];
        const bool qualifies = line.Argc() >= 2 && std::strcmp(line.Argv(0), "set") == 0 &&
                               line.Argv(1)[0] != '\0' &&
                               (name == nullptr || zkStr::CompareNoCase(line.Argv(1), name) == 0);
        if (!qualifies) {
            i++;
            continue;
        }
        cvarSystem->SetString(line.Argv(1), line.Argv(2));
        if (once) {
            RemoveStartupLine(i);
        } else {
            i++;
        }
    }
}

void zkCommonLocal::InitServices() {
    zkLib::fileSystem->Init();
    LoadKFXLibrary();
    declManager->Init();
    // Brush sides of map files ask this deliverable's manager for their materials.
    zkMapFile::declManager = declManager;
    DetectToolWords();

    // A missing "config.spec" means a first start: classify the machine
    // now and once more at the end, when every service is up.
    bool machineSpecMissing = false;
    zkFile* specFile =
        zkLib::fileSystem->OpenExplicitFileRead(zkLib::fileSystem->RelativePathToOSPath(MACHINE_SPEC_FILE));
    if (specFile != nullptr) {
        zkLib::fileSystem->CloseFile(specFile);
    } else {
        zkLib::fileSystem->CloseFile(OpenConfigurationFile(MACHINE_SPEC_FILE));
        DetectMachineSpec();
        ApplyMachineSpec();
        machineSpecMissing = true;
    }

    renderSystem->Init();
    LoadLanguageTable();
    DrawLoadingMessageFor("#str_04343");
    console->LoadMaterials();
    eventLoop->SetTarget(&engineEventTarget);
    eventLoop->Init();
    DrawLoadingMessageFor("#str_04344");

    if (FileExists(EDITOR_CONFIG)) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "exec editor.cfg\n");
    }
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "exec default.cfg\n");
    const bool safeMode = TakeSafeModeLine();
    if (!safeMode && FileExists(USER_CONFIG)) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "exec VantrelConfig.cfg\n");
    }
    if (FileExists(AUTOEXEC_CONFIG)) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "exec autoexec.cfg\n");
    }
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "reloadLanguage\n");
    cmdSystem->ExecuteBufferedCommands();

    // Command-line settings win over the configuration files, and loading
    // the configuration must not by itself cause it to be written back.
    ApplyStartupVariable(nullptr, false);
    cvarSystem->ClearModifiedFlags(CVAR_ARCHIVE);

    usercmdGen->Init();
    DrawLoadingMessageFor("#str_04346");
    soundSystem->Init();
    DrawLoadingMessageFor("#str_04347");
    asyncNetwork->Init();

    if (IsDedicatedServer()) {
        asyncNetwork->OpenServerPort();
        cvarSystem->SetBool("s_noSound", true);
    } else {
        DrawLoadingMessageFor("#str_04348");
        if (!com_skipRenderer.GetBool()) {
            renderSystem->InitOpenGL();
            DrawLoadingMessageFor("#str_04343");
        }
    }

    DrawLoadingMessageFor("#str_04349");
    userInterfaceManager->Init();
    if (!effectsManager->Init()) {
        ReportKFXUnavailable("KFX initialization failed");
    }
    DrawLoadingMessageFor("#str_04350");
    LoadGameModule();
    DrawLoadingMessageFor("#str_04351");
    session->Init();

    if (machineSpecMissing) {
        DetectMachineSpec();
        ApplyMachineSpec();
        // Sound output started a moment ago; it is restarted only when the
        // speaker count it started with changes, not started a second time.
        const int startedSpeakers = cvarSystem->GetInteger("s_numberOfSpeakers");
        cvarSystem->SetInteger("s_numberOfSpeakers", FIRST_START_SPEAKERS);
        if (startedSpeakers != FIRST_START_SPEAKERS) {
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, "s_restart\n");
        }
        cmdSystem->ExecuteBufferedCommands();
    }
}

void zkCommonLocal::ShutdownServices(bool reloading) {
    asyncNetwork->ShutdownClient();
    session->Shutdown();
    userInterfaceManager->Shutdown();
    soundSystem->Shutdown();
    asyncNetwork->Shutdown();
    usercmdGen->Shutdown();
    eventLoop->Shutdown();
    renderSystem->Shutdown();
    zkMapFile::declManager = nullptr;
    declManager->Shutdown();

    UnloadGameModule();
    UnloadKFXLibrary();

    CloseLogFile();
    zkLib::fileSystem->Shutdown(reloading);
}

void zkCommonLocal::Shutdown() {
    shuttingDown = true;
    // Only what Init started is stopped, and only once.
    if (!started) {
        return;
    }
    started = false;
    CommonPlatform().StopAsyncThread();
    asyncNetwork->KillServer();
    asyncNetwork->ShutdownClient();
    ShutdownServices(false);
    CommonPlatform().ShutdownPlatform();
    console->Shutdown();
    keyInput->Shutdown();
    cvarSystem->Shutdown();
    cmdSystem->Shutdown();
    ClearWarnings(SHUTDOWN_WARNING_CAPTION);
    warningCaption = "";
    languageTable.Clear();
    zkLib::ShutDown();
}

void ReloadEngine_f(const zkCmdArgs& args) {
    commonLocal.ReloadEngine(args);
}

void zkCommonLocal::ReloadEngine(const zkCmdArgs& args) {
    if (!initialized) {
        return;
    }
    const bool toMenu = zkStr::CompareNoCase(args.Argv(1), "menu") == 0;
    Printf("============= ReloadEngine start =============\n");
    if (!toMenu) {
        CommonPlatform().ShowConsole(CONSOLE_SHOWN, false);
    }
    ShutdownServices(true);
    InitServices();
    if (!toMenu && cvarSystem->GetInteger("net_serverDedicated") == 0) {
        CommonPlatform().ShowConsole(CONSOLE_HIDDEN, false);
    }
    Printf("============= ReloadEngine end ===============\n");
    if (!cmdSystem->ReplayReloadArgs() && toMenu) {
        session->StartMenu(false);
    }
}
