// Eight headless engine programs started together join one dedicated server
// on 127.0.0.1: every one reaches the game and keeps receiving snapshots
// while the others play, the server lists all eight with their own slots
// and drops none of them, and each leaves only when told to.
//
// Every wait lasts as long as the programs go on: the server while it loads,
// the clients while any that has not joined yet takes a new step of its join,
// the play while any client short of its snapshots receives one more, the
// leaving while the server tells one more client disconnected. Only a stretch
// without any of that ends a wait, however slowly a loaded machine runs the
// nine programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int CLIENTS = 8;
// About ten seconds of snapshots for every client with all eight in the game.
constexpr int SNAPSHOTS_TOGETHER = 200;
// The longest stretch in which a wait sees no progress: a server or a client loading a map prints its steps,
// and a client in the game receives a snapshot every 50 ms of the server's time.
constexpr auto STALL = std::chrono::seconds(60);
// The longest any of the programs may run at all, a backstop behind the stall rule.
constexpr int RUN_SECONDS = 900;
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";

using clients_t = std::array<std::unique_ptr<EngineProcess>, CLIENTS>;

bool Joined(const EngineProcess& client) { return client.CountInOutput("received first snapshot") > 0; }

// Waits until every client is in the game, while one that is not yet goes on with its join: it prints lines it has
// not printed before (the steps of the handshake, its map load), not only its resent requests and keep-alives.
bool WaitForAllJoined(const clients_t& clients) {
    std::vector<servertest::DistinctLines> printed;
    for (const auto& client : clients) {
        printed.emplace_back(*client);
    }
    return servertest::WaitWhileProgressing(
        [&] {
            std::vector<long long> progress;
            for (int i = 0; i < CLIENTS; i++) {
                progress.push_back(Joined(*clients[i]) ? -1 : printed[i].Count());
            }
            return progress;
        },
        [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& client) { return Joined(*client); });
        },
        STALL);
}

// Waits until every client holds its target count of snapshot lines, while one short of it receives more.
bool WaitForSnapshots(const clients_t& clients, const std::array<int, CLIENTS>& targets) {
    const auto reached = [&] {
        std::vector<long long> counts;
        for (int i = 0; i < CLIENTS; i++) {
            counts.push_back(std::min(clients[i]->CountInOutput(SNAPSHOT_LINE), targets[i]));
        }
        return counts;
    };
    return servertest::WaitWhileProgressing(
        reached,
        [&] { return reached() == std::vector<long long>(targets.begin(), targets.end()); }, STALL);
}

TEST(NetworkEightClientsProcessTest, EightClientsJoinOneDedicatedServerAndNoneIsDropped) {
    EngineProcess server;
    servertest::LaunchGameServer(server, {"+set", "si_maxPlayers", "8"}, "arena", RUN_SECONDS);
    const int port = servertest::WaitForSpawnedPortWhileLoading(server, STALL);
    ASSERT_NE(port, 0) << server.CurrentOutput();

    clients_t clients;
    for (auto& client : clients) {
        client = std::make_unique<EngineProcess>();
        servertest::StartGameClient(*client, port, RUN_SECONDS);
    }
    if (!WaitForAllJoined(clients)) {
        for (int i = 0; i < CLIENTS; i++) {
            EXPECT_TRUE(Joined(*clients[i])) << "client " << i << ":\n" << clients[i]->CurrentOutput();
        }
        FAIL() << "server:\n" << server.CurrentOutput();
    }
    // Counted from the moment the last one is in: each keeps its game while all eight play.
    std::array<int, CLIENTS> targets{};
    for (int i = 0; i < CLIENTS; i++) {
        targets[i] = clients[i]->CountInOutput(SNAPSHOT_LINE) + SNAPSHOTS_TOGETHER;
    }
    if (!WaitForSnapshots(clients, targets)) {
        for (int i = 0; i < CLIENTS; i++) {
            EXPECT_GE(clients[i]->CountInOutput(SNAPSHOT_LINE), targets[i])
                << "client " << i << " stopped receiving snapshots:\n" << clients[i]->CurrentOutput();
        }
    }
    const servertest::serverStats_t stats = servertest::RequestServerStats(server, servertest::REPORT_SECONDS);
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
    const bool allLeft = servertest::WaitWhileProgressing(
        [&] { return std::vector<long long>{server.CountInOutput(" disconnected")}; },
        [&] { return server.CountInOutput(" disconnected") >= CLIENTS; }, STALL);
    EXPECT_TRUE(allLeft) << server.CurrentOutput();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();

    for (int i = 0; i < CLIENTS; i++) {
        EXPECT_TRUE(processoutput::EndedCleanly(runs[i])) << "client " << i;
    }
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    for (const char* drop : {"timed out", "was dropped", "was kicked", "reconnect rejected"}) {
        EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
    }
    EXPECT_EQ(CountLinesStartingWith(serverRun.output, "sending connect response to"), CLIENTS)
        << "each client connects once";
}

}  // namespace
