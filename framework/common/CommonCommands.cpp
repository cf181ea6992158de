// The console commands the common object registers, the configuration
// writer, the tool words of the command line and the tool-active switch.

#include <cstdlib>

#include "baselib/containers/Dict.h"
#include "baselib/core/TimeUnits.h"
#include "baselib/simd/SIMD.h"
#include "framework/CommonHooks.h"
#include "framework/CommonLocal.h"
#include "baselib/file/File.h"
#include "framework/l10n/LocalizationTools.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "framework/common/StartupLines.h"

// Handlers in the unnamed namespace forward console commands to common, commonLocal or the command
// system, and RegisterCommands binds them to their names. ReloadEngine_f is declared outside that
// namespace because its definition has external linkage. Configuration files are written in one
// pass: OpenConfigurationFile secures and opens the file, then WriteConfigToFile puts in key
// bindings followed by archived cvars. DetectToolWords reads the startup lines, so it finds
// something only between the splitting of the command line and the end of Init, which resets their
// count.
void ReloadEngine_f(const zkCmdArgs& args);

namespace {

constexpr const char* CONFIG_EXTENSION = "cfg";
constexpr const char* SAVE_PATH_CVAR = "fs_savepath";
constexpr const char* ARCHIVE_SET_COMMAND = "seta";

struct ToolWord {
    const char* word;
    int flag;
};

// Matched whole and without regard to case against the first word of a startup line, so "editor"
// does not match "materialEditor".
constexpr ToolWord TOOL_WORDS[] = {
    {"guieditor", TOOL_FLAG_GUIEDITOR},
    {"debugger", TOOL_FLAG_DEBUGGER},
    {"editor", TOOL_FLAG_EDITOR},
    {"materialEditor", TOOL_FLAG_MATERIAL_EDITOR},
};

// A startup line beginning with one of these turns full screen off and ends
// the tool-word detection.
constexpr const char* WINDOWED_TOOL_WORDS[] = {"renderbump", "editor", "guieditor", "debugger", "dmap",
                                               "materialEditor"};

void Error_f(const zkCmdArgs& args) {
    if (!developer.GetBool()) {
        common->Printf("error may only be used in developer mode\n");
        return;
    }
    // Argc counts the command itself: a bare "error" has 1 and takes the drop path, while "error
    // 1" has 2 and takes the fatal one.
    if (args.Argc() > 1) {
        common->FatalError("Testing fatal error");
    }
    common->Error("Testing drop error");
}

void Crash_f(const zkCmdArgs&) {
    if (!developer.GetBool()) {
        common->Printf("crash may only be used in developer mode\n");
        return;
    }
    // abort runs no destructors or exit handlers, so the engine's ordered shutdown is bypassed.
    std::abort();
}

void Freeze_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("freeze <seconds>\n");
        return;
    }
    if (!developer.GetBool()) {
        common->Printf("freeze may only be used in developer mode\n");
        return;
    }
    // atof gives 0 for text that is not a number, and the wait then ends as soon as the clock has
    // moved on from start.
    const float seconds = static_cast<float>(std::atof(args.Argv(1)));
    const int start = eventLoop->Milliseconds();
    // A busy wait that keeps the calling thread here. The difference is cast before the division
    // so that fractions count: "freeze 1.5" is not cut to one second.
    while (static_cast<float>(eventLoop->Milliseconds() - start) / MS_PER_SECOND <= seconds) {
    }
}

void Quit_f(const zkCmdArgs&) {
    common->Quit();
}

void WriteConfig_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("Usage: writeconfig <filename>\n");
        return;
    }
    zkStr fileName = args.Argv(1);
    fileName.AddDefaultExtension(CONFIG_EXTENSION);
    common->Printf("Writing %s.\n", fileName.c_str());
    common->WriteConfigToFile(fileName.c_str());
}

void SetMachineSpec_f(const zkCmdArgs&) {
    commonLocal.DetectMachineSpec();
}

void ExecMachineSpec_f(const zkCmdArgs&) {
    commonLocal.ApplyMachineSpec();
}

void ReloadLanguage_f(const zkCmdArgs&) {
    commonLocal.LoadLanguageTable();
}

void CompleteMapName(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "maps/", 1, ".map", nullptr);
}

// Commands kept for the console and build scripts that have nothing to do here.
void Nothing_f(const zkCmdArgs&) {}

}  // namespace

