// The async client against the async server in one process: the states of
// joining, user commands at their frames with backups, two clients relayed
// to each other, the map change, and a relay that loses, duplicates and
// reorders datagrams. Both sides run on clocks the test drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "baselib/text/CmdArgs.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "sys/net/NetAdr.h"
#include "tests/engine/network/ClientFixture.h"

// The command handlers registered in SetUp capture nothing, so they reach the running fixture
// through this pointer. It is valid only between SetUp and TearDown.
ClientFixture* ClientFixture::current = nullptr;

// Saves the engine's global pointers before pointing them at the fixture's own objects, so that
// TearDown can put them back. The port cvars are set before a server or client exists, so both
// open their ports with these values.
void ClientFixture::SetUp() {
    FrameworkTest::SetUp();
    current = this;
    cvars->SetString("net_ip", "127.0.0.1");
    // The port the system gives: another test or program may hold the default server ports.
    cvars->SetString("net_port", "-1");
    savedServer = asyncServer;
    savedClient = asyncClient;
    savedHost = serverHost;
    savedClientHost = clientHost;
    savedGame = game;
    savedFileSystem = fileSystem;
    savedDecls = declManager;
    savedCommon = common;
    savedUsercmdGen = usercmdGen;
    server = std::make_unique<zkAsyncServer>();
    client = std::make_unique<zkAsyncClient>();
    asyncServer = server.get();
    asyncClient = client.get();
    serverHost = &host;
    clientHost = &clientSession;
    game = &stubGame;
    fileSystem = &files;
    declManager = &TestHost().declManager;
    printer.languageDict = &language;
    printer.developer = true;
    common = &printer;
    usercmdGen = &commandSource;
    files.AddFile("maps/demo.map", "map");
    host.serverInfo.Set("si_map", "demo");
    // The session's commands, as the client reaches them.
    cmdSystem->AddCommand(
        "disconnect",
        [](const zkCmdArgs&) {
            current->commandsRun.push_back("disconnect");
            current->client->DisconnectFromServer();
        },
        0, "");
    cmdSystem->AddCommand(
        "reconnect",
        [](const zkCmdArgs&) {
            current->commandsRun.push_back("reconnect");
            const zkStr dedicated = cvarSystem->GetString("net_serverDedicated");
            // The flag is off only while Reconnect runs, as in Connect. It is put back before the
            // handler returns, so the server's next frame reads its own value again.
            cvarSystem->SetString("net_serverDedicated", "0");
            current->client->Reconnect();
            cvarSystem->SetString("net_serverDedicated", dedicated.c_str());
        },
        0, "");
    cmdSystem->AddCommand(
        "addChatLine", [](const zkCmdArgs& args) { current->chatLines.push_back(args.Argv(1)); }, 0, "");
    cmdSystem->AddCommand(
        "reloadEngine", [](const zkCmdArgs&) { current->commandsRun.push_back("reloadEngine"); }, 0, "");
    cmdSystem->AddCommand("quit", [](const zkCmdArgs&) { current->commandsRun.push_back("quit"); }, 0, "");
}

// The client and server are shut down while the globals still point at the fixture's objects,
// since their shutdown may print or call the game through them. Only then are they destroyed and
// the saved pointers restored. The client leaves first, while the server's port is still open.
void ClientFixture::TearDown() {
    client->DisconnectFromServer();
    client->ClosePort();
    server->Kill();
    server->ClosePort();
    client.reset();
    server.reset();
    asyncServer = savedServer;
    asyncClient = savedClient;
    serverHost = savedHost;
    clientHost = savedClientHost;
    game = savedGame;
    fileSystem = savedFileSystem;
    declManager = savedDecls;
    common = savedCommon;
    usercmdGen = savedUsercmdGen;
    current = nullptr;
    FrameworkTest::TearDown();
}

// Leaves net_serverDedicated at 1 for the rest of the test, which is why the connecting helpers
// have to switch it off for a moment. A failed ASSERT returns from this helper only; the calling
// test goes on.
void ClientFixture::SpawnServer() {
    cvars->SetString("net_serverDedicated", "1");
    server->Spawn();
    ASSERT_TRUE(server->IsActive());
}

