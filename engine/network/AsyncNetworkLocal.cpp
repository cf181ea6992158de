/*
 * Turns console commands and the engine's network questions into calls on the async client and the
 * async server, which do the work. Init registers the command handlers and Shutdown removes them
 * after closing both sides down. A handler checks its arguments and state first, and those that
 * need the multiplayer game module may instead set cvars and schedule an engine reload with the
 * same arguments. Each frame the console state decides who gets the mouse and input, then the
 * client and the server run. Master addresses sit in a shared table that is filled on demand and
 * looked up again when the cvar behind an entry changes.
 */
#include "engine/network/AsyncNetworkLocal.h"

#include <strings.h>

#include <cstdlib>

#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/session/Session.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/Game.h"
#include "framework/common/CommonCVars.h"
#include "framework/console/Console.h"
#include "framework/input/UsercmdGen.h"
#include "renderer/RenderSystem.h"
#include "sound/SoundSystem.h"
#include "sys/net/NetAdr.h"
#include "sys/platform/CommonPlatform.h"

namespace {

// RunFrame passes this same value both to block and to unblock input, so the console's block is
// lifted under the value it was set with.
constexpr int INPUT_BLOCK_NETWORK = 1;
// The game type a server or client takes when the player left the single-player one set:
// one of the game's "si_gameType" values (a name outside them reads as single player).
constexpr const char* DEFAULT_MULTIPLAYER_GAME_TYPE = "deathmatch";

// Shutdown removes commands by walking this table, so it has to name each command that Init adds.
// A name missing here would stay registered across an engine reload.
const char* const COMMAND_NAMES[] = {"spawnServer", "nextMap",    "connect",   "reconnect",
                                     "serverInfo",  "LANScan",    "listServers", "rcon",
                                     "heartbeat",   "kick",       "checkNewVersion", "updateUI",
                                     "serverStats"};

zkAsyncNetworkLocal asyncNetworkLocal;

// An empty module name counts as not active, and case does not matter, so "GAME" and "game_mp"
// both pass.
bool MultiplayerModuleActive() {
    const char* module = com_activeGameModule.GetString();
    return module[0] != '\0' && (strcasecmp(module, "game") == 0 || strcasecmp(module, "game_mp") == 0);
}

// Starts a server or, when one already runs, restarts its map. The cvars are set before the module
// check, so a run cut short by the reload has already stored the map and the game type.
void SpawnServer_f(const zkCmdArgs& args) {
    // The map argument is optional: without it si_map keeps its value, which is the map that gets
    // loaded.
    if (args.Argc() > 1) {
        cvarSystem->SetString("si_map", args.Argv(1));
    }
    if (strcasecmp(cvarSystem->GetString("si_gameType"), "singleplayer") == 0) {
        cvarSystem->SetString("si_gameType", DEFAULT_MULTIPLAYER_GAME_TYPE);
    }
    if (!MultiplayerModuleActive()) {
        cvarSystem->SetString("com_nextGameModule", "game");
        cmdSystem->ScheduleEngineReload(args);
        return;
    }
    com_asyncInput.SetBool(false);
    const int dedicated = net_serverDedicated.GetInteger();
    // Only the value 1 gives up graphics and sound. With any other value, 0 included, the server
    // goes on and a missing OpenGL is worth no more than a warning.
    if (dedicated != 1) {
        if (!renderSystem->IsOpenGLRunning()) {
            common->Warning("OpenGL is not running, net_serverDedicated == %d", dedicated);
        }
    } else {
        if (renderSystem->IsOpenGLRunning()) {
            CommonPlatform().ShowConsole(1, false);
            renderSystem->ShutdownOpenGL();
        }
        soundSystem->SetMute(true);
        soundSystem->Shutdown();
    }
    // Spawn resets all slots without telling the players in them, so a running server takes the
    // restart command instead.
    if (asyncServer->IsActive()) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "serverMapRestart");
    } else {
        asyncServer->Spawn();
    }
}

void NextMap_f(const zkCmdArgs&) {
    asyncServer->ExecuteMapChange();
}

// A client needs the multiplayer game module: under another one the engine
// reloads with it and the same command runs again. False when it reloads.
bool ClientModuleReady(const zkCmdArgs& args) {
    if (MultiplayerModuleActive()) {
        return true;
    }
    cvarSystem->SetString("si_gameType", DEFAULT_MULTIPLAYER_GAME_TYPE);
    cvarSystem->SetString("com_nextGameModule", "game");
    cmdSystem->ScheduleEngineReload(args);
    return false;
}

