#ifndef TESTS_ENGINE_NETWORK_SERVERDOUBLES_H
#define TESTS_ENGINE_NETWORK_SERVERDOUBLES_H

// Doubles for the async server (no test framework, so fuzz targets use them
// too): a host on a clock the caller drives, a game that records what the
// server tells it, and a file system with a pure list.

#include <map>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/network/ServerHost.h"
#include "framework/Game.h"
#include "tests/support/TestHost.h"

class ClockServerHost : public zkServerHost {
public:
    zkDict& ServerInfo() override { return serverInfo; }
    zkDict& SyncedCVars() override { return synced; }
    zkDict& UserInfo(int clientNum) override { return userInfo[clientNum]; }
    void StopSession() override { stops++; }
    void LoadMap() override { loads++; }
    // Every reading moves the clock on, so waits for the next game frame end.
    // The clock wraps as the system's does after about 25 days.
    int Milliseconds() override {
        now = Later(now, step);
        return now;
    }
    void Sleep(int milliseconds) override { now = Later(now, milliseconds); }
    static int Later(int time, int milliseconds) { return ClockAddMs(time, milliseconds); }

    zkDict serverInfo;
    zkDict synced;
    zkDict userInfo[MAX_ASYNC_CLIENTS];
    int now = 100000;
    int step = 5;
    int stops = 0;
    int loads = 0;
};

class RecordingGame : public zkGame {
public:
    void Init() override {}
    void Shutdown() override {}
    void SetLocalClientNum(int clientNum) override { localClient = clientNum; }
    const zkDict* SetClientUserInfo(int, const zkDict&, bool, bool) override { return nullptr; }
    // The game's players: a slot with a name holds one.
    const zkDict* GetClientUserInfo(int clientNum) override {
        return players[clientNum].GetNumPairs() > 0 ? &players[clientNum] : nullptr;
    }
    void LimitUserInfoChanges() override {}
    void ApplyServerInfo(const zkDict&) override {}
    const zkDict& GetPersistentClientInfo(int) override { return empty; }
    void SetPersistentClientInfo(int, const zkDict&) override {}
    void InitFromMap(const char*, zkRenderWorld*, zkSoundWorld*, bool, bool, int) override {}
    bool InitFromSaveGame(const char*, zkRenderWorld*, zkSoundWorld*, zkFile*) override { return false; }
    void WriteSaveGame(zkFile*) override {}
    void MapShutdown() override {}
    void PrecacheDictMedia(const zkDict*) override {}
    void SpawnPlayer(int) override {}
    gameFrameResult_t RunFrame(const userCommand_t*) override {
        frames++;
        return gameFrameResult_t{};
    }
    bool Draw(int) override { return false; }
    int HandleEscape(zkUserInterface**) override { return 0; }
    zkUserInterface* StartMenu() override { return nullptr; }
    const char* HandleGuiCommands(const char*) override { return nullptr; }
    int ServerAdmitClient(int numClients, const char*, const char* guid, const char* password,
                          char reason[1024]) override {
        admittedCount = numClients;
        admittedGuid = guid;
        admittedPassword = password;
        if (deny != 0) {
            zkStr::Copynz(reason, "game says no", 1024);
        }
        return deny;
    }
    void ServerClientConnect(int clientNum, const char*) override { log.push_back("connect " + std::to_string(clientNum)); }
    void ServerClientEnter(int clientNum) override { log.push_back("enter " + std::to_string(clientNum)); }
    void ServerClientLeave(int clientNum) override { log.push_back("leave " + std::to_string(clientNum)); }
    void ServerSendInitialState(int) override {}
    void ServerWriteSnapshot(int, int, zkBitMsg& msg, unsigned char* inView, int) override {
        msg.WriteBits(0x5a, 8);
        snapshotFilledBits = 0;
        for (int fill = msg.GetRemainingWriteBits() - snapshotRoomLeftBits; fill > 0 && snapshotRoomLeftBits >= 0;) {
            const int bits = fill < 32 ? fill : 32;
            msg.WriteBits(0, bits);
            fill -= bits;
            snapshotFilledBits += bits;
        }
        inView[0] = 0xff;
    }
    bool ServerApplySnapshot(int, int) override { return false; }
    void ServerProcessReliableMessage(int clientNum, const zkBitMsg&) override {
        log.push_back("reliable " + std::to_string(clientNum));
    }
    void ClientReadSnapshot(int, int, int, int, int, int, const zkBitMsg&) override {}
    bool ClientApplySnapshot(int, int) override { return false; }
    void ClientProcessReliableMessage(int, const zkBitMsg&) override {}
    gameFrameResult_t ClientPrediction(int, const userCommand_t*, int) override { return gameFrameResult_t{}; }
    void Slot33() override {}
    int GetTimeMs() const override { return 0; }
    zkStr CopyTextArgument(const char* text) override { return zkStr(text); }
    void WriteAnimMemoryReport(const zkStr&) override {}
    void GetClientStatsText(int clientNum, char* out, int size) override {
        zkStr::Copynz(out, players[clientNum].GetString("stats"), size);
    }
    void SetClientTeam(int, int) override {}
    // Answers a download request with `downloadAnswer`; none when it is empty.
    bool ServerPakDownloadRequest(const char*, const char* guid, const char* paks, char* urls) override {
        downloadGuid = guid;
        downloadPaks = paks;
        zkStr::Copynz(urls, downloadAnswer.c_str(), PAK_DOWNLOAD_ANSWER_SIZE);
        return !downloadAnswer.empty();
    }
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override { return 0; }
    void ResetPlayTime() override {}

    int deny = 0;
    int admittedCount = -1;
    int frames = 0;
    // With a count of bits, the snapshot's part fills the message up to the
    // last ones (a map full of changed entities); the filling's length is kept.
    int snapshotRoomLeftBits = -1;
    int snapshotFilledBits = 0;
    zkDict players[MAX_ASYNC_CLIENTS];
    int localClient = -2;
    std::string admittedGuid;
    std::string admittedPassword;
    std::string downloadAnswer;
    std::string downloadGuid;
    std::string downloadPaks;
    std::vector<std::string> log;
    zkDict empty;
};

class PureFileSystem : public zkTestFileSystem {
public:
    void GetPureServerList(int* checksums, int, int* gameCodeChecksum) override {
        for (size_t i = 0; i <= pure.size(); ++i) {
            checksums[i] = i < pure.size() ? pure[i] : 0;
        }
        *gameCodeChecksum = gameCode;
    }
    // The packs a client may download, by checksum: a game-code pack is
    // found only when asked for as one.
    int ValidateDownloadPak(int checksum, char* path, bool isBinary) override {
        const auto pack = downloadable.find(checksum);
        if (pack == downloadable.end() || pack->second.gameCode != isBinary) {
            return 0;
        }
        zkStr::Copynz(path, pack->second.name.c_str(), MAX_DOWNLOAD_PATH);
        return pack->second.size;
    }

    struct downloadablePack_t {
        std::string name;
        int size = 0;
        bool gameCode = false;
    };
    std::vector<int> pure;
    int gameCode = 0;
    std::map<int, downloadablePack_t> downloadable;
};

#endif