void ClientFixture::Connect(const netAdr& address) {
    // Both share the cvars in one process: only the server is dedicated.
    const zkStr dedicated = cvars->GetString("net_serverDedicated");
    cvars->SetString("net_serverDedicated", "0");
    client->ConnectToServer(address);
    cvars->SetString("net_serverDedicated", dedicated.c_str());
    // The state changes inside ConnectToServer itself, so it can be checked before a frame has
    // run.
    ASSERT_EQ(client->GetState(), CS_CHALLENGING);
}

// One step of both sides. The client runs first, so what it sends can be handled by the server in
// the same step, while the server's answer waits for the client's next one. The port check lets a
// test step the client with no server running.
void ClientFixture::Frame() {
    client->RunFrame();
    if (server->IsPortOpen()) {
        server->RunFrame();
    }
}

bool ClientFixture::Printed(const std::string& line) const {
    return std::find(printer.lines.begin(), printer.lines.end(), line) != printer.lines.end();
}

bool ClientFixture::PrintedContaining(const std::string& part) const {
    return std::any_of(printer.lines.begin(), printer.lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// ---------------------------------------------------------------- scripted server

bool ScriptedServer::Open() {
    return port.InitForPort(-1);
}

// Sends the bytes as they are, without the channel's header, so the caller must have written the
// leading -1 that marks a packet outside a connection.
void ScriptedServer::SendOOB(const netAdr& to, const zkBitMsg& msg) {
    port.SendPacket(to, msg.GetReadData(), msg.GetSize());
}

// Answers the join requests waiting on the port and returns true only if a connect was among them.
// A client asks for its challenge first and connects after the response, so joining takes at least
// two calls with client frames between them. Packets that belong to a channel are read and thrown
// away here.
bool ScriptedServer::AnswerHandshake(int clientNum, const zkDict& serverInfo, int gameFrame, int gameTime) {
    bool connected = false;
    for (const std::string& bytes : DrainPort(port, &clientAddress)) {
        OwnedMsg in(bytes);
        // The negative bit count reads a signed number, so sixteen set bits come back as -1. Read
        // unsigned they would be 65535, and no packet would pass this test.
        if (in.msg.ReadBits(-16) != -1) {
            continue;
        }
        char name[64];
        in.msg.ReadString(name, sizeof(name));
        // The name is recorded before it is compared, so tests can also see requests that get no
        // answer.
        oobNames.push_back(name);
        OwnedMsg out;
        out.msg.WriteBits(-1, -16);
        if (std::string(name) == "challenge") {
            // The id follows the name directly in the request. It is kept so that a test can look
            // at the number the client chose.
            clientId = in.msg.ReadBits(32);
            out.msg.WriteString("challengeResponse");
            out.msg.WriteBits(0x5150, 32);
            out.msg.WriteBits(SERVER_ID, -16);
            out.msg.WriteString(cvarSystem->GetString("fs_game_base"));
            out.msg.WriteString(cvarSystem->GetString("fs_game"));
        } else if (std::string(name) == "connect") {
            out.msg.WriteString("connectResponse");
            out.msg.WriteBits(clientNum, 32);
            out.msg.WriteBits(GAME_INIT_ID, 32);
            out.msg.WriteBits(gameFrame, 32);
            out.msg.WriteBits(gameTime, 32);
            out.msg.WriteDictDelta(serverInfo, nullptr);
            // The channel uses the same id that the challenge response announced. Send and Receive
            // work through this channel, so they need a connect to have been answered first.
            channel.Init(clientAddress, SERVER_ID);
            connected = true;
        } else {
            continue;
        }
        SendOOB(clientAddress, out.msg);
    }
    return connected;
}

// Moves the scripted clock on by 16 ms and sends the whole message in one call. A long message
// leaves in fragments, and the loop sends the rest at once; otherwise the client could not put the
// message together until a later call.
void ScriptedServer::Send(const zkBitMsg& msg) {
    time += 16;
    channel.SendMessage(port, time, msg);
    while (channel.UnsentFragmentsLeft()) {
        channel.SendNextFragment(port, time);
    }
}

// Waits up to waitMs for the first packet, then takes whatever else has arrived without waiting
// again. It keeps only the kinds of the messages and the user command counts, which is what tests
// compare.
void ScriptedServer::Receive(int waitMs) {
    std::vector<char> buffer(16384);
    netAdr from{};
    int size = 0;
    int wait = waitMs;
    while (port.GetPacketBlocking(from, buffer.data(), size, static_cast<int>(buffer.size()), wait)) {
        wait = 0;
        OwnedMsg in(std::string(buffer.data(), static_cast<size_t>(size)));
        const int id = in.msg.ReadBits(-16);
        // A packet outside the connection carries no channel header, so its name is noted and it
        // must not reach the channel.
        if (id == -1) {
            char name[64];
            in.msg.ReadString(name, sizeof(name));
            oobNames.push_back(name);
            continue;
        }
        int sequence = 0;
        // A packet that yields no message for now is skipped before its body is read, so it adds
        // no kind to the lists.
        if (!channel.Process(from, time, in.msg, sequence)) {
            continue;
        }
        OwnedMsg reliable;
        // Reliable messages come out of the channel, not out of the packet's remaining bits.
        // Taking them until none is left keeps them from turning up in a later call.
        while (channel.GetReliableMessage(reliable.msg)) {
            reliableKinds.push_back(reliable.msg.ReadBits(8));
        }
        // Three 32-bit values stand before the kind. They are read only to move the position on;
        // leaving one out would make the next byte read as a kind.
        in.msg.ReadBits(32);
        in.msg.ReadBits(32);
        in.msg.ReadBits(32);
        const int kind = in.msg.ReadBits(8);
        unreliableKinds.push_back(kind);
        // In a user command message, 16 and then 32 bits precede the count byte. The commands
        // themselves are left unread.
        if (kind == CUM_USERCMD) {
            in.msg.ReadBits(-16);
            in.msg.ReadBits(32);
            usercmdCounts.push_back(in.msg.ReadBits(8));
        }
    }
}

// Writes the start of a snapshot in the order the client reads it; the caller appends the rest.
// The fields take 4 + 1 + 4 + 4 + 4 + 1 + 2 + 1 = 21 bytes. The last byte, 0x5a, belongs to the
// game and is the value the joining test expects the stub game to have read.
void StartSnapshot(zkBitMsg& msg, int sequence, int frame, int time, int ahead, int gameInitId) {
    msg.WriteBits(gameInitId, 32);
    msg.WriteBits(SUM_SNAPSHOT, 8);
    msg.WriteBits(sequence, 32);
    msg.WriteBits(frame, 32);
    msg.WriteBits(time, 32);
    msg.WriteBits(0, 8);
    msg.WriteBits(ahead, -16);
    msg.WriteBits(0x5a, 8);
}

// ---------------------------------------------------------------- against the real server

namespace {

class NetworkClientServerTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SpawnServer();
    }
    // Waits for the client's state only. The server's slot may reach its own in-game state some
    // frames later, so tests that need it wait for it separately.
    void JoinGame() {
        Connect(server->GetBoundAddress());
        ASSERT_TRUE(RunUntil([&] { return client->GetState() == CS_INGAME; }));
    }
};

TEST_F(NetworkClientServerTest, JoiningPassesEveryStateOnBothSides) {
    Connect(server->GetBoundAddress());
    // Starts with the state that Connect left, then adds a state only when it differs from the
    // last one. A state entered and left within one frame would not show, so the exact list below
    // also says that the states last to the end of a frame.
    std::vector<int> clientStates{client->GetState()};
    std::vector<int> slotStates;
    for (int i = 0; i < 400 && client->GetState() != CS_INGAME; ++i) {
        Frame();
        if (client->GetState() != clientStates.back()) {
            clientStates.push_back(client->GetState());
        }
        const int slot = server->GetSlot(0).clientState;
        // The slot is free until the server accepts the connect, so free is not recorded and the
        // first entry must be the connected state.
        if (slot != SCS_FREE && (slotStates.empty() || slotStates.back() != slot)) {
            slotStates.push_back(slot);
        }
    }
    EXPECT_EQ(clientStates, (std::vector<int>{CS_CHALLENGING, CS_CONNECTING, CS_CONNECTED, CS_INGAME}));
    ASSERT_FALSE(slotStates.empty());
    EXPECT_EQ(slotStates.front(), SCS_CONNECTED);
    EXPECT_TRUE(RunUntil([&] { return server->GetSlot(0).clientState == SCS_INGAME; }));
    EXPECT_EQ(client->GetClientNum(), 0);
    EXPECT_EQ(client->GetGameInitId(), server->GetGameInitId());
    // One entry means that joining started the map once, and not as a change from a running one.
    EXPECT_EQ(clientSession.mapChanges, (std::vector<bool>{false}));
    EXPECT_EQ(clientSession.serverInfo.GetString("si_map"), std::string("demo"));
    EXPECT_TRUE(PrintedContaining("received challenge response"));
    EXPECT_TRUE(PrintedContaining("received connect response from"));
    ASSERT_FALSE(stubGame.snapshotBytes.empty());
    EXPECT_EQ(stubGame.snapshotBytes.back(), 0x5a) << "the game reads its own part of each snapshot";
}

TEST_F(NetworkClientServerTest, UserCommandsArriveAtTheirFramesAndPredictionRuns) {
    JoinGame();
    ASSERT_TRUE(RunUntil([&] { return server->GetGameFrame() > 40; }))
        << server->GetGameFrame() << " slot " << server->GetSlot(0).gameFrame << " client " << client->GetGameFrame()
        << " snap " << client->GetSnapshotGameFrame() << " pt " << client->GetClientPredictTime() << " res "
        << client->GetGameTimeResidual() << " st " << client->GetState() << " pred " << client->GetClientPrediction();
    // Twenty more frames let the commands for the newest frames arrive before the two sides are
    // compared.
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    const int last = server->GetSlot(0).gameFrame;
    ASSERT_GT(last, 10);
    int compared = 0;
    // Looks at six frames; with last at 45 these are 40 to 45. More than three must be comparable,
    // so the test cannot pass by skipping them all.
    for (int frame = last - 5; frame <= last; ++frame) {
        const userCommand_t& sent = client->GetUserCmd(frame, 0);
        const userCommand_t& received = server->GetUserCmd(frame, 0);
        // The client's entry for this frame may hold the command of another frame, and comparing
        // that one would prove nothing.
        if (sent.gameFrame != frame) {
            continue;
        }
        EXPECT_EQ(received.viewAngles[1], sent.viewAngles[1]) << "frame " << frame;
        EXPECT_EQ(received.gameTime, sent.gameTime) << "frame " << frame;
        compared++;
    }
    EXPECT_GT(compared, 3);
    EXPECT_GT(stubGame.predictions, 0);
    EXPECT_GE(client->GetPrediction(), net_clientPrediction.GetInteger());
    EXPECT_LT(server->GetClientPing(0), 100);
}

TEST_F(NetworkClientServerTest, AbortFromTheNetworkMenuDisconnectsAndTheServerFreesTheSlot) {
    JoinGame();
    EXPECT_EQ(client->HandleGuiCommand("Abort"), nullptr) << "the word matches exactly";
    EXPECT_EQ(client->GetState(), CS_INGAME);
    ASSERT_NE(client->HandleGuiCommand("abort"), nullptr);
    EXPECT_EQ(client->GetState(), CS_DISCONNECTED);
    EXPECT_FALSE(client->IsActive());
    // Either a zombie or a free slot will do here, which relies on those two being the lowest slot
    // states. The larger clock step then gets the server through the zombie wait in fewer frames.
    ASSERT_TRUE(RunUntil([&] { return server->GetSlot(0).clientState <= SCS_ZOMBIE; }, 100));
    host.step = 200;
    EXPECT_TRUE(RunUntil([&] { return server->GetSlot(0).clientState == SCS_FREE; }, 400));
}

// Both millisecond clocks wrap (after about 25 days of running) in the middle
// of a game: the client stays in and both sides' times keep moving.
TEST_F(NetworkClientServerTest, AGameGoesOnThroughTheWrapOfBothMillisecondClocks) {
    JoinGame();
    // The clocks jump only after joining, so the wrap falls within play. From INT_MAX - 300 they
    // pass the largest int after a little over 300 ms and go on from the most negative one.
    clientSession.now = INT_MAX - 300;
    host.now = INT_MAX - 300;
    const int clientTime = client->GetClientTime();
    const int serverFrame = server->GetGameFrame();
    // A negative clock shows that the wrap has happened on that side. The 40 further server frames
    // show that play did not stall there.
    ASSERT_TRUE(RunUntil(
        [&] { return clientSession.now < 0 && host.now < 0 && server->GetGameFrame() > serverFrame + 40; }));
    EXPECT_EQ(client->GetState(), CS_INGAME);
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_INGAME);
    // The client's game time must keep growing even though the clock that drives it has become
    // negative.
    EXPECT_GT(client->GetClientTime(), clientTime);
}

