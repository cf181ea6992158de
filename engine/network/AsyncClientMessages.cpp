// What the client does with each datagram from the network: out-of-band
// answers from servers and the master, and the reliable and unreliable
// messages of its channel. Every field comes from an untrusted sender.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ClientHost.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "sys/net/NetAdr.h"
#include "ui/UserInterface.h"

namespace {

// Size in bytes, terminator included, of the buffer that ProcessPrintMessage reads an out-of-band
// text into.
constexpr int OOB_TEXT = 1024;

// A server's game frame and time count up from 0 at its map's start. Far more
// room than a client's prediction and relayed commands run ahead of a
// snapshot is kept below the int range's end, so counting on from a
// snapshot's clock never carries past it.
constexpr int GAME_CLOCK_HEADROOM = 1 << 24;

// Both values must lie between 0 and LAST, which is 2147483647 - 16777216 = 2130706431. A time of
// 2130706431 still passes and 2130706432 does not. ProcessSnapshot relies on this before it adds
// command offsets and the prediction limit to the snapshot's clock.
bool IsPlausibleGameClock(int frame, int time) {
    constexpr int LAST = INT_MAX - GAME_CLOCK_HEADROOM;
    return frame >= 0 && time >= 0 && frame <= LAST && time <= LAST;
}

const char* Translate(const char* key) {
    return common->GetLanguageDict().GetString(key);
}

// Stricter than the host check in ProcessMessage: the type, the address bytes and the port must
// all agree. The out-of-band answers need this, because no channel is there to vouch for a changed
// port.
bool SameAddress(const netAdr& a, const netAdr& b) {
    return a.type == b.type && std::memcmp(a.ip, b.ip, sizeof(a.ip)) == 0 && a.port == b.port;
}

// A game folder a server may ask for: empty (the base game) or a plain name
// of an installed folder. A name from a server never reaches the file system
// as a path.
bool IsAcceptableGameFolder(const char* name) {
    if (name[0] == '\0') {
        return true;
    }
    // Only letters, digits and underscores pass, so separators, dots and drive colons fall out
    // here: "my_mod2" is accepted, "../base" and "a/b" are not. The cast matters because isalnum
    // is undefined for a negative char.
    for (const char* c = name; *c != '\0'; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') {
            return false;
        }
    }
    // With an error code passed in, is_directory returns false for a path it cannot examine
    // instead of throwing out of the packet loop.
    std::error_code error;
    for (const char* base : {"fs_basepath", "fs_savepath"}) {
        const std::filesystem::path folder = std::filesystem::path(cvarSystem->GetString(base)) / name;
        // Being installed below either root is enough. A root whose cvar is empty is skipped,
        // since an empty path joined with the name would be looked up relative to the working
        // directory.
        if (cvarSystem->GetString(base)[0] != '\0' && std::filesystem::is_directory(folder, error)) {
            return true;
        }
    }
    return false;
}

// A map name from a server: relative, without "..", ':' or a backslash.
bool IsAcceptableMapName(const char* map) {
    // A relative name with forward slashes such as "mp/arena1" passes. A leading slash, a drive
    // letter or a backslash would each let the name point outside the game's own folders.
    if (map[0] == '/' || std::strchr(map, '\\') != nullptr || std::strchr(map, ':') != nullptr) {
        return false;
    }
    // Two dots in a row are refused wherever they stand, so "mp/../x" fails and so does the
    // harmless "a..b". An empty name passes.
    return std::strstr(map, "..") == nullptr;
}

// Sets only the named cvars that carry the flag; the rest of a server's
// dictionary is ignored.
void SetFlaggedCVarsFromDict(const zkDict& dict, int flag) {
    // The caller's flag decides what the server may touch: CVAR_USERINFO for the client's own user
    // info, CVAR_NETWORKSYNC for the synchronised set. A key that names no existing cvar is
    // skipped and does not create one.
    for (int i = 0; i < dict.GetNumPairs(); ++i) {
        const zkDictPair* pair = dict.GetPair(i);
        zkCVar* var = cvarSystem->Find(pair->GetKey());
        if (var == nullptr || (var->GetFlags() & flag) == 0) {
            continue;
        }
        // A value the configuration could not write back whole is the
        // server's attempt to plant commands there.
        if (!IsArchivableCVarValue(pair->GetValue())) {
            common->Warning("the server's value for %s holds a quote or a line break and is ignored", pair->GetKey());
            continue;
        }
        cvarSystem->SetString(pair->GetKey(), pair->GetValue());
    }
}

