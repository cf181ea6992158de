// The server's side of its clients: admission, connecting, entering and
// leaving, user info (kept unique and safe to quote), the lookups console
// commands use, and the reply to a client's request for missing packs.

#include <cstdlib>
#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/NetworkSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"

namespace {
// SetReason copies up to this many bytes whatever the real size of the buffer, so a caller of
// ServerAdmitClient must pass a reason buffer at least this large.
constexpr int REASON_SIZE = 1024;
constexpr int PAK_LIST_SIZE = 1024;
constexpr const char* DEFAULT_NAMES[] = {"i have spaces in my name", "Vesk", "Tallo", "Mirren",
                                         "Quill",                    "Dosh", "Brann", "Ketu"};

void SetReason(char* reason, const char* text) {
    if (reason != nullptr) {
        zkStr::Copynz(reason, text, REASON_SIZE);
    }
}

// A client number addresses one client and -1 all of them. With no network system the message is
// dropped without a report, so callers need no check of their own.
void SendToClients(int to, zkBitMsg& msg) {
    if (networkSystem != nullptr) {
        networkSystem->ServerSendReliableMessage(to, msg);
    }
}

// The range test comes first because it guards the array index. The type test is what makes the
// static_cast to zkPlayer in the callers valid.
bool IsPlayerSlot(int clientNum) {
    return clientNum >= 0 && clientNum < MAX_CLIENTS && gameLocal.entities[clientNum] != nullptr &&
           gameLocal.entities[clientNum]->IsType(zkPlayer::Type);
}
}  // namespace

// The first check that fails decides the answer: a pure server whose game has not run, no player
// limit, a full server, then the password. Only a wrong password returns ADMIT_BAD_PASSWORD; the
// other refusals return ADMIT_NOT_NOW.
int zkGameLocal::ServerAdmitClient(int clientCount, const char* ip, const char* guid, const char* password,
                                   char* reason) {
    SetReason(reason, "");
    if (serverInfo.GetInt("si_pure", "0") != 0 && !multiplayerGame.gameHasRun) {
        SetReason(reason, "#str_07139");
        return ADMIT_NOT_NOW;
    }
    const int maxPlayers = serverInfo.GetInt("si_maxPlayers", "0");
    if (maxPlayers == 0) {
        SetReason(reason, "#str_07140");
        return ADMIT_NOT_NOW;
    }
    // With a limit of 4, a count of 3 passes and a count of 4 is refused, so the count must not
    // include the client that is asking.
    if (clientCount >= maxPlayers) {
        SetReason(reason, "#str_07141");
        return ADMIT_NOT_NOW;
    }
    if (!cvarSystem->GetBool("si_usepass")) {
        return ADMIT_YES;
    }
    const char* expected = cvarSystem->GetString("g_password");
    // An empty expected password would match a client that sends an empty one, so everyone is
    // refused until g_password is set.
    if (expected[0] == '\0') {
        Warning("si_usepass is set but g_password is empty");
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "say si_usepass is set but g_password is empty");
        SetReason(reason, "#str_07142");
        return ADMIT_NOT_NOW;
    }
    if (password != nullptr && std::strcmp(password, expected) == 0) {
        return ADMIT_YES;
    }
    SetReason(reason, "#str_07143");
    Printf("Rejecting client %s from IP %s: invalid password\n", guid != nullptr ? guid : "",
           ip != nullptr ? ip : "");
    return ADMIT_BAD_PASSWORD;
}

// Clears what the slot's last user left: entity, user info and queued messages. The player itself
// is spawned later, in ServerClientEnter.
void zkGameLocal::ServerClientConnect(int clientNum, const char*) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    if (entities[clientNum] != nullptr) {
        DPrintf("ServerClientConnect: remove old player entity\n");
        delete entities[clientNum];
    }
    userInfo[clientNum].Clear();
    clientConnected[clientNum] = true;
    multiplayerGame.ClientConnect(clientNum);
    Printf("client %d connected.\n", clientNum);
    clientMessageQueues[clientNum].Init(0);
}

void zkGameLocal::ServerClientEnter(int clientNum) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    // The remap lists are reset on both sides before SpawnPlayer, because declarations remapped
    // during the spawn are sent as additions to them. A reset arriving later would erase those
    // additions.
    ResetClientDeclRemap(clientNum);
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_INIT_DECL_REMAP, 8);
    SendToClients(clientNum, out);

    // A client that reports an old game initialisation is sent it again and
    // enters a second time on the same map; it gets a fresh player.
    if (entities[clientNum] != nullptr) {
        DPrintf("ServerClientEnter: remove old player entity\n");
        delete entities[clientNum];
    }
    SpawnPlayer(clientNum);
    if (clientNum == localClientNum) {
        multiplayerGame.EnterGame(clientNum);
    }
    out.RestartWriting();
    out.WriteBits(GAME_RELIABLE_MESSAGE_SPAWN_PLAYER, 8);
    out.WriteBits(clientNum, 8);
    out.WriteBits(entitySpawnCounts[clientNum], 32);
    SendToClients(-1, out);
}

