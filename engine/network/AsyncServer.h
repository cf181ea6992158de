#ifndef ENGINE_NETWORK_ASYNCSERVER_H
#define ENGINE_NETWORK_ASYNCSERVER_H

// The server half of the UDP client/server layer: one port, 32 client
// slots, the pending-connection records and a ring of user commands by game
// frame. While active it runs the game module's 16 ms frames for a
// multiplayer game, as a listen server (the host's player in slot 0) or a
// dedicated one.
//
// Every packet comes from an untrusted peer. Reads that loop until a
// terminator also stop at the end of the data, lists and texts are capped,
// indices are range-checked, and the answers that need no connection are
// rate-limited per host.

#include "baselib/containers/Dict.h"
#include "baselib/message/BitMsg.h"
#include "engine/network/FailureWindow.h"
#include "engine/network/HostRateLimiter.h"
#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "framework/input/UsercmdGen.h"
#include "sys/net/Port.h"

enum serverClientState_t : int {
    SCS_FREE = 0,       // not in use
    SCS_ZOMBIE = 1,     // dropped; the channel stays to deliver the disconnect
    SCS_PUREWAIT = 2,   // waiting for the client's reliable pure list
    SCS_CONNECTED = 3,  // told the game initialisation, not yet in the game
    SCS_INGAME = 4,     // receives snapshots and relayed commands
};

enum challengeState_t : int {
    CDK_OPEN = 0,        // nothing decided; a connect proceeds to admission
    CDK_LANREJECT = 1,   // LAN-only server, sender not on the LAN
    CDK_PUREWAIT = 2,    // pure list sent, waiting for the client's
    CDK_PUREPASSED = 3,  // the client's pak list matched
};

struct challengeRecord_t {
    netAdr address{};
    int clientId = 0;
    int challenge = 0;
    int time = 0;
    int pingTime = 0;
    bool connected = false;
    int state = CDK_OPEN;
    char guid[MAX_GUID_TEXT] = {};
    int OS = 0;
};

struct serverClientSlot_t {
    int OS = 0;
    int clientId = 0;
    int clientState = SCS_FREE;
    int clientPrediction = 0;
    int clientAheadTime = 0;
    int clientRate = 0;
    int clientPing = 0;
    int gameInitSequence = 0;
    int gameFrame = 0;
    int gameTime = 0;
    zkMsgChannel channel;
    int lastConnectTime = 0;
    int lastEmptyTime = 0;
    int lastPingTime = 0;
    int lastSnapshotTime = 0;
    int lastPacketTime = 0;
    // Whether a packet came over the channel since the connect: a slot whose
    // peer never answered its connect response is held only briefly.
    bool answered = false;
    int lastInputTime = 0;
    int snapshotSequence = 0;
    int acknowledgeSnapshotSequence = 0;
    int numDuplicatedUsercmds = 0;
    char guid[MAX_GUID_TEXT] = {};
    // The newest user info the client sent that the others have not had yet.
    zkDict pendingUserInfo;
    bool userInfoPending = false;
    int lastUserInfoTime = 0;
};

class zkAsyncServer {
public:
    static constexpr int STATS_SAMPLES = 60;
    static constexpr int IDLE_CLIENT_MS = 30000;
    static constexpr int RECONNECT_DELAY_MS = 2000;
    static constexpr int EMPTY_MESSAGE_SPACING_MS = 500;
    static constexpr int HEARTBEAT_INTERVAL_MS = 300000;
    static constexpr int USERINFO_BROADCAST_SPACING_MS = 1000;
    static constexpr int SERVER_TIME_LIMIT = 0x70000000;
    static constexpr int SLOT_QUERY_NONE = 99999;
    // A real client answers its connect response once it has loaded the map;
    // a slot that hears nothing for this long was taken by a flood.
    static constexpr int UNANSWERED_SLOT_TIMEOUT_MS = 15000;
    // Slots one host may hold that never answered: players behind one
    // address join one after another, a flood from it stops here.
    static constexpr int MAX_UNANSWERED_SLOTS_PER_HOST = 4;
    // Wrong remote console passwords checked in a second, whatever hosts send them.
    static constexpr int MAX_FAILED_RCON_PER_SECOND = 8;

    zkAsyncServer();

    // --- lifecycle (AsyncServer.cpp) ---
    bool InitPort();
    void ClosePort();
    void Spawn();
    void Kill();
    void ExecuteMapChange();
    bool IsActive() const { return active; }
    bool IsPortOpen() const { return port.socketHandle != 0; }

