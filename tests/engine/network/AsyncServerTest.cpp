// The async server against a raw UDP peer on 127.0.0.1: every answer of
// the connection handshake, the remote console, the pure check, and the
// hardening against hostile requests. The game is a recording stub and the
// server's clock is the test's.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "baselib/text/CmdArgs.h"
#include "engine/network/NetworkCVars.h"
#include "framework/CmdSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "tests/engine/network/ServerTestSupport.h"

void AsyncServerTest::SetUp() {
    FrameworkTest::SetUp();
    cvars->SetString("net_ip", "127.0.0.1");
    // The port the system gives: another test or program may hold the default server ports.
    cvars->SetString("net_port", "-1");
    savedServer = asyncServer;
    savedHost = serverHost;
    savedGame = game;
    savedFileSystem = fileSystem;
    savedDecls = declManager;
    savedCommon = common;
    server = std::make_unique<zkAsyncServer>();
    asyncServer = server.get();
    serverHost = &host;
    game = &stubGame;
    fileSystem = &files;
    declManager = &TestHost().declManager;
    printer.languageDict = &language;
    common = &printer;
    files.AddFile("maps/demo.map", "map");
    host.serverInfo.Set("si_map", "demo");
    ASSERT_TRUE(peer.InitForPort(-1));
}

void AsyncServerTest::TearDown() {
    peer.Close();
    server->ClosePort();
    server.reset();
    asyncServer = savedServer;
    serverHost = savedHost;
    game = savedGame;
    fileSystem = savedFileSystem;
    declManager = savedDecls;
    common = savedCommon;
    FrameworkTest::TearDown();
}

void AsyncServerTest::Pump() {
    uint8_t buffer[16384];
    netAdr from{};
    int size = 0;
    int wait = 2000;
    while (server->GetPort().GetPacketBlocking(from, buffer, size, sizeof(buffer), wait)) {
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.SetSize(size);
        server->ProcessMessage(from, msg);
        wait = 50;
    }
}

std::vector<std::unique_ptr<OOBPacket>> AsyncServerTest::PeerReceive() {
    std::vector<std::unique_ptr<OOBPacket>> packets;
    for (const std::string& bytes : DrainPort(*speaker)) {
        auto packet = std::make_unique<OOBPacket>();
        packet->body.msg.WriteData(bytes.data(), static_cast<int>(bytes.size()));
        if (packet->body.msg.ReadBits(-16) != -1) {
            continue;
        }
        char name[64];
        packet->body.msg.ReadString(name, sizeof(name));
        packet->name = name;
        packets.push_back(std::move(packet));
    }
    return packets;
}

int AsyncServerTest::Challenge(int clientId) {
    PeerSend("challenge", [&](zkBitMsg& m) { m.WriteBits(clientId, 32); });
    Pump();
    auto answers = PeerReceive();
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty() || answers[0]->name != "challengeResponse") {
        return 0;
    }
    return answers[0]->body.msg.ReadBits(32);
}

int AsyncServerTest::ConnectPeer(int clientId, int* challengeOut) {
    const int challenge = Challenge(clientId);
    if (challengeOut != nullptr) {
        *challengeOut = challenge;
    }
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, clientId); });
    Pump();
    auto answers = PeerReceive();
    if (answers.size() != 1 || answers[0]->name != "connectResponse") {
        return -1;
    }
    return answers[0]->body.msg.ReadBits(32);
}

bool AsyncServerTest::Printed(const std::string& line) const {
    for (const std::string& printed : printer.lines) {
        if (printed == line) {
            return true;
        }
    }
    return false;
}

