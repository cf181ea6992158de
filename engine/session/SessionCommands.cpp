/*
 * Implements the session's console commands: starting maps, saving and loading, leaving a game,
 * and some developer tools. Registration stores the session in a shared pointer and hands the
 * handlers to the command system, which later calls them with the typed arguments. The handlers
 * mostly check arguments and then pass the work to the session. The two map commands share one
 * file lookup and a flag on the session that remembers who switched developer mode on.
 */
#include "engine/session/SessionCommands.h"

#include <cstdlib>
#include <cstring>

#include "baselib/text/CmdArgs.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/console/Console.h"
#include "engine/session/SessionDemoCommands.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "framework/AsyncNetwork.h"
#include "renderer/model/RenderModel.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "sys/threads/Threads.h"
#include "ui/UserInterface.h"

namespace {

// Borrowed, not owned. The handlers use it without a null test, so it must be set before a command
// runs and stay valid as long as the commands can be called.
zkSessionLocal* commandSession = nullptr;

// Used whenever hitch is not given exactly one argument.
constexpr int DEFAULT_HITCH_MS = 100;

// The map name without extension; the result of the map-file lookup.
zkFindResult FindMapSource(const zkCmdArgs& args, zkStr& name) {
    name = args.Argv(1);
    // Lets a name be typed with or without its extension: "foo" and "foo.map" both look for
    // maps/foo.map.
    name.RemoveExtension();
    const zkStr path = SessionFormat("maps/%s.map", name.c_str());
    const zkFindResult found = fileSystem->FindFile(path.c_str());
    // Callers go on only with FIND_YES. A missing map is reported here, and one in an addon pak
    // starts a reload, so in both cases they can return without a word.
    if (found == FIND_NO) {
        common->Printf("Can't find map %s\n", path.c_str());
        commandSession->ShowErrorOutsideGame(SessionFormat("Can't find map %s", path.c_str()).c_str());
    } else if (found == FIND_ADDON) {
        common->Printf("map %s is in an addon pak - reloading\n", path.c_str());
        // Handed over as arguments, not as text to parse again, so the name comes back whole.
        zkCmdArgs reload;
        // Argument 0 is the command as typed, so the scheduled line keeps the difference between
        // map and devmap.
        reload.AppendArg(args.Argv(0));
        reload.AppendArg(name.c_str());
        cmdSystem->ScheduleEngineReload(reload);
    }
    return found;
}

void Map_f(const zkCmdArgs& args) {
    zkStr name;
    // The empty name is tested first, so a bare command neither searches for a file nor shows an
    // error.
    if (args.Argv(1)[0] == '\0' || FindMapSource(args, name) != FIND_YES) {
        return;
    }
    // Undoes only what devmap did. If the player had set developer before, the flag was never
    // raised and the setting stays.
    if (commandSession->developerByDevMap) {
        cvarSystem->SetBool("developer", false);
        commandSession->developerByDevMap = false;
    }
    commandSession->BeginNewGame(name.c_str(), true);
}

void DevMap_f(const zkCmdArgs& args) {
    zkStr name;
    if (args.Argv(1)[0] == '\0' || FindMapSource(args, name) != FIND_YES) {
        return;
    }
    const char* module = cvarSystem->GetString("com_activeGameModule");
    const char* gameType = cvarSystem->GetString("si_gameType");
    // With one of these game modules and a game type other than singleplayer, the map is started
    // as a server and the developer cvar is left untouched. An empty game type counts as single
    // player.
    if ((SameWord(module, "game") || SameWord(module, "game_mp")) && gameType[0] != '\0' &&
        !SameWord(gameType, "singleplayer")) {
        asyncNetwork->SetCheatsAllowed(true);
        // The quotes keep a name with spaces as one argument.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("spawnServer \"%s\"", name.c_str()).c_str());
        return;
    }
    // With developer at 0, this sets it to 1 and raises the flag, and the next map command puts it
    // back to 0. A second devmap in between finds it at 1 and leaves the flag raised, so the reset
    // still happens.
    if (!cvarSystem->GetBool("developer")) {
        cvarSystem->SetBool("developer", true);
        commandSession->developerByDevMap = true;
    }
    commandSession->BeginNewGame(name.c_str(), true);
}

void TestMap_f(const zkCmdArgs& args) {
    zkStr name = args.Argv(1);
    if (name.Length() == 0) {
        return;
    }
    name.RemoveExtension();
    // The order matters: the running game is left first, then dmap processes the map, and devmap
    // loads the result. Executing each at once, instead of queueing it, keeps them in step.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("dmap \"maps/%s.map\"", name.c_str()).c_str());
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("devmap \"%s\"", name.c_str()).c_str());
}

