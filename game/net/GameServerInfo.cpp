// The server's settings as the server-info dictionary: storing and
// broadcasting it, the game type it selects, restarting a multiplayer map in
// place or asking for a new one, and the map cycle script.

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"

namespace {
constexpr int GAME_TYPE_LAST_MAN_STANDING = 4;

struct gameTypeName_t {
    const char* name;
    int type;
};
// Names are matched without regard to case, and the numbers become gameType.
constexpr gameTypeName_t GAME_TYPES[] = {
    {"deathmatch", 1}, {"notsupported1", 2}, {"Team DM", 3}, {"notsupported2", 4}, {"notsupported3", 0},
};

// The receiver has to read in this order: 8 bits of message type, the single restart bit if the
// type carries one, then the dictionary, written without a base.
void BroadcastServerInfo(int type, bool withRestartBit) {
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    out.WriteBits(type, 8);
    if (withRestartBit) {
        out.WriteBits(1, 1);
    }
    out.WriteDictDelta(gameLocal.serverInfo, nullptr);
    if (networkSystem != nullptr) {
        networkSystem->ServerSendReliableMessage(-1, out);
    }
}

// The first server-info cvar that serverInfo lacks or holds differently
// among `keys` (null: any key counts as a difference).
bool ServerInfoDiffers(const zkDict& current, const char* const* keys, int keyCount) {
    for (int i = 0; i < current.GetNumPairs(); i++) {
        const zkDictPair* pair = current.GetPair(i);
        const zkDictPair* stored = gameLocal.serverInfo.FindKey(pair->GetKey());
        // A key that serverInfo lacks counts as a difference even when it is not among the listed
        // keys; the list only filters changed values.
        if (stored == nullptr) {
            return true;
        }
        if (zkStr::Compare(stored->GetValue(), pair->GetValue()) == 0) {
            continue;
        }
        if (keys == nullptr) {
            return true;
        }
        for (int k = 0; k < keyCount; k++) {
            if (zkStr::Compare(pair->GetKey(), keys[k]) == 0) {
                return true;
            }
        }
    }
    // Only the pairs of `current` are walked, so a key that exists in serverInfo alone goes
    // unnoticed.
    return false;
}
}  // namespace

void zkGameLocal::ApplyServerInfo(const zkDict& info) {
    serverInfo = info;
    // Must come before the broadcast, because it may force warmup and frag limit values that the
    // clients have to receive.
    UpdateGameType();
    if (!isClient) {
        BroadcastServerInfo(GAME_RELIABLE_MESSAGE_SERVER_INFO, false);
    }
}

int zkGameLocal::GameTypeForName(const char* name) {
    for (const gameTypeName_t& entry : GAME_TYPES) {
        if (zkStr::CompareNoCase(name, entry.name) == 0) {
            return entry.type;
        }
    }
    return -1;
}

void zkGameLocal::UpdateGameType() {
    const char* name = serverInfo.GetString("si_gameType");
    // An unknown name falls back to type 0 instead of keeping the previous type.
    gameType = GameTypeForName(name) < 0 ? 0 : GameTypeForName(name);
    // Type 0 also covers unknown names, so the name itself has to be tested here.
    if (zkStr::CompareNoCase(name, "notsupported3") == 0) {
        coopMode = true;
    }
    if (gameType == GAME_TYPE_LAST_MAN_STANDING) {
        // A missing key reads as 0 and is therefore forced on like an explicit 0.
        if (serverInfo.GetInt("si_warmup", "0") == 0) {
            Warning("Last Man Standing - forcing warmup on");
            serverInfo.Set("si_warmup", "1");
        }
        if (serverInfo.GetInt("si_fraglimit", "0") <= 0) {
            Warning("Last Man Standing - setting fraglimit 1");
            serverInfo.Set("si_fraglimit", "1");
        }
    }
}

void zkGameLocal::RestartMultiplayerMap() {
    // A client only restarts its own map; comparing settings and sending messages are left to the
    // server.
    if (isClient) {
        MapRestart();
        return;
    }
    static const char* const MAP_KEYS[] = {"si_pure", "si_map"};
    const zkDict* current = cvarSystem->GetFlaggedAsDict(CVAR_SERVERINFO);
    // Worked out before rescanSI runs, so the comparison uses serverInfo as it stood on entry.
    const bool newMap = current != nullptr && ServerInfoDiffers(*current, MAP_KEYS, 2);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "rescanSI");
    if (newMap) {
        // The map change is queued rather than run here, and the early return keeps the restart
        // message from going out as well.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, zkGameLocal::NEXT_MAP_LINE);
        return;
    }
    // Clients are sent the restart, along with the current settings, before the server restarts
    // its own map and then the multiplayer rules.
    BroadcastServerInfo(GAME_RELIABLE_MESSAGE_RESTART, true);
    MapRestart();
    multiplayerGame.MapRestart();
}

// Only answers the question and changes nothing. Unlike RestartMultiplayerMap, it also counts a
// changed si_spectators.
bool zkGameLocal::ServerInfoNeedsMapChange() {
    static const char* const MAP_KEYS[] = {"si_pure", "si_map", "si_spectators"};
    const zkDict* current = cvarSystem->GetFlaggedAsDict(CVAR_SERVERINFO);
    return current != nullptr && ServerInfoDiffers(*current, MAP_KEYS, 3);
}

// Returns true when the cycle is switched off, false when the script or its function cannot be
// found, and otherwise whether the server-info cvars differ from serverInfo once the script has
// run.
bool zkGameLocal::RunMapCycle() {
    if (!g_runMapCycle.GetBool()) {
        return true;
    }
    if (g_mapCycle.GetString()[0] == '\0') {
        Printf("%s", common->GetLanguageDict().GetString("#str_04294"));
        return false;
    }
    // No buffer is passed, since only the presence of the file matters; a negative result means it
    // was not found.
    if (fileSystem->ReadFile(g_mapCycle.GetString(), nullptr) < 0) {
        const zkStr withExtension = FormatTemp("%s.scriptcfg", g_mapCycle.GetString());
        if (fileSystem->ReadFile(withExtension.c_str(), nullptr) < 0) {
            Printf("map cycle script '%s': not found\n", g_mapCycle.GetString());
            return false;
        }
        // Storing the full name lets the compile step below, and later calls, find the file
        // directly.
        g_mapCycle.SetString(withExtension.c_str());
    }
    Printf("map cycle script: '%s'\n", g_mapCycle.GetString());
    const zkScriptFunction* cycle = program.FindFunction("mapcycle::cycle");
    // The script is compiled only while the program has no such function; afterwards the compiled
    // one is reused.
    if (cycle == nullptr) {
        program.CompileFile(g_mapCycle.GetString());
        cycle = program.FindFunction("mapcycle::cycle");
    }
    if (cycle == nullptr) {
        Printf("Couldn't find mapcycle::cycle\n");
        return false;
    }
    zkThread* thread = new zkThread(cycle);
    thread->Start();
    // The thread does not outlive this call, so the script has to make its changes within Start
    // for the comparison below to see them.
    delete thread;
    const zkDict* current = cvarSystem->GetFlaggedAsDict(CVAR_SERVERINFO);
    // With null keys a change to any server-info cvar counts, not just the map.
    return current != nullptr && ServerInfoDiffers(*current, nullptr, 0);
}