namespace {

class NetworkServerTest : public AsyncServerTest {
protected:
    void SetUp() override {
        AsyncServerTest::SetUp();
        cvars->SetString("net_serverDedicated", "1");
        server->Spawn();
        ASSERT_TRUE(server->IsActive());
    }
};

std::string PrintText(OOBPacket& packet, int* kind = nullptr) {
    const int type = packet.body.msg.ReadBits(32);
    if (kind != nullptr) {
        *kind = type;
    }
    if (type == OOB_PRINT_GAME_DENY) {
        packet.body.msg.ReadBits(32);
    }
    char text[2048];
    packet.body.msg.ReadString(text, sizeof(text));
    return text;
}

// Loopback host 127.<group>.<index's high byte>.<index's low byte>, port 9:
// a sender the test makes up, whose answers go nowhere.
netAdr FabricatedHost(int group, int index) {
    netAdr from{};
    from.type = NA_IP;
    from.ip[0] = 127;
    from.ip[1] = static_cast<uint8_t>(group);
    from.ip[2] = static_cast<uint8_t>(index >> 8);
    from.ip[3] = static_cast<uint8_t>(index & 0xff);
    from.port = 9;
    return from;
}

class NetworkPortTest : public AsyncServerTest {};

// The four server ports are the machine's: another program (a test of another run beside this one) may hold any of
// them, and a port it holds is as taken as one the test holds.
TEST_F(NetworkPortTest, FallsBackThroughTheFourServerPorts) {
    cvars->SetString("net_port", "0");
    zkPort taken[4];
    for (int i = 0; i < 3; ++i) {
        taken[i].InitForPort(PORT_SERVER + i);
    }
    if (server->InitPort()) {
        EXPECT_EQ(server->GetBoundAddress().port, PORT_SERVER + 3);
        server->ClosePort();
        taken[3].InitForPort(PORT_SERVER + 3);
    } else {
        zkPort last;
        EXPECT_FALSE(last.InitForPort(PORT_SERVER + 3)) << "the server did not open the last port, which is free";
    }
    EXPECT_FALSE(server->InitPort());
    EXPECT_TRUE(Printed("Unable to open server network port."));
}

TEST_F(NetworkServerTest, SpawnPrintsThePortAndForcesAnUnpureGame) {
    EXPECT_TRUE(Printed("Server spawned on port " + std::to_string(server->GetBoundAddress().port) + "."));
    host.serverInfo.Set("si_pure", "1");
    server->ExecuteMapChange();
    EXPECT_STREQ(host.serverInfo.GetString("si_pure"), "0");
    EXPECT_TRUE(Printed("Vantrel: forcing si_pure 0 for local server startup"));
    EXPECT_EQ(stubGame.localClient, -1) << "a dedicated server has no local player";
}

TEST_F(NetworkServerTest, InfoAnswerEchoesTheChallengeAndListsNoPlayers) {
    host.serverInfo.Set("si_name", "test server");
    PeerSend("getInfo", [](zkBitMsg& m) { m.WriteBits(0x1234567, 32); });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0]->name, "infoResponse");
    zkBitMsg& m = answers[0]->body.msg;
    EXPECT_EQ(m.ReadBits(32), 0x1234567);
    EXPECT_EQ(m.ReadBits(32), 0x20029);
    zkDict info;
    m.ReadDictDelta(info, nullptr);
    EXPECT_STREQ(info.GetString("si_name"), "test server");
    EXPECT_EQ(m.ReadBits(8), 32);
}

TEST_F(NetworkServerTest, ARepeatedChallengeKeepsItsValue) {
    const auto recordOf = [this](int clientId) {
        for (int i = 0; i < MAX_CHALLENGES; ++i) {
            if (server->GetChallenge(i).clientId == clientId) {
                return server->GetChallenge(i);
            }
        }
        ADD_FAILURE() << "no record for " << clientId;
        return challengeRecord_t{};
    };
    const int first = Challenge(77);
    const challengeRecord_t before = recordOf(77);
    host.now += 1000;
    const int second = Challenge(77);
    EXPECT_EQ(first, second);
    const challengeRecord_t after = recordOf(77);
    EXPECT_EQ(after.time, before.time) << "the record is the same one";
    EXPECT_GE(after.pingTime - before.pingTime, 1000) << "the ping is timed from the latest answer";
    EXPECT_NE(Challenge(78), first);
}

TEST_F(NetworkServerTest, AFullChallengeTableReplacesTheOldestRecord) {
    // Records from 1024 other hosts (fabricated loopback hosts; the answers
    // go nowhere), each a little later on the server's clock. Readings 20 ms
    // apart keep every frame from waiting on the socket.
    host.step = 20;
    server->RunFrame();
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        const netAdr from = FabricatedHost(1, i);
        OwnedMsg m;
        m.msg.WriteString("challenge");
        m.msg.WriteBits(i, 32);
        server->ConnectionlessMessage(from, m.msg);
        server->RunFrame();  // the server clock moves on
    }
    std::set<int> hosts;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        hosts.insert(server->GetChallenge(i).address.ip[2] * 256 + server->GetChallenge(i).address.ip[3]);
    }
    EXPECT_EQ(hosts.size(), static_cast<size_t>(MAX_CHALLENGES));
    Challenge(5000);
    bool firstReplaced = true;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        const challengeRecord_t& record = server->GetChallenge(i);
        if (record.clientId == 0 && record.address.ip[1] == 1) {
            firstReplaced = false;
        }
    }
    EXPECT_TRUE(firstReplaced) << "the record with the smallest time (host 0) is the one replaced";
}

// The host's clock wraps after about 25 days of running: challenges, their
// answers' limits and the connect's ping go on across the wrap.
TEST_F(NetworkServerTest, ChallengesAndConnectsGoOnThroughTheClocksWrap) {
    host.now = std::numeric_limits<int>::max() - 100;
    const int beforeWrap = Challenge(7);
    host.now = std::numeric_limits<int>::min() + 100;
    const int afterWrap = Challenge(8);
    EXPECT_NE(Challenge(9), 0) << "the oldest record is looked for across the wrap";
    EXPECT_NE(beforeWrap, afterWrap);
    std::set<int> kept;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        kept.insert(server->GetChallenge(i).clientId);
    }
    EXPECT_EQ(kept, (std::set<int>{0, 7, 8, 9})) << "three records, the rest still empty";

    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, beforeWrap, 7); });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->name, "connectResponse");
    int ping = -1;
    for (const std::string& line : printer.lines) {
        std::sscanf(line.c_str(), "challenge from %*s connecting with %d ping", &ping);
    }
    EXPECT_GT(ping, 0);
    EXPECT_LT(ping, 1000) << "timed from the challenge answered before the wrap";
}