TEST_F(NetworkClientServerTest, TheMapChangeReinitialisesTheClient) {
    JoinGame();
    const int oldInit = client->GetGameInitId();
    const size_t mapChanges = clientSession.mapChanges.size();
    // The server has its new id as soon as this returns, while the client still holds the old one
    // and learns of the change over the network.
    server->ExecuteMapChange();
    ASSERT_NE(server->GetGameInitId(), oldInit);
    ASSERT_TRUE(RunUntil([&] { return client->GetGameInitId() == server->GetGameInitId(); }));
    EXPECT_GT(clientSession.mapChanges.size(), mapChanges);
    // Holds only at the moment the ids first agree, so it is checked before another frame runs.
    EXPECT_EQ(client->GetGameFrame(), server->GetGameFrame()) << "the game frame restarts from the server's";
    // The new id alone does not mean that play has resumed: both sides must be in the game again
    // and the stub game must have a snapshot.
    EXPECT_TRUE(RunUntil([&] {
        return client->GetState() == CS_INGAME && server->GetSlot(0).clientState == SCS_INGAME &&
               stubGame.lastSequence >= 0;
    }));
}


TEST_F(NetworkClientServerTest, TheDrawnViewIsTheClientsOwnOrTheDedicatedServersChoice) {
    JoinGame();
    zkAsyncNetworkLocal network;
    EXPECT_EQ(network.LocalViewClient(), client->GetClientNum());
    zkAsyncClient idle;
    // With a client that never connected in the global pointer, the choice falls to the server's
    // cvar. Slot 0 holds the joined player and is drawn; nobody holds 5 or 40, so both give -1,
    // like -1 itself.
    asyncClient = &idle;
    const struct {
        const char* drawClient;
        int drawn;
    } cases[] = {{"-1", -1}, {"0", 0}, {"5", -1}, {"40", -1}};
    for (const auto& c : cases) {
        cvars->SetString("net_serverDrawClient", c.drawClient);
        EXPECT_EQ(network.LocalViewClient(), c.drawn) << "net_serverDrawClient " << c.drawClient;
    }
    cvars->SetString("net_serverDedicated", "0");
    EXPECT_EQ(network.LocalViewClient(), 0) << "a listen server draws its own player";
    // The idle client dies with this scope, so the global must point at the fixture's client again
    // before TearDown uses it.
    asyncClient = client.get();
}