// The argument count is checked before the module, so a mistyped command prints its usage and does
// not cost an engine reload. Argc counts the command itself, hence 2 for one server name.
void Connect_f(const zkCmdArgs& args) {
    if (asyncServer->IsActive()) {
        common->Printf("already running a server\n");
        return;
    }
    if (args.Argc() != 2) {
        common->Printf("USAGE: connect <serverName>\n");
        return;
    }
    if (!ClientModuleReady(args)) {
        return;
    }
    com_asyncInput.SetBool(false);
    asyncClient->ConnectToServer(args.Argv(1));
}

void Reconnect_f(const zkCmdArgs& args) {
    if (!ClientModuleReady(args)) {
        return;
    }
    asyncClient->Reconnect();
}

void ServerInfo_f(const zkCmdArgs& args) {
    asyncClient->GetServerInfo(args.Argv(1));
}

void LANScan_f(const zkCmdArgs&) {
    asyncClient->GetLANServers();
}

void ListServers_f(const zkCmdArgs&) {
    asyncClient->ListServers();
}

void RemoteConsole_f(const zkCmdArgs& args) {
    asyncClient->RemoteConsole(args.Args());
}

void CheckNewVersion_f(const zkCmdArgs&) {
    asyncClient->SendVersionCheck(false);
}

void Heartbeat_f(const zkCmdArgs&) {
    if (!asyncServer->IsActive()) {
        common->Printf("server is not running\n");
        return;
    }
    asyncServer->MasterHeartbeat(true);
}

void Kick_f(const zkCmdArgs& args) {
    if (!asyncServer->IsActive()) {
        common->Printf("server is not running\n");
        return;
    }
    const char* number = args.Argv(1);
    // The text has to be checked before atoi, which turns a word such as "bob" into 0, and 0 is a
    // real slot: the host's own when the server is not dedicated.
    if (number[0] == '\0' || !zkStr::IsNumeric(number)) {
        common->Printf("usage: kick <client number>\n");
        return;
    }
    const int clientNum = std::atoi(number);
    if (clientNum == asyncServer->GetLocalClientNum()) {
        common->Printf("can't kick the host\n");
        return;
    }
    if (clientNum < 0 || clientNum >= MAX_ASYNC_CLIENTS) {
        return;
    }
    // The reason is a string key. DropClient sends the key itself to the clients and translates it
    // only for the server's own output.
    asyncServer->DropClient(clientNum, "#str_07134");
}

void ServerStats_f(const zkCmdArgs&) {
    asyncServer->PrintServerStats();
}

// Sends the game's copy of one player's user info out again. The range is checked here because
// zkAsyncServer::UpdateUI hands the number on without a check.
void UpdateUI_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Warning("zkAsyncNetwork::UpdateUI_f: wrong arguments\n");
        return;
    }
    if (!asyncServer->IsActive()) {
        common->Warning("zkAsyncNetwork::UpdateUI_f: server is not active\n");
        return;
    }
    const int clientNum = std::atoi(args.Argv(1));
    if (clientNum < 0 || clientNum >= MAX_ASYNC_CLIENTS) {
        return;
    }
    asyncServer->UpdateUI(clientNum);
}

}  // namespace

// The object has internal linkage, so code outside reaches its virtual methods through this
// pointer.
zkAsyncNetwork* asyncNetwork = &asyncNetworkLocal;

// The table names its cvars from the start, so a client asked before the
// network's start-up finds its masters too.
zkAsyncNetworkLocal::Master zkAsyncNetworkLocal::masters[MAX_MASTER_SERVERS] = {
    {&net_master0, {}, false}, {&net_master1, {}, false}, {&net_master2, {}, false},
    {&net_master3, {}, false}, {&net_master4, {}, false}};