// While the map loads the server clock stands still (no frame has run since
// the spawn), and the challenges it answers meanwhile are all kept.
TEST_F(NetworkServerTest, ChallengesDuringAMapLoadKeepTheirRecords) {
    constexpr int hosts = 5;
    for (int i = 0; i < hosts; ++i) {
        const netAdr from = FabricatedHost(3, i + 1);
        OwnedMsg m;
        m.msg.WriteString("challenge");
        m.msg.WriteBits(i, 32);
        server->ConnectionlessMessage(from, m.msg);
    }
    EXPECT_EQ(server->GetServerTime(), 0);
    std::set<int> kept;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        const challengeRecord_t& record = server->GetChallenge(i);
        if (record.address.ip[1] == 3) {
            kept.insert(record.address.ip[3]);
        }
    }
    EXPECT_EQ(kept.size(), static_cast<size_t>(hosts));
    // The peer's own challenge, made last, still connects.
    EXPECT_EQ(ConnectPeer(41), 0);
}

TEST_F(NetworkServerTest, ConnectAnswersEachBranch) {
    // A wrong protocol.
    PeerSend("connect", [](zkBitMsg& m) { WriteConnect(m, 1, 1, "g", "p", 0x20028); });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    int kind = -1;
    EXPECT_EQ(PrintText(*answers[0], &kind), "server uses protocol 2.41\n");
    EXPECT_EQ(kind, OOB_PRINT_BAD_PROTOCOL);

    // A data checksum that differs on an unpure server.
    PeerSend("connect", [](zkBitMsg& m) { WriteConnect(m, 1, 1, "g", "p", 0x20029, 99); });
    Pump();
    answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04842");

    // An unknown challenge.
    PeerSend("connect", [](zkBitMsg& m) { WriteConnect(m, 12345, 1); });
    Pump();
    answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0], &kind), "#str_04840");
    EXPECT_EQ(kind, OOB_PRINT_BAD_CHALLENGE);

    // The game refuses.
    stubGame.deny = 3;
    const int challenge = Challenge(41);
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, 41, "a-very-long-guid-text", "0123456789abcdefXYZ"); });
    Pump();
    answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0], &kind), "game says no");
    EXPECT_EQ(kind, OOB_PRINT_GAME_DENY);
    EXPECT_EQ(stubGame.admittedGuid, "a-very-long") << "11 characters of the guid";
    EXPECT_EQ(stubGame.admittedPassword, "0123456789abcdef") << "16 characters of the password";

    // Admitted.
    stubGame.deny = 0;
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, 41); });
    Pump();
    answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0]->name, "connectResponse");
    EXPECT_EQ(answers[0]->body.msg.ReadBits(32), 0);
    EXPECT_EQ(answers[0]->body.msg.ReadBits(32), server->GetGameInitId());
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_CONNECTED);
    EXPECT_EQ(server->GetSlot(0).clientId, 41);

    // Reconnecting at once is too soon: only a local print, no answer.
    const int again = Challenge(41);
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, again, 41); });
    Pump();
    EXPECT_TRUE(PeerReceive().empty());
    EXPECT_TRUE(Printed(std::string(Sys_NetAddressToString(peer.boundAddress)) + ": reconnect rejected : too soon"));
}

// While a map loads every print refreshes the loading screen, which has the server answer what waits on its port:
// a connect taken up there while another is being admitted gets a slot of its own.
TEST_F(NetworkServerTest, AConnectHandledDuringAnotherAdmissionsPrintsTakesASlotOfItsOwn) {
    zkPort second;
    ASSERT_TRUE(second.InitForPort(-1));
    const int firstChallenge = Challenge(41);
    speaker = &second;
    const int secondChallenge = Challenge(42);
    speaker = &peer;
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, firstChallenge, 41); });
    speaker = &second;
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, secondChallenge, 42); });
    speaker = &peer;
    // The loading screen's refresh comes due just as the first admission tells its answer, before its slot is
    // taken.
    bool refreshed = false;
    printer.afterPrint = [&] {
        if (!refreshed && printer.Output().rfind("sending connect response to ") != std::string::npos) {
            refreshed = true;
            server->PacifierUpdate();
        }
    };
    server->PacifierUpdate();
    printer.afterPrint = nullptr;
    ASSERT_TRUE(refreshed);
    std::set<int> clientIds;
    std::set<int> ports;
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        if (server->GetSlot(i).clientState == SCS_CONNECTED) {
            clientIds.insert(server->GetSlot(i).clientId);
            ports.insert(server->GetSlot(i).channel.GetRemoteAddress().port);
        }
    }
    EXPECT_EQ(clientIds, (std::set<int>{41, 42})) << "each client in a slot of its own";
    EXPECT_EQ(ports, (std::set<int>{peer.boundAddress.port, second.boundAddress.port}));
    second.Close();
}

// The players' limit counts every occupied slot, even with free slots left.
TEST_F(NetworkServerTest, ABotNeedsRoomUnderThePlayersLimit) {
    ASSERT_EQ(ConnectPeer(41), 0);
    printer.warnings.clear();
    EXPECT_EQ(server->AllocateClientSlotForBot("bot", 1), -1);
    EXPECT_EQ(printer.warnings,
              std::vector<std::string>{"zkAsyncServer::AllocateClientSlotForBot: No open slots for bot\n"});
    EXPECT_EQ(server->GetSlot(1).clientState, SCS_FREE);
    EXPECT_EQ(server->AllocateClientSlotForBot("bot", 2), 1);
    EXPECT_EQ(server->GetSlot(1).clientState, SCS_INGAME);
}