// Brings a joining client up to date: the other players, then the saved entity events that may
// name them, then the portal states, then whatever multiplayerGame adds.
void zkGameLocal::ServerSendInitialState(int clientNum) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    for (int i = 0; i < MAX_CLIENTS; i++) {
        // The client's own player is left out, since ServerClientEnter announces it to everyone.
        if (i == clientNum || entities[i] == nullptr) {
            continue;
        }
        out.RestartWriting();
        out.WriteBits(GAME_RELIABLE_MESSAGE_SPAWN_PLAYER, 8);
        out.WriteBits(i, 8);
        out.WriteBits(entitySpawnCounts[i], 32);
        SendToClients(clientNum, out);
    }
    // The queue is walked without dequeuing, because the next client to join needs the same
    // events. The fields go out in the order ReadNetEvent reads them.
    for (const netEntityEvent_t* event = savedEventQueue.Start(); event != nullptr; event = event->next) {
        out.RestartWriting();
        out.WriteBits(GAME_RELIABLE_MESSAGE_EVENT, 8);
        out.WriteBits(event->spawnId, 32);
        out.WriteBits(event->event, 8);
        out.WriteBits(event->time, 32);
        out.WriteBits(event->paramsSize, 8);
        if (event->paramsSize > 0) {
            out.WriteData(event->paramsBuf, event->paramsSize);
        }
        SendToClients(clientNum, out);
    }
    out.RestartWriting();
    out.WriteBits(GAME_RELIABLE_MESSAGE_PORTAL_STATES, 8);
    const int portals = gameRenderWorld != nullptr ? RenderWorldNumPortals(gameRenderWorld) : 0;
    out.WriteBits(portals, 32);
    // Portals are numbered from 1, so the last number is included. The client expects exactly as
    // many states as the count written before them.
    for (int i = 1; i <= portals; i++) {
        out.WriteBits(RenderWorldGetPortalState(gameRenderWorld, i), PORTAL_STATE_BITS);
    }
    SendToClients(clientNum, out);

    multiplayerGame.ServerWriteInitialReliableMessages(clientNum);
}

void zkGameLocal::ServerClientLeave(int clientNum) {
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return;
    }
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(GAME_RELIABLE_MESSAGE_DELETE_ENTITY, 8);
    // The handle is built before the player is deleted, while the slot's spawn count is still that
    // of the player leaving; clients ignore a delete whose count does not match.
    out.WriteBits(EntityHandle(clientNum, entitySpawnCounts[clientNum]), 32);
    SendToClients(-1, out);
    FreeClientNetState(clientNum);
    multiplayerGame.DisconnectClient(clientNum);
    delete entities[clientNum];
    clientConnected[clientNum] = false;
    multiplayerGame.ClientLeft();
}

// Drops control characters, DEL, double quotes and semicolons and keeps every other byte:
// Ve"sk;quit becomes Veskquit.
zkStr zkGameLocal::CleanName(const char* name) {
    zkStr clean;
    for (const char* c = name; *c != '\0'; c++) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and the
        // test against space would strip them.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < ' ' || byte == 0x7F || byte == '"' || byte == ';') {
            continue;
        }
        clean += *c;
    }
    return clean;
}

// Returns the stored info when it was changed in a way to report, otherwise null. The result
// points to newInfo, which all clients share, so the next call that reports a change overwrites
// it. isClient is set even when the client number is refused.
const zkDict* zkGameLocal::SetClientUserInfo(int clientNum, const zkDict& info, bool client, bool canModify) {
    isClient = client;
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        return nullptr;
    }
    userInfo[clientNum] = info;
    bool modified = false;
    // A name reaches console lines and quoted arguments: nothing in it may end or split them.
    const zkStr cleanName = CleanName(userInfo[clientNum].GetString("ui_name"));
    if (cleanName != userInfo[clientNum].GetString("ui_name")) {
        userInfo[clientNum].Set("ui_name", cleanName.c_str());
        // With canModify false the cleaned name is still stored, but the change is not reported.
        modified = canModify;
    }
    if (canModify) {
        // FindClientByArgument takes a numeric argument as a client number, so a player named 3
        // could not be found by name; the name becomes 3_.
        if (zkStr::IsNumeric(userInfo[clientNum].GetString("ui_name"))) {
            userInfo[clientNum].Set("ui_name", FormatTemp("%s_", userInfo[clientNum].GetString("ui_name")));
            modified = true;
        }
        for (int i = 0; i < numClients && i < MAX_CLIENTS; i++) {
            if (i == clientNum || !IsPlayerSlot(i)) {
                continue;
            }
            if (zkStr::CompareNoCase(userInfo[i].GetString("ui_name"), userInfo[clientNum].GetString("ui_name")) ==
                0) {
                userInfo[clientNum].Set("ui_name", FormatTemp("%s_", userInfo[clientNum].GetString("ui_name")));
                modified = true;
                // The longer name may clash with one already checked, so the scan starts over; the
                // loop's i++ brings it back to 0. With Tallo_ in slot 0 and Tallo in slot 1, a
                // third Tallo becomes Tallo_ and then Tallo__.
                i = -1;
            }
        }
    }
    if (IsPlayerSlot(clientNum)) {
        modified |= static_cast<zkPlayer*>(entities[clientNum])->UserInfoChanged(canModify);
    }
    if (!isClient) {
        multiplayerGame.EnterGame(clientNum);
    }
    if (modified) {
        newInfo = userInfo[clientNum];
        return &newInfo;
    }
    return nullptr;
}