// Client numbers index the user info and the command table, and a 32-bit field can also arrive
// negative, so both ends of the range are tested.
bool ValidClientNum(int clientNum) {
    return clientNum >= 0 && clientNum < MAX_ASYNC_CLIENTS;
}

}  // namespace

// Entry point for one datagram. The leading 16 bits choose the route: the out-of-band marker goes
// to ConnectionlessMessage in any state, while everything else must belong to the open channel and
// carry the id that the challenge response handed out.
void zkAsyncClient::ProcessMessage(const netAdr& from, zkBitMsg& msg) {
    // Read with the same signed 16-bit width as serverId in ProcessChallengeResponse. Reading one
    // of them unsigned would make ids with the top bit set never match.
    const int id = msg.ReadBits(-16);
    if (id == OUT_OF_BAND_MARKER) {
        ConnectionlessMessage(from, msg);
        return;
    }
    if (clientState < CS_CONNECTED) {
        return;
    }
    if (msg.GetRemainingReadBits() < 32) {
        common->DeveloperPrintf("%s: tiny packet\n", Sys_NetAddressToString(from));
        return;
    }
    // The server's host is checked, not its port: a router that translates
    // addresses may change the port, and the channel follows it.
    if (!Sys_CompareNetAdrBase(from, channel.GetRemoteAddress()) || id != serverId) {
        common->DeveloperPrintf("%s: sequenced server packet without connection\n", Sys_NetAddressToString(from));
        return;
    }
    if (!channel.Process(from, clientTime, msg, serverMessageSequence)) {
        return;
    }
    // Set only once the channel has accepted the packet, so stray or rejected datagrams do not
    // count as a sign of life from the server.
    lastPacketTime = clientTime;
    ProcessReliableServerMessages();
    // The state is tested again because a reliable message handled just above may have ended the
    // connection, and the rest of the packet then no longer applies.
    if (clientState >= CS_CONNECTED) {
        ProcessUnreliableServerMessage(msg);
    }
}

// ---------------------------------------------------------------- out of band

void zkAsyncClient::ConnectionlessMessage(const netAdr& from, zkBitMsg& msg) {
    char name[MAX_OOB_COMMAND];
    msg.ReadString(name, sizeof(name));
    // Accepted from any address, since a scan asks many hosts at once. The scan challenge checked
    // in ProcessInfoResponse is what ties the answer to a request.
    if (strcasecmp(name, "infoResponse") == 0) {
        ProcessInfoResponse(from, msg);
        return;
    }
    netAdr master{};
    // Server lists and version answers count only from the first master's exact address and port.
    // From anyone else the same names fall through to the source check below and are dropped there
    // or ignored as unknown.
    if (zkAsyncNetworkLocal::GetMasterAddress(0, master) && SameAddress(from, master)) {
        if (strcasecmp(name, "servers") == 0) {
            ProcessServersList(msg);
            return;
        }
        if (strcasecmp(name, "newVersion") == 0) {
            ProcessVersionMessage(msg);
            return;
        }
    }
    const bool fromServer = SameAddress(from, serverAddress);
    // An rcon target may answer for less than 10000 ms after the last command: with lastRconTime
    // at 5000, a packet at 14999 is taken and one at 15000 is not.
    const bool fromRcon = SameAddress(from, lastRconAddress) && realTime - lastRconTime < RCON_ANSWER_WINDOW_MS;
    // A remote console target may answer with prints; the pure exchange and
    // its downloads are the server's alone.
    const bool serversOwn = strcasecmp(name, "pureServer") == 0 || strcasecmp(name, "downloadInfo") == 0;
    if (!fromServer && (!fromRcon || serversOwn)) {
        common->DeveloperPrintf("got message '%s' from bad source: %s\n", name, Sys_NetAddressToString(from));
        return;
    }
    if (strcasecmp(name, "challengeResponse") == 0) {
        ProcessChallengeResponse(from, msg);
    } else if (strcasecmp(name, "connectResponse") == 0) {
        ProcessConnectResponse(from, msg);
    } else if (strcasecmp(name, "disconnect") == 0) {
        ProcessDisconnectMessage(from);
    } else if (strcasecmp(name, "print") == 0) {
        ProcessPrintMessage(from, msg);
    } else if (strcasecmp(name, "pureServer") == 0) {
        HandlePureServer(from, msg);
    } else if (strcasecmp(name, "downloadInfo") == 0) {
        ProcessDownloadInfoMessage(from, msg);
    } else {
        common->DeveloperPrintf("ignored message from %s: %s\n", Sys_NetAddressToString(from), name);
    }
}

