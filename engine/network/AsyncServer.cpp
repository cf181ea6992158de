// Server slots and lifecycle: starting, stopping, map changes, the local
// player's and bots' slots, dropping clients, the reliable-send rule and the
// per-client queries.

#include "engine/network/AsyncServer.h"

#include <algorithm>
#include <cstring>

#include "baselib/text/CmdArgs.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/ServerHost.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "sys/net/NetAdr.h"

namespace {

zkAsyncServer asyncServerObject;

// Gives the text in the server's own language; messages to clients carry the untranslated key.
const char* Translate(const char* key) {
    return common->GetLanguageDict().GetString(key);
}

}  // namespace

zkAsyncServer* asyncServer = &asyncServerObject;

zkAsyncServer::zkAsyncServer() {
    std::memset(userCmds, 0, sizeof(userCmds));
}

// An open port counts as success, so it can be called again before each spawn. A nonzero net_port
// is the only port tried, with no fallback. With 0 the ports from PORT_SERVER upwards are tried in
// turn, so when the first two are taken the server ends up on PORT_SERVER + 2.
bool zkAsyncServer::InitPort() {
    if (IsPortOpen()) {
        return true;
    }
    if (net_port.GetInteger() != 0) {
        if (!port.InitForPort(net_port.GetInteger())) {
            common->Printf("Unable to open server on port %d (net_port)\n", net_port.GetInteger());
            return false;
        }
        return true;
    }
    for (int i = 0; i < NUM_SERVER_PORTS; ++i) {
        if (port.InitForPort(PORT_SERVER + i)) {
            return true;
        }
    }
    common->Printf("Unable to open server network port.\n");
    return false;
}

void zkAsyncServer::ClosePort() {
    port.Close();
    // The challenges were handed out to peers of this port and mean nothing once it is closed.
    for (challengeRecord_t& record : challenges) {
        record = challengeRecord_t{};
    }
}

// Brings the server from stopped to running its first map. The old session is stopped before the
// port is tried, so a port failure leaves no session and an inactive server.
void zkAsyncServer::Spawn() {
    serverHost->StopSession();
    if (!InitPort()) {
        return;
    }
    uint8_t discard[MAX_MESSAGE_SIZE];
    netAdr from{};
    int size = 0;
    // The port may have been open for a while before the spawn. Packets that waited on it are read
    // and thrown away, so the new server does not act on them.
    while (port.GetPacket(from, discard, size, sizeof(discard))) {
    }
    // Without permission to cheat, cheat cvars changed earlier go back to their defaults before
    // any client joins.
    if (!zkAsyncNetworkLocal::CheatsAllowed()) {
        cvarSystem->ResetFlaggedVariables(CVAR_CHEAT);
    }
    for (challengeRecord_t& record : challenges) {
        record = challengeRecord_t{};
    }
    std::memset(userCmds, 0, sizeof(userCmds));
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        ClearClient(i);
    }
    answerLimiter.Clear();
    rconLimiter.Clear();
    rconFailures.Clear();
    common->Printf("Server spawned on port %i.\n", port.boundAddress.port);
    serverDataChecksum = declManager->GetChecksum();
    // Clients must present the same declaration checksum to connect.
    common->DeveloperPrintf("server data checksum 0x%x\n", static_cast<unsigned>(serverDataChecksum));
    active = true;
    // Keeps the low 15 bits, so the id lies between 0 and 32767: a clock of 100000 gives 1696.
    // Channels of the local player and of bots are opened with it.
    serverId = serverHost->Milliseconds() & 0x7fff;
    nextHeartbeatTime = 0;
    nextAsyncStatsTime = 0;
    ExecuteMapChange();
}