    void InitClient(int clientNum, int clientId, int clientRate);
    void InitLocalClient(int clientNum);
    void ClearClient(int clientNum);
    void DropClient(int clientNum, const char* reason);
    int AllocateClientSlotForBot(const char* name, int maxPlayers);
    int SetBotUserCommand(int clientNum, int frame, const userCommand_t& cmd);
    void LocalClientSendReliableMessage(const zkBitMsg& msg);
    void UpdateUI(int clientNum);
    // Every print refreshes the loading screen, which calls this again: it does nothing inside itself, so that a
    // request is never taken up while one it is handling (an admission halfway to its slot) is unfinished.
    void PacifierUpdate();
    void PrintLocalServerInfo();
    // The "serverStats" report: the time the game's frames took since the
    // last report (average and longest), then one line per player slot with
    // the connection's ping and bytes per second each way and the game's
    // score text (a slot the game holds without a connection is an
    // artificial player's), then the total bytes per second each way.
    void PrintServerStats();
    void SendReliableMessage(int clientNum, const zkBitMsg& msg);

    int GetClientPing(int clientNum) const;
    int GetClientPrediction(int clientNum) const;
    int GetClientTimeSinceLastPacket(int clientNum) const;
    int GetClientTimeSinceLastInput(int clientNum) const;
    int GetClientOutgoingRate(int clientNum) const;
    int GetClientIncomingRate(int clientNum) const;
    float GetClientOutgoingCompression(int clientNum) const;
    float GetClientIncomingCompression(int clientNum) const;
    float GetClientIncomingPacketLoss(int clientNum) const;
    int GetOutgoingRate() const;
    int GetIncomingRate() const;
    int GetNumClients() const;
    int GetNumIdleClients() const;
    bool IsClientInGame(int clientNum) const;
    netAdr GetBoundAddress() const { return port.boundAddress; }
    int GetLocalClientNum() const { return localClientNum; }
    const char* GetAsyncStatsAvgMsg() const;
    // "client %d: out rate ..." of the statistics; empty for a slot without rates.
    zkStr ClientRateLine(int clientNum) const;

    // --- out-of-band requests (AsyncServerRequests.cpp) ---
    void ProcessConnectionlessMessages();
    bool ConnectionlessMessage(const netAdr& from, zkBitMsg& msg);
    void PrintOOB(const netAdr& to, int kind, const char* text);
    int ValidateChallenge(const netAdr& from, int challenge, int clientId);
    bool SendPureServerMessage(const netAdr& to, int OS);
    bool ProcessPureMessage(int clientOrChallenge, const netAdr* from, zkBitMsg& msg, zkStr& reply, int OS);

    // --- the frame (AsyncServerFrame.cpp) ---
    void RunFrame();
    bool ProcessMessage(const netAdr& from, zkBitMsg& msg);
    bool SendEmptyToClient(int clientNum, bool force);
    bool SendPingToClient(int clientNum);
    void SendGameInitToClient(int clientNum);
    bool SendSnapshotToClient(int clientNum);
    void SendReliableGameMessage(int clientNum, const zkBitMsg& msg);
    void SendReliableGameMessageExcluding(int clientNum, const zkBitMsg& msg);
    void SendApplySnapshotToClient(int clientNum, int sequence);
    void SendEnterGameToClient(int clientNum);
    bool SendReliablePureToClient(int clientNum);
    void SendSyncedCvarsBroadcast(const zkDict& cvars);
    void SendSyncedCvarsToClient(int clientNum, const zkDict& cvars);
    void SendUserInfoBroadcast(int clientNum, const zkDict& info, bool sendToAll);
    void SendUserInfoToClient(int toClient, int ofClient, const zkDict& info);
    void MasterHeartbeat(bool force);
    void UpdateAsyncStatsAvg();

    // Read by tests and the statistics display.
    const serverClientSlot_t& GetSlot(int clientNum) const { return clients[clientNum]; }
    const challengeRecord_t& GetChallenge(int index) const { return challenges[index]; }
    const userCommand_t& GetUserCmd(int frame, int clientNum) const {
        return userCmds[frame & (MAX_USERCMD_BACKUP - 1)][clientNum];
    }
    int GetServerTime() const { return serverTime; }
    // Moves the server clock, for tests of what happens after weeks of running.
    void SetServerTimeForTest(int time) { serverTime = time; }
    int GetGameFrame() const { return gameFrame; }
    int GetGameTime() const { return gameTime; }
    int GetGameInitId() const { return gameInitId; }
    int GetServerId() const { return serverId; }
    int GetGameTimeResidual() const { return gameTimeResidual; }
    zkPort& GetPort() { return port; }

private:
    // Lifecycle helpers.
    int CountOccupiedSlots() const;
    // The game has a player in the slot that no connection owns (an
    // artificial player): connecting clients are given other slots.
    bool GameHoldsSlot(int clientNum) const;
    bool IsSlotReachable(int clientNum) const;
    // The slot's channel is a bot's (AllocateClientSlotForBot).
    bool IsBotSlot(int clientNum) const;
    void RestartBotClient(int clientNum);
    void PushDisconnects();
    void DuplicateUsercmds(int frame, int time);
    bool FindMapFile(zkStr& mapPath, int& found);
    bool ReloadEngineForMap(bool inAddon);
    void StartLocalAndRemoteClients();

