// A dedicated server on the arena with thirty-one artificial players, and one
// real client that joins, leaves and joins again while they play, the second
// time through a match restart. The bots keep their slots through it all,
// fight, score and play match after match: each match ends at a small frag
// limit and the next one starts with the map restarted around the players it
// keeps. The client gets a slot of its own both times; nobody is dropped for
// any reason but leaving; the server's report of its frame time and each
// client's bytes per second is printed.
//
// The server plays faster than the clock ("timescale"): as fast as its
// frames allow, up to four times. Every wait of the test is counted in the
// server's game frames (its "serverStats" reports), so a loaded machine
// makes the test slower, never wrong; the clock only bounds a server that
// stopped playing altogether. The server runs with the memory checker's
// quarantine off, so a freed object's address is reused at once, as in a
// release build, and a call through a stale pointer is caught where it
// happens.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int BOTS = 31;
// The server plays every match of the test: a backstop behind the counted frames, longer than a client's.
constexpr int SERVER_RUN_SECONDS = 900;
constexpr const char* SERVER_TIMESCALE = "4";
// Matches after the first one, each started by a map restart with every bot in it.
constexpr int MATCH_RESTARTS = 3;
constexpr const char* FRAG_LIMIT = "4";
// Game frames of 16 ms: what one match may take, frags, review and countdown together.
constexpr int MATCH_FRAMES = processoutput::FramesIn(3 * 60);
// Game frames a client's visit may take, from its connect to its first
// snapshot, and then from one snapshot to the next.
constexpr int VISIT_FRAMES = processoutput::FramesIn(60);
constexpr const char* MAP_RESTART = "----------- Game Map Restart ------------";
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

TEST(NetworkBotMatchProcessTest, BotsPlayMatchAfterMatchWhileAClientJoinsLeavesAndJoinsAgain) {
    EngineProcess server;
    servertest::HandOutFreedMemoryAtOnce(server);
    // Artificial players are a cheat of the developer's; a match ends at the frag limit only.
    const int port = servertest::StartGameServer(
        server,
        {"+set", "si_maxPlayers", std::to_string(BOTS + 1), "+set", "net_allowCheats", "1", "+set", "developer", "1",
         "+set", "si_fragLimit", FRAG_LIMIT, "+set", "si_timeLimit", "0", "+set", "g_countDown", "4", "+set",
         "g_gameReviewPause", "2", "+set", "timescale", SERVER_TIMESCALE},
        "arena", SERVER_RUN_SECONDS);
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    for (int i = 0; i < BOTS; i++) {
        server.Send("spawnArtificialPlayer\n");
    }
    servertest::FrameCounter counter(server);
    const std::optional<servertest::serverStats_t> first = counter.Report();
    ASSERT_TRUE(first.has_value()) << server.CurrentOutput();
    ASSERT_EQ(BotScores(*first).size(), static_cast<size_t>(BOTS)) << server.CurrentOutput();

    EngineProcess client;
    servertest::StartGameClient(client, port);
    for (int visit = 1; visit <= 2; visit++) {
        ASSERT_TRUE(counter.WaitFor(client, "received first snapshot", visit, VISIT_FRAMES))
            << client.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
        const int before = client.CountInOutput("received snapshot, gameInitId");
        ASSERT_TRUE(
            counter.WaitForEach(client, "received snapshot, gameInitId", before + SNAPSHOTS_PER_VISIT, VISIT_FRAMES))
            << client.CurrentOutput();
        const std::optional<servertest::serverStats_t> visiting = counter.Report();
        ASSERT_TRUE(visiting.has_value()) << server.CurrentOutput();
        PrintReport(visit == 1 ? "first visit" : "second visit", *visiting);
        EXPECT_EQ(BotScores(*visiting).size(), static_cast<size_t>(BOTS)) << "the client took no bot's slot";
        ASSERT_EQ(visiting->players.size(), static_cast<size_t>(BOTS + 1)) << server.CurrentOutput();
        EXPECT_GT(visiting->players.back().outBytesPerSecond, 0) << "the client gets its snapshots";
        EXPECT_FALSE(visiting->players.back().artificial);
        if (visit == 2) {
            // The client plays on through a match restart.
            const int restarts = server.CountInOutput(MAP_RESTART);
            ASSERT_TRUE(counter.WaitFor(server, MAP_RESTART, restarts + 1, MATCH_FRAMES)) << server.CurrentOutput();
            const int snapshots = client.CountInOutput("received snapshot, gameInitId");
            EXPECT_TRUE(counter.WaitForEach(client, "received snapshot, gameInitId", snapshots + SNAPSHOTS_PER_VISIT,
                                            VISIT_FRAMES))
                << client.CurrentOutput();
        }
        if (visit == 1) {
            client.Send("disconnect\n");
            ASSERT_TRUE(counter.WaitFor(server, " disconnected", 1, VISIT_FRAMES)) << server.CurrentOutput();
            client.Send("connect 127.0.0.1:" + std::to_string(port) + "\n");
        }
    }
    client.Send("disconnect\nquit\n");
    const EngineRun clientRun = client.Stop();

    // Match after match: each restart keeps every bot, which then fights on in the new match.
    const int restartsBefore = server.CountInOutput(MAP_RESTART);
    for (int restart = 1; restart <= MATCH_RESTARTS; restart++) {
        ASSERT_TRUE(counter.WaitFor(server, MAP_RESTART, restartsBefore + restart, MATCH_FRAMES))
            << "match " << restart << " never started\n" << server.CurrentOutput();
        const int frags = server.CountInOutput(" was killed by ");
        ASSERT_TRUE(counter.WaitFor(server, " was killed by ", frags + 1, MATCH_FRAMES))
            << "the bots stopped fighting after restart " << restart << "\n" << server.CurrentOutput();
    }
    const std::optional<servertest::serverStats_t> last = counter.Report();
    ASSERT_TRUE(last.has_value()) << server.CurrentOutput();
    PrintReport("at the end", *last);
    std::cout << counter.Frames() << " game frames in all\n";
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();

    EXPECT_TRUE(processoutput::EndedCleanly(clientRun));
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    EXPECT_EQ(BotScores(*last).size(), static_cast<size_t>(BOTS)) << "every bot played on";
    EXPECT_EQ(CountLinesStartingWith(serverRun.output, "sending connect response to"), 2) << "one per visit";
    for (const char* drop : {"timed out", "was dropped", "was kicked"}) {
        EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
    }
    EXPECT_EQ(serverRun.output.find("ERROR"), std::string::npos) << serverRun.output;
}

}  // namespace