TEST_F(NetworkServerTest, NoFreeSlotIsRefused) {
    for (int i = 0; i < MAX_ASYNC_CLIENTS; ++i) {
        ASSERT_EQ(server->AllocateClientSlotForBot("bot", 64), 1);
    }
    EXPECT_EQ(server->AllocateClientSlotForBot("bot", 64), -1);
    EXPECT_EQ(server->AllocateClientSlotForBot("bot", 32), -1);
    const int challenge = Challenge(3);
    PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, 3); });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04845");
}

class NetworkPureServerTest : public NetworkServerTest {
protected:
    // A pure server's list and a peer that has reached CDK_PUREWAIT.
    int StartPureWait(int size) {
        files.pure.clear();
        for (int i = 0; i < size; ++i) {
            files.pure.push_back(1000 + i);
        }
        files.gameCode = 0x77;
        host.serverInfo.Set("si_pure", "1");
        const int challenge = Challenge(9);
        PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, 9); });
        Pump();
        auto answers = PeerReceive();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.empty() ? "" : answers[0]->name, "pureServer");
        return challenge;
    }
    std::vector<std::unique_ptr<OOBPacket>> SendPureClient(int challenge, const std::vector<int>& list, int gameCode) {
        PeerSend("pureClient", [&](zkBitMsg& m) {
            m.WriteBits(challenge, 32);
            m.WriteBits(9, -16);
            for (int value : list) {
                m.WriteBits(value, 32);
            }
            m.WriteBits(gameCode, 32);
        });
        Pump();
        return PeerReceive();
    }
};

TEST_F(NetworkPureServerTest, PureListsOf127Pass128FailAndOrderMatters) {
    const int challenge = StartPureWait(127);
    std::vector<int> list(files.pure);
    list.push_back(0);
    EXPECT_TRUE(SendPureClient(challenge, list, 0x77).empty());
    int passed = 0;
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        passed += server->GetChallenge(i).state == CDK_PUREPASSED ? 1 : 0;
    }
    EXPECT_EQ(passed, 1);

    const int second = StartPureWait(127);
    std::vector<int> tooLong(files.pure);
    tooLong.push_back(5);  // the 128th value
    tooLong.push_back(0);
    auto answers = SendPureClient(second, tooLong, 0x77);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_07144");

    std::vector<int> swapped(files.pure);
    std::swap(swapped[0], swapped[1]);
    swapped.push_back(0);
    answers = SendPureClient(second, swapped, 0x77);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "pak missing ( 0x3e8 )\n");

    answers = SendPureClient(second, list, 0x78);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_07145");
}

// A pure server's admission: the pure list goes out (again while the server
// waits for the client's), a list that passes lets the next connect in, and
// only with the server's data checksum.
TEST_F(NetworkPureServerTest, APassingListLetsTheNextConnectIn) {
    const int challenge = StartPureWait(3);
    const auto connect = [&](int checksum) {
        PeerSend("connect", [&](zkBitMsg& m) { WriteConnect(m, challenge, 9, "guid", "pw", 0x20029, checksum); });
        Pump();
        return PeerReceive();
    };
    auto answers = connect(0);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0]->name, "pureServer") << "sent again while waiting";
    std::vector<int> sent;
    for (int value = answers[0]->body.msg.ReadBits(32); value != 0; value = answers[0]->body.msg.ReadBits(32)) {
        sent.push_back(value);
    }
    EXPECT_EQ(sent, files.pure);
    EXPECT_EQ(answers[0]->body.msg.ReadBits(32), 0x77);

    std::vector<int> list(files.pure);
    list.push_back(0);
    EXPECT_TRUE(SendPureClient(challenge, list, 0x77).empty());
    answers = connect(5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04844");
    answers = connect(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->name, "connectResponse");
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_CONNECTED);
    for (int i = 0; i < MAX_CHALLENGES; ++i) {
        EXPECT_NE(server->GetChallenge(i).challenge, challenge) << "the admitted record is cleared";
    }
}

TEST_F(NetworkPureServerTest, ListsThatNeverEndDoNotHang) {
    const int challenge = StartPureWait(3);
    // No terminator at all: the data ends first.
    PeerSend("pureClient", [&](zkBitMsg& m) {
        m.WriteBits(challenge, 32);
        m.WriteBits(9, -16);
        m.WriteBits(1000, 32);
    });
    PeerSend("downloadRequest", [&](zkBitMsg& m) {
        m.WriteBits(challenge, 32);
        m.WriteBits(9, -16);
        m.WriteBits(1, 32);
        m.WriteBits(0x55, 32);
        m.WriteBits(0x66, 32);
    });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_07144");
    EXPECT_EQ(answers[1]->name, "downloadInfo");
    EXPECT_EQ(answers[1]->body.msg.ReadBits(32), 1);
    EXPECT_EQ(answers[1]->body.msg.ReadBits(8), DL_NONE);
}