// Turns one scan answer into a server list entry. The fields are read in the order they were
// written: challenge, protocol, server info, player list, then the OS mask.
void zkAsyncClient::ProcessInfoResponse(const netAdr& from, zkBitMsg& msg) {
    scannedServer_t server{};
    server.address = from;
    server.challenge = msg.ReadBits(32);
    // The challenge comes first: an answer to no scan of ours is not read further.
    if (server.challenge != serverList.GetChallenge()) {
        common->DeveloperPrintf("server %s ignored - wrong challenge %d\n", Sys_NetAddressToString(from),
                                server.challenge);
        return;
    }
    const int protocol = msg.ReadBits(32);
    // The whole number must match, so a different minor version is refused as well. The upper 16
    // bits are the major and the lower 16 the minor part: 65577 is 65536 + 41 and prints as 1.41.
    if (protocol != ASYNC_PROTOCOL_VERSION) {
        common->Printf("server %s ignored - protocol %d.%d, expected %d.%d\n", Sys_NetAddressToString(from),
                       protocol >> 16, protocol & 0xffff, ASYNC_PROTOCOL_MAJOR, ASYNC_PROTOCOL_MINOR);
        return;
    }
    msg.ReadDictDelta(server.serverInfo, nullptr);
    const bool verbose = from.type == NA_LOOPBACK || cvarSystem->GetBool("developer");
    if (verbose) {
        common->Printf("server IP = %s\n", Sys_NetAddressToString(from));
        server.serverInfo.Print();
    }
    // Three things end the list: no room for another player, no further byte in the packet, or a
    // client number at or above MAX_ASYNC_CLIENTS, which serves as the end mark.
    while (server.clients < MAX_ASYNC_CLIENTS && msg.GetRemainingReadBits() >= 8) {
        const int number = msg.ReadBits(8);
        if (number >= MAX_ASYNC_CLIENTS) {
            break;
        }
        // Players are stored in order of arrival, not by their client number, so the arrays have
        // no gaps: clients 0 and 3 land in slots 0 and 1. The number itself is only printed.
        const int player = server.clients;
        server.pings[player] = static_cast<short>(msg.ReadBits(-16));
        server.rate[player] = msg.ReadBits(32);
        msg.ReadString(server.nickname[player], MAX_NICKNAME);
        if (verbose) {
            common->Printf("client %2d: %s, ping = %d, rate = %d\n", number, server.nickname[player],
                           server.pings[player], server.rate[player]);
        }
        // Counted only after the slot is filled, so clients is at all times the number of complete
        // entries.
        server.clients++;
    }
    server.OSMask = msg.ReadBits(32);
    const int index = serverList.InfoResponse(server);
    common->Printf("%d: server %s - protocol %d.%d - %s\n", index, Sys_NetAddressToString(from),
                   ASYNC_PROTOCOL_MAJOR, ASYNC_PROTOCOL_MINOR, server.serverInfo.GetString("si_name"));
}

void zkAsyncClient::ProcessServersList(zkBitMsg& msg) {
    // A master's list may come in several datagrams; all of them together
    // give at most this many addresses.
    int listed = serverList.NumListed();
    // An entry takes 48 bits, four address bytes and a 16-bit port. With 100 bits left two entries
    // are read and the remaining 4 bits are left alone.
    while (listed < MAX_MASTER_SERVERS_LISTED && msg.GetRemainingReadBits() >= 48) {
        int ip[4];
        for (int& part : ip) {
            part = msg.ReadBits(8);
        }
        const int serverPort = msg.ReadBits(16);
        // The running count doubles as the entry's id. As it starts from what is already listed, a
        // second datagram continues the numbering: after 3 servers the next one gets id 3.
        serverList.AddServer(listed, FormatTemp("%i.%i.%i.%i:%i", ip[0], ip[1], ip[2], ip[3], serverPort));
        listed++;
    }
}