    // Requests.
    void ProcessGetInfoMessage(const netAdr& from, zkBitMsg& msg);
    void ProcessRemoteConsole(const netAdr& from, zkBitMsg& msg);
    void ProcessChallengeMessage(const netAdr& from, zkBitMsg& msg);
    void ProcessConnectMessage(const netAdr& from, zkBitMsg& msg);
    bool AdmitConnect(const netAdr& from, zkBitMsg& msg, int challengeIndex, int clientDataChecksum, int clientId,
                      int rate, int OS);
    int ChooseSlot(const netAdr& from, int clientId) const;
    // Frees the zombies of the host's client of the id, or of its socket, other than its new slot.
    void RetireZombiesOf(const netAdr& from, int clientId, int newSlot);
    // Whether a connected slot already belongs to the host's client of the id (a reconnect).
    bool HoldsSlotFor(const netAdr& from, int clientId) const;
    // The host's connected slots whose peer has not yet sent a packet.
    int UnansweredSlotsOf(const netAdr& from) const;
    void ProcessPureClientMessage(const netAdr& from, zkBitMsg& msg);
    void ProcessDownloadRequestMessage(const netAdr& from, zkBitMsg& msg);
    void SendDownloadList(const netAdr& from, zkBitMsg& reply, const zkStr* names, const int* sizes, int count,
                          const char* answer);
    static void RedirectRconOutput(char* text);

    // Frame helpers.
    void AdvanceClock(int& msec);
    // The game's share of a clock step: the step scaled by "timescale".
    int GameStepMs(int msec);
    // Clock time until the next game frame is due.
    int MsUntilGameFrame() const;
    bool ReceivePackets();
    void CheckTimeouts();
    void UpdateIdleFlag();
    void BroadcastModifiedCVars();
    void RunGameFrames();
    void SendToClients();
    void PrintAsyncStats();
    void ProcessReliableClientMessages(int clientNum);
    void ProcessReliablePure(int clientNum, zkBitMsg& msg);
    void ReceiveUserInfo(int clientNum, zkBitMsg& msg);
    void BroadcastPendingUserInfo(int clientNum);
    void ProcessUnreliableClientMessage(int clientNum, zkBitMsg& msg);
    void ReadClientUsercmds(int clientNum, zkBitMsg& msg);
    // The sequence the message went with, or -1 when the channel refused it.
    int SendUnreliable(int clientNum, zkBitMsg& msg);
    void StartUnreliable(zkBitMsg& msg, int kind) const;
    void SendOOB(const netAdr& to, const zkBitMsg& msg);

    bool active = false;
    int realTime = 0;
    int serverTime = 0;
    zkPort port;
    int serverId = 0;
    int serverDataChecksum = 0;
    int localClientNum = -1;
    challengeRecord_t challenges[MAX_CHALLENGES];
    serverClientSlot_t clients[MAX_ASYNC_CLIENTS];
    userCommand_t userCmds[MAX_USERCMD_BACKUP][MAX_ASYNC_CLIENTS];
    int gameInitId = 0;
    int gameFrame = 0;
    int gameTime = 0;
    int gameTimeResidual = 0;
    // The fraction of a millisecond a scaled step left for the next one.
    float gameTimeCarry = 0.0f;
    // Game frames run since the last "serverStats" and the time they took.
    int reportFrames = 0;
    double reportFrameMs = 0.0;
    double reportLongestFrameMs = 0.0;
    netAdr rconAddress{};
    int nextHeartbeatTime = 0;
    int nextAsyncStatsTime = 0;
    bool serverReloadingEngine = false;
    bool noRconOutput = true;
    bool pacifying = false;  // PacifierUpdate runs
    int stats[STATS_SAMPLES] = {};
    int statsIndex = 0;
    int statsSum = 0;
    int statsMax = 0;
    int statsMaxIndex = 0;

    zkHostRateLimiter answerLimiter{16, 1000};
    zkHostRateLimiter rconLimiter{1, 1000};
    // Wrong remote console passwords from all hosts together, a few a second.
    zkFailureWindow rconFailures{MAX_FAILED_RCON_PER_SECOND, 1000};
};

extern zkAsyncServer* asyncServer;

// A peer's text before it is printed: control bytes become blanks.
void SanitizePeerText(char* text);

// A peer's user info before it is stored and broadcast: at most this many
// keys, each value at most this long.
constexpr int MAX_PEER_USERINFO_KEYS = 64;
constexpr int MAX_PEER_USERINFO_VALUE = 256;
void CapPeerUserInfo(zkDict& info);

#endif