// The server's answer to a download request: the game names a URL for each
// requested pack by position (the game-code pack first), or one page to go
// to, or nothing; a pack the server does not have keeps its position empty.
TEST_F(NetworkPureServerTest, DownloadAnswersFollowTheRequestsPositions) {
    struct entry_t {
        int offered;
        std::string name;
        std::string url;
        int size;
        bool operator==(const entry_t&) const = default;
    };
    files.downloadable = {{0x77, {"base/game01.pk4", 500, true}},
                          {0x1001, {"base/pak001.pk4", 300, false}},
                          {0x1003, {"base/pak003.pk4", 200, false}},
                          {0x2001, {"base/big1.pk4", 0x7fff0000, false}},
                          {0x2002, {"base/big2.pk4", 0x7fff0000, false}}};
    const std::vector<int> request = {0x1001, 0x1002, 0x1003};
    const std::vector<entry_t> listed = {
        {1, "base/game01.pk4", "http://g", 500}, {1, "base/pak001.pk4", "http://a", 300}, {0, "", "", 0},
        {0, "base/pak003.pk4", "", 0}};
    const struct {
        const char* what;
        int gameCode;
        std::vector<int> paks;
        std::string answer;
        int kind;  // -1: no answer at all
        std::vector<entry_t> entries;
        std::string text;
        std::string names;  // what the game is asked for
    } cases[] = {
        {"a list, URLs past the request ignored", 0x77, request, "2;http://g;http://a;http://b;;http://extra", DL_LIST,
         listed, "download request: download 2 paks, 800 bytes", "base/game01.pk4;base/pak001.pk4;;base/pak003.pk4"},
        {"fewer URLs than packs", 0x77, request, "2;http://g", DL_LIST, {listed[0]}, "", ""},
        {"no game-code pack asked for", 0, {0x1001}, "2;http://g;http://a", DL_LIST,
         {{0, "", "", 0}, {1, "base/pak001.pk4", "http://a", 300}}, "", ";base/pak001.pk4"},
        {"a game-code pack asked for as an ordinary one", 0, {0x77}, "2;;http://a", DL_LIST,
         {{0, "", "", 0}, {0, "", "", 0}}, "", ";"},
        {"more than 2 GB together", 0, {0x2001, 0x2002}, "2;;http://a;http://b", DL_LIST,
         {{0, "", "", 0}, {1, "base/big1.pk4", "http://a", 0x7fff0000}, {1, "base/big2.pk4", "http://b", 0x7fff0000}},
         "download request: download 2 paks, 4294836224 bytes", ""},
        {"a page to go to", 0x77, request, "1;http://mirror/", DL_REDIRECT, {}, "http://mirror/", ""},
        {"no downloads", 0x77, request, "", DL_NONE, {}, "", ""},
        {"an unknown operation", 0x77, request, "7;http://x", -1, {}, "wrong op type 7", ""},
    };
    printer.developer = true;
    for (const auto& c : cases) {
        const int challenge = StartPureWait(3);
        PeerSend("downloadRequest", [&](zkBitMsg& m) {
            m.WriteBits(challenge, 32);
            m.WriteBits(9, -16);
            m.WriteBits(4321, 32);
            m.WriteBits(c.gameCode, 32);
            for (int checksum : c.paks) {
                m.WriteBits(checksum, 32);
            }
            m.WriteBits(0, 32);
        });
        stubGame.downloadAnswer = c.answer;
        Pump();
        if (!c.names.empty()) {
            EXPECT_EQ(stubGame.downloadPaks, c.names) << c.what;
        }
        auto answers = PeerReceive();
        if (c.kind < 0) {
            EXPECT_TRUE(answers.empty()) << c.what;
            EXPECT_TRUE(Printed(c.text)) << c.what;
            continue;
        }
        ASSERT_EQ(answers.size(), 1u) << c.what;
        ASSERT_EQ(answers[0]->name, "downloadInfo") << c.what;
        zkBitMsg& reply = answers[0]->body.msg;
        EXPECT_EQ(reply.ReadBits(32), 4321) << c.what;
        ASSERT_EQ(reply.ReadBits(8), c.kind) << c.what;
        if (c.kind == DL_REDIRECT) {
            char url[1024];
            reply.ReadString(url, sizeof(url));
            EXPECT_EQ(std::string(url), c.text) << c.what;
            continue;
        }
        std::vector<entry_t> entries;
        for (int kind = reply.ReadBits(8); kind == 0 || kind == 1; kind = reply.ReadBits(8)) {
            entry_t entry{kind, "", "", 0};
            char text[1024];
            reply.ReadString(text, sizeof(text));
            entry.name = text;
            if (kind == 1) {
                reply.ReadString(text, sizeof(text));
                entry.url = text;
                entry.size = reply.ReadBits(32);
            }
            entries.push_back(entry);
        }
        EXPECT_EQ(reply.GetRemainingReadBits(), 0) << c.what << ": the list ends with its marker";
        EXPECT_TRUE(entries == c.entries) << c.what;
        if (!c.text.empty()) {
            EXPECT_TRUE(Printed(c.text)) << c.what;
        }
    }
}