// Second step of the handshake. With matching game folders the client moves on to CS_CONNECTING.
// Otherwise it either gives up or, if the user agrees, restarts the engine with the server's
// folders and reconnects from the start.
void zkAsyncClient::ProcessChallengeResponse(const netAdr& from, zkBitMsg& msg) {
    if (clientState != CS_CHALLENGING) {
        common->Printf("Unwanted challenge response received.\n");
        return;
    }
    // Both are kept for the rest of the connection: serverId is what ProcessMessage later compares
    // with the first 16 bits of each channel packet.
    serverChallenge = msg.ReadBits(32);
    serverId = msg.ReadBits(-16);
    char gameBase[MAX_OOB_COMMAND];
    char gameFolder[MAX_OOB_COMMAND];
    msg.ReadString(gameBase, sizeof(gameBase));
    msg.ReadString(gameFolder, sizeof(gameFolder));
    // Base folder and mod folder must both agree, ignoring case. An empty name matches only an
    // empty cvar.
    if (strcasecmp(gameBase, cvarSystem->GetString("fs_game_base")) == 0 &&
        strcasecmp(gameFolder, cvarSystem->GetString("fs_game")) == 0) {
        common->Printf("received challenge response 0x%x from %s\n", serverChallenge, Sys_NetAddressToString(from));
        serverAddress = from;
        clientState = CS_CONNECTING;
        // NEVER is -9999, so measured against a clock that counts up from 0 the resend interval of
        // 1000 ms has already passed.
        lastConnectTime = NEVER;
        return;
    }
    // Tested before the general folder check, which would otherwise report a missing expansion as
    // just another mod that is not installed.
    const bool expansionMissing = !fileSystem->HasExpansion() &&
                                  (strcasecmp(gameBase, zkFileSystem::EXPANSION_GAME_DIR) == 0 ||
                                   strcasecmp(gameFolder, zkFileSystem::EXPANSION_GAME_DIR) == 0);
    if (expansionMissing) {
        common->Printf("The server is running an expansion pack that is not installed on this client. "
                       "Aborting the connection..\n");
        // Appended rather than run at once, so the disconnect waits in the command buffer until
        // this packet has been dealt with.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "disconnect\n");
        return;
    }
    if (!IsAcceptableGameFolder(gameBase) || !IsAcceptableGameFolder(gameFolder)) {
        common->Printf("The server is running a mod that is not installed here. Aborting the connection..\n");
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "disconnect\n");
        return;
    }
    // Restarting the engine with another mod changes what the player runs
    // from then on, so a server's word alone is not enough: the user agrees.
    const zkStr question = FormatTemp("The server is running a different mod (%s-%s). Restart with it?", gameBase,
                                      gameFolder);
    const char* answer = clientHost->MessageBox(MSGBOX_YES_NO, question.c_str(), "", true, "yes");
    // Both a null and an empty answer count as a no. The password prompt in ProcessPrintMessage
    // differs: there an empty string is a valid entry.
    if (answer == nullptr || answer[0] == '\0') {
        common->Printf("The server is running a different mod (%s-%s). Not restarting.\n", gameBase, gameFolder);
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "disconnect\n");
        return;
    }
    common->Printf("The server is running a different mod (%s-%s). Restarting..\n", gameBase, gameFolder);
    // The order matters: the folders have to be set before the reload takes them up, and the
    // reload runs immediately while the reconnect is queued to follow it.
    cvarSystem->SetString("fs_game_base", gameBase);
    cvarSystem->SetString("fs_game", gameFolder);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reloadEngine");
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "reconnect\n");
}

// Last step of the handshake: opens the channel, takes the client number and game clock the server
// assigned and starts loading the map. The state checks make a repeated or late answer harmless,
// since it is reported and changes nothing.
void zkAsyncClient::ProcessConnectResponse(const netAdr& from, zkBitMsg& msg) {
    if (clientState >= CS_CONNECTED) {
        common->Printf("Duplicate connect received.\n");
        return;
    }
    if (clientState != CS_CONNECTING) {
        common->Printf("Connect response packet while not connecting.\n");
        return;
    }
    // ConnectionlessMessage also lets a recent rcon target through, so the address is compared
    // again here before a channel is opened to it.
    if (!SameAddress(from, serverAddress)) {
        common->Printf("Connect response from a different server.\n");
        common->Printf("%s should have been %s\n", Sys_NetAddressToString(from),
                       Sys_NetAddressToString(serverAddress));
        return;
    }
    const int number = msg.ReadBits(32);
    // Checked before any member changes, so an answer with a bad number leaves the client in
    // CS_CONNECTING.
    if (!ValidClientNum(number)) {
        common->DeveloperPrintf("connect response with client number %d ignored\n", number);
        return;
    }
    common->Printf("received connect response from %s\n", Sys_NetAddressToString(from));
    channel.Init(from, clientId);
    clientNum = number;
    clientState = CS_CONNECTED;
    lastPacketTime = NEVER;
    const int serverGameInitId = msg.ReadBits(32);
    const int serverGameFrame = msg.ReadBits(32);
    const int serverGameTime = msg.ReadBits(32);
    zkDict serverInfo;
    msg.ReadDictDelta(serverInfo, nullptr);
    // On failure InitGame has already run the disconnect command, so nothing more of the
    // connection may be set up here.
    if (!InitGame(serverGameInitId, serverGameFrame, serverGameTime, serverInfo)) {
        return;
    }
    clientHost->SetGUI(nullptr, nullptr);
    clientHost->ExecuteMapChange(false);
    // The time since the last connect request gives a first estimate of the round trip. With
    // lastConnectTime at 4000 and clientTime at 4080, prediction starts at 80 ms. The clamp keeps
    // an odd clock reading from yielding a negative or excessive start, and AdjustPrediction
    // refines the value with each snapshot.
    clientPredictTime = clientPrediction =
        std::clamp(clientTime - lastConnectTime, 0, net_clientMaxPrediction.GetInteger());
}