TEST_F(NetworkClientServerTest, TwoClientsReceiveEachOthersCommands) {
    JoinGame();
    zkAsyncClient second;
    const zkStr dedicated = cvars->GetString("net_serverDedicated");
    cvars->SetString("net_serverDedicated", "0");
    second.ConnectToServer(server->GetBoundAddress());
    cvars->SetString("net_serverDedicated", dedicated.c_str());
    // Frame runs only the fixture's client, so the second one is stepped by hand, again with both
    // clients ahead of the server.
    auto both = [&] {
        client->RunFrame();
        second.RunFrame();
        server->RunFrame();
    };
    for (int i = 0; i < 400 && !(second.GetState() == CS_INGAME && server->GetSlot(1).clientState == SCS_INGAME);
         ++i) {
        both();
    }
    ASSERT_EQ(second.GetClientNum(), 1);
    ASSERT_EQ(server->GetSlot(1).clientState, SCS_INGAME);
    // A client that just joined may still set its clock back to a snapshot's
    // and build the commands of those frames again; that is over within a
    // few frames.
    for (int i = 0; i < 20; ++i) {
        both();
    }
    // What the second client sent reaches the first through the server's
    // snapshots, at the same game frames.
    int relayed = 0;
    for (int i = 0; i < 60; ++i) {
        both();
        // Both clients feed the same stub game, so this frame may come from either one's snapshot.
        // The two gameFrame checks below drop it when a client holds no command for it.
        const int frame = stubGame.lastFrame;
        const userCommand_t& seen = client->GetUserCmd(frame, 1);
        const userCommand_t& sent = second.GetUserCmd(frame, 1);
        // Before the second client's command for a frame reached the
        // server, it relays an empty one.
        if (seen.gameFrame == frame && sent.gameFrame == frame && seen.viewAngles[1] != 0) {
            EXPECT_EQ(seen.viewAngles[1], sent.viewAngles[1]) << "frame " << frame;
            // Counts rounds, not distinct frames: the same frame can be compared again when no new
            // snapshot has arrived.
            relayed++;
        }
    }
    EXPECT_GT(relayed, 10);
    // The second client is local to the test, so TearDown does not know it; it has to leave and
    // close its port here.
    second.DisconnectFromServer();
    second.ClosePort();
}

