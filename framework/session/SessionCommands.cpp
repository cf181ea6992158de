/*
 * Turns console commands into calls on the session. RegisterSessionCommands stores the session
 * pointer, passes it on to the demo commands and binds each name to its handler. Handlers check
 * their arguments and then either call the session directly or run further console commands at
 * once. The commands "map" and "devmap" first look up the map file, and they stop if it is missing
 * or needs an engine reload.
 */
#include "framework/session/SessionCommands.h"

#include <cstdlib>

#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/console/Console.h"
#include "framework/session/SessionDemoCommands.h"
#include "framework/session/SessionLocal.h"
#include "framework/session/SessionText.h"

namespace {

// Not owned. The handlers use it without a test, so it has to be set before one of them runs and
// stay valid as long as the commands can be called.
zkSessionLocal* commandSession = nullptr;

// The map name without extension; the result of the map-file lookup.
zkFindResult FindMapSource(const zkCmdArgs& args, zkStr& name) {
    name = args.Argv(1);
    // Lets the player type the extension or leave it out: "e1.map" and "e1" both look for
    // "maps/e1.map".
    name.RemoveExtension();
    const zkStr path = SessionFormat("maps/%s.map", name.c_str());
    const zkFindResult found = fileSystem->FindFile(path.c_str());
    if (found == FIND_NO) {
        common->Printf("Can't find map %s\n", path.c_str());
    } else if (found == FIND_ADDON) {
        common->Printf("map %s is in an addon pak - reloading\n", path.c_str());
        // Rebuilds the typed command, such as devmap "e1", and hands it to the reload so that it
        // can run again afterwards. The caller sees a result other than FIND_YES and does nothing
        // more now.
        const zkStr line = SessionFormat("%s \"%s\"", args.Argv(0), name.c_str());
        cmdSystem->ScheduleEngineReload(zkCmdArgs(line.c_str(), false));
    }
    return found;
}

void Map_f(const zkCmdArgs& args) {
    zkStr name;
    // The empty name is tested first, so a bare command returns without a lookup or a message.
    if (args.Argv(1)[0] == '\0' || FindMapSource(args, name) != FIND_YES) {
        return;
    }
    cvarSystem->SetBool("developer", false);
    commandSession->BeginNewGame(name.c_str(), true);
}

void DevMap_f(const zkCmdArgs& args) {
    zkStr name;
    if (args.Argv(1)[0] == '\0' || FindMapSource(args, name) != FIND_YES) {
        return;
    }
    const char* module = cvarSystem->GetString("com_activeGameModule");
    const char* gameType = cvarSystem->GetString("si_gameType");
    // Chooses the multiplayer route. The module "game_mp" with the game type "deathmatch" starts a
    // server, while an empty type, "singleplayer" or a different module falls through to a
    // single-player game.
    if ((SameWord(module, "game") || SameWord(module, "game_mp")) && gameType[0] != '\0' &&
        !SameWord(gameType, "singleplayer")) {
        // Both cheat settings come before spawnServer, which runs inside the call below, so the
        // new server starts with them in place.
        cvarSystem->SetBool("net_allowCheats", true);
        cvarSystem->SetBool("sv_cheats", true);
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("spawnServer \"%s\"", name.c_str()).c_str());
        return;
    }
    cvarSystem->SetBool("developer", true);
    commandSession->BeginNewGame(name.c_str(), true);
}

void TestMap_f(const zkCmdArgs& args) {
    zkStr name = args.Argv(1);
    if (name.Length() == 0) {
        return;
    }
    name.RemoveExtension();
    // The order matters: leave the running game, compile the map, then load the result.
    // CMD_EXEC_NOW runs each command before the next line is reached.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("dmap \"maps/%s.map\"", name.c_str()).c_str());
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, SessionFormat("devmap \"%s\"", name.c_str()).c_str());
}

void StartSingleplayer_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        common->Printf("USAGE: vantrel_startSingleplayer <map> [devmap]\n");
        return;
    }
    // The flag is read as a number: "1" turns it on, while "0", an empty argument or a word such
    // as "yes", for which atoi gives 0, leaves it off.
    const bool devmap = args.Argc() > 2 && zkStr(args.Argv(2)).Length() > 0 && atoi(args.Argv(2)) != 0;
    commandSession->BeginNewGame(args.Argv(1), devmap);
}