void zkAsyncClient::ProcessDisconnectMessage(const netAdr& from) {
    if (clientState == CS_DISCONNECTED) {
        common->Printf("Disconnect packet while not connected.\n");
        return;
    }
    // As with the connect response, a recent rcon target gets this far but has no say over the
    // session.
    if (!SameAddress(from, serverAddress)) {
        common->Printf("Disconnect packet from unknown server.\n");
        return;
    }
    clientHost->StopSession();
    clientHost->MessageBox(MSGBOX_OK, Translate("#str_04320"), nullptr, false, nullptr);
    clientHost->StartMainMenu();
}

void zkAsyncClient::ProcessPrintMessage(const netAdr& /*from*/, zkBitMsg& msg) {
    const int kind = msg.ReadBits(32);
    // The reason field is present only in a game denial. Reading it for other kinds would swallow
    // the first four bytes of the text.
    const int reason = kind == OOB_PRINT_GAME_DENY ? msg.ReadBits(32) : 0;
    char text[OOB_TEXT];
    msg.ReadString(text, sizeof(text));
    // The server may send the key of a language string instead of a finished text, so the lookup
    // comes first and the cleaning is applied to what will be shown.
    zkStr shown = Translate(text);
    SanitizePeerText(const_cast<char*>(shown.c_str()));
    common->Printf("%s\n", shown.c_str());
    if (networkMenu != nullptr) {
        networkMenu->SetStateString("status", shown.c_str());
    }
    if (kind == OOB_PRINT_GAME_DENY && reason == ADMIT_BAD_PASSWORD) {
        const char* reply =
            clientHost->MessageBox(MSGBOX_PROMPT, Translate("#str_04321"), shown.c_str(), true, "passprompt_ok");
        // Null means that the prompt was cancelled, which disconnects below. An empty entry is
        // still an answer and becomes the password.
        const bool answered = reply != nullptr;
        const zkStr entered = answered ? reply : "";
        // What came while the user typed answers the attempts without the password.
        ClearPendingPackets();
        if (networkMenu != nullptr) {
            networkMenu->SetStateString("status", Translate("#str_04322"));
        }
        if (answered) {
            cvarSystem->SetString("password", "");
            cvarSystem->SetString("password", entered.c_str());
        } else {
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        }
    } else if (kind == OOB_PRINT_GAME_DENY && reason == ADMIT_REFUSED) {
        clientHost->MessageBox(MSGBOX_OK, shown.c_str(), Translate("#str_04323"), false, nullptr);
        ClearPendingPackets();
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    } else if (kind == OOB_PRINT_BAD_CHALLENGE && clientState >= CS_CONNECTING) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reconnect");
    }
}

// Shared start of a map for ProcessConnectResponse and ProcessGameInit. It returns false, with the
// disconnect already executed, when the map name is unacceptable. That test comes first so that a
// refused map leaves the previous game state and server info untouched.
bool zkAsyncClient::InitGame(int serverGameInitId, int serverGameFrame, int serverGameTime,
                             const zkDict& serverInfo) {
    const char* map = serverInfo.GetString("si_map");
    if (!IsAcceptableMapName(map)) {
        common->Printf("The server named the map \"%s\", which is not a map name. Disconnecting.\n", map);
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        return false;
    }
    gameInitId = serverGameInitId;
    // The predicted clock and the snapshot clock start out equal, so the client begins the map
    // with no frames predicted ahead.
    snapshotGameFrame = gameFrame = serverGameFrame;
    snapshotGameTime = gameTime = serverGameTime;
    gameTimeResidual = 0;
    // Commands left from the previous map could otherwise be taken for commands of the new one,
    // whose frame numbers fall on the same slots.
    std::memset(userCmds, 0, sizeof(userCmds));
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        clientHost->UserInfo(i).Clear();
    }
    clientHost->ServerInfo() = serverInfo;
    return true;
}

// ---------------------------------------------------------------- reliable