const zkDict* zkGameLocal::GetClientUserInfo(int clientNum) {
    return IsPlayerSlot(clientNum) ? &userInfo[clientNum] : nullptr;
}

// A numeric argument does not fall back to a name search. Only a failed name search prints a
// message; a missing argument or an unknown number returns null in silence.
zkPlayer* zkGameLocal::FindClientByArgument(const zkCmdArgs& args) {
    const char* arg = args.Argc() >= 2 ? args.Argv(1) : "";
    if (arg[0] == '\0') {
        return nullptr;
    }
    if (zkStr::IsNumeric(arg)) {
        const int clientNum = std::atoi(arg);
        // A number names exactly that client: an unknown one is no one, never client 0.
        return clientNum >= 0 && clientNum < numClients && IsPlayerSlot(clientNum)
                   ? static_cast<zkPlayer*>(entities[clientNum])
                   : nullptr;
    }
    for (int i = 0; i < numClients && i < MAX_CLIENTS; i++) {
        // Case and colour codes are ignored, and the lowest matching slot wins.
        if (IsPlayerSlot(i) && zkStr::CompareNoCaseNoColor(userInfo[i].GetString("ui_name"), arg) == 0) {
            return static_cast<zkPlayer*>(entities[i]);
        }
    }
    common->Printf("Player '%s' not found\n", arg);
    return nullptr;
}

// Searches upward from the slot after the given one and wraps round: with 4 clients and after at 2
// it tries 3, 0, 1 and 2. If none holds a player it still returns the last number tried, here 2,
// and with no clients 0, so callers must check the result.
int zkGameLocal::GetNextClientNum(int after) const {
    int candidate = 0;
    for (int i = 0; i < numClients; i++) {
        candidate = (after + i + 1) % numClients;
        if (candidate >= 0 && IsPlayerSlot(candidate)) {
            break;
        }
    }
    return candidate;
}

void zkGameLocal::SetDefaultUserInfo(zkDict& info, int slot) {
    constexpr int NAMED_SLOTS = static_cast<int>(sizeof(DEFAULT_NAMES) / sizeof(DEFAULT_NAMES[0]));
    info.Set("ui_name", slot >= 0 && slot < NAMED_SLOTS ? DEFAULT_NAMES[slot] : FormatTemp("Jory Balfen %i", slot));
    info.Set("ui_ready", "Ready");
    info.Set("ui_spectate", "Play");
    info.Set("ui_modelNum", FormatTemp("%i", slot));
}

void zkGameLocal::AddArtificialPlayer() {
    constexpr const char* ARTIFICIAL_PLAYER_DEF = "player_artificial_mp";
    const int maxPlayers = serverInfo.GetInt("si_maxPlayers", "0");
    int slot = -1;
    for (int i = 0; i < maxPlayers && i < MAX_CLIENTS && slot < 0; i++) {
        // Between ServerClientConnect and ServerClientEnter a slot can be connected and have no
        // entity, so both tests are needed to keep a bot out of it.
        if (entities[i] == nullptr && !clientConnected[i]) {
            slot = i;
        }
    }
    if (slot < 0) {
        Printf("No free player slots.\n");
        return;
    }
    // The slot may be one a client left, whose record still says it was in the game: the bot starts
    // with a fresh record, as a connecting client does, so that it enters the game and is announced.
    multiplayerGame.ClientConnect(slot);
    zkDict args;
    args.Set("classname", ARTIFICIAL_PLAYER_DEF);
    args.Set("spawn_entnum", FormatTemp("%d", slot));
    args.Set("name", FormatTemp("player%d", slot + 1));
    if (!SpawnEntityDef(args) || entities[slot] == nullptr) {
        Warning("Couldn't spawn entityDef '%s' for artificial player.", ARTIFICIAL_PLAYER_DEF);
        return;
    }
    // Scans over the clients stop at numClients, so a bot in slot 5 must make it at least 6 to be
    // found.
    if (numClients < slot + 1) {
        numClients = slot + 1;
    }
    zkDict info;
    SetDefaultUserInfo(info, slot);
    SetClientUserInfo(slot, info, false, false);
    // A bot's user info is not the bot's to change, so it is not balanced as a joining client is:
    // without this every bot stands on red, and a team game of bots never leaves warm-up.
    if (gameType == zkMultiplayerGame::GAME_TDM && g_balanceTDM.GetBool()) {
        static_cast<zkPlayer*>(entities[slot])->BalanceTeam();
    }
    multiplayerGame.ArtificialPlayerJoined(slot);
}