void SaveGame_f(const zkCmdArgs& args) {
    const char* name = args.Argv(1);
    // A typed name is used as it stands. No name, or "quick", goes on to the quick save below,
    // whose name comes from the language table and so follows the chosen language.
    if (name[0] != '\0' && !SameWord(name, "quick")) {
        if (commandSession->WriteSavedGame(name, false)) {
            common->Printf("Saved %s\n", name);
        }
        return;
    }
    const zkStr quickName = LangText("#str_07178");
    if (commandSession->WriteSavedGame(quickName.c_str(), false)) {
        common->Printf("%s\n", quickName.c_str());
    }
}

void LoadGame_f(const zkCmdArgs& args) {
    // Closed before either load starts, whether or not the load then succeeds.
    console->Close();
    const char* name = args.Argv(1);
    if (name[0] == '\0' || SameWord(name, "quick")) {
        commandSession->LoadQuickSave();
    } else {
        commandSession->LoadSavedGame(name, nullptr);
    }
}

void CompleteSaveGames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "SaveGames/", false, ".save", nullptr);
}

}  // namespace

void RegisterSessionCommands(zkSessionLocal* target) {
    // Both session pointers are set before the first command is added, so no handler can be called
    // without one.
    commandSession = target;
    SetDemoCommandSession(target);
    cmdSystem->AddCommand("map", Map_f, CMD_FL_SYSTEM, "loads a map");
    cmdSystem->AddCommand("devmap", DevMap_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "loads a map in developer mode");
    cmdSystem->AddCommand("testmap", TestMap_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "tests a map");
    cmdSystem->AddCommand("writeCmdDemo", WriteCmdDemo_f, CMD_FL_SYSTEM, "writes a command demo");
    cmdSystem->AddCommand("playCmdDemo", PlayCmdDemo_f, CMD_FL_SYSTEM, "plays back a command demo");
    cmdSystem->AddCommand("timeCmdDemo", TimeCmdDemo_f, CMD_FL_SYSTEM, "times a command demo");
    cmdSystem->AddCommand("exitCmdDemo", ExitCmdDemo_f, CMD_FL_SYSTEM, "exits a command demo");
    cmdSystem->AddCommand("aviCmdDemo", AviCmdDemo_f, CMD_FL_SYSTEM, "writes AVIs for a command demo");
    cmdSystem->AddCommand("aviGame", AviGame_f, CMD_FL_SYSTEM, "writes AVIs for the current game");
    cmdSystem->AddCommand("recordDemo", RecordDemo_f, CMD_FL_SYSTEM, "records a demo");
    cmdSystem->AddCommand("stopRecording", StopRecording_f, CMD_FL_SYSTEM, "stops demo recording");
    // Commands that read an existing demo also get name completion; those that record, stop or
    // take other arguments are added without it.
    cmdSystem->AddCommand("playDemo", PlayDemo_f, CMD_FL_SYSTEM, "plays back a demo", CompleteDemoNames);
    cmdSystem->AddCommand("timeDemo", TimeDemo_f, CMD_FL_SYSTEM, "times a demo", CompleteDemoNames);
    cmdSystem->AddCommand("timeDemoQuit", TimeDemoQuit_f, CMD_FL_SYSTEM, "times a demo and quits", CompleteDemoNames);
    cmdSystem->AddCommand("aviDemo", AviDemo_f, CMD_FL_SYSTEM, "writes AVIs for a demo", CompleteDemoNames);
    cmdSystem->AddCommand("compressDemo", CompressDemo_f, CMD_FL_SYSTEM, "compresses a demo file", CompleteDemoNames);
    cmdSystem->AddCommand("demoShot", DemoShot_f, CMD_FL_SYSTEM, "writes a screenshot for a demo");
    cmdSystem->AddCommand("vantrel_startSingleplayer", StartSingleplayer_f, CMD_FL_SYSTEM,
                          "starts a single-player game after a game-module switch");
    cmdSystem->AddCommand("saveGame", SaveGame_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "saves a game");
    cmdSystem->AddCommand("loadGame", LoadGame_f, CMD_FL_SYSTEM | CMD_FL_CHEAT, "loads a game", CompleteSaveGames);
}