// Resets the bookkeeping only. Neither the game nor the peer hears of it and the user info stays
// with the host, so a player who is connected has to leave through DropClient.
void zkAsyncServer::ClearClient(int clientNum) {
    serverClientSlot_t& slot = clients[clientNum];
    slot.clientId = 0;
    slot.clientState = SCS_FREE;
    slot.clientPrediction = 0;
    slot.clientAheadTime = 0;
    slot.clientRate = 0;
    slot.clientPing = 0;
    slot.gameInitSequence = 0;
    slot.gameFrame = 0;
    slot.gameTime = 0;
    slot.channel.Shutdown();
    slot.lastConnectTime = slot.lastEmptyTime = slot.lastPingTime = 0;
    slot.lastSnapshotTime = slot.lastPacketTime = slot.lastInputTime = 0;
    slot.snapshotSequence = slot.acknowledgeSnapshotSequence = slot.numDuplicatedUsercmds = 0;
    slot.pendingUserInfo.Clear();
    slot.userInfoPending = false;
    slot.lastUserInfoTime = 0;
}

// Prepares a slot for a new player, and again for those kept over a map change. It wipes the
// slot's user info, so a caller that wants to keep it must copy it first, as RestartBotClient
// does. The guid is not set here but passed to the game as the slot holds it.
void zkAsyncServer::InitClient(int clientNum, int clientId, int clientRate) {
    serverClientSlot_t& slot = clients[clientNum];
    serverHost->UserInfo(clientNum).Clear();
    slot.clientId = clientId;
    slot.clientState = SCS_CONNECTED;
    slot.clientPrediction = 0;
    slot.clientAheadTime = 0;
    slot.gameInitSequence = -1;
    slot.gameFrame = 0;
    slot.gameTime = 0;
    slot.channel.ResetRate();
    // A rate of 0 or below asks for nothing in particular: the server's maximum.
    slot.clientRate = clientRate > 0 ? clientRate : net_serverMaxClientRate.GetInteger();
    // The channel gets the smaller of the two rates, while the slot keeps the wish. With a maximum
    // of 16000, a wish of 25000 sends at 16000 and one of 8000 at 8000. A map change passes the
    // stored wish in again, so a changed maximum then takes effect.
    slot.channel.SetMaxOutgoingRate(std::min(net_serverMaxClientRate.GetInteger(), slot.clientRate));
    slot.clientPing = 0;
    slot.lastConnectTime = slot.lastEmptyTime = slot.lastPingTime = serverTime;
    slot.lastSnapshotTime = slot.lastPacketTime = slot.lastInputTime = serverTime;
    slot.answered = false;
    slot.acknowledgeSnapshotSequence = 0;
    slot.numDuplicatedUsercmds = 0;
    slot.pendingUserInfo.Clear();
    slot.userInfoPending = false;
    // Set one full spacing into the past, so the time since the last user info already equals the
    // spacing and the player's first one need not wait.
    slot.lastUserInfoTime = serverTime - USERINFO_BROADCAST_SPACING_MS;
    // Clears this player's column in every stored frame, so commands of the slot's former owner
    // cannot be repeated for the new one.
    for (auto& frame : userCmds) {
        frame[clientNum] = userCommand_t{};
    }
    game->ServerClientConnect(clientNum, slot.guid);
}

// Sets up the host's player. Rate 0 means the server's maximum, and the channel gets an empty
// address because there is no peer to send to.
void zkAsyncServer::InitLocalClient(int clientNum) {
    InitClient(clientNum, 0, 0);
    localClientNum = clientNum;
    netAdr none{};
    clients[clientNum].channel.Init(none, serverId);
    // The host has no connection steps to go through, so the slot skips the connected state that
    // InitClient left it in.
    clients[clientNum].clientState = SCS_INGAME;
    const zkDict* flagged = cvarSystem->GetFlaggedAsDict(CVAR_USERINFO);
    // Has to follow InitClient, which clears the user info. The host's comes straight from its own
    // cvars.
    serverHost->UserInfo(clientNum) = flagged != nullptr ? *flagged : zkDict();
}

// A bot is known only by the address type its channel was opened with. The number is not checked
// here, so callers must pass a valid slot.
bool zkAsyncServer::IsBotSlot(int clientNum) const {
    return clients[clientNum].channel.GetRemoteAddress().type == NA_BOT;
}

// True when a remote peer sits at the other end. On a dedicated server localClientNum is -1 and
// matches no slot, so only bots are ruled out.
bool zkAsyncServer::IsSlotReachable(int clientNum) const {
    return clientNum != localClientNum && !IsBotSlot(clientNum);
}

