#ifndef TESTS_ENGINE_NETWORK_SERVERTESTSUPPORT_H
#define TESTS_ENGINE_NETWORK_SERVERTESTSUPPORT_H

// An async server on a clock the test drives, with a recording stub game, a
// file system with a pure list, a common object whose print redirection
// works, and a raw UDP peer that speaks the out-of-band protocol.

#include <memory>
#include <string>
#include <vector>

#include "baselib/text/LangDict.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ServerHost.h"
#include "framework/Game.h"
#include "tests/engine/network/NetworkTestSupport.h"

class ClockServerHost : public zkServerHost {
public:
    zkDict& ServerInfo() override { return serverInfo; }
    zkDict& SyncedCVars() override { return synced; }
    zkDict& UserInfo(int clientNum) override { return userInfo[clientNum]; }
    void StopSession() override { stops++; }
    void LoadMap() override { loads++; }
    // Every reading moves the clock on, so waits for the next game frame end.
    int Milliseconds() override {
        now += step;
        return now;
    }
    void Sleep(int milliseconds) override { now += milliseconds; }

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
    const zkDict* GetClientUserInfo(int) override { return nullptr; }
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
    int ServerAdmitClient(int, const char*, const char* guid, const char* password, char reason[1024]) override {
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
    void GetClientStatsText(int, char* out, int size) override { zkStr::Copynz(out, "", size); }
    void SetClientTeam(int, int) override {}
    bool ServerPakDownloadRequest(const char*, const char*, const char*, char*) override { return false; }
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override { return 0; }
    void ResetPlayTime() override {}

    int deny = 0;
    int frames = 0;
    int localClient = -2;
    std::string admittedGuid;
    std::string admittedPassword;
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
    std::vector<int> pure;
    int gameCode = 0;
};

// Print redirection as the engine does it: the buffer fills, is flushed,
// fills again.
class RedirectingCommon : public zkTestCommon {
public:
    void BeginPrintRedirect(char* buffer, int size, void (*flush)(char*)) override {
        redirect = buffer;
        redirectSize = size;
        redirectFlush = flush;
        redirect[0] = '\0';
    }
    void EndPrintRedirect() override {
        if (redirect != nullptr && redirect[0] != '\0') {
            redirectFlush(redirect);
        }
        redirect = nullptr;
    }
    void VPrintf(const char* fmt, va_list args) override {
        if (redirect == nullptr) {
            zkTestCommon::VPrintf(fmt, args);
            return;
        }
        char text[8192];
        vsnprintf(text, sizeof(text), fmt, args);
        const size_t used = std::strlen(redirect);
        if (used + std::strlen(text) > static_cast<size_t>(redirectSize) - 1) {
            redirectFlush(redirect);
            redirect[0] = '\0';
        }
        zkStr::Append(redirect, redirectSize, text);
    }
    void Printf(const char* fmt, ...) override {
        va_list args;
        va_start(args, fmt);
        VPrintf(fmt, args);
        va_end(args);
    }
    zkLangDict* Dict() { return languageDict; }

    char* redirect = nullptr;
    int redirectSize = 0;
    void (*redirectFlush)(char*) = nullptr;
};

// A decoded out-of-band datagram.
struct OOBPacket {
    std::string name;
    OwnedMsg body;
};

class AsyncServerTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends an out-of-band message from the peer; `fill` writes its fields.
    template <class Fill>
    void PeerSend(const char* name, Fill fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(-1, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        peer.SendPacket(server->GetBoundAddress(), msg.msg.GetReadData(), msg.msg.GetSize());
    }
    // Lets the server handle what is waiting (as its frame does).
    void Pump();
    // The out-of-band answers that reached the peer.
    std::vector<std::unique_ptr<OOBPacket>> PeerReceive();
    // challenge -> connect from the peer, answered; the slot number or -1.
    int ConnectPeer(int clientId, int* challengeOut = nullptr);
    int Challenge(int clientId);
    bool Printed(const std::string& line) const;

    std::unique_ptr<zkAsyncServer> server;
    zkAsyncServer* savedServer = nullptr;
    zkServerHost* savedHost = nullptr;
    zkGame* savedGame = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
    zkDeclManager* savedDecls = nullptr;
    zkCommon* savedCommon = nullptr;
    ClockServerHost host;
    RecordingGame stubGame;
    PureFileSystem files;
    RedirectingCommon printer;
    zkLangDict language;
    zkPort peer;
};

#endif