// Two programs on one machine that reach their connect at the same
// millisecond: each marks its packets with a number of its own, so each
// gets its own slot and both play on.
TEST_F(NetworkClientServerTest, TwoClientsConnectingAtTheSameMillisecondBothStayInTheGame) {
    zkAsyncClient second;
    const zkStr dedicated = cvars->GetString("net_serverDedicated");
    cvars->SetString("net_serverDedicated", "0");
    const int now = clientSession.now;
    Connect(server->GetBoundAddress());
    // Puts the clock back to the saved value, so both clients connect at the same millisecond
    // whatever Connect did to it.
    clientSession.now = now;
    second.ConnectToServer(server->GetBoundAddress());
    cvars->SetString("net_serverDedicated", dedicated.c_str());
    EXPECT_NE(client->GetClientId(), second.GetClientId());
    // Drawing again for the same port must give the same number. This is checked before a frame
    // moves the clock.
    EXPECT_EQ(second.GetClientId(), zkAsyncClient::DrawClientId(second.GetBoundAddress().port));
    auto both = [&] {
        client->RunFrame();
        second.RunFrame();
        server->RunFrame();
    };
    auto bothInGame = [&] {
        return client->GetState() == CS_INGAME && second.GetState() == CS_INGAME &&
               server->GetSlot(0).clientState == SCS_INGAME && server->GetSlot(1).clientState == SCS_INGAME;
    };
    for (int i = 0; i < 400 && !bothInGame(); ++i) {
        both();
    }
    ASSERT_TRUE(bothInGame());
    EXPECT_NE(client->GetClientNum(), second.GetClientNum());
    // Both keep their slots as play goes on.
    for (int i = 0; i < 200; ++i) {
        // Play goes on for 200 rounds because a mix-up of the two clients could let both join and
        // only later drop one of them.
        both();
    }
    EXPECT_TRUE(bothInGame());
    EXPECT_FALSE(PrintedContaining("timed out"));
    second.DisconnectFromServer();
    second.ClosePort();
}

