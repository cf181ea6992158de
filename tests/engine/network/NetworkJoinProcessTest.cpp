// Two engine programs on 127.0.0.1: a dedicated server on the demo map and a
// client started with "+connect". The client reaches the game, the server
// sees its user commands advance and its ping stay low while snapshots flow
// for 300 of its frames, "disconnect" frees the slot, and both programs end
// with 0; without any sound device both start and join all the same.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/network/NetworkProtocol.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest the server and the client may run: they stop only when a run stalls.
constexpr int SERVER_SECONDS = 150;
constexpr int CLIENT_SECONDS = 90;
// The join test waits for the client's play for as long as the server sees its frames advance: a run whose
// newest frame stays the same this long has stalled.
constexpr auto STALL = std::chrono::seconds(20);

struct playerInfo_t {
    int clientNum;
    int ping;
};

class NetworkJoinProcessTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetString("net_ip", "127.0.0.1");
        ASSERT_TRUE(peer.InitForPort(-1));
        for (EngineProcess* engine : {&serverEngine, &clientEngine}) {
            engine->InstallModule(enginetest::GameModule(), "game_x64.so");
            std::filesystem::remove_all(std::filesystem::path(engine->Root()) / "base");
            engine->LeaveOutLoadingPauses();
        }
    }
    void TearDown() override {
        peer.Close();
        FrameworkTest::TearDown();
    }

    // Starts the dedicated server on a port the system gives it, with the settings; the port, 0 when the server
    // named none.
    int StartServer(const std::vector<std::string>& settings) {
        std::vector<std::string> arguments = {"+set", "fs_basepath", enginetest::DataSetDir(), "+set",
                                              "net_serverDedicated", "1", "+set", "net_port",
                                              std::to_string(servertest::ANY_PORT)};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        arguments.insert(arguments.end(), {"+spawnServer", "demo"});
        serverEngine.Start(arguments, SERVER_SECONDS);
        const int port = servertest::WaitForSpawnedPort(serverEngine, SERVER_SECONDS);
        Sys_StringToNetAddress(("127.0.0.1:" + std::to_string(port)).c_str(), server, false);
        return port;
    }

    // The players the server lists in its answer to "getInfo"; false when
    // it did not answer.
    bool QueryPlayers(std::vector<playerInfo_t>& players) {
        OwnedMsg request;
        request.msg.WriteBits(-1, -16);
        request.msg.WriteString("getInfo");
        request.msg.WriteBits(99, 32);
        peer.SendPacket(server, request.msg.GetReadData(), request.msg.GetSize());
        std::vector<char> buffer(16384);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline) {
            netAdr from{};
            int size = 0;
            if (!peer.GetPacketBlocking(from, buffer.data(), size, 16384, 100)) {
                continue;
            }
            OwnedMsg answer(std::string(buffer.data(), static_cast<size_t>(size)));
            char name[64];
            if (answer.msg.ReadBits(-16) != -1 || answer.msg.ReadString(name, sizeof(name)) <= 0 ||
                std::string(name) != "infoResponse") {
                continue;
            }
            answer.msg.ReadBits(32);
            answer.msg.ReadBits(32);
            zkDict info;
            answer.msg.ReadDictDelta(info, nullptr);
            players.clear();
            while (answer.msg.GetRemainingReadBits() >= 8) {
                const int number = answer.msg.ReadBits(8);
                if (number >= MAX_ASYNC_CLIENTS) {
                    break;
                }
                const int ping = answer.msg.ReadBits(-16);
                answer.msg.ReadBits(32);
                char nickname[32];
                answer.msg.ReadString(nickname, sizeof(nickname));
                players.push_back({number, ping});
            }
            return true;
        }
        return false;
    }

    EngineProcess serverEngine;
    EngineProcess clientEngine;
    zkPort peer;
    netAdr server{};
};

// The frames of "received user command for client 0" lines, in order.
std::vector<int> ReceivedCommandFrames(const std::string& output) {
    std::vector<int> frames;
    for (const textpattern::groups_t& line : textpattern::FindAll(
             output, "received user command for client 0, gameInitId = -?[0-9]+, gameFrame, ([0-9]+)")) {
        frames.push_back(std::stoi(line[1]));
    }
    return frames;
}

