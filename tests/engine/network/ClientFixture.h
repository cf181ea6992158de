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

#endif