// Queues a message for one client, and quietly does nothing for the host and for bots. A full
// queue costs the client its connection, because a lost reliable message would leave it out of
// step.
void zkAsyncServer::SendReliableMessage(int clientNum, const zkBitMsg& msg) {
    if (!IsSlotReachable(clientNum)) {
        return;
    }
    serverClientSlot_t& slot = clients[clientNum];
    if (!slot.channel.SendReliableMessage(msg)) {
        // DropClient queues a disconnect message for this same client, which the full queue would
        // refuse, so the queue is emptied first.
        slot.channel.ClearReliableMessages();
        DropClient(clientNum, "#str_07136");
    }
}

// Tells the dropped client and the others, prints a chat line on the server, then informs the
// game. Free and zombie slots are ignored, so a second drop of the same client does nothing. The
// slot ends as a zombie rather than free, because its channel still holds the disconnect message
// that PushDisconnects or later sends have to deliver.
void zkAsyncServer::DropClient(int clientNum, const char* reason) {
    if (clientNum < 0 || clientNum >= MAX_ASYNC_CLIENTS || clients[clientNum].clientState <= SCS_ZOMBIE) {
        return;
    }
    // When the host's own player goes, no message is sent; only the local output and the game's
    // leave handling follow.
    if (clientNum != localClientNum) {
        uint8_t buffer[MAX_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(SRM_DISCONNECT, 8);
        // The same message goes to everyone, so it carries the number of the player who leaves. A
        // client can tell from it whether it is the one dropped.
        msg.WriteBits(clientNum, 32);
        msg.WriteString(reason, MAX_PRINT_TEXT);
        // The dropped slot leaves the loop's states first, so an overflow
        // while telling it cannot drop it a second time.
        const int state = clients[clientNum].clientState;
        clients[clientNum].clientState = SCS_ZOMBIE;
        SendReliableMessage(clientNum, msg);
        // The real state comes back for the rest of the drop; the slot turns into a zombie for
        // good just before the game is told.
        clients[clientNum].clientState = state;
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            if (i != clientNum && clients[i].clientState >= SCS_CONNECTED) {
                SendReliableMessage(i, msg);
            }
        }
    }
    const zkStr translated = Translate(reason);
    common->Printf("client %d %s\n", clientNum, translated.c_str());
    // The player's name is the peer's text: it travels as one argument and
    // is never parsed as a command line.
    const zkStr line = zkStr(serverHost->UserInfo(clientNum).GetString("ui_name", "")) + "^0 " + translated;
    zkCmdArgs args;
    args.AppendArg("addChatLine");
    args.AppendArg(line.c_str());
    cmdSystem->BufferCommandArgs(CMD_EXEC_NOW, args);
    // The slot is a zombie before the game hears of the leave, so a drop the
    // game's leave handling sets off for this client finds it gone already.
    clients[clientNum].clientState = SCS_ZOMBIE;
    game->ServerClientLeave(clientNum);
}

// Gives departing clients several chances to receive their last message, since no normal frame
// follows. Each of the four passes sends every zombie slot either its next waiting fragment or an
// empty message, then sleeps 10 ms, so the call holds up its caller for about 40 ms.
void zkAsyncServer::PushDisconnects() {
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
            if (clients[i].clientState != SCS_ZOMBIE) {
                continue;
            }
            if (clients[i].channel.UnsentFragmentsLeft()) {
                clients[i].channel.SendNextFragment(port, serverTime);
            } else {
                // Reliable messages ride on whatever the channel sends, so even an empty message
                // carries the disconnect, and sending it again covers a lost packet.
                SendEmptyToClient(i, true);
            }
        }
        serverHost->Sleep(10);
    }
}

void zkAsyncServer::Kill() {
    if (!active) {
        return;
    }
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        // Tried on all slots, the host's included; DropClient itself passes over those that are
        // free or already zombies.
        DropClient(i, "#str_07135");
    }
    // Must come after the drops, which only queue the messages and leave the slots as zombies, the
    // one state this call handles.
    PushDisconnects();
    fileSystem->ClearPureServerList();
    active = false;
    serverHost->StopSession();
}