void zkAsyncClient::ProcessReliableServerMessages() {
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // The state is part of the condition because a message can end the connection, after which the
    // remaining ones must not be handled. The one buffer is reused for each message, so no handler
    // may keep a pointer into it.
    while (clientState >= CS_CONNECTED && channel.GetReliableMessage(msg)) {
        const int kind = msg.ReadBits(8);
        switch (kind) {
            case SRM_PURE:
                ProcessReliablePure(msg);
                break;
            case SRM_RELOAD:
                if (net_verbose.GetBool()) {
                    common->Printf("got MESSAGE_RELOAD from server\n");
                }
                // Queued instead of run now, because a reconnect at this point would tear down the
                // channel whose messages this loop is still reading.
                cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "reconnect\n");
                break;
            case SRM_CLIENT_INFO:
                ProcessReliableClientInfo(msg);
                break;
            case SRM_SYNCED_CVARS:
                ProcessReliableSyncedCvars(msg);
                break;
            case SRM_PRINT: {
                char text[MAX_PRINT_TEXT];
                msg.ReadString(text, sizeof(text));
                SanitizePeerText(text);
                common->Printf("%s\n", text);
                break;
            }
            case SRM_DISCONNECT:
                ProcessReliableDisconnect(msg);
                break;
            case SRM_APPLY_SNAPSHOT: {
                const int sequence = msg.ReadBits(32);
                // The game module can refuse the snapshot. That is fatal for the session, which is
                // stopped before the error is raised.
                if (!game->ClientApplySnapshot(clientNum, sequence)) {
                    clientHost->StopSession();
                    common->Error("couldn't apply snapshot %d", sequence);
                }
                break;
            }
            case SRM_ENTER_GAME:
                // The info is sent and handed to the local game first. Clearing the modified flags
                // afterwards keeps the values just delivered from looking like new changes.
                SendUserInfoToServer();
                GiveGameOwnUserInfo();
                cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
                break;
            default:
                // Kinds not listed above belong to the game module. The kind byte is already
                // consumed, so the game gets the message positioned at its own data.
                game->ClientProcessReliableMessage(clientNum, msg);
                break;
        }
    }
}

void zkAsyncClient::ProcessReliableClientInfo(zkBitMsg& msg) {
    const int number = msg.ReadBits(8);
    const bool delta = msg.ReadBits(1) == 1;
    if (!ValidClientNum(number)) {
        common->DeveloperPrintf("user info for client %d ignored\n", number);
        return;
    }
    zkDict& info = clientHost->UserInfo(number);
    zkDict read;
    // A delta builds on the info stored for that client, a full message on nothing. The result
    // goes into a separate dictionary because the stored one is still being read as the base.
    msg.ReadDictDelta(read, delta ? &info : nullptr);
    CapPeerUserInfo(read);
    info = read;
    if (number == clientNum) {
        common->DeveloperPrintf("local user info modified by server\n");
        // The server may have altered the client's own values, so the cvars follow. Clearing the
        // flags then stops the adopted values from counting as local edits to be sent back.
        SetFlaggedCVarsFromDict(info, CVAR_USERINFO);
        cvarSystem->ClearModifiedFlags(CVAR_USERINFO);
    }
    game->SetClientUserInfo(number, info, true, false);
}

void zkAsyncClient::ProcessReliableSyncedCvars(zkBitMsg& msg) {
    zkDict& synced = clientHost->SyncedCVars();
    zkDict read;
    // Always a delta against the set received last, which is why the result replaces that set as
    // the base for the next message.
    msg.ReadDictDelta(read, &synced);
    synced = read;
    SetFlaggedCVarsFromDict(synced, CVAR_NETWORKSYNC);
    // Asked after the new values are in place, so the answer reflects the settings just received.
    // Without cheats all cheat cvars return to their defaults.
    if (!zkAsyncNetworkLocal::CheatsAllowed()) {
        cvarSystem->ResetFlaggedVariables(CVAR_CHEAT);
    }
}

// Tells the client that a player has left. If it is the client itself, the session ends with a
// message and the main menu; for another player a chat line appears and the stored info is
// dropped.
void zkAsyncClient::ProcessReliableDisconnect(zkBitMsg& msg) {
    const int number = msg.ReadBits(32);
    char reason[MAX_PRINT_TEXT];
    msg.ReadString(reason, sizeof(reason));
    if (!ValidClientNum(number)) {
        common->DeveloperPrintf("disconnect of client %d ignored\n", number);
        return;
    }
    zkStr translated = Translate(reason);
    SanitizePeerText(const_cast<char*>(translated.c_str()));
    if (number == clientNum) {
        clientHost->StopSession();
        clientHost->MessageBox(MSGBOX_OK, translated.c_str(), Translate("#str_04319"), false, nullptr);
        clientHost->StartMainMenu();
        return;
    }
    common->Printf("client %d %s\n", number, translated.c_str());
    // The player's name and the reason are the server's text: they travel as
    // one argument and are never parsed as a command line.
    const zkStr line = zkStr(clientHost->UserInfo(number).GetString("ui_name", "")) + "^0 " + translated;
    zkCmdArgs args;
    args.AppendArg("addChatLine");
    args.AppendArg(line.c_str());
    cmdSystem->BufferCommandArgs(CMD_EXEC_NOW, args);
    // Cleared last, since the chat line above still needs the player's name.
    clientHost->UserInfo(number).Clear();
}

