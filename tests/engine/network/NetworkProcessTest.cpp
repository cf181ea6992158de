// The engine program as a dedicated server with the real game module and
// data set, talked to by a scripted UDP peer: information, challenge,
// connection, the game's initialisation and snapshots, a game message only
// the server may send (ignored), the remote console, a disconnect that
// leaves a zombie freed after five seconds, and "quit".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "game/net/NetworkState.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

class NetworkProcessTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetString("net_ip", "127.0.0.1");
        ASSERT_TRUE(peer.InitForPort(-1));
        engine.InstallModule(enginetest::GameModule(), "game_x64.so");
        std::filesystem::remove_all(std::filesystem::path(engine.Root()) / "base");
        engine.LeaveOutLoadingPauses();
    }
    void TearDown() override {
        peer.Close();
        FrameworkTest::TearDown();
    }

    void SendOOB(const char* name, const std::function<void(zkBitMsg&)>& fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(-1, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        peer.SendPacket(server, msg.msg.GetReadData(), msg.msg.GetSize());
    }

    // Waits for an out-of-band answer of the name; its fields follow in `out`.
    bool AwaitOOB(const char* name, OwnedMsg& out, int seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        std::vector<char> buffer(16384);
        while (Clock::now() < deadline) {
            netAdr from{};
            int size = 0;
            if (!peer.GetPacketBlocking(from, buffer.data(), size, 16384, 100)) {
                continue;
            }
            const std::string datagram(buffer.data(), static_cast<size_t>(size));
            bool isSequenced = false;
            if (TakeOutOfBand(datagram, name, out, &isSequenced)) {
                return true;
            }
            if (isSequenced) {
                sequenced.push_back(datagram);
            }
        }
        return false;
    }

    // The client's unreliable message with nothing in it: what it has acknowledged, through the channel.
    void SendEmptyMessage(int initId) {
        OwnedMsg out;
        out.msg.WriteBits(serverSequence, 32);
        out.msg.WriteBits(initId, 32);
        out.msg.WriteBits(snapshotSequence, 32);
        out.msg.WriteBits(CUM_EMPTY, 8);
        channel.SendMessage(peer, Now(), out.msg);
    }

    // Sends the client's unreliable message and collects the server's
    // unreliable kinds until one of `kinds` arrives.
    bool AwaitUnreliable(const std::vector<int>& kinds, int initId, int seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        std::vector<char> buffer(16384);
        while (Clock::now() < deadline) {
            SendEmptyMessage(initId);
            netAdr from{};
            int size = 0;
            while (peer.GetPacketBlocking(from, buffer.data(), size, 16384, 20)) {
                OwnedMsg in(std::string(buffer.data(), static_cast<size_t>(size)));
                const int id = in.msg.ReadBits(-16);
                if (id == -1) {
                    continue;
                }
                EXPECT_EQ(id, serverId) << "server packets carry the server identifier";
                int sequence = 0;
                if (!channel.Process(from, Now(), in.msg, sequence)) {
                    continue;
                }
                serverSequence = sequence;
                OwnedMsg reliable;
                while (channel.GetReliableMessage(reliable.msg)) {
                    reliableKinds.push_back(reliable.msg.ReadBits(8));
                }
                in.msg.ReadBits(32);
                const int got = in.msg.ReadBits(8);
                if (got == SUM_SNAPSHOT) {
                    snapshotSequence = in.msg.ReadBits(32);
                }
                if (std::find(kinds.begin(), kinds.end(), got) != kinds.end()) {
                    return true;
                }
            }
        }
        return false;
    }

    int PrintedChecksum() const {
        const std::string output = engine.CurrentOutput();
        const std::string marker = "server data checksum 0x";
        const size_t at = output.find(marker);
        return at == std::string::npos ? 0 : static_cast<int>(std::stoul(output.substr(at + marker.size()), nullptr, 16));
    }

    int Now() const {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    EngineProcess engine;
    zkPort peer;
    netAdr server{};
    zkMsgChannel channel;
    int serverSequence = 0;
    int serverId = -1;
    int snapshotSequence = 0;
    std::vector<int> reliableKinds;
    std::vector<std::string> sequenced;
    Clock::time_point start = Clock::now();
};

TEST_F(NetworkProcessTest, ADedicatedServerServesAScriptedPeer) {
    std::vector<std::string> notes;
    engine.Start({"+set", "fs_basepath", enginetest::DataSetDir(), "+set", "net_serverDedicated", "1", "+set",
                  "net_port", std::to_string(servertest::ANY_PORT), "+set", "net_serverRemoteConsolePassword",
                  "letmein", "+set", "developer", "1", "+spawnServer", "demo"},
                 120);
    const int serverPort = servertest::WaitForSpawnedPort(engine, 120);
    ASSERT_NE(serverPort, 0) << engine.Stop().output;
    Sys_StringToNetAddress(("127.0.0.1:" + std::to_string(serverPort)).c_str(), server, false);
    const auto script = [&]() -> std::string {
        OwnedMsg info;
        SendOOB("getInfo", [](zkBitMsg& m) { m.WriteBits(4242, 32); });
        if (!AwaitOOB("infoResponse", info)) {
            notes.push_back("no infoResponse");
            return "quit\n";
        }
        EXPECT_EQ(info.msg.ReadBits(32), 4242);
        EXPECT_EQ(info.msg.ReadBits(32), ASYNC_PROTOCOL_VERSION);

        OwnedMsg challenge;
        SendOOB("challenge", [](zkBitMsg& m) { m.WriteBits(77, 32); });
        if (!AwaitOOB("challengeResponse", challenge)) {
            notes.push_back("no challengeResponse");
            return "quit\n";
        }
        const int challengeValue = challenge.msg.ReadBits(32);
        serverId = challenge.msg.ReadBits(-16);

        // A client with other declarations is refused; the right
        // checksum is the one the server printed at spawn.
        OwnedMsg refused;
        const int checksum = PrintedChecksum();
        SendOOB("connect", [&](zkBitMsg& m) {
            WriteConnect(m, challengeValue, 77, "peer-guid", "", ASYNC_PROTOCOL_VERSION, checksum + 1);
        });
        EXPECT_TRUE(AwaitOOB("print", refused));
        EXPECT_EQ(refused.msg.ReadBits(32), OOB_PRINT_MISC);

        // A pure server admits clients once its game has run a frame: until
        // then the connect is refused as "not now" and the peer asks again.
        OwnedMsg connect;
        bool connected = false;
        for (int attempt = 0; attempt < 10 && !connected; attempt++) {
            SendOOB("connect", [&](zkBitMsg& m) {
                WriteConnect(m, challengeValue, 77, "peer-guid", "", ASYNC_PROTOCOL_VERSION, checksum);
            });
            connected = AwaitOOB("connectResponse", connect, 2);
        }
        if (!connected) {
            notes.push_back("no connectResponse");
            return "quit\n";
        }
        EXPECT_EQ(connect.msg.ReadBits(32), 0) << "slot";
        const int gameInitId = connect.msg.ReadBits(32);
        channel.Init(server, 77);

        // The server's first packets are empties until the client's first
        // message enters it into the running game, snapshots after that.
        // An old game initialisation then brings the game-init message
        // again, and the client enters once more.
        EXPECT_TRUE(AwaitUnreliable({SUM_EMPTY, SUM_SNAPSHOT}, gameInitId)) << "the server's first packets";
        EXPECT_TRUE(AwaitUnreliable({SUM_GAMEINIT}, gameInitId + 1)) << "game-init";
        EXPECT_TRUE(AwaitUnreliable({SUM_SNAPSHOT}, gameInitId)) << "snapshots from the game";
        EXPECT_NE(std::find(reliableKinds.begin(), reliableKinds.end(), SRM_ENTER_GAME), reliableKinds.end());

        // A game message only the server sends, from the client: the
        // server takes it, ignores it and serves on.
        OwnedMsg special;
        special.msg.WriteBits(CRM_GAME, 8);
        special.msg.WriteBits(GAME_RELIABLE_MESSAGE_SPECIAL, 8);
        channel.SendReliableMessage(special.msg);
        for (int tries = 0; tries < 50 && channel.GetUnacknowledgedCount() > 0; tries++) {
            AwaitUnreliable({SUM_SNAPSHOT}, gameInitId);
        }
        EXPECT_EQ(channel.GetUnacknowledgedCount(), 0) << "the server took the message";
        EXPECT_TRUE(AwaitUnreliable({SUM_SNAPSHOT}, gameInitId)) << "snapshots after the message";

        OwnedMsg rcon;
        SendOOB("rcon", [](zkBitMsg& m) {
            m.WriteString("LetMeIn");
            m.WriteString("echo remote hello");
        });
        EXPECT_TRUE(AwaitOOB("print", rcon));
        EXPECT_EQ(rcon.msg.ReadBits(32), OOB_PRINT_RCON);
        char text[1024];
        rcon.msg.ReadString(text, sizeof(text));
        EXPECT_EQ(std::string(text).rfind("remote hello", 0), 0u) << text;

        // Disconnect: the slot is a zombie (packets still go to its
        // channel) until the time-out frees it.
        OwnedMsg bye;
        bye.msg.WriteBits(CRM_DISCONNECT, 8);
        bye.msg.WriteString("disconnect");
        channel.SendReliableMessage(bye.msg);
        const auto dropped = Clock::now();
        OwnedMsg disconnect;
        bool toldEarly = false;
        bool told = false;
        while (!told && Clock::now() - dropped < std::chrono::seconds(20)) {
            SendEmptyMessage(gameInitId);
            OwnedMsg answer;
            told = AwaitOOB("disconnect", answer, 1);
            toldEarly = toldEarly || (told && Clock::now() - dropped < std::chrono::seconds(4));
        }
        EXPECT_TRUE(told) << "the zombie is freed";
        EXPECT_FALSE(toldEarly) << "not before the zombie time-out";
        return "quit\n";
    };
    engine.Send(script());
    const EngineRun run = engine.Stop();
    EXPECT_TRUE(notes.empty()) << (notes.empty() ? "" : notes.front()) << "\n" << run.output;
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Server spawned on port " + std::to_string(serverPort) + ".")) << run.output;
    EXPECT_NE(run.output.find("client 0 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unknown client->server reliable message: 5"), std::string::npos) << run.output;
}

}  // namespace