// Builds the map's path and reports where it was found. An extension in si_map is cut off first,
// so both "mp/foo" and "mp/foo.map" become "maps/mp/foo.map". When there is no such map a
// disconnect is queued and the caller has to stop.
bool zkAsyncServer::FindMapFile(zkStr& mapPath, int& found) {
    zkStr map = serverHost->ServerInfo().GetString("si_map", "");
    const char* dot = std::strrchr(map.c_str(), '.');
    if (dot != nullptr) {
        map = map.Left(static_cast<int>(dot - map.c_str()));
    }
    mapPath = "maps/" + map + ".map";
    // The flag is true on the run that follows an engine reload, so the search then gets false.
    // ReloadEngineForMap reads the same flag to avoid reloading a second time.
    found = fileSystem->FindFile(mapPath.c_str(), !serverReloadingEngine);
    if (found == FIND_NO) {
        common->Printf("Can't find map %s\n", mapPath.c_str());
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "disconnect\n");
        return false;
    }
    return true;
}

// Returns true when a reload was set off, and the map change must then end, because the queued
// spawnServer starts it over. A map in an addon forces the reload even with the cvar at 0. The
// first test breaks the loop: the run after the reload finds the flag set and goes on to load the
// map.
bool zkAsyncServer::ReloadEngineForMap(bool inAddon) {
    if (serverReloadingEngine || (!inAddon && net_serverReloadEngine.GetInteger() == 0)) {
        return false;
    }
    if (net_serverReloadEngine.GetInteger() != 0) {
        common->Printf("net_serverReloadEngine enabled - doing a full reload\n");
    }
    uint8_t buffer[8];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(SRM_RELOAD, 8);
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState > SCS_ZOMBIE && i != localClientNum) {
            SendReliableMessage(i, msg);
            // Made zombies directly rather than dropped, so these clients get the reload message
            // and no disconnect. PushDisconnects still serves their channels, while DropClient
            // leaves them alone.
            clients[i].clientState = SCS_ZOMBIE;
        }
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reloadEngine");
    serverReloadingEngine = true;
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "spawnServer\n");
    // A positive value counts the reloads left: 2 reloads on this map change and the next, then
    // stops at 0. A negative value is never lowered and reloads on each change.
    if (net_serverReloadEngine.GetInteger() > 0) {
        net_serverReloadEngine.SetInteger(net_serverReloadEngine.GetInteger() - 1);
    }
    return true;
}

// Loads the map named in the server info and restarts game time, for a fresh spawn and for a
// running server alike. A missing map or an engine reload ends it early, before any game state is
// touched.
void zkAsyncServer::ExecuteMapChange() {
    fileSystem->ClearPureServerList();
    // Run at once, not queued, because FindMapFile reads si_map from the server info that this
    // command refreshes.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "rescanSI");
    zkStr mapPath;
    int found = FIND_NO;
    if (!FindMapFile(mapPath, found)) {
        return;
    }
    if (found == FIND_ADDON) {
        common->Printf("map %s is in an addon pak - reloading\n", mapPath.c_str());
    }
    if (ReloadEngineForMap(found == FIND_ADDON)) {
        return;
    }
    serverReloadingEngine = false;
    // Reset before the slots are set up, since InitClient stamps their times from it. Stamps from
    // the old clock would lie in the future.
    serverTime = 0;
    zkDict& serverInfo = serverHost->ServerInfo();
    if (serverInfo.GetInt("si_pure") != 0) {
        // Both the server info and the cvar are changed, so a later refresh of the server info
        // does not bring the old value back.
        serverInfo.Set("si_pure", "0");
        cvarSystem->SetBool("si_pure", false);
        common->Printf("Vantrel: forcing si_pure 0 for local server startup\n");
    }
    // Mixing in the clock makes the id differ from the last game's. Clients write the id into
    // their unreliable messages, so those sent for the previous map can be told apart.
    gameInitId ^= serverHost->Milliseconds();
    gameFrame = gameTime = gameTimeResidual = 0;
    gameTimeCarry = 0.0f;
    // Frames count from 0 again and use the same entries, so commands of the old game would
    // otherwise pass for new ones.
    std::memset(userCmds, 0, sizeof(userCmds));
    StartLocalAndRemoteClients();
}

