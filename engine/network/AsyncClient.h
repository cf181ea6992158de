#ifndef ENGINE_NETWORK_ASYNCCLIENT_H
#define ENGINE_NETWORK_ASYNCCLIENT_H

// The client half of the UDP client/server layer: it finds servers, joins
// one through a challenge/connect handshake, keeps a channel to it, runs the
// game module's prediction in 16 ms steps a controlled distance ahead of the
// server's snapshots, sends its user commands several times over and shows
// the connection's progress on the network menu.
//
// Servers, masters and scanned hosts are untrusted: every list read from a
// packet stops at the end of the data and at its capacity, client numbers
// are range-checked, texts received are printed as arguments (never used as
// a format or a command line), a server may set only the cvars meant to be
// synchronised, and a folder or map name from a server is never a path.

#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/message/BitMsg.h"
#include "baselib/text/Str.h"
#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/network/ServerScan.h"
#include "framework/FileSystem.h"
#include "framework/input/UsercmdGen.h"
#include "sys/net/Port.h"

class zkFile;
class zkUserInterface;

enum clientState_t : int {
    CS_DISCONNECTED = 0,
    CS_PURERESTART = 1,  // the engine reloads with the server's packs; reconnect next frame
    CS_CHALLENGING = 2,
    CS_CONNECTING = 3,
    CS_CONNECTED = 4,    // channel open, loading, no snapshot yet
    CS_INGAME = 5,
};

enum clientUpdateState_t : int {
    UPDATE_NONE = 0,
    UPDATE_SENT = 1,
    UPDATE_READY = 2,
    UPDATE_DOWNLOADING = 3,
    UPDATE_DONE = 4,
};

// A pack the server offers: where it is, its path below the save folder (a
// game folder and a pack file name), its size and the checksum it must have.
struct clientDownloadEntry_t {
    zkStr url;
    zkStr fileName;
    int size = 0;
    int checksum = 0;
};

class zkAsyncClient {
public:
    static constexpr int NEVER = -9999;
    static constexpr int CONNECT_RESEND_MS = 1000;
    static constexpr int EMPTY_RESEND_MS = 500;
    static constexpr int RCON_ANSWER_WINDOW_MS = 10000;
    static constexpr int MAX_USERCMD_BACKUP_SENT = 10;
    static constexpr int MAX_MASTER_SERVERS_LISTED = 4096;
    static constexpr int UPDATE_ANSWER_WAIT_MS = 2000;
    static constexpr int MAX_NICKNAME = 32;

    zkAsyncClient();

    // --- connection (AsyncClient.cpp) ---
    void ConnectToServer(const char* text);
    void ConnectToServer(const netAdr& address);
    // The number that marks this client's packets: its local port's low 15 bits.
    static int DrawClientId(int localPort);
    void Reconnect();
    void DisconnectFromServer();
    bool InitPort();
    void ClosePort();
    bool IsPortOpen() const { return port.socketHandle != 0; }
    void ClearPendingPackets();
    void ClearServers() { serverList.Clear(); }
    void GetLANServers();
    void GetNETServers();
    void GetServerInfo(const char* text);
    void GetServerInfo(const netAdr& address);
    void ListServers();
    void RemoteConsole(const char* command);
    void SendReliableGameMessage(const zkBitMsg& msg);
    void KeepAliveWhileLoading();
    const char* HandleGuiCommand(const char* command);
    void Shutdown();
    void RunFrame();

    bool IsActive() const { return active; }
    bool IsConnected() const { return clientState >= CS_CONNECTED; }
    int GetPrediction() const;
    int GetTimeSinceLastPacket() const;
    int GetOutgoingRate() const;
    int GetIncomingRate() const;
    float GetIncomingPacketLoss() const;
    float GetOutgoingCompression() const;
    float GetIncomingCompression() const;
    int GetPredictedFrames() const { return predictedFrames; }
    zkServerScan& GetServerList() { return serverList; }
    netAdr GetBoundAddress() const { return port.boundAddress; }
    const netAdr& GetServerAddress() const { return serverAddress; }

    // --- pure check, downloads and the update check (AsyncClientPure.cpp) ---
    void SendVersionCheck(bool fromMenu);
    void SendVersionDownloadState(int state);

    // Read by tests and the statistics display.
    int GetState() const { return clientState; }
    int GetClientNum() const { return clientNum; }
    int GetClientId() const { return clientId; }
    int GetClientTime() const { return clientTime; }
    int GetGameFrame() const { return gameFrame; }
    int GetGameTime() const { return gameTime; }
    int GetGameInitId() const { return gameInitId; }
    int GetGameTimeResidual() const { return gameTimeResidual; }
    int GetClientPrediction() const { return clientPrediction; }
    int GetClientPredictTime() const { return clientPredictTime; }
    int GetSnapshotGameFrame() const { return snapshotGameFrame; }
    int GetSnapshotGameTime() const { return snapshotGameTime; }
    int GetSnapshotSequence() const { return snapshotSequence; }
    int GetUpdateState() const { return updateState; }
    const userCommand_t& GetUserCmd(int frame, int clientNum) const {
        return userCmds[frame & (MAX_USERCMD_BACKUP - 1)][clientNum];
    }
    zkPort& GetPort() { return port; }

