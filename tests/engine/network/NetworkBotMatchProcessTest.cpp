// A dedicated server on the arena with eight artificial players, and one
// real client that joins, leaves and joins again while they play. The bots
// keep their slots through it all, fight and score; the client gets a slot
// of its own both times; nobody is dropped for any reason but leaving; the
// server's report of its frame time and each client's bytes per second is
// printed.
//
// The match lasts five minutes of game time, not a full match, and the
// server plays it faster than the clock ("timescale"): as fast as its frames
// allow, up to four times. Its time-outs keep clock time, so the client is
// held to the same silences as at normal speed.

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "tests/engine/network/ServerProcessSupport.h"

namespace {

constexpr int BOTS = 8;
constexpr int START_SECONDS = 240;
// Five minutes of 16 ms game frames in all, counted by the server's reports.
constexpr int MATCH_FRAMES = 5 * 60 * 1000 / 16;
constexpr const char* SERVER_TIMESCALE = "4";
// Deaths between two reports once the client has gone.
constexpr int FRAGS_PER_REPORT = 5;
// Snapshots the client takes in each of its two visits (a few seconds).
constexpr int SNAPSHOTS_PER_VISIT = 100;

void PrintReport(const char* when, const servertest::serverStats_t& stats) {
    std::cout << "serverStats " << when << ": " << stats.frames << " frames, average " << stats.averageFrameMs
              << " ms, longest " << stats.longestFrameMs << " ms\n";
    for (const servertest::playerStats_t& p : stats.players) {
        std::cout << "  client " << p.clientNum << " " << p.name << (p.artificial ? " (artificial)" : "")
                  << " score " << p.score << ", out " << p.outBytesPerSecond << " B/s\n";
    }
}

std::map<int, int> BotScores(const servertest::serverStats_t& stats) {
    std::map<int, int> scores;
    for (const servertest::playerStats_t& p : stats.players) {
        if (p.artificial) {
            scores[p.clientNum] = p.score;
        }
    }
    return scores;
}

TEST(NetworkBotMatchProcessTest, EightBotsScoreWhileAClientJoinsLeavesAndJoinsAgain) {
    const int port = servertest::FreeUdpPort();
    ASSERT_NE(port, 0);
    EngineProcess server;
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    // Artificial players are a cheat of the developer's; the frag limit is out of reach within the five minutes.
    server.Start(servertest::DedicatedServerArguments(
                     port,
                     {"+set", "si_maxPlayers", "9", "+set", "net_allowCheats", "1", "+set", "developer", "1", "+set",
                      "si_fragLimit", "100", "+set", "si_timeLimit", "0", "+set", "g_countDown", "4", "+set",
                      "timescale", SERVER_TIMESCALE},
                     "arena"),
                 600);
    ASSERT_TRUE(server.WaitForOutput(servertest::ServerSpawnedLine(port), START_SECONDS)) << server.CurrentOutput();
    for (int i = 0; i < BOTS; i++) {
        server.Send("spawnArtificialPlayer\n");
    }
    const servertest::serverStats_t first = servertest::RequestServerStats(server, 60);
    ASSERT_EQ(BotScores(first).size(), static_cast<size_t>(BOTS)) << server.CurrentOutput();
    int frames = 0;

    EngineProcess client;
    client.InstallModule(enginetest::GameModule(), "game_x64.so");
    client.Start(servertest::ClientArguments(port), 600);
    for (int visit = 1; visit <= 2; visit++) {
        ASSERT_TRUE(client.WaitForOutput("received first snapshot", START_SECONDS, visit))
            << client.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
        const int before = client.CountInOutput("received snapshot, gameInitId");
        ASSERT_TRUE(client.WaitForOutput("received snapshot, gameInitId", START_SECONDS, before + SNAPSHOTS_PER_VISIT))
            << client.CurrentOutput();
        const servertest::serverStats_t visiting = servertest::RequestServerStats(server, 60);
        PrintReport(visit == 1 ? "first visit" : "second visit", visiting);
        frames += visiting.frames;
        EXPECT_EQ(BotScores(visiting).size(), static_cast<size_t>(BOTS)) << "the client took no bot's slot";
        ASSERT_EQ(visiting.players.size(), static_cast<size_t>(BOTS + 1)) << server.CurrentOutput();
        EXPECT_GT(visiting.players.back().outBytesPerSecond, 0) << "the client gets its snapshots";
        EXPECT_FALSE(visiting.players.back().artificial);
        if (visit == 1) {
            client.Send("disconnect\n");
            ASSERT_TRUE(server.WaitForOutput(" disconnected", 60)) << server.CurrentOutput();
            client.Send("connect 127.0.0.1:" + std::to_string(port) + "\n");
        }
    }
    client.Send("disconnect\nquit\n");
    const EngineRun clientRun = client.Stop();

    // The rest of the five minutes, reported every few frags.
    servertest::serverStats_t last;
    while (frames < MATCH_FRAMES) {
        const int frags = server.CountInOutput(" was killed by ");
        ASSERT_TRUE(server.WaitForOutput(" was killed by ", START_SECONDS, frags + FRAGS_PER_REPORT))
            << "the bots stopped fighting\n" << server.CurrentOutput();
        last = servertest::RequestServerStats(server, 60);
        ASSERT_GE(last.frames, 0) << server.CurrentOutput();
        frames += last.frames;
    }
    PrintReport("at the end", last);
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();

    EXPECT_FALSE(clientRun.timedOut);
    EXPECT_EQ(clientRun.exitCode, 0) << clientRun.output;
    EXPECT_FALSE(serverRun.timedOut);
    EXPECT_EQ(serverRun.exitCode, 0) << serverRun.output;
    EXPECT_EQ(BotScores(last).size(), static_cast<size_t>(BOTS)) << "every bot played on";
    int scoringBots = 0;
    for (const auto& [clientNum, score] : BotScores(last)) {
        scoringBots += score != BotScores(first).at(clientNum) ? 1 : 0;
    }
    EXPECT_GE(scoringBots, 2) << "bots fragged each other";
    EXPECT_EQ(CountLinesStartingWith(serverRun.output, "sending connect response to"), 2) << "one per visit";
    for (const char* drop : {"timed out", "was dropped", "was kicked"}) {
        EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
    }
    EXPECT_EQ(serverRun.output.find("ERROR"), std::string::npos) << serverRun.output;
}

}  // namespace