void StartSingleplayer_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        common->Printf("USAGE: vantrel_startSingleplayer <map> [devmap]\n");
        return;
    }
    // Only a nonzero number turns this on: "1" does, while "0", an empty argument or a word like
    // "yes", which atoi reads as 0, does not.
    const bool devmap = args.Argc() > 2 && zkStr(args.Argv(2)).Length() > 0 && atoi(args.Argv(2)) != 0;
    // The name goes on as given, with no file lookup and no extension removed.
    commandSession->BeginNewGame(args.Argv(1), devmap);
}

void SaveGame_f(const zkCmdArgs& args) {
    const char* name = args.Argv(1);
    // No name and "quick" both mean the quick save, so a save cannot be called "quick" through
    // this command.
    if (name[0] != '\0' && !SameWord(name, "quick")) {
        if (commandSession->WriteSavedGame(name, false)) {
            common->Printf("Saved %s\n", name);
        }
        return;
    }
    // The quick save's name is a translated text, so it depends on the language in use.
    const zkStr quickName = LangText("#str_07178");
    if (commandSession->WriteSavedGame(quickName.c_str(), false)) {
        common->Printf("%s\n", quickName.c_str());
    }
}

void LoadGame_f(const zkCmdArgs& args) {
    // Happens before the name is looked at, so the console closes even if the load then fails.
    console->Close();
    const char* name = args.Argv(1);
    if (name[0] == '\0' || SameWord(name, "quick")) {
        commandSession->LoadQuickSave();
    } else {
        commandSession->LoadSavedGame(name, nullptr);
    }
}

void WritePrecache_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("USAGE: writePrecache <execFile>\n");
        return;
    }
    zkStr name = args.Argv(1);
    // A dot anywhere counts as an extension: "level1" becomes "level1.cfg", but "level1.new" is
    // kept as it is.
    if (std::strchr(name.c_str(), '.') == nullptr) {
        name += ".cfg";
    }
    zkFile* file = fileSystem->OpenFileWrite(name.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Warning("writePrecache: couldn't open %s", name.c_str());
        return;
    }
    // All three append to the same open file, so the declarations' commands come first, then the
    // models' and the GUIs'.
    declManager->WritePrecacheCommands(file);
    renderModelManager->WritePrecacheCommands(file);
    userInterfaceManager->WritePrecacheCommands(file);
    fileSystem->CloseFile(file);
}

void Disconnect_f(const zkCmdArgs&) {
    commandSession->Stop();
    commandSession->StartMenu(false);
    // Done last, so a mute left from the game does not carry over into the menu.
    soundSystem->SetMute(false);
}

void TestGUI_f(const zkCmdArgs& args) {
    const char* name = args.Argv(1);
    // Without a name the test GUI is set to null, which gives the screen back to the normal menu
    // or game.
    commandSession->SetTestGui(name[0] != '\0' ? userInterfaceManager->FindGui(name, true, false, true) : nullptr);
}

// The notes GUI records view notes; these console spellings are kept and do nothing.
void TakeViewNotes_f(const zkCmdArgs&) {}

void RescanServerInfo_f(const zkCmdArgs&) {
    // A reference, so the assignment replaces the session's own record. Later map starts and
    // command demos use the new values even when no server is running to be told.
    zkDict& serverInfo = commandSession->spawnInfo.serverInfo;
    serverInfo = *cvarSystem->GetFlaggedAsDict(CVAR_SERVERINFO);
    if (game != nullptr && asyncNetwork->IsServerActive()) {
        game->ApplyServerInfo(serverInfo);
    }
}

// Stalls the main thread. With a world playing, its sound is held and the
// async tic is kept from counting tics for the whole stall; the stall is not
// reported as a time hitch, so the game catches the tics up afterwards.
void Hitch_f(const zkCmdArgs& args) {
    zkSoundWorld* world = soundSystem->GetPlayingSoundWorld();
    if (world != nullptr) {
        soundSystem->SetMute(true);
        world->Pause();
        // Entered only when a world is playing and left under the same test below. The local
        // pointer must not change in between, or the section would be left without being entered,
        // or stay locked.
        Sys_EnterCriticalSection(CRITICAL_SECTION_ZERO);
    }
    // Text that is no number reads as 0, which asks for no stall; "hitch 50 60" has too many
    // arguments and uses the default.
    const int msec = args.Argc() == 2 ? std::atoi(args.Argv(1)) : DEFAULT_HITCH_MS;
    commandSession->Platform().SleepMs(msec);
    if (world != nullptr) {
        // Undone in the reverse order of the setup, so the sound is unmuted only once the world is
        // running again.
        Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
        world->UnPause();
        soundSystem->SetMute(false);
    }
}

