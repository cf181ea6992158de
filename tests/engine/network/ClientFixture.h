#ifndef TESTS_ENGINE_NETWORK_CLIENTFIXTURE_H
#define TESTS_ENGINE_NETWORK_CLIENTFIXTURE_H

// An async client and an async server in one process on 127.0.0.1, each on
// a clock the test drives, with the stub game, a numbering command source
// and the session's "disconnect", "reconnect" and "addChatLine" commands
// recorded. A scripted server (a bare port and channel) stands in where a
// test needs to write the server's messages itself.

#include <memory>
#include <string>
#include <vector>

#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ClientHost.h"
#include "engine/network/ServerHost.h"
#include "framework/CVarSystem.h"
#include "tests/engine/network/ClientTestSupport.h"
#include "tests/engine/network/ServerTestSupport.h"

class ClientFixture : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the dedicated server on the demo map.
    void SpawnServer();
    void Connect(const netAdr& address);
    // One client frame, then one server frame.
    void Frame();
    // Frames until the predicate holds (at most `frames`); true when it did.
    template <class Predicate>
    bool RunUntil(Predicate predicate, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            if (predicate()) {
                return true;
            }
            Frame();
        }
        return predicate();
    }
    bool Printed(const std::string& line) const;
    bool PrintedContaining(const std::string& part) const;

    std::unique_ptr<zkAsyncServer> server;
    std::unique_ptr<zkAsyncClient> client;
    ClockServerHost host;
    ClockClientHost clientSession;
    ClientSideGame stubGame;
    PureFileSystem files;
    RedirectingCommon printer;
    zkLangDict language;
    NumberingUsercmdGen commandSource;

    static ClientFixture* current;
    std::vector<std::string> commandsRun;
    std::vector<std::string> chatLines;

private:
    zkAsyncServer* savedServer = nullptr;
    zkAsyncClient* savedClient = nullptr;
    zkServerHost* savedHost = nullptr;
    zkClientHost* savedClientHost = nullptr;
    zkGame* savedGame = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
    zkDeclManager* savedDecls = nullptr;
    zkCommon* savedCommon = nullptr;
    zkUsercmdGen* savedUsercmdGen = nullptr;
};

// The server's side written by hand: answers the handshake, then sends
// what the test builds over its own channel.
class ScriptedServer {
public:
    static constexpr int SERVER_ID = 0x1234;
    static constexpr int GAME_INIT_ID = 777;

    bool Open();
    void Close() { port.Close(); }
    netAdr Address() const { return port.boundAddress; }
    // Answers waiting "challenge" and "connect" messages; true once a
    // connect was answered.
    bool AnswerHandshake(int clientNum, const zkDict& serverInfo, int gameFrame = 100, int gameTime = 1600);
    void SendOOB(const netAdr& to, const zkBitMsg& msg);
    // One unreliable message (with the queued reliable ones) to the client.
    void Send(const zkBitMsg& msg);
    void QueueReliable(const zkBitMsg& msg) { channel.SendReliableMessage(msg); }
    // Reads what the client sent; records the user-command counts and the
    // reliable kinds.
    void Receive(int waitMs = 50);

    zkPort port;
    zkMsgChannel channel;
    netAdr clientAddress{};
    int clientId = 0;
    int time = 1000;
    std::vector<int> usercmdCounts;
    std::vector<int> reliableKinds;
    std::vector<int> unreliableKinds;
    std::vector<std::string> oobNames;
};

// A snapshot message of the scripted server: header, one game byte, then
// whatever the test appends (relayed commands and the end marker).
void StartSnapshot(zkBitMsg& msg, int sequence, int frame, int time, int ahead, int gameInitId = 777);

// The client against the scripted server, with helpers that hand it one
// datagram at a time.
class ScriptedClientFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_TRUE(scripted.Open());
        info.Set("si_map", "demo");
    }
    void TearDown() override {
        scripted.Close();
        ClientFixture::TearDown();
    }

    // challenge, connect, connect response: the client is connected.
    void ConnectScripted(int clientNum = 2) {
        Connect(scripted.Address());
        for (int i = 0; i < 10 && client->GetState() < CS_CONNECTED; ++i) {
            client->RunFrame();
            scripted.AnswerHandshake(clientNum, info);
            client->RunFrame();
        }
        ASSERT_EQ(client->GetState(), CS_CONNECTED);
    }
    // Connecting: the challenge of the client's game is answered, the connect is not.
    void Challenge() {
        Connect(scripted.Address());
        DeliverOOB("challengeResponse", [](zkBitMsg& m) {
            m.WriteBits(0x5150, 32);
            m.WriteBits(ScriptedServer::SERVER_ID, -16);
            m.WriteString(cvarSystem->GetString("fs_game_base"));
            m.WriteString(cvarSystem->GetString("fs_game"));
        });
        ASSERT_EQ(client->GetState(), CS_CONNECTING);
    }
    // Connected, then the first snapshot: in the game at frame 100, 1600 ms.
    void JoinScripted() {
        ConnectScripted();
        OwnedMsg snapshot;
        StartSnapshot(snapshot.msg, 1, 100, 1600, 20);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        Deliver(snapshot.msg);
        ASSERT_EQ(client->GetState(), CS_INGAME);
    }
    // Sends one message from the scripted server and has the client handle
    // exactly that datagram (no frame runs around it).
    void Deliver(const zkBitMsg& msg) {
        scripted.Send(msg);
        std::vector<char> buffer(16384);
        netAdr from{};
        int size = 0;
        ASSERT_TRUE(client->GetPort().GetPacketBlocking(from, buffer.data(), size, 16384, 2000));
        zkBitMsg in;
        in.Init(reinterpret_cast<uint8_t*>(buffer.data()), 16384);
        in.SetSize(size);
        client->ProcessMessage(from, in);
    }
    void DeliverReliable(const zkBitMsg& reliable) {
        scripted.QueueReliable(reliable);
        OwnedMsg empty;
        empty.msg.WriteBits(ScriptedServer::GAME_INIT_ID, 32);
        empty.msg.WriteBits(SUM_EMPTY, 8);
        Deliver(empty.msg);
    }
    // An out-of-band message from the scripted server's port.
    template <class Fill>
    void DeliverOOB(const char* name, Fill fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(-1, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        zkBitMsg copy;
        copy.Init(msg.buffer.data(), static_cast<int>(msg.buffer.size()));
        copy.SetSize(msg.msg.GetSize());
        client->ProcessMessage(scripted.Address(), copy);
    }

    ScriptedServer scripted;
    zkDict info;
};

#endif