// Forgets the addresses looked up earlier but keeps the cvar pointers, so after an engine reload
// each master is resolved afresh when first asked for. A command added here also needs its name in
// COMMAND_NAMES.
void zkAsyncNetworkLocal::Init() {
    for (Master& master : masters) {
        master.address = netAdr{};
        master.resolved = false;
    }
    cmdSystem->AddCommand("spawnServer", SpawnServer_f, CMD_FL_SYSTEM, "spawns a server",
                          [](const zkCmdArgs& args, argCompletionCallback_t callback) {
                              // Completion of the map argument offers the .map files under maps/.
                              cmdSystem->CompleteFileNameArgs(args, callback, "maps/", true, ".map", nullptr);
                          });
    cmdSystem->AddCommand("nextMap", NextMap_f, CMD_FL_SYSTEM, "loads the next map on the server");
    cmdSystem->AddCommand("connect", Connect_f, CMD_FL_SYSTEM, "connects to a server");
    cmdSystem->AddCommand("reconnect", Reconnect_f, CMD_FL_SYSTEM,
                          "reconnect to the last server we tried to connect to");
    cmdSystem->AddCommand("serverInfo", ServerInfo_f, CMD_FL_SYSTEM, "shows server info");
    cmdSystem->AddCommand("LANScan", LANScan_f, CMD_FL_SYSTEM, "scans LAN for servers");
    cmdSystem->AddCommand("listServers", ListServers_f, CMD_FL_SYSTEM, "lists scanned servers");
    cmdSystem->AddCommand("rcon", RemoteConsole_f, CMD_FL_SYSTEM, "sends remote console command to server");
    cmdSystem->AddCommand("heartbeat", Heartbeat_f, CMD_FL_SYSTEM, "send a heartbeat to the the master servers");
    cmdSystem->AddCommand("kick", Kick_f, CMD_FL_SYSTEM, "kick a client by connection number");
    cmdSystem->AddCommand("checkNewVersion", CheckNewVersion_f, CMD_FL_SYSTEM,
                          "check if a new version of the game is available");
    cmdSystem->AddCommand("updateUI", UpdateUI_f, CMD_FL_SYSTEM,
                          "internal - cause a sync down of game-modified userinfo");
    cmdSystem->AddCommand("serverStats", ServerStats_f, CMD_FL_SYSTEM,
                          "prints the server's frame time, each player's rates and scores");
}

void zkAsyncNetworkLocal::Shutdown() {
    asyncClient->Shutdown();
    asyncClient->DisconnectFromServer();
    // A reloaded engine starts with no servers from the scan before it.
    asyncClient->ClearServers();
    asyncClient->ClosePort();
    // Kill sends the disconnect messages through the server's port, so the port must close after
    // it. ClosePort is called even when no server was active, since OpenServerPort can open the
    // port without a spawn.
    asyncServer->Kill();
    asyncServer->ClosePort();
    // A reloaded engine starts the network again and adds them anew.
    for (const char* name : COMMAND_NAMES) {
        cmdSystem->RemoveCommand(name);
    }
}

void zkAsyncNetworkLocal::RunFrame() {
    // Either object may be absent, and then the mouse and the input block stay as they are.
    // Otherwise an open console releases the mouse and blocks game input, renewed each frame.
    if (console != nullptr && usercmdGen != nullptr) {
        const bool consoleOpen = console->IsActive();
        CommonPlatform().SetMouseGrab(!consoleOpen);
        usercmdGen->SetInputBlocked(INPUT_BLOCK_NETWORK, consoleOpen);
    }
    asyncClient->RunFrame();
    asyncServer->RunFrame();
}

bool zkAsyncNetworkLocal::IsClientActive() const {
    return asyncClient->IsActive();
}

// Just disconnects; clearing the scanned servers and closing the client's port are left to
// Shutdown.
void zkAsyncNetworkLocal::ShutdownClient() {
    asyncClient->DisconnectFromServer();
}

bool zkAsyncNetworkLocal::IsServerActive() const {
    return asyncServer->IsActive();
}

// Opens the port without starting a server. A later Spawn finds it open and goes on with it.
bool zkAsyncNetworkLocal::OpenServerPort() {
    return asyncServer->InitPort();
}

void zkAsyncNetworkLocal::KillServer() {
    asyncServer->Kill();
}

void zkAsyncNetworkLocal::ServerPacifierUpdate() {
    asyncServer->PacifierUpdate();
}

// Gives the slot whose view this machine shows, or -1 for none. A client answers with its own
// number. A dedicated server answers with net_serverDrawClient if that player is in the game: 3
// gives 3 while slot 3 plays and -1 once it leaves. Everything else falls to 0, the slot the
// host's own player takes.
int zkAsyncNetworkLocal::LocalViewClient() const {
    if (asyncClient->IsActive()) {
        return asyncClient->GetClientNum();
    }
    if (asyncServer->IsActive() && net_serverDedicated.GetInteger() != 0) {
        const int drawn = net_serverDrawClient.GetInteger();
        return drawn >= 0 && drawn < MAX_ASYNC_CLIENTS && asyncServer->IsClientInGame(drawn) ? drawn : -1;
    }
    return 0;
}

