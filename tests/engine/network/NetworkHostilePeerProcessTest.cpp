// A dedicated server with a real windowless player, and a hostile peer that
// joins the same server through the protocol and then tries what one player
// may try against the others: a packet forged from another port of the
// player's host with the player's client number, a flood of connects from
// one host, remote console guesses from hundreds of loopback hosts, a chat
// line under a very long name, and command numbers at the ends of the
// 32-bit range. The player keeps its snapshots throughout, a player who
// comes later still finds a slot, the server logs the guesses as one flood
// and ends cleanly.
//
// Every address is a loopback one (127.0.0.0/8); every loop is bounded; the
// waits on the programs are counted in the server's game frames.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/network/UsercmdDelta.h"
#include "game/net/NetworkState.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ProtocolPeer.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

// Game frames of 16 ms a wait on a program may take (for a count of
// snapshots, each next one).
constexpr int JOIN_FRAMES = processoutput::FramesIn(60);
constexpr int SNAPSHOTS_AFTER_ATTACK = 100;
constexpr int PEER_CLIENT_ID = 77;
constexpr int FLOOD_PORTS = 12;
constexpr const char* FLOOD_HOST = "127.0.0.9";
constexpr int RCON_HOSTS = 300;
constexpr const char* RCON_PASSWORD = "letmein";
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";

class NetworkHostilePeerProcessTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        UseLocalAddress("127.0.0.1");
        ASSERT_TRUE(peer.port.InitForPort(-1));
    }
    void TearDown() override {
        peer.port.Close();
        FrameworkTest::TearDown();
    }

    // The address the next port opened binds to.
    void UseLocalAddress(const std::string& ip) { cvars->SetString("net_ip", ip.c_str()); }

    // A whole, well-formed datagram of the victim's channel, its sequence made up, sent from another
    // port of the victim's host.
    void ForgeFor(int victimId, int sequence) {
        zkPort forger;
        ASSERT_TRUE(forger.InitForPort(-1));
        zkMsgChannel forged;
        forged.Init(forger.boundAddress, victimId);
        OwnedMsg body;
        body.msg.WriteBits(0, 32);
        body.msg.WriteBits(peer.gameInitId, 32);
        body.msg.WriteBits(0, 32);
        body.msg.WriteBits(CUM_EMPTY, 8);
        forged.SendMessage(forger, peer.Now(), body.msg);
        for (const std::string& datagram : DrainPort(forger)) {
            OwnedMsg in(datagram);
            in.msg.ReadBits(-16);
            in.msg.ReadBits(32);
            OwnedMsg out;
            out.msg.WriteBits(victimId, -16);
            out.msg.WriteBits(sequence, 32);
            out.msg.WriteData(in.msg.GetReadData() + in.msg.GetReadCount(), in.msg.GetSize() - in.msg.GetReadCount());
            forger.SendPacket(peer.server, out.msg.GetReadData(), out.msg.GetSize());
        }
        forger.Close();
    }

    // Connects from many ports of one other host that never say a word after the connect response.
    void FloodConnects() {
        UseLocalAddress(FLOOD_HOST);
        std::vector<std::unique_ptr<zkPort>> ports;
        for (int i = 0; i < FLOOD_PORTS; i++) {
            ports.push_back(std::make_unique<zkPort>());
            ASSERT_TRUE(ports.back()->InitForPort(-1));
            OwnedMsg response;
            // Once each, all within the time-out of a slot that never answers.
            peer.Connect(*ports.back(), 1000 + i, response, 1);
        }
        UseLocalAddress("127.0.0.1");
        for (const auto& port : ports) {
            port->Close();
        }
    }

    // One wrong password from each of many loopback hosts.
    void GuessRconFromManyHosts() {
        for (int i = 0; i < RCON_HOSTS; i++) {
            UseLocalAddress("127.1." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200));
            zkPort guesser;
            if (!guesser.InitForPort(-1)) {
                continue;
            }
            peer.SendOOB(guesser, "rcon", [](zkBitMsg& m) {
                m.WriteString("guess");
                m.WriteString("echo guessed");
            });
            guesser.Close();
        }
        UseLocalAddress("127.0.0.1");
    }

    void SendChatUnderALongName() {
        zkDict info;
        info.Set("ui_name", std::string(200, 'n').c_str());
        OwnedMsg userInfo;
        userInfo.msg.WriteBits(CRM_CLIENT_INFO, 8);
        userInfo.msg.WriteDictDelta(info, nullptr);
        EXPECT_TRUE(peer.SendReliable(userInfo.msg));
        OwnedMsg chat;
        chat.msg.WriteBits(CRM_GAME, 8);
        chat.msg.WriteBits(GAME_RELIABLE_MESSAGE_CHAT, 8);
        chat.msg.WriteString("ignored");
        chat.msg.WriteString(std::string(45, 't').c_str());
        EXPECT_TRUE(peer.SendReliable(chat.msg));
    }

    void SendCommandNumbersAtTheEnds() {
        for (const int64_t last : {int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{-1}}) {
            peer.SendUnreliable([&](zkBitMsg& m) {
                m.WriteBits(CUM_USERCMD, 8);
                m.WriteBits(0, -16);
                m.WriteBits(static_cast<int>(last), 32);
                m.WriteBits(3, 8);
                const userCommand_t cmd{};
                for (int i = 0; i < 3; i++) {
                    WriteUsercmdDelta(m, cmd, i == 0 ? nullptr : &cmd);
                }
            });
            peer.Exchange(1);
        }
    }

    servertest::ProtocolPeer peer;
    int serverPort = 0;
};