// Works in three steps: set up the slots, load the map, then enter the players that are ready at
// once. Those are the host and the bots. Remote clients are only set to connected and sent the new
// game's start, and are not entered here.
void zkAsyncServer::StartLocalAndRemoteClients() {
    if (net_serverDedicated.GetInteger() != 0) {
        localClientNum = -1;
    } else {
        InitLocalClient(0);
    }
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState <= SCS_ZOMBIE || i == localClientNum) {
            continue;
        }
        if (IsBotSlot(i)) {
            RestartBotClient(i);
            continue;
        }
        // InitClient overwrites the id and the rate, so the slot's own values are passed back in
        // to survive the map change.
        InitClient(i, clients[i].clientId, clients[i].clientRate);
        // Comes before LoadMap, so remote clients are addressed before the server spends its time
        // on loading.
        SendGameInitToClient(i);
    }
    serverHost->LoadMap();
    game->SetLocalClientNum(localClientNum);
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (i == localClientNum || (IsBotSlot(i) && clients[i].clientState == SCS_INGAME)) {
            // The game gets the user info before the player enters, so it is there when the enter
            // handling runs.
            game->SetClientUserInfo(i, serverHost->UserInfo(i), false, true);
            game->ServerClientEnter(i);
        }
    }
    MasterHeartbeat(true);
}

// A bot sends nothing, so it could never leave the connected state a map change puts a client in: like the host's
// player it is set up again in the game at once, keeping its user info, and enters once the map is loaded.
void zkAsyncServer::RestartBotClient(int clientNum) {
    // Must be a copy and not a reference, because InitClient clears the original before it is
    // written back.
    const zkDict info = serverHost->UserInfo(clientNum);
    const netAdr bot = clients[clientNum].channel.GetRemoteAddress();
    InitClient(clientNum, 0, 0);
    clients[clientNum].channel.Init(bot, serverId);
    clients[clientNum].clientState = SCS_INGAME;
    serverHost->UserInfo(clientNum) = info;
}

// Counts from SCS_PUREWAIT, so players still joining take up a place, while GetNumClients counts
// from SCS_CONNECTED.
int zkAsyncServer::CountOccupiedSlots() const {
    int count = 0;
    for (const serverClientSlot_t& slot : clients) {
        if (slot.clientState >= SCS_PUREWAIT) {
            count++;
        }
    }
    return count;
}

// True for a player the game knows but the network does not: the slot is free or a zombie, yet the
// game has user info for it. PrintServerStats lists such players as artificial.
bool zkAsyncServer::GameHoldsSlot(int clientNum) const {
    return clients[clientNum].clientState <= SCS_ZOMBIE && clientNum != localClientNum && game != nullptr &&
           game->GetClientUserInfo(clientNum) != nullptr;
}

// Puts a bot into the first free slot and enters it in the game at once. It returns 1 for success
// and -1 for failure; the result is not the slot number.
int zkAsyncServer::AllocateClientSlotForBot(const char* name, int maxPlayers) {
    if (CountOccupiedSlots() >= maxPlayers) {
        common->Warning("zkAsyncServer::AllocateClientSlotForBot: No open slots for bot\n");
        return -1;
    }
    int slotNum = -1;
    for (int i = 0; i < MAX_ASYNC_CLIENTS && slotNum < 0; ++i) {
        // Zombie slots are passed over, as their channels may still be delivering a last message.
        // They do not count as occupied either, so the search can fail although the player limit
        // is not reached.
        if (clients[i].clientState == SCS_FREE) {
            slotNum = i;
        }
    }
    if (slotNum < 0) {
        common->Warning("zkAsyncServer::AllocateClientSlotForBot: Invalid client number\n");
        return -1;
    }
    InitClient(slotNum, 0, 0);
    netAdr bot{};
    bot.type = NA_BOT;
    clients[slotNum].channel.Init(bot, serverId);
    clients[slotNum].clientState = SCS_INGAME;
    const zkDict* flagged = cvarSystem->GetFlaggedAsDict(CVAR_USERINFO);
    // The bot starts with the host's own user info, which gives it a value for each setting; the
    // broadcast below then supplies its name.
    serverHost->UserInfo(slotNum) = flagged != nullptr ? *flagged : zkDict();
    game->ServerClientEnter(slotNum);
    zkDict info;
    info.Set("ui_name", name != nullptr ? name : "");
    SendUserInfoBroadcast(slotNum, info, true);
    return 1;
}

