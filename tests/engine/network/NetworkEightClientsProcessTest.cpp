// Eight headless engine programs started together join one dedicated server
// on 127.0.0.1: every one reaches the game and keeps receiving snapshots
// while the others play, the server lists all eight with their own slots
// and drops none of them, and each leaves only when told to.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "tests/engine/network/ServerProcessSupport.h"

namespace {

constexpr int CLIENTS = 8;
// About ten seconds of snapshots for every client with all eight in the game.
constexpr int SNAPSHOTS_TOGETHER = 200;
constexpr int START_SECONDS = 240;

TEST(NetworkEightClientsProcessTest, EightClientsJoinOneDedicatedServerAndNoneIsDropped) {
    EngineProcess server;
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.Start(servertest::DedicatedServerArguments(servertest::ANY_PORT, {"+set", "si_maxPlayers", "8"}, "arena"),
                 600);
    const int port = servertest::WaitForSpawnedPort(server, START_SECONDS);
    ASSERT_NE(port, 0) << server.CurrentOutput();

    std::array<std::unique_ptr<EngineProcess>, CLIENTS> clients;
    for (auto& client : clients) {
        client = std::make_unique<EngineProcess>();
        client->InstallModule(enginetest::GameModule(), "game_x64.so");
        client->Start(servertest::ClientArguments(port), 600);
    }
    for (int i = 0; i < CLIENTS; i++) {
        ASSERT_TRUE(clients[i]->WaitForOutput("received first snapshot", START_SECONDS))
            << "client " << i << ":\n" << clients[i]->CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
    }
    // Counted from the moment the last one is in: each keeps its game while all eight play.
    std::array<int, CLIENTS> inGame{};
    for (int i = 0; i < CLIENTS; i++) {
        inGame[i] = clients[i]->CountInOutput("received snapshot, gameInitId");
    }
    for (int i = 0; i < CLIENTS; i++) {
        EXPECT_TRUE(clients[i]->WaitForOutput("received snapshot, gameInitId", START_SECONDS,
                                              inGame[i] + SNAPSHOTS_TOGETHER))
            << "client " << i << " stopped receiving snapshots:\n" << clients[i]->CurrentOutput();
    }
    const servertest::serverStats_t stats = servertest::RequestServerStats(server, 60);
    std::set<int> slots;
    for (const servertest::playerStats_t& player : stats.players) {
        EXPECT_FALSE(player.artificial);
        EXPECT_GT(player.outBytesPerSecond, 0) << "client " << player.clientNum << " gets snapshots";
        slots.insert(player.clientNum);
    }
    EXPECT_EQ(slots.size(), static_cast<size_t>(CLIENTS)) << server.CurrentOutput();

    for (auto& client : clients) {
        client->Send("disconnect\nquit\n");
    }
    std::array<EngineRun, CLIENTS> runs;
    for (int i = 0; i < CLIENTS; i++) {
        runs[i] = clients[i]->Stop();
    }
    EXPECT_TRUE(server.WaitForOutput(" disconnected", 60, CLIENTS)) << server.CurrentOutput();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();

    for (int i = 0; i < CLIENTS; i++) {
        EXPECT_FALSE(runs[i].timedOut) << "client " << i;
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i << ":\n" << runs[i].output;
    }
    EXPECT_FALSE(serverRun.timedOut);
    EXPECT_EQ(serverRun.exitCode, 0) << serverRun.output;
    for (const char* drop : {"timed out", "was dropped", "was kicked", "reconnect rejected"}) {
        EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
    }
    EXPECT_EQ(CountLinesStartingWith(serverRun.output, "sending connect response to"), CLIENTS)
        << "each client connects once";
}

}  // namespace