// Splits on semicolons and lowers the case. Empty entries are kept, because
// ServerPakDownloadRequest answers by position: "A;;b" gives "a", an empty entry and "b". Empty or
// null text gives one empty entry, and text past 1023 characters is cut off.
void zkGameLocal::SplitPakList(zkList<zkStr>& out, const char* text) {
    char buffer[PAK_LIST_SIZE];
    zkStr::Copynz(buffer, text != nullptr ? text : "", sizeof(buffer));
    const char* piece = buffer;
    for (;;) {
        const char* separator = std::strchr(piece, ';');
        const size_t length = separator != nullptr ? static_cast<size_t>(separator - piece) : std::strlen(piece);
        zkStr entry;
        for (size_t c = 0; c < length; c++) {
            entry += piece[c];
        }
        entry.ToLower();
        out.Append(entry);
        if (separator == nullptr) {
            break;
        }
        piece = separator + 1;
    }
}

// Mode 0 refuses, mode 1 answers with one server address, and any other mode with a URL for each
// pack that is found. urls must hold PAK_DOWNLOAD_ANSWER_SIZE bytes and is written only when the
// result is true.
bool zkGameLocal::ServerPakDownloadRequest(const char* ip, const char*, const char* paks, char* urls) {
    const int mode = net_serverDownload.GetInteger();
    if (mode == 0) {
        return false;
    }
    zkStr reply;
    if (mode == 1) {
        const char* serverURL = cvarSystem->GetString("si_serverURL");
        if (serverURL[0] == '\0') {
            Warning("si_serverURL not set");
            return false;
        }
        zkStr::FormatTo(reply, "1;%s", serverURL);
    } else {
        reply = "2;";
        zkList<zkStr> table;
        zkList<zkStr> requested;
        SplitPakList(table, net_serverDlTable.GetString());
        SplitPakList(requested, paks);
        for (int i = 0; i < requested.Num(); i++) {
            // The separator is written before the entry is looked at, so an empty or unmatched
            // pack keeps its place. If two packs are requested and only the second matches, the
            // answer is "2;;" followed by its URL.
            if (i > 0) {
                reply += ";";
            }
            if (requested[i].Length() == 0) {
                if (i == 0) {
                    DPrintf("no game pak request\n");
                } else {
                    DPrintf("no pak %d\n", i);
                }
                continue;
            }
            int match = -1;
            for (int j = 0; j < table.Num() && match < 0; j++) {
                // FilenameCompare gives 0 for equal names. The URL is later built from the table's
                // entry, so the client's own text does not get into it.
                if (!fileSystem->FilenameCompare(table[j].c_str(), requested[i].c_str())) {
                    match = j;
                }
            }
            if (match < 0) {
                Printf("download for %s: pak not matched: %s\n", ip, requested[i].c_str());
                continue;
            }
            zkStr url = net_serverDlBaseURL.GetString();
            url.AppendPath(table[match].c_str());
            reply += url;
            DPrintf("download for %s: %s\n", ip, url.c_str());
        }
    }
    zkStr::Copynz(urls, reply.c_str(), PAK_DOWNLOAD_ANSWER_SIZE);
    return true;
}

void zkGameLocal::SetClientTeam(int clientNum, int team) {
    if (!IsPlayerSlot(clientNum)) {
        return;
    }
    zkPlayer* player = static_cast<zkPlayer*>(entities[clientNum]);
    // A player put on the team it is on stays as it is: a change of team in a match kills the player.
    if (team == -1) {
        player->Spectate(true);
    } else if (team != player->GetTeam()) {
        multiplayerGame.SwitchToTeam(clientNum, player->GetTeam(), team);
    }
}

void zkGameLocal::GetClientStatsText(int clientNum, char* out, int size) {
    multiplayerGame.GetClientStatsText(clientNum, out, size);
}