// Stores a bot's command where a remote player's would go. The frame argument is ignored: the
// command is filed and stamped with the server's current frame and time. Slots that are not bots
// are refused with -1.
int zkAsyncServer::SetBotUserCommand(int clientNum, int /*frame*/, const userCommand_t& cmd) {
    if (clientNum < 0 || clientNum >= MAX_ASYNC_CLIENTS ||
        clients[clientNum].channel.GetRemoteAddress().type != NA_BOT) {
        return -1;
    }
    // The mask wraps the frame into the ring and works only for a size that is a power of two. In
    // a ring of 8, frame 10 would land in entry 2.
    userCommand_t& stored = userCmds[gameFrame & (MAX_USERCMD_BACKUP - 1)][clientNum];
    stored = cmd;
    stored.gameFrame = gameFrame;
    stored.gameTime = gameTime;
    return 1;
}

// Gives each slot in use a command for this frame based on the one before, and counts the repeats
// the helper reports. Free slots are skipped.
void zkAsyncServer::DuplicateUsercmds(int frame, int time) {
    const int current = frame & (MAX_USERCMD_BACKUP - 1);
    // For frame 0 this picks the ring's last entry, as -1 masked with 7 gives 7. A map change has
    // zeroed the ring, so an empty command is found there.
    const int previous = (frame - 1) & (MAX_USERCMD_BACKUP - 1);
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState == SCS_FREE) {
            continue;
        }
        if (DuplicateUsercmd(userCmds[previous][i], userCmds[current][i], frame, time)) {
            clients[i].numDuplicatedUsercmds++;
        }
    }
}

// The host has no channel to send on, so its message goes straight to the game, as if it had
// arrived from a client.
void zkAsyncServer::LocalClientSendReliableMessage(const zkBitMsg& msg) {
    if (localClientNum < 0) {
        common->Printf("LocalClientSendReliableMessage: no local client\n");
        return;
    }
    game->ServerProcessReliableMessage(localClientNum, msg);
}

void zkAsyncServer::UpdateUI(int clientNum) {
    const zkDict* info = game->GetClientUserInfo(clientNum);
    if (info == nullptr) {
        common->Warning("zkAsyncServer::UpdateUI: no info from game\n");
        return;
    }
    SendUserInfoBroadcast(clientNum, *info, true);
}

// Keeps remote clients connected while the server is busy and not running its frames. It answers
// connectionless messages and gives each remote client one fragment or an empty message.
void zkAsyncServer::PacifierUpdate() {
    if (!active || pacifying) {
        return;
    }
    // The flag stops a nested call from running while this one is at work. Clearing it in a
    // destructor means that no way out of the function can leave it set, which would block all
    // later updates.
    struct pacifying_t {
        bool& flag;
        explicit pacifying_t(bool& flag) : flag(flag) { flag = true; }
        ~pacifying_t() { flag = false; }
        pacifying_t(const pacifying_t&) = delete;
        pacifying_t& operator=(const pacifying_t&) = delete;
    } running(pacifying);
    realTime = serverHost->Milliseconds();
    ProcessConnectionlessMessages();
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState <= SCS_ZOMBIE || !IsSlotReachable(i)) {
            continue;
        }
        if (clients[i].channel.UnsentFragmentsLeft()) {
            clients[i].channel.SendNextFragment(port, serverTime);
        } else {
            SendEmptyToClient(i, false);
        }
    }
}

