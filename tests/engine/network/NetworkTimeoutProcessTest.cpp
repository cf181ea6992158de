// A player whose program dies on the arena's dedicated server, without a
// word to it: the server, hearing nothing from it for its client time-out,
// drops it as "timed out", the other player is told so in the console and
// in the chat under the dead player's name, the server's report lists it no
// more, and the other player plays on.
//
// Every wait is counted in the server's game frames; the time-out itself is
// clock time on the server, as a silence is.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int START_SECONDS = 240;
// Game frames of 16 ms a step may take: a join, a time-out of a few seconds, a report.
constexpr int STEP_FRAMES = processoutput::FramesIn(60);
constexpr const char* CLIENT_TIMEOUT_SECONDS = "3";
constexpr const char* FIRST_SNAPSHOT_LINE = "received first snapshot";
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";
constexpr int SNAPSHOTS_AFTER = 20;

void StartNamedPlayer(EngineProcess& player, int port, const char* name) {
    player.InstallModule(enginetest::GameModule(), "game_x64.so");
    player.LeaveOutLoadingPauses();
    std::vector<std::string> arguments = {"+set", "ui_name", name};
    const std::vector<std::string> joining = servertest::ClientArguments(port);
    arguments.insert(arguments.end(), joining.begin(), joining.end());
    player.Start(arguments, servertest::MATCH_PROGRAM_SECONDS);
}

// The client number the server gave the last client that connected, -1 before any.
int LastConnected(const EngineProcess& server) {
    const std::vector<textpattern::groups_t> connected =
        textpattern::FindAll(server.CurrentOutput(), "client ([0-9]+) connected\\.");
    return connected.empty() ? -1 : std::stoi(connected.back()[1]);
}

TEST(NetworkTimeoutProcessTest, APlayerWhoseProgramDiesTimesOutAndTheOtherPlayerIsTold) {
    EngineProcess server;
    server.LeaveOutLoadingPauses();
    const int port = servertest::StartGameServer(
        server, {"+set", "developer", "1", "+set", "net_serverClientTimeout", CLIENT_TIMEOUT_SECONDS}, "arena");
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    servertest::FrameCounter counter(server);

    EngineProcess stayer;
    EngineProcess leaver;
    StartNamedPlayer(stayer, port, "Stayer");
    ASSERT_TRUE(counter.WaitFor(stayer, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << server.CurrentOutput();
    const int stayerNumber = LastConnected(server);
    StartNamedPlayer(leaver, port, "Leaver");
    ASSERT_TRUE(counter.WaitFor(leaver, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << server.CurrentOutput();
    const int leaverNumber = LastConnected(server);
    ASSERT_NE(leaverNumber, stayerNumber) << server.CurrentOutput();
    // The stayer has the leaver's name once it plays on beside it.
    const int seen = stayer.CountInOutput(SNAPSHOT_LINE);
    ASSERT_TRUE(counter.WaitForEach(stayer, SNAPSHOT_LINE, seen + SNAPSHOTS_AFTER, STEP_FRAMES));

    leaver.Kill();
    const std::string dropped = "client " + std::to_string(leaverNumber) + " timed out";
    EXPECT_TRUE(counter.WaitFor(server, dropped, 1, STEP_FRAMES)) << server.CurrentOutput();
    EXPECT_TRUE(counter.WaitFor(stayer, dropped, 1, STEP_FRAMES)) << stayer.CurrentOutput();
    EXPECT_TRUE(counter.WaitFor(stayer, "Leaver timed out", 1, STEP_FRAMES))
        << "the chat names the player who timed out\n" << stayer.CurrentOutput();
    EXPECT_EQ(server.CountInOutput("client " + std::to_string(stayerNumber) + " timed out"), 0);

    const std::optional<servertest::serverStats_t> stats = counter.Report();
    ASSERT_TRUE(stats.has_value()) << server.CurrentOutput();
    bool listsStayer = false;
    for (const servertest::playerStats_t& player : stats->players) {
        EXPECT_NE(player.clientNum, leaverNumber) << "the server still lists the player who timed out";
        listsStayer = listsStayer || player.clientNum == stayerNumber;
    }
    EXPECT_TRUE(listsStayer) << server.CurrentOutput();
    const int before = stayer.CountInOutput(SNAPSHOT_LINE);
    EXPECT_TRUE(counter.WaitForEach(stayer, SNAPSHOT_LINE, before + SNAPSHOTS_AFTER, STEP_FRAMES))
        << "the other player plays on\n" << stayer.CurrentOutput();

    stayer.Send("disconnect\nquit\n");
    const EngineRun stayerRun = stayer.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    for (const EngineRun* run : {&serverRun, &stayerRun}) {
        EXPECT_TRUE(processoutput::EndedCleanly(*run));
        EXPECT_EQ(run->output.find("ERROR"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find("runtime error"), std::string::npos) << run->output;
    }
}

}  // namespace