// What the join test waits for before the client leaves: 100 snapshots received, 300 frames of its user
// commands seen by the server (about five seconds at 16 ms a frame) and ten polls listing it.
bool EnoughPlayed(const std::string& clientOutput, const std::vector<int>& frames, int connectedPolls) {
    return CountLinesStartingWith(clientOutput, "received snapshot, gameInitId") >= 100 && frames.size() > 100 &&
           frames.back() - frames.front() > 300 && connectedPolls >= 10;
}

TEST_F(NetworkJoinProcessTest, AClientJoinsADedicatedServerAndLeaves) {
    const int port = StartServer({"+set", "net_verbose", "2"});
    ASSERT_NE(port, 0) << serverEngine.Stop().output;
    int lowestPing = 9999;
    int connectedPolls = 0;
    bool slotFreed = false;
    const EngineRun clientRun = clientEngine.RunScripted(
        {"+set", "fs_basepath", enginetest::DataSetDir(), "+set", "com_skipRenderer", "1", "+set", "net_verbose",
         "2", "+connect", "127.0.0.1:" + std::to_string(port)},
        "received first snapshot",
        [&]() -> std::string {
            // In the game until enough has flowed both ways, counted in the server's frames of the client's
            // commands, however slowly a loaded machine runs the two programs; the clock only tells a stall.
            int newestFrame = -1;
            auto advanced = Clock::now();
            for (;;) {
                const std::vector<int> frames = ReceivedCommandFrames(serverEngine.CurrentOutput());
                if (EnoughPlayed(clientEngine.CurrentOutput(), frames, connectedPolls)) {
                    break;
                }
                if (!frames.empty() && frames.back() != newestFrame) {
                    newestFrame = frames.back();
                    advanced = Clock::now();
                } else if (Clock::now() - advanced > STALL) {
                    break;
                }
                std::vector<playerInfo_t> players;
                if (QueryPlayers(players) && players.size() == 1) {
                    connectedPolls++;
                    lowestPing = std::min(lowestPing, players[0].ping);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            return "disconnect\nquit\n";
        },
        CLIENT_SECONDS);
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!slotFreed && Clock::now() < until) {
        std::vector<playerInfo_t> players;
        slotFreed = QueryPlayers(players) && players.empty();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    serverEngine.Send("quit\n");
    const EngineRun serverRun = serverEngine.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(clientRun));
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    EXPECT_NE(clientRun.output.find("received connect response from"), std::string::npos) << clientRun.output;
    EXPECT_GE(CountLinesStartingWith(clientRun.output, "received snapshot, gameInitId"), 100)
        << "snapshots while in the game";
    const std::vector<int> frames = ReceivedCommandFrames(serverRun.output);
    ASSERT_GT(frames.size(), 100u) << serverRun.output.substr(0, 4000);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << "the client's frames only advance";
    EXPECT_GT(frames.back() - frames.front(), 300) << "about five seconds of 16 ms frames";
    EXPECT_GE(connectedPolls, 10) << "listed while in the game";
    EXPECT_LT(lowestPing, 100);
    EXPECT_TRUE(slotFreed) << "disconnect frees the slot";
}

// OpenAL given a driver that does not exist: no sound device at all. A
// dedicated server, even told to make sound, starts without opening one,
// and a client told to make none joins it (the server's reset of the cheat
// settings does not turn its sound on); both end with 0.
TEST_F(NetworkJoinProcessTest, WithoutASoundDeviceAServerStartsAndAClientJoins) {
    for (EngineProcess* engine : {&serverEngine, &clientEngine}) {
        engine->SetVariable("ALSOFT_DRIVERS", "no-such-driver");
    }
    const int port = StartServer({"+set", "s_noSound", "0"});
    ASSERT_NE(port, 0) << serverEngine.Stop().output;
    const EngineRun clientRun = clientEngine.RunScripted(
        {"+set", "fs_basepath", enginetest::DataSetDir(), "+set", "com_skipRenderer", "1", "+set", "net_verbose",
         "1", "+connect", "127.0.0.1:" + std::to_string(port)},
        "received first snapshot", [] { return std::string("disconnect\nquit\n"); }, CLIENT_SECONDS);
    serverEngine.Send("quit\n");
    const EngineRun serverRun = serverEngine.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(clientRun));
    EXPECT_NE(clientRun.output.find("received first snapshot"), std::string::npos) << clientRun.output;
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    EXPECT_EQ(serverRun.output.find("Setup OpenAL device"), std::string::npos) << serverRun.output;
}

}  // namespace