void zkAsyncServer::PrintLocalServerInfo() {
    const zkDict& serverInfo = serverHost->ServerInfo();
    common->Printf("server '%s' IP = %s\nprotocol %d.%d OS mask 0x%x\n", serverInfo.GetString("si_name", ""),
                   Sys_NetAddressToString(port.boundAddress), ASYNC_PROTOCOL_MAJOR, ASYNC_PROTOCOL_MINOR,
                   fileSystem->GetGamePakOSMask());
    serverInfo.Print();
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (clients[i].clientState >= SCS_CONNECTED) {
            common->Printf("client %2d: %s, ping = %d, rate = %d\n", i,
                           serverHost->UserInfo(i).GetString("ui_name", "Player"), clients[i].clientPing,
                           clients[i].channel.GetMaxOutgoingRate());
        }
    }
}

// Printing resets the frame counters, so each report covers the time since the last one. With no
// frames counted the average is 0 instead of a division by zero.
void zkAsyncServer::PrintServerStats() {
    if (!active) {
        common->Printf("server is not running\n");
        return;
    }
    const double average = reportFrames > 0 ? reportFrameMs / reportFrames : 0.0;
    common->Printf("server frame time: %d frames, average %.2f ms, longest %.2f ms\n", reportFrames, average,
                   reportLongestFrameMs);
    reportFrames = 0;
    reportFrameMs = 0.0;
    reportLongestFrameMs = 0.0;
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        // Starts out empty, so it is still a valid string to print when there is no game to fill
        // it.
        char score[MAX_PRINT_TEXT] = {};
        if (game != nullptr) {
            game->GetClientStatsText(i, score, sizeof(score));
        }
        const zkDict* info = game != nullptr ? game->GetClientUserInfo(i) : nullptr;
        const char* name = info != nullptr ? info->GetString("ui_name", "") : "";
        if (clients[i].clientState > SCS_ZOMBIE && i != localClientNum) {
            // A client that is still joining has no rate and the query gives -1; the maximum with
            // 0 prints that as 0 B/s.
            common->Printf("client %2d: %s, ping %d, out %d B/s, in %d B/s, %s\n", i, name, clients[i].clientPing,
                           std::max(0, GetClientOutgoingRate(i)), std::max(0, GetClientIncomingRate(i)), score);
        } else if (i == localClientNum || GameHoldsSlot(i)) {
            common->Printf("client %2d: %s, %s, %s\n", i, name, i == localClientNum ? "local" : "artificial", score);
        }
    }
    common->Printf("total out %d B/s, total in %d B/s\n", GetOutgoingRate(), GetIncomingRate());
}

// ---------------------------------------------------------------- queries

namespace {

bool ValidClient(int clientNum) {
    // Has to stand first in each query's condition, because it keeps the slot lookup after it from
    // using an index outside the array.
    return clientNum >= 0 && clientNum < MAX_ASYNC_CLIENTS;
}

}  // namespace

int zkAsyncServer::GetClientPing(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED ? clients[clientNum].clientPing
                                                                                       : SLOT_QUERY_NONE;
}

int zkAsyncServer::GetClientPrediction(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].clientPrediction
               : SLOT_QUERY_NONE;
}

// Stays meaningful over a map change: serverTime goes back to 0, but InitClient stamps the kept
// slots anew from it.
int zkAsyncServer::GetClientTimeSinceLastPacket(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? serverTime - clients[clientNum].lastPacketTime
               : SLOT_QUERY_NONE;
}

int zkAsyncServer::GetClientTimeSinceLastInput(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? serverTime - clients[clientNum].lastInputTime
               : SLOT_QUERY_NONE;
}

// -1 marks a slot without a connection, which ClientRateLine tests for. A rate of 0 is a real
// answer from an idle channel.
int zkAsyncServer::GetClientOutgoingRate(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].channel.GetOutgoingRate()
               : -1;
}

int zkAsyncServer::GetClientIncomingRate(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].channel.GetIncomingRate()
               : -1;
}