int PrintedChecksum(const std::string& output) {
    textpattern::groups_t found;
    return textpattern::Search(output, "server data checksum 0x([0-9a-f]+)", found)
               ? static_cast<int>(std::stoul(found[1], nullptr, 16))
               : 0;
}

// The port the server answered a client's connect on, the first time it did.
int FirstConnectedPort(const std::string& output) {
    textpattern::groups_t found;
    return textpattern::Search(output, "sending connect response to [^:\\n]+:([0-9]+)", found)
               ? std::stoi(found[1])
               : 0;
}

// How many ports of the host the server sent a connect response (a port that asked twice counts once).
size_t PortsAdmittedFrom(const std::string& output, const std::string& host) {
    const std::string prefix = "sending connect response to " + host + ":";
    std::set<std::string> ports;
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
        const size_t digits = at + prefix.size();
        ports.insert(output.substr(digits, output.find_first_not_of("0123456789", digits) - digits));
    }
    return ports.size();
}

TEST_F(NetworkHostilePeerProcessTest, AHostilePeerHurtsNoOtherPlayer) {
    EngineProcess server;
    server.LeaveOutLoadingPauses();
    serverPort = servertest::StartGameServer(server,
                                             {"+set", "developer", "1", "+set", "si_maxPlayers", "8", "+set",
                                              "net_serverRemoteConsolePassword", RCON_PASSWORD},
                                             "arena");
    ASSERT_NE(serverPort, 0) << "the server never spawned\n" << server.CurrentOutput();
    Sys_StringToNetAddress(("127.0.0.1:" + std::to_string(serverPort)).c_str(), peer.server, false);
    servertest::FrameCounter counter(server);

    EngineProcess victim;
    victim.LeaveOutLoadingPauses();
    servertest::StartGameClient(victim, serverPort);
    ASSERT_TRUE(counter.WaitFor(victim, "received first snapshot", 1, JOIN_FRAMES))
        << victim.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
    const int victimPort = FirstConnectedPort(server.CurrentOutput());
    ASSERT_NE(victimPort, 0) << server.CurrentOutput();
    textpattern::groups_t connected;
    ASSERT_TRUE(textpattern::Search(server.CurrentOutput(), "client ([0-9]+) connected\\.", connected));
    const int victimSlot = std::stoi(connected[1]);
    // Printed at the spawn, after the line the test waited for: surely there once the player plays.
    peer.checksum = PrintedChecksum(server.CurrentOutput());
    ASSERT_TRUE(peer.Join(PEER_CLIENT_ID)) << server.CurrentOutput();

    auto victimKeepsItsSnapshots = [&](const char* after) {
        const int snapshots = victim.CountInOutput(SNAPSHOT_LINE);
        EXPECT_TRUE(counter.WaitForEach(victim, SNAPSHOT_LINE, snapshots + SNAPSHOTS_AFTER_ATTACK, JOIN_FRAMES))
            << "the player's snapshots go on after " << after << "\n"
            << victim.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
    };
    // Sequences a few seconds to a few minutes of the player's packets ahead.
    for (const int sequence : {2000, 4000, 8000, 12000, 16000}) {
        ForgeFor(zkAsyncClient::DrawClientId(victimPort), sequence);
    }
    victimKeepsItsSnapshots("the forged packets");
    FloodConnects();
    GuessRconFromManyHosts();
    SendChatUnderALongName();
    victimKeepsItsSnapshots("the long chat line");
    SendCommandNumbersAtTheEnds();
    EXPECT_TRUE(peer.Exchange()) << "the peer itself is still served";

    EngineProcess late;
    late.LeaveOutLoadingPauses();
    servertest::StartGameClient(late, serverPort);
    EXPECT_TRUE(counter.WaitFor(late, "received first snapshot", 1, JOIN_FRAMES))
        << "a later player finds a slot\n" << late.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();

    // The right password after the flood: the remote console answers again.
    bool answered = false;
    for (int attempt = 0; attempt < 10 && !answered; attempt++) {
        peer.SendOOB(peer.port, "rcon", [](zkBitMsg& m) {
            m.WriteString(RCON_PASSWORD);
            m.WriteString("echo remote hello");
        });
        OwnedMsg answer;
        answered = peer.AwaitOOB(peer.port, "print", answer, 5);
        peer.Exchange(1);
    }
    EXPECT_TRUE(answered);

    late.Send("disconnect\nquit\n");
    victim.Send("disconnect\nquit\n");
    const EngineRun lateRun = late.Stop();
    const EngineRun victimRun = victim.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();

    EXPECT_EQ(victimRun.exitCode, 0) << victimRun.output;
    EXPECT_EQ(lateRun.exitCode, 0) << lateRun.output;
    EXPECT_EQ(serverRun.exitCode, 0) << serverRun.output;
    for (const EngineRun* client : {&victimRun, &lateRun}) {
        EXPECT_EQ(client->output.find("Unknown server->client reliable message"), std::string::npos) << client->output;
    }
    // The flood's slots time out; the players' never do.
    for (const int slot : {victimSlot, peer.slot}) {
        EXPECT_FALSE(HasLine(serverRun.output, "client " + std::to_string(slot) + " timed out")) << serverRun.output;
    }
    EXPECT_LE(PortsAdmittedFrom(serverRun.output, FLOOD_HOST),
              static_cast<size_t>(zkAsyncServer::MAX_UNANSWERED_SLOTS_PER_HOST))
        << "one host gets a few slots that never answer\n" << serverRun.output;
    EXPECT_EQ(serverRun.output.find("runtime error"), std::string::npos) << serverRun.output;
    EXPECT_LT(CountLinesStartingWith(serverRun.output, "bad rcon password from "),
              zkAsyncServer::MAX_FAILED_RCON_PER_SECOND)
        << "guesses from many hosts are checked a few a second";
    EXPECT_EQ(CountLinesStartingWith(serverRun.output, "bad rcon passwords from many hosts"), 1) << serverRun.output;
}

}  // namespace