// ---------------------------------------------------------------- unreliable

void zkAsyncClient::ProcessUnreliableServerMessage(zkBitMsg& msg) {
    // The game init id and the kind lead each unreliable message. Only SUM_GAMEINIT adopts a new
    // id; a snapshot has to match the current one.
    const int serverGameInitId = msg.ReadBits(32);
    const int kind = msg.ReadBits(8);
    switch (kind) {
        case SUM_EMPTY:
            if (net_verbose.GetBool()) {
                common->Printf("received empty message from server\n");
            }
            break;
        case SUM_PING:
            if (net_verbose.GetInteger() == 2) {
                common->Printf("received ping message from server\n");
            }
            // The time goes back exactly as it came, so the server can measure the round trip on
            // its own clock.
            SendPingResponseToServer(msg.ReadBits(32));
            break;
        case SUM_GAMEINIT:
            // Must be set before the call, because ProcessGameInit passes this member on to
            // InitGame.
            gameInitId = serverGameInitId;
            ProcessGameInit(msg);
            break;
        case SUM_SNAPSHOT:
            ProcessSnapshot(msg, serverGameInitId);
            break;
        default:
            common->Printf("unknown unreliable server message %d\n", kind);
            break;
    }
}

void zkAsyncClient::ProcessGameInit(zkBitMsg& msg) {
    const int serverGameFrame = msg.ReadBits(32);
    const int serverGameTime = msg.ReadBits(32);
    zkDict serverInfo;
    msg.ReadDictDelta(serverInfo, nullptr);
    if (!InitGame(gameInitId, serverGameFrame, serverGameTime, serverInfo)) {
        return;
    }
    channel.ResetRate();
    if (net_verbose.GetBool()) {
        common->Printf("received gameinit, gameInitId = %d, gameFrame = %d, gameTime = %d\n", gameInitId, gameFrame,
                       gameTime);
    }
    clientHost->MuteSound();
    // A pure server first has to settle which packs are used. The map change is therefore not
    // started here, and the user gets a box that can cancel the wait.
    if (serverInfo.GetInt("si_pure", "0") != 0) {
        ShowNetworkMenu(nullptr);
        clientHost->MessageBox(MSGBOX_CANCEL, Translate("#str_04317"), Translate("#str_04318"), false, "pure_abort");
        return;
    }
    clientHost->SetGUI(nullptr, nullptr);
    clientHost->ExecuteMapChange(false);
}

// Reads the game state, the relayed commands and the timing feedback of one snapshot. The first
// one after connecting also moves the client from CS_CONNECTED to CS_INGAME.
void zkAsyncClient::ProcessSnapshot(zkBitMsg& msg, int serverGameInitId) {
    // Snapshots of another map start may still be under way. They are dropped before any member is
    // overwritten, so the current snapshot clock stays valid.
    if (serverGameInitId != gameInitId) {
        if (net_verbose.GetBool()) {
            common->Printf("ignoring snapshot with != gameInitId\n");
        }
        return;
    }
    snapshotSequence = msg.ReadBits(32);
    snapshotGameFrame = msg.ReadBits(32);
    snapshotGameTime = msg.ReadBits(32);
    if (!IsPlausibleGameClock(snapshotGameFrame, snapshotGameTime)) {
        common->Error("snapshot %d has game frame %d and game time %d out of range", snapshotSequence,
                      snapshotGameFrame, snapshotGameTime);
    }
    const int duplicated = msg.ReadBits(8);
    const int aheadOfServer = msg.ReadBits(-16);
    // The game module reads its share straight from the message and must leave off exactly where
    // the relayed commands begin, so these two reads cannot be swapped.
    game->ClientReadSnapshot(clientNum, snapshotSequence, snapshotGameFrame, snapshotGameTime, duplicated,
                             aheadOfServer, msg);
    if (!ReadRelayedUsercmds(msg)) {
        return;
    }
    if (clientState == CS_CONNECTED) {
        gameTimeResidual = 0;
        clientState = CS_INGAME;
        if (net_verbose.GetBool()) {
            common->Printf("received first snapshot, gameInitId = %d, gameFrame %d gameTime %d\n", gameInitId,
                           snapshotGameFrame, snapshotGameTime);
        }
    }
    AdjustPrediction(aheadOfServer);
    lastSnapshotTime = clientTime;
    if (net_verbose.GetInteger() == 2) {
        common->Printf("received snapshot, gameInitId = %d, gameFrame = %d, gameTime = %d\n", gameInitId, gameFrame,
                       gameTime);
        if (duplicated != 0) {
            common->Printf("server duplicated %d user commands before snapshot %d\n", duplicated,
                           snapshotGameFrame);
        }
    }
}