// Gives 0 for a slot without a connection, which looks the same as no compression, so callers
// check the rate first to tell them apart.
float zkAsyncServer::GetClientOutgoingCompression(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].channel.GetOutgoingCompression()
               : 0.0f;
}

float zkAsyncServer::GetClientIncomingCompression(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].channel.GetIncomingCompression()
               : 0.0f;
}

float zkAsyncServer::GetClientIncomingPacketLoss(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState >= SCS_CONNECTED
               ? clients[clientNum].channel.GetIncomingPacketLoss()
               : 0.0f;
}

int zkAsyncServer::GetOutgoingRate() const {
    int rate = 0;
    for (const serverClientSlot_t& slot : clients) {
        if (slot.clientState >= SCS_CONNECTED) {
            rate += slot.channel.GetOutgoingRate();
        }
    }
    return rate;
}

int zkAsyncServer::GetIncomingRate() const {
    int rate = 0;
    for (const serverClientSlot_t& slot : clients) {
        if (slot.clientState >= SCS_CONNECTED) {
            rate += slot.channel.GetIncomingRate();
        }
    }
    return rate;
}

int zkAsyncServer::GetNumClients() const {
    int count = 0;
    for (const serverClientSlot_t& slot : clients) {
        if (slot.clientState >= SCS_CONNECTED) {
            count++;
        }
    }
    return count;
}

int zkAsyncServer::GetNumIdleClients() const {
    int count = 0;
    for (const serverClientSlot_t& slot : clients) {
        // The limit itself does not count as idle; a client has to be silent for longer than
        // IDLE_CLIENT_MS.
        if (slot.clientState >= SCS_CONNECTED && serverTime - slot.lastInputTime > IDLE_CLIENT_MS) {
            count++;
        }
    }
    return count;
}

bool zkAsyncServer::IsClientInGame(int clientNum) const {
    return ValidClient(clientNum) && clients[clientNum].clientState == SCS_INGAME;
}

// Keeps the last STATS_SAMPLES outgoing rates in a ring, with their sum and maximum up to date.
// For samples 5, 9, 2, 4 with index 1 and a new rate of 3, the sum goes from 20 to 11 and then 14,
// the 9 is replaced, the maximum becomes 5 and the index moves to 2.
void zkAsyncServer::UpdateAsyncStatsAvg() {
    statsSum -= stats[statsIndex];
    const int sample = GetOutgoingRate();
    stats[statsIndex] = sample;
    if (sample > statsMax) {
        statsMax = sample;
        statsMaxIndex = statsIndex;
    } else if (statsIndex == statsMaxIndex) {
        // Reached when the sample just overwritten was the maximum and the new one is not larger.
        // Only then must the whole ring be searched again.
        statsMax = stats[0];
        statsMaxIndex = 0;
        for (int i = 1; i < STATS_SAMPLES; ++i) {
            if (stats[i] > statsMax) {
                statsMax = stats[i];
                statsMaxIndex = i;
            }
        }
    }
    statsSum += sample;
    statsIndex = (statsIndex + 1) % STATS_SAMPLES;
}

// An empty result means the slot has no connection, and StatsLines leaves it out.
zkStr zkAsyncServer::ClientRateLine(int clientNum) const {
    const int out = GetClientOutgoingRate(clientNum);
    const int in = GetClientIncomingRate(clientNum);
    if (out == -1 || in == -1) {
        return "";
    }
    return FormatTemp("client %d: out rate = %d B/s (% -2.1f%%), in rate = %d B/s (% -2.1f%%)", clientNum, out,
                      GetClientOutgoingCompression(clientNum), in, GetClientIncomingCompression(clientNum));
}

const char* zkAsyncServer::GetAsyncStatsAvgMsg() const {
    // The time span assumes one sample per snapshot delay: 60 samples at a delay of 50 would read
    // as 3000 ms. The text is held by FormatTemp, so a caller that keeps it should copy it, as
    // StatsLines does.
    return FormatTemp("avrg out: %d B/s - max %d B/s ( over %d ms )", statsSum / STATS_SAMPLES, statsMax,
                      net_serverSnapshotDelay.GetInteger() * STATS_SAMPLES);
}