// Sits between the client and the server and loses, repeats and reorders
// datagrams in both directions, from a fixed seed.
class LossyRelay {
public:
    explicit LossyRelay(unsigned seed) : random(seed) {}
    // Opens one port facing each side. The client takes toClient for its server, and the server
    // sees toServer as its client. Both ports are given by the system.
    bool Open(const netAdr& server) {
        serverAddress = server;
        return toClient.InitForPort(-1) && toServer.InitForPort(-1);
    }
    void Close() {
        toClient.Close();
        toServer.Close();
    }
    // 127.0.0.1 and the port, whatever interface the port was bound to.
    netAdr Address() const {
        netAdr address{};
        Sys_StringToNetAddress("127.0.0.1", address, false);
        address.port = toClient.boundAddress.port;
        return address;
    }
    // Client packets go first, because that pass also learns the client's address, which the
    // second pass needs as its target.
    void Pump() {
        Forward(toClient, toServer, serverAddress, true);
        Forward(toServer, toClient, clientAddress, false);
    }

    int dropped = 0;
    int duplicated = 0;
    int reordered = 0;

private:
    // One roll from 0 to 99 decides for each packet: 0 to 9 drops it, 10 to 19 holds it back if
    // nothing is held yet, 20 to 24 sends it twice, and the rest go through once. A roll of 10 to
    // 19 while a packet is already held falls through and also sends twice.
    void Forward(zkPort& from, zkPort& to, const netAdr& target, bool fromClient) {
        std::vector<char> buffer(16384);
        netAdr sender{};
        int size = 0;
        // One packet can be held per direction, and it stays held across calls to Pump.
        std::string& held = fromClient ? heldFromClient : heldFromServer;
        while (from.GetPacket(sender, buffer.data(), size, static_cast<int>(buffer.size()))) {
            if (fromClient) {
                clientAddress = sender;
            }
            const std::string packet(buffer.data(), static_cast<size_t>(size));
            const int roll = static_cast<int>(random() % 100);
            if (roll < 10) {
                dropped++;
                continue;
            }
            if (roll < 20 && held.empty()) {
                held = packet;
                reordered++;
                continue;
            }
            to.SendPacket(fromClient ? serverAddress : target, packet.data(), static_cast<int>(packet.size()));
            if (roll < 25) {
                to.SendPacket(fromClient ? serverAddress : target, packet.data(), static_cast<int>(packet.size()));
                duplicated++;
            }
            // The held packet follows the next one that gets through. If A rolls 12 and B rolls
            // 50, B is sent first and then A; if B rolls 5 instead, it is dropped and A waits on.
            if (!held.empty()) {
                to.SendPacket(fromClient ? serverAddress : target, held.data(), static_cast<int>(held.size()));
                held.clear();
            }
        }
    }