// 128 packs with long names do not fit one datagram: the list stops early,
// with its end marker, while the reply still has room for it.
TEST_F(NetworkPureServerTest, ADownloadListThatWouldNotFitEndsEarlyWithItsMarker) {
    std::string answer = "2;";
    for (int i = 0; i < MAX_PURE_PAKS; ++i) {
        files.downloadable[0x3000 + i] = {FormatTemp("base/%0190d.pk4", i), 1000, false};
        answer += ";u";
    }
    stubGame.downloadAnswer = answer;
    const int challenge = StartPureWait(3);
    PeerSend("downloadRequest", [&](zkBitMsg& m) {
        m.WriteBits(challenge, 32);
        m.WriteBits(9, -16);
        m.WriteBits(1, 32);
        m.WriteBits(0, 32);
        for (int i = 0; i < MAX_PURE_PAKS; ++i) {
            m.WriteBits(0x3000 + i, 32);
        }
        m.WriteBits(0, 32);
    });
    Pump();
    auto answers = PeerReceive();
    ASSERT_EQ(answers.size(), 1u);
    zkBitMsg& reply = answers[0]->body.msg;
    reply.ReadBits(32);
    ASSERT_EQ(reply.ReadBits(8), DL_LIST);
    int entries = 0;
    int kind = reply.ReadBits(8);
    for (; kind == 0 || kind == 1; kind = reply.ReadBits(8)) {
        char text[1024];
        reply.ReadString(text, sizeof(text));
        EXPECT_EQ(std::strlen(text), entries == 0 ? 0u : 199u);
        if (kind == 1) {
            reply.ReadString(text, sizeof(text));
            EXPECT_STREQ(text, "u");
            EXPECT_EQ(reply.ReadBits(32), 1000);
        }
        entries++;
    }
    EXPECT_EQ(kind, DL_LIST) << "the list ends with its marker";
    EXPECT_EQ(reply.GetRemainingReadBits(), 0);
    EXPECT_GT(entries, 60);
    EXPECT_LT(entries, MAX_PURE_PAKS + 1) << "not every pack fits";
    EXPECT_LE(reply.GetSize(), MAX_MESSAGE_SIZE);
}

class NetworkRconTest : public AsyncServerTest {
protected:
    void SetUp() override {
        AsyncServerTest::SetUp();
        ASSERT_TRUE(server->InitPort());
    }
    std::vector<std::unique_ptr<OOBPacket>> Rcon(const char* password, const char* command) {
        PeerSend("rcon", [&](zkBitMsg& m) {
            m.WriteString(password);
            m.WriteString(command);
        });
        uint8_t buffer[16384];
        netAdr from{};
        int size = 0;
        while (server->GetPort().GetPacketBlocking(from, buffer, size, sizeof(buffer), 2000)) {
            zkBitMsg msg;
            msg.Init(buffer, sizeof(buffer));
            msg.SetSize(size);
            msg.ReadBits(-16);
            server->ConnectionlessMessage(from, msg);
            break;
        }
        return PeerReceive();
    }
};

TEST_F(NetworkRconTest, PasswordRules) {
    cmdSystem->AddCommand("say_a_lot", [](const zkCmdArgs&) {
        for (int i = 0; i < 30; ++i) {
            common->Printf("line %02d of a long remote console answer........\n", i);
        }
    }, CMD_FL_SYSTEM, "");
    cmdSystem->AddCommand("say_nothing", [](const zkCmdArgs&) {}, CMD_FL_SYSTEM, "");

    auto answers = Rcon("", "say_a_lot");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04846") << "no password set: refused";

    cvars->SetString("net_serverRemoteConsolePassword", "Secret");
    answers = Rcon("secreT", "say_a_lot");
    ASSERT_GE(answers.size(), 2u) << "more than 952 bytes go in several prints";
    std::string output;
    for (auto& answer : answers) {
        int kind = -1;
        output += PrintText(*answer, &kind);
        EXPECT_EQ(kind, OOB_PRINT_RCON);
    }
    EXPECT_NE(output.find("line 00"), std::string::npos);
    EXPECT_NE(output.find("line 29"), std::string::npos);

    answers = Rcon("Secret", "say_nothing");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04848");

    answers = Rcon("wrong", "say_a_lot");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(PrintText(*answers[0]), "#str_04847");
    answers = Rcon("Secret", "say_nothing");
    EXPECT_TRUE(answers.empty()) << "right after a failure the host waits";
    host.now += 2000;
    answers = Rcon("Secret", "say_nothing");
    EXPECT_EQ(answers.size(), 1u);
    for (const std::string& line : printer.lines) {
        EXPECT_EQ(line.find("Secret"), std::string::npos) << "the password is never printed: " << line;
    }
}