bool zkAsyncClient::ReadRelayedUsercmds(zkBitMsg& msg) {
    // Declared outside the loop on purpose: the first command of a player is a delta against the
    // last command of the player listed before. Only the very first command in the message has no
    // base.
    const userCommand_t* base = nullptr;
    for (int listed = 0; listed < MAX_ASYNC_CLIENTS && msg.GetRemainingReadBits() >= 8; ++listed) {
        const int number = msg.ReadBits(8);
        // A client number out of range is the end mark of the list. A number without a count
        // behind it is treated as the end as well.
        if (number >= MAX_ASYNC_CLIENTS || msg.GetRemainingReadBits() < 8) {
            return true;
        }
        const int count = msg.ReadBits(8);
        if (count > MAX_USERCMD_RELAY) {
            common->Error("snapshot %d contains too many user commands for client %d", snapshotSequence, number);
        }
        for (int j = 0; j < count; ++j) {
            // Relayed commands begin at the snapshot's own frame: with snapshot frame 100 and a
            // count of 3 they cover 100, 101 and 102, and the loop below empties the slots from
            // 103 on. The mask maps frames onto the ring and needs MAX_USERCMD_BACKUP to be a
            // power of two.
            const int frame = snapshotGameFrame + j;
            userCommand_t& cmd = userCmds[frame & (MAX_USERCMD_BACKUP - 1)][number];
            ReadUsercmdDelta(msg, cmd, base);
            // The frame follows from the position in the list, not from the decoded delta, so a
            // slot always names the frame it is stored for.
            cmd.gameFrame = frame;
            cmd.repeatCount = 0;
            base = &cmd;
        }
        // Nothing older of this player may pass for a command of the frames
        // the server did not relay.
        for (int j = count; j < MAX_USERCMD_BACKUP; ++j) {
            userCmds[(snapshotGameFrame + j) & (MAX_USERCMD_BACKUP - 1)][number] = userCommand_t{};
        }
    }
    return true;
}

// Steers how far the client runs ahead. Each snapshot moves the target clientPrediction by one
// millisecond, and clientPredictTime is then corrected by the distance between the predicted clock
// and that target.
void zkAsyncClient::AdjustPrediction(int aheadOfServer) {
    const int maxPrediction = net_clientMaxPrediction.GetInteger();
    // The predicted clock may stand from the snapshot's time up to maxPrediction beyond it. With a
    // snapshot at 5000 and a limit of 1000, the range 5000 to 6000 is kept, ends included. Outside
    // it prediction restarts from the snapshot, and the clamps stop a large leftover from throwing
    // the clock out again at once.
    if (gameTime < snapshotGameTime || gameTime > snapshotGameTime + maxPrediction) {
        gameFrame = snapshotGameFrame;
        gameTime = snapshotGameTime;
        gameTimeResidual = std::clamp(gameTimeResidual, -maxPrediction, maxPrediction);
        clientPredictTime = std::clamp(clientPredictTime, -maxPrediction, maxPrediction);
    }
    const int minPrediction = net_clientPrediction.GetInteger();
    // If the server saw the commands arrive with less lead than the minimum, the target grows by 1
    // ms, otherwise it shrinks by 1 ms. It thus hovers around the smallest lead that suffices.
    clientPrediction += aheadOfServer < minPrediction ? 1 : -1;
    if (clientPrediction < minPrediction) {
        clientPrediction = minPrediction;
    } else if (clientPrediction > maxPrediction) {
        clientPrediction = maxPrediction;
    }
    const int delta = gameTime - (snapshotGameTime + clientPrediction);
    // A step of 1 plus a quarter of the error, against its sign. With gameTime 1000, snapshot time
    // 960 and prediction 50, delta is -10 and the correction is 1 + 2 = 3, as the division
    // truncates toward zero. A delta of 10 gives -3, and a delta of 0 still gives -1.
    clientPredictTime += (delta < 0 ? 1 : -1) - delta / 4;
}