    std::mt19937 random;
    zkPort toClient;
    zkPort toServer;
    netAdr serverAddress{};
    netAdr clientAddress{};
    std::string heldFromClient;
    std::string heldFromServer;
};

TEST_F(NetworkClientServerTest, ALossyRelayStillCarriesTheGame) {
    LossyRelay relay(20261215);
    ASSERT_TRUE(relay.Open(server->GetBoundAddress()));
    Connect(relay.Address());
    auto frame = [&] {
        client->RunFrame();
        // The relay is pumped after each side has run. With a single pump, the server's answers
        // would still lie in the relay when the client runs, and would reach it a round later.
        relay.Pump();
        server->RunFrame();
        relay.Pump();
    };
    // Allows far more rounds than the direct tests, because a lost join packet is made good only
    // when its sender tries again.
    for (int i = 0; i < 3000 && !(client->GetState() == CS_INGAME && server->GetSlot(0).clientState == SCS_INGAME);
         ++i) {
        frame();
    }
    ASSERT_EQ(client->GetState(), CS_INGAME);
    ASSERT_EQ(server->GetSlot(0).clientState, SCS_INGAME);
    const size_t snapshots = stubGame.snapshotBytes.size();
    const int serverFrame = server->GetSlot(0).gameFrame;
    for (int i = 0; i < 300; ++i) {
        frame();
    }
    EXPECT_GT(stubGame.snapshotBytes.size(), snapshots + 10) << "snapshots keep coming";
    EXPECT_GT(server->GetSlot(0).gameFrame, serverFrame + 10) << "the client's frames keep reaching the server";
    int matched = 0;
    const int last = server->GetSlot(0).gameFrame;
    // Looks at 21 frames, of which more than ten must match. With about a tenth of the packets
    // dropped and others held back, some of these commands may arrive only as backups in a later
    // packet.
    for (int frameNumber = last - 20; frameNumber <= last; ++frameNumber) {
        const userCommand_t& sent = client->GetUserCmd(frameNumber, 0);
        const userCommand_t& received = server->GetUserCmd(frameNumber, 0);
        // Leaves out frames for which the server holds a repeated command or a zero angle, since
        // neither has to equal what the client built for that frame.
        if (sent.gameFrame == frameNumber && received.repeatCount == 0 && received.viewAngles[1] != 0) {
            EXPECT_EQ(received.viewAngles[1], sent.viewAngles[1]) << "frame " << frameNumber;
            matched++;
        }
    }
    EXPECT_GT(matched, 10) << "backups fill the frames whose packets were lost";
    EXPECT_GT(relay.dropped, 0);
    EXPECT_GT(relay.duplicated, 0);
    EXPECT_GT(relay.reordered, 0);
    client->DisconnectFromServer();
    relay.Close();
}

}  // namespace