    // Handles one datagram as RunFrame's packet loop does (fuzzing and tests).
    void ProcessMessage(const netAdr& from, zkBitMsg& msg);

private:
    // Connection helpers (AsyncClient.cpp).
    void ClearConnectionState();
    void AdvanceClock(int& step);
    void ReceivePackets();
    void SetupConnection();
    bool CheckTimeout();
    void RunInGame();
    void PredictFrames();
    void ShowNetworkMenu(const char* status);
    netAdr ResolveOrIndex(const char* text, bool& ok);
    void SendOOB(const netAdr& to, const zkBitMsg& msg);
    void SendGetInfo(const netAdr& to);

    // Messages from the server (AsyncClientMessages.cpp).
    void ConnectionlessMessage(const netAdr& from, zkBitMsg& msg);
    void ProcessInfoResponse(const netAdr& from, zkBitMsg& msg);
    void ProcessServersList(zkBitMsg& msg);
    void ProcessChallengeResponse(const netAdr& from, zkBitMsg& msg);
    void ProcessConnectResponse(const netAdr& from, zkBitMsg& msg);
    void ProcessDisconnectMessage(const netAdr& from);
    void ProcessPrintMessage(const netAdr& from, zkBitMsg& msg);
    bool InitGame(int serverGameInitId, int serverGameFrame, int serverGameTime, const zkDict& serverInfo);
    void ProcessReliableServerMessages();
    void ProcessReliableClientInfo(zkBitMsg& msg);
    void ProcessReliableSyncedCvars(zkBitMsg& msg);
    void ProcessReliableDisconnect(zkBitMsg& msg);
    void ProcessUnreliableServerMessage(zkBitMsg& msg);
    void ProcessGameInit(zkBitMsg& msg);
    void ProcessSnapshot(zkBitMsg& msg, int serverGameInitId);
    bool ReadRelayedUsercmds(zkBitMsg& msg);
    void AdjustPrediction(int aheadOfServer);

    // Sending (AsyncClientSend.cpp).
    void StartUnreliable(zkBitMsg& msg, bool mapLoad) const;
    // The sequence the message carries, or -1 when the channel refused it.
    int SendUnreliable(const zkBitMsg& msg);
    void SendEmptyToServer(bool force, bool mapLoad);
    void SendPingResponseToServer(int time);
    void SendUsercmdsToServer();
    void SendUserInfoToServer();
    bool SendReliable(const zkBitMsg& msg);
    void GiveGameOwnUserInfo();

    // Pure check, downloads, update (AsyncClientPure.cpp).
    bool ProcessPureMessage(const netAdr& from, zkBitMsg& msg);
    // Begins a packet of the pure exchange: the command, then the challenge
    // and the id the server knows this client by.
    void StartPureRequest(zkBitMsg& msg, const char* command) const;
    void HandlePureServer(const netAdr& from, zkBitMsg& msg);
    void ProcessReliablePure(zkBitMsg& msg);
    void ProcessDownloadInfoMessage(const netAdr& from, zkBitMsg& msg);
    void ProcessVersionMessage(zkBitMsg& msg);
    void HandleDownloads();
    // Downloads the entry into the open side file with the progress box; true
    // when every promised byte arrived. A failure says so in one line.
    bool Fetch(const clientDownloadEntry_t& entry, zkFile* part, int pak, int count, int from, int to);
    // Checks the fetched side file, gives it its name and adds the pack;
    // false, with the file removed, when it is not the promised pack.
    bool SaveDownloadedPack(const clientDownloadEntry_t& entry);
    void ClearDownloadState();

    zkServerScan serverList;
    bool active = false;
    int realTime = 0;
    int clientTime = 0;
    zkPort port;
    int clientId = 0;
    int clientDataChecksum = 0;
    int clientNum = 0;
    int clientState = CS_DISCONNECTED;
    int clientPrediction = 0;
    int clientPredictTime = 0;
    netAdr serverAddress{};
    int serverId = 0;
    int serverChallenge = 0;
    int serverMessageSequence = 0;
    netAdr lastRconAddress{};
    int lastRconTime = 0;
    zkMsgChannel channel;
    int lastConnectTime = NEVER;
    int lastEmptyTime = NEVER;
    int lastPacketTime = NEVER;
    int lastSnapshotTime = NEVER;
    int snapshotSequence = 0;
    int snapshotGameFrame = 0;
    int snapshotGameTime = 0;
    int gameInitId = NO_GAME_INIT;
    int gameFrame = 0;
    int gameTime = 0;
    int gameTimeResidual = 0;
    userCommand_t userCmds[MAX_USERCMD_BACKUP][MAX_ASYNC_CLIENTS];
    zkUserInterface* networkMenu = nullptr;
    int predictedFrames = 0;

    int updateState = UPDATE_NONE;
    int updateSentTime = 0;
    zkStr updateMessage;
    zkStr updateUrl;
    bool updateDirectDownload = false;
    zkStr updateFallbackUrl;
    bool updateFromMenu = false;
    int downloadRequestNumber = -1;
    int downloadChecksums[MAX_PURE_PAKS] = {};
    int downloadCount = -1;
    std::vector<clientDownloadEntry_t> downloadList;
    int downloadTotalBytes = 0;
    zkBackgroundDownload backgroundDownload;
};

extern zkAsyncClient* asyncClient;

#endif