// Guesses from a thousand hosts at once (fabricated loopback hosts; the
// answers go nowhere): only a few are checked, the flood is logged once, and
// once it has stopped the right password works again.
TEST_F(NetworkRconTest, GuessesFromManyHostsAreCheckedAFewASecondAndLoggedOnce) {
    static int ran = 0;
    ran = 0;
    cmdSystem->AddCommand("count_rcon", [](const zkCmdArgs&) { ran++; }, CMD_FL_SYSTEM, "");
    cvars->SetString("net_serverRemoteConsolePassword", "Secret");
    host.step = 0;
    for (int i = 0; i < 1000; ++i) {
        const netAdr from = FabricatedHost(2, i);
        OwnedMsg m;
        m.msg.WriteString("rcon");
        m.msg.WriteString(i == 999 ? "Secret" : "guess");
        m.msg.WriteString("count_rcon");
        server->ConnectionlessMessage(from, m.msg);
    }
    int checked = 0;
    int floods = 0;
    for (const std::string& line : printer.lines) {
        checked += line.rfind("bad rcon password from ", 0) == 0 ? 1 : 0;
        floods += line.rfind("bad rcon passwords from many hosts", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(checked, zkAsyncServer::MAX_FAILED_RCON_PER_SECOND - 1);
    EXPECT_EQ(floods, 1);
    EXPECT_EQ(ran, 0) << "the right password came while every guess was ignored";

    host.now += 3000;
    const auto answers = Rcon("Secret", "count_rcon");
    EXPECT_EQ(ran, 1) << "after the flood the remote console answers";
    EXPECT_EQ(answers.size(), 1u);
}

// A server whose port is open but that runs no game: requests for a game
// are told it is not running, and an info request gets no answer at all.
class NetworkInactiveServerTest : public NetworkRconTest {};

TEST_F(NetworkInactiveServerTest, AServerThatIsNotRunningRefusesGameRequestsAndKeepsQuietOnInfo) {
    ASSERT_FALSE(server->IsActive());
    PeerSend("getInfo", [](zkBitMsg& m) { m.WriteBits(0x1234567, 32); });
    Pump();
    EXPECT_TRUE(PeerReceive().empty());
    const struct {
        const char* request;
        std::function<void(zkBitMsg&)> fill;
    } cases[] = {
        {"challenge", [](zkBitMsg& m) { m.WriteBits(3, 32); }},
        {"connect", [](zkBitMsg& m) { WriteConnect(m, 1234, 3); }},
        {"pureClient", [](zkBitMsg& m) { m.WriteBits(1234, 32); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        PeerSend(c.request, c.fill);
        Pump();
        auto answers = PeerReceive();
        ASSERT_EQ(answers.size(), 1u);
        int kind = -1;
        EXPECT_EQ(answers[0]->name, "print");
        EXPECT_EQ(PrintText(*answers[0], &kind), "#str_04849");
        EXPECT_EQ(kind, OOB_PRINT_MISC);
    }
}

TEST_F(NetworkServerTest, ADroppedPlayersNameStaysOneChatArgument) {
    static std::vector<std::string> chatArgs;
    static int quits = 0;
    chatArgs.clear();
    quits = 0;
    cmdSystem->AddCommand("addChatLine", [](const zkCmdArgs& args) {
        for (int i = 1; i < args.Argc(); ++i) {
            chatArgs.push_back(args.Argv(i));
        }
    }, CMD_FL_SYSTEM, "");
    cmdSystem->AddCommand("quit", [](const zkCmdArgs&) { quits++; }, CMD_FL_SYSTEM, "");
    const int slot = ConnectPeer(11);
    ASSERT_GE(slot, 0);
    host.userInfo[slot].Set("ui_name", "x\"; quit; \"");
    server->DropClient(slot, "#str_07134");
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(chatArgs.size(), 1u);
    EXPECT_EQ(chatArgs[0].rfind("x\"; quit; \"^0 ", 0), 0u) << chatArgs[0];
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
}

// A slot is left once: dropping it again, or dropping a free slot, tells
// nobody anything (a time-out after a disconnect is the usual way there).
TEST_F(NetworkServerTest, DroppingAFreeOrAlreadyDroppedSlotDoesNothing) {
    const int slot = ConnectPeer(11);
    ASSERT_GE(slot, 0);
    server->DropClient(slot, "#str_07134");
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    const size_t gameCalls = stubGame.log.size();
    const int queued = server->GetSlot(slot).channel.GetUnacknowledgedCount();
    printer.lines.clear();
    server->DropClient(slot, "#str_07137");
    server->DropClient(slot + 1, "#str_07137");
    server->DropClient(-1, "#str_07137");
    server->DropClient(MAX_ASYNC_CLIENTS, "#str_07137");
    EXPECT_EQ(stubGame.log.size(), gameCalls);
    EXPECT_EQ(server->GetSlot(slot).channel.GetUnacknowledgedCount(), queued);
    EXPECT_TRUE(printer.lines.empty());
    EXPECT_EQ(server->GetSlot(slot + 1).clientState, SCS_FREE);
}

// The listen server's own player leaves through the game and the chat
// line like anyone, but nothing goes out on the network for it.
TEST_F(NetworkServerTest, DroppingTheLocalPlayerSendsNothingButTellsTheGameAndTheChat) {
    server->Kill();
    cvars->SetString("net_serverDedicated", "0");
    server->Spawn();
    ASSERT_EQ(server->GetLocalClientNum(), 0);
    const int remote = ConnectPeer(21);
    ASSERT_EQ(remote, 1);
    static std::vector<std::string> chatArgs;
    chatArgs.clear();
    cmdSystem->AddCommand("addChatLine", [](const zkCmdArgs& args) {
        for (int i = 1; i < args.Argc(); ++i) {
            chatArgs.push_back(args.Argv(i));
        }
    }, CMD_FL_SYSTEM, "");
    host.userInfo[0].Set("ui_name", "host");
    const int queued = server->GetSlot(remote).channel.GetUnacknowledgedCount();
    const int sentBefore = server->GetPort().sentPackets;
    server->DropClient(0, "#str_07134");
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_ZOMBIE);
    EXPECT_EQ(stubGame.log.back(), "leave 0");
    EXPECT_TRUE(Printed("client 0 #str_07134"));
    EXPECT_EQ(chatArgs, std::vector<std::string>{"host^0 #str_07134"});
    EXPECT_EQ(server->GetSlot(remote).channel.GetUnacknowledgedCount(), queued) << "no disconnect for the others";
    EXPECT_EQ(server->GetPort().sentPackets, sentBefore);
}

TEST_F(NetworkServerTest, SlotQueriesBelowConnected) {
    EXPECT_EQ(server->GetClientPing(3), 99999);
    EXPECT_EQ(server->GetClientOutgoingRate(3), -1);
    EXPECT_EQ(server->GetClientIncomingPacketLoss(3), 0.0f);
    EXPECT_EQ(server->GetClientPing(-1), 99999);
    EXPECT_EQ(server->GetClientPing(32), 99999);
}

// Slots the game gave artificial players (players of its own, no connection
// behind them) count as taken: a connecting client is admitted against all
// players and gets a slot of its own, and the report lists both kinds.
TEST_F(NetworkServerTest, AClientConnectsBesideTheGamesArtificialPlayers) {
    for (int slot : {0, 1, 3}) {
        stubGame.players[slot].Set("ui_name", ("bot" + std::to_string(slot)).c_str());
        stubGame.players[slot].Set("stats", "team=0 score=2 tks=0");
    }
    EXPECT_EQ(ConnectPeer(41), 2);
    EXPECT_EQ(stubGame.admittedCount, 3) << "the three artificial players";
    stubGame.players[2].Set("ui_name", "peer");
    stubGame.players[2].Set("stats", "team=0 score=-1 tks=0");

    printer.lines.clear();
    server->PrintServerStats();
    EXPECT_TRUE(Printed("client  0: bot0, artificial, team=0 score=2 tks=0"));
    EXPECT_TRUE(Printed("client  3: bot3, artificial, team=0 score=2 tks=0"));
    bool peerListed = false;
    for (const std::string& line : printer.lines) {
        peerListed |= line.rfind("client  2: peer, ping ", 0) == 0 &&
                      line.find(" B/s, team=0 score=-1 tks=0") != std::string::npos;
    }
    EXPECT_TRUE(peerListed);
    EXPECT_FALSE(printer.lines.empty());
    EXPECT_EQ(printer.lines.empty() ? "" : printer.lines.front().substr(0, 18), "server frame time:");
}

// A client that left and comes back from the same address is not put back
// into its old slot once an artificial player has taken it.
TEST_F(NetworkServerTest, AReturningClientDoesNotTakeBackASlotAnArtificialPlayerNowHolds) {
    ASSERT_EQ(ConnectPeer(41), 0);
    server->DropClient(0, "#str_07138");
    stubGame.players[0].Set("ui_name", "bot");
    // Past the wait a reconnecting client is held to.
    const int dropped = server->GetServerTime();
    host.step = 50;
    while (server->GetServerTime() - dropped <= zkAsyncServer::RECONNECT_DELAY_MS) {
        server->RunFrame();
    }
    EXPECT_EQ(ConnectPeer(41), 1);
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_FREE) << "the client is back: its zombie has nothing to deliver";
    EXPECT_STREQ(stubGame.players[0].GetString("ui_name"), "bot") << "the artificial player keeps its slot";
}

// A client whose leave never reached the server (it was sent while the
// server loaded a map, when only connectionless packets are read) connects
// again while its slot is still live: it gets that slot back, not a free slot
// an earlier connection from the same socket once held. Left live beside the
// new one, the old slot would go on sending to the client on the old
// connection's sequence numbers, and the client would never get into the game.
TEST_F(NetworkServerTest, AClientReconnectingWhileItsSlotIsLiveGetsThatSlotBackNotAFreeOneOfItsSocket) {
    ASSERT_EQ(ConnectPeer(41), 0);
    server->DropClient(0, "#str_07138");
    host.step = 50;
    while (server->GetSlot(0).clientState != SCS_FREE) {
        server->RunFrame();
    }
    stubGame.players[0].Set("ui_name", "bot");
    const int dropped = server->GetServerTime();
    while (server->GetServerTime() - dropped <= zkAsyncServer::RECONNECT_DELAY_MS) {
        server->RunFrame();
    }
    ASSERT_EQ(ConnectPeer(41), 1) << "the artificial player holds slot 0";
    stubGame.players[0].Clear();
    const int connected = server->GetServerTime();
    while (server->GetServerTime() - connected <= zkAsyncServer::RECONNECT_DELAY_MS) {
        server->RunFrame();
    }

    EXPECT_EQ(ConnectPeer(41), 1);
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_FREE);
    EXPECT_EQ(server->GetNumClients(), 1);
}

}  // namespace