void CompleteMaps(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "maps/", true, ".map", nullptr);
}

void CompleteSaveGames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "SaveGames/", true, ".save", nullptr);
}

}  // namespace

void RegisterSessionCommands(zkSessionLocal* target) {
    // Both pointers are set before the first command is added, so no handler can be reached
    // without its session. The demo handlers live apart from the ones here and keep a pointer of
    // their own. Calling this again with another session redirects all of them.
    commandSession = target;
    SetDemoCommandSession(target);
    constexpr int SYSTEM = CMD_FL_SYSTEM;
    constexpr int SYSTEM_CHEAT = CMD_FL_SYSTEM | CMD_FL_CHEAT;
    cmdSystem->AddCommand("writePrecache", WritePrecache_f, SYSTEM_CHEAT, "writes precache commands");
    cmdSystem->AddCommand("vantrel_startSingleplayer", StartSingleplayer_f, SYSTEM,
                          "internal helper to start singleplayer after game-module switches");
    cmdSystem->AddCommand("map", Map_f, SYSTEM, "loads a map", CompleteMaps);
    cmdSystem->AddCommand("devmap", DevMap_f, SYSTEM, "loads a map in developer mode", CompleteMaps);
    cmdSystem->AddCommand("testmap", TestMap_f, SYSTEM, "tests a map", CompleteMaps);
    cmdSystem->AddCommand("writeCmdDemo", WriteCmdDemo_f, SYSTEM, "writes a command demo");
    cmdSystem->AddCommand("playCmdDemo", PlayCmdDemo_f, SYSTEM, "plays back a command demo");
    cmdSystem->AddCommand("timeCmdDemo", TimeCmdDemo_f, SYSTEM, "times a command demo");
    cmdSystem->AddCommand("exitCmdDemo", ExitCmdDemo_f, SYSTEM, "exits a command demo");
    cmdSystem->AddCommand("aviCmdDemo", AviCmdDemo_f, SYSTEM, "writes AVIs for a command demo");
    cmdSystem->AddCommand("aviGame", AviGame_f, SYSTEM, "writes AVIs for the current game");
    cmdSystem->AddCommand("recordDemo", RecordDemo_f, SYSTEM, "records a demo");
    cmdSystem->AddCommand("stopRecording", StopRecording_f, SYSTEM, "stops demo recording");
    cmdSystem->AddCommand("playDemo", PlayDemo_f, SYSTEM, "plays back a demo", CompleteDemoNames);
    cmdSystem->AddCommand("timeDemo", TimeDemo_f, SYSTEM, "times a demo", CompleteDemoNames);
    cmdSystem->AddCommand("timeDemoQuit", TimeDemoQuit_f, SYSTEM, "times a demo and quits", CompleteDemoNames);
    cmdSystem->AddCommand("aviDemo", AviDemo_f, SYSTEM, "writes AVIs for a demo", CompleteDemoNames);
    cmdSystem->AddCommand("compressDemo", CompressDemo_f, SYSTEM, "compresses a demo file", CompleteDemoNames);
    cmdSystem->AddCommand("disconnect", Disconnect_f, SYSTEM, "disconnects from a game");
    cmdSystem->AddCommand("demoShot", DemoShot_f, SYSTEM, "writes a screenshot for a demo");
    cmdSystem->AddCommand("testGUI", TestGUI_f, SYSTEM, "tests a gui");
    cmdSystem->AddCommand("saveGame", SaveGame_f, SYSTEM_CHEAT, "saves a game");
    cmdSystem->AddCommand("loadGame", LoadGame_f, SYSTEM_CHEAT, "loads a game", CompleteSaveGames);
    cmdSystem->AddCommand("takeViewNotes", TakeViewNotes_f, SYSTEM,
                          "take notes about the current map from the current view");
    cmdSystem->AddCommand("takeViewNotes2", TakeViewNotes_f, SYSTEM, "extended take view notes");
    cmdSystem->AddCommand("rescanSI", RescanServerInfo_f, SYSTEM, "internal - rescan serverinfo cvars and tell game");
    cmdSystem->AddCommand("hitch", Hitch_f, SYSTEM_CHEAT, "hitches the game");
}