// Init calls this after cmdSystem->Init and before InitServices. That order matters, since
// InitServices buffers and executes "reloadLanguage", which is registered here.
void zkCommonLocal::RegisterCommands() {
    cmdSystem->AddCommand("error", Error_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "causes an error");
    cmdSystem->AddCommand("crash", Crash_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "causes a crash");
    cmdSystem->AddCommand("freeze", Freeze_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "freezes the game for a number of seconds");
    cmdSystem->AddCommand("quit", Quit_f, CMD_FL_SYSTEM, "quits the game");
    cmdSystem->AddCommand("exit", Quit_f, CMD_FL_SYSTEM, "exits the game");
    cmdSystem->AddCommand("writeConfig", WriteConfig_f, CMD_FL_SYSTEM, "writes a config file");
    cmdSystem->AddCommand("reloadEngine", ReloadEngine_f, CMD_FL_SYSTEM,
                          "reloads the engine down to including the file system");
    cmdSystem->AddCommand("setMachineSpec", SetMachineSpec_f, CMD_FL_SYSTEM,
                          "detects system capabilities and sets com_machineSpec to appropriate value");
    cmdSystem->AddCommand("execMachineSpec", ExecMachineSpec_f, CMD_FL_SYSTEM,
                          "execs the appropriate config files and sets cvars based on com_machineSpec");
    // The map compiler comes through the hooks; when they return null, "dmap" is not registered at
    // all.
    if (const cmdFunction_t dmap = hooks->MapCompilerCommand()) {
        cmdSystem->AddCommand("dmap", dmap, CMD_FL_TOOL, "compiles a map", CompleteMapName);
    }
    cmdSystem->AddCommand("printMemInfo", Nothing_f, CMD_FL_SYSTEM, "prints memory debugging data");
    cmdSystem->AddCommand("memoryDump", Nothing_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "creates a memory dump");
    cmdSystem->AddCommand("memoryDumpCompressed", Nothing_f, CMD_FL_SYSTEM | CMD_FL_CHEAT,
                          "creates a compressed memory dump");
    cmdSystem->AddCommand("showStringMemory", Nothing_f, CMD_FL_SYSTEM, "shows memory used by strings");
    cmdSystem->AddCommand("showDictMemory", zkDict::ShowMemory_f, CMD_FL_SYSTEM, "shows memory used by dictionaries");
    cmdSystem->AddCommand("listDictKeys", zkDict::ListKeys_f, CMD_FL_SYSTEM | CMD_FL_CHEAT,
                          "lists all keys used by dictionaries");
    cmdSystem->AddCommand("listDictValues", zkDict::ListValues_f, CMD_FL_SYSTEM | CMD_FL_CHEAT,
                          "lists all values used by dictionaries");
    cmdSystem->AddCommand("testSIMD", zkSIMD::Test, CMD_FL_SYSTEM | CMD_FL_CHEAT, "test SIMD code");
    RegisterLocalizeToolCommands();
    cmdSystem->AddCommand("reloadLanguage", ReloadLanguage_f, CMD_FL_SYSTEM, "reload language dict");
    RegisterLocalizeTestCommands();
    cmdSystem->AddCommand("startBuild", Nothing_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "prepares to make a build");
    cmdSystem->AddCommand("finishBuild", Nothing_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "finishes the build process");
}

// Returns null after a warning when the file can't be secured or opened. Otherwise the caller owns
// the open file and must hand it to CloseFile, as WriteConfigToFile does; InitServices opens and
// closes "config.spec" at once just to create it.
zkFile* zkCommonLocal::OpenConfigurationFile(const char* fileName) {
    const zkStr osPath = zkLib::fileSystem->RelativePathToOSPath(fileName, SAVE_PATH_CVAR);
    // Archived settings may hold secrets (server passwords).
    const bool ownerOnly = osPath.Length() > 0 && CommonPlatform().MakeOwnerOnlyFile(osPath.c_str());
    // The file is restricted to its owner before anything is written, so settings do not land in a
    // file others can read. An empty OS path or a failed restriction skips the open altogether.
    zkFile* file = ownerOnly ? zkLib::fileSystem->OpenFileWrite(fileName, SAVE_PATH_CVAR) : nullptr;
    if (file == nullptr) {
        Warning("Couldn't write %s.", osPath.Length() > 0 ? osPath.c_str() : fileName);
    }
    return file;
}

// Frame calls this when an archived cvar has changed. A failed open ends it quietly, because
// OpenConfigurationFile has already warned.
void zkCommonLocal::WriteConfigToFile(const char* fileName) {
    zkFile* file = OpenConfigurationFile(fileName);
    if (file == nullptr) {
        return;
    }
    keyInput->WriteBindings(file);
    // The output has to stay valid console commands, since the user's configuration is read back
    // at start-up through "exec".
    cvarSystem->WriteFlaggedVariables(CVAR_ARCHIVE, ARCHIVE_SET_COMMAND, file);
    zkLib::fileSystem->CloseFile(file);
}

// Runs in InitServices ahead of renderSystem->Init, so full screen is already off when the
// renderer starts. On reloadEngine the startup line count is 0, and toolFlags keeps what the first
// start found.
void zkCommonLocal::DetectToolWords() {
    for (int i = 0; i < startupLineCount; i++) {
        const char* first = startupLines[i].Argv(0);
        for (const ToolWord& tool : TOOL_WORDS) {
            if (zkStr::CompareNoCase(first, tool.word) == 0) {
                toolFlags |= tool.flag;
            }
        }
        // For a line "editor" the loop above sets TOOL_FLAG_EDITOR, then the match here turns full
        // screen off and returns, so a later "debugger" line adds no flag. "dmap" and "renderbump"
        // set no flag but end the scan in the same way.
        for (const char* word : WINDOWED_TOOL_WORDS) {
            if (zkStr::CompareNoCase(first, word) == 0) {
                cvarSystem->SetBool("r_fullscreen", false);
                return;
            }
        }
    }
}

void zkCommonLocal::SetToolActive(bool active) {
    toolActive = active;
    // The grab is the inverse of the tool state: an active tool frees the mouse for its windows,
    // and leaving the tool takes it back.
    CommonPlatform().SetMouseGrab(!active);
}

const char* zkCommonLocal::GetKeysForBinding(const char* binding) {
    return keyInput->KeysForBinding(binding);
}

const char* zkCommonLocal::GetBindingForKey(const char* keyName) {
    return keyInput->BindingForKeyName(keyName);
}

int zkCommonLocal::GetActionState(int action) {
    return usercmdGen->GetActionState(action);
}

bool zkCommonLocal::GetKeyState(int key) {
    // The generator answers -1 outside its keys; that is not "down".
    return usercmdGen->GetKeyDown(key) == 1;
}