void zkAsyncNetworkLocal::StatsLines(zkList<zkStr>& lines) const {
    lines.Clear();
    // The server's figures win when both sides are active, and the client lines are then left out.
    if (asyncServer->IsActive()) {
        lines.Append(FormatTemp("server delay = %d msec", asyncServer->GetGameTimeResidual()));
        // Shifting by 10 divides by 1024 and rounds down, so 20480 B/s shows as 20 KB/s and 1000
        // B/s as 0.
        lines.Append(FormatTemp("total outgoing rate = %d KB/s", asyncServer->GetOutgoingRate() >> 10));
        lines.Append(FormatTemp("total incoming rate = %d KB/s", asyncServer->GetIncomingRate() >> 10));
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            const zkStr line = asyncServer->ClientRateLine(i);
            // Slots that are not connected give an empty line, which would otherwise leave gaps in
            // the list.
            if (line.Length() > 0) {
                lines.Append(line);
            }
        }
        lines.Append(asyncServer->GetAsyncStatsAvgMsg());
        return;
    }
    if (!asyncClient->IsActive()) {
        return;
    }
    const int out = asyncClient->GetOutgoingRate();
    const int in = asyncClient->GetIncomingRate();
    // A rate of -1 stands for no figure, so the line is skipped unless both directions have one.
    if (out != -1 && in != -1) {
        lines.Append(FormatTemp("out rate = %d B/s (% -2.1f%%), in rate = %d B/s (% -2.1f%%)", out,
                                asyncClient->GetOutgoingCompression(), in, asyncClient->GetIncomingCompression()));
    }
    lines.Append(FormatTemp("packet loss = %d%%, client prediction = %d",
                            static_cast<int>(asyncClient->GetIncomingPacketLoss()), asyncClient->GetPrediction()));
    lines.Append(FormatTemp("predicted frames: %d", asyncClient->GetPredictedFrames()));
}

// Looks the name up on the first request and then answers from the table until the cvar is
// modified. An index outside the table or an empty cvar returns false and leaves the output
// untouched.
bool zkAsyncNetworkLocal::GetMasterAddress(int index, netAdr& out) {
    if (index < 0 || index >= MAX_MASTER_SERVERS) {
        return false;
    }
    Master& master = masters[index];
    if (master.var == nullptr || master.var->GetString()[0] == '\0') {
        return false;
    }
    if (!master.resolved || master.var->IsModified()) {
        master.var->ClearModified();
        master.address = netAdr{};
        if (Sys_StringToNetAddress(master.var->GetString(), master.address, true)) {
            // Port 0 means the name carried none, so the default master port is filled in; a name
            // with its own port keeps it.
            if (master.address.port == 0) {
                master.address.port = PORT_MASTER;
            }
        } else {
            common->Printf("Failed to resolve master%d: %s\n", index, master.var->GetString());
            master.address = netAdr{};
        }
        // Set after a failure too, so a bad name is not looked up and reported again on each call.
        // Changing the cvar is what allows another try.
        master.resolved = true;
    }
    out = master.address;
    // A failed lookup stays in the table as an address of type NA_BAD, so later calls also return
    // false. The output has been written by then, and callers must go by the result.
    return master.address.type != NA_BAD;
}

// Either cvar is enough to allow cheats, which is why SetCheatsAllowed writes both: clearing just
// one could leave them allowed.
bool zkAsyncNetworkLocal::CheatsAllowed() {
    return net_allowCheats.GetBool() || sv_cheats.GetBool();
}

void zkAsyncNetworkLocal::SetCheatsAllowed(bool allowed) {
    net_allowCheats.SetBool(allowed);
    sv_cheats.SetBool(allowed);
}

// Knows a single command, in any case, and ignores other text, null and a call made before the
// game exists.
void zkAsyncNetworkLocal::ExecuteSessionCommand(const char* text) {
    if (text != nullptr && strcasecmp(text, "game_startmenu") == 0 && game != nullptr) {
        session->SetGUI(game->StartMenu(), nullptr);
    }
}
